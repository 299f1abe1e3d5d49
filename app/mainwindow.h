#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QVector>

#include "session/devicesession.h"

class AccessPanel;
class AlgSwitchPanel;
class AudiogramPanel;
class ConfigFilePanel;
class ConfigPanel;
class CustomTabStyle;
class DownloadVerifyPanel;
class EqPanel;
class FileHeadBuilder;
class FileTransfer;
class FirmwarePanel;
class ModeFilesPanel;
class FlashPanel;
class LinkTracePanel;
class ModelPanel;
class NrNliPanel;
class OtaImagePanel;
class PureTonePanel;
class QCloseEvent;
class QKeyEvent;
class QThread;
class SerialPortPanel;
class SerialWork;
class StatusStripPanel;
class VersionDialog;
class VolumePanel;
class WdrcPanel;

namespace Ui {
class CHearingAidvMainWindow;
}

// The console's only window: the form, the device session, and one
// controller per panel. The slots below keep the names the form's
// auto-connection and the rest of the system know; each forwards in one line
// to its panel (app/mainwindow_slots.cpp). Panels never see each other: the
// window hands each its widgets and joins their read requests where an
// operation spans several panels (start-up, parameter-set reload).
class CHearingAidvMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit CHearingAidvMainWindow(QWidget *parent = nullptr);
    ~CHearingAidvMainWindow() override;

    DeviceSession *session() const { return m_session; }
    // The one serial worker and its thread; they live as long as the window.
    SerialWork *worker() const;
    QThread *workerThread() const;
    // What the GUI thread knows about the port without touching it.
    bool isPortOpen() const;

    // The settings file: HAC_SETTINGS_FILE when set, otherwise
    // JsonFile/cfgFile.json beside the program.
    static QString settingsFilePath();

signals:
    // To the worker, through the session (queued: it lives in its own thread).
    void signalSendAccept(QString port, int baudRate);
    void signalSendClose();
    void signalFlashToUiOrFile(int dest);
    // Select-all state of the WDRC rows in use / of the EQ bands.
    void signalWDRCIsSelectAll(bool isCheck);
    void signalEQIsSelectAll(bool isCheck);

    // Every slot named slot… below is kept for the names the rest of the
    // system knows the window by; nothing in the console connects them any
    // more (the panels connect their own widgets, and the session hands each
    // answer to the handler of the request it answers). Each forwards in one
    // line to the panel that does the work, so invoking one by name still
    // does what it says. The on_… slots are the form's, connected by name.
public slots:
    // Status strip: errors in red, a modal "提示" box, device status text.
    void slotShowMsgBox(const QString &text);
    void slotShowMsgBoxdialog(const QString &text);
    void slotShowMsgDevStatus(const QString &text);
    void slotStausBarNoOper();
    void slotAllCmdFinshed();
    void slotCmdWriteFinshed(int size, int nBarType);

    // Worker life cycle and the response timer.
    void slotSerialPortStateChanged(bool state);
    void slotInitUiData(bool isOpen);
    void slotStartTimer();
    void slotStopTimer();
    void slotShowAnswerResult(uchar cmd, uchar subCmd, uchar result);

    // Serial-port panel.
    void slotSerialNameBoxRefresh();

    // Parameter files: the header dialog's values, and the answers of the
    // read-backs by read type.
    void slotSaveFileHeadInfo(int type, QString FileVersion, QString FileCode);
    void slotShowUpdataCmdReadData(int nReadType, const QVector<uchar> &boyData);

