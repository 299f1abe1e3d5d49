#include "ota_image_panel.h"

#include "panels/paramfile_dialogs.h"
#include "core/file_header.h"
#include "core/firmware.h"
#include "core/ota_image.h"
#include "core/param_files.h"
#include "panels/filehead_builder.h"
#include "panels/showfileheadinfodialog.h"
#include "session/devicesession.h"
#include "widgets/dialogs.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace {


FileHeadInfo infoOf(const ota::BlockInfo &b, int readType, int index)
{
    return {b.code, b.version, index, readType, fw::displayTime(b.timeStamp)};
}

} // namespace

OtaImagePanel::OtaImagePanel(DeviceSession *session, FileHeadBuilder *heads, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_heads(heads)
    , m_w(w)
{
}

void OtaImagePanel::build()
{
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

    ota::Pieces pieces;
    const QString basePath = ota::fixedImagePath(QStringLiteral("img_base"), m_w.appDir);
    if (QFileInfo::exists(basePath)) {
        QFile base(basePath);
        if (!base.open(QIODevice::ReadOnly)) {
            m_session->showError(tr("文件无法打开"));
            return;
        }
        pieces.imgBase = base.readAll();
    }
    const struct {
        const char *name;
        QByteArray *bytes;
    } fixed[] = {{"dummy", &pieces.dummy}, {"ram1", &pieces.ram1}, {"bootloader", &pieces.bootloader}};
    for (const auto &f : fixed) {
        if (m_heads->checkFileHead(0, filehead::KindRaw, ota::fixedImagePath(QLatin1String(f.name), m_w.appDir),
                                   f.bytes, nullptr)
            != 0)
            return;
    }
    if (m_heads->checkFileHead(0, filehead::KindFirmware, firmwarePath, &pieces.firmware.body,
                               &pieces.firmware.header)
        != 0)
        return;
    for (int n = 1; n <= modeCount; ++n) {
        ota::File mode;
        if (m_heads->checkFileHead(uchar(n - 1), filehead::KindMode, m_w.modePaths.at(n - 1)->text().trimmed(),
                                   &mode.body, &mode.header)
            != 0)
            return;
        pieces.modes.append(mode);
    }
    if (m_heads->checkFileHead(0, filehead::KindConfig, configPath, &pieces.config.body, &pieces.config.header) != 0)
        return;
    // One moment for the three firmware copies and every block.
    pieces.when = QDateTime::currentDateTime();
    const ota::Image image = ota::buildImage(pieces);
    if (!image.ok()) {
        m_session->showError(image.error);
        return;
    }

    const QString target = Dialogs::getSaveFileName(m_w.dialogParent, tr("OTA封包文件"),
                                                    m_session->lastDirectory(), paramfiles::binFilter());
    if (target.isEmpty())
        return;
    if (!pfile::saveWholeFile(target, image.bytes)) {
        m_session->showError(pfile::writeFailedMessage(target));
        return;
    }
    m_session->showSuccess();
}

void OtaImagePanel::preview()
{
    const QString path = paramfiles::chooseToOpen(m_session, m_w.dialogParent, tr("选择镜像文件"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<ota::Preview> p = ota::parseImage(file.readAll());
    file.close();
    if (!p) {
        m_session->showError(ota::wrongImageMessage());
        return;
    }
    ShowFileHeadInfoDialog dialog(m_w.dialogParent);
    dialog.showFileHeadInfo(infoOf(p->firmware, ShowFileHeadInfoDialog::kReadFirmware, 0));
    for (int n = 0; n < ota::kMaxModes; ++n)
        dialog.showFileHeadInfo(infoOf(p->modes[n], ShowFileHeadInfoDialog::kReadMode, n + 1));
    dialog.showFileHeadInfo(infoOf(p->config, ShowFileHeadInfoDialog::kReadConfig, 0));
    m_session->showSuccess();
    Dialogs::exec(&dialog);
}
