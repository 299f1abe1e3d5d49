#include "serialwork.h"

#include "commands.h"
#include "resulttexts.h"
#include "routing.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMutexLocker>
#include <QScopedValueRollback>
#include <QSerialPort>
#include <QTimer>

namespace {
// How long the worker waits on the port for the answer to the frame it has
// just written before it returns to its event loop, and how long it may keep
// going like that in one stretch.
constexpr int kQuickAnswerWaitMs = 2;
constexpr int kPumpSliceMs = 20;
} // namespace

SerialWork::Batch::Batch(SerialWork *worker)
    : m_worker(worker)
{
    if (!m_worker)
        return;
    QMutexLocker lock(&m_worker->m_mutex);
    ++m_worker->m_batchDepth;
}

SerialWork::Batch::~Batch()
{
    if (m_worker)
        m_worker->endBatch();
}

SerialWork::SerialWork(QObject *parent)
    : QObject(parent)
    , m_port(new QSerialPort(this))
    , m_receiver(12)
    , m_timer(new QTimer(this)) // a child: moves to the worker's thread with it
{
    qRegisterMetaType<QVector<uchar>>("QVector<uchar>");
    qRegisterMetaType<QVector<uchar>>("QVector<uchar>&");
    m_timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early: a device allowed 3000 ms gets them.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(kResponseTimeoutMs);
    connect(m_timer, &QTimer::timeout, this, &SerialWork::onTimeout);
    connect(m_port, &QSerialPort::readyRead, this, &SerialWork::onReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onPortError(int(e)); });
    m_receiver.setHandler([this](const ReceivedFrame &f, quint16 seq) { handleResponse(f, seq); });
    m_receiver.setChecksumErrorHandler([this](const ReceivedFrame &f, quint16 seq) {
        if (m_tap.listening())
            tapAnswer(LinkEvent::Kind::ChecksumError, f, seq);
    });
}

SerialWork::~SerialWork()
{
    m_timer->stop();
    m_timerRunning = false;
    if (m_port->isOpen()) {
        m_port->clear(QSerialPort::AllDirections);
        m_port->close();
    }
    m_open = false;
    delete m_port;
    m_port = nullptr;
}

quint16 SerialWork::sequenceCounter() const
{
    QMutexLocker lock(&m_mutex);
    return m_seq;
}

int SerialWork::queuedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_queue.size();
}

bool SerialWork::isBusy() const
{
    QMutexLocker lock(&m_mutex);
    return m_busy;
}

QByteArray SerialWork::buildLocked(uchar cmd, uchar subCmd, const QByteArray &payload)
{
    m_seq = frame::nextSequence(m_seq);
    return frame::build(cmd, subCmd, m_seq, payload);
}

QString SerialWork::portNotOpenText()
{
    return tr("请先连接助听器");
}

QString SerialWork::noAnswerText()
{
    return tr("设备无响应");
}

void SerialWork::clearQueueLocked()
{
    quint32 top = m_droppedUpTo.load();
    for (const Queued &q : qAsConst(m_queue))
        top = qMax(top, q.tag);
    m_droppedUpTo = top;
    m_queue.clear();
}

bool SerialWork::enqueueLocked(const QList<Queued> &frames)
{
    m_queue.append(frames);
    if (m_busy || m_queue.isEmpty())
        return false;
    m_busy = true;
    return true;
}

void SerialWork::scheduleWrite()
{
    // Never write from the calling thread: the port belongs to the worker's.
    // Setting busy before scheduling means a burst of calls schedules
    // exactly one write.
    QMetaObject::invokeMethod(this, &SerialWork::writeScheduled, Qt::QueuedConnection);
}

int SerialWork::sendCmd(uchar cmd, uchar subCmd, const QByteArray &payload)
{
    if (!m_open.load()) {
        emit signaShowMesgboxDialog(portNotOpenText());
        return -1;
    }
    emit signalShowNoOper();
    bool post = false;
    {
        QMutexLocker lock(&m_mutex);
        const Queued f{buildLocked(cmd, subCmd, payload), 0};
        if (m_batchDepth > 0)
            m_staged.append(f);
        else
            post = enqueueLocked({f});
    }
    if (post)
        scheduleWrite();
    return 0;
}

