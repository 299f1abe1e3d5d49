#pragma once

#include "link/serialwork.h"
#include "session/hearing_aid.h"
#include "session/outcome.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class QThread;

// Hands an answer's whole payload (result code first) to whoever asked.
using AnswerHandler = std::function<void(const QVector<uchar> &payload)>;

// One frame of an operation: what a panel asks the device, and what is done
// with the answer to this very frame (a read's data). Requests carry their
// own handlers, so two flows that send the same command never take each
// other's answers.
struct DeviceRequest
{
    DeviceRequest() = default;
    DeviceRequest(uchar cmd, uchar subCmd, const QByteArray &payload = QByteArray(),
                  AnswerHandler answered = AnswerHandler(), QObject *context = nullptr)
        : cmd(cmd)
        , subCmd(subCmd)
        , payload(payload)
        , answered(std::move(answered))
        , context(context)
    {
    }

    uchar cmd = 0;
    uchar subCmd = 0;
    QByteArray payload;
    // Gets the successful answer to this frame; none for a write.
    AnswerHandler answered;
    // The handler is dropped with this object (none: kept as long as the
    // session).
    QPointer<QObject> context;
};
using DeviceRequests = QVector<DeviceRequest>;

// A panel's reads: the handler of each command it reads, set once, and the
// requests that carry it. Setting a second handler for one command is a
// programming error, caught in debug builds.
class AnswerHandlers
{
public:
    explicit AnswerHandlers(QObject *context)
        : m_context(context)
    {
    }
    void on(uchar cmd, uchar subCmd, AnswerHandler handler);
    // The request for (cmd, subCmd) with the handler set for it (none for a
    // command without one).
    DeviceRequest request(uchar cmd, uchar subCmd, const QByteArray &payload = QByteArray()) const;

private:
    QObject *m_context;
    QHash<quint16, AnswerHandler> m_handlers;
};

// The connected hearing aid as every panel sees it. It owns the serial worker
// and the thread it runs in and the device's facts (device()); it runs
// operations: each frame's answer goes to the handler its request carries,
// every answer also to the device's facts, and each operation ends with one
// Outcome handed to its completion. It also keeps what belongs to the
// console's work rather than to the device: transfer totals, the transfer
// under way, the last folder and file.
// Panels talk to each other only through here; none of it touches a widget.
class DeviceSession : public QObject
{
    Q_OBJECT
public:
    explicit DeviceSession(QObject *parent = nullptr);
    ~DeviceSession() override;

    SerialWork *worker() const { return m_worker; }
    QThread *workerThread() const { return m_thread; }
    bool isPortOpen() const;

    // Opening and closing run in the worker's thread; the outcome comes back
    // as portStateChanged / portOpened.
    void openPort(const QString &port, int baudRate);
    void closePort();

    // What the program knows of the device.
    HearingAid *device() const { return m_device; }

    // One operation: its frames go out one after the other, and the first
    // refusal drops the rest. 0 = queued, -1 = not sent (the port is not
    // open; the worker has said so). `done` is called once with how it
    // ended: when its queue has run out (with the error held for the end,
    // if any), or when it stopped; on -1 before submit returns.
    int submit(const DeviceRequests &frames, Completion done = Completion());
    int send(uchar cmd, uchar subCmd, const QByteArray &payload = QByteArray());

    // The device's facts take an answer as if it had come off the line; the
    // window's fixed answer slots go through here.
    void deliverAnswer(uchar cmd, uchar subCmd, const QVector<uchar> &payload);

    // Messages for the status strip (red) and the "提示" box.
    void showError(const QString &text);
    void showInformation(const QString &text);
    // A failure found in an answer while its operation goes on: its message
    // shown now and shown again in place of the success once the operation
    // has run out, so the later answers do not hide it, and the outcome the
    // operation ends with. A new operation forgets it.
    void failAtEnd(const Outcome &outcome);
    // "操作成功" for what the console did by itself (a file written or shown).
    void showSuccess();
    // A finding in green that takes the place of "操作成功" once the
    // operation under way has run out without an error; a new operation, a
    // stop or an error held for the end forgets it.
    void showSuccessAtEnd(const QString &text) { m_successAtEnd = text; }
    // What the console did next made good the error held for the end of
    // the operation: the queue's end reports as usual again.
    void dropHeldError() { m_failAtEnd.reset(); }
    // The progress bar back to 0, before a transfer.
    void resetProgress();

    // Whether result 0x05 to audio compensation stops an operation with a
    // message: true until the first configuration read-all or write-all
    // (that is the console's policy, the worker takes the same decision).
    bool reportCfgAllUnsupported() const { return m_reportCfgAllUnsupported; }
    void clearReportCfgAllUnsupported();

