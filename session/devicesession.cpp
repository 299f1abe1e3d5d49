#include "devicesession.h"

#include "link/resulttexts.h"
#include "link/serialwork.h"

#include <QDir>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <utility>

DeviceSession::DeviceSession(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<QVector<uchar>>("QVector<uchar>");
    qRegisterMetaType<ops::StageBytes>();

    m_worker = new SerialWork;
    SerialWork *w = m_worker;
    connect(w, &SerialWork::signaShowMesgbox, this, [this](const QString &text) {
        emit errorShown(text);
        // A lost answer, a wrong sequence number or a vanished port: the
        // worker has dropped its queue. (An empty read leaves it running.)
        if (m_worker && !m_worker->isBusy())
            stopQueue(text);
    });
    connect(w, &SerialWork::signaShowMesgboxDialog, this, &DeviceSession::informationShown);
    connect(w, &SerialWork::signaShowMegDevStatus, this, &DeviceSession::deviceStatusChanged);
    connect(w, &SerialWork::signalShowNoOper, this, [this] {
        m_errorAtEnd.clear();
        m_successAtEnd.clear();
        emit operationStarted();
    });
    connect(w, &SerialWork::signalCMDAllFinshed, this, &DeviceSession::queueEnded);
    connect(w, &SerialWork::signalCMDWriteFinshed, this, &DeviceSession::transferProgress);
    connect(w, &SerialWork::signalShowChannelCountDefault, this, &DeviceSession::channelCountDefaulted);
    connect(w, &SerialWork::signalOperationResult, this, &DeviceSession::handleAnswerResult);
    connect(w, &SerialWork::signalAnswer, this, &DeviceSession::dispatchAnswer);
    connect(w, &SerialWork::signaSerialportStateChanged, this, [this](bool open) {
        if (open)
            m_unsupportedCountReported = false;
        m_errorAtEnd.clear();
        m_successAtEnd.clear();
        emit portStateChanged(open);
        if (!open)
            stopQueue(QString());
    });
    connect(w, &SerialWork::signalInitUIData, this, [this](bool isOpen) {
        if (!isOpen)
            return;
        setChannelCount(4);
        emit portOpened();
    });

    m_lastDirectory = QDir::homePath();

    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("serial"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start(QThread::InheritPriority);
}

DeviceSession::~DeviceSession()
{
    if (m_worker) {
        // The worker stops its own response timer when it is destroyed in
        // its thread.
        disconnect(m_worker, nullptr, this, nullptr);
    }
    m_thread->quit();
    m_thread->wait();
    // finished -> deleteLater has destroyed the worker in its own thread.
    m_worker = nullptr;
}

bool DeviceSession::isPortOpen() const
{
    return m_worker && m_worker->isPortOpen();
}

void DeviceSession::openPort(const QString &port, int baudRate)
{
    QMetaObject::invokeMethod(m_worker, "slotInitSerial", Qt::QueuedConnection, Q_ARG(QString, port),
                              Q_ARG(int, baudRate));
}

void DeviceSession::closePort()
{
    emit portClosing();
    QMetaObject::invokeMethod(m_worker, "slotCloseSerial", Qt::QueuedConnection);
}

int DeviceSession::submit(const DeviceRequests &frames)
{
    return m_worker->submit(frames);
}

int DeviceSession::send(uchar cmd, uchar subCmd, const QByteArray &payload)
{
    return submit({{cmd, subCmd, payload}});
}

void DeviceSession::onAnswer(uchar cmd, uchar subCmd, QObject *context, AnswerHandler handler)
{
    m_handlers.insert(key(cmd, subCmd), Handler{context, std::move(handler)});
}

void DeviceSession::divertAnswers(uchar cmd, uchar subCmd, QObject *context, std::function<bool()> active,
                                  AnswerHandler handler)
{
    m_diversions.insert(key(cmd, subCmd), Diversion{context, std::move(active), std::move(handler)});
}

void DeviceSession::dispatchAnswer(uchar cmd, uchar subCmd, const QVector<uchar> &payload)
{
    const auto diverted = m_diversions.constFind(key(cmd, subCmd));
    if (diverted != m_diversions.constEnd() && diverted->context && diverted->active()) {
        // A copy: the handler may open a dialog whose event loop registers more.
        const AnswerHandler call = diverted->call;
        call(payload);
        return;
    }
    const auto it = m_handlers.constFind(key(cmd, subCmd));
    if (it == m_handlers.constEnd() || !it->context)
        return;
    it->call(payload);
}

void DeviceSession::showError(const QString &text)
{
    emit errorShown(text);
}

void DeviceSession::showInformation(const QString &text)
{
    emit informationShown(text);
}

void DeviceSession::showSuccess()
{
    emit successShown(QString());
}

void DeviceSession::showErrorAtEnd(const QString &text)
{
    emit errorShown(text);
    m_errorAtEnd = text;
}

void DeviceSession::resetProgress()
{
    emit progressReset();
}

void DeviceSession::queueEnded()
{
    // The worker found its queue empty, but the GUI thread may have queued
    // more since (a read-back asks for its chunks only once the device has
    // announced the length): then this is not the end, and the operation
    // under way reports when it really ends.
    if (m_awaitingMore || (m_worker && m_worker->isBusy()))
        return;
    m_transferRunning = false;
    // An error held for the end takes the place of the success: the frames
    // went through, but what the console made of them did not.
    if (!m_errorAtEnd.isEmpty()) {
        m_successAtEnd.clear();
        emit errorShown(std::exchange(m_errorAtEnd, QString()));
    } else {
        emit operationFinished();
        if (!m_successAtEnd.isEmpty())
            emit successShown(std::exchange(m_successAtEnd, QString()));
    }
    emit operationEnded();
}

void DeviceSession::stopQueue(const QString &why)
{
    m_transferRunning = false;
    m_awaitingMore = false;
    m_errorAtEnd.clear();
    m_successAtEnd.clear();
    emit queueStopped(why);
}

void DeviceSession::setChannelCount(int n)
{
    if (m_channelCount == n)
        return;
    m_channelCount = n;
    emit channelCountChanged(n);
}

bool DeviceSession::takeUnsupportedCountReport(int count)
{
    Q_UNUSED(count)
    if (m_unsupportedCountReported)
        return false;
    m_unsupportedCountReported = true;
    return true;
}

void DeviceSession::setStageBytes(ops::StageBytes bytes)
{
    m_stages = bytes;
    emit stageBytesChanged(bytes);
}

void DeviceSession::setParamSetCount(int n)
{
    m_paramSetCount = n;
    emit paramSetCountChanged(n);
}

void DeviceSession::setVolumeByKeys(bool keys)
{
    m_volumeByKeys = keys;
    emit volumeOperationReported(keys);
}

void DeviceSession::clearReportCfgAllUnsupported()
{
    m_reportCfgAllUnsupported = false;
    // The worker takes the same go-on decision, in its own thread.
    m_worker->setReportCfgAllUnsupported(false);
}

void DeviceSession::handleAnswerResult(uchar cmd, uchar subCmd, uchar result)
{
    emit answerResult(cmd, subCmd, result);
    const AnswerDecision d = decideAnswer(cmd, subCmd, result, m_reportCfgAllUnsupported);
    if (d.goOn)
        return;
    emit errorShown(d.message);
    stopQueue(d.message);
}
