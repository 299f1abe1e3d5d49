/*
 * Turns the simulated device's lasting state (settings, parameter sets, password digests, written
 * flash sectors and stored files) into one JSON object and reads such an object back. stateToJson
 * writes every part in a fixed layout, and stateFromJson reads the same keys in the same shapes.
 * Reading goes through Reader, which records only the first malformed field and keeps handing back
 * in-range fallback values, so parsing always runs to the end. The targets are assigned as each
 * field is read, so after a false answer they hold a mix of file and fallback values. Config is
 * read before control's "parameterSet", because that field's range depends on "parameterSetCount".
 */
#include "persistence.h"

#include "access_control.h"
#include "device_state.h"
#include "flash_memory.h"
#include "stored_files.h"

#include "core/calibration.h"
#include "core/config_codec.h"
#include "core/device_limits.h"
#include "core/file_header.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace sim {

namespace {

// stateToJson writes this as "format", and stateFromJson refuses any file whose "format" differs
// or is missing.
constexpr int kStateFormat = 1;

QJsonArray intArray(const QVector<int> &v)
{
    QJsonArray a;
    for (int x : v)
        a.append(x);
    return a;
}

// Lowercase hex, two characters per byte, so a 4-byte block becomes 8 characters and an empty
// array becomes an empty string.
QString hexText(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex());
}

// Reading side: every accessor reports a malformed field instead of
// inventing a value, so a damaged state file is refused whole.
struct Reader {
    // Holds the first failure's message only; while it is empty, every field read so far was
    // accepted.
    QString error;

    // Later failures never overwrite the first message, so the report names the earliest bad
    // field. It returns false so it can sit inside conditions.
    bool fail(const QString &what)
    {
        if (error.isEmpty())
            error = what;
        return false;
    }

    // A missing object yields an empty one, so each field later read from it also fails, though
    // only this first message is kept.
    QJsonObject object(const QJsonObject &o, const char *name)
    {
        const QJsonValue v = o.value(QLatin1String(name));
        if (!v.isObject())
            fail(QStringLiteral("\"%1\" is missing or not an object").arg(QLatin1String(name)));
        return v.toObject();
    }

    // Accepts only JSON numbers with no fraction inside lo..hi inclusive; 2.5 fails because it
    // differs from its floor. On failure it returns lo, so callers that cast to uchar or index
    // with the result stay in range. For example, with 4..32, 8 gives 8 and 33 gives 4.
    int integer(const QJsonObject &o, const char *name, int lo, int hi)
    {
        const QJsonValue v = o.value(QLatin1String(name));
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || d != std::floor(d) || d < lo || d > hi) {
            fail(QStringLiteral("\"%1\" must be a whole number from %2 to %3").arg(QLatin1String(name)).arg(lo).arg(hi));
            return lo;
        }
        return int(d);
    }

    // Both the decoded size and the text length must match, so size 4 needs exactly 8 hex
    // characters. On failure it returns zero bytes of the full size, never a short array.
    QByteArray hex(const QJsonObject &o, const char *name, int size)
    {
        const QString s = o.value(QLatin1String(name)).toString();
        const QByteArray b = QByteArray::fromHex(s.toLatin1());
        if (b.size() != size || s.size() != 2 * size) {
            fail(QStringLiteral("\"%1\" must be %2 bytes in hex").arg(QLatin1String(name)).arg(size));
            return QByteArray(size, '\0');
        }
        return b;
    }

    // A missing or non-string value is refused, and so is a decoded body longer than maxSize; with
    // maxSize 0 only an empty body passes.
    QByteArray base64(const QJsonObject &o, const char *name, int maxSize)
    {
        const QJsonValue v = o.value(QLatin1String(name));
        const auto r = QByteArray::fromBase64Encoding(v.toString().toLatin1());
        if (!v.isString() || !r || r.decoded.size() > maxSize) {
            fail(QStringLiteral("\"%1\" must be base64 of at most %2 bytes").arg(QLatin1String(name)).arg(maxSize));
            return QByteArray();
        }
        return r.decoded;
    }

    // The array must have exactly count entries, each a whole number in lo..hi. Any failure
    // returns count copies of lo. For example, count 3, lo 0 and [1, 2, 3.5] give [0, 0, 0].
    QVector<int> ints(const QJsonObject &o, const char *name, int count, int lo, int hi)
    {
        const QJsonArray a = o.value(QLatin1String(name)).toArray();
        QVector<int> out;
        if (a.size() != count) {
            fail(QStringLiteral("\"%1\" must list %2 values").arg(QLatin1String(name)).arg(count));
            return QVector<int>(count, lo);
        }
        for (const QJsonValue &v : a) {
            const double d = v.toDouble(std::nan(""));
            if (!v.isDouble() || d != std::floor(d) || d < lo || d > hi) {
                fail(QStringLiteral("\"%1\" holds a value outside %2 to %3").arg(QLatin1String(name)).arg(lo).arg(hi));
                return QVector<int>(count, lo);
            }
            out.append(int(d));
        }
        return out;
    }

    // The inverse of fileObject. The time stamp is decoded leniently and checked only for length,
    // so an empty one is accepted.
    StoredFiles::File file(const QJsonObject &o, uchar kind, int maxBody)
    {
        StoredFiles::File f;
        f.header = hex(o, "header", filehead::kHeaderSize);
        f.timeStamp = QByteArray::fromHex(o.value(QStringLiteral("timeStamp")).toString().toLatin1());
        f.body = base64(o, "body", maxBody);
        // Skipped after an earlier failure, since a failed header read is all zeros and would only
        // add a second, misleading complaint.
        if (error.isEmpty() && (!filehead::hasMagic(f.header) || filehead::kind(f.header) != kind))
            fail(QStringLiteral("a stored file has a header of the wrong kind"));
        if (f.timeStamp.size() > filehead::kTimeStampSize)
            fail(QStringLiteral("a stored file has an overlong time stamp"));
        return f;
    }
};

