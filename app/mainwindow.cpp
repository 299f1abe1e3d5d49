/*
 * Builds the console's main window and ties its form to a DeviceSession and the panels that drive
 * the hearing aid. The constructor runs in a fixed order: form, session, panels (each given the
 * session and a struct of its form widgets), general set-up, focus cycles, then the saved
 * settings. File panels do not hold the algorithm panels; they get lambdas that read or fill those
 * panels when called. Each port opening queues the start-up reads, and closing the window writes
 * the settings file back. Teardown deletes the session before the form.
 */
#include "mainwindow.h"
#include "datapaths.h"
#include "ui_chearingaidvmainwindow.h"

#include "link/commands.h"
#include "link/serialwork.h"
#include "panels/access_panel.h"
#include "panels/algswitch_panel.h"
#include "panels/audiogram_panel.h"
#include "panels/config_panel.h"
#include "panels/configfile_panel.h"
#include "panels/downloadverify_panel.h"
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
#include "panels/records_window.h"
#include "panels/serialport_panel.h"
#include "panels/statusstrip_panel.h"
#include "panels/version_dialog.h"
#include "panels/volume_panel.h"
#include "panels/wdrc_panel.h"
#include "panels/settings_file.h"
#include "session/devicesession.h"
#include "session/file_transfer.h"
#include "widgets/ceqitemwidget.h"
#include "widgets/changetaborder.h"
#include "widgets/customtabstyle.h"
#include "widgets/cwdrcitemwidget.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QShortcut>
#include <QSlider>
#include <QTabBar>

namespace {
const char kFlashTabVariable[] = "HAC_FLASH_TAB";
const char kSettingsFileVariable[] = "HAC_SETTINGS_FILE";
} // namespace

CHearingAidvMainWindow::CHearingAidvMainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::CHearingAidvMainWindow)
{
    // 1. The form.
    ui->setupUi(this);

    // 2. The device session: the worker and its thread.
    m_session = new DeviceSession(this);
    // The window's own accept and close signals are how the port is opened and closed through the
    // session.
    connect(this, &CHearingAidvMainWindow::signalSendAccept, m_session, &DeviceSession::openPort);
    connect(this, &CHearingAidvMainWindow::signalSendClose, m_session, &DeviceSession::closePort);
    // Extra names for the microphone model boxes; their object names stay as
    // they are because the panels find them by those.
    ui->DeviceModeNumLeftMicBox->setAccessibleName(QStringLiteral("MicLeft"));
    ui->DeviceModeNumRightMicBox->setAccessibleName(QStringLiteral("Right"));

    // 3. The panels, each with its own widgets.
    buildPanels();

    // 4. General set-up.
    ui->VloumeWidget->hide();
    ui->PickupArgWidget->hide();
    ui->BackUpWidget->hide();
    ui->DeviceTypeWidget->hide();
    ui->ArgNumWidget->hide();
    ui->FlashReadFileNameLE->hide();
    ui->FlashFileReadBtn->hide();
    ui->tabWidget->setTabPosition(QTabWidget::West);
    // Made without a parent and then parented to the window, so it is deleted with the window; the
    // same style object serves both the tab bar and the tab widget.
    m_tabStyle = new CustomTabStyle;
    m_tabStyle->setParent(this);
    ui->tabWidget->tabBar()->setStyle(m_tabStyle);
    ui->tabWidget->setStyle(m_tabStyle);
    ui->FlashFromLenthLE->setEnabled(true);

    // 5. Keyboard focus cycles and focus on tab selection.
    installFocusCycles();
    // Keyed by page widget rather than tab index, so removing the flash page or appending the
    // audiogram page does not shift which widget each page focuses.
    m_pageFocus.insert(ui->tab_9, ui->SerialNameBox);
    m_pageFocus.insert(ui->tab, ui->FrequencyBandCoBoxFirst);
    m_pageFocus.insert(ui->tab_3, ui->NoiseHorizontalSlider);
    m_pageFocus.insert(ui->tab_10, ui->NRNLICalibrationLeftLineEdit);
    m_pageFocus.insert(ui->tab_4, ui->InitPasswordLevelCombox);
    m_pageFocus.insert(ui->tab_6, ui->soundPresLE);
    m_pageFocus.insert(ui->tab_7, ui->firmwareUpdataFilePathlineEdit);
    m_pageFocus.insert(ui->tab_8, ui->VolumeKeyModeRadioBtn);

    // 6.
    ui->WDRCwriteArg->hide();
    ui->WDRCReadArg->hide();
    ui->RestoreSerialBtn->hide();
    ui->tabWidget->setCurrentIndex(0);
    // m_strip only exists once buildPanels has run, so this step must stay after step 3.
    m_strip->showIdle();
    ui->errorMsgShowLabel->setStyleSheet(QString());

    // 7. The flash panel stays built and wired, but out of reach, unless
    // service work asks for it (HAC_FLASH_TAB=1).
    ui->comboBoxFre->hide();
    // Only the exact value "1" keeps the page; removeTab takes the page out of the tab widget
    // without deleting it, so the flash panel's widgets still exist.
    if (qgetenv(kFlashTabVariable) != "1")
        ui->tabWidget->removeTab(ui->tabWidget->indexOf(ui->tab_Flash));

    // 8. Last run's values, now that the rows and bands exist.
    loadSettings();
}

