/*
 * Builds a file header through FileHeadInfoDialog, filling its fields from a JSON defaults file
 * and writing the entered values back when the dialog is confirmed. buildFileHead reads the stored
 * defaults and connects the dialog's save signal to saveFileHeadInfo. Only after the dialog is
 * accepted does it pass the trimmed code and version, with the body, to filehead::build.
 * saveFileHeadInfo rewrites the defaults object for the config, mode and firmware kinds, so saving
 * one kind keeps the others' values.
 */
#include "filehead_builder.h"

#include "panels/fileheadinfodialog.h"
#include "session/devicesession.h"
#include "core/file_header.h"
#include "core/filehead_defaults.h"
#include "core/filekinds.h"
#include "core/atomic_file.h"
#include "core/regular_file.h"
#include "widgets/dialogs.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

namespace {

// Any failed read, including one refused by the size limit, yields an empty object. Every lookup
// in it then gives an empty string, so the dialog starts blank.
QJsonObject readStored(const QString &path)
{
    const regfile::Read r = regfile::read(path, filehead::kMaxDefaultsFileSize);
    if (!r.ok())
        return QJsonObject();
    return filehead::parseDefaults(r.bytes);
}

} // namespace

FileHeadBuilder::FileHeadBuilder(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
{
}

std::optional<QByteArray> FileHeadBuilder::buildFileHead(int kind, const QByteArray &body)
{
    FileHeadInfoDialog dialog(kind, m_w.dialogParent);
    // The dialog emits this signal just before accept(), so the defaults are written while the
    // dialog is still open, and only for a confirmed dialog.
    connect(&dialog, &FileHeadInfoDialog::signalSaveData, this, &FileHeadBuilder::saveFileHeadInfo);

    const QJsonObject stored = readStored(m_w.jsonPath);
    const filehead::DefaultKeys keys = filehead::defaultKeys(kind);
    QString version = keys.version.isEmpty() ? QString() : stored.value(keys.version).toString();
    const QString code = keys.code.isEmpty() ? QString() : stored.value(keys.code).toString();
    // A firmware package carries the version the device runs, never a typed one.
    if (kind == filehead::KindFirmware)
        version = m_session->device()->firmwareVersion();
    dialog.setFields(version, code);

    if (Dialogs::exec(&dialog) != QDialog::Accepted)
        return std::nullopt;
    return filehead::build(uchar(kind), dialog.codeText().trimmed(), dialog.versionText().trimmed(), body);
}

bool FileHeadBuilder::saveFileHeadInfo(int type, const QString &version, const QString &code)
{
    const filehead::DefaultKeys mine = filehead::defaultKeys(type);
    // A type without default keys stores nothing and returns false, the same result as a failed
    // write.
    if (mine.version.isEmpty())
        return false;
    const QJsonObject old = readStored(m_w.jsonPath);
    QJsonObject next;
    // The object is rebuilt for exactly these three kinds, so any other key in the old file is
    // dropped. A kind missing from the old file is written with empty strings.
    for (int kind : {filehead::KindConfig, filehead::KindMode, filehead::KindFirmware}) {
        const filehead::DefaultKeys k = filehead::defaultKeys(kind);
        next.insert(k.version, kind == type ? version : old.value(k.version).toString());
        next.insert(k.code, kind == type ? code : old.value(k.code).toString());
    }

    // Only defaults for the next dialog: a failure is logged, and the header
    // being built goes on.
    const QFileInfo target(m_w.jsonPath);
    // The folder is created if it is missing. If that fails, the write below fails and is logged.
    QDir().mkpath(target.absolutePath());
    const afile::Written w = afile::writeFile(m_w.jsonPath, filehead::defaultsJson(next));
    if (!w.ok) {
        qWarning().noquote() << "file header defaults not saved:" << m_w.jsonPath << w.error;
        return false;
    }
    return true;
}