int SerialWork::submit(const QVector<Request> &frames)
{
    if (frames.isEmpty())
        return 0;
    if (!m_open.load()) {
        emit signaShowMesgboxDialog(portNotOpenText());
        return -1;
    }
    emit signalShowNoOper();
    bool post = false;
    {
        QMutexLocker lock(&m_mutex);
        QList<Queued> built;
        built.reserve(frames.size());
        for (const Request &r : frames)
            built.append({buildLocked(r.cmd, r.subCmd, r.payload), r.tag});
        if (m_batchDepth > 0)
            m_staged.append(built);
        else
            post = enqueueLocked(built);
    }
    if (post)
        scheduleWrite();
    return 0;
}

void SerialWork::endBatch()
{
    bool post = false;
    {
        QMutexLocker lock(&m_mutex);
        if (--m_batchDepth > 0)
            return;
        m_batchDepth = 0;
        const QList<Queued> staged = std::move(m_staged);
        m_staged.clear();
        post = enqueueLocked(staged);
    }
    if (post)
        scheduleWrite();
}

void SerialWork::slotSendNextCmd()
{
    sendNext(true);
}

void SerialWork::writeScheduled()
{
    // Scheduled for frames that were queued while the worker was idle. If
    // they are gone by now, whoever dropped them has reported why; an empty
    // queue here is no finished operation.
    sendNext(false);
}

void SerialWork::sendNext(bool reportFinished)
{
    switch (writeNext()) {
    case Step::Wrote:
        emit signaleStartTimer();
        break;
    case Step::QueueEmpty:
        if (reportFinished)
            emit signalCMDAllFinshed();
        break;
    case Step::Nothing:
        break;
    }
}

SerialWork::Step SerialWork::writeNext()
{
    // One frame on the line at a time: a second request to go on (a stray
    // external call, a write scheduled meanwhile) must not add another.
    if (m_awaiting)
        return Step::Nothing;
    Queued next;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_open.load()) {
            // Frames the closed port stranded belong to an operation that is
            // over; kept, they would go out first after a reopen, perhaps to
            // another device, ahead of what is asked then. A lost port never
            // ends an operation in success, so nothing is reported here: the
            // loss itself was.
            clearQueueLocked();
            m_busy = false;
            return Step::Nothing;
        }
        if (m_queue.isEmpty()) {
            m_busy = false;
            return Step::QueueEmpty;
        }
        next = m_queue.takeFirst();
        m_busy = true;
    }
    m_currentFrame = next.frame;
    m_currentTag = next.tag;
    m_expectedSeq = frame::sequenceOf(m_currentFrame);
    if (m_abandonedSeq == int(m_expectedSeq)) // the counter came round again
        m_abandonedSeq = -1;
    m_awaiting = true;
    m_port->write(m_currentFrame);
    // Out now rather than when the event loop next sees the port writable:
    // one pass of the loop less per round trip.
    m_port->flush();
    if (m_tap.listening())
        tapFrame(LinkEvent::Kind::Sent, m_currentFrame);
    m_timerRunning = true;
    m_timer->start(m_timeoutMs.load());
    return Step::Wrote;
}

void SerialWork::slotInitSerial(const QString &port, int baudRate)
{
    slotCloseSerial();
    m_port->setPortName(port);
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_open = false;
        const QString text = tr("串口打开失败");
        emit signaSerialportStateChanged(false);
        emit signaShowMesgbox(text);
        emit signalLineFault(int(LineFault::OpenFailed), text);
        return;
    }
    m_receiver.reset();
    m_lastAnswer.reset();
    // The window shows "未连接" while the port is closed; the first answer on
    // the new connection must say "已连接" again.
    m_devStatus = DevStatus::Unknown;
    m_open = true;
    emit signaSerialportStateChanged(true);
    m_port->setBaudRate(baudRate, QSerialPort::AllDirections);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::TwoStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    emit signalInitUIData(m_port->isOpen());
}