CHearingAidvMainWindow::~CHearingAidvMainWindow()
{
    // The session (and with it the worker thread) goes before the form, so no
    // answer can reach a panel whose widgets are gone.
    delete m_session;
    // Nulled so that worker(), workerThread() and isPortOpen() give null or false for any call
    // made during the rest of teardown.
    m_session = nullptr;
    delete ui;
}

SerialWork *CHearingAidvMainWindow::worker() const
{
    // Null-checked because the session is gone once the destructor has run its first step.
    return m_session ? m_session->worker() : nullptr;
}

QThread *CHearingAidvMainWindow::workerThread() const
{
    return m_session ? m_session->workerThread() : nullptr;
}

bool CHearingAidvMainWindow::isPortOpen() const
{
    return m_session && m_session->isPortOpen();
}

// Creates every panel with the session and its widgets. Order matters where one panel is handed
// another: the header builder and the transfer precede the file panels, and the model panel
// precedes the call that gives its requests to the configuration panel.
void CHearingAidvMainWindow::buildPanels()
{
    DeviceSession *s = m_session;
    StatusStripPanel::Widgets stripW;
    stripW.dialogParent = this;
    stripW.lamp = ui->isSuccessStatusShowWidget;
    stripW.result = ui->errorMsgShowLabel;
    stripW.deviceStatus = ui->statusBarShowDeviceStatusLabel;
    stripW.progress = ui->showProcessProgressBar;
    m_strip = new StatusStripPanel(s, stripW, this);
    SerialPortPanel::Widgets serialPortW;
    serialPortW.portList = ui->SerialNameBox;
    serialPortW.baudRate = ui->FreLabel;
    serialPortW.baudRateChoices = ui->comboBoxFre;
    m_serialPort = new SerialPortPanel(s, serialPortW, this);
    VolumePanel::Widgets volumeW;
    volumeW.volumeGroup = ui->groupBox_Volume;
    volumeW.leftEar = ui->channelLeftCtrlBtn;
    volumeW.rightEar = ui->channelRightCtrlBtn;
    volumeW.leftVolume = ui->ReadCurrVolumeLeftChannel;
    volumeW.rightVolume = ui->ReadCurrVolumeRightChannel;
    volumeW.leftMute = ui->VolumeMuteLeftSwithBtn;
    volumeW.rightMute = ui->VolumeMuteRightSwithBtn;
    volumeW.modeGroup = ui->groupBoxModeType;
    m_volume = new VolumePanel(s, volumeW, this);
    AlgSwitchPanel::Widgets algSwitchW;
    // Each stage's switch and its caption, by stage: a swapped pair would
    // flip the wrong stage on the device.
    const auto stage = [&algSwitchW](control::Stage st, SwitchButton *sw, QWidget *label) {
        algSwitchW.switches[int(st)] = sw;
        algSwitchW.labels[int(st)] = label;
    };
    // The stage lambda writes by index, so both vectors are sized to kStageCount before any stage
    // is assigned; each index is the stage's own enum value.
    algSwitchW.switches.resize(control::kStageCount);
    algSwitchW.labels.resize(control::kStageCount);
    stage(control::Stage::Bypass, ui->algBypassSwitch, ui->label_2);
    stage(control::Stage::FFT, ui->algFFTSwitchBtn, ui->algFFTModeLabel);
    stage(control::Stage::HS, ui->algHSSwitchBtn, ui->algHSDescLabel);
    stage(control::Stage::NR, ui->algNRSwitchBtn, ui->algNRDescLabel);
    stage(control::Stage::WDRC, ui->algWDRCSwitchBtn, ui->algWDRCDescLabel);
    stage(control::Stage::EQ, ui->algEQSwitchBtn, ui->algEQDescLabel);
    stage(control::Stage::NLI, ui->algNLISwitchBtn, ui->algNliDescLabel);
    algSwitchW.paramSetGroup = ui->groupBoxAlgArg;
    m_algSwitch = new AlgSwitchPanel(s, algSwitchW, this);
    // A lambda, because m_wdrc, m_nrNli and m_eq are not built yet at this point; the requests are
    // gathered only when the switch panel asks for them.
    m_algSwitch->setReloadRequests([this] { return algorithmReloadRequests(); });
    AccessPanel::Widgets accessW;
    accessW.initPassword = ui->InitPasswordEdit;
    accessW.initLevel = ui->InitPasswordLevelCombox;
    accessW.initError = ui->InitPasswordErrorShow;
    accessW.permPassword = ui->permPasswdLE;
    accessW.permLevel = ui->getPermLevelCombox;
    accessW.permError = ui->SetPasswdErrorShow;
    accessW.oldPassword = ui->changeOldpaswdLE;
    accessW.newPassword = ui->changeNewpaswdLE;
    accessW.confirmPassword = ui->changeConfirmPaswdLE;
    accessW.changeLevel = ui->changePaswdLevelCombox;
    accessW.changeError = ui->ModifyPasswdErrorShow;
    accessW.clearPassword = ui->clearPaswdLE;
    accessW.clearLevel = ui->clearPaswdLevelCombox;
    accessW.clearError = ui->ClearPasswdErrorShow;
    accessW.permissionStatus = ui->statusBarShowIsPermissionsLabel;
    m_access = new AccessPanel(s, accessW, this);
    PureTonePanel::Widgets pureToneW;
    pureToneW.level = ui->soundPresLE;
    pureToneW.frequency = ui->soundFrequencyLE;
    pureToneW.cycle = ui->soundCycleLE;
    pureToneW.duration = ui->soundContinueLE;
    pureToneW.count = ui->soundNumsLE;
    pureToneW.error = ui->ToneCtrlErrorShow;
    m_pureTone = new PureTonePanel(s, pureToneW, this);
    WdrcPanel::Widgets wdrcW;
    wdrcW.dialogParent = this;
    wdrcW.channelCount = ui->WDRCChannelCounBox;
    wdrcW.channelPick = ui->FrequencyBandCoBoxFirst;
    wdrcW.attack = ui->WDRCATLineEdit;
    wdrcW.release = ui->WDRCRTLineEdit;
    wdrcW.error = ui->WDRCErrorInfoShowLabel;
    wdrcW.scrollArea = ui->scrollArea;
    wdrcW.rowsContainer = ui->scrollAreaWidgetContents;
    wdrcW.rowsLayout = ui->verticalLayout_WDRC;
    wdrcW.chartView = ui->graphicsViewFirst;
    m_wdrc = new WdrcPanel(s, wdrcW, this);
    // Signal-to-signal connections re-emit the panel's select-all signals as the window's own.
    connect(m_wdrc, &WdrcPanel::signalWDRCIsSelectAll, this, &CHearingAidvMainWindow::signalWDRCIsSelectAll);
    EqPanel::Widgets eqW;
    eqW.scrollArea = ui->EQArgscrollArea;
    eqW.bandsContainer = ui->EQScrollAreaWidgetContents;
    eqW.rows = {ui->HLEQ_1, ui->HLEQ_2, ui->HLEQ_3, ui->HLEQ_4};
    m_eq = new EqPanel(s, eqW, this);
    connect(m_eq, &EqPanel::signalEQIsSelectAll, this, &CHearingAidvMainWindow::signalEQIsSelectAll);
    NrNliPanel::Widgets nrNliW;
    nrNliW.nrAmount = ui->NoiseHorizontalSlider;
    nrNliW.nrAmountText = ui->NoiseNumberShowLabel;
    nrNliW.nliLeft = ui->NRNLICalibrationLeftLineEdit;
    nrNliW.nliRight = ui->NRNLICalibrationRightLineEdit;
    nrNliW.nliLevel = ui->showNRNLISPLLabel;
    nrNliW.nliError = ui->NRNLIErrorShowLabel;
    m_nrNli = new NrNliPanel(s, nrNliW, this);

    // Parameter files: the header dialog and the transfers are shared by the
    // file panels; each file panel gets the other panels' payloads and show
    // functions from here.
    FileHeadBuilder::Widgets fileHeadsW;
    fileHeadsW.dialogParent = this;
    // The header defaults are written data, so they go under the writable folder, not beside the
    // program.
    fileHeadsW.jsonPath = datapaths::writableFolder() + QStringLiteral("/JsonFile/FileHeadInfo.json");
    m_fileHeads = new FileHeadBuilder(s, fileHeadsW, this);
    m_transfer = new FileTransfer(s, this);
    ModeFilesPanel::Sources modeSources;
    // Each source calls its panel at the time of use, so an export always takes what the panels
    // show then, and an import fills them directly.
    modeSources.wdrcBlock = [this] { return m_wdrc->wdrcAllBlockFromPanel(); };
    modeSources.nrPayload = [this] { return m_nrNli->nrPayloadFromPanel(); };
    modeSources.nliPayload = [this] { return m_nrNli->nliPayloadFromPanel(); };
    modeSources.eqPayload = [this] { return m_eq->eqPayloadFromPanel(); };
    modeSources.showWdrcBlock = [this](const QByteArray &b) { return m_wdrc->showWdrcAllBlock(b); };
    modeSources.showNr = [this](const QByteArray &b) { return m_nrNli->showNrPayload(b); };
    modeSources.showNli = [this](const QByteArray &b) { return m_nrNli->showNliPayload(b); };
    modeSources.showEq = [this](const QByteArray &b) { return m_eq->showEqPayload(b); };
    modeSources.eqBandCount = [this] { return int(m_eq->bands().size()); };
    ModeFilesPanel::Widgets modeFilesW;
    modeFilesW.dialogParent = this;
    modeFilesW.channelCount = ui->WDRCChannelCounBox;
    modeFilesW.attack = ui->WDRCATLineEdit;
    modeFilesW.release = ui->WDRCRTLineEdit;
    modeFilesW.nliLeft = ui->NRNLICalibrationLeftLineEdit;
    modeFilesW.nliRight = ui->NRNLICalibrationRightLineEdit;
    modeFilesW.rowCount = ui->exportArgCountBox;
    modeFilesW.groups = {ui->algGroupBox_1, ui->algGroupBox_2, ui->algGroupBox_3, ui->algGroupBox_4};
    modeFilesW.paths = {ui->AlgArgUpdataFilePathlineEdit_1, ui->AlgArgUpdataFilePathlineEdit_2,
        ui->AlgArgUpdataFilePathlineEdit_3, ui->AlgArgUpdataFilePathlineEdit_4};
    modeFilesW.errors = {ui->AlgArgErrorLabel_1, ui->AlgArgErrorLabel_2, ui->AlgArgErrorLabel_3,
        ui->AlgArgErrorLabel_4};
    m_modeFiles = new ModeFilesPanel(s, m_fileHeads, m_transfer, modeFilesW, modeSources, this);
    ConfigPanel::Widgets configW;
    configW.keyMode = ui->VolumeKeyModeRadioBtn;
    configW.knobMode = ui->VolumeKnobModeRadioBtn;
    configW.keyLevels = ui->VolumeKeyStallNumComBox;
    configW.keyStep = ui->VolumeKeyStepComBox;
    configW.keyWrap = ui->VolumeKeyCyCleComBox;
    configW.keyRange = ui->VolumeKeyModeShowRangeLabel;
    configW.knobRange = ui->VolumeKnobRangeComBox;
    configW.knobDirection = ui->VolumeKnobDirectionComBox;
    configW.pickupLeftDigital = ui->pickupLeftChannelDGAEdit;
    configW.pickupLeftAnalogue = ui->pickupLeftChannelPGAEdit;
    configW.pickupRightDigital = ui->pickupRightChannelDGAEdit;
    configW.pickupRightAnalogue = ui->pickupRightChannelPGAEdit;
    configW.pickupResult = ui->pickupArgShowErrorLabel;
    configW.playbackLeft = ui->playbackArgLeftChannelDGAEdilt;
    configW.playbackRight = ui->playbackArgRightChannelDGAEdilt;
    configW.playbackResult = ui->playBackArgShowErrorLabel;
    configW.preGainLeft = ui->LeftChannelPreGainBox;
    configW.preGainRight = ui->RightChannelPreGainBox;
    configW.lowCut = ui->cbCutLowFreq;
    configW.paramSetCount = ui->AlgArgCountBox;
    m_config = new ConfigPanel(s, configW, this);
    ModelPanel::Widgets modelsW;
    modelsW.leftMic = ui->DeviceModeNumLeftMicBox;
    modelsW.rightMic = ui->DeviceModeNumRightMicBox;
    modelsW.leftReceiver = ui->DeviceModeNumLeftReceiverBox;
    modelsW.rightReceiver = ui->DeviceModeNumRightReceiverBox;
    m_models = new ModelPanel(s, modelsW, QString(), this);
    // The configuration panel's reads and writes include the model panel's, through these two
    // callbacks; the write callback can report an error through its QString pointer.
    m_config->setModelPart({[this] { return m_models->readRequests(); },
                            [this](QString *error) { return m_models->writeRequests(error); }});

    ConfigFilePanel::Sources configSources;
    configSources.values = [this](QString *error) { return m_config->valuesFromPanel(error); };
    configSources.modelBlock = [this] { return m_models->modelBlockFromPanel(); };
    configSources.showValues = [this](const cfg::Values &v) { m_config->showValues(v); };
    configSources.showModels = [this](const calib::Records &r) { m_models->selectModels(r); };
    configSources.readAll = [this] { return m_config->readAll(); };
    ConfigFilePanel::Widgets configFileW;
    configFileW.dialogParent = this;
    configFileW.path = ui->configFilePathEdit;
    configFileW.error = ui->cfgFileShowErrorLabel;
    m_configFile = new ConfigFilePanel(s, m_fileHeads, m_transfer, configFileW, configSources, this);
    // The mode-file export offers as many sets as the device holds.
    connect(s->device(), &HearingAid::paramSetCountChanged, this, [this](int count) {
        // Exact text match: a count of 3 selects the item "3"; a count the box does not list gives
        // -1 and leaves the selection as it was.
        const int i = ui->exportArgCountBox->findText(QString::number(count), Qt::MatchExactly);
        if (i >= 0)
            ui->exportArgCountBox->setCurrentIndex(i);
    });

    FlashPanel::Widgets flashW;
    flashW.dialogParent = this;
    flashW.readAddress = ui->FlashReadAddressLE;
    flashW.readLength = ui->FlashReadLenthLE;
    flashW.readText = ui->FlashReadTE;
    flashW.eraseAddress = ui->FlashEraseAddressLE;
    flashW.eraseType = ui->FlashEraseCombox;
    flashW.verifyAddress = ui->FlashVerifyAddressLE;
    flashW.verifyLength = ui->FlashVerifyLenthLE;
    flashW.verifyResult = ui->flashVerifyResultLb;
    flashW.copySource = ui->FLashCopySrcAddressLE;
    flashW.copyDestination = ui->FlashCopyDestAddrLE;
    flashW.copyLength = ui->FlashCopyLenthLE;
    flashW.protect = ui->flashSwitchBtn;
    flashW.writeAddress = ui->FlashFromAddressLE;
    flashW.writeLength = ui->FlashFromLenthLE;
    flashW.writeText = ui->FlashFromTE;
    flashW.wholeFile = ui->IsFileFullSizecheckBox;
    flashW.writeFile = ui->FlashFromFileNameLE;
    m_flash = new FlashPanel(s, flashW, this);
    // The worker's flash read destination follows the panel's reads.
    connect(m_flash, &FlashPanel::flashReadDestinationChanged, this, &CHearingAidvMainWindow::signalFlashToUiOrFile);
    connect(this, &CHearingAidvMainWindow::signalFlashToUiOrFile, s->worker(), &SerialWork::slotFlashReadToUiOrFile);
    FirmwarePanel::Widgets firmwareW;
    firmwareW.dialogParent = this;
    firmwareW.path = ui->firmwareUpdataFilePathlineEdit;
    firmwareW.error = ui->firmwareUpdataErrorLabel;
    m_firmware = new FirmwarePanel(s, m_fileHeads, m_transfer, firmwareW, this);
    OtaImagePanel::Widgets otaImageW;
    otaImageW.dialogParent = this;
    // The OTA image panel reads the same path fields as the firmware, configuration and mode-file
    // panels, so it builds from whatever files those pages name.
    otaImageW.firmwarePath = ui->firmwareUpdataFilePathlineEdit;
    otaImageW.configPath = ui->configFilePathEdit;
    otaImageW.modeCount = ui->exportArgCountBox;
    otaImageW.modePaths = {ui->AlgArgUpdataFilePathlineEdit_1, ui->AlgArgUpdataFilePathlineEdit_2,
        ui->AlgArgUpdataFilePathlineEdit_3, ui->AlgArgUpdataFilePathlineEdit_4};
    m_otaImage = new OtaImagePanel(s, otaImageW, this);
    VersionDialog::Widgets versionW;
    versionW.dialogParent = this;
    m_version = new VersionDialog(s, versionW, this);
    DownloadVerifyPanel::Widgets downloadVerifyW;
    downloadVerifyW.box = ui->verifyAfterDownloadBox;
    m_downloadVerify = new DownloadVerifyPanel(m_transfer, downloadVerifyW, this);
    m_linkTrace = new LinkTracePanel(s, this, this);
    // The audiogram page comes after every page of the form; it fills the
    // WDRC and EQ rows through their panels and follows their edits.
    auto *audiogramPage = new QWidget;
    audiogramPage->setObjectName(QStringLiteral("tab_Audiogram"));
    ui->tabWidget->addTab(audiogramPage, tr("听力图"));
    // Reuses the mode-file lambdas, so the audiogram writes into and reads from the same WDRC and
    // EQ panels as the file exports.
    m_audiogram = new AudiogramPanel(
        s, {this, audiogramPage, ui->WDRCChannelCounBox, ui->scrollAreaWidgetContents, ui->EQScrollAreaWidgetContents,
            ui->horizontalLayout_WDRCMain, ui->graphicsViewFirst},
        {modeSources.wdrcBlock, modeSources.showWdrcBlock, modeSources.eqPayload, modeSources.showEq}, this);
    // On every page, not only where the button is.
    auto *traceKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(traceKey, &QShortcut::activated, this, &CHearingAidvMainWindow::on_linkTraceBtn_clicked);
    // Production records: the serial field on the port page, Ctrl+R.
    RecordsWindow::attach(this, ui->gridLayout_Serial);

    // Every port opening, not only the first, queues the start-up reads again.
    connect(s, &DeviceSession::portOpened, this, &CHearingAidvMainWindow::queueStartupReads);
}

