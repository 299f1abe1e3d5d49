#pragma once

#include <QString>
#include <QStringList>

// The range files beside the program: "ChannelRange_<n>.json" holds the band
// edges of the WDRC channels for n channels under "WDRC Channel Range"
// (n + 1 strings: channel k spans element k to element k + 1), and
// "EQChannelRange.json" the band labels of the EQ under "EQ Channel Range"
// (one string per band).
namespace algo {

enum class RangeFileError {
    None,
    Missing,     // no such file
    Empty,       // the file holds no bytes
    CannotOpen,  // exists but cannot be opened for reading
    Malformed,   // not JSON (text up to the first NUL byte)
    TooManyBands // EQ file listing more bands than the EQ has
};

// Which message set applies: the panels word the same failures differently
// when the WDRC rows are built, when the channel count changes, and for the EQ.
enum class RangeFileUse { WdrcBuild, WdrcCount, Eq };

struct RangeFile {
    RangeFileError error = RangeFileError::None;
    // The key holds an array. A file that parses but lacks the key (or holds
    // something else under it) is not an error: it just gives no texts.
    bool hasArray = false;
    // The array's elements in order; a non-string element gives "".
    QStringList texts;

    bool ok() const { return error == RangeFileError::None; }
};

constexpr const char *kWdrcRangeKey = "WDRC Channel Range";
constexpr const char *kEqRangeKey = "EQ Channel Range";

// Paths below `dir` (by default the program's own directory).
QString wdrcChannelRangePath(int channelCount, const QString &dir = QString());
QString eqChannelRangePath(const QString &dir = QString());

// Reads `path` whole, decodes it as UTF-8 up to its first NUL byte and takes
// the array under `key`. `maxElements` > 0 rejects a longer array.
RangeFile readRangeFile(const QString &path, const QString &key, int maxElements = 0);
// The same for the file's content.
RangeFile parseRangeFile(QByteArray bytes, const QString &key, int maxElements = 0);

RangeFile readWdrcChannelRange(int channelCount, const QString &dir = QString());
// At most 64 bands: the EQ keeps per-band state for 64, and a longer file is
// refused rather than half used.
RangeFile readEqChannelRange(const QString &dir = QString());

// Label of channel k: "<edge k>-<edge k+1>"; a missing edge gives empty text.
QString wdrcChannelLabel(const QStringList &edges, int channel);
QStringList wdrcChannelLabels(const QStringList &edges, int channelCount);

// The status-strip text for a failure (empty for None).
QString rangeFileMessage(RangeFileUse use, RangeFileError error);

} // namespace algo
