/*
 * Keeps the device's persistent state as indented JSON. Loading goes from file to text to a parsed
 * object, then to the device's restoreState. Saving goes from saveState to JSON, then to an atomic
 * write. Each function reports failure through its return value and the error string.
 */
#include "state_file.h"

#include "device.h"

#include "core/atomic_file.h"

#include <QFile>
#include <QJsonDocument>

bool loadStateFile(const QString &path, VirtualHearingAid &device, QString *error)
{
    QFile f(path);
    // A missing file succeeds with the device untouched, so a first run keeps the device's current
    // state.
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    return loadStateText(f.readAll(), device, error);
}

bool loadStateText(const QByteArray &text, VirtualHearingAid &device, QString *error)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (doc.isNull()) {
        *error = QStringLiteral("not JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("the top level is not an object");
        return false;
    }
    return device.restoreState(doc.object(), error);
}

bool saveStateFile(const QString &path, const VirtualHearingAid &device, QString *error)
{
    const afile::Written w = afile::writeFile(path, QJsonDocument(device.saveState()).toJson(QJsonDocument::Indented));
    if (!w.ok)
        *error = w.error;
    return w.ok;
}