// Built from the panels' own request lists, joined in this order.
DeviceRequests CHearingAidvMainWindow::algorithmReloadRequests() const
{
    // The algorithm panels' own reads, so that a new set is read exactly as
    // their buttons read it: WDRC (channel count, then all parameters), NR,
    // NLI, EQ.
    return m_wdrc->readRequests() + m_nrNli->nrReadRequests() + m_nrNli->nliReadRequests()
        + m_eq->readRequests();
}

void CHearingAidvMainWindow::queueStartupReads()
{
    // The + joins fix the sequence: channel count first, then mode, switches, volume, NLI,
    // parameter sets, WDRC, NR, EQ and finally the configuration read-all.
    DeviceRequests op = m_wdrc->channelCountRequest() + m_volume->modeReadRequests()
        + m_algSwitch->switchReadRequests() + m_volume->volumeReadRequests() + m_nrNli->nliReadRequests()
        + m_algSwitch->paramSetReadRequests() + m_wdrc->readRequests() + m_nrNli->nrReadRequests()
        + m_eq->readRequests() + m_config->readAllRequests();
    // The configuration read-all ends the sequence; running it ends the
    // report of "not supported" for the audio compensation. Cleared before
    // the frames go: the worker may have answered them all before this
    // thread runs again.
    m_session->clearReportCfgAllUnsupported();
    // A non-zero result from submit is taken as a refusal; nothing is retried, and the next port
    // opening queues the reads again.
    if (m_session->submit(op) != 0)
        qDebug() << "start-up reads refused: the port closed again";
}

