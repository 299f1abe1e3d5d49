// The window's fixed slot names, each forwarding to the panel that does the
// work. The form connects the on_<object>_<signal> slots by name; the other
// slots are the names the rest of the system knows the window by.
#include "mainwindow.h"
#include "ui_chearingaidvmainwindow.h"

#include "link/commands.h"
#include "link/routing.h"
#include "panels/access_panel.h"
#include "panels/algswitch_panel.h"
#include "panels/config_panel.h"
#include "panels/configfile_panel.h"
#include "panels/eq_panel.h"
#include "panels/filehead_builder.h"
#include "panels/firmware_panel.h"
#include "panels/modefiles_panel.h"
#include "panels/flash_panel.h"
#include "panels/linktrace_panel.h"
#include "panels/model_panel.h"
#include "panels/nrnli_panel.h"
#include "panels/ota_image_panel.h"
#include "panels/puretone_panel.h"
#include "panels/serialport_panel.h"
#include "panels/statusstrip_panel.h"
#include "panels/version_dialog.h"
#include "panels/volume_panel.h"
#include "panels/wdrc_panel.h"
#include "session/devicesession.h"
#include "widgets/switchbutton.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QUrl>

namespace {
// The name starts with a slash because it is appended straight to
// QCoreApplication::applicationDirPath(), which ends without a separator. It is decoded with
// QString::fromUtf8 where it is used, so the source must hold these characters as UTF-8 bytes.
const char kUserGuideName[] = "/Korvex助听器控制台使用说明.pdf";
}

// ---- status strip and link ----
void CHearingAidvMainWindow::slotShowMsgBox(const QString &text) { m_strip->showError(text); }
// Same text path as slotShowMsgBox, but it goes to showInformation rather than showError, so the
// caller picks the presentation by which slot name it invokes.
void CHearingAidvMainWindow::slotShowMsgBoxdialog(const QString &text) { m_strip->showInformation(text); }
void CHearingAidvMainWindow::slotShowMsgDevStatus(const QString &text) { m_strip->showDeviceStatus(text); }
void CHearingAidvMainWindow::slotStausBarNoOper() { m_strip->showWaiting(); }
void CHearingAidvMainWindow::slotAllCmdFinshed() { m_strip->showSuccess(); }
// Both numbers pass through unchanged. How size accumulates and which bar nBarType selects are
// decided inside the status strip.
void CHearingAidvMainWindow::slotCmdWriteFinshed(int size, int nBarType) { m_strip->addProgress(size, nBarType); }
// The window emits the session's own signal for it. Signals are public from Qt 5 on, so this is
// allowed, and every listener connected to the session sees the change as though the session had
// raised it.
void CHearingAidvMainWindow::slotSerialPortStateChanged(bool state) { emit m_session->portStateChanged(state); }
// Only an open port is forwarded. A false isOpen is dropped here, so a closing port reaches
// listeners only through slotSerialPortStateChanged.
void CHearingAidvMainWindow::slotInitUiData(bool isOpen) { if (isOpen) emit m_session->portOpened(); }
// Reports only: the worker arms and stops its response timer itself, in its
// own thread, so a busy window can no longer delay a time-out.
void CHearingAidvMainWindow::slotStartTimer() {}
void CHearingAidvMainWindow::slotStopTimer() {}
// The three answer bytes go to the session unchanged. The session decides which pending request
// they settle.
void CHearingAidvMainWindow::slotShowAnswerResult(uchar cmd, uchar subCmd, uchar result) { m_session->handleAnswerResult(cmd, subCmd, result); }

// ---- parameter files ----
void CHearingAidvMainWindow::slotSaveFileHeadInfo(int type, QString FileVersion, QString FileCode) { m_fileHeads->saveFileHeadInfo(type, FileVersion, FileCode); }

// The read type of signalShowUpdateCmdReadData names a subcommand of group 3.
void CHearingAidvMainWindow::slotShowUpdataCmdReadData(int nReadType, const QVector<uchar> &boyData)
{
    // The lookup comes back empty for a read type the update table does not map, and such an
    // answer is dropped with no message. A mapped type goes to deliverAnswer under the update
    // group, with the body untouched.
    if (const auto sub = routing::subCommandOf(routing::Target::UpdateRead, nReadType))
        m_session->deliverAnswer(cmd::Update, *sub, boyData);
}

