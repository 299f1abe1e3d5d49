/*
 * Turns the flash panel's text fields into device command payloads, checks them first, and formats
 * bytes and messages for display. Addresses are read as four space-separated hex pairs and lengths
 * as decimal, and every range is checked to fit the 32-bit address space, reads also the device's
 * flash size. Payloads are little-endian; reads and writes are split into kChunkSize pieces, while
 * erase, verify and copy send a single payload. Each operation returns an Operation holding
 * payloads and a total, or, through refused, only an error. Text files and window text are parsed
 * with the same two-digit hex rule, pairValue.
 */
#include "flash_codec.h"

#include "link/routing.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace flash {

namespace {

bool isHexDigit(QChar c)
{
    // Only the ASCII ranges count as hex digits, not other Unicode digits.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Exactly two hex digits, ASCII only (QString::toUInt would also take a
// sign or a "0x").
std::optional<uchar> pairValue(const QString &piece)
{
    if (piece.size() != 2 || !isHexDigit(piece.at(0)) || !isHexDigit(piece.at(1)))
        return std::nullopt;
    // The checks above already guarantee that this conversion succeeds.
    return uchar(piece.toUInt(nullptr, 16));
}

// Payloads stay empty and the total stays at its default, so a caller can tell the request was
// refused from the error alone.
Operation refused(const QString &message)
{
    Operation op;
    op.error = message;
    return op;
}

} // namespace

QString addressPattern()
{
    // Only the characters are restricted here; the grouping and the count of digits are checked
    // later by regroupAddress and parseAddress.
    return QStringLiteral("[A-Fa-f\\d\\s]+");
}

QString lengthPattern()
{
    // Up to nine digits is always below 2^32; ten digits are spelt out digit
    // by digit against 4294967295, so the field never holds a number the
    // 32 bits cannot carry.
    return QStringLiteral("[1-9][0-9]{0,8}"
                          "|[1-3][0-9]{9}"
                          "|4[01][0-9]{8}"
                          "|42[0-8][0-9]{7}"
                          "|429[0-3][0-9]{6}"
                          "|4294[0-8][0-9]{5}"
                          "|42949[0-5][0-9]{4}"
                          "|429496[0-6][0-9]{3}"
                          "|4294967[01][0-9]{2}"
                          "|42949672[0-8][0-9]"
                          "|429496729[0-5]");
}

// Whitespace is dropped, digits are uppercased and regrouped into pairs joined by one space. An
// odd count leaves a lone last digit, and nothing is cut at eight digits.
Regrouped regroupAddress(const QString &text, int cursor)
{
    QString digits;
    int digitsBeforeCursor = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isSpace())
            continue;
        digits += text.at(i).toUpper();
        if (i < cursor)
            ++digitsBeforeCursor;
    }
    Regrouped out;
    for (int i = 0; i < digits.size(); i += 2) {
        if (i > 0)
            out.text += QLatin1Char(' ');
        out.text += digits.mid(i, 2);
    }
    // Behind digit d sits position d plus the separators of the pairs before it.
    const int d = digitsBeforeCursor;
    // Example: "a b1c" with the cursor at 3 gives digits "AB1C" with d = 2, text "AB 1C" and
    // cursor 2 + 0 = 2, just after B; with d = 3 the cursor is 4, just after '1'.
    out.cursor = d == 0 ? 0 : d + (d - 1) / 2;
    return out;
}

std::optional<quint32> parseAddress(const QString &field)
{
    if (field.size() != kAddressFieldLength)
        return std::nullopt;
    quint32 value = 0;
    // Pairs start at 0, 3, 6 and 9 with spaces at 2, 5 and 8, most significant pair first.
    // Example: "12 34 56 78" gives 0x12345678.
    for (int pair = 0; pair < 4; ++pair) {
        if (pair > 0 && field.at(pair * 3 - 1) != QLatin1Char(' '))
            return std::nullopt;
        const auto byte = pairValue(field.mid(pair * 3, 2));
        if (!byte)
            return std::nullopt;
        value = (value << 8) | *byte;
    }
    return value;
}