// HAC_SETTINGS_FILE, when set and non-empty, is used as the whole path, e.g. /tmp/s.json exactly;
// otherwise the file sits at kRelativePath under the writable folder.
QString CHearingAidvMainWindow::settingsFilePath()
{
    const QString chosen = qEnvironmentVariable(kSettingsFileVariable);
    if (!chosen.isEmpty())
        return chosen;
    return datapaths::writableFolder() + QLatin1String(settingsfile::kRelativePath);
}

void CHearingAidvMainWindow::loadSettings()
{
    const QString path = settingsFilePath();
    bool missing = false;
    QString error;
    const std::optional<QJsonObject> root = settingsfile::load(path, &missing, &error);
    if (!root) {
        // A broken file must not blank every field: the window stays as built.
        qInfo() << "settings file" << path << "not used:" << error;
        return;
    }
    // No file yet is not an error: every field keeps the value it was built with.
    if (missing)
        return;
    m_flash->restoreFrom(*root);
    m_pureTone->restoreFrom(*root);
    m_access->restoreFrom(*root);
    m_wdrc->restoreFrom(*root);
    m_nrNli->restoreFrom(*root);
    m_serialPort->restoreFrom(*root);
    m_firmware->restoreFrom(*root);
    m_configFile->restoreFrom(*root);
    m_modeFiles->restoreFrom(*root);
    m_downloadVerify->restoreFrom(*root);
    m_audiogram->restoreFrom(*root);
    // Only a non-empty saved folder replaces the session's last directory.
    const std::optional<QString> dir = settingsfile::text(*root, "fileDialogDirData", "OtaModelDir");
    if (dir && !dir->isEmpty())
        m_session->setLastDirectory(*dir);
}

