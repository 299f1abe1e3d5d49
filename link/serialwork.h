#pragma once

#include "frame.h"
#include "linktap.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <optional>

class QSerialPort;
class QTimer;

// Owns the serial port and lives in its own thread. sendCmd(), submit() and
// the setters are the entry points called from the GUI thread: they only
// build and queue under the mutex and never touch the port, so they answer at
// once. Exactly one frame is on the line at a time. The worker runs the
// request loop itself: it arms and stops its own response timer, and after
// each accepted answer decides whether the queue goes on (next frame written
// at once) or the rest of the operation is dropped. The GUI thread only
// displays what the signals report, so a busy window neither slows a
// transfer nor delays a time-out.
class SerialWork : public QObject
{
    Q_OBJECT
public:
    // One frame of an operation, as submit() takes it.
    struct Request
    {
        uchar cmd = 0;
        uchar subCmd = 0;
        QByteArray payload;
        // Whoever submitted the frame: comes back with its answer
        // (signalAnswer) so that the answer reaches the request's own
        // handler. 0: nobody in particular.
        quint32 tag = 0;
    };

    // Why the worker dropped what was on the line and queued (with
    // signalLineFault).
    enum class LineFault { NoAnswer, OutOfTurn, PortLost, OpenFailed };
    Q_ENUM(LineFault)

    // How long a written frame may wait for its accepted answer.
    static constexpr int kResponseTimeoutMs = 3000;

    // While a Batch is alive, sendCmd() only builds and stages frames; when
    // the outermost Batch ends they join the queue together and the write is
    // scheduled. So code that calls sendCmd() several times in a row stays
    // one operation: a quick refusal of its first frame drops the rest
    // instead of the rest going out as a new, "successful" operation.
    // Batches nest; they are meant for the one thread that sends (the GUI).
    class Batch
    {
    public:
        explicit Batch(SerialWork *worker);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        SerialWork *m_worker;
    };

    explicit SerialWork(QObject *parent = nullptr);
    ~SerialWork() override;

    // One frame. 0 = queued, -1 = port not open (after signaShowMesgboxDialog).
    int sendCmd(uchar cmd, uchar subCmd, const QByteArray &payload = QByteArray());
    // A whole operation, queued atomically: 0 = queued, -1 = port not open
    // (after signaShowMesgboxDialog; nothing built, the counter unchanged).
    // One signalShowNoOper for the lot. An empty list queues nothing and
    // returns 0.
    int submit(const QVector<Request> &frames);

    // Whether result 0x05 to the audio compensation commands (0/0x24, 0/0x25)
    // stops the queue with a message (true, the start value) or goes on
    // silently; cleared by the configuration read-all / write-all.
    void setReportCfgAllUnsupported(bool report) { m_reportCfgAllUnsupported = report; }
    bool reportCfgAllUnsupported() const { return m_reportCfgAllUnsupported.load(); }

    // Benchmarks and soak runs only: the console always uses
    // kResponseTimeoutMs. Takes effect from the next frame written.
    void setResponseTimeoutMs(int ms) { m_timeoutMs = ms; }
    int responseTimeoutMs() const { return m_timeoutMs.load(); }

    // Lives in the worker's thread (a child of the worker); only the worker
    // arms and stops it. Elsewhere read responseTimerActive() instead.
    QTimer *responseTimer() const { return m_timer; }
    bool responseTimerActive() const { return m_timerRunning.load(); }

    // Every frame written and every answer, time-out and damaged frame, for
    // a reader that attaches (the link trace); free while none is attached.
    LinkTap *linkTap() { return &m_tap; }

    bool isPortOpen() const { return m_open.load(); }
    // The largest tag among the frames dropped so far (on the line or
    // queued) by a refusal, a fault or a closed port: an operation with
    // tags up to this one has ended; one submitted since has larger tags.
    quint32 droppedUpTo() const { return m_droppedUpTo.load(); }
    // "请先连接助听器": what a submit on a closed port is told.
    static QString portNotOpenText();
    // "设备无响应": what a frame without an answer within the time-out is told.
    static QString noAnswerText();
    quint16 sequenceCounter() const;
    int queuedCount() const;
    bool isBusy() const;

public slots:
    // Writes the next queued frame, or with the queue empty reports the
    // operation finished (signalCMDAllFinshed). The worker runs this step
    // itself after every answer that lets the queue go on; invoking it from
    // outside is harmless (it does nothing while a frame is on the line) but
    // no longer needed.
    void slotSendNextCmd();
    void slotInitSerial(const QString &port, int baudRate);
    void slotCloseSerial();
    void slotFlashReadToUiOrFile(int dest);

signals:
    void signalShowNoOper();
    // Reports only: the worker has armed / stopped its own response timer
    // (a frame written / an answer or id mismatch settled it). Emitted for
    // every frame; a receiver that only takes note may connect directly and
    // run in the worker's thread, sparing its own thread a wake-up.
    void signaleStartTimer();
    void signaleStopTimer();
    void signalCMDAllFinshed();
    // Reports the result code of every accepted answer; the worker has
    // already decided whether the queue goes on.
    void signalOperationResult(uchar cmd, uchar subCmd, uchar result);
    void signalShowCfgCmdReadData(int nReadMode, QVector<uchar> boyData);
    void signalShowAlgCmdReadData(int nReadMode, QVector<uchar> boyData);
    void signalShowUpdateCmdReadData(int nReadMode, QVector<uchar> boyData);
    void signalShowVolumeCurrNum(uchar leftChannel, uchar rightChannel, int nShowType);
    void signalFlashData(QString text, int type);
    void signalCMDWriteFinshed(int size, int nBarType);
    void signalShowChannelCountDefault();
    // Every accepted answer with result 0, whether a fixed signal above
    // routes its command or not: group, subcommand, the whole payload (result
    // code first), the payload of the request it answers and that request's
    // tag, so that it reaches the handler of the request it answers.
    void signalAnswer(uchar cmd, uchar subCmd, QVector<uchar> payload, QByteArray request, quint32 tag);
    // The worker dropped the frame on the line and the rest of the queue for
    // `fault`; `text` is the message signaShowMesgbox shows for it.
    void signalLineFault(int fault, QString text);
    void signaSerialportStateChanged(bool state);
    void signalInitUIData(bool isOpen);
    void signaShowMesgbox(QString text);
    void signaShowMesgboxDialog(QString text);
    // "已连接" when the device is heard again, "已掉线" on a time-out; sent
    // only when the status changes.
    void signaShowMegDevStatus(QString text);

private slots:
    void onReadyRead();
    void onTimeout();
    void onPortError(int error);
    // A write scheduled by sendCmd/submit/a batch end.
    void writeScheduled();

private:
    enum class DevStatus { Unknown, Connected, Lost };