void SerialWork::slotCloseSerial()
{
    if (!m_port->isOpen())
        return;
    m_port->clear(QSerialPort::AllDirections);
    m_port->close();
    m_open = false;
    abandonLine();
    m_devStatus = DevStatus::Unknown;
    emit signaSerialportStateChanged(false);
}

void SerialWork::slotFlashReadToUiOrFile(int dest)
{
    m_flashReadDest = dest;
}

void SerialWork::reportDevStatus(DevStatus s)
{
    // Every read used to repeat "已连接"; during a transfer that is one
    // wake-up of the window per answer for a text that does not change.
    if (m_devStatus == s)
        return;
    m_devStatus = s;
    emit signaShowMegDevStatus(s == DevStatus::Connected ? tr("已连接") : tr("已掉线"));
}

void SerialWork::onReadyRead()
{
    if (m_pumping)
        return; // the loop below takes these bytes
    const QScopedValueRollback<bool> pumping(m_pumping, true);
    QByteArray data = m_port->readAll();
    if (data.isEmpty()) {
        emit signaShowMesgbox(tr("数据为空"));
        return;
    }
    // A quick device answers the frame just written within a fraction of a
    // millisecond: wait for that answer right here instead of a full pass
    // of the event loop per round trip. Bounded, so that the loop still
    // sees a close request or a scheduled write in good time, and left at
    // once when the device is slow (the response timer takes over).
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        reportDevStatus(DevStatus::Connected);
        m_receiver.feed(data);
        if (!m_awaiting || !m_port->isOpen() || slice.elapsed() >= kPumpSliceMs)
            return;
        if (!m_port->waitForReadyRead(kQuickAnswerWaitMs)) {
            // Only the wait ran out (or the line went, which the port's
            // notifier reports in the event loop): no error of the port.
            m_port->clearError();
            return;
        }
        data = m_port->readAll();
        if (data.isEmpty())
            return;
    }
}

bool SerialWork::stopResponseTimer()
{
    m_timer->stop();
    return m_timerRunning.exchange(false);
}

void SerialWork::onTimeout()
{
    // An answer accepted in the same pass of the event loop has already
    // settled the frame: don't report it as lost.
    if (!m_timerRunning.exchange(false))
        return;
    m_awaiting = false;
    m_abandonedSeq = m_expectedSeq;
    if (m_tap.listening())
        tapFrame(LinkEvent::Kind::Timeout, m_currentFrame);
    // Whatever frame the receiver is still in the middle of has had its
    // chance: a length field of up to 65 535 or a missing end byte would
    // otherwise keep it swallowing every later answer as payload.
    m_receiver.reset();
    // Idle before anyone hears of it: a command sent in reaction to the
    // report must find the worker idle and get its own write, not be queued
    // behind a busy flag and then dropped with the old queue.
    dropQueue();
    const QString text = noAnswerText();
    emit signaShowMesgbox(text);
    emit signalLineFault(int(LineFault::NoAnswer), text);
    reportDevStatus(DevStatus::Lost);
}

void SerialWork::onPortError(int error)
{
    // A vanished device shows up as a resource error on USB adapters, and as
    // a read error that repeats on every poll when the far end of a
    // pseudo-terminal closes; left open, the latter spins this thread.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    if (m_port->isOpen())
        m_port->close();
    m_open = false;
    abandonLine();
    m_devStatus = DevStatus::Unknown;
    const QString text = tr("串口被拔出");
    emit signaShowMesgbox(text);
    emit signalLineFault(int(LineFault::PortLost), text);
    emit signaSerialportStateChanged(false);
}

void SerialWork::tapFrame(LinkEvent::Kind kind, const QByteArray &frame)
{
    if (frame.size() < frame::kOverhead)
        return;
    LinkEvent e;
    e.msecs = QDateTime::currentMSecsSinceEpoch();
    e.kind = kind;
    e.group = uchar(frame.at(4));
    e.subCmd = uchar(frame.at(5));
    e.sequence = frame::sequenceOf(frame);
    if (kind == LinkEvent::Kind::Sent)
        e.payload = frame.mid(8, frame.size() - frame::kOverhead);
    m_tap.record(std::move(e));
}

