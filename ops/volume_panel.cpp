/*
 * Drives the volume, mute and listening-mode controls and shows the device's answers in them. Each
 * change is one Control command followed by the matching read, staged in one batch, so the
 * read-back answer decides what the panel shows. A closed port or a refused send puts the touched
 * control back. A mute switch is flipped back; the mode radios are reset from m_modeRemembered,
 * which maps each button name to its checked state and is updated after every queued mode change.
 */
#include "app/mainwindow.h"
#include "ui_chearingaidvmainwindow.h"

#include "link/commands.h"
#include "link/serialwork.h"
#include "core/control_codec.h"
#include "widgets/switchbutton.h"

#include <QRadioButton>

namespace {
QString notConnectedText()
{
    return QStringLiteral("请先连接助听器");
}

// The mode radio buttons under groupBoxModeType, hidden ones included.
QList<QRadioButton *> modeButtons(Ui::CHearingAidvMainWindow *ui)
{
    QList<QRadioButton *> buttons;
    const auto children = ui->groupBoxModeType->findChildren<QRadioButton *>();
    for (QRadioButton *b : children) {
        // Only children whose names the codec maps to a mode number count, so other radio buttons
        // in the group box are ignored.
        if (ops::modeNumberOfButton(b->objectName()))
            buttons.append(b);
    }
    return buttons;
}
} // namespace

void CHearingAidvMainWindow::setupVolumePanel()
{
    connect(ui->channelLeftCtrlBtn, &QAbstractButton::clicked, this,
            &CHearingAidvMainWindow::slotVolumeChannelSelectClicked);
    connect(ui->channelRightCtrlBtn, &QAbstractButton::clicked, this,
            &CHearingAidvMainWindow::slotVolumeChannelSelectClicked);
    connect(ui->VolumeMuteLeftSwithBtn, &SwitchButton::checkedChanged, this,
            &CHearingAidvMainWindow::slotVolumeMuteSwithBtnClicked);
    connect(ui->VolumeMuteRightSwithBtn, &SwitchButton::checkedChanged, this,
            &CHearingAidvMainWindow::slotVolumeMuteSwithBtnClicked);

    // Mode 3 can be reported by the device but not chosen here.
    ui->modeTypeBtn_3->hide();
    ui->modeTypeBtn_0->setChecked(true);
    m_modeRemembered.clear();
    for (QRadioButton *b : modeButtons(ui)) {
        connect(b, &QAbstractButton::clicked, this, &CHearingAidvMainWindow::slotChangeModeTypeBtnClick);
        // The map starts from the initial checks: modeTypeBtn_0 is true, and every other mode
        // button has whatever state the form gave it.
        m_modeRemembered.insert(b->objectName(), b->isChecked());
    }
}

void CHearingAidvMainWindow::slotVolumeChannelSelectClicked()
{
    // At least one channel stays selected: if a click leaves both unchecked, the left one is
    // checked again.
    if (!ui->channelLeftCtrlBtn->isChecked() && !ui->channelRightCtrlBtn->isChecked())
        ui->channelLeftCtrlBtn->setChecked(true);
}

void CHearingAidvMainWindow::sendVolumeStep(uchar subCmd)
{
    const uchar mask = ops::channelMask(ui->channelLeftCtrlBtn->isChecked(), ui->channelRightCtrlBtn->isChecked());
    SerialWork::Batch batch(m_worker);
    // ReadVolume is queued only after the step itself was; its answer updates the level labels as
    // type 0.
    if (m_worker->sendCmd(cmd::Control, subCmd, QByteArray(1, char(mask))) == 0)
        m_worker->sendCmd(cmd::Control, cmd::control::ReadVolume);
}

void CHearingAidvMainWindow::on_VolumeAdd_clicked()
{
    sendVolumeStep(cmd::control::VolumeUp);
}

void CHearingAidvMainWindow::on_VolumeLessen_clicked()
{
    sendVolumeStep(cmd::control::VolumeDown);
}