// ---- serial-port page ----
void CHearingAidvMainWindow::slotSerialNameBoxRefresh() { m_serialPort->refreshPorts(); }
// The form's refresh button and the older slotSerialNameBoxRefresh name end in the same
// refreshPorts call, so the two cannot drift apart.
void CHearingAidvMainWindow::on_RestoreSerialBtn_clicked() { m_serialPort->refreshPorts(); }
void CHearingAidvMainWindow::on_SerialPortOpenBtn_clicked() { m_serialPort->open(); }
void CHearingAidvMainWindow::on_SerialPortCloseBtn_clicked() { m_serialPort->close(); }

void CHearingAidvMainWindow::on_tabWidget_currentChanged(int index)
{
    // QHash::value returns a null QPointer for a page with no entry. A stored QPointer also turns
    // null once its widget is destroyed. In both cases nothing is focused and Qt's own focus
    // choice stands. An index of -1, sent when the last tab goes, yields a null page and likewise
    // finds nothing.
    if (QWidget *target = m_pageFocus.value(ui->tabWidget->widget(index)))
        target->setFocus();
}

void CHearingAidvMainWindow::on_userGuiBtn_clicked()
{
    // The guide is opened by whatever the desktop uses for PDF files. A
    // station may have none (no viewer, no xdg-open): the request then fails
    // and the path is all the technician can be given. Even when the request
    // is taken, the viewer may still fail out of sight, so the path is
    // named either way.
    const QString path = QCoreApplication::applicationDirPath() + QString::fromUtf8(kUserGuideName);
    // Native separators are only for the path shown to the technician. The URL itself is built
    // from the forward-slash path that applicationDirPath() returns.
    const QString guide = QDir::toNativeSeparators(path);
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        m_strip->showSuccess(tr("正在打开使用说明：%1").arg(guide));
    else
        m_strip->showError(tr("未能打开使用说明，请用PDF阅读器打开：%1").arg(guide));
}

// ---- control answers, by the show type of signalShowVolumeCurrNum ----
void CHearingAidvMainWindow::slotShowReadCurrCtrlCMDNum(uchar leftChannel, uchar rightChhanle, int nType)
{
    // nType picks both the panel and how many bytes matter. Types 2 and 3 use only leftChannel and
    // ignore the right byte. Type 4 packs both bytes, left first, into one list for the stage
    // display. Any type outside 0 to 4 is ignored.
    switch (nType) {
    case 0: m_volume->showVolume(leftChannel, rightChhanle); break;
    case 1: m_volume->showMute(leftChannel, rightChhanle); break;
    case 2: m_algSwitch->showParamSet(leftChannel); break;
    case 3: m_volume->showMode(leftChannel); break;
    case 4: m_algSwitch->showStageBytes({leftChannel, rightChhanle}); break;
    default: break;
    }
}

// Kinds 0 and 1: permission obtained or cleared. Kinds 2 to 4 carry flash
// read data and the verify result for the flash page.
void CHearingAidvMainWindow::slotFlashDataUpdata(const QString &text, int type)
{
    // Any type of 1 or less, negative values included, goes to the access panel. Every type above
    // 1 goes to the flash page, which receives the type and tells read data from a verify result
    // by it.
    if (type <= 1)
        m_access->showPermissionResult(type);
    else
        m_flash->showFlashData(text, type);
}

// ---- volume, mute, listening mode ----
void CHearingAidvMainWindow::on_VolumeAdd_clicked() { m_volume->volumeUp(); }
void CHearingAidvMainWindow::on_VolumeLessen_clicked() { m_volume->volumeDown(); }
void CHearingAidvMainWindow::slotVolumeChannelSelectClicked() { m_volume->earSelectionClicked(); }
// The panel is given the widget that emitted, so one slot can serve several switch buttons. When
// the slot is called by name rather than through a signal, sender() is null and so is the cast.
void CHearingAidvMainWindow::slotVolumeMuteSwithBtnClicked(bool checked) { m_volume->muteSwitched(qobject_cast<SwitchButton *>(sender()), checked); }
// If the sender is not a QAbstractButton, qobject_cast yields null, and the panel gets null rather
// than a wrong pointer.
void CHearingAidvMainWindow::slotChangeModeTypeBtnClick() { m_volume->modeClicked(qobject_cast<QAbstractButton *>(sender())); }