std::optional<quint32> parseLength(const QString &field)
{
    if (field.isEmpty() || field.size() > kLengthFieldLength)
        return std::nullopt;
    // The value is accumulated in 64 bits, so a length of 2^32 or more can be seen and refused
    // below rather than silently wrapped.
    quint64 value = 0;
    for (QChar c : field) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + quint64(c.unicode() - '0');
    }
    if (value == 0 || value >= kAddressSpaceSize)
        return std::nullopt;
    return quint32(value);
}

bool rangeFits(quint32 address, quint64 length)
{
    // The sum is taken in 64 bits so address + length cannot wrap. The end is exclusive, so a
    // range may end exactly at kAddressSpaceSize.
    return length >= 1 && quint64(address) + length <= kAddressSpaceSize;
}

QByteArray u32le(quint32 v)
{
    // Least significant byte first: 0x12345678 becomes 78 56 34 12.
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// ---- payloads -------------------------------------------------------------------

int chunkCount(quint64 total)
{
    // Ceiling division: zero gives no chunks, and kChunkSize + 1 bytes give two.
    return int((total + kChunkSize - 1) / kChunkSize);
}

// Each request is 8 bytes, the chunk's address followed by its size; no data travels with a read
// request.
QVector<QByteArray> readPayloads(quint32 address, quint32 length)
{
    QVector<QByteArray> out;
    const int n = chunkCount(length);
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(readPayload(address, length, i));
    return out;
}

QByteArray readPayload(quint32 address, quint32 length, int chunk)
{
    const quint64 offset = quint64(chunk) * kChunkSize;
    // Every chunk but the last is full; the last takes what remains. `chunk` must be below
    // chunkCount(length), or length − offset would underflow.
    const quint32 size = quint32(qMin<quint64>(kChunkSize, length - offset));
    return u32le(quint32(address + offset)) + u32le(size);
}

QVector<QByteArray> writePayloads(quint32 address, const QByteArray &data)
{
    QVector<QByteArray> out;
    const int n = chunkCount(quint64(data.size()));
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int offset = i * kChunkSize;
        const QByteArray chunk = data.mid(offset, kChunkSize);
        // Each payload is the address, the size, then the data bytes; mid() makes the last chunk
        // short.
        out.append(u32le(quint32(address + quint32(offset))) + u32le(quint32(chunk.size())) + chunk);
    }
    return out;
}

QByteArray erasePayload(EraseType type, quint32 address)
{
    // A chip erase sends a zero address, since the type byte alone names the whole chip.
    return QByteArray(1, char(type)) + u32le(type == EraseChip ? 0 : address);
}

QByteArray writeProtectPayload(bool on)
{
    // Protection on is sent as 0 and off as 1.
    return QByteArray(1, on ? '\x00' : '\x01');
}

QByteArray verifyPayload(quint32 address, quint32 length)
{
    return u32le(address) + u32le(length);
}

QByteArray copyPayload(quint32 source, quint32 destination, quint32 length)
{
    return u32le(source) + u32le(destination) + u32le(length);
}

// ---- operations from field texts --------------------------------------------------

Operation readOperation(const QString &addressText, const QString &lengthText)
{
    // The whole address space is passed as the flash size, so only the 32-bit bound applies to
    // this path.
    const ReadRange range = readRange(addressText, lengthText, kAddressSpaceSize);
    if (!range.ok())
        return refused(range.error);
    Operation op;
    op.payloads = readPayloads(range.address, range.length);
    op.total = range.length;
    return op;
}

