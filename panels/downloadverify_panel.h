#pragma once

#include <QJsonObject>
#include <QObject>

class FileTransfer;
class QCheckBox;

// "下载后回读校验" on the "OTA" tab: while it is checked, every configuration
// or mode download that runs to its end is read back and compared with the
// file sent (FileTransfer::startVerify, the station tool's --verify); the
// status strip says in green that they match, or in red what differs.
class DownloadVerifyPanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QCheckBox *box = nullptr; // verifyAfterDownloadBox
    };

    DownloadVerifyPanel(FileTransfer *transfer, const Widgets &w, QObject *parent = nullptr);

    // The panel's part of the settings file.
    void saveTo(QJsonObject &root) const;
    void restoreFrom(const QJsonObject &root);

private:
    FileTransfer *m_transfer;
    Widgets m_w;
};
