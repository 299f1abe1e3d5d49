#include "devicesession.h"

#include "core/alg_limits.h"
#include "link/commandtable.h"
#include "link/resulttexts.h"
#include "link/serialwork.h"

#include <QDebug>
#include <QDir>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <utility>

namespace {
quint16 handlerKey(uchar cmd, uchar subCmd) { return quint16(cmd << 8 | subCmd); }
} // namespace

void AnswerHandlers::on(uchar cmd, uchar subCmd, AnswerHandler handler)
{
    Q_ASSERT_X(!m_handlers.contains(handlerKey(cmd, subCmd)), "AnswerHandlers::on",
               "a second handler for one command");
    m_handlers.insert(handlerKey(cmd, subCmd), std::move(handler));
}

DeviceRequest AnswerHandlers::request(uchar cmd, uchar subCmd, const QByteArray &payload) const
{
    return {cmd, subCmd, payload, m_handlers.value(handlerKey(cmd, subCmd)), m_context};
}

DeviceSession::DeviceSession(QObject *parent)
    : QObject(parent)
    , m_device(new HearingAid(this))
{
    qRegisterMetaType<QVector<uchar>>("QVector<uchar>");
    qRegisterMetaType<Outcome>();

    m_worker = new SerialWork;
    SerialWork *w = m_worker;
    connect(w, &SerialWork::signaShowMesgbox, this, &DeviceSession::errorShown);
    connect(w, &SerialWork::signalLineFault, this, [this](int fault, const QString &text) {
        Outcome outcome;
        switch (SerialWork::LineFault(fault)) {
        case SerialWork::LineFault::NoAnswer: outcome = Outcome::noAnswer(text); break;
        case SerialWork::LineFault::OutOfTurn: outcome = Outcome::outOfTurn(text); break;
        case SerialWork::LineFault::PortLost: outcome = Outcome::portLost(text); break;
        case SerialWork::LineFault::OpenFailed:
            // Nothing was under way.
            emit openFailed(Outcome::noAnswer(text));
            return;
        }
        // The worker has dropped its queue. If it is busy again, an operation
        // sent since the report is under way: only the dropped ones end.
        if (m_worker && m_worker->isBusy())
            endOperations(outcome, m_worker->droppedUpTo());
        else
            stopQueue(outcome);
    });
    connect(w, &SerialWork::signaShowMesgboxDialog, this, &DeviceSession::informationShown);
    connect(w, &SerialWork::signaShowMegDevStatus, this, &DeviceSession::deviceStatusChanged);
    connect(w, &SerialWork::signalShowNoOper, this, [this] {
        m_failAtEnd.reset();
        m_successAtEnd.clear();
        emit operationStarted();
    });
    connect(w, &SerialWork::signalCMDAllFinshed, this, &DeviceSession::queueEnded);
    connect(w, &SerialWork::signalCMDWriteFinshed, this, &DeviceSession::transferProgress);
    connect(w, &SerialWork::signalOperationResult, this, &DeviceSession::handleAnswerResult);
    connect(w, &SerialWork::signalAnswer, this, &DeviceSession::takeAnswer);
    connect(w, &SerialWork::signaSerialportStateChanged, this, [this](bool open) {
        m_failAtEnd.reset();
        m_successAtEnd.clear();
        emit portStateChanged(open);
        if (!open)
            stopQueue(Outcome::portLost(QString()));
    });
    connect(w, &SerialWork::signalInitUIData, this, [this](bool isOpen) {
        if (!isOpen)
            return;
        // A device not heard yet: maybe another one than before.
        m_channelCountHeard = false;
        m_excessLogged.clear();
        m_device->reset();
        emit portOpened();
    });

    connect(m_device, &HearingAid::channelCountReported, this, [this] { m_channelCountHeard = true; });
    connect(m_device, &HearingAid::channelCountDefaulted, this, [this] { m_channelCountHeard = true; });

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

int DeviceSession::submit(const DeviceRequests &frames, Completion done)
{
    if (frames.isEmpty()) {
        if (done)
            done(Outcome::success());
        return 0;
    }
    QVector<SerialWork::Request> out;
    out.reserve(frames.size());
    const quint32 first = m_nextTag + 1;
    for (const DeviceRequest &r : frames) {
        const quint32 tag = ++m_nextTag;
        out.append({r.cmd, r.subCmd, r.payload, tag});
        if (r.answered)
            m_pending.insert(tag, Pending{r.answered, r.context, !r.context.isNull()});
    }
    if (m_worker->submit(out) != 0) {
        for (quint32 t = first; t <= m_nextTag; ++t)
            m_pending.remove(t);
        if (done)
            done(Outcome::noAnswer(SerialWork::portNotOpenText()));
        return -1;
    }
    m_operations.append(Operation{first, std::move(done)});
    return 0;
}

int DeviceSession::send(uchar cmd, uchar subCmd, const QByteArray &payload)
{
    return submit({{cmd, subCmd, payload}});
}

void DeviceSession::takeAnswer(uchar cmd, uchar subCmd, const QVector<uchar> &payload, const QByteArray &request,
                               quint32 tag)
{
    const std::optional<QVector<uchar>> answer = checkedAnswer(cmd, subCmd, payload, request);
    if (!answer) {
        // Refused whole: no fact and no panel sees any of it.
        m_pending.remove(tag);
        return;
    }
    m_device->takeAnswer(cmd, subCmd, request, *answer);
    emit answered(cmd, subCmd, *answer);
    const auto it = m_pending.find(tag);
    if (it == m_pending.end())
        return;
    const Pending p = *it;
    m_pending.erase(it);
    if (p.guarded && !p.context)
        return;
    p.answered(*answer);
}

std::optional<QVector<uchar>> DeviceSession::checkedAnswer(uchar cmd, uchar subCmd, const QVector<uchar> &payload,
                                                           const QByteArray &request)
{
    const cmdtable::Command *c = cmdtable::find(cmd, subCmd);
    // A write's answer is its result code; a chunk's length is judged by the
    // transfer that asked for it, which says what is missing in its own words.
    if (!c || !c->reads || cmdtable::answerLengthMeaningful(*c))
        return payload;
    const bool perChannel = c->answer.rule == cmdtable::Length::Rule::PerChannel;
    const int channels = perChannel && !m_channelCountHeard ? algo::kWdrcStartChannelCount : m_device->channelCount();
    const int layout = cmdtable::answerBytes(*c, request, channels);
    const int got = qMax(0, payload.size() - 1); // after the result code
    if (layout < 0 || got == layout)
        return payload;
    if (got < layout) {
        const Outcome refused = Outcome::badAnswer(tr("应答长度不足：%1 需要 %2 字节，收到 %3 字节")
                                                       .arg(QString::fromLatin1(c->name))
                                                       .arg(layout)
                                                       .arg(got),
                                                   QString::fromLatin1(c->name));
        qWarning().noquote() << "answer to" << c->name << "refused:" << got << "bytes after the result code,"
                             << layout << "expected";
        // The operation's later frames still run (what they read is whole),
        // but it ends with this refusal. Whatever was to follow from this
        // answer (a read-back asks for its chunks once its start is
        // answered) never comes: the queue's end is the operation's end.
        m_awaitingMore = false;
        failAtEnd(refused);
        return std::nullopt;
    }
    // Until the count is heard the rows' own count decides how much of a
    // per-channel answer they take.
    if (perChannel && !m_channelCountHeard)
        return payload;
    // Longer: a newer firmware may append fields the console does not know.
    if (!m_excessLogged.contains(quint16(cmd << 8 | subCmd))) {
        m_excessLogged.insert(quint16(cmd << 8 | subCmd));
        qInfo().noquote() << "answer to" << c->name << "carries" << got - layout
                          << "bytes past its layout; they are ignored";
    }
    return payload.mid(0, 1 + layout);
}

void DeviceSession::deliverAnswer(uchar cmd, uchar subCmd, const QVector<uchar> &payload)
{
    m_device->takeAnswer(cmd, subCmd, QByteArray(), payload);
    emit answered(cmd, subCmd, payload);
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

void DeviceSession::failAtEnd(const Outcome &outcome)
{
    emit errorShown(outcome.message);
    // An answer refused on the line outweighs what is found later in the
    // same operation: the operation ends with the refusal.
    if (m_failAtEnd && !m_failAtEnd->command.isEmpty())
        return;
    m_failAtEnd = outcome;
}

void DeviceSession::resetProgress()
{
    emit progressReset();
}

void DeviceSession::endOperations(const Outcome &outcome, quint32 upToTag)
{
    // The handlers of frames that will never be answered go with them.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it.key() <= upToTag)
            it = m_pending.erase(it);
        else
            ++it;
    }
    QVector<Operation> ended;
    for (int i = 0; i < m_operations.size();) {
        if (m_operations.at(i).firstTag <= upToTag)
            ended.append(m_operations.takeAt(i));
        else
            ++i;
    }
    // Last: a completion may submit the next operation.
    for (const Operation &op : qAsConst(ended)) {
        if (op.done)
            op.done(outcome);
    }
}

void DeviceSession::queueEnded()
{
    // The worker found its queue empty, but the GUI thread may have queued
    // more since (a read-back asks for its chunks only once the device has
    // announced the length): then this is not the end, and the operation
    // under way reports when it really ends.
    if (m_awaitingMore || (m_worker && m_worker->isBusy()))
        return;
    // What ends here is what was submitted until now: the reports below may
    // start the next operation (a check after a download).
    const quint32 upTo = m_nextTag;
    m_transferRunning = false;
    // An error held for the end takes the place of the success: the frames
    // went through, but what the console made of them did not.
    Outcome outcome = Outcome::success();
    if (m_failAtEnd) {
        m_successAtEnd.clear();
        outcome = *std::exchange(m_failAtEnd, std::nullopt);
        emit errorShown(outcome.message);
    } else {
        emit operationFinished();
        if (!m_successAtEnd.isEmpty()) {
            outcome.message = std::exchange(m_successAtEnd, QString());
            emit successShown(outcome.message);
        }
    }
    emit operationEnded();
    endOperations(outcome, upTo);
}

void DeviceSession::stopQueue(const Outcome &outcome)
{
    m_transferRunning = false;
    m_awaitingMore = false;
    m_failAtEnd.reset();
    m_successAtEnd.clear();
    emit queueStopped(outcome.message);
    emit stopped(outcome);
    endOperations(outcome, m_worker ? m_worker->droppedUpTo() : m_nextTag);
}

void DeviceSession::clearReportCfgAllUnsupported()
{
    m_reportCfgAllUnsupported = false;
    // The worker takes the same go-on decision, in its own thread.
    m_worker->setReportCfgAllUnsupported(false);
}

void DeviceSession::handleAnswerResult(uchar cmd, uchar subCmd, uchar result)
{
    m_device->takeResult(cmd, subCmd, result);
    emit answerResult(cmd, subCmd, result);
    const AnswerDecision d = decideAnswer(cmd, subCmd, result, m_reportCfgAllUnsupported);
    if (d.goOn)
        return;
    emit errorShown(d.message);
    stopQueue(Outcome::refused(result, d.message));
}
