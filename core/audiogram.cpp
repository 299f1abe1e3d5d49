/*
 * Reads the audiogram JSON and writes it back into the object it came from. parseAudiogram checks
 * each ear with readLevels, stops at the first fault and returns it as translated text, and keeps
 * the whole root object. audiogramToJson later merges an Audiogram into that object through
 * writeLevels, so keys it does not know survive. Thresholds and UCLs share the reader and writer
 * but treat missing values differently: a threshold must name every frequency and writes no
 * response as null, while a UCL may leave a frequency out and is removed when unmeasured.
 */
#include "core/audiogram.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

namespace fit {

namespace {

const QLatin1String kUclKey("ucl");

QString earName(Ear ear)
{
    return ear == Ear::Right ? QCoreApplication::translate("Audiogram", "右耳") : QCoreApplication::translate("Audiogram", "左耳");
}

// "右耳1000 Hz的阈值" / "左耳250 Hz的不适阈".
QString where(Ear ear, int hz, bool ucl)
{
    return (ucl ? QCoreApplication::translate("Audiogram", "%1%2 Hz的不适阈") : QCoreApplication::translate("Audiogram", "%1%2 Hz的阈值")).arg(earName(ear)).arg(hz);
}

AudiogramRead refused(const QString &why)
{
    AudiogramRead r;
    r.error = why;
    return r;
}

// One ear's object into `levels`; empty text when it is all right.
QString readLevels(const QJsonObject &o, Ear ear, bool ucl, EarLevels &levels)
{
    // Only the ten audiometric keys are looked at; any other key in the ear object is neither read
    // nor refused.
    for (int i = 0; i < kAudiogramFrequencyCount; ++i) {
        const int hz = kAudiogramFrequencies[size_t(i)];
        const QString key = QString::number(hz);
        const QJsonValue v = o.value(key);
        if (v.isUndefined()) {
            if (ucl)
                continue;
            return QCoreApplication::translate("Audiogram", "缺少%1").arg(where(ear, hz, ucl));
        }
        // Null leaves the slot as it was, which in parseAudiogram is still nullopt from a fresh
        // Audiogram.
        if (v.isNull())
            continue;
        if (!v.isDouble())
            return QCoreApplication::translate("Audiogram", "%1不是数字").arg(where(ear, hz, ucl));
        const double d = v.toDouble();
        // The range is checked first, then the step: 122.5 is out of range, 12.5 is not whole, 12
        // gives 12 % 5 = 2 and is refused, and -5 gives 0 and is accepted.
        if (d < kHlMin || d > kHlMax)
            return QCoreApplication::translate("Audiogram", "%1 %2 dB HL超出范围（%3…%4）").arg(where(ear, hz, ucl)).arg(d).arg(kHlMin).arg(kHlMax);
        if (d != std::floor(d) || int(d) % kHlStep != 0)
            return QCoreApplication::translate("Audiogram", "%1 %2 dB HL不是%3 dB的整数倍").arg(where(ear, hz, ucl)).arg(d).arg(kHlStep);
        levels[size_t(i)] = int(d);
    }
    return QString();
}

// Writes only the ten audiometric keys into `base`, so its other keys, such as 125 Hz, stay as
// they were.
QJsonObject writeLevels(const EarLevels &levels, QJsonObject base, bool ucl)
{
    for (int i = 0; i < kAudiogramFrequencyCount; ++i) {
        const QString key = QString::number(kAudiogramFrequencies[size_t(i)]);
        const std::optional<int> &v = levels[size_t(i)];
        if (v)
            base.insert(key, *v);
        else if (ucl)
            base.remove(key);
        else
            base.insert(key, QJsonValue(QJsonValue::Null));
    }
    return base;
}

bool anyLevel(const EarLevels &levels)
{
    for (const std::optional<int> &v : levels) {
        if (v)
            return true;
    }
    return false;
}

} // namespace

QString earKey(Ear ear)
{
    return ear == Ear::Right ? QStringLiteral("right") : QStringLiteral("left");
}

std::optional<Ear> earFromKey(const QString &key)
{
    if (key == QLatin1String("right"))
        return Ear::Right;
    if (key == QLatin1String("left"))
        return Ear::Left;
    return std::nullopt;
}

bool EarRecord::hasUcl() const
{
    return anyLevel(ucl);
}

bool EarRecord::operator==(const EarRecord &o) const
{
    return tested == o.tested && thresholds == o.thresholds && ucl == o.ucl;
}

int audiogramFrequencyIndex(int hz)
{
    for (int i = 0; i < kAudiogramFrequencyCount; ++i) {
        if (kAudiogramFrequencies[size_t(i)] == hz)
            return i;
    }
    return -1;
}

bool isDialLevel(int dbHl)
{
    return dbHl >= kHlMin && dbHl <= kHlMax && dbHl % kHlStep == 0;
}

int snapToDial(double dbHl)
{
    // lround rounds halves away from zero, and the result is then clamped. For example, 12.5 gives
    // 2.5, then 3, then 15 dB; 7.4 gives 1.48, then 1, then 5 dB; 130 gives 130, then 120.
    const int snapped = int(std::lround(dbHl / kHlStep)) * kHlStep;
    return qBound(kHlMin, snapped, kHlMax);
}

AudiogramRead parseAudiogram(const QByteArray &json)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError)
        return refused(QCoreApplication::translate("Audiogram", "听力图文件不是JSON（第%1字节：%2）").arg(err.offset).arg(err.errorString()));
    if (!doc.isObject())
        return refused(QCoreApplication::translate("Audiogram", "听力图文件不是JSON对象"));
    const QJsonObject root = doc.object();

    Audiogram a;
    for (Ear ear : {Ear::Right, Ear::Left}) {
        const QJsonValue v = root.value(earKey(ear));
        // An absent or null ear counts as untested and is skipped; only an object counts as a
        // tested ear.
        if (v.isUndefined() || v.isNull())
            continue;
        if (!v.isObject())
            return refused(QCoreApplication::translate("Audiogram", "%1的阈值不是对象").arg(earName(ear)));
        EarRecord &rec = a.ear(ear);
        // tested is set before the levels are read, but a fault refuses the whole file anyway, so
        // no half-read ear is returned.
        rec.tested = true;
        const QString why = readLevels(v.toObject(), ear, false, rec.thresholds);
        if (!why.isEmpty())
            return refused(why);
    }
    if (!a.right.tested && !a.left.tested)
        return refused(QCoreApplication::translate("Audiogram", "听力图文件中没有任何一耳的阈值"));

    // UCLs are read after the thresholds. A UCL for an ear without thresholds is still taken, and
    // that ear stays untested.
    const QJsonValue uclValue = root.value(kUclKey);
    if (!uclValue.isUndefined() && !uclValue.isNull()) {
        if (!uclValue.isObject())
            return refused(QCoreApplication::translate("Audiogram", "不适阈（ucl）不是对象"));
        const QJsonObject ucl = uclValue.toObject();
        for (Ear ear : {Ear::Right, Ear::Left}) {
            const QJsonValue v = ucl.value(earKey(ear));
            if (v.isUndefined() || v.isNull())
                continue;
            if (!v.isObject())
                return refused(QCoreApplication::translate("Audiogram", "%1的不适阈不是对象").arg(earName(ear)));
            const QString why = readLevels(v.toObject(), ear, true, a.ear(ear).ucl);
            if (!why.isEmpty())
                return refused(why);
        }
    }

    AudiogramRead r;
    r.audiogram = a;
    r.object = root;
    return r;
}

