#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

// The raw flash commands of group 3 (erase, write, read, write protection,
// verify, copy): what the flash page's fields mean, the payloads built from
// them, and the hex texts and dump files the page reads and writes.
//
// Addresses and lengths are unsigned 32-bit numbers, little-endian on the
// wire. A field that does not hold one or a length of 0 refuses the
// operation with its field's message, a range running past 0xFFFFFFFF with
// the operation's range message: nothing is ever sent as 0 in place of what
// the technician typed.
namespace flash {

constexpr int kChunkSize = 512; // data bytes of one read or write frame
// A write source is read whole before it is sent; the device's flash is a
// few MiB, so anything near the size a byte array can hold is a wrong pick.
constexpr qint64 kMaxSourceFileSize = 256ll * 1024 * 1024;

// Address fields: four hex pairs "12 34 56 78", most significant first.
constexpr int kAddressFieldLength = 11;
QString addressPattern(); // what the address fields admit while typing
// Length fields: decimal 1 ... 4294967295, no leading zeros.
constexpr int kLengthFieldLength = 10;
QString lengthPattern();

// An address field's text after a user edit: white space dropped, the
// digits cut into pairs from the left, pairs joined by single spaces, upper
// case ("12345678" -> "12 34 56 78"). `cursor` is where the cursor stood in
// `text`; the result says where it stands in the new text (behind the same
// digit).
struct Regrouped
{
    QString text;
    int cursor = 0;
};
Regrouped regroupAddress(const QString &text, int cursor);

// Exactly four pairs of hex digits with single spaces; anything else
// (three pairs, a stray character) is no address.
std::optional<quint32> parseAddress(const QString &field);
// A decimal number 1 ... 4294967295; empty, 0 or anything else is none.
std::optional<quint32> parseLength(const QString &field);
// True when `length` (at least 1) bytes from `address` stay below 2^32.
bool rangeFits(quint32 address, quint64 length);

QByteArray u32le(quint32 value);

// ---- payloads -------------------------------------------------------------------

enum EraseType : uchar { EraseChip = 0, EraseBlock = 1, EraseSector = 2 };

// Chunks of a transfer of `total` bytes: 512 each, the last the rest.
int chunkCount(quint64 total);

// Address and length of each read frame of a read of `length` bytes.
QVector<QByteArray> readPayloads(quint32 address, quint32 length);
// The read frame for chunk `chunk` (from 0) of that read: what readPayloads
// holds at that index, built when the frame is about to be asked for.
QByteArray readPayload(quint32 address, quint32 length, int chunk);
// Address, length and bytes of each write frame.
QVector<QByteArray> writePayloads(quint32 address, const QByteArray &data);
// Type, then the address; a chip erase sends four 0 bytes instead.
QByteArray erasePayload(EraseType type, quint32 address);
// 0x00 switches the protection on, 0x01 off.
QByteArray writeProtectPayload(bool on);
QByteArray verifyPayload(quint32 address, quint32 length);
QByteArray copyPayload(quint32 source, quint32 destination, quint32 length);

// ---- operations from field texts --------------------------------------------------

// Either the frames of one operation, or the message that refuses it.
struct Operation
{
    QString error;
    QVector<QByteArray> payloads;
    quint64 total = 0; // bytes read or written (the progress maximum)
    bool ok() const { return error.isEmpty(); }
};

Operation readOperation(const QString &addressText, const QString &lengthText);
// The range of a read, checked as readOperation checks it, and against the
// device's flash: a range that runs past `flashSize` bytes is refused with a
// message that names it. No frame is built: a read asks for its chunks as it
// goes (readPayload).
struct ReadRange
{
    QString error;
    quint32 address = 0;
    quint32 length = 0;
    bool ok() const { return error.isEmpty(); }
};
ReadRange readRange(const QString &addressText, const QString &lengthText, quint64 flashSize);
// Every address a request can name: the bound of a read when the device's
// flash size is not known.
constexpr quint64 kAddressSpaceSize = quint64(1) << 32;
// `typeIndex` is the index of the erase type box (0 chip, 1 block, 2 sector).
Operation eraseOperation(int typeIndex, const QString &addressText);
Operation verifyOperation(const QString &addressText, const QString &lengthText);
Operation copyOperation(const QString &sourceText, const QString &destinationText, const QString &lengthText);
// Writing the hex pairs typed into the window: at most `lengthText` bytes.
Operation windowWriteOperation(const QString &addressText, const QString &lengthText, const QString &hexText);
// Writing `data` from a file: all of it when `wholeFile`, else at most
// `lengthText` bytes. The address was checked before the file was read.
Operation fileWriteOperation(const QString &addressText, const QByteArray &data, bool wholeFile,
                             const QString &lengthText);

// ---- texts --------------------------------------------------------------------------

// Pieces of the write field's trimmed text split at single spaces (what the
// length field shows); 0 for blank text.
int pieceCount(const QString &hexText);

// The data bytes of a read answer (payload after the result code) as the
// window shows them: "0A 1B " — a blank after every byte.
QString spacedHex(const QByteArray &bytes);
// The hex view of bytes read from `address` on: one line per 16 bytes (the
// last line holds the rest), each the address of its first byte as eight hex
// digits, two blanks, then the bytes as upper-case hex pairs with single
// blanks ("00001000  0A 1B 2C"). Lines are joined by '\n', with none after
// the last. Addresses past FFFFFFFF wrap, as the device's do.
constexpr int kDumpLineBytes = 16;
QString dumpLines(quint32 address, const QByteArray &bytes);
// The reverse of spacedHex: pairs separated by white space. nullopt when a
// piece is not two hex digits.
std::optional<QByteArray> bytesOfSpacedHex(const QString &text);
// "结果： 0x" and the answer's data bytes, last received first.
QString verifyResultText(const QVector<uchar> &answer);

// A read goes into a .bin (raw bytes) or a .txt (hex pairs) file; the
// suffix is compared without regard to case.
enum class FileFormat { Binary, Text, Unsupported };
FileFormat formatOf(const QString &path);
// A write source: a .txt file holds hex pairs, any other file (whatever its
// suffix, or none) is sent as the bytes it holds.
FileFormat writeSourceFormatOf(const QString &path);

// A .txt write source: hex pairs separated by blanks, tabs or line breaks.
// A piece that is not exactly two hex digits refuses the whole file, and the
// message names its line (from 1) and the piece.
struct TextParse
{
    QByteArray bytes;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
TextParse parseTextFile(const QByteArray &content);

// ---- messages -------------------------------------------------------------------------

QString readLengthMessage();    // "请先输入Flash读取的长度"
// A read that runs past the end of the device's flash, naming the range asked
// for and where the flash ends.
QString beyondFlashMessage(quint32 address, quint32 length, quint64 flashSize);
// A range that runs past FF FF FF FF, by operation.
QString readRangeMessage();     // "Flash读取范围超出FFFFFFFF"
QString verifyRangeMessage();   // "Flash校验范围超出FFFFFFFF"
QString copyRangeMessage();     // "Flash备份范围超出FFFFFFFF"
QString writeRangeMessage();    // "Flash烧写范围超出FFFFFFFF"
QString addressMessage();       // "请输入正确的地址参数" (read, erase, write)
QString verifyAddressMessage(); // "请输入正确的flash校验的地址参数"
QString verifyLengthMessage();  // "请输入正确的flash校验的长度参数"
QString copyAddressMessage();   // "请输入正确的Flash备份的地址参数"
QString copyLengthMessage();    // "请输入正确的Flash备份的长度参数"
QString writeLengthMessage();   // "请先输入长度"
QString writeDataMessage();     // "请先输入烧写的数据"
QString pieceMessage(const QString &piece); // "数据长度不等于2！错误数据为:%1"
QString noFileMessage();        // "请先选择待烧写的文件"
QString missingFileMessage();   // "Flash文件不存在"
QString emptyFileMessage();     // "Flash文件为空"
QString unsupportedFileMessage();
QString unreadableFileMessage(const QString &path, const QString &why);
QString unwritableFileMessage(const QString &path, const QString &why);
// A read into a file that stopped before its last chunk; `why` is what
// stopped it. The file was not written.
QString readInterruptedMessage(const QString &path, quint64 received, quint64 expected, const QString &why);

} // namespace flash