QJsonObject fileObject(const StoredFiles::File &f)
{
    QJsonObject o;
    o[QStringLiteral("header")] = hexText(f.header);
    o[QStringLiteral("timeStamp")] = hexText(f.timeStamp);
    o[QStringLiteral("body")] = QString::fromLatin1(f.body.toBase64());
    return o;
}

} // namespace

// Config blocks go through the same cfg encoders whose decoders stateFromJson uses. Each field is
// stored as hex, so a load sees exactly the bytes written.
QJsonObject stateToJson(const DeviceState &state, const AccessControl &access, const FlashMemory &flash,
                        const StoredFiles &files)
{
    QJsonObject root;
    root[QStringLiteral("format")] = kStateFormat;
    root[QStringLiteral("channels")] = state.channels;

    QJsonObject control;
    control[QStringLiteral("parameterSet")] = state.activeSet;
    control[QStringLiteral("stageA")] = state.stageA;
    control[QStringLiteral("stageB")] = state.stageB;
    root[QStringLiteral("control")] = control;

    const ConfigState &cf = state.config;
    QJsonObject c;
    c[QStringLiteral("volume")] = hexText(cfg::volumeBlock(cf.volume));
    c[QStringLiteral("pickup")] = hexText(cfg::pickupBlock(cf.pickup));
    c[QStringLiteral("playback")] = hexText(cfg::playbackBlock(cf.playback));
    c[QStringLiteral("deviceModels")] = hexText(cf.deviceModels);
    c[QStringLiteral("parameterSetCount")] = cf.parameterSetCount;
    c[QStringLiteral("audioCompensation")] = hexText(cfg::audioCompensationBlock(cf.audio));
    root[QStringLiteral("config")] = c;

    QJsonArray sets;
    for (const AlgorithmSet &s : state.sets) {
        QJsonObject o;
        QVector<int> gain, ct, mpo;
        QJsonArray cr;
        // Every channel entry is written, in use or not, so the loader sees the full per-channel
        // arrays.
        for (const algo::WdrcChannel &ch : s.wdrc) {
            gain.append(ch.gain);
            ct.append(ch.ct);
            mpo.append(ch.mpo);
            cr.append(double(ch.cr));
        }
        o[QStringLiteral("gain")] = intArray(gain);
        o[QStringLiteral("ct")] = intArray(ct);
        o[QStringLiteral("mpo")] = intArray(mpo);
        o[QStringLiteral("cr")] = cr;
        o[QStringLiteral("attack")] = double(s.times.attackMs);
        o[QStringLiteral("release")] = double(s.times.releaseMs);
        o[QStringLiteral("nr")] = s.nr;
        o[QStringLiteral("nliLeft")] = s.nliLeft;
        o[QStringLiteral("nliRight")] = s.nliRight;
        o[QStringLiteral("eq")] = intArray(s.eq);
        sets.append(o);
    }
    root[QStringLiteral("parameterSets")] = sets;

    // Only digests of the passwords are kept, never the passwords.
    QJsonObject pw;
    // Keys are the level numbers in decimal ("0", "1", …), the same keys stateFromJson looks up.
    for (int level = 0; level < AccessControl::kLevels; ++level)
        pw[QString::number(level)] = hexText(access.digest(level));
    root[QStringLiteral("passwords")] = pw;

    // The flash is mostly erased: only the sectors that hold something.
    QJsonObject fl;
    fl[QStringLiteral("protected")] = flash.isProtected();
    QJsonObject sectors;
    const QMap<quint32, QByteArray> &used = flash.usedSectors();
    for (auto it = used.constBegin(); it != used.constEnd(); ++it)
        sectors[QString::number(it.key(), 16)] = QString::fromLatin1(it.value().toBase64());
    fl[QStringLiteral("sectors")] = sectors;
    root[QStringLiteral("flash")] = fl;

    QJsonObject fo;
    // The factory firmware follows the options of each start; only a
    // downloaded one belongs to the device.
    if (files.firmwareDownloaded())
        fo[QStringLiteral("firmware")] = fileObject(*files.slot(filehead::KindFirmware, 0));
    const StoredFiles::File *config = files.slot(filehead::KindConfig, 0);
    if (config->present())
        fo[QStringLiteral("config")] = fileObject(*config);
    // One entry per parameter set, null for an empty slot, so entry i always belongs to set i.
    QJsonArray modes;
    for (int i = 0; i < int(state.sets.size()); ++i) {
        const StoredFiles::File *f = files.slot(filehead::KindMode, i);
        modes.append(f->present() ? QJsonValue(fileObject(*f)) : QJsonValue());
    }
    fo[QStringLiteral("modes")] = modes;
    root[QStringLiteral("files")] = fo;
    return root;
}

