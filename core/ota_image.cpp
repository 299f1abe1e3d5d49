/*
 * Reads the pieces of the OTA image from disk, lays them into one flash image, and reads an image
 * back for the version preview. readPieces gathers the optional img_base and the fixed images from
 * the OTAData folder, then the firmware, modes and configuration through readFile, which checks
 * existence, size and header. buildImage checks every piece against its slot before writing
 * anything, then places them into one zero-filled array. parseImage checks three kind bytes and
 * pulls code, version and time stamp from each header block. Failures come back as translated
 * messages in the result structs.
 */
#include "core/ota_image.h"

#include "core/file_header.h"
#include "core/filekinds.h"
#include "core/firmware.h"
#include "core/param_files.h"
#include "core/regular_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace ota {

namespace {

QString tooLong(const QString &piece, int size, int room)
{
    return QCoreApplication::translate("OtaImage", "%1超出其位置：%2字节，最多%3字节")
        .arg(piece)
        .arg(size)
        .arg(room);
}

QString badHeader(const QString &piece, int size)
{
    return QCoreApplication::translate("OtaImage", "%1的文件头有%2字节，应为64字节").arg(piece).arg(size);
}

// Writes `piece` at `offset`; the slot is already zero.
void put(QByteArray &image, int offset, const QByteArray &piece)
{
    // Replaces exactly as many bytes as the piece holds, so the image keeps its length while the
    // piece lies within it; an empty piece changes nothing.
    image.replace(offset, piece.size(), piece);
}

// Header, time stamp and (when given) the body at byte 128 of one block.
// Checked by the caller: header 64 bytes, body within the block.
void putBlock(QByteArray &image, int offset, const QByteArray &header, const QByteArray &stamp,
              const QByteArray &body = QByteArray())
{
    put(image, offset, header);
    // The stamp goes right after the 64-byte header and the body at byte 128; an empty body, as
    // for the firmware header blocks, writes nothing.
    put(image, offset + filehead::kHeaderSize, stamp);
    put(image, offset + kBlockBodyOffset, body);
}

QString checkFile(const File &f, const QString &name, int bodyRoom)
{
    // An empty result means the file fits: the header must be exactly 64 bytes and the body at
    // most bodyRoom bytes.
    if (f.header.size() != filehead::kHeaderSize)
        return badHeader(name, f.header.size());
    if (f.body.size() > bodyRoom)
        return tooLong(name, f.body.size(), bodyRoom);
    return QString();
}

BlockInfo infoAt(const QByteArray &image, int offset)
{
    // mid clips at the end of the array; parseImage's size check keeps every field read here
    // inside the image.
    const QByteArray header = image.mid(offset, filehead::kHeaderSize);
    return {filehead::code(header), filehead::version(header),
            image.mid(offset + filehead::kHeaderSize, filehead::kTimeStampSize)};
}

} // namespace

QString fixedImageFolder(const QString &appDir)
{
    // An empty appDir falls back to the running program's directory.
    const QString base = appDir.isEmpty() ? QCoreApplication::applicationDirPath() : appDir;
    return base + QStringLiteral("/OTAData");
}

QString fixedImagePath(const QString &name, const QString &appDir)
{
    return fixedImageFolder(appDir) + QLatin1Char('/') + name + QStringLiteral(".bin");
}

