/*
 * Reads, writes and picks values from the settings JSON. load turns a file into a top-level object
 * through parse, and save writes one back. text, index, flag and put read or set one key inside a
 * named group. A missing file loads as an empty object, so each later lookup simply finds nothing.
 */
#include "settings_file.h"

#include "core/atomic_file.h"
#include "core/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace settingsfile {

std::optional<QJsonObject> parse(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("%1 (offset %2)").arg(parseError.errorString()).arg(parseError.offset);
        return std::nullopt;
    }
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("the top level is not an object");
        return std::nullopt;
    }
    return doc.object();
}

std::optional<QJsonObject> load(const QString &path, bool *missing, QString *error)
{
    if (missing)
        *missing = false;
    const regfile::Read r = regfile::read(path, kMaxFileSize);
    // Missing is tested before the general failure, so an absent file gives an empty object rather
    // than nothing.
    if (r.failure == regfile::Failure::Missing) {
        if (missing)
            *missing = true;
        return QJsonObject();
    }
    if (!r.ok()) {
        if (error)
            *error = r.error;
        return std::nullopt;
    }
    return parse(r.bytes, error);
}

bool save(const QString &path, const QJsonObject &root, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create folder %1").arg(folder);
        return false;
    }
    const afile::Written w = afile::writeFile(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!w.ok && error)
        *error = w.error;
    return w.ok;
}

std::optional<QString> text(const QJsonObject &root, const char *group, const char *key)
{
    // A group that is absent or not an object becomes an empty object, so the key lookup just
    // finds nothing.
    const QJsonValue v = root.value(QLatin1String(group)).toObject().value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<int> index(const QJsonObject &root, const char *group, const char *key)
{
    const QJsonValue v = root.value(QLatin1String(group)).toObject().value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // JSON numbers arrive as doubles: 3.0 gives 3, while 2.5, NaN, infinities or 3e10 give nothing
    // instead of a truncated or undefined conversion.
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(d);
}

std::optional<bool> flag(const QJsonObject &root, const char *group, const char *key)
{
    const QJsonValue v = root.value(QLatin1String(group)).toObject().value(QLatin1String(key));
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

void put(QJsonObject &root, const char *group, const char *key, const QJsonValue &value)
{
    // The group is copied out, changed and inserted back; a group that was not an object is
    // replaced by one holding only this key.
    QJsonObject g = root.value(QLatin1String(group)).toObject();
    g.insert(QLatin1String(key), value);
    root.insert(QLatin1String(group), g);
}

} // namespace settingsfile