    // Builds a frame under the mutex (advances the counter).
    QByteArray buildLocked(uchar cmd, uchar subCmd, const QByteArray &payload);
    // With the mutex held: appends to the queue and says whether a write must
    // be scheduled (the worker was idle).
    struct Queued
    {
        QByteArray frame;
        quint32 tag = 0;
    };
    bool enqueueLocked(const QList<Queued> &frames);
    // With the mutex held: the queue is dropped; remembers its tags.
    void clearQueueLocked();
    void scheduleWrite();
    void endBatch();
    // The send-next step. reportFinished: emit signalCMDAllFinshed when the
    // queue is empty (an operation ran to its end).
    void sendNext(bool reportFinished);
    enum class Step { Wrote, QueueEmpty, Nothing };
    // The step without its reports: writes the head of the queue, or finds
    // the queue empty (now idle), or does nothing (a frame is on the line
    // already, or the port is gone and the queue was dropped silently).
    Step writeNext();
    void handleResponse(const ReceivedFrame &f, quint16 receivedSeq);
    // Whether `f` is the last answer taken again, byte for byte.
    bool repeatsLastAnswer(const ReceivedFrame &f, quint16 receivedSeq) const;
    void rememberAnswer(const ReceivedFrame &f, quint16 receivedSeq);
    // answeredFrame: the request this answer belongs to (a transfer
    // acknowledgement reports its size).
    void route(const ReceivedFrame &f, const QByteArray &answeredFrame, quint32 tag);
    // Ends the wait for the frame on the line: stops the timer.
    bool stopResponseTimer();
    void dropQueue();
    // The port closed or vanished: the frame on the line and the rest of its
    // operation are given up, silently (the close or loss is the report).
    void abandonLine();
    void reportDevStatus(DevStatus s);
    // For the tap, when it listens.
    void tapFrame(LinkEvent::Kind kind, const QByteArray &frame);
    void tapAnswer(LinkEvent::Kind kind, const ReceivedFrame &f, quint16 seq, quint16 expected = 0);

    QSerialPort *m_port;
    FrameReceiver m_receiver;
    int m_flashReadDest = 0;
    QTimer *m_timer;
    LinkTap m_tap;

    mutable QMutex m_mutex; // guards m_seq, m_queue, m_busy, m_batchDepth, m_staged
    quint16 m_seq = frame::kFirstSequenceSeed;
    QList<Queued> m_queue;
    // A frame is on the line, or a write of the queue's head is scheduled.
    bool m_busy = false;
    int m_batchDepth = 0;
    QList<Queued> m_staged;

    std::atomic<bool> m_open{false};
    std::atomic<bool> m_timerRunning{false};
    std::atomic<bool> m_reportCfgAllUnsupported{true};
    std::atomic<int> m_timeoutMs{kResponseTimeoutMs};
    std::atomic<quint32> m_droppedUpTo{0};

    // Worker thread only from here on.
    // A frame is written and its result not settled yet (answer, id
    // mismatch or time-out). Answers that come while nothing is on the line
    // are reported but never move the queue.
    bool m_awaiting = false;
    quint16 m_expectedSeq = 0;
    // Sequence number of the frame the time-out last gave up on (-1: none).
    // Its answer may still come, late, and must not be taken for a result.
    int m_abandonedSeq = -1;
    QByteArray m_currentFrame;
    quint32 m_currentTag = 0;
    // The last answer in turn (or the late answer left unrouted): a second
    // copy of it is dropped.
    struct LastAnswer
    {
        uchar cmd = 0;
        uchar subCmd = 0;
        quint16 seq = 0;
        QVector<uchar> payload;
        QVector<uchar> extension;
    };
    std::optional<LastAnswer> m_lastAnswer;
    DevStatus m_devStatus = DevStatus::Unknown;
    bool m_pumping = false;
};
