/*
 * Drives the firmware row. browse fills the path field. download sends a header query and marks a
 * transfer as running. headerAnswered hands the path remembered at that moment to FileTransfer.
 * When that download is refused and the file has no header at all, makeProductionPackage puts a
 * header from FileHeadBuilder in front of the image, saves the result where the user chooses and
 * puts the new path in the field. m_awaitingHeader ties the answer handler to the one outstanding
 * query, and it is cleared whenever the session's queue stops.
 */
#include "firmware_panel.h"

#include "panels/panel_settings.h"

#include "panels/paramfile_dialogs.h"
#include "core/file_header.h"
#include "core/filekinds.h"
#include "core/firmware.h"
#include "core/param_files.h"
#include "core/regular_file.h"
#include "core/transfer.h"
#include "link/commands.h"
#include "panels/filehead_builder.h"
#include "session/devicesession.h"
#include "session/file_transfer.h"
#include "widgets/dialogs.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {


// The kind's display name, used in the messages below.
QString firmwareName()
{
    return fileKindText(filehead::KindFirmware);
}

} // namespace

FirmwarePanel::FirmwarePanel(DeviceSession *session, FileHeadBuilder *heads, FileTransfer *transfer,
                             const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_heads(heads)
    , m_transfer(transfer)
    , m_w(w)
{
    // Every answer to the firmware header query arrives here, whether or not the panel is waiting
    // for one; headerAnswered drops unexpected answers.
    m_answers.on(cmd::Update, update::ReadFirmwareHeader, [this](const QVector<uchar> &p) { headerAnswered(p); });
    // A refused or lost header query leaves nothing to download.
    connect(session, &DeviceSession::queueStopped, this, [this] { m_awaitingHeader = false; });
}

void FirmwarePanel::browse()
{
    const QString path = pfile::chooseToOpen(m_session, m_w.dialogParent, tr("选择镜像文件"));
    if (path.isEmpty())
        return;
    // Only a file that the size limit and read accept goes into the field. A refusal is shown to
    // the user; any other failure is only logged.
    const regfile::Read probe = regfile::read(path, fw::kMaxPackageFileSize);
    if (probe.refused()) {
        m_session->showError(probe.error);
        return;
    }
    if (!probe.ok()) {
        qDebug() << "文件无法打开";
        return;
    }
    m_w.path->setText(path);
    m_w.path->setToolTip(path);
}

void FirmwarePanel::pathEdited()
{
    if (!m_w.error->text().isEmpty())
        m_w.error->clear();
}

void FirmwarePanel::download()
{
    if (m_w.path->text().isEmpty()) {
        m_session->showError(tr("请选择一个固件文件"));
        return;
    }
    // The header's answer starts the download, whose state belongs to one
    // transfer at a time.
    if (m_transfer->refuseWhileRunning())
        return;
    m_firmwarePath = m_w.path->text().trimmed();
    if (m_session->submit({m_answers.request(cmd::Update, update::ReadFirmwareHeader, QByteArray(1, '\0'))}) != 0)
        return;
    // If submit failed, the flag stays false, so a late header answer is ignored.
    m_awaitingHeader = true;
    m_session->setTransferRunning(true);
}

void FirmwarePanel::headerAnswered(const QVector<uchar> &answer)
{
    if (!m_awaitingHeader)
        return;
    m_awaitingHeader = false;
    const fw::HeaderAnswer head = fw::parseHeaderAnswer(answer);
    // A failed parse is reported but does not stop the download below.
    if (!head.ok)
        m_session->showError(xfer::noHeaderMessage());

    // The query is answered: the download is the transfer now.
    m_session->setTransferRunning(false);
    // The callback keeps the last outcome that was not ok, so its message can be held until the
    // queue ends.
    Outcome refused;
    const int queued = m_transfer->download({filehead::KindFirmware, 0}, m_firmwarePath,
                                            [&refused](const Outcome &o) {
                                                if (!o.ok())
                                                    refused = o;
                                            });
    // 0 means the firmware frames are queued; everything after this handles a refused download.
    if (queued == 0)
        return;
    // The header query's queue ends right after this answer; what stopped
    // the import must stay on screen instead of "操作成功".
    if (!refused.message.isEmpty())
        m_session->failAtEnd(refused);

    // Only a readable file whose check reports no header at all is packaged. Any other check
    // result leaves the held refusal standing.
    const regfile::Read file = regfile::read(m_firmwarePath, fw::kMaxPackageFileSize);
    if (file.ok() && filehead::check(file.bytes, filehead::KindFirmware) == filehead::Check::NoHeader)
        makeProductionPackage();
}

void FirmwarePanel::makeProductionPackage()
{
    const QString name = firmwareName();
    // This reads the field, not m_firmwarePath, so an edit made after 导入 changes what is packaged.
    const QString path = m_w.path->text().trimmed();
    if (path.isEmpty()) {
        m_session->showError(tr("请选择一个固件文件"));
        return;
    }
    if (!QFileInfo::exists(path)) {
        m_session->showError(tr("%1文件不存在").arg(name));
        return;
    }
    const regfile::Read read = regfile::read(path, fw::kMaxPackageFileSize);
    if (read.refused()) {
        m_session->showError(read.error);
        return;
    }
    if (!read.ok()) {
        m_session->showError(tr("文件无法打开"));
        return;
    }
    const QByteArray &bytes = read.bytes;
    const QByteArray image = fw::packageImage(bytes);
    // A file of nothing but a header has no image to package either.
    if (image.isEmpty()) {
        m_session->showError(tr("%1文件为空").arg(name));
        return;
    }

    // Cancelling the dialog ends quietly, with no file written.
    const std::optional<QByteArray> header = m_heads->buildFileHead(filehead::KindFirmware, image);
    if (!header)
        return;
    const QString target = pfile::chooseToSave(m_session, m_w.dialogParent, tr("保存生产封包文件"));
    if (target.isEmpty())
        return;
    QString refusal;
    // Header and image are saved as one file. A write failure is held for the end of the queue,
    // like the refusal was.
    if (!pfile::saveWholeFile(target, *header + image, &refusal)) {
        m_session->failAtEnd(Outcome::fileRefused(pfile::writeFailedMessage(target, refusal)));
        return;
    }
    m_w.path->setText(target);
    m_w.path->setToolTip(target);
    // The missing header held for the end of the header query is mended.
    m_session->dropHeldError();
    m_session->showSuccess();
}

void FirmwarePanel::saveTo(QJsonObject &root) const
{
    // The path field's text is kept under the two keys passed here; restoreFrom reads the same
    // pair back.
    settingsfile::putText(root, "otaModelFilePath", "firmwareFilePath", m_w.path);
}

void FirmwarePanel::restoreFrom(const QJsonObject &root)
{
    settingsfile::applyText(root, "otaModelFilePath", "firmwareFilePath", m_w.path);
}