Image buildImage(const Pieces &p)
{
    Image out;
    // Mode and configuration bodies start at byte 128 of a 4 KiB block: 4096 - 128 = 3968 bytes of
    // room.
    const int fileBodyRoom = kBlockSize - kBlockBodyOffset;
    // References into p, so the size checks read the pieces without copying them.
    const struct {
        const QByteArray &bytes;
        const char *name;
        int room;
    } fixed[] = {
        {p.dummy, "dummy.bin", kDummySize},
        {p.ram1, "ram1.bin", kRam1Size},
        {p.bootloader, "bootloader.bin", kBootloaderSize},
        {p.imgBase, "img_base.bin", kImageSize},
    };
    // img_base is checked against the whole image size; the other fixed pieces against their own
    // slots.
    for (const auto &f : fixed) {
        if (f.bytes.size() > f.room) {
            out.error = tooLong(QString::fromLatin1(f.name), f.bytes.size(), f.room);
            return out;
        }
    }
    // The firmware's header block has no body; its image has a slot of its own.
    out.error = checkFile({p.firmware.header, QByteArray()}, QCoreApplication::translate("OtaImage", "固件"), 0);
    if (out.error.isEmpty() && p.firmware.body.size() > kFirmwareImageSize)
        out.error =
            tooLong(QCoreApplication::translate("OtaImage", "固件"), p.firmware.body.size(), kFirmwareImageSize);
    if (out.error.isEmpty() && p.modes.size() > kMaxModes)
        out.error =
            QCoreApplication::translate("OtaImage", "模式文件有%1个，最多%2个").arg(p.modes.size()).arg(kMaxModes);
    // Stops at the first mode that fails; its message numbers modes from 1.
    for (int n = 0; out.error.isEmpty() && n < p.modes.size(); ++n)
        out.error =
            checkFile(p.modes[n], QCoreApplication::translate("OtaImage", "模式%1").arg(n + 1), fileBodyRoom);
    if (out.error.isEmpty())
        out.error = checkFile(p.config, QCoreApplication::translate("OtaImage", "配置"), fileBodyRoom);
    if (!out.error.isEmpty())
        return out;

    // Zero fill is what every slot's unused tail and every blank block read as.
    QByteArray image(kImageSize, '\0');
    // Only the last 4 KiB of the background image show through: every slot
    // before it is written over, blank blocks and zero fill included.
    put(image, kBaseTailOffset, p.imgBase.mid(kBaseTailOffset));

    put(image, kDummyOffset, p.dummy);
    put(image, kRam1Offset, p.ram1);
    put(image, kBootloaderOffset, p.bootloader);
    // One stamp for all blocks, so every header block carries the same time.
    const QByteArray stamp = filehead::timeStamp(p.when);
    // The same header and image go into all three firmware slots.
    for (int copy = 0; copy < 3; ++copy) {
        putBlock(image, kFirmwareHeaderOffsets[copy], p.firmware.header, stamp);
        put(image, kFirmwareImageOffsets[copy], p.firmware.body);
    }
    // Mode n (from 0) goes into the n-th block from 0x8A000: n = 2 lands at 0x8C000.
    for (int n = 0; n < p.modes.size(); ++n)
        putBlock(image, kModeOffset + n * kBlockSize, p.modes[n].header, stamp, p.modes[n].body);
    putBlock(image, kConfigOffset, p.config.header, stamp, p.config.body);
    out.bytes = image;
    return out;
}

FileRead readFile(const QString &path, uchar kind, uchar modeIndex)
{
    FileRead r;
    // The mode table names mode files, the kind table everything else; an index missing from the
    // table gives an empty name in the messages.
    const QString name = kind == filehead::KindMode ? modeFileNames.value(modeIndex) : fileKindNames.value(kind);
    const QFileInfo info(path);
    if (!info.exists()) {
        r.error = QCoreApplication::translate("FileHeadBuilder", "%1文件不存在").arg(name);
        return r;
    }
    if (info.size() == 0) {
        r.error = QCoreApplication::translate("FileHeadBuilder", "%1文件为空").arg(name);
        return r;
    }
    // Firmware packages and parameter files have different size limits.
    const regfile::Read read =
        regfile::read(path, kind == filehead::KindFirmware ? fw::kMaxPackageFileSize : pfile::kMaxParamFileSize);
    // A refusal carries regfile's own message; any other failed read becomes the generic
    // cannot-open message.
    if (read.refused()) {
        r.error = read.error;
        return r;
    }
    if (!read.ok()) {
        r.error = QCoreApplication::translate("FileHeadBuilder", "文件无法打开");
        return r;
    }
    // Only the Ok case leaves header and body filled; each fault sets a message naming the file.
    switch (filehead::check(read.bytes, kind, &r.header, &r.body)) {
    case filehead::Check::Ok:
        break;
    case filehead::Check::NoHeader:
        // Also a file shorter than a header.
        r.error = QCoreApplication::translate("FileHeadBuilder", "%1文件不含文件头，请重新选择").arg(name);
        break;
    case filehead::Check::WrongKind:
        r.error = QCoreApplication::translate("FileHeadBuilder", "%1文件不合法，请重新选择").arg(name);
        // Wrong kind and tampered files are also shown in a box, since another file must be
        // chosen.
        r.boxed = true;
        break;
    case filehead::Check::Tampered:
        r.error = QCoreApplication::translate("FileHeadBuilder", "%1文件已篡改，请重新选择").arg(name);
        r.boxed = true;
        break;
    }
    return r;
}

