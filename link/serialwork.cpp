#include "serialwork.h"

#include "commands.h"
#include "routing.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>
#include <QSerialPort>
#include <QTimer>

namespace {
const int kResponseTimeoutMs = 3000;
}

SerialWork::SerialWork(QObject *parent)
    : QObject(parent)
    , m_port(new QSerialPort(this))
    , m_receiver(12)
    , m_timer(new QTimer) // no parent: stays in the creating (GUI) thread
{
    qRegisterMetaType<QVector<uchar>>("QVector<uchar>");
    qRegisterMetaType<QVector<uchar>>("QVector<uchar>&");
    m_timer->setSingleShot(true);
    m_timer->setInterval(kResponseTimeoutMs);
    // Queued once the worker lives in its own thread: the time-out is handled there.
    connect(m_timer, &QTimer::timeout, this, &SerialWork::onTimeout);
    connect(m_port, &QSerialPort::readyRead, this, &SerialWork::onReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onPortError(int(e)); });
    m_receiver.setHandler([this](const ReceivedFrame &f, quint16 seq) { handleResponse(f, seq); });
}

SerialWork::~SerialWork()
{
    if (m_port->isOpen()) {
        m_port->clear(QSerialPort::AllDirections);
        m_port->close();
    }
    m_open = false;
    delete m_port;
    m_port = nullptr;
    // The timer belongs to the GUI thread; only that thread may stop it, and
    // deleting it there stops it.
    m_timer->disconnect(this);
    m_timer->deleteLater();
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

int SerialWork::sendCmd(uchar cmd, uchar subCmd, const QByteArray &payload)
{
    if (!m_open.load()) {
        emit signaShowMesgboxDialog(QStringLiteral("请先连接助听器"));
        return -1;
    }
    emit signalShowNoOper();
    bool post = false;
    {
        QMutexLocker lock(&m_mutex);
        m_seq = frame::nextSequence(m_seq);
        m_queue.append(frame::build(cmd, subCmd, m_seq, payload));
        if (!m_busy) {
            m_busy = true;
            post = true;
        }
    }
    // Never write from here: the port belongs to the worker's thread, and
    // setting busy first means a burst of calls posts exactly one write.
    // The write is posted by way of the GUI thread's event loop (where the
    // response timer lives), so it happens only after the operation calling
    // here has queued all its frames: a quick device refusing the first frame
    // then drops the rest, instead of the rest arriving after the drop and
    // going out as a new, "successful" operation.
    if (post) {
        QPointer<SerialWork> self(this);
        QMetaObject::invokeMethod(
            m_timer,
            [self] {
                if (self)
                    QMetaObject::invokeMethod(self.data(), "slotSendNextCmd", Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }
    return 0;
}

void SerialWork::slotSendNextCmd()
{
    QByteArray next;
    {
        QMutexLocker lock(&m_mutex);
        if (m_queue.isEmpty() || !m_open.load()) {
            // Frames the closed port stranded belong to an operation that is
            // over; kept, they would go out first after a reopen, perhaps to
            // another device, ahead of what is asked then.
            m_queue.clear();
            m_busy = false;
        } else {
            next = m_queue.takeFirst();
            m_busy = true;
        }
    }
    if (next.isEmpty()) {
        emit signalCMDAllFinshed();
        return;
    }
    m_currentFrame = next;
    m_expectedSeq = frame::sequenceOf(next);
    if (m_abandonedSeq == int(m_expectedSeq)) // the counter came round again
        m_abandonedSeq = -1;
    m_port->write(next);
    m_timerRunning = true;
    emit signaleStartTimer();
}

void SerialWork::slotInitSerial(const QString &port, int baudRate)
{
    slotCloseSerial();
    m_port->setPortName(port);
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_open = false;
        emit signaSerialportStateChanged(false);
        emit signaShowMesgbox(QStringLiteral("串口打开失败"));
        return;
    }
    m_receiver.reset();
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
    emit signaSerialportStateChanged(false);
}

void SerialWork::slotFlashReadToUiOrFile(int dest)
{
    m_flashReadDest = dest;
}

void SerialWork::onReadyRead()
{
    const QByteArray data = m_port->readAll();
    if (data.isEmpty()) {
        emit signaShowMesgbox(QStringLiteral("数据为空"));
        return;
    }
    emit signaShowMegDevStatus(QStringLiteral("已连接"));
    m_receiver.feed(data);
}

void SerialWork::onTimeout()
{
    // A response accepted after the timer fired but before this ran has
    // already settled the frame: don't report it as lost.
    if (!m_timerRunning.exchange(false))
        return;
    m_abandonedSeq = m_expectedSeq;
    // Whatever frame the receiver is still in the middle of has had its
    // chance: a length field of up to 65 535 or a missing end byte would
    // otherwise keep it swallowing every later answer as payload.
    m_receiver.reset();
    // Dropped before it is reported: whoever hears of the loss finds the
    // operation over, not still queued.
    dropQueue();
    emit signaShowMesgbox(QStringLiteral("设备无响应"));
    emit signaShowMegDevStatus(QStringLiteral("已掉线"));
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
    emit signaShowMesgbox(QStringLiteral("串口被拔出"));
    emit signaSerialportStateChanged(false);
}

void SerialWork::dropQueue()
{
    QMutexLocker lock(&m_mutex);
    m_queue.clear();
    m_busy = false;
}

void SerialWork::handleResponse(const ReceivedFrame &f, quint16 receivedSeq)
{
    if (m_abandonedSeq >= 0 && int(receivedSeq) == m_abandonedSeq + 1) {
        // A slow device answering a frame already reported as lost: the rest
        // of its operation was dropped then, so this answer must neither
        // finish that operation as a success nor upset the frame written
        // since. It is left unrouted.
        m_abandonedSeq = -1;
        return;
    }
    if (int(receivedSeq) != int(m_expectedSeq) + 1) {
        dropQueue();
        m_timerRunning = false;
        emit signaShowMesgbox(QStringLiteral("id不符"));
        emit signaleStopTimer();
        return;
    }
    if (m_timerRunning.exchange(false))
        emit signaleStopTimer();

    const uchar result = f.payload.isEmpty() ? 0xFF : f.payload.at(0);
    if (result != cmd::result::Ok) {
        if (f.cmd == cmd::Algorithm && f.subCmd == cmd::alg::ReadChannelCount)
            emit signalShowChannelCountDefault();
        else
            dropQueue();
    }
    emit signalOperationResult(f.cmd, f.subCmd, result);
    if (result == cmd::result::Ok)
        route(f);
}

void SerialWork::route(const ReceivedFrame &f)
{
    const routing::Route r = routing::routeFor(f.cmd, f.subCmd);
    const QVector<uchar> &p = f.payload;
    if (r.target != routing::Target::None)
        emit signalAnswer(f.cmd, f.subCmd, p);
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
        emit signalCMDWriteFinshed(routing::ackedDataBytes(m_currentFrame), 1);
        break;
    case routing::Target::Flash:
        if (f.subCmd == cmd::update::FlashRead) {
            if (m_flashReadDest == 1)
                emit signalFlashData(routing::spacedHex(p), 2);
            else if (m_flashReadDest == 2)
                emit signalFlashData(routing::spacedHex(p), 3);
            emit signalCMDWriteFinshed(p.size() - 1, 0);
        } else if (f.subCmd == cmd::update::FlashVerify) {
            emit signalFlashData(QStringLiteral("结果： 0x") + routing::compactReversedHex(p), 4);
        } else {
            emit signalFlashData(QString(), r.kind);
        }
        break;
    }
}
