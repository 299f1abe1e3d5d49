// Every JSON file the programs read: the channel range files, the header
// dialog's defaults (FileHeadInfo.json), the console's settings file and the
// simulator's state file.
//
// Input: one byte choosing the parser, then the file.
//
// Beyond not crashing: a range file never gives more texts than allowed;
// the defaults written back read back the same; the settings readers give
// a value exactly when it is there with their type, and a value put back
// leaves the rest of its group alone; a state file is either taken
// whole, and then saves and reloads to the same state, or refused with a
// reason and the device left exactly as it was.
#include "fuzzcheck.h"

#include "core/channelrange.h"
#include "core/file_header.h"
#include "core/filehead_defaults.h"
#include "panels/settings_file.h"
#include "sim/device.h"
#include "sim/state_file.h"

#include <QJsonDocument>

namespace {

void rangeFile(uchar param, const QByteArray &file)
{
    const bool eq = param & 1;
    const QString key = QLatin1String(eq ? algo::kEqRangeKey : algo::kWdrcRangeKey);
    const int limit = eq ? algo::kMaxEqBands : 0;
    const algo::RangeFile r = algo::parseRangeFile(file, key, limit);
    if (!r.ok()) {
        FUZZ_CHECK(r.texts.isEmpty());
        return;
    }
    FUZZ_CHECK(r.hasArray || r.texts.isEmpty());
    if (limit > 0)
        FUZZ_CHECK(r.texts.size() <= limit);
    const int channels = param >> 1;
    const QStringList labels = algo::wdrcChannelLabels(r.texts, channels);
    FUZZ_CHECK(labels.size() == channels);
}

void headDefaults(const QByteArray &file)
{
    const QJsonObject stored = filehead::parseDefaults(file);
    QJsonObject fields;
    for (int kind : {filehead::KindConfig, filehead::KindMode, filehead::KindFirmware}) {
        const filehead::DefaultKeys k = filehead::defaultKeys(kind);
        fields.insert(k.version, stored.value(k.version).toString());
        fields.insert(k.code, stored.value(k.code).toString());
    }
    FUZZ_CHECK(filehead::parseDefaults(filehead::defaultsJson(fields)) == fields);
}

void settingsFile(const QByteArray &file)
{
    QString error;
    const std::optional<QJsonObject> root = settingsfile::parse(file, &error);
    if (!root) {
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    int looked = 0;
    for (auto g = root->constBegin(); g != root->constEnd() && looked < 16; ++g) {
        const QByteArray group = g.key().toLatin1();
        // The readers take Latin-1 names, as the panels write them.
        if (QString::fromLatin1(group) != g.key() || group.contains('\0'))
            continue;
        const QJsonObject members = g.value().toObject();
        for (auto k = members.constBegin(); k != members.constEnd() && looked < 16; ++k, ++looked) {
            const QByteArray key = k.key().toLatin1();
            if (QString::fromLatin1(key) != k.key() || key.contains('\0'))
                continue;
            const QJsonValue v = k.value();
            const std::optional<QString> text = settingsfile::text(*root, group.constData(), key.constData());
            FUZZ_CHECK(text.has_value() == v.isString());
            if (text)
                FUZZ_CHECK(*text == v.toString());
            const std::optional<int> index = settingsfile::index(*root, group.constData(), key.constData());
            if (index)
                FUZZ_CHECK(v.isDouble() && double(*index) == v.toDouble());

            QJsonObject changed = *root;
            settingsfile::put(changed, group.constData(), key.constData(), QJsonValue(QStringLiteral("x")));
            const QJsonObject after = changed.value(g.key()).toObject();
            FUZZ_CHECK(after.size() == members.size());
            FUZZ_CHECK(settingsfile::text(changed, group.constData(), key.constData()) == QStringLiteral("x"));
            FUZZ_CHECK(changed.size() == root->size());
        }
    }
    // What the console writes, it reads back.
    const std::optional<QJsonObject> again = settingsfile::parse(QJsonDocument(*root).toJson());
    FUZZ_CHECK(again.has_value());
}

void stateFile(uchar param, const QByteArray &file)
{
    VirtualHearingAid::Options options;
    options.channels = algo::kWdrcChannelCounts[param % algo::kWdrcChannelCountsSize];
    VirtualHearingAid device(options);
    const QJsonObject before = device.saveState();
    QString error;
    if (!loadStateText(file, device, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        FUZZ_CHECK(device.saveState() == before);
        return;
    }
    const QJsonObject saved = device.saveState();
    VirtualHearingAid again(options);
    FUZZ_CHECK(loadStateText(QJsonDocument(saved).toJson(), again, &error));
    FUZZ_CHECK(again.saveState() == saved);
    FUZZ_CHECK(again.channels() == device.channels());
    FUZZ_CHECK(VirtualHearingAid::isSupportedChannelCount(device.channels()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const uchar which = in.byte();
    const uchar param = in.byte();
    const QByteArray file = in.rest();
    switch (which % 4) {
    case 0: rangeFile(param, file); break;
    case 1: headDefaults(file); break;
    case 2: stateFile(param, file); break;
    default: settingsFile(file); break;
    }
    return 0;
}