void CHearingAidvMainWindow::saveSettings()
{
    // Starts from an empty object; each panel writes its own keys into it.
    QJsonObject root;
    m_flash->saveTo(root);
    m_pureTone->saveTo(root);
    m_access->saveTo(root);
    m_wdrc->saveTo(root);
    m_nrNli->saveTo(root);
    m_serialPort->saveTo(root);
    m_firmware->saveTo(root);
    m_configFile->saveTo(root);
    m_modeFiles->saveTo(root);
    m_downloadVerify->saveTo(root);
    m_audiogram->saveTo(root);
    settingsfile::put(root, "fileDialogDirData", "OtaModelDir", m_session->lastDirectory());
    const QString path = settingsFilePath();
    QString error;
    // The window is going away, so the log is the only place left to say it;
    // the previous file stays whole.
    if (!settingsfile::save(path, root, &error))
        qInfo() << "settings file" << path << "not written:" << error;
}

void CHearingAidvMainWindow::closeEvent(QCloseEvent *event)
{
    // Saved before the base handler runs; the stop-signal path in main reaches here too through
    // close().
    saveSettings();
    QMainWindow::closeEvent(event);
}

void CHearingAidvMainWindow::keyPressEvent(QKeyEvent *event)
{
    // F1 opens the user guide, and the base handler still receives the key.
    if (event->key() == Qt::Key_F1)
        on_userGuiBtn_clicked();
    QMainWindow::keyPressEvent(event);
}

