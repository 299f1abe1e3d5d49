#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

// The OTA image: one flash image holding the fixed images shipped in
// "OTAData", three copies of the firmware package, the mode files and the
// configuration file, each in a slot of its own. buildImage is bytes in,
// bytes out; readPieces reads and checks the files it is made of, for the
// window and the station tool alike.
//
//   0x00000  dummy.bin (1 KiB)           0x8A000  mode blocks 1..4 (4 KiB each)
//   0x00400  ram1.bin (3 KiB)            0x8E000  configuration block
//   0x01000  bootloader.bin (28 KiB)     0x8F000  blank
//   0x08000  blank                       0x90000  firmware header block, copy 3
//   0x09000  firmware header block       0x91000  firmware image, copy 3
//   0x0A000  firmware image (0x3F000)    0xD0000  blank
//   0x49000  firmware header block, 2    0xD1000  last 4 KiB of img_base.bin
//   0x4A000  firmware image, copy 2
//   0x89000  blank
//
// A header block is the 64-byte header and the 14-byte time stamp; a file
// block (mode, configuration) has the file's body at byte 128. Every piece is
// zero-filled to its slot.
namespace ota {

constexpr int kImageSize = 0xD2000;
constexpr int kBlockSize = 0x1000;
constexpr int kBlockBodyOffset = 128;
constexpr int kDummyOffset = 0x0;
constexpr int kDummySize = 0x400;
constexpr int kRam1Offset = 0x400;
constexpr int kRam1Size = 0xC00;
constexpr int kBootloaderOffset = 0x1000;
constexpr int kBootloaderSize = 0x7000;
constexpr int kFirmwareImageSize = 0x3F000;
constexpr std::array<int, 3> kFirmwareHeaderOffsets = {0x9000, 0x49000, 0x90000};
constexpr std::array<int, 3> kFirmwareImageOffsets = {0xA000, 0x4A000, 0x91000};
constexpr int kModeOffset = 0x8A000;
constexpr int kMaxModes = 4;
constexpr int kConfigOffset = 0x8E000;
constexpr int kBaseTailOffset = 0xD1000;
// The preview reads up to the configuration block's time stamp.
constexpr int kMinPreviewSize = kConfigOffset + 64 + 14; // 0x8E04E

// The folder of the fixed images below `appDir` (by default the program's
// directory), and the path of "<name>.bin" in it.
QString fixedImageFolder(const QString &appDir = QString());
QString fixedImagePath(const QString &name, const QString &appDir = QString());

struct File {
    QByteArray header; // 64 bytes
    QByteArray body;
};

struct Pieces {
    QByteArray dummy;
    QByteArray ram1;
    QByteArray bootloader;
    File firmware;       // production package: header and firmware image
    QVector<File> modes; // modes 1 .. count, count at most kMaxModes
    File config;
    QByteArray imgBase;  // img_base.bin; empty when there is none
    QDateTime when;      // one time stamp for every block
};

struct Image {
    QByteArray bytes; // kImageSize bytes when ok
    QString error;    // names the piece that does not fit

    bool ok() const { return error.isEmpty(); }
};

// Refuses, naming the piece, anything longer than its slot (a header other
// than 64 bytes, a body longer than its block leaves room for, img_base.bin
// longer than the image) and more than kMaxModes modes: moving every later
// slot would make an image the device reads wrongly.
Image buildImage(const Pieces &pieces);

// A file read for an image, its header checked against `kind`
// (filehead::KindRaw: no header, the whole file is the body). `error` says
// what is wrong, in the words the console shows; `boxed`: also in a box, since
// the technician must choose another file. header and body are filled only
// when there is no error. `modeIndex` names a mode file in the messages.
struct FileRead {
    QByteArray header;
    QByteArray body;
    QString error;
    bool boxed = false;

    bool ok() const { return error.isEmpty(); }
};
FileRead readFile(const QString &path, uchar kind, uchar modeIndex = 0);

// The files an image is made of, as the technician names them.
struct PieceFiles {
    QString firmware;  // production package
    QString config;
    QStringList modes; // modes 1 ... count
};
// The pieces of an image: img_base.bin when fixedImageFolder(appDir) has one,
// the fixed images there, then the firmware, the modes and the configuration,
// read and checked in that order; the first failure stops it. `when` is left
// to the caller.
struct PiecesRead {
    Pieces pieces;
    QString error;
    bool boxed = false;

    bool ok() const { return error.isEmpty(); }
};
PiecesRead readPieces(const PieceFiles &files, const QString &appDir = QString());

// One block's fields for the version dialog.
struct BlockInfo {
    QString code;         // header bytes 8..15 up to the first zero
    QString version;      // header bytes 16..23 likewise
    QByteArray timeStamp; // the 14 bytes after the header, as stored
};

struct Preview {
    BlockInfo firmware;
    std::array<BlockInfo, kMaxModes> modes;
    BlockInfo config;
};

// nullopt (and wrongImageMessage()) for a file shorter than kMinPreviewSize
// or whose firmware, configuration or mode 1 header has the wrong kind byte.
// Nothing else is checked: modes beyond the count are blank and read as empty.
std::optional<Preview> parseImage(const QByteArray &image);
QString wrongImageMessage(); // "请选择一个正确的镜像文件"

} // namespace ota
