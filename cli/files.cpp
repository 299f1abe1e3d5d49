/*
 * Implements the two commands that only touch files. buildOta loads and checks the firmware,
 * config and mode files through ota::readPieces, stamps them with one moment, builds the image in
 * memory and only then saves it. inspect reads one file and first tries it as a file with a
 * header, then as an OTA image. Both return through report.fail at the first refusal, so no later
 * step runs. On success they fill the Report's JSON fields and its text lines side by side, using
 * the helpers below to turn a header or an image block into JSON.
 */
#include "files.h"

#include "core/file_header.h"
#include "core/filekinds.h"
#include "core/firmware.h"
#include "core/ota_image.h"
#include "core/param_files.h"
#include "core/regular_file.h"
#include "link/crc16.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace cli {

namespace {

// Maps a header's kind byte to the key used in JSON and in text. A byte outside the four known
// kinds still yields a readable key, e.g. 9 gives "kind 9", so inspect can show a file it does not
// know instead of failing.
QString kindKey(uchar kind)
{
    switch (kind) {
    case filehead::KindFirmware: return QStringLiteral("firmware");
    case filehead::KindMode: return QStringLiteral("mode");
    case filehead::KindConfig: return QStringLiteral("config");
    case filehead::KindMemory: return QStringLiteral("memory");
    }
    return QStringLiteral("kind %1").arg(kind);
}

// The code and version are read from the file's header, while bodyBytes is the size of the body
// held in memory, not the length the header states.
QJsonObject fileFields(const ota::File &f)
{
    return {{QStringLiteral("code"), filehead::code(f.header)},
            {QStringLiteral("version"), filehead::version(f.header)},
            {QStringLiteral("bodyBytes"), f.body.size()}};
}

// One OTA block as JSON. Mode 0 marks a block that is not a mode, so firmware and config entries
// get no "mode" key. inspect later tells mode rows from the rest only by whether that key is
// present.
QJsonObject blockFields(const QString &kind, int mode, const ota::BlockInfo &b)
{
    // displayTime may break the time over two lines, so newlines become spaces to keep it one JSON
    // string and one text column.
    QJsonObject o{{QStringLiteral("kind"), kind},
                  {QStringLiteral("code"), b.code},
                  {QStringLiteral("version"), b.version},
                  {QStringLiteral("time"), fw::displayTime(b.timeStamp).replace(QLatin1Char('\n'), QLatin1Char(' '))}};
    if (mode > 0)
        o.insert(QStringLiteral("mode"), mode);
    return o;
}

} // namespace

Exit buildOta(Report &report, const QString &firmware, const QString &config, const QStringList &modes,
              const QString &out)
{
    // Every input is read and checked before anything is built, and any refusal ends the command
    // with FileRefused and the reader's own error.
    ota::PiecesRead read = ota::readPieces({firmware, config, modes});
    if (!read.ok())
        return report.fail(FileRefused, read.error);
    ota::Pieces &pieces = read.pieces;
    // One moment for the three firmware copies and every block.
    pieces.when = QDateTime::currentDateTime();
    // The image is built fully in memory, so a refused build never touches the output path.
    const ota::Image image = ota::buildImage(pieces);
    if (!image.ok())
        return report.fail(FileRefused, image.error);
    QString refusal;
    // refusal receives the save's reason, which is folded into the message.
    if (!pfile::saveWholeFile(out, image.bytes, &refusal))
        return report.fail(FileRefused, pfile::writeFailedMessage(out, refusal));

    // These fields are added only after the save succeeded, so a failed run reports none of them.
    QJsonObject &f = report.fields();
    f.insert(QStringLiteral("file"), out);
    f.insert(QStringLiteral("bytes"), image.bytes.size());
    f.insert(QStringLiteral("firmware"), fileFields(pieces.firmware));
    f.insert(QStringLiteral("config"), fileFields(pieces.config));
    QJsonArray modeFields;
    for (const ota::File &m : pieces.modes)
        modeFields.append(fileFields(m));
    f.insert(QStringLiteral("modes"), modeFields);
    // The time stamp shown is the same moment set above, in the header's own format.
    f.insert(QStringLiteral("timeStamp"), QString::fromLatin1(filehead::timeStamp(pieces.when)));
    // Each .arg with two strings fills two placeholders at once, e.g. %3 and %4 get the firmware's
    // code and version.
    report.line(QStringLiteral("OTA image written to %1: %2 bytes, firmware %3 %4, %5 mode file(s), config %6 %7")
                    .arg(out)
                    .arg(image.bytes.size())
                    .arg(filehead::code(pieces.firmware.header), filehead::version(pieces.firmware.header))
                    .arg(pieces.modes.size())
                    .arg(filehead::code(pieces.config.header), filehead::version(pieces.config.header)));
    return Ok;
}

