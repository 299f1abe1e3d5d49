#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include "session/devicesession.h"

class QAbstractButton;
class QGroupBox;
class QLabel;
class QRadioButton;
class SwitchButton;

// Volume steps per ear, mute per ear, and the listening mode.
class VolumePanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QGroupBox *volumeGroup = nullptr; // groupBox_Volume
        QAbstractButton *leftEar = nullptr;  // channelLeftCtrlBtn
        QAbstractButton *rightEar = nullptr; // channelRightCtrlBtn
        QLabel *leftVolume = nullptr;        // ReadCurrVolumeLeftChannel
        QLabel *rightVolume = nullptr;       // ReadCurrVolumeRightChannel
        SwitchButton *leftMute = nullptr;    // VolumeMuteLeftSwithBtn
        SwitchButton *rightMute = nullptr;   // VolumeMuteRightSwithBtn
        QGroupBox *modeGroup = nullptr;      // groupBoxModeType
    };

    VolumePanel(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);

    DeviceRequests volumeReadRequests() const; // volume, then mute
    DeviceRequests modeReadRequests() const;

    void volumeUp();
    void volumeDown();
    void earSelectionClicked();
    void muteSwitched(SwitchButton *flipped, bool checked);
    void modeClicked(QAbstractButton *clicked);

    // Answers of the control reads.
    void showVolume(uchar left, uchar right);
    void showMute(uchar leftBit, uchar rightBit);
    void showMode(uchar mode);

private:
    void sendVolumeStep(uchar subCmd);
    void restoreRememberedMode();
    QList<QRadioButton *> modeButtons() const;

    DeviceSession *m_session;

    Widgets m_w;
    // Mode button object name -> checked when a mode change was last accepted.
    QHash<QString, bool> m_modeRemembered;
};