void SerialWork::tapAnswer(LinkEvent::Kind kind, const ReceivedFrame &f, quint16 seq, quint16 expected)
{
    LinkEvent e;
    e.msecs = QDateTime::currentMSecsSinceEpoch();
    e.kind = kind;
    e.group = f.cmd;
    e.subCmd = f.subCmd;
    e.sequence = seq;
    e.expectedSequence = expected;
    e.payload = QByteArray(reinterpret_cast<const char *>(f.payload.constData()), f.payload.size());
    m_tap.record(std::move(e));
}

void SerialWork::abandonLine()
{
    // A frame on the line when the port goes is never answered on it. Left
    // waiting, its timer would report the device lost long after the port
    // was, and until then hold back the first frame written on the next port
    // (perhaps another device), which that report would then drop. If the
    // same device answers it after a reopen, that answer is a late one.
    if (m_awaiting) {
        m_awaiting = false;
        m_abandonedSeq = m_expectedSeq;
    }
    if (stopResponseTimer())
        emit signaleStopTimer();
    dropQueue();
}

void SerialWork::dropQueue()
{
    QMutexLocker lock(&m_mutex);
    // The frame on the line is given up with the queue.
    m_droppedUpTo = qMax(m_droppedUpTo.load(), m_currentTag);
    clearQueueLocked();
    m_busy = false;
}

bool SerialWork::repeatsLastAnswer(const ReceivedFrame &f, quint16 receivedSeq) const
{
    return m_lastAnswer && m_lastAnswer->seq == receivedSeq && m_lastAnswer->cmd == f.cmd
           && m_lastAnswer->subCmd == f.subCmd && m_lastAnswer->payload == f.payload
           && m_lastAnswer->extension == f.extensionBytes;
}

void SerialWork::rememberAnswer(const ReceivedFrame &f, quint16 receivedSeq)
{
    m_lastAnswer = LastAnswer{f.cmd, f.subCmd, receivedSeq, f.payload, f.extensionBytes};
}

void SerialWork::handleResponse(const ReceivedFrame &f, quint16 receivedSeq)
{
    // A second copy of the answer just taken (a board that repeats its
    // answer, an adapter that sends a buffer twice) is dropped. Every request
    // goes out with a new sequence number and its answer carries that number
    // plus one, so the answer to a repeated request (the same read twice in
    // a row) differs from the first in its number and is never taken for a
    // copy; a frame equal to the last answer in every byte, number included,
    // can only be that answer again, whether it comes before the next request
    // is written or after. Only the last answer is kept: the counter comes
    // round to its number again only 32 768 requests later.
    if (repeatsLastAnswer(f, receivedSeq)) {
        qDebug().noquote() << "link: a second copy of the answer" << receivedSeq << "to" << f.cmd << "/"
                           << f.subCmd << "ignored";
        return;
    }
    if (m_abandonedSeq >= 0 && int(receivedSeq) == m_abandonedSeq + 1) {
        // A slow device answering a frame already reported as lost: the rest
        // of its operation was dropped then, so this answer must neither
        // finish that operation as a success nor upset the frame written
        // since. It is left unrouted.
        m_abandonedSeq = -1;
        rememberAnswer(f, receivedSeq);
        return;
    }
    // The device echoes the group and subcommand it answers. The number
    // alone is not enough: an answer to another command that happens to carry
    // it would be routed to the wrong panel.
    const bool echoes = m_currentFrame.size() > 5 && f.cmd == uchar(m_currentFrame.at(4))
                        && f.subCmd == uchar(m_currentFrame.at(5));
    if (int(receivedSeq) != int(m_expectedSeq) + 1 || !echoes) {
        if (m_tap.listening())
            tapAnswer(LinkEvent::Kind::WrongSequence, f, receivedSeq, quint16(m_expectedSeq + 1));
        stopResponseTimer();
        m_awaiting = false;
        dropQueue(); // before the report, for the same reason as on a time-out
        const QString text = tr("id不符");
        emit signaShowMesgbox(text);
        emit signalLineFault(int(LineFault::OutOfTurn), text);
        emit signaleStopTimer();
        return;
    }
    if (m_tap.listening())
        tapAnswer(LinkEvent::Kind::Received, f, receivedSeq);
    rememberAnswer(f, receivedSeq);
    // Answers that come while nothing is on the line (a second copy of the
    // last one) are reported as before but settle nothing.
    const bool settles = m_awaiting;
    m_awaiting = false;
    const bool timerWasRunning = stopResponseTimer();

    const uchar result = f.payload.isEmpty() ? 0xFF : f.payload.at(0);
    bool goOn = false;
    if (settles) {
        goOn = decideAnswer(f.cmd, f.subCmd, result, m_reportCfgAllUnsupported.load()).goOn;
        const bool channelCountRefused = f.cmd == cmd::Algorithm && f.subCmd == algo::ReadChannelCount;
        if (result != cmd::result::Ok && !channelCountRefused) {
            // The rest of the operation is dropped, and the worker is idle
            // before the result is reported, unless it goes on itself below
            // (then the empty queue finishes the operation).
            QMutexLocker lock(&m_mutex);
            m_droppedUpTo = qMax(m_droppedUpTo.load(), m_currentTag);
            clearQueueLocked();
            if (!goOn)
                m_busy = false;
        }
    }
    // The next frame goes out now, before this answer is reported: the
    // device works on it while the reports travel, and nothing waits for
    // the window. The reports then follow back to back, so the window's
    // thread wakes once for all of them rather than once for each.
    const QByteArray answeredFrame = m_currentFrame;
    const quint32 answeredTag = m_currentTag;
    const Step next = goOn ? writeNext() : Step::Nothing;
    if (timerWasRunning)
        emit signaleStopTimer();
    if (result != cmd::result::Ok && f.cmd == cmd::Algorithm && f.subCmd == algo::ReadChannelCount)
        emit signalShowChannelCountDefault();
    emit signalOperationResult(f.cmd, f.subCmd, result);
    if (result == cmd::result::Ok)
        route(f, answeredFrame, answeredTag);
    if (next == Step::Wrote)
        emit signaleStartTimer();
    else if (next == Step::QueueEmpty)
        emit signalCMDAllFinshed();
}

