/*
 * Builds one OTA flash image file from the firmware, configuration and mode paths named on the
 * tab. The first modeCount mode paths are used, and the fixed pieces are read from appDir. It also
 * previews such an image: each block's code, version and time become one row of the file-head
 * dialog. All path checks happen before any file is read, and the image file is written only after
 * it has been fully built.
 */
#include "ota_image_panel.h"

#include "panels/paramfile_dialogs.h"
#include "core/firmware.h"
#include "core/ota_image.h"
#include "core/param_files.h"
#include "core/regular_file.h"
#include "panels/showfileheadinfodialog.h"
#include "session/devicesession.h"
#include "widgets/dialogs.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>

namespace {


// Turns a parsed block into a dialog row. readType says which part it is, and index gives the mode
// number (0 for firmware and config).
FileHeadInfo infoOf(const ota::BlockInfo &b, int readType, int index)
{
    return {b.code, b.version, index, readType, fw::displayTime(b.timeStamp)};
}

} // namespace

OtaImagePanel::OtaImagePanel(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
{
}

void OtaImagePanel::build()
{
    // Clamped to the number of path fields. "6" with four fields gives 4, and a non-numeric text
    // gives 0, which means no mode files.
    const int modeCount = qBound(0, m_w.modeCount->currentText().toInt(), int(m_w.modePaths.size()));
    const QString firmwarePath = m_w.firmwarePath->text().trimmed();
    const QString configPath = m_w.configPath->text().trimmed();
    if (firmwarePath.isEmpty()) {
        m_session->showError(tr("请选择一个固件文件"));
        return;
    }
    if (configPath.isEmpty()) {
        m_session->showError(tr("请选择一个配置文件"));
        return;
    }
    for (int n = 1; n <= modeCount; ++n) {
        if (m_w.modePaths.at(n - 1)->text().trimmed().isEmpty()) {
            m_session->showError(tr("请选择模式%1文件").arg(n));
            return;
        }
    }

    ota::PieceFiles files{firmwarePath, configPath, {}};
    for (int n = 1; n <= modeCount; ++n)
        files.modes.append(m_w.modePaths.at(n - 1)->text().trimmed());
    // appDir is passed on for the fixed pieces; a failure names the piece at fault in read.error.
    ota::PiecesRead read = ota::readPieces(files, m_w.appDir);
    if (!read.ok()) {
        m_session->showError(read.error);
        // Some errors are also shown as an information box.
        if (read.boxed)
            m_session->showInformation(read.error);
        return;
    }
    ota::Pieces &pieces = read.pieces;
    // One moment for the three firmware copies and every block.
    pieces.when = QDateTime::currentDateTime();
    const ota::Image image = ota::buildImage(pieces);
    if (!image.ok()) {
        m_session->showError(image.error);
        return;
    }

    const QString target = Dialogs::getSaveFileName(m_w.dialogParent, tr("OTA封包文件"),
                                                    m_session->lastDirectory(), pfile::binFilter());
    if (target.isEmpty())
        return;
    QString refusal;
    if (!pfile::saveWholeFile(target, image.bytes, &refusal)) {
        m_session->showError(pfile::writeFailedMessage(target, refusal));
        return;
    }
    m_session->showSuccess();
}

void OtaImagePanel::preview()
{
    const QString path = pfile::chooseToOpen(m_session, m_w.dialogParent, tr("选择镜像文件"));
    if (path.isEmpty())
        return;
    // Reading is capped at kImageSize. Only a refused read shows a message; other read failures
    // return silently.
    const regfile::Read read = regfile::read(path, ota::kImageSize);
    if (read.refused())
        m_session->showError(read.error);
    if (!read.ok())
        return;
    const std::optional<ota::Preview> p = ota::parseImage(read.bytes);
    if (!p) {
        m_session->showError(ota::wrongImageMessage());
        return;
    }
    ShowFileHeadInfoDialog dialog(m_w.dialogParent);
    dialog.showFileHeadInfo(infoOf(p->firmware, ShowFileHeadInfoDialog::kReadFirmware, 0));
    // One row for every one of the kMaxModes mode slots, whatever the tab's mode count is.
    for (int n = 0; n < ota::kMaxModes; ++n)
        dialog.showFileHeadInfo(infoOf(p->modes[n], ShowFileHeadInfoDialog::kReadMode, n + 1));
    dialog.showFileHeadInfo(infoOf(p->config, ShowFileHeadInfoDialog::kReadConfig, 0));
    // Success is reported before the dialog is run.
    m_session->showSuccess();
    Dialogs::exec(&dialog);
}