void CHearingAidvMainWindow::closeFocusCycle(QWidget *last, QWidget *first)
{
    // Once per pair: a chain laid again (rows built later) closes the same way.
    if (last->property("focusCycleClosed").toBool())
        return;
    // The property makes a repeated call for the same last widget do nothing, so it never gets a
    // second filter.
    last->setProperty("focusCycleClosed", true);
    // The filter is parented to the window and deleted with it; it sends Tab from the last widget
    // back to the first.
    last->installEventFilter(new ChangeTabOrder(first, this));
}

void CHearingAidvMainWindow::installFocusCycles()
{
    closeFocusCycle(ui->NRARGWriteBtn, ui->NoiseHorizontalSlider);
    closeFocusCycle(ui->NRNLIDataWriteBtn, ui->NRNLICalibrationLeftLineEdit);
    closeFocusCycle(ui->clearPasswdBt, ui->InitPasswordLevelCombox);
    closeFocusCycle(ui->voiceCtrlBt, ui->soundPresLE);
    closeFocusCycle(ui->OTADataSplicingBtn, ui->firmwareUpdataFilePathlineEdit);
    closeFocusCycle(ui->CfgCmdWriteAllBtn, ui->VolumeKeyModeRadioBtn);
    installWdrcFocusChain();
    // Rows are built when a larger channel count first needs them.
    connect(m_wdrc, &WdrcPanel::rowsBuilt, this, &CHearingAidvMainWindow::installWdrcFocusChain);
    installEqFocusChain();
}