PiecesRead readPieces(const PieceFiles &files, const QString &appDir)
{
    PiecesRead out;
    Pieces &pieces = out.pieces;
    // Reads one piece into *header (unless null) and *body; false, with the
    // failure in `out`, when it cannot be used.
    auto take = [&out](const QString &path, uchar kind, uchar modeIndex, QByteArray *header, QByteArray *body) {
        const FileRead r = readFile(path, kind, modeIndex);
        if (!r.ok()) {
            out.error = r.error;
            out.boxed = r.boxed;
            return false;
        }
        if (header)
            *header = r.header;
        *body = r.body;
        return true;
    };

    const QString basePath = fixedImagePath(QStringLiteral("img_base"), appDir);
    // img_base is optional: a missing file leaves imgBase empty, but one that exists and cannot be
    // opened stops the whole read. Its bytes are taken without size or header checks.
    if (QFileInfo::exists(basePath)) {
        QFile base(basePath);
        if (!base.open(QIODevice::ReadOnly)) {
            out.error = QCoreApplication::translate("FileHeadBuilder", "文件无法打开");
            return out;
        }
        pieces.imgBase = base.readAll();
    }
    const struct {
        const char *name;
        QByteArray *bytes;
    } fixed[] = {{"dummy", &pieces.dummy}, {"ram1", &pieces.ram1}, {"bootloader", &pieces.bootloader}};
    for (const auto &f : fixed) {
        // Fixed images are read as KindRaw, so the whole file is the body.
        if (!take(fixedImagePath(QLatin1String(f.name), appDir), filehead::KindRaw, 0, nullptr, f.bytes))
            return out;
    }
    if (!take(files.firmware, filehead::KindFirmware, 0, &pieces.firmware.header, &pieces.firmware.body))
        return out;
    for (int n = 0; n < files.modes.size(); ++n) {
        File mode;
        // The mode's index goes along so that its messages name the right mode.
        if (!take(files.modes.at(n), filehead::KindMode, uchar(n), &mode.header, &mode.body))
            return out;
        pieces.modes.append(mode);
    }
    // The last piece: a failure has already set out.error and nothing follows, so its result needs
    // no check.
    take(files.config, filehead::KindConfig, 0, &pieces.config.header, &pieces.config.body);
    return out;
}

std::optional<Preview> parseImage(const QByteArray &image)
{
    // Every later read lies before the configuration block's time stamp, so this one size check
    // covers them all.
    if (image.size() < kMinPreviewSize)
        return std::nullopt;
    if (filehead::kind(image.mid(kFirmwareHeaderOffsets[0], filehead::kHeaderSize)) != filehead::KindFirmware
        || filehead::kind(image.mid(kConfigOffset, filehead::kHeaderSize)) != filehead::KindConfig
        || filehead::kind(image.mid(kModeOffset, filehead::kHeaderSize)) != filehead::KindMode)
        return std::nullopt;
    Preview p;
    p.firmware = infoAt(image, kFirmwareHeaderOffsets[0]);
    // All four mode blocks are read even when fewer modes were written; blank blocks give empty
    // fields.
    for (int n = 0; n < kMaxModes; ++n)
        p.modes[n] = infoAt(image, kModeOffset + n * kBlockSize);
    p.config = infoAt(image, kConfigOffset);
    return p;
}

QString wrongImageMessage()
{
    return QCoreApplication::translate("OtaImage", "请选择一个正确的镜像文件");
}

} // namespace ota
