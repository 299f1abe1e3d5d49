#pragma once

#include <QString>

class DeviceSession;
class QWidget;

// The file dialogs of parameter files and packages: they start in the
// session's last directory and offer .bin files (or all files).
namespace pfile {

QString binFilter(); // .bin files first, then all files

// The file the technician picked, which becomes the session's last file and
// its folder the last directory; empty when the dialog was cancelled.
QString chooseToOpen(DeviceSession *session, QWidget *parent, const QString &title);
QString chooseToSave(DeviceSession *session, QWidget *parent, const QString &title);

} // namespace pfile