// ---- algorithm switches and parameter sets ----
void CHearingAidvMainWindow::slotAlgSwitchBtnClicked(bool checked) { m_algSwitch->switchFlipped(qobject_cast<SwitchButton *>(sender()), checked); }
// Unlike the other sender-based slots, this passes the raw sender() with no cast. The
// parameter-set panel takes the QObject itself.
void CHearingAidvMainWindow::slotChangeAlgArgBtnClick() { m_algSwitch->paramSetClicked(sender()); }

// ---- passwords ----
void CHearingAidvMainWindow::on_getInitPasswordBt_clicked() { m_access->setInitialPassword(); }
void CHearingAidvMainWindow::on_getPermissionBt_clicked() { m_access->obtainPermission(); }
void CHearingAidvMainWindow::on_changePasswdBt_clicked() { m_access->changePassword(); }
void CHearingAidvMainWindow::on_clearPasswdBt_clicked() { m_access->clearPassword(); }
// The new text is dropped. Each of these edit slots only tells the panel which field changed, and
// the panel reads the field itself.
void CHearingAidvMainWindow::on_InitPasswordEdit_textChanged(const QString &) { m_access->initPasswordEdited(); }
void CHearingAidvMainWindow::on_permPasswdLE_textChanged(const QString &) { m_access->permPasswordEdited(); }
void CHearingAidvMainWindow::on_changeOldpaswdLE_textChanged(const QString &) { m_access->changePasswordEdited(); }
void CHearingAidvMainWindow::on_clearPaswdLE_textChanged(const QString &) { m_access->clearPasswordEdited(); }

// ---- pure tone ----
void CHearingAidvMainWindow::on_voiceCtrlBt_clicked() { m_pureTone->play(); }
// Only the sound-pressure field reports edits. The pure-tone panel rereads it when notified.
void CHearingAidvMainWindow::on_soundPresLE_textChanged(const QString &) { m_pureTone->fieldEdited(); }

// ---- WDRC ----
void CHearingAidvMainWindow::on_WDRCReadArgTogether_clicked() { m_wdrc->readAll(); }
void CHearingAidvMainWindow::on_WDRCwriteArgTogether_clicked() { m_wdrc->writeAll(); }
void CHearingAidvMainWindow::on_WDRCReadArg_clicked() { m_wdrc->readSeparate(); }
void CHearingAidvMainWindow::on_WDRCwriteArg_clicked() { m_wdrc->writeSeparate(); }
void CHearingAidvMainWindow::on_WDRCATLineEdit_textChanged(const QString &) { m_wdrc->timeEdited(); }
void CHearingAidvMainWindow::slotShowChannelCountDefault() { m_wdrc->showChannelCountDefault(); }
// The combo's text, not its index, is forwarded. The panel parses the channel count out of that
// text.
void CHearingAidvMainWindow::on_WDRCChannelCounBox_currentTextChanged(const QString &arg1) { m_wdrc->channelCountChanged(arg1); }
void CHearingAidvMainWindow::slotWDRCSigalClicked() { m_wdrc->channelClicked(); }
void CHearingAidvMainWindow::slotIsSelectAllCheckBox(bool isChecked) { m_wdrc->selectAll(isChecked); }
// Each synchronised combo reports itself through sender(), so the panel can copy the chosen index
// to the matching combos of the other channel rows.
void CHearingAidvMainWindow::slotSetWDRCComBoxIndexSynchronization(int value) { m_wdrc->comboSynchronised(qobject_cast<QComboBox *>(sender()), value); }
// Same pattern for the ratio spin boxes. The value is a double, and the emitting box identifies
// the row.
void CHearingAidvMainWindow::slotSetWDRCSpinBoxValueSynchronization(double value) { m_wdrc->crSynchronised(qobject_cast<QDoubleSpinBox *>(sender()), value); }
// activated fires only on a user's choice, not when code calls setCurrentIndex. Filling the band
// combo programmatically therefore does not pick a channel.
void CHearingAidvMainWindow::on_FrequencyBandCoBoxFirst_activated(int index) { m_wdrc->channelPicked(index); }