namespace {
void chain(const QList<QWidget *> &widgets)
{
    // Links neighbours pairwise; with fewer than two widgets the loop does not run.
    for (int i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets.at(i - 1), widgets.at(i));
}
} // namespace

void CHearingAidvMainWindow::installWdrcFocusChain()
{
    // With two rows the order is band, count, gain1, gain2, ct1, ct2, cr1, cr2, mpo1, mpo2,
    // attack, release, read, write.
    QList<QWidget *> order{ui->FrequencyBandCoBoxFirst, ui->WDRCChannelCounBox};
    QList<CWDRCItemWidget::Editors> rows;
    // Every row, not only those in use now: the count changes later (the
    // settings file, the device, the count box), and Tab passes over the
    // hidden rows by itself.
    for (CWDRCItemWidget *row : m_wdrc->rows())
        rows.append(row->editors());
    // Column by column: every Gain, then every CT, CR and MPO.
    for (const auto &e : rows)
        order.append(e.gain);
    for (const auto &e : rows)
        order.append(e.ct);
    for (const auto &e : rows)
        order.append(e.cr);
    for (const auto &e : rows)
        order.append(e.mpo);
    order << ui->WDRCATLineEdit << ui->WDRCRTLineEdit << ui->WDRCReadArgTogether << ui->WDRCwriteArgTogether;
    // Drops any editor a row does not provide, so setTabOrder is never given a null widget.
    order.removeAll(nullptr);
    chain(order);
    closeFocusCycle(order.last(), order.first());
}

void CHearingAidvMainWindow::installEqFocusChain()
{
    QList<QWidget *> order;
    // Each band's slider in band order, then the read and write buttons, which keep the list
    // non-empty even with no bands.
    for (CEQItemWidget *band : m_eq->bands())
        order.append(band->slider());
    order << ui->EQArgRead64ChannelBtn << ui->EQArgWrite64ChannelBtn;
    order.removeAll(nullptr);
    chain(order);
    closeFocusCycle(order.last(), order.first());
}
