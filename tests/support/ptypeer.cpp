#include "ptypeer.h"

#include "link/commandtable.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<PtyPeer::Request>("PtyPeer::Request");
    int master = -1, slave = -1;
    char name[256] = {0};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return;
    termios tio;
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    m_master = master;
    // Holding a slave descriptor keeps the master readable (no hang-up) while
    // the code under test closes and reopens the port.
    m_slaveKeep = slave;
    m_slavePath = QString::fromLocal8Bit(name);

    m_responder = [](const Request &r) { return ok(r); };
    m_receiver.setHandler([this](const ReceivedFrame &f, quint16 seq) {
        Request r;
        r.cmd = f.cmd;
        r.subCmd = f.subCmd;
        r.seq = seq;
        r.payload = QByteArray(reinterpret_cast<const char *>(f.payload.constData()), f.payload.size());
        m_requests.append(r);
        emit requestReceived(r);
        if (m_responder) {
            const QByteArray out = m_responder(r);
            if (!out.isEmpty())
                write(out);
        }
    });
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
}

PtyPeer::~PtyPeer()
{
    delete m_notifier;
    if (m_master >= 0)
        ::close(m_master);
    if (m_slaveKeep >= 0)
        ::close(m_slaveKeep);
}

void PtyPeer::onReadable()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;
        m_raw.append(buf, int(n));
        m_receiver.feed(buf, n);
    }
}

void PtyPeer::write(const QByteArray &raw)
{
    qsizetype off = 0;
    while (off < raw.size()) {
        const ssize_t n = ::write(m_master, raw.constData() + off, size_t(raw.size() - off));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return;
        }
        off += n;
    }
}

QByteArray PtyPeer::layoutData(const Request &req, int channels, char fill)
{
    const cmdtable::Command *c = cmdtable::find(req.cmd, req.subCmd);
    return QByteArray(c ? qMax(0, cmdtable::answerBytes(*c, req.payload, channels)) : 0, fill);
}

QByteArray PtyPeer::answer(const Request &req, uchar result, const QByteArray &data)
{
    QByteArray payload;
    payload.append(char(result));
    payload.append(data);
    return frame::build(req.cmd, req.subCmd, quint16(req.seq + 1), payload);
}