AudiogramRead readAudiogramFile(const QString &path)
{
    // Checked apart from open() so that a missing file and an unreadable one get different
    // messages.
    if (!QFileInfo::exists(path))
        return refused(QCoreApplication::translate("Audiogram", "听力图文件不存在：%1").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QCoreApplication::translate("Audiogram", "听力图文件无法打开：%1").arg(path));
    return parseAudiogram(file.readAll());
}

QJsonObject audiogramToJson(const Audiogram &audiogram, const QJsonObject &base)
{
    QJsonObject root = base;
    // A base "ucl" that is not an object reads as empty, so it is replaced or removed below.
    QJsonObject ucl = root.value(kUclKey).toObject();
    for (Ear ear : {Ear::Right, Ear::Left}) {
        const EarRecord &rec = audiogram.ear(ear);
        const QString key = earKey(ear);
        if (rec.tested)
            root.insert(key, writeLevels(rec.thresholds, root.value(key).toObject(), false));
        else
            root.remove(key);
        if (rec.hasUcl())
            ucl.insert(key, writeLevels(rec.ucl, ucl.value(key).toObject(), true));
        else
            ucl.remove(key);
    }
    // Keys of the base "ucl" object other than right and left keep it non-empty, and then it is
    // written even when no ear has a UCL.
    if (ucl.isEmpty())
        root.remove(kUclKey);
    else
        root.insert(kUclKey, ucl);
    return root;
}

QByteArray audiogramFileBytes(const Audiogram &audiogram, const QJsonObject &base)
{
    return QJsonDocument(audiogramToJson(audiogram, base)).toJson(QJsonDocument::Indented);
}

} // namespace fit