// ---- EQ ----
void CHearingAidvMainWindow::on_EQArgRead64ChannelBtn_clicked() { m_eq->read(); }
void CHearingAidvMainWindow::on_EQArgWrite64ChannelBtn_clicked() { m_eq->write(); }
// The moved slider is passed along with its new value, so the EQ panel can tell which band changed
// without one slot per band.
void CHearingAidvMainWindow::slotSetEqSliderPosSynchronization(int newValue) { m_eq->sliderMoved(qobject_cast<QSlider *>(sender()), newValue); }
void CHearingAidvMainWindow::slotEqSigalClicked() { m_eq->bandClicked(); }
void CHearingAidvMainWindow::slotEQArgIsSelectAllCheckBox(bool isChecked) { m_eq->selectAll(isChecked); }

// ---- NR and NLI ----
void CHearingAidvMainWindow::on_NoiseHorizontalSlider_valueChanged(int value) { m_nrNli->nrAmountChanged(value); }
void CHearingAidvMainWindow::on_NRARGReadBtn_clicked() { m_nrNli->readNr(); }
void CHearingAidvMainWindow::on_NRARGWriteBtn_clicked() { m_nrNli->writeNr(); }
void CHearingAidvMainWindow::on_NRNLIDataReadBtn_clicked() { m_nrNli->readNli(); }
void CHearingAidvMainWindow::on_NRNLIDataWriteBtn_clicked() { m_nrNli->writeNli(); }
void CHearingAidvMainWindow::on_NRNLICalibrationLeftLineEdit_textChanged(const QString &) { m_nrNli->calibrationEdited(); }

// The read type of signalShowAlgCmdReadData names a subcommand of group 2;
// the answer goes to whoever handles that command.
void CHearingAidvMainWindow::slotShowAlgeriaCmdReadData(int nReadType, const QVector<uchar> &boyData)
{
    // Same routing as the update read, against the algorithm table. An unmapped read type is
    // dropped silently.
    if (const auto sub = routing::subCommandOf(routing::Target::AlgRead, nReadType))
        m_session->deliverAnswer(cmd::Algorithm, *sub, boyData);
}

