#pragma once

#include "session/devicesession.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVector>

class DeviceSession;
class FileHeadBuilder;
class FileTransfer;
class QLabel;
class QLineEdit;
class QWidget;

// The firmware row of the "OTA" tab. "导入" first asks the device for the
// header of the firmware it runs (its version goes into every package made
// afterwards), then downloads the chosen production package. A chosen file
// without a header is an image as it comes from the build: it is turned into
// a production package, saved as a new file and put into the path field, so
// that the next "导入" downloads that.
class FirmwarePanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QWidget *dialogParent = nullptr;
        QLineEdit *path = nullptr; // firmwareUpdataFilePathlineEdit
        QLabel *error = nullptr;   // firmwareUpdataErrorLabel
    };

    FirmwarePanel(DeviceSession *session, FileHeadBuilder *heads, FileTransfer *transfer, const Widgets &w,
                  QObject *parent = nullptr);

    void browse();
    void pathEdited();
    // "导入": the header query; the download follows its answer.
    void download();
    // A production package from the file in the path field. Started by a
    // download whose file has no header.
    void makeProductionPackage();

    // The panel's part of the settings file.
    void saveTo(QJsonObject &root) const;
    void restoreFrom(const QJsonObject &root);

private:
    void headerAnswered(const QVector<uchar> &answer);

    DeviceSession *m_session;
    // The handlers of the reads this panel sends.
    AnswerHandlers m_answers{this};
    FileHeadBuilder *m_heads;
    FileTransfer *m_transfer;
    Widgets m_w;
    // The path taken at "导入": a later edit of the field does not change
    // what the outstanding header query downloads.
    QString m_firmwarePath;
    bool m_awaitingHeader = false;
};
