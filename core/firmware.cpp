/*
 * Parses a device's answer to a header query, strips a header from a firmware package file, and
 * formats a stored time stamp for display.
 */
#include "core/firmware.h"

#include "core/file_header.h"

#include <QDateTime>

namespace fw {

HeaderAnswer parseHeaderAnswer(const QVector<uchar> &answer)
{
    HeaderAnswer a;
    if (answer.size() < 1 + filehead::kHeaderSize)
        return a;
    // Skips the result code so that the header and time stamp start at offset 0. Answers shorter
    // than 65 bytes were already refused.
    const QByteArray payload(reinterpret_cast<const char *>(answer.constData() + 1), answer.size() - 1);
    const QByteArray header = payload.left(filehead::kHeaderSize);
    if (!filehead::hasMagic(header))
        return a;
    a.ok = true;
    a.header = header;
    a.timeStamp = payload.mid(filehead::kHeaderSize, filehead::kTimeStampSize);
    a.code = filehead::code(header);
    a.version = filehead::version(header);
    return a;
}

QByteArray packageImage(const QByteArray &file)
{
    // Only a file that starts with the magic loses its header; if such a file is 64 bytes or
    // shorter, the image comes back empty.
    if (file.startsWith(filehead::magic()))
        return file.mid(filehead::kHeaderSize);
    return file;
}

QString displayTime(const QByteArray &stamp)
{
    const int end = stamp.indexOf('\0');
    const QByteArray text = end < 0 ? stamp : stamp.left(end);
    for (const char c : text) {
        if (c < '0' || c > '9')
            return QString();
    }
    const QString s = QString::fromLatin1(text);
    // An 8-digit stamp is read as a date alone. Any other length must parse as a full date and
    // time, and an invalid result gives an empty string.
    if (s.size() == 8) {
        const QDate d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
        return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString();
    }
    const QDateTime t = QDateTime::fromString(s, QStringLiteral("yyyyMMddhhmmss"));
    return t.isValid() ? t.toString(QStringLiteral("yyyy/MM/dd\nhh:mm:ss")) : QString();
}

} // namespace fw
