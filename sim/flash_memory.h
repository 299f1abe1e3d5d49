#pragma once

#include "core/device_limits.h"

#include <QByteArray>
#include <QMap>
#include <QtGlobal>

namespace sim {

// The device's 16 MiB NOR flash. Almost all of it is erased almost all the
// time, so only 4 KiB sectors that hold something other than 0xFF are kept;
// an absent sector reads as erased. Every operation costs what it touches,
// not the size of the chip, and copying the whole memory (as a state restore
// does) shares the sectors instead of duplicating them.
//
// Invariant: every kept sector holds at least one byte that is not 0xFF.
// Programming can only clear bits, so a kept sector never becomes erased
// again except by an erase, which drops it.
class FlashMemory
{
public:
    static constexpr quint32 kSize = 16 * 1024 * 1024; // the virtual hearing aid's chip
    static constexpr quint32 kBlockSize = 64 * 1024;
    static constexpr quint32 kSectorSize = 4 * 1024;
    static constexpr uchar kErased = 0xFF;

    enum class EraseUnit { Chip, Block, Sector };

    // True for a range of at least one byte that ends inside the chip.
    static bool contains(quint64 address, quint64 length);

    // The write protection is a switch for the commands that change the
    // memory; the operations below do not look at it.
    bool isProtected() const { return m_protected; }
    void setProtected(bool on) { m_protected = on; }

    // Erases the chip (address ignored) or the block or sector holding `address`.
    void erase(EraseUnit unit, quint32 address);
    // NOR programming: each byte becomes old AND new.
    void program(quint32 address, const QByteArray &data);
    QByteArray read(quint32 address, quint32 length) const;
    // CRC-32 (zip) of the range.
    quint32 crc32(quint32 address, quint32 length) const;
    // Programs the destination with the source's contents from before the
    // copy, so overlapping ranges behave as if read first, then written.
    void copy(quint32 source, quint32 destination, quint32 length);

    // Sectors holding anything but erased bytes, by start address.
    const QMap<quint32, QByteArray> &usedSectors() const { return m_sectors; }
    // Sets a whole sector to `data`; false (and nothing changed) unless the
    // address starts a sector of the chip and `data` is one sector long.
    bool setSector(quint32 address, const QByteArray &data);

    // The whole chip as one array: 16 MiB, for inspection only.
    QByteArray image() const;

private:
    QMap<quint32, QByteArray> m_sectors;
    bool m_protected = false;
};

} // namespace sim
