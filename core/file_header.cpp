/*
 * Builds and reads the fixed 64-byte header in front of file bodies, and checks a whole file
 * against it. build lays out the magic, the kind, the two 8-byte text fields, the body length and
 * the CRC-16/MODBUS of the body. The readers use the same offsets and read a missing byte as 0.
 * check skips everything for KindRaw; otherwise it tests size and magic, then kind, then the body
 * CRC, and reports only the first problem it finds.
 */
#include "core/file_header.h"

#include "link/crc16.h"

namespace filehead {

namespace {

uchar byteAt(const QByteArray &bytes, int i)
{
    return i < bytes.size() ? uchar(bytes.at(i)) : 0;
}

QString textAt(const QByteArray &header, int offset)
{
    // On a short header, mid gives fewer than 8 bytes or none. When the field has no zero byte,
    // the whole field is the text.
    const QByteArray field = header.mid(offset, kTextFieldWidth);
    const int end = field.indexOf('\0');
    return QString::fromUtf8(end < 0 ? field : field.left(end));
}

void putLe(QByteArray &bytes, int offset, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

QByteArray magic()
{
    return QByteArrayLiteral("KORVEX");
}

QByteArray encodeTextField(const QString &text)
{
    QByteArray out;
    for (const QChar ch : text) {
        // Surrogate pairs are rare here (codes and versions are ASCII by
        // convention); a lone half encodes to a replacement and that is fine.
        const QByteArray one = QString(ch).toUtf8();
        // Stops before any character whose UTF-8 bytes would cross the 8-byte limit, so the field
        // never holds half a character. The rest is padded with zeros.
        if (out.size() + one.size() > kTextFieldWidth)
            break;
        out.append(one);
    }
    out.append(QByteArray(kTextFieldWidth - out.size(), '\0'));
    return out;
}

QByteArray build(uchar kind, const QString &code, const QString &version, const QByteArray &body)
{
    QByteArray h(kHeaderSize, '\0');
    h.replace(0, kMagicSize, magic());
    h[kKindOffset] = char(kind);
    h.replace(kCodeOffset, kTextFieldWidth, encodeTextField(code));
    h.replace(kVersionOffset, kTextFieldWidth, encodeTextField(version));
    putLe(h, kBodyLengthOffset, quint32(body.size()), 4);
    putLe(h, kBodyCrcOffset, crc16Modbus(body), 2);
    return h;
}

bool hasMagic(const QByteArray &header)
{
    return header.size() >= kMagicSize && header.left(kMagicSize) == magic();
}

uchar kind(const QByteArray &header)
{
    return byteAt(header, kKindOffset);
}

QString code(const QByteArray &header)
{
    return textAt(header, kCodeOffset);
}

QString version(const QByteArray &header)
{
    return textAt(header, kVersionOffset);
}

quint32 bodyLength(const QByteArray &header)
{
    quint32 v = 0;
    // Reads the four bytes from most to least significant, so bytes 01 02 00 00 give 0x0201 = 513.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | byteAt(header, kBodyLengthOffset + i);
    return v;
}

quint16 bodyCrc(const QByteArray &header)
{
    return quint16(byteAt(header, kBodyCrcOffset) | (byteAt(header, kBodyCrcOffset + 1) << 8));
}

void setBodyCrc(QByteArray &header, quint16 crc)
{
    // Pads a short header with zeros first, so putLe never writes past the end.
    if (header.size() < kHeaderSize)
        header.append(QByteArray(kHeaderSize - header.size(), '\0'));
    putLe(header, kBodyCrcOffset, crc, 2);
}

Check check(const QByteArray &file, uchar expectedKind, QByteArray *header, QByteArray *body)
{
    if (expectedKind == KindRaw) {
        if (body)
            *body = file;
        return Check::Ok;
    }
    if (file.size() < kHeaderSize || !hasMagic(file))
        return Check::NoHeader;
    if (kind(file) != expectedKind)
        return Check::WrongKind;
    // The body is everything after the header; the length field is not compared with the body's
    // size.
    const QByteArray b = file.mid(kHeaderSize);
    if (crc16Modbus(b) != bodyCrc(file))
        return Check::Tampered;
    if (header)
        *header = file.left(kHeaderSize);
    if (body)
        *body = b;
    return Check::Ok;
}

QByteArray timeStamp(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1();
}

bool isTimeStamp(const QByteArray &bytes)
{
    if (bytes.size() != kTimeStampSize)
        return false;
    for (const char c : bytes) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace filehead
