#pragma once

#include "core/control_codec.h"
#include "core/firmware.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

#include <optional>

// What the program knows of the connected hearing aid, learned from the
// answers that carry its facts: the WDRC channel count, the number of
// parameter sets, the stage bytes, how its volume is operated, the firmware
// it runs and the headers of the files it holds, and whether it knows audio
// compensation. It decodes those answers itself, whoever asked for them, and
// says what changed with one signal per fact. Panels and the station tool
// read facts here; nobody else sets them. No widgets.
class HearingAid : public QObject
{
    Q_OBJECT
public:
    explicit HearingAid(QObject *parent = nullptr);

    // WDRC channel count the device runs with; 4 until it says otherwise,
    // the full count when it refuses to say.
    int channelCount() const { return m_channelCount; }
    // Number of parameter sets the device reported (0 until it does).
    int paramSetCount() const { return m_paramSetCount; }
    control::StageBytes stageBytes() const { return m_stages; }
    bool stageOn(control::Stage stage) const { return m_stages.isOn(stage); }
    // By keys (true, also until it has said anything) or by the rotary knob,
    // which leaves the console's volume steps and mute switches without
    // meaning.
    bool volumeByKeys() const { return m_volumeByKeys; }
    // From the firmware header the device last sent ("" without one).
    QString firmwareVersion() const { return m_firmwareVersion; }
    // The header of a file the device holds, as it last said: `kind` is a
    // filehead kind, `mode` 1 ... 4 for a mode file. Nothing until asked;
    // a HeaderAnswer without ok when it holds none.
    std::optional<fw::HeaderAnswer> storedHeader(int kind, int mode = 0) const;
    // The device answered "not supported" to audio compensation.
    bool audioCompensationUnsupported() const { return m_audioUnsupported; }
    // Volume steps and mute bits per ear and the listening mode, as last
    // reported (0 until then).
    uchar volumeLeft() const { return m_volume[0]; }
    uchar volumeRight() const { return m_volume[1]; }
    uchar listeningMode() const { return m_mode; }

    // Every fact back to what is assumed of a device not heard yet (a port
    // opened anew).
    void reset();
    // An accepted answer with result 0 to (group, subCmd); `request` is the
    // payload of the frame it answers.
    void takeAnswer(uchar group, uchar subCmd, const QByteArray &request, const QVector<uchar> &payload);
    // The result code of every accepted answer.
    void takeResult(uchar group, uchar subCmd, uchar result);

signals:
    void channelCountChanged(int count);
    // The device refused the channel-count query: it runs the full count.
    void channelCountDefaulted();
    // Every report of the channel count, changed or not, with the count as
    // the device said it (perhaps one without rows in the console).
    void channelCountReported(int count);
    // Every report, changed or not.
    void paramSetCountChanged(int count);
    void stageBytesChanged(control::StageBytes bytes);
    void volumeOperationReported(bool keys);
    void firmwareVersionChanged(const QString &version);
    void storedHeaderChanged(int kind, int mode);
    void audioCompensationUnsupportedChanged(bool unsupported);
    // Every report, changed or not: the volume steps, the mute bits (1 =
    // muted) per ear, the listening mode.
    void volumeReported(uchar left, uchar right);
    void muteReported(uchar left, uchar right);
    void listeningModeReported(uchar mode);

private:
    void setChannelCount(int n);
    static int headerKey(int kind, int mode) { return kind << 8 | mode; }

    int m_channelCount = 4;
    int m_paramSetCount = 0;
    control::StageBytes m_stages;
    bool m_volumeByKeys = true;
    QString m_firmwareVersion;
    QHash<int, fw::HeaderAnswer> m_headers;
    bool m_audioUnsupported = false;
    uchar m_volume[2] = {0, 0};
    uchar m_mute[2] = {0, 0};
    uchar m_mode = 0;
};

Q_DECLARE_METATYPE(control::StageBytes)
