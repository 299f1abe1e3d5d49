#include "regular_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace regfile {

QString notRegularMessage(const QString &path)
{
    return QCoreApplication::translate("RegularFile", "%1不是普通文件，未读取").arg(path);
}

QString tooLargeMessage(const QString &path, qint64 size, qint64 maxBytes)
{
    return QCoreApplication::translate("RegularFile", "%1过大（%2字节，此类文件至多%3字节），未读取")
        .arg(path)
        .arg(size)
        .arg(maxBytes);
}

namespace {
Read failed(Failure failure, const QString &error)
{
    Read r;
    r.failure = failure;
    r.error = error;
    return r;
}

Read unreadable(const QString &path, const QString &why)
{
    Read r = failed(Failure::Unreadable, QCoreApplication::translate("RegularFile", "%1无法读取：%2").arg(path, why));
    r.reason = why;
    return r;
}
} // namespace

Read read(const QString &path, qint64 maxBytes)
{
    // The name first, so that a FIFO or a device is never opened at all.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return failed(Failure::Missing, QCoreApplication::translate("RegularFile", "%1不存在").arg(path));
    if (!info.isFile())
        return failed(Failure::NotRegular, notRegularMessage(path));
    if (info.size() > maxBytes)
        return failed(Failure::TooLarge, tooLargeMessage(path, info.size(), maxBytes));

    QFile file;
#ifdef Q_OS_UNIX
    // The name may have been replaced by a FIFO since it was looked at: a
    // non-blocking open does not wait for a writer, and the type is checked
    // again on what was opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return unreadable(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(Failure::NotRegular, notRegularMessage(path));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return unreadable(path, file.errorString());
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(path, file.errorString());
#endif
    // In pieces up to one byte past the limit: a file that grew meanwhile is
    // refused without being read whole, and a large limit reserves nothing.
    Read r;
    r.bytes.reserve(int(qMin<qint64>(info.size(), maxBytes)));
    for (;;) {
        const QByteArray piece = file.read(qMin<qint64>(1 << 20, maxBytes + 1 - r.bytes.size()));
        if (file.error() != QFileDevice::NoError)
            return unreadable(path, file.errorString());
        if (piece.isEmpty())
            break;
        r.bytes += piece;
        if (r.bytes.size() > maxBytes)
            return failed(Failure::TooLarge, tooLargeMessage(path, r.bytes.size(), maxBytes));
    }
    return r;
}

} // namespace regfile
