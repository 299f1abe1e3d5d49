/*
 * Implements the sparse flash model: a map from sector start to a 4 KiB copy, holding only sectors
 * with some byte other than 0xFF. program, copy and setSector add or change entries, erase and
 * setSector drop them, and read, crc32 and image fill absent sectors with 0xFF. crc32 passes over
 * a whole erased sector with a precomputed linear map of the CRC register instead of feeding it
 * 4096 bytes.
 */
#include "flash_memory.h"

#include "crc32.h"

#include <array>
#include <cstring>

namespace sim {

namespace {

constexpr quint32 sectorOf(quint32 address)
{
    // Rounds down to the start of the sector: 0x1234 becomes 0x1000.
    return address - address % FlashMemory::kSectorSize;
}

bool allErased(const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (uchar(data[i]) != FlashMemory::kErased)
            return false;
    }
    return true;
}

const QByteArray &erasedSector()
{
    static const QByteArray s = QByteArray(int(FlashMemory::kSectorSize), char(FlashMemory::kErased));
    return s;
}

// Running an erased sector through the CRC register is an affine map over
// GF(2): reg' = L(reg) ^ f(0). With L's 32 columns worked out once, an
// erased sector costs 32 steps instead of 4096, so verifying the whole chip
// costs what is written on it.
class ErasedSectorCrc
{
public:
    ErasedSectorCrc()
    {
        // m_base is the register after an erased sector fed from 0. Each column is what one set
        // bit adds on top of that.
        m_base = through(0);
        for (int bit = 0; bit < 32; ++bit)
            m_column[bit] = through(1u << bit) ^ m_base;
    }

    quint32 apply(quint32 reg) const
    {
        quint32 out = m_base;
        // reg 0b101, for example, gives m_base ^ column[0] ^ column[2].
        for (int bit = 0; reg; ++bit, reg >>= 1) {
            if (reg & 1)
                out ^= m_column[bit];
        }
        return out;
    }

private:
    static quint32 through(quint32 reg)
    {
        Crc32 crc;
        crc.setReg(reg);
        crc.update(reinterpret_cast<const uchar *>(erasedSector().constData()), erasedSector().size());
        return crc.reg();
    }

    quint32 m_base = 0;
    std::array<quint32, 32> m_column{};
};

} // namespace

bool FlashMemory::contains(quint64 address, quint64 length)
{
    // The sum is taken in 64 bits, so it cannot wrap. Address kSize-1 with length 1 fits; with
    // length 2 it does not.
    return length >= 1 && address + length <= kSize;
}

void FlashMemory::erase(EraseUnit unit, quint32 address)
{
    if (unit == EraseUnit::Chip) {
        m_sectors.clear();
        return;
    }
    const quint32 size = unit == EraseUnit::Block ? kBlockSize : kSectorSize;
    // A block erase at 0x12345 drops every kept sector from 0x10000 through 0x1F000.
    const quint32 from = address - address % size;
    auto it = m_sectors.lowerBound(from);
    while (it != m_sectors.end() && it.key() < from + size)
        it = m_sectors.erase(it);
}

void FlashMemory::program(quint32 address, const QByteArray &data)
{
    quint32 done = 0;
    const quint32 total = quint32(data.size());
    while (done < total) {
        const quint32 at = address + done;
        const quint32 sector = sectorOf(at);
        const quint32 offset = at - sector;
        // Splits at sector boundaries: 4 bytes at 0xFFE go as 2 into sector 0 and 2 into sector
        // 0x1000.
        const quint32 piece = qMin(total - done, kSectorSize - offset);
        const char *src = data.constData() + done;
        done += piece;

        auto it = m_sectors.find(sector);
        if (it == m_sectors.end()) {
            // Programming 0xFF onto erased flash changes nothing.
            if (allErased(src, piece))
                continue;
            // The new sector starts erased, so the AND below leaves exactly the source bytes, at
            // least one of them not 0xFF.
            it = m_sectors.insert(sector, erasedSector());
        }
        char *dst = it.value().data() + offset;
        for (quint32 i = 0; i < piece; ++i)
            dst[i] = char(uchar(dst[i]) & uchar(src[i]));
    }
}

QByteArray FlashMemory::read(quint32 address, quint32 length) const
{
    QByteArray out(static_cast<int>(length), static_cast<char>(kErased));
    // Starts at the sector holding address, so a kept sector that begins before address but
    // overlaps the range is included.
    auto it = m_sectors.lowerBound(sectorOf(address));
    for (; it != m_sectors.end() && it.key() < address + length; ++it) {
        const quint32 from = qMax(address, it.key());
        const quint32 to = qMin(address + length, it.key() + kSectorSize);
        std::memcpy(out.data() + (from - address), it.value().constData() + (from - it.key()), to - from);
    }
    return out;
}

quint32 FlashMemory::crc32(quint32 address, quint32 length) const
{
    Crc32 crc;
    const quint32 end = address + length;
    for (quint32 at = address; at < end;) {
        const quint32 sector = sectorOf(at);
        const quint32 piece = qMin(end - at, sector + kSectorSize - at);
        const auto it = m_sectors.constFind(sector);
        // Only a whole absent sector takes the shortcut; a partial piece or a kept sector is fed
        // byte by byte from its offset.
        if (it == m_sectors.constEnd() && piece == kSectorSize) {
            static const ErasedSectorCrc erased;
            crc.setReg(erased.apply(crc.reg()));
        } else {
            const QByteArray &bytes = it == m_sectors.constEnd() ? erasedSector() : it.value();
            crc.update(reinterpret_cast<const uchar *>(bytes.constData()) + (at - sector), qsizetype(piece));
        }
        at += piece;
    }
    return crc.value();
}

void FlashMemory::copy(quint32 source, quint32 destination, quint32 length)
{
    // A snapshot of the map shares every sector, so writing the destination
    // detaches only the sectors it changes and the source keeps its old
    // contents. Erased source bytes program nothing and are skipped.
    const QMap<quint32, QByteArray> before = m_sectors;
    const quint32 end = source + length;
    for (auto it = before.lowerBound(sectorOf(source)); it != before.end() && it.key() < end; ++it) {
        const quint32 from = qMax(source, it.key());
        const quint32 to = qMin(end, it.key() + kSectorSize);
        // Only kept source sectors are visited, because erased source bytes AND with the
        // destination and leave it as it was.
        program(destination + (from - source), it.value().mid(int(from - it.key()), int(to - from)));
    }
}

bool FlashMemory::setSector(quint32 address, const QByteArray &data)
{
    if (address % kSectorSize || address >= kSize || quint32(data.size()) != kSectorSize)
        return false;
    // All-erased data is dropped rather than stored, which keeps the kept-sector invariant.
    if (allErased(data.constData(), data.size()))
        m_sectors.remove(address);
    else
        m_sectors.insert(address, data);
    return true;
}

QByteArray FlashMemory::image() const
{
    QByteArray out(static_cast<int>(kSize), static_cast<char>(kErased));
    for (auto it = m_sectors.constBegin(); it != m_sectors.constEnd(); ++it)
        std::memcpy(out.data() + it.key(), it.value().constData(), kSectorSize);
    return out;
}

} // namespace sim
