/*
 * Builds, previews, downloads and reads back the configuration file, taking the tab's values,
 * model bytes and read-all through the Sources callbacks and the transfers through FileTransfer.
 * generate gathers values, checks the model block, builds the body, puts a header in front, and
 * only then asks for a path and writes header plus body, so any failure stops before a file is
 * written. preview parses a chosen file completely before it changes any widget, showing values
 * and then models. download sends the file at the path and, when that succeeds, ends with the
 * tab's read-all so the tab shows what the device holds.
 */
#include "configfile_panel.h"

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

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {


} // namespace

ConfigFilePanel::ConfigFilePanel(DeviceSession *session, FileHeadBuilder *heads, FileTransfer *transfer,
                                 const Widgets &w, const Sources &sources, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_heads(heads)
    , m_transfer(transfer)
    , m_w(w)
    , m_src(sources)
{
}

void ConfigFilePanel::generate()
{
    QString error;
    // Nothing comes back while a gain is missing, and error then holds the text the technician
    // sees.
    const std::optional<cfg::Values> values = m_src.values(&error);
    if (!values) {
        m_session->showError(error);
        return;
    }
    // Every record must be a whole 80 bytes, or the sections after the
    // models would move: a missing model or calibration file stops here.
    const calib::Block models = m_src.modelBlock();
    if (!models.ok()) {
        m_session->showError(models.error);
        return;
    }
    // The body builder giving nothing is reported as a wrong length of the model data, and no file
    // is written.
    const std::optional<QByteArray> body = pfile::buildConfigBody(*values, models.bytes);
    if (!body) {
        m_session->showError(tr("器件型号数据长度有误，未生成文件"));
        return;
    }
    const std::optional<QByteArray> header = m_heads->buildFileHead(filehead::KindConfig, *body);
    // No message is shown here when the header cannot be built.
    if (!header)
        return;
    const QString path = pfile::chooseToSave(m_session, m_w.dialogParent, tr("生成配置文件"));
    // An empty path ends quietly, with nothing written.
    if (path.isEmpty())
        return;
    QString refusal;
    // Header and body go out as one block; on failure, refusal carries the reason into the
    // message.
    if (!pfile::saveWholeFile(path, *header + *body, &refusal)) {
        m_session->showError(pfile::writeFailedMessage(path, refusal));
        return;
    }
    // The path field takes the new file, so a following download uses it.
    m_w.path->setText(path);
    m_session->showSuccess();
}

void ConfigFilePanel::preview()
{
    const QString path = pfile::chooseToOpen(m_session, m_w.dialogParent, tr("预览配置参数"));
    if (path.isEmpty())
        return;
    const regfile::Read read = regfile::read(path, pfile::kMaxParamFileSize);
    // A refused read shows its error; any read that is not ok stops here, whether or not a message
    // was shown.
    if (read.refused())
        m_session->showError(read.error);
    if (!read.ok())
        return;
    const QByteArray &bytes = read.bytes;

    // Every check before the first widget changes.
    const pfile::ConfigPreview p = pfile::parseConfigFile(bytes);
    if (p.fault != pfile::PreviewFault::None) {
        const QString text = pfile::configPreviewMessage(p.fault);
        m_session->showError(text);
        // Every fault goes to the status strip; only some faults also raise a box.
        if (pfile::previewFaultShowsBox(p.fault))
            m_session->showInformation(text);
        return;
    }
    // A tampered file is previewed only when the user chooses to go on; declining stops with its
    // own message and leaves the tab unchanged.
    if (p.tampered
        && !Dialogs::askToContinue(m_w.dialogParent, tr("提示"), pfile::configTamperedQuestion(),
                                   tr("继续预览"))) {
        m_session->showError(pfile::configTamperedStopped());
        return;
    }
    m_src.showValues(p.values);
    m_src.showModels(p.models);
    m_session->showSuccess();
}

void ConfigFilePanel::browse()
{
    const QString path = pfile::chooseToOpen(m_session, m_w.dialogParent, tr("选择烧录的文件"));
    if (path.isEmpty())
        return;
    m_w.path->setText(path);
    m_w.path->setToolTip(path);
}

void ConfigFilePanel::pathEdited()
{
    // Clearing only a non-empty label leaves an already empty one untouched while the user types.
    if (!m_w.error->text().isEmpty())
        m_w.error->clear();
}

int ConfigFilePanel::download()
{
    // Surrounding spaces are dropped, so a path of blanks counts as empty and returns -1.
    const QString path = m_w.path->text().trimmed();
    if (path.isEmpty()) {
        m_session->showError(tr("请选择一个配置文件"));
        return -1;
    }
    // Any nonzero result from the transfer returns -1 without reading the configuration back.
    if (m_transfer->download({filehead::KindConfig, 0}, path) != 0)
        return -1;
    // Behind the file frames: the tab shows what the device now runs.
    return m_src.readAll();
}

void ConfigFilePanel::readBack()
{
    // Nothing is asked or started while a transfer is running.
    if (m_transfer->refuseWhileRunning())
        return;
    const QString path = pfile::chooseToSave(m_session, m_w.dialogParent, tr("读取到文件"));
    if (path.isEmpty())
        return;
    // The file itself is written only when the read-back ends whole.
    m_transfer->startReadBack({filehead::KindConfig, 0});
}

void ConfigFilePanel::saveTo(QJsonObject &root) const
{
    settingsfile::putText(root, "otaModelFilePath", "cfgFilePath", m_w.path);
}

void ConfigFilePanel::restoreFrom(const QJsonObject &root)
{
    settingsfile::applyText(root, "otaModelFilePath", "cfgFilePath", m_w.path);
}