private slots:
    void on_SerialPortOpenBtn_clicked();
    void on_SerialPortCloseBtn_clicked();
    void on_RestoreSerialBtn_clicked();
    void on_tabWidget_currentChanged(int index);
    void on_userGuiBtn_clicked();

    // Answers of the control reads and of the permission commands.
    void slotShowReadCurrCtrlCMDNum(uchar leftChannel, uchar rightChhanle, int nType);
    void slotFlashDataUpdata(const QString &text, int type);
    // Volume, mute, listening mode.
    void on_VolumeAdd_clicked();
    void on_VolumeLessen_clicked();
    void slotVolumeChannelSelectClicked();
    void slotVolumeMuteSwithBtnClicked(bool checked);
    void slotChangeModeTypeBtnClick();
    // Algorithm switches and parameter sets.
    void slotAlgSwitchBtnClicked(bool checked);
    void slotChangeAlgArgBtnClick();
    // Passwords and permission levels.
    void on_getInitPasswordBt_clicked();
    void on_getPermissionBt_clicked();
    void on_changePasswdBt_clicked();
    void on_clearPasswdBt_clicked();
    void on_InitPasswordEdit_textChanged(const QString &arg1);
    void on_permPasswdLE_textChanged(const QString &arg1);
    void on_changeOldpaswdLE_textChanged(const QString &arg1);
    void on_clearPaswdLE_textChanged(const QString &arg1);
    // Pure tone.
    void on_voiceCtrlBt_clicked();
    void on_soundPresLE_textChanged(const QString &arg1);

    // WDRC.
    void on_WDRCReadArgTogether_clicked();
    void on_WDRCwriteArgTogether_clicked();
    void on_WDRCReadArg_clicked();
    void on_WDRCwriteArg_clicked();
    void on_WDRCATLineEdit_textChanged(const QString &arg1);
    void slotShowChannelCountDefault();
    void on_WDRCChannelCounBox_currentTextChanged(const QString &arg1);
    void slotWDRCSigalClicked();
    void slotIsSelectAllCheckBox(bool isChecked);
    void slotSetWDRCComBoxIndexSynchronization(int value);
    void slotSetWDRCSpinBoxValueSynchronization(double value);
    void on_FrequencyBandCoBoxFirst_activated(int index);
    // EQ.
    void on_EQArgRead64ChannelBtn_clicked();
    void on_EQArgWrite64ChannelBtn_clicked();
    void slotSetEqSliderPosSynchronization(int newValue);
    void slotEqSigalClicked();
    void slotEQArgIsSelectAllCheckBox(bool isChecked);
    // NR and NLI.
    void on_NoiseHorizontalSlider_valueChanged(int value);
    void on_NRARGReadBtn_clicked();
    void on_NRARGWriteBtn_clicked();
    void on_NRNLIDataReadBtn_clicked();
    void on_NRNLIDataWriteBtn_clicked();
    void on_NRNLICalibrationLeftLineEdit_textChanged(const QString &arg1);
    // Answers of the algorithm reads, by read type.
    void slotShowAlgeriaCmdReadData(int nReadType, const QVector<uchar> &boyData);

    // Mode files: generate, preview, and the rows of the "OTA" tab.
    void on_AlgUIDataToFileBtn_clicked();
    void on_AlgFileDataToUiBtn_clicked();
    void on_exportArgCountBox_currentTextChanged(const QString &arg1);
    void on_AlgArgUpdataBrowesFileBtn_1_clicked();
    void on_AlgArgUpdataBrowesFileBtn_2_clicked();
    void on_AlgArgUpdataBrowesFileBtn_3_clicked();
    void on_AlgArgUpdataBrowesFileBtn_4_clicked();
    void on_AlgArgUpdataFilePathlineEdit_1_textChanged(const QString &arg1);
    void on_AlgArgUpdataFilePathlineEdit_2_textChanged(const QString &arg1);
    void on_AlgArgUpdataFilePathlineEdit_3_textChanged(const QString &arg1);
    void on_AlgArgUpdataFilePathlineEdit_4_textChanged(const QString &arg1);
    void on_AlgArgUpdataReadBtn_1_clicked();
    void on_AlgArgUpdataReadBtn_2_clicked();
    void on_AlgArgUpdataReadBtn_3_clicked();
    void on_AlgArgUpdataReadBtn_4_clicked();
    void on_AlgArgUpdataWriteBtn_1_clicked();
    void on_AlgArgUpdataWriteBtn_2_clicked();
    void on_AlgArgUpdataWriteBtn_3_clicked();
    void on_AlgArgUpdataWriteBtn_4_clicked();
    // Configuration tab.
    void on_VolumeReadDataBtn_clicked();
    void on_VolumeWirteDataBtn_clicked();
    void on_VolumeKeyStallNumComBox_activated(int index);
    void on_VolumeKeyStepComBox_activated(int index);
    void on_pickupArgReadDataBtn_clicked();
    void on_pickupArgWriteDataBtn_clicked();
    void on_playbackArgReadDataBtn_clicked();
    void on_playbackArgWriteDataBtn_clicked();
    void on_AlgArgCountReadBtn_clicked();
    void on_AlgArgCountWriteBtn_clicked();
    void on_CfgCmdReadAllBtn_clicked();
    void on_CfgCmdWriteAllBtn_clicked();
    void on_pickupLeftChannelDGAEdit_textChanged(const QString &arg1);
    void on_playbackArgLeftChannelDGAEdilt_textChanged(const QString &arg1);
    // Answers of the configuration reads, by read type.
    void slotShowCfgCmdReadData(int nReadType, const QVector<uchar> &boyData);
    // Flash page.
    void on_FlashReadToUiBt_clicked();
    void on_FlashReadToFileBt_clicked();
    void on_FlashEraseBt_clicked();
    void on_FlashVerifyBt_clicked();
    void on_FlashCopyBt_clicked();
    void slotFlashSwitchBtnClicked(bool checked);
    void on_FlashFromUiBt_clicked();
    void on_FlashFromTE_textChanged();
    void on_flashOpenFIleBt_clicked();
    void on_IsFileFullSizecheckBox_clicked(bool checked);
    void on_FlashFromFileBt_clicked();
    // Component models: the lists are refilled when a box is pressed.
    void slotMicDeviceNumRefresh();
    void slotMicRightDeviceNumRefresh();
    void slotReceiverDeviceNumRefresh();
    void slotReceiverRightDeviceNumRefresh();
    void on_DeviceModeNumReadDataBtn_clicked();
    void on_DeviceModeNumWriteDataBtn_clicked();
    // Configuration file.
    void on_CfgCreatFileBtn_clicked();
    void on_PreviewCfgFileBtn_clicked();
    void on_configBrowseBtn_clicked();
    void on_configFilePathEdit_textChanged(const QString &arg1);
    void on_confgWriteBtn_clicked();
    void on_configReadBtn_clicked();

    // Firmware row, OTA image and the version query.
    void on_firmwareUpdataBrowsFileBtn_clicked();
    void on_firmwareUpdataFilePathlineEdit_textChanged(const QString &arg1);
    void on_firmwareUpdataWriteBtn_clicked();
    void on_OTADataSplicingBtn_clicked();
    void on_OtaModelViewImageBtn_clicked();
    void on_VersionBtn_clicked();
    // The link trace, also on Ctrl+L.
    void on_linkTraceBtn_clicked();

