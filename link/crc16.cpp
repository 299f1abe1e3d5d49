/*
 * Computes CRC-16/MODBUS one byte at a time. It uses a 256-entry table built at compile time by
 * passing each byte value through eight reflected shift-and-XOR steps.
 */
#include "crc16.h"

#include <array>

namespace {

constexpr std::array<quint16, 256> makeTable()
{
    std::array<quint16, 256> t{};
    for (int i = 0; i < 256; ++i) {
        quint16 c = quint16(i);
        for (int b = 0; b < 8; ++b)
            c = (c & 1) ? quint16((c >> 1) ^ 0xA001) : quint16(c >> 1);
        t[size_t(i)] = c;
    }
    return t;
}

constexpr std::array<quint16, 256> kTable = makeTable();
// A wrong polynomial or shift direction fails the build here.
static_assert(kTable[1] == 0xC0C1, "CRC-16/MODBUS table");

} // namespace

quint16 crc16Modbus(const uchar *data, qsizetype len, quint16 crc)
{
    // Passing an earlier result as crc continues the checksum over data that arrives in pieces, as
    // finishFrame does.
    for (qsizetype i = 0; i < len; ++i)
        crc = quint16((crc >> 8) ^ kTable[(crc ^ data[i]) & 0xFF]);
    return crc;
}

quint16 crc16Modbus(const QByteArray &data, quint16 crc)
{
    return crc16Modbus(reinterpret_cast<const uchar *>(data.constData()), data.size(), crc);
}
