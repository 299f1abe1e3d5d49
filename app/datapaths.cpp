#include "datapaths.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace datapaths {

QString programFolder()
{
    // Before the application object exists applicationDirPath() is empty;
    // the working folder is the better guess then.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString chooseWritableFolder(const QString &programFolder, bool programFolderWritable, bool installedCopy,
                             const QString &userFolder)
{
    if (userFolder.isEmpty())
        return programFolder;
    if (programFolderWritable && !installedCopy)
        return programFolder;
    return userFolder;
}

QString writableFolder()
{
    // Asked for every log line: decided once, as soon as the application
    // object can say where the program and the user's data folder are.
    static QMutex guard;
    static QString decided;
    QMutexLocker lock(&guard);
    if (!decided.isEmpty())
        return decided;
    const QString program = programFolder();
    const QString user = QCoreApplication::instance()
        ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        : QString();
    const bool installed = QFileInfo::exists(program + QLatin1Char('/') + QLatin1String(kInstalledMarker));
    const QString folder = chooseWritableFolder(program, QFileInfo(program).isWritable(), installed, user);
    if (QCoreApplication::instance())
        decided = folder;
    return folder;
}

void announce()
{
    const QString folder = writableFolder();
    if (folder != programFolder())
        qInfo() << "the program folder" << programFolder()
                << "is an installed copy or not writable: logs, settings and file header defaults are kept in"
                << folder;
}

} // namespace datapaths