// Both fields are parsed, but only the first failure is reported, in this order: length, address,
// 32-bit range, flash size. Example: address 00 00 FF 00, length 512 and flash size 0x10000 end at
// 0x10100, which exceeds the flash and gives the beyond-flash message.
ReadRange readRange(const QString &addressText, const QString &lengthText, quint64 flashSize)
{
    ReadRange out;
    const auto length = parseLength(lengthText);
    const auto address = parseAddress(addressText);
    if (!length)
        out.error = readLengthMessage();
    else if (!address)
        out.error = addressMessage();
    else if (!rangeFits(*address, *length))
        out.error = readRangeMessage();
    else if (quint64(*address) + *length > flashSize)
        out.error = beyondFlashMessage(*address, *length, flashSize);
    if (!out.ok())
        return out;
    out.address = *address;
    out.length = *length;
    return out;
}

Operation eraseOperation(int typeIndex, const QString &addressText)
{
    const auto address = parseAddress(addressText);
    // An out-of-range type index gets the same address message as a bad address. The check relies
    // on the erase types being numbered from EraseChip up to EraseSector.
    if (!address || typeIndex < EraseChip || typeIndex > EraseSector)
        return refused(addressMessage());
    Operation op;
    op.payloads = {erasePayload(EraseType(typeIndex), *address)};
    return op;
}

Operation verifyOperation(const QString &addressText, const QString &lengthText)
{
    const auto address = parseAddress(addressText);
    if (!address)
        return refused(verifyAddressMessage());
    const auto length = parseLength(lengthText);
    if (!length)
        return refused(verifyLengthMessage());
    if (!rangeFits(*address, *length))
        return refused(verifyRangeMessage());
    // Verify is sent as a single payload with no chunking and no total, unlike read and write.
    Operation op;
    op.payloads = {verifyPayload(*address, *length)};
    return op;
}

Operation copyOperation(const QString &sourceText, const QString &destinationText, const QString &lengthText)
{
    const auto destination = parseAddress(destinationText);
    const auto source = parseAddress(sourceText);
    if (!destination || !source)
        return refused(copyAddressMessage());
    const auto length = parseLength(lengthText);
    if (!length)
        return refused(copyLengthMessage());
    // The source and destination ranges must both fit; one range message covers either failing.
    if (!rangeFits(*source, *length) || !rangeFits(*destination, *length))
        return refused(copyRangeMessage());
    Operation op;
    op.payloads = {copyPayload(*source, *destination, *length)};
    return op;
}

namespace {
Operation writeOf(quint32 address, const QByteArray &data)
{
    if (!rangeFits(address, quint64(data.size())))
        return refused(writeRangeMessage());
    Operation op;
    op.payloads = writePayloads(address, data);
    // The total counts the data bytes only, not the 8-byte headers of each chunk.
    op.total = quint64(data.size());
    return op;
}
} // namespace

Operation windowWriteOperation(const QString &addressText, const QString &lengthText, const QString &hexText)
{
    const auto address = parseAddress(addressText);
    if (!address)
        return refused(addressMessage());
    const auto length = parseLength(lengthText);
    if (!length)
        return refused(writeLengthMessage());
    const QString trimmed = hexText.trimmed();
    if (trimmed.isEmpty())
        return refused(writeDataMessage());
    QByteArray bytes;
    // Splitting on single spaces means two spaces in a row produce an empty piece, which pairValue
    // refuses with the piece message.
    const QStringList pieces = trimmed.split(QLatin1Char(' '));
    bytes.reserve(pieces.size());
    for (const QString &piece : pieces) {
        const auto byte = pairValue(piece);
        if (!byte)
            return refused(pieceMessage(piece));
        bytes.append(char(*byte));
    }
    // A length shorter than the data cuts the data; a longer one does not pad it. Example: "01 02
    // 03" with length 2 writes 01 02.
    return writeOf(*address, bytes.left(int(qMin<quint64>(*length, quint64(bytes.size())))));
}

Operation fileWriteOperation(const QString &addressText, const QByteArray &data, bool wholeFile,
                             const QString &lengthText)
{
    const auto address = parseAddress(addressText);
    if (!address)
        return refused(addressMessage());
    if (data.isEmpty())
        return refused(emptyFileMessage());
    QByteArray bytes = data;
    // For a whole-file write the length field is never read, so it cannot refuse the write.
    if (!wholeFile) {
        const auto length = parseLength(lengthText);
        if (!length)
            return refused(writeLengthMessage());
        if (*length < quint64(bytes.size()))
            bytes.truncate(int(*length));
    }
    return writeOf(*address, bytes);
}

