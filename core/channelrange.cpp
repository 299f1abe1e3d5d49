/*
 * Locates and reads the JSON range files that give the WDRC channel band edges and the EQ band
 * labels, and turns a failure into status-strip text. readWdrcChannelRange and readEqChannelRange
 * build the path below the program directory and pass it to readRangeFile. readRangeFile sorts out
 * missing, empty and unopenable files, then hands the bytes to parseRangeFile, which extracts the
 * string array under the key. The edge list feeds wdrcChannelLabel and wdrcChannelLabels, and any
 * RangeFileError goes through rangeFileMessage for the panel in use.
 */
#include "core/channelrange.h"

#include "core/alg_limits.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace algo {

namespace {

QString baseDir(const QString &dir)
{
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

RangeFile failed(RangeFileError e)
{
    RangeFile r;
    r.error = e;
    return r;
}

} // namespace

QString wdrcChannelRangePath(int channelCount, const QString &dir)
{
    // For example, 8 channels gives "<dir>/JsonFile/ChannelRange_8.json".
    return baseDir(dir) + QStringLiteral("/JsonFile/ChannelRange_%1.json").arg(channelCount);
}

QString eqChannelRangePath(const QString &dir)
{
    return baseDir(dir) + QStringLiteral("/JsonFile/EQChannelRange.json");
}

RangeFile readRangeFile(const QString &path, const QString &key, int maxElements)
{
    const QFileInfo info(path);
    if (!info.exists())
        return failed(RangeFileError::Missing);
    // A zero-byte file is reported as Empty before opening. The isFile test keeps a directory,
    // whose size is not file content, out of this case.
    if (info.isFile() && info.size() == 0)
        return failed(RangeFileError::Empty);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(RangeFileError::CannotOpen);
    return parseRangeFile(file.readAll(), key, maxElements);
}

// bytes is taken by value, so the truncation below changes only this copy.
RangeFile parseRangeFile(QByteArray bytes, const QString &key, int maxElements)
{
    if (bytes.isEmpty())
        return failed(RangeFileError::Empty);

    // Everything from the first NUL byte on is ignored, so JSON followed by zero padding still
    // parses.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    QJsonParseError err;
    // The round trip through QString replaces invalid UTF-8 sequences before the JSON parser sees
    // them.
    const QJsonDocument doc = QJsonDocument::fromJson(QString::fromUtf8(bytes).toUtf8(), &err);
    if (err.error != QJsonParseError::NoError)
        return failed(RangeFileError::Malformed);

    RangeFile r;
    // If the document's top level is not an object, doc.object() is empty, so this gives an ok
    // result with hasArray false rather than an error.
    const QJsonValue v = doc.object().value(key);
    if (!v.isArray())
        return r;
    const QJsonArray arr = v.toArray();
    // A maxElements of zero or less turns the limit off, and the WDRC reader relies on that.
    if (maxElements > 0 && arr.size() > maxElements)
        return failed(RangeFileError::TooManyBands);
    r.hasArray = true;
    r.texts.reserve(arr.size());
    for (const QJsonValue &e : arr)
        r.texts.append(e.isString() ? e.toString() : QString());
    return r;
}

RangeFile readWdrcChannelRange(int channelCount, const QString &dir)
{
    return readRangeFile(wdrcChannelRangePath(channelCount, dir), QLatin1String(kWdrcRangeKey));
}

RangeFile readEqChannelRange(const QString &dir)
{
    return readRangeFile(eqChannelRangePath(dir), QLatin1String(kEqRangeKey), kMaxEqBands);
}

QString wdrcChannelLabel(const QStringList &edges, int channel)
{
    // QStringList::value gives empty text past the end. With edges {"250","500","1000"}, channel 1
    // gives "500-1000", and channel 2 gives "1000-".
    return QStringLiteral("%1-%2").arg(edges.value(channel), edges.value(channel + 1));
}

// n channels need n + 1 edges. Missing edges only leave empty halves in the labels.
QStringList wdrcChannelLabels(const QStringList &edges, int channelCount)
{
    QStringList out;
    for (int k = 0; k < channelCount; ++k)
        out.append(wdrcChannelLabel(edges, k));
    return out;
}

QString rangeFileMessage(RangeFileUse use, RangeFileError error)
{
    switch (use) {
    case RangeFileUse::WdrcBuild:
        switch (error) {
        case RangeFileError::None: return QString();
        case RangeFileError::Missing: return QCoreApplication::translate("ChannelRange", "WDRC频段数据文件不存在");
        case RangeFileError::Empty: return QCoreApplication::translate("ChannelRange", "WDRC频段数据文件为空");
        case RangeFileError::CannotOpen: return QCoreApplication::translate("ChannelRange", "WDRC频段数据文件无法打开");
        case RangeFileError::Malformed:
        // A malformed file and too many bands share one message.
        case RangeFileError::TooManyBands: return QCoreApplication::translate("ChannelRange", "WDRC频段配置文件错误！");
        }
        break;
    case RangeFileUse::WdrcCount:
        switch (error) {
        case RangeFileError::None: return QString();
        case RangeFileError::Missing: return QCoreApplication::translate("ChannelRange", "WDRC频段文件不存在");
        case RangeFileError::Empty: return QCoreApplication::translate("ChannelRange", "WDRC频段文件为空");
        case RangeFileError::CannotOpen: return QCoreApplication::translate("ChannelRange", "文件无法打开");
        case RangeFileError::Malformed:
        case RangeFileError::TooManyBands: return QCoreApplication::translate("ChannelRange", "WDRC频段配置文件错误！");
        }
        break;
    case RangeFileUse::Eq:
        switch (error) {
        case RangeFileError::None: return QString();
        case RangeFileError::Missing: return QCoreApplication::translate("ChannelRange", "EQ频点数据文件不存在");
        case RangeFileError::Empty: return QCoreApplication::translate("ChannelRange", "EQ频点数据文件为空");
        case RangeFileError::CannotOpen: return QCoreApplication::translate("ChannelRange", "EQ频点数据文件无法打开");
        case RangeFileError::Malformed:
        case RangeFileError::TooManyBands: return QCoreApplication::translate("ChannelRange", "EQ频点数据文件错误");
        }
        break;
    }
    // Reached only for enum values outside those listed.
    return QString();
}

} // namespace algo
