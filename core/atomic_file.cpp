/*
 * Writes files through QSaveFile, but first refuses any target that is not a regular file or a
 * link to one. writeFile does a whole write in one call, while open and commit split it for
 * callers that write in pieces. Every failure leaves the previous file in place and puts its
 * reason into an error text.
 */
#include "atomic_file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

namespace afile {

namespace {
void say(QString *error, const QString &text)
{
    if (error)
        *error = text;
}
} // namespace

std::optional<QString> targetRefusal(const QString &path)
{
    // A missing plain path passes, since it is a new file. A dangling link, a link to a folder, or
    // an existing folder, FIFO or device is refused.
    const QFileInfo info(path);
    // isFile() and exists() follow links; isSymLink() looks at the name itself.
    const bool refused = info.isSymLink() ? !info.exists() || !info.isFile() : info.exists() && !info.isFile();
    if (!refused)
        return std::nullopt;
    return QCoreApplication::translate("AtomicFile", "不是普通文件，也不是指向普通文件的链接");
}

bool open(QSaveFile &file, QString *error)
{
    if (const auto refusal = targetRefusal(file.fileName())) {
        say(error, *refusal);
        return false;
    }
    if (!file.open(QIODevice::WriteOnly)) {
        say(error, file.errorString());
        return false;
    }
    return true;
}

bool commit(QSaveFile &file, QString *error)
{
    // flush() hands QSaveFile's buffer to the system: a full disk fails here,
    // before anything is renamed.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        say(error, file.errorString());
        file.cancelWriting();
        file.commit(); // discards the temporary file, the target stays
        return false;
    }
    if (!file.commit()) {
        say(error, file.errorString());
        return false;
    }
    return true;
}

Written writeFile(const QString &path, const QByteArray &bytes)
{
    Written w;
    if (path.isEmpty()) {
        w.error = QCoreApplication::translate("AtomicFile", "没有文件名");
        return w;
    }
    if (const auto refusal = targetRefusal(path)) {
        w.targetRefused = true;
        w.error = *refusal;
        return w;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        w.error = file.errorString();
        return w;
    }
    // A short write counts as a failure and takes the same cancel path as a failed flush.
    if (file.write(bytes) != bytes.size()) {
        w.error = file.errorString();
        file.cancelWriting();
        file.commit();
        return w;
    }
    // commit() flushes before it renames, so an error that shows only when the buffer reaches the
    // disk still keeps the old file.
    w.ok = commit(file, &w.error);
    return w;
}

} // namespace afile
