#pragma once

#include "core/device_limits.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The device's answer to a header query and the firmware production package
// made from a raw image.
namespace fw {

// The largest firmware file: a 64-byte header and the largest image the
// device's firmware slot holds (a bare image is smaller still).
constexpr int kMaxPackageFileSize = 64 + devlimits::kMaxFirmwareBody;

// The answer to a header query: result code, the 64-byte header the device
// holds, the 14-byte time stamp of the download that stored it. The firmware
// header query (3/0x11) answers so, and so do the read-back starts that the
// version query borrows for the configuration and mode files.
struct HeaderAnswer
{
    bool ok = false;      // false: no whole header with the magic ("未找到文件头标识")
    QByteArray header;    // 64 bytes, as the device sent it
    QByteArray timeStamp; // up to 14 bytes, as sent
    QString code;         // header bytes 8..15 up to the first zero
    QString version;      // header bytes 16..23 likewise
};
// `answer` is the whole payload, result code first. Nothing is taken from an
// answer that is refused, so a device without a file shows empty fields.
HeaderAnswer parseHeaderAnswer(const QVector<uchar> &answer);

// The firmware image inside a file chosen for a production package: a file
// that starts with the magic loses its first 64 bytes (a header, broken or
// cut short, and the image may then be empty); anything else is an image as
// it stands, also when the magic appears further on, since an image may well
// contain those bytes.
QByteArray packageImage(const QByteArray &file);

// A stored time stamp as the version dialog shows it: "yyyyMMddhhmmss" as
// "yyyy/MM/dd\nhh:mm:ss", an 8-digit "yyyyMMdd" as "yyyy/MM/dd". Bytes after
// the first zero are ignored; anything that is not a real date (and time)
// gives "".
QString displayTime(const QByteArray &stamp);

} // namespace fw
