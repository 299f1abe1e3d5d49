#include "pty_server.h"

#include "trace.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

bool makeRaw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

qint64 monotonicNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

PtyServer::PtyServer(VirtualHearingAid &device, const Settings &settings, QObject *parent)
    : QObject(parent), m_device(device), m_settings(settings), m_faults(settings.faults)
{
    for (const FaultPlan::ForcedResult &f : settings.faults.forced)
        m_device.forceResult(f.cmd, f.subCmd, f.code);
    m_lastRevision = m_device.revision();
    m_lastRejected = m_device.rejectedFrames();
}

PtyServer::~PtyServer()
{
    delete m_readNotifier;
    delete m_writeNotifier;
    delete m_watchNotifier;
    delete m_timerNotifier;
    if (m_timerFd >= 0)
        ::close(m_timerFd);
    if (m_inotify >= 0)
        ::close(m_inotify);
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool PtyServer::open(QString *error)
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        if (error)
            *error = QStringLiteral("cannot open a pseudo-terminal: %1").arg(errnoText());
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    // Raw on both sides: no echo (our answers would come back as requests),
    // no line editing, no CR/LF translation, no signals from 0x03 or 0x1A.
    if (!makeRaw(m_slave) || !makeRaw(m_master)) {
        if (error)
            *error = QStringLiteral("cannot put the pseudo-terminal into raw mode: %1").arg(errnoText());
        return false;
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyServer::onReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyServer::onWritable);

    m_timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFd < 0) {
        if (error)
            *error = QStringLiteral("cannot create a timer: %1").arg(errnoText());
        return false;
    }
    m_timerNotifier = new QSocketNotifier(m_timerFd, QSocketNotifier::Read, this);
    connect(m_timerNotifier, &QSocketNotifier::activated, this, &PtyServer::onTimerExpired);

    // Watching is a refinement: without it the device still works, it only
    // keeps permissions across reconnections.
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify >= 0
        && ::inotify_add_watch(m_inotify, name, IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) >= 0) {
        m_watchNotifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_watchNotifier, &QSocketNotifier::activated, this, &PtyServer::onWatchEvent);
    } else {
        traceLine(QStringLiteral("note: cannot watch %1 for closes (%2); permissions will outlive reconnections")
                      .arg(m_slavePath, errnoText()));
    }
    return true;
}

void PtyServer::traceLine(const QString &line) const
{
    if (!m_settings.trace)
        return;
    const QByteArray b = line.toLocal8Bit() + '\n';
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    std::fflush(stderr);
}

void PtyServer::onReadable()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0) {
            // EAGAIN: all read. EIO cannot last: our own slave descriptor
            // keeps the terminal from hanging up.
            break;
        }
        const qint64 now = monotonicNs();
        const QVector<VirtualHearingAid::Exchange> exchanges =
            m_device.feed(QByteArray::fromRawData(buf, int(n)));
        const quint64 rejected = m_device.rejectedFrames();
        if (rejected != m_lastRejected) {
            traceLine(QStringLiteral("!! %1 damaged frame(s) ignored").arg(rejected - m_lastRejected));
            m_lastRejected = rejected;
        }
        for (const VirtualHearingAid::Exchange &e : exchanges) {
            traceLine(simtrace::request(e));
            traceLine(simtrace::answer(e));
            const FaultInjector::Outcome o = m_faults.apply(e.frame);
            for (const QString &note : o.notes)
                traceLine(QStringLiteral("   fault: %1").arg(note));
            qint64 due = now;
            if (m_settings.pace) {
                const qint64 start = qMax(now, m_lineFreeNs);
                due = start + lineTimeNs(e.request.size() + frame::kOverhead + e.frame.size());
            }
            due += (qint64(m_settings.faults.extraDelayMs) + o.extraDelayMs) * 1000000;
            m_lineFreeNs = due;
            if (!o.bytes.isEmpty())
                queueAnswer(o.bytes, due);
        }
        if (m_device.revision() != m_lastRevision) {
            m_lastRevision = m_device.revision();
            emit deviceChanged();
        }
    }
}

void PtyServer::queueAnswer(const QByteArray &bytes, qint64 dueNs)
{
    m_pending.append({dueNs, bytes});
    if (m_pending.size() == 1)
        scheduleNext();
}

void PtyServer::scheduleNext()
{
    if (m_pending.isEmpty())
        return;
    const qint64 due = m_pending.first().dueNs;
    if (due <= monotonicNs()) {
        sendDue();
        return;
    }
    // An absolute moment on the monotonic clock: the answer goes out when
    // the line would have carried it, neither a rounded millisecond later
    // nor a moment early, however long this pass of the event loop took.
    itimerspec deadline{};
    deadline.it_value.tv_sec = time_t(due / 1000000000);
    deadline.it_value.tv_nsec = long(due % 1000000000);
    if (::timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &deadline, nullptr) == 0) {
        m_timerArmed = true;
        return;
    }
    // Cannot happen with a valid descriptor and time; should it, an answer
    // sent early beats one never sent.
    sendDue();
}

void PtyServer::onTimerExpired()
{
    quint64 expirations = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_timerFd, &expirations, sizeof expirations);
    m_timerArmed = false;
    sendDue();
}

void PtyServer::disarmTimer()
{
    if (!m_timerArmed)
        return;
    const itimerspec off{};
    ::timerfd_settime(m_timerFd, 0, &off, nullptr);
    quint64 expirations = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_timerFd, &expirations, sizeof expirations);
    m_timerArmed = false;
}

void PtyServer::sendDue()
{
    const qint64 now = monotonicNs();
    while (!m_pending.isEmpty() && m_pending.first().dueNs <= now)
        m_out.append(m_pending.takeFirst().bytes);
    writeOut();
    if (!m_pending.isEmpty() && !m_timerArmed)
        scheduleNext();
}

void PtyServer::writeOut()
{
    while (!m_out.isEmpty()) {
        const ssize_t n = ::write(m_master, m_out.constData(), size_t(m_out.size()));
        if (n > 0) {
            m_out.remove(0, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // the terminal's buffer is full: wait until it drains
    }
    m_writeNotifier->setEnabled(!m_out.isEmpty());
}

void PtyServer::onWritable()
{
    writeOut();
}

void PtyServer::onWatchEvent()
{
    alignas(inotify_event) char buf[4096];
    bool closed = false;
    for (;;) {
        const ssize_t n = ::read(m_inotify, buf, sizeof buf);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *ev = reinterpret_cast<const inotify_event *>(buf + at);
            if (ev->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE))
                closed = true;
            at += ssize_t(sizeof(inotify_event)) + ev->len;
        }
    }
    if (closed)
        dropConnection();
}

void PtyServer::dropConnection()
{
    // Whatever the console did not read is stale for the next one to open the
    // port, and so is a request it left half-written.
    m_pending.clear();
    m_out.clear();
    disarmTimer();
    m_writeNotifier->setEnabled(false);
    ::tcflush(m_slave, TCIFLUSH);
    // A serial port library takes the terminal for itself (TIOCEXCL) and
    // gives it back on close; a console that crashed never did, and since our
    // descriptor keeps the terminal alive, nobody else could open it again.
    ::ioctl(m_slave, TIOCNXCL);
    char sink[4096];
    while (::read(m_master, sink, sizeof sink) > 0) {
    }
    m_device.endConnection();
    m_lastRejected = m_device.rejectedFrames();
    ++m_closes;
    traceLine(QStringLiteral("-- port closed by the console; permissions dropped"));
    emit connectionClosed();
}
