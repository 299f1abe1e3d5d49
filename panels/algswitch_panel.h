#pragma once

#include <QObject>
#include <QVector>

#include <functional>

#include "session/devicesession.h"

class QGroupBox;
class QWidget;
class SwitchButton;

// The seven algorithm switches with their interlocks, and the parameter-set
// buttons. The stage bytes live in the session, since the algorithm panels
// check them before they write.
class AlgSwitchPanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        // In stage order: bypass, FFT, HS, NR, WDRC, EQ, NLI.
        QVector<SwitchButton *> switches;
        QVector<QWidget *> labels;
        QGroupBox *paramSetGroup = nullptr; // groupBoxAlgArg
    };

    AlgSwitchPanel(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);

    // The reads of the panels whose values belong to a parameter set; asked
    // for after a set is chosen. Set by whoever knows those panels.
    void setReloadRequests(std::function<DeviceRequests()> reload) { m_reload = std::move(reload); }

    DeviceRequests switchReadRequests() const;
    // 1/0x12, followed by the channel count: a set may have its own.
    DeviceRequests paramSetReadRequests() const;

    void switchFlipped(SwitchButton *sw, bool checked);
    void paramSetClicked(QObject *button);

    void showStageBytes(control::StageBytes bytes);
    void showParamSet(uchar set);

private:
    DeviceSession *m_session;
    // The handlers of the reads this panel sends.
    AnswerHandlers m_answers{this};
    // The stage bytes the switches show: the device's, or what was just
    // asked of it until its read-back answers.
    control::StageBytes m_shown;
    Widgets m_w;
    std::function<DeviceRequests()> m_reload;
};
