#include "version_dialog.h"

#include "core/firmware.h"
#include "core/transfer.h"
#include "link/commands.h"
#include "panels/showfileheadinfodialog.h"
#include "session/devicesession.h"
#include "widgets/dialogs.h"

#include <QTimer>

VersionDialog::VersionDialog(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
{
    using namespace cmd::update;
    const struct {
        uchar sub;
        int readType;
    } queries[] = {{ReadFirmwareHeader, ShowFileHeadInfoDialog::kReadFirmware},
                   {ConfigReadBackStart, ShowFileHeadInfoDialog::kReadConfig},
                   {ModeReadBackStart, ShowFileHeadInfoDialog::kReadMode}};
    for (const auto &q : queries) {
        const int type = q.readType;
        session->divertAnswers(cmd::Update, q.sub, this, [this] { return m_running; },
                               [this, type](const QVector<uchar> &p) { answered(type, p); });
    }
    // A refused or lost query leaves answers that never come: without this
    // the next firmware import's header would be taken for one of them.
    connect(session, &DeviceSession::queueStopped, this, [this] {
        if (m_running && !m_dialogOpen)
            finish();
    });
}

void VersionDialog::query()
{
    // The answers borrowed here would break a read-back or an import whose
    // frames are still queued, and theirs this query.
    if (m_session->transferRunning()) {
        m_session->showError(xfer::transferBusyMessage());
        return;
    }
    // The previous dialog is closed (it is modal), so it can go.
    if (m_dialog && !m_dialogOpen)
        delete m_dialog;
    m_dialog = new ShowFileHeadInfoDialog(m_w.dialogParent);
    m_dialogOpen = false;
    m_modeAnswers = 0;
    // Counted once, so that a count read while the answers come in does not
    // move the moment the dialog opens; the dialog has four mode groups.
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
        return;
    }
    m_session->setTransferRunning(true);
}

void VersionDialog::answered(int readType, const QVector<uchar> &answer)
{
    if (readType == ShowFileHeadInfoDialog::kReadMode)
        ++m_modeAnswers;
    const fw::HeaderAnswer head = fw::parseHeaderAnswer(answer);
    // Held, so that the end of the queries does not cover it.
    if (!head.ok)
        m_session->showErrorAtEnd(xfer::noHeaderMessage());
    FileHeadInfo info;
    if (head.ok)
        info = {head.code, head.version, 0, readType, fw::displayTime(head.timeStamp)};
    info.readType = readType;
    info.index = readType == ShowFileHeadInfoDialog::kReadMode ? m_modeAnswers : 0;
    if (m_dialog)
        m_dialog->showFileHeadInfo(info);

    if (m_modeAnswers != m_expectedModes)
        return;
    if (m_dialogOpen || !m_dialog) {
        finish();
        return;
    }
    m_dialogOpen = true;
    // Opened once this answer is handled, so that its modal loop does not
    // run inside the answer's delivery; answers still due (the
    // configuration's, when no mode is expected) fill it while it is open.
    QTimer::singleShot(0, this, [this] {
        if (m_dialog)
            Dialogs::exec(m_dialog);
        m_dialogOpen = false;
        finish();
    });
}

void VersionDialog::finish()
{
    m_running = false;
    m_modeAnswers = 0;
}
