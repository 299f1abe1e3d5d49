#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

// The component model library and the device model block.
//
// Each of the four components (two microphones, two receivers) has a model
// number and a 64-value calibration table. The library is two folders beside
// the program, one file "<model>.txt" per model. The device stores the four
// models as 80-byte records: the model number in 16 bytes (UTF-8, zero
// padded), then the table.
//
// The device's layout is fixed, so anything that would not fit it exactly (a
// table of another size, a value that is no byte, a name longer than 16
// bytes) is refused with a message naming the file, instead of sending a
// record of the wrong length.
namespace calib {

constexpr int kTableSize = 64;
constexpr int kModelNameSize = 16;
constexpr int kRecordSize = kModelNameSize + kTableSize; // 80
constexpr int kComponentCount = 4;
constexpr int kModelBlockSize = kComponentCount * kRecordSize; // 320
// A table value is a byte written either signed or unsigned.
constexpr int kMinValue = -128;
constexpr int kMaxValue = 255;
// 64 values of at most four characters each with their blanks fill well
// under 1 KiB; a table file over 64 KiB is no table and is not read.
constexpr qint64 kMaxTableFileSize = 64 * 1024;

// Record order in the block.
enum Component { LeftMic = 0, RightMic = 1, LeftReceiver = 2, RightReceiver = 3 };
constexpr std::array<Component, kComponentCount> kComponents = {LeftMic, RightMic, LeftReceiver, RightReceiver};

bool isMicrophone(Component c);
// "MicCalibrationValue" or "ReceiverCalibrationValue".
QString folderName(Component c);
// The component's library folder below `appDir` (by default the program's directory).
QString folderPath(Component c, const QString &appDir = QString());

// --- the library ---------------------------------------------------------------

// Model names offered for a folder: the base names (up to the first dot) of
// its plain "*.txt" files (lower-case extension only), sorted by file name without regard to case. An
// absent folder offers nothing.
QStringList listModels(const QString &folder);

// Where the table of `model` lives, but only when `model` is one of `models`
// (a listing of that folder): a name that came from the device or a file is
// never turned into a path by itself. Empty when not listed.
QString tableFilePath(const QString &folder, const QStringList &models, const QString &model);

struct Table {
    QByteArray values; // kTableSize bytes when ok
    QString error;     // what is wrong, naming the file (and line); empty when ok

    bool ok() const { return error.isEmpty(); }
};

// One calibration file's text. Values are decimal whole numbers (an optional
// sign, then digits) separated by blanks; any number of spaces, tabs or line
// breaks separates two values, and blank lines and a CR of CR-LF files are
// not values. Exactly kTableSize values in kMinValue ... kMaxValue are
// required; each is stored as its low 8 bits (-1 and 255 give 0xFF).
// `fileLabel` names the file in messages.
Table parseTable(const QByteArray &content, const QString &fileLabel);

// Reads and parses a file; labels it "<folder name>/<file name>".
Table readTableFile(const QString &path);

// The table of a listed model; refuses an unlisted model and a model number
// longer than kModelNameSize bytes in UTF-8 (it would not fit its record).
Table loadModelTable(const QString &folder, const QStringList &models, const QString &model);

// --- the device model block ---------------------------------------------------

struct Record {
    QString model;
    QByteArray table;

    bool operator==(const Record &o) const { return model == o.model && table == o.table; }
};
using Records = std::array<Record, kComponentCount>;

// UTF-8 of the model padded with zero bytes to 16; nullopt when it does not fit.
std::optional<QByteArray> encodeModelName(const QString &model);

struct Block {
    QByteArray bytes; // kModelBlockSize bytes when ok
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// The four records in component order. Refuses an empty model ("器件型号不得为空"),
// a model that does not fit 16 bytes, and a table that is not kTableSize bytes.
Block buildModelBlock(const Records &records);

// The block itself (e.g. from a configuration file); nullopt when shorter
// than kModelBlockSize. A model number ends at its first zero byte.
std::optional<Records> decodeModelBlock(const QByteArray &block);
// The read answer (kind 6), result code first; nullopt when it does not hold
// the whole block. Bytes after it are ignored.
std::optional<Records> decodeModelAnswer(const QVector<uchar> &answer);

// --- read-back check ------------------------------------------------------------

struct ReadBackCheck {
    // Position of the device's model in its kind's list (the combo box to
    // select), -1 when it is not in the library: no selection, no comparison.
    int index = -1;
    // The library's table differs from the device's (or the file could not
    // be read): the component's message is due.
    bool mismatch = false;
};

// For each component: find the device's model among `micModels` or
// `receiverModels`, and for a listed one compare the table `fileTable` returns
// for it with the device's. `fileTable` is asked only for listed models.
std::array<ReadBackCheck, kComponentCount>
checkReadBack(const Records &device, const QStringList &micModels, const QStringList &receiverModels,
              const std::function<Table(Component, const QString &model)> &fileTable);

// "左麦克风校验值有误!" and so on.
QString mismatchMessage(Component c);
// The messages due, in component order (the status strip ends with the last).
QStringList mismatchMessages(const std::array<ReadBackCheck, kComponentCount> &checks);

} // namespace calib