    // Progress maxima of the transfer under way: nBarType 1 (downloads) and
    // 0 (read-backs), set before its frames are queued.
    int downloadTotal() const { return m_downloadTotal; }
    int readBackTotal() const { return m_readBackTotal; }
    void setDownloadTotal(int n) { m_downloadTotal = n; }
    void setReadBackTotal(int n) { m_readBackTotal = n; }

    // A parameter-file transfer has frames queued or on the line: their
    // answers drive state that only one transfer at a time can own. Cleared
    // when the queue runs empty, stops on a refusal or a lost answer, or the
    // port closes.
    bool transferRunning() const { return m_transferRunning; }
    // An operation that goes on after the worker's queue has run empty (a
    // read-back asks for its chunks only once the device has announced the
    // length): until it is cleared, an empty queue is not its end.
    void setAwaitingMore(bool awaiting) { m_awaitingMore = awaiting; }
    void setTransferRunning(bool running) { m_transferRunning = running; }

    QString lastDirectory() const { return m_lastDirectory; }
    void setLastDirectory(const QString &dir) { m_lastDirectory = dir; }
    QString lastFile() const { return m_lastFile; }
    void setLastFile(const QString &path) { m_lastFile = path; }

public slots:
    // The result of every accepted answer. The worker has already gone on or
    // stopped by itself; this only shows why it stopped.
    void handleAnswerResult(uchar cmd, uchar subCmd, uchar result);

signals:
    // Port opened (true) or closed, failed or lost (false).
    void portStateChanged(bool open);
    // The port is open and configured: time for the start-up reads.
    void portOpened();
    // The technician asked for the port to be closed (it may already be).
    void portClosing();
    // The port did not open; the message says why.
    void openFailed(const Outcome &outcome);

    void errorShown(const QString &text);
    void informationShown(const QString &text);
    // `text` in green; empty: "操作成功".
    void successShown(const QString &text);
    void progressReset();
    // The worker dropped what was queued: a refusal, a lost answer or a
    // closed port. `why` is the message shown for it (empty for a close).
    void queueStopped(const QString &why);
    // The same, typed.
    void stopped(const Outcome &outcome);
    void deviceStatusChanged(const QString &text);
    void operationStarted();
    void operationFinished();
    // The operation's queue ran out: right after operationFinished, or after
    // the error held for the end (which takes the success's place). A queue
    // that stops instead says so with queueStopped.
    void operationEnded();
    void answerResult(uchar cmd, uchar subCmd, uchar result);
    // A transfer chunk acknowledged (nBarType 1) or read (0).
    void transferProgress(int size, int nBarType);
    // Every answer with result 0, after the device's facts have taken it and
    // before its request's handler runs.
    void answered(uchar cmd, uchar subCmd, const QVector<uchar> &payload);

private:
    void queueEnded();
    // Ends the operations whose frames the worker dropped with `outcome`.
    void stopQueue(const Outcome &outcome);
    void takeAnswer(uchar cmd, uchar subCmd, const QVector<uchar> &payload, const QByteArray &request,
                    quint32 tag);
    // The answer as its handler and the device's facts get it: cut to its
    // layout when longer (the excess logged once per command and
    // connection), or nothing when shorter, after the refusal has been held
    // for the end of the operation.
    std::optional<QVector<uchar>> checkedAnswer(uchar cmd, uchar subCmd, const QVector<uchar> &payload,
                                                const QByteArray &request);
    void endOperations(const Outcome &outcome, quint32 upToTag);

    struct Pending
    {
        AnswerHandler answered;
        QPointer<QObject> context;
        bool guarded = false; // a context was given: drop the handler with it
    };
    struct Operation
    {
        quint32 firstTag = 0;
        Completion done;
    };

    SerialWork *m_worker = nullptr;
    QThread *m_thread = nullptr;
    HearingAid *m_device = nullptr;
    quint32 m_nextTag = 0;
    QHash<quint32, Pending> m_pending;
    QVector<Operation> m_operations;
    // Why the worker dropped its queue, from its fault report until the
    // stop it causes.
    bool m_reportCfgAllUnsupported = true;
    int m_downloadTotal = 0;
    int m_readBackTotal = 0;
    bool m_transferRunning = false;
    bool m_awaitingMore = false;
    QString m_lastDirectory;
    QString m_lastFile;
    std::optional<Outcome> m_failAtEnd;
    // The device has said how many WDRC channels it runs (or refused to, and
    // runs 32) since the port opened: until then a per-channel answer is
    // measured only against the fewest channels a device runs.
    bool m_channelCountHeard = false;
    // Commands whose answers came longer than their layout on this
    // connection (logged once each).
    QSet<quint16> m_excessLogged;
    QString m_successAtEnd;
};
