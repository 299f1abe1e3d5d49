#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QSaveFile;

// Every file the programs write goes through here: a temporary file beside
// the target that replaces it only once it is whole on disk. QSaveFile alone
// is not enough: it buffers small writes, and a write that fails only when
// the buffer is flushed (a full disk) would still let commit() rename an
// empty temporary file over the previous file. And QSaveFile follows a
// symbolic link and renames its temporary file over whatever the link points
// at, device nodes included.
namespace afile {

// Why `path` may not be written, or nullopt when it may: refused are an
// existing target that is not a regular file (a folder, a FIFO, a device) and
// a symbolic link that does not end at an existing regular file. A link to a
// regular file is written through: its target is replaced, the link stays.
std::optional<QString> targetRefusal(const QString &path);

struct Written
{
    bool ok = false;
    bool targetRefused = false; // targetRefusal() said no; nothing was opened
    QString error;              // why not, when not ok
};

// Writes `bytes` to `path` whole or not at all: a refused target, a failed
// write or flush or a failed replacement leaves the previous file as it was
// and says why.
Written writeFile(const QString &path, const QByteArray &bytes);

// For a file written piece by piece: open() checks the target first, and
// commit() flushes and checks before it replaces the target (cancelling the
// temporary file on a failure). Both put the reason into *error.
bool open(QSaveFile &file, QString *error = nullptr);
bool commit(QSaveFile &file, QString *error = nullptr);

} // namespace afile
