#include "version_query.h"

#include "core/file_header.h"
#include "core/transfer.h"
#include "link/commands.h"
#include "session/devicesession.h"

VersionQuery::VersionQuery(DeviceSession *session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    using namespace cmd::update;
    const struct {
        uchar sub;
        int kind;
    } queries[] = {{ReadFirmwareHeader, filehead::KindFirmware},
                   {ConfigReadBackStart, filehead::KindConfig},
                   {ModeReadBackStart, filehead::KindMode}};
    for (const auto &q : queries) {
        const int kind = q.kind;
        session->divertAnswers(cmd::Update, q.sub, this, [this] { return m_running; },
                               [this, kind](const QVector<uchar> &p) { answered(kind, p); });
    }
    connect(session, &DeviceSession::queueStopped, this, [this] {
        if (m_running)
            emit stopped();
    });
}

int VersionQuery::start()
{
    // The answers borrowed here would break a read-back or an import whose
    // frames are still queued, and theirs this query.
    if (m_session->transferRunning()) {
        m_session->showError(xfer::transferBusyMessage());
        return -1;
    }
    m_modeAnswers = 0;
    m_expectedModes = qBound(0, m_session->paramSetCount(), 4);

    DeviceRequests op;
    op.append({cmd::Update, cmd::update::ReadFirmwareHeader, QByteArray(1, '\0')});
    op.append({cmd::Update, cmd::update::ConfigReadBackStart, QByteArray(1, '\0')});
    for (int i = 0; i < m_expectedModes; ++i)
        op.append({cmd::Update, cmd::update::ModeReadBackStart, QByteArray(1, char(i))});
    m_running = true;
    if (m_session->submit(op) != 0) {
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
        m_session->showErrorAtEnd(xfer::noHeaderMessage());
    emit headerAnswered(kind, kind == filehead::KindMode ? m_modeAnswers : 0, head);
}
