/*
 * Table-driven CRC-32: the table is built on first use from the reflected polynomial, and update()
 * folds each byte into the running register through it; of() runs one update on a fresh instance.
 */
#include "crc32.h"

#include <array>

namespace {

std::array<quint32, 256> makeTable()
{
    std::array<quint32, 256> t{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        t[i] = c;
    }
    return t;
}

const std::array<quint32, 256> &table()
{
    static const std::array<quint32, 256> t = makeTable();
    return t;
}

} // namespace

void Crc32::update(const uchar *data, qsizetype len)
{
    const auto &t = table();
    quint32 c = m_crc;
    for (qsizetype i = 0; i < len; ++i)
        c = t[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    m_crc = c;
}

quint32 Crc32::of(const uchar *data, qsizetype len)
{
    Crc32 c;
    c.update(data, len);
    return c.value();
}
