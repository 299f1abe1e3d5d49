/*
 * Implements the mode-file panel: generate() checks the WDRC time fields and the NLI calibration,
 * has the Sources functions build the payloads, puts a file header before the assembled body and
 * writes both to a file. preview() runs the opposite way, parsing a chosen file and handing each
 * section to the matching show function. The per-mode rows (browse, download, read back) and the
 * settings keys index the widget vectors by mode minus one, and validMode guards most of them. The
 * constructor gives FileTransfer a callback and a slot, so a transfer can ask the technician and
 * refill a mode's path field.
 */
#include "modefiles_panel.h"

#include "panels/panel_settings.h"

#include "panels/paramfile_dialogs.h"
#include "core/file_header.h"
#include "core/param_files.h"
#include "core/regular_file.h"
#include "core/transfer.h"
#include "link/commands.h"
#include "panels/filehead_builder.h"
#include "session/devicesession.h"
#include "session/file_transfer.h"
#include "widgets/dialogs.h"

#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// A function, not a constant: the language is chosen after static
// initialisation.
QString previewName() { return ModeFilesPanel::tr("预览模式"); }

} // namespace

ModeFilesPanel::ModeFilesPanel(DeviceSession *session, FileHeadBuilder *heads, FileTransfer *transfer,
                               const Widgets &w, const Sources &sources, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_heads(heads)
    , m_transfer(transfer)
    , m_w(w)
    , m_src(sources)
{
    // A mode file that does not state its channel count, for a device of 32:
    // the technician decides whether to update it and where it goes.
    transfer->setChannelUpdateTarget([this](const QString &name) -> std::optional<QString> {
        // Declining returns nullopt. Accepting returns whatever save name the dialog gives,
        // starting in the session's last directory.
        if (!Dialogs::askToContinue(m_w.dialogParent, tr("提示"), xfer::channelUpdateQuestion(name),
                                    tr("更新")))
            return std::nullopt;
        return Dialogs::getSaveFileName(m_w.dialogParent, tr("更新模式文件"), m_session->lastDirectory(),
                                        pfile::binFilter());
    });
    connect(transfer, &FileTransfer::modeFileUpdated, this, [this](int mode, const QString &path) {
        if (!validMode(mode))
            return;
        // Modes are 1-based and the vectors 0-based: mode 2 fills paths[1].
        m_w.paths.at(mode - 1)->setText(path);
        m_w.paths.at(mode - 1)->setToolTip(path);
    });
    // The form's count applies from the start, not only once it changes.
    rowCountChanged(m_w.rowCount->currentText());
}

bool ModeFilesPanel::validMode(int mode) const
{
    // All four bounds apply: with only three path fields, mode 4 is refused even though kModes is
    // 4. The errors vector is not checked here; pathEdited checks it on its own.
    return mode >= 1 && mode <= kModes && mode <= m_w.paths.size() && mode <= m_w.groups.size();
}

void ModeFilesPanel::generate()
{
    if (m_w.attack->text().isEmpty() || m_w.release->text().isEmpty()) {
        m_session->showError(tr("请输入正确WDRC的时间参数"));
        return;
    }
    // Built once and used both to check the calibration and in the body. An empty payload counts
    // as a missing calibration value, just like an empty field.
    const QByteArray nli = m_src.nliPayload();
    if (m_w.nliLeft->text().isEmpty() || m_w.nliRight->text().isEmpty() || nli.isEmpty()) {
        m_session->showError(tr("请输入正确的噪声等级识别的校准值参数"));
        return;
    }
    // The channel count comes from the combo's text; a text that is not a number gives 0.
    const std::optional<QByteArray> body = pfile::assembleModeBody(
        {m_src.wdrcBlock(), m_w.channelCount->currentText().toInt(), m_src.nrPayload(), nli, m_src.eqPayload()});
    if (!body) {
        // Only a band file listing more bands than the device has gets here.
        m_session->showError(tr("模式参数超出文件容量，未生成文件"));
        return;
    }
    const std::optional<QByteArray> header = m_heads->buildFileHead(filehead::KindMode, *body);
    // No message is shown here when the header cannot be built.
    if (!header)
        return;
    const QString path = pfile::chooseToSave(m_session, m_w.dialogParent, tr("生成模式文件"));
    if (path.isEmpty())
        return;
    QString refusal;
    // The file is the header bytes followed directly by the body.
    if (!pfile::saveWholeFile(path, *header + *body, &refusal)) {
        m_session->showError(pfile::writeFailedMessage(path, refusal));
        return;
    }
    m_session->showSuccess();
}

void ModeFilesPanel::preview()
{
    const QString path = pfile::chooseToOpen(m_session, m_w.dialogParent, tr("预览模式文件"));
    if (path.isEmpty())
        return;

    // Checked before reading, so a missing file gets a message that names it as the preview file.
    if (!QFileInfo::exists(path)) {
        m_session->showError(tr("%1文件不存在").arg(previewName()));
        return;
    }
    // Reading is capped at kMaxParamFileSize. A refused read shows the reader's own error; any
    // other failure shows the generic open failure.
    const regfile::Read read = regfile::read(path, pfile::kMaxParamFileSize);
    if (read.refused()) {
        m_session->showError(read.error);
        return;
    }
    if (!read.ok()) {
        m_session->showError(tr("文件打开失败"));
        return;
    }
    const QByteArray &bytes = read.bytes;

    // Every check before the first widget changes: a refused file leaves the
    // panels as they were.
    const pfile::ModePreview p = pfile::parseModeFile(bytes, m_src.eqBandCount());
    if (p.fault != pfile::PreviewFault::None) {
        const QString text = pfile::modePreviewMessage(p.fault);
        m_session->showError(text);
        // Some faults get the same text a second time, as an information box.
        if (pfile::previewFaultShowsBox(p.fault))
            m_session->showInformation(text);
        return;
    }
    const QString shown = QString::number(p.shownChannels);
    // A count the combo does not list is rejected here. Otherwise setCurrentText would leave the
    // old count, and the WDRC block would fill the wrong rows.
    if (m_w.channelCount->findText(shown) < 0) {
        m_session->showError(tr("模式文件通道数量%1不受支持").arg(p.shownChannels));
        return;
    }
    if (p.tampered
        && !Dialogs::askToContinue(m_w.dialogParent, tr("提示"), pfile::modeTamperedQuestion(),
                                   tr("继续预览"))) {
        m_session->showError(pfile::modeTamperedStopped());
        return;
    }

    // The count first: it decides which rows the WDRC block fills.
    m_w.channelCount->setCurrentText(shown);
    // The show functions' bool results are not checked, and success is reported regardless.
    m_src.showWdrcBlock(p.sections.wdrcBlock);
    m_src.showNr(p.sections.nr);
    m_src.showNli(p.sections.nli);
    m_src.showEq(p.sections.eq);
    m_session->showSuccess();
}

void ModeFilesPanel::rowCountChanged(const QString &text)
{
    // A non-numeric text gives 0 and disables every group. "2" enables groups 0 and 1.
    const int n = text.toInt();
    for (int i = 0; i < m_w.groups.size(); ++i)
        m_w.groups.at(i)->setEnabled(i + 1 <= n);
}

void ModeFilesPanel::browse(int mode)
{
    if (!validMode(mode))
        return;
    const QString path = pfile::chooseToOpen(m_session, m_w.dialogParent, tr("选择模式%1文件").arg(mode));
    if (path.isEmpty())
        return;
    // The read only checks that the file can be read, and its bytes are dropped. A failure other
    // than a refusal is only logged, and the field stays as it was.
    const regfile::Read probe = regfile::read(path, pfile::kMaxParamFileSize);
    if (probe.refused()) {
        m_session->showError(probe.error);
        return;
    }
    if (!probe.ok()) {
        qDebug() << "文件无法打开";
        return;
    }
    QLineEdit *field = m_w.paths.at(mode - 1);
    field->setText(path);
    field->setToolTip(path);
}

void ModeFilesPanel::pathEdited(int mode)
{
    // Bounded by the errors vector alone, not by validMode.
    if (mode < 1 || mode > m_w.errors.size())
        return;
    QLabel *error = m_w.errors.at(mode - 1);
    if (!error->text().isEmpty())
        error->clear();
}

int ModeFilesPanel::download(int mode)
{
    if (!validMode(mode))
        return -1;
    const QString path = m_w.paths.at(mode - 1)->text().trimmed();
    if (path.isEmpty()) {
        m_session->showError(tr("请选择模式%1的文件").arg(mode));
        return -1;
    }
    // Returns -1 when refused here; otherwise the transfer's own result.
    return m_transfer->download({filehead::KindMode, mode}, path);
}

void ModeFilesPanel::readBack(int mode)
{
    if (!validMode(mode))
        return;
    // Asked before the dialog, so nobody picks a file for nothing.
    if (m_transfer->refuseWhileRunning())
        return;
    const QString path = pfile::chooseToSave(m_session, m_w.dialogParent, tr("回读模式%1文件").arg(mode));
    if (path.isEmpty())
        return;
    // The file itself is written only when the read-back ends whole.
    m_transfer->startReadBack({filehead::KindMode, mode});
}

namespace {
// Indexed by position, so the save and restore loops stop at this array's four entries.
const char *const kModePathKeys[] = {"alg1FilePath", "alg2FilePath", "alg3FilePath", "alg4FilePath"};
}

void ModeFilesPanel::saveTo(QJsonObject &root) const
{
    for (int i = 0; i < m_w.paths.size() && i < 4; ++i)
        settingsfile::putText(root, "otaModelFilePath", kModePathKeys[i], m_w.paths.at(i));
    // The row count is stored as the combo's index, not its text.
    settingsfile::putIndex(root, "otaModelFilePath", "algFileCount", m_w.rowCount);
}

void ModeFilesPanel::restoreFrom(const QJsonObject &root)
{
    for (int i = 0; i < m_w.paths.size() && i < 4; ++i)
        settingsfile::applyText(root, "otaModelFilePath", kModePathKeys[i], m_w.paths.at(i));
    settingsfile::applyIndex(root, "otaModelFilePath", "algFileCount", m_w.rowCount);
}