// ---- mode files ----
void CHearingAidvMainWindow::on_AlgUIDataToFileBtn_clicked() { m_modeFiles->generate(); }
void CHearingAidvMainWindow::on_AlgFileDataToUiBtn_clicked() { m_modeFiles->preview(); }
// The row-count combo sends its text. The mode-file panel turns it into how many of the four rows
// are shown.
void CHearingAidvMainWindow::on_exportArgCountBox_currentTextChanged(const QString &arg1) { m_modeFiles->rowCountChanged(arg1); }
// Rows are numbered from 1 to 4 here, matching the object-name suffixes. The panel receives that
// same number for browse, path edits, read-back and download.
void CHearingAidvMainWindow::on_AlgArgUpdataBrowesFileBtn_1_clicked() { m_modeFiles->browse(1); }
void CHearingAidvMainWindow::on_AlgArgUpdataBrowesFileBtn_2_clicked() { m_modeFiles->browse(2); }
void CHearingAidvMainWindow::on_AlgArgUpdataBrowesFileBtn_3_clicked() { m_modeFiles->browse(3); }
void CHearingAidvMainWindow::on_AlgArgUpdataBrowesFileBtn_4_clicked() { m_modeFiles->browse(4); }
void CHearingAidvMainWindow::on_AlgArgUpdataFilePathlineEdit_1_textChanged(const QString &) { m_modeFiles->pathEdited(1); }
void CHearingAidvMainWindow::on_AlgArgUpdataFilePathlineEdit_2_textChanged(const QString &) { m_modeFiles->pathEdited(2); }
void CHearingAidvMainWindow::on_AlgArgUpdataFilePathlineEdit_3_textChanged(const QString &) { m_modeFiles->pathEdited(3); }
void CHearingAidvMainWindow::on_AlgArgUpdataFilePathlineEdit_4_textChanged(const QString &) { m_modeFiles->pathEdited(4); }
void CHearingAidvMainWindow::on_AlgArgUpdataReadBtn_1_clicked() { m_modeFiles->readBack(1); }
void CHearingAidvMainWindow::on_AlgArgUpdataReadBtn_2_clicked() { m_modeFiles->readBack(2); }
void CHearingAidvMainWindow::on_AlgArgUpdataReadBtn_3_clicked() { m_modeFiles->readBack(3); }
void CHearingAidvMainWindow::on_AlgArgUpdataReadBtn_4_clicked() { m_modeFiles->readBack(4); }
void CHearingAidvMainWindow::on_AlgArgUpdataWriteBtn_1_clicked() { m_modeFiles->download(1); }
void CHearingAidvMainWindow::on_AlgArgUpdataWriteBtn_2_clicked() { m_modeFiles->download(2); }
void CHearingAidvMainWindow::on_AlgArgUpdataWriteBtn_3_clicked() { m_modeFiles->download(3); }
void CHearingAidvMainWindow::on_AlgArgUpdataWriteBtn_4_clicked() { m_modeFiles->download(4); }
// ---- configuration tab ----
void CHearingAidvMainWindow::on_VolumeReadDataBtn_clicked() { m_config->readVolume(); }
void CHearingAidvMainWindow::on_VolumeWirteDataBtn_clicked() { m_config->writeVolume(); }
// The activated index is ignored by both combos. The panel recomputes one range label from the
// current state of both boxes, so either change gives the same result.
void CHearingAidvMainWindow::on_VolumeKeyStallNumComBox_activated(int) { m_config->updateRangeLabel(); }
void CHearingAidvMainWindow::on_VolumeKeyStepComBox_activated(int) { m_config->updateRangeLabel(); }
void CHearingAidvMainWindow::on_pickupArgReadDataBtn_clicked() { m_config->readPickup(); }
void CHearingAidvMainWindow::on_pickupArgWriteDataBtn_clicked() { m_config->writePickup(); }
void CHearingAidvMainWindow::on_playbackArgReadDataBtn_clicked() { m_config->readPlayback(); }
void CHearingAidvMainWindow::on_playbackArgWriteDataBtn_clicked() { m_config->writePlayback(); }
void CHearingAidvMainWindow::on_AlgArgCountReadBtn_clicked() { m_config->readParamSetCount(); }
void CHearingAidvMainWindow::on_AlgArgCountWriteBtn_clicked() { m_config->writeParamSetCount(); }
// Read-all and write-all belong to the config panel, which joins the separate volume, pickup,
// playback and parameter-set requests itself.
void CHearingAidvMainWindow::on_CfgCmdReadAllBtn_clicked() { m_config->readAll(); }
void CHearingAidvMainWindow::on_CfgCmdWriteAllBtn_clicked() { m_config->writeAll(); }
void CHearingAidvMainWindow::on_pickupLeftChannelDGAEdit_textChanged(const QString &) { m_config->pickupEdited(); }
void CHearingAidvMainWindow::on_playbackArgLeftChannelDGAEdilt_textChanged(const QString &) { m_config->playbackEdited(); }

// The read type of signalShowCfgCmdReadData names a subcommand of group 0.
void CHearingAidvMainWindow::slotShowCfgCmdReadData(int nReadType, const QVector<uchar> &boyData)
{
    // Same routing against the configuration table, group 0. A read type with no mapped subcommand
    // goes nowhere.
    if (const auto sub = routing::subCommandOf(routing::Target::CfgRead, nReadType))
        m_session->deliverAnswer(cmd::Config, *sub, boyData);
}