protected:
    // F1 opens the user guide, then the key goes on as usual.
    void keyPressEvent(QKeyEvent *event) override;
    // Closing writes the settings file first.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPanels();
    // The settings file mirrors fields of several panels between runs: read
    // once the panels are built, written when the window closes.
    void loadSettings();
    void saveSettings();
    // The reads queued once the port is open, in their fixed order, and the
    // reads of a parameter set's panels: joins of the panels' own requests.
    void queueStartupReads();
    DeviceRequests algorithmReloadRequests() const;

    void installFocusCycles();
    // The WDRC page's chain runs through the editors of the channel rows in
    // use and the EQ page's through the band sliders, so both are built from
    // the rows and bands present when they are called.
    void installWdrcFocusChain();
    void installEqFocusChain();
    void closeFocusCycle(QWidget *last, QWidget *first);

    Ui::CHearingAidvMainWindow *ui = nullptr;
    DeviceSession *m_session = nullptr;
    StatusStripPanel *m_strip = nullptr;
    SerialPortPanel *m_serialPort = nullptr;
    VolumePanel *m_volume = nullptr;
    AlgSwitchPanel *m_algSwitch = nullptr;
    AccessPanel *m_access = nullptr;
    PureTonePanel *m_pureTone = nullptr;
    WdrcPanel *m_wdrc = nullptr;
    EqPanel *m_eq = nullptr;
    NrNliPanel *m_nrNli = nullptr;
    FileHeadBuilder *m_fileHeads = nullptr;
    FileTransfer *m_transfer = nullptr;
    ModeFilesPanel *m_modeFiles = nullptr;
    ConfigPanel *m_config = nullptr;
    ModelPanel *m_models = nullptr;
    ConfigFilePanel *m_configFile = nullptr;
    FlashPanel *m_flash = nullptr;
    FirmwarePanel *m_firmware = nullptr;
    OtaImagePanel *m_otaImage = nullptr;
    VersionDialog *m_version = nullptr;
    DownloadVerifyPanel *m_downloadVerify = nullptr;
    LinkTracePanel *m_linkTrace = nullptr;
    AudiogramPanel *m_audiogram = nullptr;

    // A child of the window made after the form, so it is deleted after the
    // tab bar that paints with it.
    CustomTabStyle *m_tabStyle = nullptr;
    QHash<QWidget *, QPointer<QWidget>> m_pageFocus; // page -> widget focused on selection
};
