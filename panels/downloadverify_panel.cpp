/*
 * Keeps FileTransfer's verify-after-download flag equal to the check box and stores the box in the
 * settings file under "otaModelFilePath".
 */
#include "downloadverify_panel.h"

#include "panels/panel_settings.h"
#include "session/file_transfer.h"

#include <QCheckBox>

DownloadVerifyPanel::DownloadVerifyPanel(FileTransfer *transfer, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_transfer(transfer)
    , m_w(w)
{
    // toggled fires only on a change, so the box's starting state is passed on once here.
    m_transfer->setVerifyAfterDownload(m_w.box->isChecked());
    connect(m_w.box, &QCheckBox::toggled, m_transfer, &FileTransfer::setVerifyAfterDownload);
}

void DownloadVerifyPanel::saveTo(QJsonObject &root) const
{
    settingsfile::putChecked(root, "otaModelFilePath", "verifyAfterDownload", m_w.box);
}

void DownloadVerifyPanel::restoreFrom(const QJsonObject &root)
{
    settingsfile::applyChecked(root, "otaModelFilePath", "verifyAfterDownload", m_w.box);
}