// ---- texts --------------------------------------------------------------------------

int pieceCount(const QString &hexText)
{
    const QString trimmed = hexText.trimmed();
    // Uses the same split as windowWriteOperation, so the count matches the pieces that function
    // would check, empty ones included.
    return trimmed.isEmpty() ? 0 : trimmed.split(QLatin1Char(' ')).size();
}

QString spacedHex(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString s;
    s.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const uchar b = uchar(c);
        s += QLatin1Char(digits[b >> 4]);
        s += QLatin1Char(digits[b & 0x0F]);
        // Each byte is followed by a space, the last one too. Example: {0x0A, 0xFF} becomes "0A FF
        // ".
        s += QLatin1Char(' ');
    }
    return s;
}

QString dumpLines(quint32 address, const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    const int lines = (bytes.size() + kDumpLineBytes - 1) / kDumpLineBytes;
    QString s;
    // Address, two blanks, three characters per byte less the last blank, a
    // line break.
    s.reserve(lines * (8 + 2 + 3 * kDumpLineBytes));
    for (int line = 0; line < lines; ++line) {
        if (line > 0)
            s += QLatin1Char('\n');
        // Each line is an 8-digit address, two spaces, then the bytes separated by single spaces.
        // No newline follows the last line.
        const quint32 at = address + quint32(line * kDumpLineBytes);
        for (int shift = 28; shift >= 0; shift -= 4)
            s += QLatin1Char(digits[(at >> shift) & 0x0F]);
        s += QLatin1String("  ");
        const int end = qMin(bytes.size(), (line + 1) * kDumpLineBytes);
        for (int i = line * kDumpLineBytes; i < end; ++i) {
            if (i > line * kDumpLineBytes)
                s += QLatin1Char(' ');
            const uchar b = uchar(bytes.at(i));
            s += QLatin1Char(digits[b >> 4]);
            s += QLatin1Char(digits[b & 0x0F]);
        }
    }
    return s;
}

std::optional<QByteArray> bytesOfSpacedHex(const QString &text)
{
    QByteArray out;
    // Unlike the window text, any run of whitespace separates pieces here. Empty text yields an
    // empty array, not nullopt.
    const QStringList pieces = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    out.reserve(pieces.size());
    for (const QString &piece : pieces) {
        const auto byte = pairValue(piece);
        if (!byte)
            return std::nullopt;
        out.append(char(*byte));
    }
    return out;
}

QString verifyResultText(const QVector<uchar> &answer)
{
    return QCoreApplication::translate("FlashCodec", "结果： 0x") + routing::compactReversedHex(answer);
}

FileFormat formatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("bin"), Qt::CaseInsensitive) == 0)
        return FileFormat::Binary;
    if (suffix.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
        return FileFormat::Text;
    return FileFormat::Unsupported;
}

// Any path not ending in .txt, whatever its suffix, is read as binary.
FileFormat writeSourceFormatOf(const QString &path)
{
    return formatOf(path) == FileFormat::Text ? FileFormat::Text : FileFormat::Binary;
}

TextParse parseTextFile(const QByteArray &content)
{
    QString text = QString::fromUtf8(content);
    // Editors on some systems start a UTF-8 file with a byte order mark.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    TextParse out;
    // A '\r' left at the end of a line is whitespace, so the split on "\s+" drops it.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int line = 0; line < lines.size(); ++line) {
        const QStringList pieces = lines.at(line).split(blanks, Qt::SkipEmptyParts);
        for (const QString &piece : pieces) {
            const auto byte = pairValue(piece);
            if (!byte) {
                // The bytes are cleared on the first bad piece, so a caller never gets a partial
                // file; the reported line number counts from 1.
                out.bytes.clear();
                out.error = QCoreApplication::translate("FlashCodec", "Flash文件第%1行的数据不是两位十六进制数：%2")
                        .arg(QString::number(line + 1), piece);
                return out;
            }
            out.bytes.append(char(*byte));
        }
    }
    return out;
}

