#pragma once

#include <QObject>

#include <functional>
#include <optional>

#include "core/config_codec.h"
#include "link/commands.h"
#include "session/devicesession.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The device configuration of the "配置" tab: how the volume is operated,
// pickup and playback gains, audio compensation and the number of parameter
// sets, read and written group by group or all at once. The component models
// of the same tab are their own panel; read all and write all take their part
// through setModelPart.
class ConfigPanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QRadioButton *keyMode = nullptr;        // VolumeKeyModeRadioBtn
        QRadioButton *knobMode = nullptr;       // VolumeKnobModeRadioBtn
        QComboBox *keyLevels = nullptr;         // VolumeKeyStallNumComBox
        QComboBox *keyStep = nullptr;           // VolumeKeyStepComBox
        QComboBox *keyWrap = nullptr;           // VolumeKeyCyCleComBox
        QLabel *keyRange = nullptr;             // VolumeKeyModeShowRangeLabel
        QComboBox *knobRange = nullptr;         // VolumeKnobRangeComBox
        QComboBox *knobDirection = nullptr;     // VolumeKnobDirectionComBox
        QLineEdit *pickupLeftDigital = nullptr;   // pickupLeftChannelDGAEdit
        QLineEdit *pickupLeftAnalogue = nullptr;  // pickupLeftChannelPGAEdit
        QLineEdit *pickupRightDigital = nullptr;  // pickupRightChannelDGAEdit
        QLineEdit *pickupRightAnalogue = nullptr; // pickupRightChannelPGAEdit
        QLabel *pickupResult = nullptr;           // pickupArgShowErrorLabel
        QLineEdit *playbackLeft = nullptr;        // playbackArgLeftChannelDGAEdilt
        QLineEdit *playbackRight = nullptr;       // playbackArgRightChannelDGAEdilt
        QLabel *playbackResult = nullptr;         // playBackArgShowErrorLabel
        QComboBox *preGainLeft = nullptr;       // LeftChannelPreGainBox
        QComboBox *preGainRight = nullptr;      // RightChannelPreGainBox
        QComboBox *lowCut = nullptr;            // cbCutLowFreq
        QComboBox *paramSetCount = nullptr;     // AlgArgCountBox
    };

    // The component models' share of read all and write all. `write` returns
    // nothing and sets the message when the models cannot be written.
    struct ModelPart
    {
        std::function<DeviceRequests()> read;
        std::function<DeviceRequests(QString *error)> write;
    };

    ConfigPanel(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);
    void setModelPart(ModelPart part) { m_models = std::move(part); }


    // ---- values on the tab ----
    cfg::Volume volumeFromPanel() const;
    // Nothing while a gain field is empty or holds no valid gain.
    std::optional<cfg::Pickup> pickupFromPanel() const;
    std::optional<cfg::Playback> playbackFromPanel() const;
    cfg::AudioCompensation audioFromPanel() const;
    int paramSetCountFromPanel() const;
    // Everything but the models; nothing, with the message the technician
    // sees, while a gain is missing (playback checked first, as the
    // configuration file does).
    std::optional<cfg::Values> valuesFromPanel(QString *error = nullptr) const;
    // Puts values on the tab (a configuration file); sends nothing.
    void showValues(const cfg::Values &v);

    // ---- requests ----
    DeviceRequests volumeReadRequests() const;
    // Operation, then the chosen operation's settings, then the volume.
    DeviceRequests volumeWriteRequests() const;
    // Volume, pickup, playback, models, parameter-set count, audio
    // compensation: what start-up and a configuration download end with.
    DeviceRequests readAllRequests() const;
    // The read of one of the tab's configuration commands (group 0), with
    // the handler that shows its answer.
    DeviceRequest readRequest(uchar sub) const { return m_answers.request(cmd::Config, sub); }

    // ---- actions ----
    int readVolume();
    void writeVolume();
    int readPickup();
    void writePickup();
    int readPlayback();
    void writePlayback();
    int readParamSetCount();
    void writeParamSetCount();
    int readAll();
    void writeAll();
    void updateRangeLabel();
    void pickupEdited();
    void playbackEdited();

    // ---- answers (whole payload, result code first; false when too short) ----
    bool showVolumeOperation(const QVector<uchar> &answer);
    bool showVolumeKey(const QVector<uchar> &answer);
    bool showKnob(const QVector<uchar> &answer);
    bool showPickup(const QVector<uchar> &answer);
    bool showPlayback(const QVector<uchar> &answer);
    bool showParamSetCount(const QVector<uchar> &answer);
    bool showAudioCompensation(const QVector<uchar> &answer);

private:
    void showVolume(const cfg::Volume &v);
    void showPickupValues(const cfg::Pickup &p);
    void showPlaybackValues(const cfg::Playback &p);
    void showAudioValues(const cfg::AudioCompensation &a);
    // Input errors that stop a write before anything is sent; empty if none.
    QString pickupError() const;
    QString playbackError() const;

    DeviceSession *m_session;
    // The handlers of the reads this panel sends.
    AnswerHandlers m_answers{this};
    Widgets m_w;
    ModelPart m_models;

};
