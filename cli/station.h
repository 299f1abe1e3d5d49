#pragma once

#include "cli/report.h"
#include "session/file_transfer.h"

#include <QObject>
#include <QString>

#include <functional>

class DeviceSession;
class VersionQuery;

namespace cli {

// Which file a device command is about.
struct Target {
    int kind = 0; // filehead::KindConfig, KindMode or KindFirmware
    int mode = 0; // 1 ... 4 for a mode file
};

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

private:
    // How an operation on the line ended: Ok, or its failure class and what
    // the console said about it.
    struct Outcome {
        Exit exit = Ok;
        QString message;
    };
    // `start` queues the operation (0) or refuses it (-1, said why, which
    // counts as `refused` while the port is open); then the event loop runs
    // until its queue has run out or stopped.
    Outcome run(const std::function<int()> &start, Exit refused);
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
    bool m_portClosed = false;
    // The operation under way.
    bool m_ended = false;
    bool m_stopped = false;
    bool m_refused = false; // a result code stopped it
    QString m_stopWhy;
    QString m_lastError;
    QString m_lastInformation;
    FileTransfer::ReadBackOutcome m_readBack = FileTransfer::ReadBackOutcome::Abandoned;
    QByteArray m_readBackFile;
};

} // namespace cli