Exit inspect(Report &report, const QString &path)
{
    QJsonObject &f = report.fields();
    f.insert(QStringLiteral("file"), path);
    // The largest file inspect knows is an OTA image.
    const regfile::Read read = regfile::read(path, qMax<qint64>(ota::kImageSize, fw::kMaxPackageFileSize));
    // The checks run in order: a missing file gets its own message, a refusal carries read's own
    // error, and any other failure gets the generic cannot-open message.
    if (read.failure == regfile::Failure::Missing)
        return report.fail(FileRefused, QStringLiteral("文件不存在: %1").arg(path));
    if (read.refused())
        return report.fail(FileRefused, read.error);
    if (!read.ok())
        return report.fail(FileRefused, QStringLiteral("文件无法打开: %1").arg(path));
    const QByteArray &bytes = read.bytes;

    // A file counts as a parameter file only when it is at least a header long and starts with the
    // magic. Anything else is tried as an OTA image.
    if (bytes.size() >= filehead::kHeaderSize && filehead::hasMagic(bytes)) {
        const uchar kind = filehead::kind(bytes);
        const QByteArray body = bytes.mid(filehead::kHeaderSize);
        // The CRC-16/MODBUS is taken over all bytes after the header, whatever bodyLength says.
        // Both lengths are reported so that a difference can be seen.
        const bool crcOk = crc16Modbus(body) == filehead::bodyCrc(bytes);
        f.insert(QStringLiteral("type"), QStringLiteral("parameter-file"));
        f.insert(QStringLiteral("kind"), kindKey(kind));
        f.insert(QStringLiteral("code"), filehead::code(bytes));
        f.insert(QStringLiteral("version"), filehead::version(bytes));
        f.insert(QStringLiteral("bodyLength"), qint64(filehead::bodyLength(bytes)));
        f.insert(QStringLiteral("bodyBytes"), body.size());
        // Hex, zero-padded to four digits, e.g. 0x1a2 shows as 01a2.
        f.insert(QStringLiteral("bodyCrc"), QStringLiteral("%1").arg(filehead::bodyCrc(bytes), 4, 16, QLatin1Char('0')));
        f.insert(QStringLiteral("crcOk"), crcOk);
        report.line(QStringLiteral("%1 file: code %2, version %3, body %4 bytes (header says %5), CRC %6 %7")
                        .arg(kindKey(kind), filehead::code(bytes), filehead::version(bytes))
                        .arg(body.size())
                        .arg(filehead::bodyLength(bytes))
                        .arg(filehead::bodyCrc(bytes), 4, 16, QLatin1Char('0'))
                        .arg(crcOk ? QStringLiteral("matches") : QStringLiteral("does not match")));
        // On a mismatch every field and the text line are still emitted first, and the command
        // then fails with FileRefused, naming the file kind.
        if (!crcOk) {
            const QString name = fileKindNames.value(kind);
            return report.fail(FileRefused, QStringLiteral("%1文件已篡改").arg(name));
        }
        return Ok;
    }

    // Without a header the bytes must parse as an OTA image, or the command fails.
    const std::optional<ota::Preview> image = ota::parseImage(bytes);
    if (!image)
        return report.fail(FileRefused,
                           QStringLiteral("%1: neither a file with a header nor an OTA image").arg(path));
    f.insert(QStringLiteral("type"), QStringLiteral("ota-image"));
    QJsonArray blocks;
    blocks.append(blockFields(QStringLiteral("firmware"), 0, image->firmware));
    // Every mode slot up to kMaxModes is listed, numbered from 1, whether it is filled or not.
    for (int n = 0; n < ota::kMaxModes; ++n)
        blocks.append(blockFields(QStringLiteral("mode"), n + 1, image->modes[n]));
    blocks.append(blockFields(QStringLiteral("config"), 0, image->config));
    f.insert(QStringLiteral("blocks"), blocks);
    report.line(QStringLiteral("OTA image, %1 bytes").arg(bytes.size()));
    // The text rows are made from the JSON blocks, so both outputs show the same values. A block
    // with an empty code prints only its label and a dash.
    for (const QJsonValue &v : qAsConst(blocks)) {
        const QJsonObject b = v.toObject();
        // A width of -9 left-aligns the label in nine columns; code and version get eight each.
        const QString label = b.contains(QStringLiteral("mode"))
                                  ? QStringLiteral("mode %1").arg(b.value(QStringLiteral("mode")).toInt())
                                  : b.value(QStringLiteral("kind")).toString();
        const QString code = b.value(QStringLiteral("code")).toString();
        report.line(code.isEmpty() ? QStringLiteral("%1 -").arg(label, -9)
                                   : QStringLiteral("%1 %2 %3 %4")
                                         .arg(label, -9)
                                         .arg(code, -8)
                                         .arg(b.value(QStringLiteral("version")).toString(), -8)
                                         .arg(b.value(QStringLiteral("time")).toString()));
    }
    return Ok;
}

} // namespace cli