void SerialWork::route(const ReceivedFrame &f, const QByteArray &answeredFrame, quint32 tag)
{
    const routing::Route r = routing::routeFor(f.cmd, f.subCmd);
    const QVector<uchar> &p = f.payload;
    switch (r.target) {
    case routing::Target::None:
        break;
    case routing::Target::CfgRead:
        emit signalShowCfgCmdReadData(r.kind, p);
        break;
    case routing::Target::AlgRead:
        emit signalShowAlgCmdReadData(r.kind, p);
        break;
    case routing::Target::UpdateRead:
        emit signalShowUpdateCmdReadData(r.kind, p);
        if (r.readBackProgress)
            emit signalCMDWriteFinshed(p.size() - 1, 0);
        break;
    case routing::Target::CtrlRead: {
        const routing::CtrlValues v = routing::ctrlValues(f.subCmd, p);
        emit signalShowVolumeCurrNum(v.left, v.right, r.kind);
        break;
    }
    case routing::Target::WriteAck:
        emit signalCMDWriteFinshed(routing::ackedDataBytes(answeredFrame), 1);
        break;
    case routing::Target::Flash:
        if (f.subCmd == update::FlashRead) {
            // The read's own handler takes the bytes; the text is made only
            // for a receiver of this signal, not for each chunk regardless.
            static const QMetaMethod flashData = QMetaMethod::fromSignal(&SerialWork::signalFlashData);
            if ((m_flashReadDest == 1 || m_flashReadDest == 2) && isSignalConnected(flashData))
                emit signalFlashData(routing::spacedHex(p), m_flashReadDest == 1 ? 2 : 3);
            emit signalCMDWriteFinshed(p.size() - 1, 0);
        } else if (f.subCmd == update::FlashVerify) {
            emit signalFlashData(tr("结果： 0x") + routing::compactReversedHex(p), 4);
        } else {
            emit signalFlashData(QString(), r.kind);
        }
        break;
    }
    const int dataBytes = qMax(0, answeredFrame.size() - frame::kOverhead);
    emit signalAnswer(f.cmd, f.subCmd, p, answeredFrame.mid(8, dataBytes), tag);
}
