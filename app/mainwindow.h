#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QVector>

class ChangeTabOrder;
class CustomTabStyle;
class QKeyEvent;
class SerialWork;

namespace Ui {
class CHearingAidvMainWindow;
}

// The console's only window. It owns the form with every panel, the serial
// worker and the thread the worker runs in, and the status strip that all
// operations report to. The panels are member functions of this class, kept
// in separate files: app/ (frame, status strip, serial-port panel), ops/
// (device operations) and alg/ (algorithm panels).
//
// Other files add their declarations only between the matching
// "---- ... ----" / "---- end ... ----" markers below.
class CHearingAidvMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit CHearingAidvMainWindow(QWidget *parent = nullptr);
    ~CHearingAidvMainWindow() override;

    // The one serial worker; lives in workerThread() until the window goes.
    SerialWork *worker() const { return m_worker; }
    QThread *workerThread() const { return m_workerThread; }

    // What the GUI thread knows about the port without touching it.
    bool isPortOpen() const;

signals:
    // To the worker (queued: it lives in its own thread).
    void signalSendAccept(QString port, int baudRate);
    void signalSendClose();
    void signalFlashToUiOrFile(int dest);

    // ---- device operations (ops/) ----
    // ---- end device operations ----

    // ---- algorithm panels (alg/) ----
    // Select-all state of the WDRC rows in use / of the EQ bands, to every
    // row's or band's select-all box (only the first one shows it).
    void signalWDRCIsSelectAll(bool isCheck);
    void signalEQIsSelectAll(bool isCheck);
    // ---- end algorithm panels ----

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

private slots:
    void on_SerialPortOpenBtn_clicked();
    void on_SerialPortCloseBtn_clicked();
    void on_RestoreSerialBtn_clicked();
    void on_tabWidget_currentChanged(int index);
    void on_userGuiBtn_clicked();

    // ---- device operations (ops/) ----
    // Answers of the control reads (volume, mute, parameter set, listening
    // mode, algorithm switches) and of the permission commands.
    void slotShowReadCurrCtrlCMDNum(uchar leftChannel, uchar rightChhanle, int nType);
    void slotFlashDataUpdata(const QString &text, int type);
    // Volume, mute, listening mode (ops/volume_panel.cpp).
    void on_VolumeAdd_clicked();
    void on_VolumeLessen_clicked();
    void slotVolumeChannelSelectClicked();
    void slotVolumeMuteSwithBtnClicked(bool checked);
    void slotChangeModeTypeBtnClick();
    // Algorithm switches and parameter sets (ops/algswitch_panel.cpp).
    void slotAlgSwitchBtnClicked(bool checked);
    void slotChangeAlgArgBtnClick();
    // Passwords and permission levels (ops/access_panel.cpp).
    void on_getInitPasswordBt_clicked();
    void on_getPermissionBt_clicked();
    void on_changePasswdBt_clicked();
    void on_clearPasswdBt_clicked();
    void on_InitPasswordEdit_textChanged(const QString &arg1);
    void on_permPasswdLE_textChanged(const QString &arg1);
    void on_changeOldpaswdLE_textChanged(const QString &arg1);
    void on_clearPaswdLE_textChanged(const QString &arg1);
    // Pure tone (ops/puretone_panel.cpp).
    void on_voiceCtrlBt_clicked();
    void on_soundPresLE_textChanged(const QString &arg1);
    // ---- end device operations ----

    // ---- algorithm panels (alg/) ----
    // WDRC read/write buttons, time fields, channel count (alg/wdrc_panel.cpp).
    void on_WDRCReadArgTogether_clicked();
    void on_WDRCwriteArgTogether_clicked();
    void on_WDRCReadArg_clicked();
    void on_WDRCwriteArg_clicked();
    void on_WDRCATLineEdit_textChanged(const QString &arg1);
    void slotShowChannelCountDefault();
    // WDRC rows, select-all, synchronised editing (alg/wdrc_rows_panel.cpp).
    void on_WDRCChannelCounBox_currentTextChanged(const QString &arg1);
    void slotWDRCSigalClicked();
    void slotIsSelectAllCheckBox(bool isChecked);
    void slotSetWDRCComBoxIndexSynchronization(int value);
    void slotSetWDRCSpinBoxValueSynchronization(double value);
    // Curve chart (alg/wdrc_chart.cpp).
    void on_FrequencyBandCoBoxFirst_activated(int index);
    // EQ bands (alg/eq_panel.cpp).
    void on_EQArgRead64ChannelBtn_clicked();
    void on_EQArgWrite64ChannelBtn_clicked();
    void slotSetEqSliderPosSynchronization(int newValue);
    void slotEqSigalClicked();
    void slotEQArgIsSelectAllCheckBox(bool isChecked);
    // NR and NLI (alg/nrnli_panel.cpp).
    void on_NoiseHorizontalSlider_valueChanged(int value);
    void on_NRARGReadBtn_clicked();
    void on_NRARGWriteBtn_clicked();
    void on_NRNLIDataReadBtn_clicked();
    void on_NRNLIDataWriteBtn_clicked();
    void on_NRNLICalibrationLeftLineEdit_textChanged(const QString &arg1);
    // Answers of the algorithm reads (alg/readback_panel.cpp).
    void slotShowAlgeriaCmdReadData(int nReadType, const QVector<uchar> &boyData);
    // ---- end algorithm panels ----