// ---- component models ----
void CHearingAidvMainWindow::slotMicDeviceNumRefresh() { m_models->refresh(calib::LeftMic); }
void CHearingAidvMainWindow::slotMicRightDeviceNumRefresh() { m_models->refresh(calib::RightMic); }
void CHearingAidvMainWindow::slotReceiverDeviceNumRefresh() { m_models->refresh(calib::LeftReceiver); }
void CHearingAidvMainWindow::slotReceiverRightDeviceNumRefresh() { m_models->refresh(calib::RightReceiver); }
void CHearingAidvMainWindow::on_DeviceModeNumReadDataBtn_clicked() { m_models->read(); }
void CHearingAidvMainWindow::on_DeviceModeNumWriteDataBtn_clicked() { m_models->write(); }

// ---- configuration file ----
void CHearingAidvMainWindow::on_CfgCreatFileBtn_clicked() { m_configFile->generate(); }
void CHearingAidvMainWindow::on_PreviewCfgFileBtn_clicked() { m_configFile->preview(); }
void CHearingAidvMainWindow::on_configBrowseBtn_clicked() { m_configFile->browse(); }
void CHearingAidvMainWindow::on_configFilePathEdit_textChanged(const QString &) { m_configFile->pathEdited(); }
void CHearingAidvMainWindow::on_confgWriteBtn_clicked() { m_configFile->download(); }
void CHearingAidvMainWindow::on_configReadBtn_clicked() { m_configFile->readBack(); }
// ---- flash page ----
void CHearingAidvMainWindow::on_FlashReadToUiBt_clicked() { m_flash->readToWindow(); }
void CHearingAidvMainWindow::on_FlashReadToFileBt_clicked() { m_flash->readToFile(); }
void CHearingAidvMainWindow::on_FlashEraseBt_clicked() { m_flash->erase(); }
void CHearingAidvMainWindow::on_FlashVerifyBt_clicked() { m_flash->verify(); }
void CHearingAidvMainWindow::on_FlashCopyBt_clicked() { m_flash->copy(); }
// Only the checked state is passed. The flash panel acts on the protect switch without needing the
// widget.
void CHearingAidvMainWindow::slotFlashSwitchBtnClicked(bool checked) { m_flash->protectSwitched(checked); }
void CHearingAidvMainWindow::on_FlashFromUiBt_clicked() { m_flash->writeFromWindow(); }
// QTextEdit::textChanged carries no text and also fires when code sets the contents, so the panel
// reads the editor itself whenever it is told.
void CHearingAidvMainWindow::on_FlashFromTE_textChanged() { m_flash->writeTextEdited(); }
void CHearingAidvMainWindow::on_flashOpenFIleBt_clicked() { m_flash->browseWriteFile(); }
// clicked(bool) comes only from a user's click, or from click() or animateClick(). setChecked in
// code changes the box without reaching this slot.
void CHearingAidvMainWindow::on_IsFileFullSizecheckBox_clicked(bool checked) { m_flash->wholeFileToggled(checked); }
void CHearingAidvMainWindow::on_FlashFromFileBt_clicked() { m_flash->writeFromFile(); }

// ---- firmware, OTA image, version ----
void CHearingAidvMainWindow::on_firmwareUpdataBrowsFileBtn_clicked() { m_firmware->browse(); }
void CHearingAidvMainWindow::on_firmwareUpdataFilePathlineEdit_textChanged(const QString &) { m_firmware->pathEdited(); }
void CHearingAidvMainWindow::on_firmwareUpdataWriteBtn_clicked() { m_firmware->download(); }
// Building the OTA image and previewing it are separate steps on the image panel. Preview does not
// rebuild.
void CHearingAidvMainWindow::on_OTADataSplicingBtn_clicked() { m_otaImage->build(); }
void CHearingAidvMainWindow::on_OtaModelViewImageBtn_clicked() { m_otaImage->preview(); }
// The version dialog sends the query itself and shows the answer when the session delivers it.
void CHearingAidvMainWindow::on_VersionBtn_clicked() { m_version->query(); }
// The same panel is reached from the button and from Ctrl+L. show() brings up the panel's trace
// view.
void CHearingAidvMainWindow::on_linkTraceBtn_clicked() { m_linkTrace->show(); }
