// Command group 3: passwords, file transfers and the flash.
#include "device.h"

#include "payload_bytes.h"

#include "core/device_limits.h"
#include "core/file_header.h"

using namespace cmd;
using namespace sim;

// Password commands go to AccessControl and downloads to StoredFiles; both report through
// `changed` whether persistent state moved, and touchIf() after the switch raises the revision
// only then. Firmware-header reads, read-backs, flash commands and unknown sub-commands return
// straight from the switch and skip touchIf(); handleFlash() calls touch() itself.
QByteArray VirtualHearingAid::handleUpdate(uchar sub, const QByteArray &p)
{
    bool changed = false;
    QByteArray answer;
    switch (sub) {
    case update::ObtainPermission:
    case update::ChangePassword:
    case update::ClearPassword:
    case update::SetInitialPassword:
        answer = code(m_access.handle(sub, p, m_flash.isProtected(), &changed));
        break;
    case update::ReadFirmwareHeader:
        return m_files.firmwareHeader(p);
    case update::FirmwareStart:
        answer = m_files.downloadStart(filehead::KindFirmware, p, &changed);
        break;
    case update::FirmwareData:
        // Data commands also take the oldFirmware and loseDownloadEvery options, so a whole
        // download can be acknowledged without being stored, as Options describes.
        answer = m_files.downloadData(filehead::KindFirmware, p, m_state, m_options.oldFirmware,
                                      m_options.loseDownloadEvery, &changed);
        break;
    case update::ConfigFileStart:
        answer = m_files.downloadStart(filehead::KindConfig, p, &changed);
        break;
    case update::ConfigFileData:
        answer = m_files.downloadData(filehead::KindConfig, p, m_state, m_options.oldFirmware,
                                      m_options.loseDownloadEvery, &changed);
        break;
    case update::ModeFileStart:
        answer = m_files.downloadStart(filehead::KindMode, p, &changed);
        break;
    case update::ModeFileData:
        answer = m_files.downloadData(filehead::KindMode, p, m_state, m_options.oldFirmware,
                                      m_options.loseDownloadEvery, &changed);
        break;
    case update::ConfigReadBackStart: return m_files.readBackStart(filehead::KindConfig, p);
    case update::ConfigReadBackData: return m_files.readBackData(filehead::KindConfig, p);
    case update::ModeReadBackStart: return m_files.readBackStart(filehead::KindMode, p);
    case update::ModeReadBackData: return m_files.readBackData(filehead::KindMode, p);
    case update::FlashErase:
    case update::FlashWrite:
    case update::FlashRead:
    case update::FlashWriteProtect:
    case update::FlashVerify:
    case update::FlashCopy:
        return handleFlash(sub, p);
    default:
        return code(result::Unsupported);
    }
    touchIf(changed);
    return answer;
}

// Erase, write and copy check their range first and only then refuse a protected flash with
// SpecificF0, so a bad range reports OutOfRange even while protected; read and verify work
// whatever the protection. Each successful change calls touch().
QByteArray VirtualHearingAid::handleFlash(uchar sub, const QByteArray &p)
{
    constexpr quint64 maxChunk = devlimits::kMaxTransferChunk;
    switch (sub) {
    case update::FlashErase: {
        const uchar type = u8At(p, 0);
        const quint32 addr = u32At(p, 1);
        // Type 0 erases the whole chip and ignores the address; types 1 and 2 need an address
        // inside the flash and pick the unit the units table lists at that index.
        if (type > 2 || (type != 0 && addr >= FlashMemory::kSize))
            return code(result::OutOfRange);
        if (m_flash.isProtected())
            return code(result::SpecificF0);
        static constexpr FlashMemory::EraseUnit units[] = {
            FlashMemory::EraseUnit::Chip, FlashMemory::EraseUnit::Block, FlashMemory::EraseUnit::Sector};
        m_flash.erase(units[type], addr);
        touch();
        return ok();
    }
    case update::FlashWrite: {
        const quint32 addr = u32At(p, 0);
        const quint32 len = u32At(p, 4);
        // A write or read moves at most kMaxTransferChunk bytes and the whole range must lie
        // inside the flash; the data to write starts at payload byte 8.
        if (len > maxChunk || !FlashMemory::contains(addr, len))
            return code(result::OutOfRange);
        if (m_flash.isProtected())
            return code(result::SpecificF0);
        m_flash.program(addr, p.mid(8));
        touch();
        return ok();
    }
    case update::FlashRead: {
        const quint32 addr = u32At(p, 0);
        const quint32 len = u32At(p, 4);
        if (len > maxChunk || !FlashMemory::contains(addr, len))
            return code(result::OutOfRange);
        return ok(m_flash.read(addr, len));
    }
    case update::FlashWriteProtect:
        // 0x00 switches the protection on, 0x01 off.
        if (u8At(p, 0) > 1)
            return code(result::OutOfRange);
        m_flash.setProtected(u8At(p, 0) == 0);
        touch();
        return ok();
    case update::FlashVerify: {
        const quint32 addr = u32At(p, 0);
        const quint32 len = u32At(p, 4);
        // Verify has no chunk limit: any range inside the flash may be checked, and the answer
        // carries its CRC-32 as the four bytes u32Le() makes.
        if (!FlashMemory::contains(addr, len))
            return code(result::OutOfRange);
        return ok(u32Le(m_flash.crc32(addr, len)));
    }
    case update::FlashCopy: {
        const quint32 src = u32At(p, 0);
        const quint32 dst = u32At(p, 4);
        const quint32 len = u32At(p, 8);
        // Both source and destination ranges must fit inside the flash; whether they overlap is
        // not examined here.
        if (!FlashMemory::contains(src, len) || !FlashMemory::contains(dst, len))
            return code(result::OutOfRange);
        if (m_flash.isProtected())
            return code(result::SpecificF0);
        m_flash.copy(src, dst, len);
        touch();
        return ok();
    }
    }
    return code(result::Unsupported);
}
