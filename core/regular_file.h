#pragma once

#include <QByteArray>
#include <QString>

// Reading a file whose path a user, a command line or a settings file gave:
// only a regular file (or a link to one) is opened, so a FIFO cannot block
// the caller and a device such as /dev/zero is not read without end, and a
// file larger than the largest valid file of its kind is refused before a
// byte of it is read. The limits live beside the formats
// (pfile::kMaxParamFileSize, fw::kMaxPackageFileSize, ota::kImageSize,
// calib::kMaxTableFileSize, settings::kMaxFileSize, flash::kMaxSourceFileSize).
namespace regfile {

enum class Failure {
    None,
    Missing,    // no such file (also a link to nothing)
    NotRegular, // a folder, a FIFO, a device, a socket
    TooLarge,   // more than the kind's limit
    Unreadable, // could not be opened or read (permissions, I/O error)
};

struct Read
{
    QByteArray bytes;
    Failure failure = Failure::None;
    QString error;  // what is wrong, naming the path; empty when ok
    QString reason; // for Unreadable: the system's words alone

    bool ok() const { return failure == Failure::None; }
    // A refusal the callers' own "missing"/"cannot open" messages do not cover.
    bool refused() const { return failure == Failure::NotRegular || failure == Failure::TooLarge; }
};

Read read(const QString &path, qint64 maxBytes);

// The texts read() puts into `error`, in the interface's language.
QString notRegularMessage(const QString &path);
QString tooLargeMessage(const QString &path, qint64 size, qint64 maxBytes);

} // namespace regfile
