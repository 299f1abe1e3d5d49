#include "version_dialog.h"

#include "core/file_header.h"
#include "panels/showfileheadinfodialog.h"
#include "session/version_query.h"
#include "widgets/dialogs.h"

#include <QHash>
#include <QTimer>

VersionDialog::VersionDialog(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_w(w)
    , m_query(new VersionQuery(session, this))
{
    connect(m_query, &VersionQuery::headerAnswered, this, &VersionDialog::answered);
    // A refused or lost query leaves answers that never come: without this
    // the next firmware import's header would be taken for one of them.
    connect(m_query, &VersionQuery::stopped, this, [this] {
        if (!m_dialogOpen)
            m_query->finish();
    });
}

bool VersionDialog::running() const
{
    return m_query->running();
}

void VersionDialog::query()
{
    // The previous dialog is closed (it is modal), so it can go.
    if (m_dialog && !m_dialogOpen)
        delete m_dialog;
    m_dialogOpen = false;
    // The answers come through the event loop, after the dialog is there.
    if (m_query->start() != 0)
        return;
    m_dialog = new ShowFileHeadInfoDialog(m_w.dialogParent);
}

void VersionDialog::answered(int kind, int modeNumber, const fw::HeaderAnswer &head)
{
    static const QHash<int, int> readTypes = {{filehead::KindFirmware, ShowFileHeadInfoDialog::kReadFirmware},
                                              {filehead::KindConfig, ShowFileHeadInfoDialog::kReadConfig},
                                              {filehead::KindMode, ShowFileHeadInfoDialog::kReadMode}};
    const int readType = readTypes.value(kind);
    FileHeadInfo info;
    if (head.ok)
        info = {head.code, head.version, 0, readType, fw::displayTime(head.timeStamp)};
    info.readType = readType;
    info.index = modeNumber;
    if (m_dialog)
        m_dialog->showFileHeadInfo(info);

    if (m_query->modeAnswers() != m_query->expectedModes())
        return;
    if (m_dialogOpen || !m_dialog) {
        m_query->finish();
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
        m_query->finish();
    });
}
