#include "paramfile_dialogs.h"

#include "session/devicesession.h"
#include "widgets/dialogs.h"

#include <QFileInfo>

namespace pfile {

namespace {
QString remember(DeviceSession *session, const QString &path)
{
    if (!path.isEmpty()) {
        session->setLastFile(path);
        session->setLastDirectory(QFileInfo(path).absolutePath());
    }
    return path;
}
} // namespace

QString binFilter()
{
    return QStringLiteral("Bin Files (*.bin);");
}

QString chooseToOpen(DeviceSession *session, QWidget *parent, const QString &title)
{
    return remember(session, Dialogs::getOpenFileName(parent, title, session->lastDirectory(), binFilter()));
}

QString chooseToSave(DeviceSession *session, QWidget *parent, const QString &title)
{
    return remember(session, Dialogs::getSaveFileName(parent, title, session->lastDirectory(), binFilter()));
}

} // namespace pfile
