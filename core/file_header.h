#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The 64-byte header in front of every parameter file, firmware package and
// OTA block, and in the download/read-back frames:
//   0  "KORVEX"        6  kind         7  reserved (0)
//   8  code, 8 bytes   16 version, 8 bytes (text, zero padded)
//   24 body length u32 28 body CRC-16/MODBUS u16   30..63 reserved (0)
// Little-endian throughout. The CRC covers the body only.
namespace filehead {

constexpr int kHeaderSize = 64;
constexpr int kMagicSize = 6;
constexpr int kKindOffset = 6;
constexpr int kCodeOffset = 8;
constexpr int kVersionOffset = 16;
constexpr int kTextFieldWidth = 8;
constexpr int kBodyLengthOffset = 24;
constexpr int kBodyCrcOffset = 28;
// "yyyyMMddhhmmss" in ASCII, sent after a header when it travels to the device.
constexpr int kTimeStampSize = 14;

enum Kind : uchar {
    KindFirmware = 0,
    KindMode = 1,
    KindConfig = 2,
    KindMemory = 3,
    KindRaw = 99, // no header at all; only meaningful to check()
};

QByteArray magic();

// Text fields are stored as UTF-8 cut to whole characters that fit 8 bytes,
// so a field can never spill into its neighbour.
QByteArray encodeTextField(const QString &text);

QByteArray build(uchar kind, const QString &code, const QString &version, const QByteArray &body);

// Readers tolerate short input: a missing byte reads as 0, a missing text as "".
bool hasMagic(const QByteArray &header);
uchar kind(const QByteArray &header);
QString code(const QByteArray &header);
QString version(const QByteArray &header);
quint32 bodyLength(const QByteArray &header);
quint16 bodyCrc(const QByteArray &header);

// Stores a new body CRC into an existing header (which must be 64 bytes).
void setBodyCrc(QByteArray &header, quint16 crc);

enum class Check {
    Ok,
    NoHeader,  // shorter than a header, or no magic
    WrongKind, // byte 6 is not the expected kind
    Tampered,  // body CRC does not match
};

// Splits a whole file into header and body and validates it against the
// expected kind. KindRaw accepts anything and returns it all as the body.
// header/body are filled only on Ok.
Check check(const QByteArray &file, uchar expectedKind, QByteArray *header = nullptr,
            QByteArray *body = nullptr);

QByteArray timeStamp(const QDateTime &when);
// True for exactly 14 ASCII digits.
bool isTimeStamp(const QByteArray &bytes);

} // namespace filehead
