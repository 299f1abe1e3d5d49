#pragma once

#include "core/control_codec.h"
#include "link/serialwork.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class QThread;

// One frame of an operation: what a panel asks the device.
using DeviceRequest = SerialWork::Request;
using DeviceRequests = QVector<DeviceRequest>;

// The connected hearing aid as every panel sees it. It owns the serial worker
// and the thread it runs in, hands the device's answers to whoever asked for
// them by (group, subcommand), and keeps what several panels must agree on:
// the channel count, the stage bytes, the permission level, the parameter-set
// count, how the volume is operated, the device's firmware version, transfer
// totals and the last file.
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

    // One operation: its frames go out one after the other, and the first
    // refusal drops the rest. 0 = queued, -1 = not sent (the port is not
    // open; the worker has said so).
    int submit(const DeviceRequests &frames);
    int send(uchar cmd, uchar subCmd, const QByteArray &payload = QByteArray());

    // The handler gets every successful answer to (cmd, subCmd), whole
    // payload, result code first. One handler per command; it is dropped
    // with its context object.
    using AnswerHandler = std::function<void(const QVector<uchar> &payload)>;
    void onAnswer(uchar cmd, uchar subCmd, QObject *context, AnswerHandler handler);
    // Hands an answer to its handler as if it had come off the line; the
    // window's fixed answer slots and the file previews go through here.
    void dispatchAnswer(uchar cmd, uchar subCmd, const QVector<uchar> &payload);
    // While `active()` holds, the answers to (cmd, subCmd) go to `handler`
    // instead of the one registered with onAnswer: a query that borrows
    // another panel's commands (the version query reads the transfers'
    // header answers) takes their answers without that panel knowing. One
    // diversion per command; it is dropped with its context object.
    void divertAnswers(uchar cmd, uchar subCmd, QObject *context, std::function<bool()> active,
                       AnswerHandler handler);

    // Messages for the status strip (red) and the "提示" box.
    void showError(const QString &text);
    void showInformation(const QString &text);
    // An error found in an answer while its operation goes on: shown now and
    // shown again in place of the success once the operation has run out, so
    // the later answers do not hide it. A new operation forgets it.
    void showErrorAtEnd(const QString &text);
    // "操作成功" for what the console did by itself (a file written or shown).
    void showSuccess();
    // A finding in green that takes the place of "操作成功" once the
    // operation under way has run out without an error; a new operation, a
    // stop or an error held for the end forgets it.
    void showSuccessAtEnd(const QString &text) { m_successAtEnd = text; }
    // What the console did next made good the error held for the end of
    // the operation: the queue's end reports as usual again.
    void dropHeldError() { m_errorAtEnd.clear(); }
    // The progress bar back to 0, before a transfer.
    void resetProgress();

    // ---- state shared by panels ----
    // WDRC channel count the device runs with; 4 until it says otherwise.
    int channelCount() const { return m_channelCount; }
    void setChannelCount(int n);
    // Reported once per connection: an unsupported count comes with every
    // count query, and one box is enough.
    bool takeUnsupportedCountReport(int count);

    ops::StageBytes stageBytes() const { return m_stages; }
    bool stageOn(ops::Stage stage) const { return m_stages.isOn(stage); }
    void setStageBytes(ops::StageBytes bytes);

    // Number of parameter sets the device reported (0 until it does).
    int paramSetCount() const { return m_paramSetCount; }
    void setParamSetCount(int n);

    // How the device says its volume is operated: by keys (true, also until
    // it has said anything) or by the rotary knob, which leaves the console's
    // volume steps and mute switches without meaning.
    bool volumeByKeys() const { return m_volumeByKeys; }
    void setVolumeByKeys(bool keys);

    QString firmwareVersion() const { return m_firmwareVersion; }
    void setFirmwareVersion(const QString &version) { m_firmwareVersion = version; }

    // True until the first configuration read-all or write-all: until then
    // the device's "not supported" for audio compensation is reported.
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

    void errorShown(const QString &text);
    void informationShown(const QString &text);
    // `text` in green; empty: "操作成功".
    void successShown(const QString &text);
    void progressReset();
    // The worker dropped what was queued: a refusal, a lost answer or a
    // closed port. `why` is the message shown for it (empty for a close).
    void queueStopped(const QString &why);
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
    // The device refused the channel-count query: it runs the full count.
    void channelCountDefaulted();

    void channelCountChanged(int count);
    void stageBytesChanged(ops::StageBytes bytes);
    void paramSetCountChanged(int count);
    // Every report of the volume operation, changed or not.
    void volumeOperationReported(bool keys);

private:
    void queueEnded();
    void stopQueue(const QString &why);

    struct Handler
    {
        QPointer<QObject> context;
        AnswerHandler call;
    };
    static quint16 key(uchar cmd, uchar subCmd) { return quint16(cmd << 8 | subCmd); }

    SerialWork *m_worker = nullptr;
    QThread *m_thread = nullptr;
    QHash<quint16, Handler> m_handlers;
    struct Diversion
    {
        QPointer<QObject> context;
        std::function<bool()> active;
        AnswerHandler call;
    };
    QHash<quint16, Diversion> m_diversions;

    int m_channelCount = 4;
    bool m_unsupportedCountReported = false;
    ops::StageBytes m_stages;
    int m_paramSetCount = 0;
    bool m_volumeByKeys = true;
    QString m_firmwareVersion;
    bool m_reportCfgAllUnsupported = true;
    int m_downloadTotal = 0;
    int m_readBackTotal = 0;
    bool m_transferRunning = false;
    bool m_awaitingMore = false;
    QString m_lastDirectory;
    QString m_lastFile;
    QString m_errorAtEnd;
    QString m_successAtEnd;
};

Q_DECLARE_METATYPE(ops::StageBytes)
