#include "version_query.h"

#include "core/file_header.h"
#include "core/transfer.h"
#include "link/commands.h"
#include "session/devicesession.h"

VersionQuery::VersionQuery(DeviceSession *session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    connect(session, &DeviceSession::queueStopped, this, [this] {
        if (m_running)
            emit stopped();
    });
}

int VersionQuery::start(Completion done)
{
    // The progress and totals of a read-back or an import whose frames are
    // still queued are not this query's to disturb.
    if (m_session->transferRunning()) {
        m_session->showError(xfer::transferBusyMessage());
        if (done)
            done(Outcome::fileRefused(xfer::transferBusyMessage()));
        return -1;
    }
    m_modeAnswers = 0;
    m_expectedModes = qBound(0, m_session->device()->paramSetCount(), 4);

    const auto query = [this](uchar sub, int kind, char index) {
        return DeviceRequest{cmd::Update, sub, QByteArray(1, index),
                             [this, kind](const QVector<uchar> &p) { answered(kind, p); }, this};
    };
    DeviceRequests op;
    op.append(query(update::ReadFirmwareHeader, filehead::KindFirmware, 0));
    op.append(query(update::ConfigReadBackStart, filehead::KindConfig, 0));
    for (int i = 0; i < m_expectedModes; ++i)
        op.append(query(update::ModeReadBackStart, filehead::KindMode, char(i)));
    m_running = true;
    const auto ended = [done](Outcome o) {
        // "未找到文件头标识" is held for the end so that it is seen, but a
        // file the device never received is what it holds, not a failure.
        // An answer refused for its length (it names its command) is one.
        if (o.kind == Outcome::Kind::BadAnswer && o.command.isEmpty())
            o = Outcome::success();
        if (done)
            done(o);
    };
    if (m_session->submit(op, ended) != 0) {
        // Nothing of it is on its way.
        finish();
        return -1;
    }
    m_session->setTransferRunning(true);
    return 0;
}

void VersionQuery::finish()
{
    m_running = false;
    m_modeAnswers = 0;
}

void VersionQuery::answered(int kind, const QVector<uchar> &answer)
{
    if (kind == filehead::KindMode)
        ++m_modeAnswers;
    const fw::HeaderAnswer head = fw::parseHeaderAnswer(answer);
    // Held, so that the end of the queries does not cover it.
    if (!head.ok)
        m_session->failAtEnd(Outcome::badAnswer(xfer::noHeaderMessage()));
    emit headerAnswered(kind, kind == filehead::KindMode ? m_modeAnswers : 0, head);
}