// ---- messages -------------------------------------------------------------------------

namespace {
QString text(const char *source)
{
    // The strings are marked with QT_TRANSLATE_NOOP in the "FlashCodec" context so they can be
    // extracted for translation; this call translates them at run time.
    return QCoreApplication::translate("FlashCodec", source);
}
} // namespace

QString readLengthMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "请先输入Flash读取的长度")); }
// Shows the range's first and last byte and the flash's last byte, each as four uppercase,
// zero-padded pairs. Example: a flash size of 0x10000 shows as "00 00 FF FF".
QString beyondFlashMessage(quint32 address, quint32 length, quint64 flashSize)
{
    // As the address fields show an address: four pairs, most significant first.
    const auto field = [](quint64 v) {
        return QStringLiteral("%1 %2 %3 %4")
            .arg((v >> 24) & 0xFF, 2, 16, QLatin1Char('0'))
            .arg((v >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
            .arg((v >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
            .arg(v & 0xFF, 2, 16, QLatin1Char('0'))
            .toUpper();
    };
    return text(QT_TRANSLATE_NOOP("FlashCodec", "Flash读取范围%1 – %2（%3字节）超出设备的Flash，Flash只到%4"))
        .arg(field(address), field(quint64(address) + length - 1), QString::number(length), field(flashSize - 1));
}
QString readRangeMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "Flash读取范围超出FFFFFFFF")); }
QString verifyRangeMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "Flash校验范围超出FFFFFFFF")); }
QString copyRangeMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "Flash备份范围超出FFFFFFFF")); }
QString writeRangeMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "Flash烧写范围超出FFFFFFFF")); }
QString addressMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "请输入正确的地址参数")); }
QString verifyAddressMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "请输入正确的flash校验的地址参数")); }
QString verifyLengthMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "请输入正确的flash校验的长度参数")); }
QString copyAddressMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "请输入正确的Flash备份的地址参数")); }
QString copyLengthMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "请输入正确的Flash备份的长度参数")); }
QString writeLengthMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "请先输入长度")); }
QString writeDataMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "请先输入烧写的数据")); }
QString pieceMessage(const QString &piece)
{
    return text(QT_TRANSLATE_NOOP("FlashCodec", "数据长度不等于2！错误数据为:%1")).arg(piece);
}
QString noFileMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "请先选择待烧写的文件")); }
QString missingFileMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "%1文件不存在")).arg(QStringLiteral("Flash")); }
QString emptyFileMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "%1文件为空")).arg(QStringLiteral("Flash")); }
QString unsupportedFileMessage() { return text(QT_TRANSLATE_NOOP("FlashCodec", "Flash文件只能是.bin或.txt文件")); }

QString unreadableFileMessage(const QString &path, const QString &why)
{
    return text(QT_TRANSLATE_NOOP("FlashCodec", "Flash文件%1无法读取：%2")).arg(path, why);
}

QString unwritableFileMessage(const QString &path, const QString &why)
{
    return text(QT_TRANSLATE_NOOP("FlashCodec", "文件%1无法写入：%2")).arg(path, why);
}

QString readInterruptedMessage(const QString &path, quint64 received, quint64 expected, const QString &why)
{
    // The reason gets its own wrapping only when one is given; otherwise nothing is inserted.
    const QString cause = why.isEmpty() ? QString() : text(QT_TRANSLATE_NOOP("FlashCodec", "（%1）")).arg(why);
    return text(QT_TRANSLATE_NOOP("FlashCodec", "Flash读取中断%1：已读%2/%3字节，文件%4未保存"))
        .arg(cause, QString::number(received), QString::number(expected), path);
}

} // namespace flash
