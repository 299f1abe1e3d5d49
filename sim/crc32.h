#pragma once

#include <QtGlobal>

// CRC-32 as used by zip and Ethernet (reflected 0x04C11DB7, init and final
// XOR 0xFFFFFFFF); check value of "123456789" is 0xCBF43926. The flash verify
// command answers it over the requested range.
class Crc32
{
public:
    void update(const uchar *data, qsizetype len);
    quint32 value() const { return m_crc ^ 0xFFFFFFFFu; }
    // The running register itself (before the final XOR), so that a caller
    // can take shortcuts over input it knows in advance.
    quint32 reg() const { return m_crc; }
    void setReg(quint32 reg) { m_crc = reg; }

    static quint32 of(const uchar *data, qsizetype len);

private:
    quint32 m_crc = 0xFFFFFFFFu;
};
