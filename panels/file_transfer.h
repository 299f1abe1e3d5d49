#pragma once

#include "core/transfer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

class DeviceSession;
class QWidget;

// Moves parameter files between the console and the hearing aid: a download
// sends the start frame with the file's header, then the body in chunks; a
// read-back asks for the device's header, then for the body chunk by chunk,
// and writes the file only when it is whole and matches that header. Shared
// by the file panels (configuration, modes, firmware); no widgets of its own.
class FileTransfer : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QWidget *dialogParent = nullptr;
    };

    FileTransfer(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);

    // Checks the file, for a mode file also against the device's channel
    // count (offering to update it), and queues the start frame, the chunks
    // and the channel-count query. 0 when queued, -1 otherwise (said why).
    int downloadParamFile(int kind, uchar modeIndex, uchar cmdGroup, uchar startSub, uchar dataSub,
                          const QString &path);

    // Reads the device's file into the session's last file, which the caller
    // has chosen. 0 when the start request was queued, -1 otherwise.
    int startReadBack(uchar index, uchar cmdGroup, uchar startSub, uchar dataSub);

    // True, with a message, while the frames of another transfer are queued.
    bool refuseWhileRunning();

signals:
    // The channel-count update wrote the file for mode `modeIndex` anew at `path`.
    void modeFileUpdated(int modeIndex, const QString &path);

private:
    bool checkModeChannels(uchar modeIndex, const QString &name, QByteArray &header, QByteArray &body);
    void readBackStarted(uchar startSub, const QVector<uchar> &answer);
    void readBackData(uchar dataSub, const QVector<uchar> &answer);
    void finishReadBack();
    void abandonReadBack(const QString &why);

    DeviceSession *m_session;
    Widgets m_w;

    // The read-back under way; its file appears only when it ends well.
    struct ReadBack
    {
        bool active = false;
        bool started = false; // the device has announced the header
        uchar kind = 0;
        uchar group = 0;
        uchar startSub = 0;
        uchar dataSub = 0;
        QString name;   // in messages: "配置", "模式1" ...
        QString target; // where the file goes
        QByteArray header;
        xfer::ReadBackBody body;
    };
    ReadBack m_readBack;
};
