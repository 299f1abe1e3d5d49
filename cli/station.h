#pragma once

#include "cli/report.h"
#include "core/filekinds.h"
#include "session/file_transfer.h"
#include "session/outcome.h"

#include <QObject>
#include <QString>

#include <functional>

class DeviceSession;
class VersionQuery;

namespace cli {

// Which file a device command is about.
using Target = DeviceFile;

// The device commands of the station tool, run one after the other on the
// console's own session: its serial worker and thread, the file transfers
// and the version query, with the checks and messages the window has. Each
// command reports through the Report and returns its exit code.
class Station : public QObject
{
    Q_OBJECT
public:
    explicit Station(Report &report, QObject *parent = nullptr);
    ~Station() override;

    // Opens the port with the console's line settings.
    Exit open(const QString &port);

    Exit versions();

    struct DownloadOptions {
        bool verify = false;
        // Where a mode file that does not state its channel count goes, made
        // for a 32-channel device; empty: such a file is refused.
        QString updateChannelCount;
    };
    Exit download(const Target &target, const QString &path, const DownloadOptions &options);

    Exit readBack(const Target &target, const QString &out);

signals:
    // An operation run() waits for has ended.
    void operationDone();

private:
    // Queues the operation with `start`, which hands `done` on (or tells it
    // at once when nothing was sent), and runs the event loop until it has
    // ended; how it ended decides the exit code.
    Outcome run(const std::function<int(Completion)> &start);
    static Exit exitOf(const Outcome &o);
    // Runs the event loop until `done` holds, looked at after each of the
    // session's reports. False when nothing at all came for a long while,
    // which the worker's own response timer should have ended first.
    bool waitFor(const std::function<bool()> &done);

    Exit readChannelCount();
    Exit readParamSetCount();
    Exit verify(const Target &target);

    Report &m_report;
    DeviceSession *m_session;
    FileTransfer *m_transfer;
    VersionQuery *m_versions;
    Progress m_progress;
    QString m_progressWhat;
    qint64 m_progressDone = 0;

    bool m_portOpened = false;
    QString m_openError;
    bool m_openFailed = false;
    FileTransfer::ReadBackOutcome m_readBack = FileTransfer::ReadBackOutcome::Abandoned;
    QByteArray m_readBackFile;
};

} // namespace cli