// Continues past the first malformed field so every part is still filled, but it answers with only
// the first message.
bool stateFromJson(const QJsonObject &root, DeviceState &state, AccessControl &access, FlashMemory &flash,
                   StoredFiles &files, QString *error)
{
    Reader r;
    // The set count comes from the existing state and is never read from the file; the file's
    // arrays must match it.
    const int setCount = int(state.sets.size());

    // toInt(-1) makes a missing or non-numeric "format" count as unknown.
    if (root.value(QStringLiteral("format")).toInt(-1) != kStateFormat)
        r.fail(QStringLiteral("unknown state format (expected %1)").arg(kStateFormat));
    const int channels = r.integer(root, "channels", 4, 32);
    // The more precise check runs only when the range check passed, so the first message stays the
    // most specific one.
    if (r.error.isEmpty() && !algo::isWdrcChannelCount(channels))
        r.fail(QStringLiteral("\"channels\" must be 4, 8, 9, 12, 16, 24 or 32"));
    // Assigned even after a failure; the fallback is then 4.
    state.channels = channels;

    const QJsonObject control = r.object(root, "control");
    state.stageA = uchar(r.integer(control, "stageA", 0, 255));
    state.stageB = uchar(r.integer(control, "stageB", 0, 255));

    const QJsonObject c = r.object(root, "config");
    ConfigState &cf = state.config;
    // The hex readers always give blocks of the full size, zeros after a
    // failure, so the block readers below always have their bytes.
    const std::optional<cfg::Volume> volume = cfg::decodeVolumeBlockStrict(r.hex(c, "volume", cfg::kVolumeBlockSize));
    // Strict decoding plus a range check; on failure cf.volume keeps its previous value.
    if (!volume || !volumeInRange(*volume))
        r.fail(QStringLiteral("\"volume\" holds settings outside their ranges"));
    else
        cf.volume = *volume;
    // Pickup and playback fall back to default-constructed values when decoding yields nothing;
    // only a malformed hex field records an error.
    cf.pickup = cfg::decodePickupBlock(r.hex(c, "pickup", cfg::kPickupBlockSize)).value_or(cfg::Pickup());
    cf.playback = cfg::decodePlaybackBlock(r.hex(c, "playback", cfg::kPlaybackBlockSize)).value_or(cfg::Playback());
    cf.deviceModels = r.hex(c, "deviceModels", calib::kModelBlockSize);
    cf.parameterSetCount = r.integer(c, "parameterSetCount", 1, setCount);
    const std::optional<cfg::AudioCompensation> audio =
        cfg::decodeAudioCompensationBlockStrict(r.hex(c, "audioCompensation", cfg::kAudioCompensationBlockSize));
    if (!audio || !audioInRange(*audio))
        r.fail(QStringLiteral("\"audioCompensation\" holds settings outside their ranges"));
    else
        cf.audio = *audio;
    // Read after parameterSetCount because it bounds this range: a count of 3 allows 0..2, and a
    // failed count (fallback 1) allows only 0.
    state.activeSet = uchar(r.integer(control, "parameterSet", 0, cf.parameterSetCount - 1));

    const QJsonArray sets = root.value(QStringLiteral("parameterSets")).toArray();
    // A wrong size is reported, yet the loop still reads the sets that exist, up to setCount.
    if (sets.size() != setCount)
        r.fail(QStringLiteral("\"parameterSets\" must list %1 sets").arg(setCount));
    for (int s = 0; s < setCount && s < sets.size(); ++s) {
        const QJsonObject o = sets.at(s).toObject();
        AlgorithmSet &set = state.sets[s];
        // Channels past the count are not in use and may hold zeros.
        const QVector<int> gain = r.ints(o, "gain", algo::kMaxWdrcChannels, 0, 255);
        const QVector<int> ct = r.ints(o, "ct", algo::kMaxWdrcChannels, 0, 255);
        const QVector<int> mpo = r.ints(o, "mpo", algo::kMaxWdrcChannels, 0, 255);
        const QJsonArray cr = o.value(QStringLiteral("cr")).toArray();
        if (cr.size() != algo::kMaxWdrcChannels)
            r.fail(QStringLiteral("\"cr\" must list %1 values").arg(algo::kMaxWdrcChannels));
        for (int k = 0; k < algo::kMaxWdrcChannels; ++k) {
            algo::WdrcChannel &ch = set.wdrc[k];
            ch.gain = gain.value(k);
            ch.ct = ct.value(k);
            ch.mpo = mpo.value(k);
            ch.cr = float(cr.at(k).toDouble(0.0));
            // Checked only for channels in use, after all four fields of the channel are set.
            if (k < channels && r.error.isEmpty() && !wdrcChannelInRange(ch))
                r.fail(QStringLiteral("parameter set %1, channel %2 is outside the editor ranges").arg(s).arg(k));
        }
        // The bound is cast to int to fit integer()'s signature.
        set.times.attackMs = quint32(r.integer(o, "attack", 0, int(algo::kTimeMaxMs)));
        set.times.releaseMs = quint32(r.integer(o, "release", 0, int(algo::kTimeMaxMs)));
        set.nr = r.integer(o, "nr", algo::kNrMin, algo::kNrMax);
        set.nliLeft = r.integer(o, "nliLeft", algo::kNliCalibrationMin, algo::kNliCalibrationMax);
        set.nliRight = r.integer(o, "nliRight", algo::kNliCalibrationMin, algo::kNliCalibrationMax);
        set.eq = r.ints(o, "eq", algo::kMaxEqBands, algo::kEqMin, algo::kEqMax);
    }

    const QJsonObject pw = r.object(root, "passwords");
    for (int level = 0; level < AccessControl::kLevels; ++level) {
        const QString h = pw.value(QString::number(level)).toString();
        const QByteArray digest = QByteArray::fromHex(h.toLatin1());
        // An empty string means no password at that level and clears the digest. Anything else
        // must be exactly kDigestSize bytes, written as twice that many hex characters.
        if (!h.isEmpty() && (digest.size() != AccessControl::kDigestSize || h.size() != 2 * AccessControl::kDigestSize))
            r.fail(QStringLiteral("password digest %1 is malformed").arg(level));
        access.setDigest(level, h.isEmpty() ? QByteArray() : digest);
    }

    const QJsonObject fl = r.object(root, "flash");
    // A missing flag reads as unprotected.
    flash.setProtected(fl.value(QStringLiteral("protected")).toBool(false));
    const QJsonObject sectors = fl.value(QStringLiteral("sectors")).toObject();
    for (auto it = sectors.begin(); it != sectors.end(); ++it) {
        bool okAddr = false;
        const uint at = it.key().toUInt(&okAddr, 16);
        const QByteArray data = QByteArray::fromBase64(it.value().toString().toLatin1());
        // setSector decides whether the address and data fit. The first bad sector stops the loop,
        // so later sectors are not applied.
        if (!okAddr || !flash.setSector(at, data)) {
            r.fail(QStringLiteral("flash sector \"%1\" is malformed").arg(it.key()));
            break;
        }
    }

    const QJsonObject fo = r.object(root, "files");
    // A firmware or config entry is restored only when its key is present; otherwise restore is
    // not called for that slot.
    if (fo.contains(QStringLiteral("firmware"))) {
        files.restore(filehead::KindFirmware, 0,
                      r.file(fo.value(QStringLiteral("firmware")).toObject(), filehead::KindFirmware, 0));
    }
    if (fo.contains(QStringLiteral("config"))) {
        files.restore(filehead::KindConfig, 0,
                      r.file(fo.value(QStringLiteral("config")).toObject(), filehead::KindConfig,
                             devlimits::kMaxParamFileBody));
    }
    const QJsonArray modes = fo.value(QStringLiteral("modes")).toArray();
    if (modes.size() != setCount)
        r.fail(QStringLiteral("\"modes\" must list %1 entries").arg(setCount));
    for (int i = 0; i < setCount && i < modes.size(); ++i) {
        // Null entries are skipped, so those mode slots are never passed to restore.
        if (!modes.at(i).isNull())
            files.restore(filehead::KindMode, i,
                          r.file(modes.at(i).toObject(), filehead::KindMode, devlimits::kMaxParamFileBody));
    }

    // Every field has been read and assigned by now; this only reports whether any of them failed.
    if (!r.error.isEmpty()) {
        if (error)
            *error = r.error;
        return false;
    }
    return true;
}

} // namespace sim