void CHearingAidvMainWindow::slotVolumeMuteSwithBtnClicked(bool checked)
{
    auto *flipped = qobject_cast<SwitchButton *>(sender());
    // Nothing is sent on a closed port; the switch that sent the signal, if there is one, returns
    // to its previous state.
    if (!isPortOpen()) {
        if (flipped)
            flipped->setChecked(!checked);
        slotShowMsgBoxdialog(notConnectedText());
        return;
    }
    // The mask takes both switches as they are now, so one SetMute carries the flipped side's new
    // state and the other side's unchanged one.
    const uchar mask = ops::muteMask(ui->VolumeMuteLeftSwithBtn->isChecked(), ui->VolumeMuteRightSwithBtn->isChecked());
    SerialWork::Batch batch(m_worker);
    if (m_worker->sendCmd(cmd::Control, cmd::control::SetMute, QByteArray(1, char(mask))) == 0) {
        m_worker->sendCmd(cmd::Control, cmd::control::ReadMute);
    } else if (flipped) {
        // The port went away between the check and the send: the worker has
        // said so already; the switch must not claim a state never sent.
        flipped->setChecked(!checked);
    }
}

void CHearingAidvMainWindow::restoreRememberedMode()
{
    for (QRadioButton *b : modeButtons(ui)) {
        // Only buttons remembered as true are checked; a false or unknown name leaves its button
        // as it is.
        if (m_modeRemembered.value(b->objectName(), false))
            b->setChecked(true);
    }
}

void CHearingAidvMainWindow::slotChangeModeTypeBtnClick()
{
    auto *clicked = qobject_cast<QAbstractButton *>(sender());
    if (!clicked)
        return;
    if (!isPortOpen()) {
        restoreRememberedMode();
        slotShowMsgBoxdialog(notConnectedText());
        return;
    }
    const auto mode = ops::modeNumberOfButton(clicked->objectName());
    if (!mode)
        return;
    SerialWork::Batch batch(m_worker);
    // A refused send puts the radios back to the last queued mode, just as a closed port does
    // above.
    if (m_worker->sendCmd(cmd::Control, cmd::control::SetListeningMode, QByteArray(1, char(*mode))) != 0) {
        restoreRememberedMode();
        return;
    }
    m_worker->sendCmd(cmd::Control, cmd::control::ReadListeningMode);
    for (QRadioButton *b : modeButtons(ui)) {
        // The clicked button is remembered with its own check state and every other mode button
        // with the opposite. For example, a checked click stores true for it and false for all
        // others, the hidden mode 3 button included.
        const bool remembered = b == clicked ? clicked->isChecked() : !clicked->isChecked();
        m_modeRemembered.insert(b->objectName(), remembered);
    }
}

void CHearingAidvMainWindow::slotShowReadCurrCtrlCMDNum(uchar leftChannel, uchar rightChhanle, int nType)
{
    switch (nType) {
    case 0:
        ui->ReadCurrVolumeRightChannel->setText(ops::volumeText(rightChhanle));
        ui->ReadCurrVolumeLeftChannel->setText(ops::volumeText(leftChannel));
        break;
    case 1:
        // SwitchButton::setChecked does not emit checkedChanged: no mute
        // command goes back to the device.
        ui->VolumeMuteLeftSwithBtn->setChecked(ops::soundOnFromMuteBit(leftChannel));
        ui->VolumeMuteRightSwithBtn->setChecked(ops::soundOnFromMuteBit(rightChhanle));
        break;
    case 2:
        // Type 2 carries the parameter set number in leftChannel; rightChhanle is not used.
        showParamSet(leftChannel);
        break;
    case 3:
        // The button named by the mode prefix plus leftChannel is checked. So with leftChannel 3
        // the hidden mode 3 button is checked, and a number with no button changes nothing.
        // m_modeRemembered is not updated here.
        if (auto *b = ui->groupBoxModeType->findChild<QRadioButton *>(
                QStringLiteral("%1%2").arg(QLatin1String(ops::modeButtonPrefix())).arg(int(leftChannel))))
            b->setChecked(true);
        break;
    case 4:
        showStageBytes(leftChannel, rightChhanle);
        break;
    default:
        break;
    }
}
