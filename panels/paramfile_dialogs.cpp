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
    // Choices are separated by ";;": a lone ";" after the pattern makes the
    // dialog read the whole text as one literal pattern, which matches no
    // file at all. "All files" lets a file saved under another name be
    // picked; the checks on its content decide.
    return QStringLiteral("Bin Files (*.bin);;All files (*)");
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
