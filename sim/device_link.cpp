/*
 * Creates and removes the symbolic link that gives the pseudo-terminal a stable path. Creating
 * replaces only a leftover symlink and reports anything else found at the path, while removing
 * first checks where the link still points.
 */
#include "device_link.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <unistd.h>

bool makeDeviceLink(const QString &linkPath, const QString &target, QString *error)
{
    const QFileInfo existing(linkPath);
    if (existing.isSymLink()) {
        QFile::remove(linkPath);
    } else if (existing.exists()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link; not replacing it").arg(linkPath);
        return false;
    }
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linkPath).constData()) != 0) {
        *error = QStringLiteral("cannot make the link %1: %2")
                     .arg(linkPath, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

void removeDeviceLink(const QString &linkPath, const QString &target)
{
    const QFileInfo info(linkPath);
    // symLinkTarget gives an absolute path, so the target is made absolute too; a relative target
    // then still matches the link it produced.
    if (info.isSymLink() && info.symLinkTarget() == QFileInfo(target).absoluteFilePath())
        QFile::remove(linkPath);
}