protected:
    // F1 opens the user guide, then the key goes on as usual.
    void keyPressEvent(QKeyEvent *event) override;

    // ---- state shared by the panels ----
    Ui::CHearingAidvMainWindow *ui = nullptr;
    SerialWork *m_worker = nullptr;
    // Progress maxima: nBarType 1 (write transfers) and 0 (read transfers);
    // set by whoever starts the transfer, before its frames are queued.
    int m_downloadTotal = 0;
    int m_readBackTotal = 0;
    // WDRC channel count the device reported; 4 until it says otherwise.
    int m_deviceChannelCount = 4;
    // Cleared for good by the first configuration read-all or write-all, so
    // that devices without audio compensation stop reporting 0x05 for it.
    bool reportCfgAllUnsupported = true;
    // ---- end state shared by the panels ----

    // Progress bar back to 0 (before a transfer, on port close, at start).
    void resetProgress();

private:
    enum class ResultState { Idle, Waiting, Success, Error };
    void showResultState(ResultState state, const QString &text);
    void updateProgressText();

    void connectPanelSignals();
    void setupSerialPortPanel();
    // The reads queued once the port is open, in their fixed order.
    void queueStartupReads();
    void startWorkerThread();
    void stopWorkerThread();
    void installFocusCycles();
    // The WDRC page's chain runs through the editors of the channel rows in
    // use and the EQ page's through the band sliders, so both are built from
    // the rows and bands present when they are called.
    void installWdrcFocusChain();
    void installEqFocusChain();
    void closeFocusCycle(QWidget *last, QWidget *first);

    QThread *m_workerThread = nullptr;
    // A child of the window made after the form, so it is deleted after the
    // tab bar that paints with it.
    CustomTabStyle *m_tabStyle = nullptr;
    QHash<QWidget *, QPointer<QWidget>> m_pageFocus; // page -> widget focused on selection

    // ---- device operations (ops/) ----
    // Connections and input rules of the device-operation panels; defined in ops/.
    void setupOpsPanels();
    void setupVolumePanel();
    void setupAlgSwitchPanel();
    void setupAccessPanel();
    void setupPureTonePanel();
    void sendVolumeStep(uchar subCmd);
    // Re-checks the mode button of the last accepted mode change.
    void restoreRememberedMode();
    // Stage bytes as the device reported them (or as just requested): kept,
    // shown on the seven switches, and the enabling rule applied.
    void showStageBytes(uchar a, uchar b);
    void showParamSet(uchar set);
    // 1/0x12, followed by 2/0x01; -1 when refused.
    int sendParamSetRead();
    // The reads of the WDRC, NR, NLI and EQ panels; -1 when refused.
    int requestAlgorithmReload();
    // operation: an ops::access::Operation.
    void sendPasswordRequest(int operation, const QString &password, const QString &levelText);

    // Algorithm stage bytes A and B (bypass/FFT; HS, NR, WDRC, EQ, NLI).
    uchar m_algStageA = 0;
    uchar m_algStageB = 0;
    // Mode button object name -> checked when a mode change was last accepted.
    QHash<QString, bool> m_modeRemembered;
    // ---- end device operations ----

    // ---- algorithm panels (alg/) ----
    // Builds the WDRC rows, the curve chart and the EQ bands; defined in alg/.
    void setupAlgPanels();
    // Redraws the WDRC input/output curve of one channel; defined in alg/.
    void redrawWdrcChart(int channel);
    // The panels' read actions, as their read buttons issue them; -1 when the
    // worker refused a frame (it has said why), so callers stop there.
    int readWdrcAll();
    int readNr();
    int readNli();
    int readEq();
    void setupWdrcRows();
    void setupWdrcChart();
    void setupEqBands();
    void setupNrNliPanels();

    // The rows in use ("enableWidget"), in channel order.
    QVector<class CWDRCItemWidget *> wdrcRowsInUse() const;
    // Indices of the rows in use whose channel box is checked.
    QVector<int> selectedWdrcChannels() const;
    void recordWdrcPreviousValues(int channel);

    // Payloads built from what the panels show, and the panels set from
    // payloads (answers and mode files share them). The show functions take
    // the bytes after the result code, change nothing and return false when
    // the bytes do not cover what is shown, and never trigger synchronised
    // editing or a chart redraw.
    QByteArray wdrcAllBlockFromPanel() const;
    QByteArray eqPayloadFromPanel() const;
    QByteArray nrPayloadFromPanel() const;
    // Empty when a calibration field does not hold a valid number.
    QByteArray nliPayloadFromPanel() const;
    bool showWdrcAllBlock(const QByteArray &block);
    bool showEqPayload(const QByteArray &payload);
    bool showNrPayload(const QByteArray &payload);
    bool showNliPayload(const QByteArray &payload);

    // All 32 rows in channel order, whether in use or not.
    QVector<class CWDRCItemWidget *> m_wdrcRows;
    // Band widgets in build order.
    QVector<class CEQItemWidget *> m_eqBands;
    // Previous values, index = channel / band: the base of synchronised edits.
    QVector<int> m_wdrcPrevGain;
    QVector<int> m_wdrcPrevCt;
    QVector<int> m_wdrcPrevMpo;
    QVector<double> m_wdrcPrevCr;
    QVector<int> m_eqPrevPos;
    class WdrcCurveChart *m_wdrcChart = nullptr;
    // ---- end algorithm panels ----
};
