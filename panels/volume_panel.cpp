/*
 * Drives the volume, mute and listening-mode controls through the DeviceSession. Each volume step,
 * mute switch or mode click becomes a control write followed by the matching read. The device's
 * reports then come back through HearingAid signals into the labels, switches and radio buttons.
 * Mode buttons are found by object name under the mode group, and m_modeRemembered holds their
 * checked states from the last accepted mode change so that a refused click can be undone. Mute
 * and mode actions check the port first and roll their widget back when nothing was sent.
 */
#include "volume_panel.h"

#include "panels/control_names.h"
#include "link/commands.h"
#include "link/routing.h"
#include "widgets/switchbutton.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace {
// Shared by the mute and mode handlers when the port is closed.
QString notConnectedText()
{
    return VolumePanel::tr("请先连接助听器");
}
} // namespace

VolumePanel::VolumePanel(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
{
    // Both ear buttons share one handler, which keeps at least one ear selected.
    for (QAbstractButton *ear : {m_w.leftEar, m_w.rightEar})
        connect(ear, &QAbstractButton::clicked, this, &VolumePanel::earSelectionClicked);
    for (SwitchButton *sw : {m_w.leftMute, m_w.rightMute}) {
        // The switch is captured so that muteSwitched knows which one to flip back when no command
        // goes out.
        connect(sw, &SwitchButton::checkedChanged, this, [this, sw](bool checked) { muteSwitched(sw, checked); });
    }

    // Mode 3 can be reported by the device but not chosen here.
    if (auto *three = m_w.modeGroup->findChild<QRadioButton *>(
            QStringLiteral("%1%2").arg(QLatin1String(control::modeButtonPrefix())).arg(3)))
        three->hide();
    // Mode 0 starts checked, if its button exists, so the remembered states below hold one checked
    // button before any device report.
    if (auto *zero = m_w.modeGroup->findChild<QRadioButton *>(
            QStringLiteral("%1%2").arg(QLatin1String(control::modeButtonPrefix())).arg(0)))
        zero->setChecked(true);
    // Seeds m_modeRemembered with the starting states, so a click refused before any accepted
    // change still returns to mode 0.
    for (QRadioButton *b : modeButtons()) {
        connect(b, &QAbstractButton::clicked, this, [this, b] { modeClicked(b); });
        m_modeRemembered.insert(b->objectName(), b->isChecked());
    }

    // The volume steps and mute switches mean something only while the
    // device is operated by keys; with a knob the group waits for keys again.
    m_w.volumeGroup->setEnabled(session->device()->volumeByKeys());
    // The reported bool goes straight to setEnabled, so keys enable the group and a knob disables
    // it.
    connect(session->device(), &HearingAid::volumeOperationReported, m_w.volumeGroup, &QWidget::setEnabled);

    // Whoever read them (a volume write on the configuration tab, a tone),
    // the device's facts have them.
    HearingAid *device = session->device();
    connect(device, &HearingAid::volumeReported, this, &VolumePanel::showVolume);
    connect(device, &HearingAid::muteReported, this, &VolumePanel::showMute);
    connect(device, &HearingAid::listeningModeReported, this, &VolumePanel::showMode);
}

// The caller submits these two reads; their answers arrive through volumeReported and
// muteReported, not as return values.
DeviceRequests VolumePanel::volumeReadRequests() const
{
    return {DeviceRequest(cmd::Control, control::ReadVolume), DeviceRequest(cmd::Control, control::ReadMute)};
}

DeviceRequests VolumePanel::modeReadRequests() const
{
    return {DeviceRequest(cmd::Control, control::ReadListeningMode)};
}

// Only radio buttons whose object name yields a mode number count, so any other radio button in
// the group is never remembered or restored.
QList<QRadioButton *> VolumePanel::modeButtons() const
{
    QList<QRadioButton *> buttons;
    const auto children = m_w.modeGroup->findChildren<QRadioButton *>();
    for (QRadioButton *b : children) {
        if (control::modeNumberOfButton(b->objectName()))
            buttons.append(b);
    }
    return buttons;
}

// Unchecking the last checked ear checks left again, so sendVolumeStep never builds a mask for no
// ear.
void VolumePanel::earSelectionClicked()
{
    if (!m_w.leftEar->isChecked() && !m_w.rightEar->isChecked())
        m_w.leftEar->setChecked(true);
}

// The mask is the one-byte payload and covers both ears at once. The ReadVolume that follows lets
// the labels show the new level through volumeReported.
void VolumePanel::sendVolumeStep(uchar subCmd)
{
    const uchar mask = control::channelMask(m_w.leftEar->isChecked(), m_w.rightEar->isChecked());
    m_session->submit({{cmd::Control, subCmd, QByteArray(1, char(mask))},
                       DeviceRequest(cmd::Control, control::ReadVolume)});
}

void VolumePanel::volumeUp()
{
    sendVolumeStep(control::VolumeUp);
}

void VolumePanel::volumeDown()
{
    sendVolumeStep(control::VolumeDown);
}

void VolumePanel::muteSwitched(SwitchButton *flipped, bool checked)
{
    // With the port closed, the switch is put back to its state before the click and only the
    // message is shown. The flip back does not re-enter this method.
    if (!m_session->isPortOpen()) {
        if (flipped)
            flipped->setChecked(!checked);
        m_session->showInformation(notConnectedText());
        return;
    }
    // The mask carries both switches, so one SetMute sets both ears, including the one not
    // touched. The ReadMute afterwards brings the device's state back through showMute.
    const uchar mask = control::muteMask(m_w.leftMute->isChecked(), m_w.rightMute->isChecked());
    if (m_session->submit({{cmd::Control, control::SetMute, QByteArray(1, char(mask))},
                           DeviceRequest(cmd::Control, control::ReadMute)})
            != 0
        && flipped) {
        // The port went away between the check and the send: the worker has
        // said so already; the switch must not claim a state never sent.
        flipped->setChecked(!checked);
    }
}

// This only checks buttons and relies on the radio buttons' exclusivity to clear the one that was
// clicked.
void VolumePanel::restoreRememberedMode()
{
    for (QRadioButton *b : modeButtons()) {
        if (m_modeRemembered.value(b->objectName(), false))
            b->setChecked(true);
    }
}

// A null button does nothing. A closed port or a failed submit restores the remembered mode. Only
// a submit that returns 0 updates m_modeRemembered.
void VolumePanel::modeClicked(QAbstractButton *clicked)
{
    if (!clicked)
        return;
    if (!m_session->isPortOpen()) {
        restoreRememberedMode();
        m_session->showInformation(notConnectedText());
        return;
    }
    const auto mode = control::modeNumberOfButton(clicked->objectName());
    if (!mode)
        return;
    if (m_session->submit({{cmd::Control, control::SetListeningMode, QByteArray(1, char(*mode))},
                           DeviceRequest(cmd::Control, control::ReadListeningMode)})
        != 0) {
        restoreRememberedMode();
        return;
    }
    for (QRadioButton *b : modeButtons()) {
        // For example, after a click on mode 2, which is now checked, mode 2 is stored as true and
        // every other mode button as false, so a later refusal re-checks mode 2.
        const bool remembered = b == clicked ? clicked->isChecked() : !clicked->isChecked();
        m_modeRemembered.insert(b->objectName(), remembered);
    }
}

// Both labels are replaced from one report, and nothing is sent.
void VolumePanel::showVolume(uchar left, uchar right)
{
    m_w.rightVolume->setText(control::volumeText(right));
    m_w.leftVolume->setText(control::volumeText(left));
}

void VolumePanel::showMute(uchar leftBit, uchar rightBit)
{
    // SwitchButton::setChecked does not emit checkedChanged: no mute command
    // goes back to the device.
    m_w.leftMute->setChecked(control::soundOnFromMuteBit(leftBit));
    m_w.rightMute->setChecked(control::soundOnFromMuteBit(rightBit));
}

// A reported number with no button changes nothing, while the hidden mode 3 button is still
// checked. m_modeRemembered is not updated here, so a later refused click returns to the last
// accepted change, not to this report.
void VolumePanel::showMode(uchar mode)
{
    if (auto *b = m_w.modeGroup->findChild<QRadioButton *>(
            QStringLiteral("%1%2").arg(QLatin1String(control::modeButtonPrefix())).arg(int(mode))))
        b->setChecked(true);
}
