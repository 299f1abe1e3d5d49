#include "mainwindow.h"
#include "datapaths.h"
#include "ui_chearingaidvmainwindow.h"

#include "link/commands.h"
#include "link/serialwork.h"
#include "panels/access_panel.h"
#include "panels/algswitch_panel.h"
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
#include "core/settings_file.h"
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
    m_tabStyle = new CustomTabStyle;
    m_tabStyle->setParent(this);
    ui->tabWidget->tabBar()->setStyle(m_tabStyle);
    ui->tabWidget->setStyle(m_tabStyle);
    ui->FlashFromLenthLE->setEnabled(true);

    // 5. Keyboard focus cycles and focus on tab selection.
    installFocusCycles();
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
    m_strip->showIdle();
    ui->errorMsgShowLabel->setStyleSheet(QString());

    // 7. The flash panel stays built and wired, but out of reach, unless
    // service work asks for it (HAC_FLASH_TAB=1).
    ui->comboBoxFre->hide();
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
    m_session = nullptr;
    delete ui;
}

SerialWork *CHearingAidvMainWindow::worker() const
{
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

void CHearingAidvMainWindow::buildPanels()
{
    DeviceSession *s = m_session;
    m_strip = new StatusStripPanel(
        s, {this, ui->isSuccessStatusShowWidget, ui->errorMsgShowLabel, ui->statusBarShowDeviceStatusLabel,
            ui->showProcessProgressBar},
        this);
    m_serialPort = new SerialPortPanel(s, {ui->SerialNameBox, ui->FreLabel, ui->comboBoxFre}, this);
    m_volume = new VolumePanel(s,
                               {ui->groupBox_Volume, ui->channelLeftCtrlBtn, ui->channelRightCtrlBtn,
                                ui->ReadCurrVolumeLeftChannel, ui->ReadCurrVolumeRightChannel,
                                ui->VolumeMuteLeftSwithBtn, ui->VolumeMuteRightSwithBtn, ui->groupBoxModeType},
                               this);
    m_algSwitch = new AlgSwitchPanel(
        s,
        {{ui->algBypassSwitch, ui->algFFTSwitchBtn, ui->algHSSwitchBtn, ui->algNRSwitchBtn, ui->algWDRCSwitchBtn,
          ui->algEQSwitchBtn, ui->algNLISwitchBtn},
         {ui->label_2, ui->algFFTModeLabel, ui->algHSDescLabel, ui->algNRDescLabel, ui->algWDRCDescLabel,
          ui->algEQDescLabel, ui->algNliDescLabel},
         ui->groupBoxAlgArg},
        this);
    m_algSwitch->setReloadRequests([this] { return algorithmReloadRequests(); });
    m_access = new AccessPanel(
        s,
        {ui->InitPasswordEdit, ui->InitPasswordLevelCombox, ui->InitPasswordErrorShow, ui->permPasswdLE,
         ui->getPermLevelCombox, ui->SetPasswdErrorShow, ui->changeOldpaswdLE, ui->changeNewpaswdLE,
         ui->changeConfirmPaswdLE, ui->changePaswdLevelCombox, ui->ModifyPasswdErrorShow, ui->clearPaswdLE,
         ui->clearPaswdLevelCombox, ui->ClearPasswdErrorShow, ui->statusBarShowIsPermissionsLabel},
        this);
    m_pureTone = new PureTonePanel(s,
                                   {ui->soundPresLE, ui->soundFrequencyLE, ui->soundCycleLE, ui->soundContinueLE,
                                    ui->soundNumsLE, ui->ToneCtrlErrorShow},
                                   this);
    m_wdrc = new WdrcPanel(s,
                           {this, ui->WDRCChannelCounBox, ui->FrequencyBandCoBoxFirst, ui->WDRCATLineEdit,
                            ui->WDRCRTLineEdit, ui->WDRCErrorInfoShowLabel, ui->scrollArea,
                            ui->scrollAreaWidgetContents, ui->verticalLayout_WDRC, ui->graphicsViewFirst},
                           this);
    connect(m_wdrc, &WdrcPanel::signalWDRCIsSelectAll, this, &CHearingAidvMainWindow::signalWDRCIsSelectAll);
    m_eq = new EqPanel(s, {ui->EQArgscrollArea, ui->EQScrollAreaWidgetContents,
                           {ui->HLEQ_1, ui->HLEQ_2, ui->HLEQ_3, ui->HLEQ_4}},
                       this);
    connect(m_eq, &EqPanel::signalEQIsSelectAll, this, &CHearingAidvMainWindow::signalEQIsSelectAll);
    m_nrNli = new NrNliPanel(s,
                             {ui->NoiseHorizontalSlider, ui->NoiseNumberShowLabel, ui->NRNLICalibrationLeftLineEdit,
                              ui->NRNLICalibrationRightLineEdit, ui->showNRNLISPLLabel, ui->NRNLIErrorShowLabel},
                             this);

    // Parameter files: the header dialog and the transfers are shared by the
    // file panels; each file panel gets the other panels' payloads and show
    // functions from here.
    m_fileHeads = new FileHeadBuilder(
        s, {this, datapaths::writableFolder() + QStringLiteral("/JsonFile/FileHeadInfo.json")}, this);
    m_transfer = new FileTransfer(s, this);
    ModeFilesPanel::Sources modeSources;
    modeSources.wdrcBlock = [this] { return m_wdrc->wdrcAllBlockFromPanel(); };
    modeSources.nrPayload = [this] { return m_nrNli->nrPayloadFromPanel(); };
    modeSources.nliPayload = [this] { return m_nrNli->nliPayloadFromPanel(); };
    modeSources.eqPayload = [this] { return m_eq->eqPayloadFromPanel(); };
    modeSources.showWdrcBlock = [this](const QByteArray &b) { return m_wdrc->showWdrcAllBlock(b); };
    modeSources.showNr = [this](const QByteArray &b) { return m_nrNli->showNrPayload(b); };
    modeSources.showNli = [this](const QByteArray &b) { return m_nrNli->showNliPayload(b); };
    modeSources.showEq = [this](const QByteArray &b) { return m_eq->showEqPayload(b); };
    modeSources.eqBandCount = [this] { return int(m_eq->bands().size()); };
    m_modeFiles = new ModeFilesPanel(
        s, m_fileHeads, m_transfer,
        {this, ui->WDRCChannelCounBox, ui->WDRCATLineEdit, ui->WDRCRTLineEdit, ui->NRNLICalibrationLeftLineEdit,
         ui->NRNLICalibrationRightLineEdit, ui->exportArgCountBox,
         {ui->algGroupBox_1, ui->algGroupBox_2, ui->algGroupBox_3, ui->algGroupBox_4},
         {ui->AlgArgUpdataFilePathlineEdit_1, ui->AlgArgUpdataFilePathlineEdit_2, ui->AlgArgUpdataFilePathlineEdit_3,
          ui->AlgArgUpdataFilePathlineEdit_4},
         {ui->AlgArgErrorLabel_1, ui->AlgArgErrorLabel_2, ui->AlgArgErrorLabel_3, ui->AlgArgErrorLabel_4}},
        modeSources, this);
    m_config = new ConfigPanel(
        s,
        {ui->VolumeKeyModeRadioBtn, ui->VolumeKnobModeRadioBtn, ui->VolumeKeyStallNumComBox, ui->VolumeKeyStepComBox,
         ui->VolumeKeyCyCleComBox, ui->VolumeKeyModeShowRangeLabel, ui->VolumeKnobRangeComBox,
         ui->VolumeKnobDirectionComBox, ui->pickupLeftChannelDGAEdit, ui->pickupLeftChannelPGAEdit,
         ui->pickupRightChannelDGAEdit, ui->pickupRightChannelPGAEdit, ui->pickupArgShowErrorLabel,
         ui->playbackArgLeftChannelDGAEdilt, ui->playbackArgRightChannelDGAEdilt, ui->playBackArgShowErrorLabel,
         ui->LeftChannelPreGainBox, ui->RightChannelPreGainBox, ui->cbCutLowFreq, ui->AlgArgCountBox},
        this);
    m_models = new ModelPanel(s,
                              {ui->DeviceModeNumLeftMicBox, ui->DeviceModeNumRightMicBox,
                               ui->DeviceModeNumLeftReceiverBox, ui->DeviceModeNumRightReceiverBox},
                              QString(), this);
    m_config->setModelPart({[this] { return m_models->readRequests(); },
                            [this](QString *error) { return m_models->writeRequests(error); }});
    ConfigFilePanel::Sources configSources;
    configSources.values = [this](QString *error) { return m_config->valuesFromPanel(error); };
    configSources.modelBlock = [this] { return m_models->modelBlockFromPanel(); };
    configSources.showValues = [this](const cfg::Values &v) { m_config->showValues(v); };
    configSources.showModels = [this](const calib::Records &r) { m_models->selectModels(r); };
    configSources.readAll = [this] { return m_config->readAll(); };
    m_configFile = new ConfigFilePanel(s, m_fileHeads, m_transfer,
                                       {this, ui->configFilePathEdit, ui->cfgFileShowErrorLabel}, configSources,
                                       this);
    // The mode-file export offers as many sets as the device holds.
    connect(s, &DeviceSession::paramSetCountChanged, this, [this](int count) {
        const int i = ui->exportArgCountBox->findText(QString::number(count), Qt::MatchExactly);
        if (i >= 0)
            ui->exportArgCountBox->setCurrentIndex(i);
    });

    m_flash = new FlashPanel(
        s,
        {this, ui->FlashReadAddressLE, ui->FlashReadLenthLE, ui->FlashReadTE, ui->FlashEraseAddressLE,
         ui->FlashEraseCombox, ui->FlashVerifyAddressLE, ui->FlashVerifyLenthLE, ui->flashVerifyResultLb,
         ui->FLashCopySrcAddressLE, ui->FlashCopyDestAddrLE, ui->FlashCopyLenthLE, ui->flashSwitchBtn,
         ui->FlashFromAddressLE, ui->FlashFromLenthLE, ui->FlashFromTE, ui->IsFileFullSizecheckBox,
         ui->FlashFromFileNameLE},
        this);
    // The worker's flash read destination follows the panel's reads.
    connect(m_flash, &FlashPanel::flashReadDestinationChanged, this, &CHearingAidvMainWindow::signalFlashToUiOrFile);
    connect(this, &CHearingAidvMainWindow::signalFlashToUiOrFile, s->worker(), &SerialWork::slotFlashReadToUiOrFile);
    m_firmware = new FirmwarePanel(s, m_fileHeads, m_transfer,
                                   {this, ui->firmwareUpdataFilePathlineEdit, ui->firmwareUpdataErrorLabel}, this);
    m_otaImage = new OtaImagePanel(
        s,
        {this, ui->firmwareUpdataFilePathlineEdit, ui->configFilePathEdit, ui->exportArgCountBox,
         {ui->AlgArgUpdataFilePathlineEdit_1, ui->AlgArgUpdataFilePathlineEdit_2, ui->AlgArgUpdataFilePathlineEdit_3,
          ui->AlgArgUpdataFilePathlineEdit_4},
         QString()},
        this);
    m_version = new VersionDialog(s, {this}, this);
    m_downloadVerify = new DownloadVerifyPanel(m_transfer, {ui->verifyAfterDownloadBox}, this);
    m_linkTrace = new LinkTracePanel(s, this, this);
    // On every page, not only where the button is.
    auto *traceKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(traceKey, &QShortcut::activated, this, &CHearingAidvMainWindow::on_linkTraceBtn_clicked);
    // Production records: the serial field on the port page, Ctrl+R.
    RecordsWindow::attach(this, ui->gridLayout_Serial);

    connect(s, &DeviceSession::portOpened, this, &CHearingAidvMainWindow::queueStartupReads);
}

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
    DeviceRequests op = m_wdrc->channelCountRequest() + m_volume->modeReadRequests()
        + m_algSwitch->switchReadRequests() + m_volume->volumeReadRequests() + m_nrNli->nliReadRequests()
        + m_algSwitch->paramSetReadRequests() + m_wdrc->readRequests() + m_nrNli->nrReadRequests()
        + m_eq->readRequests() + m_config->readAllRequests();
    // The configuration read-all ends the sequence; running it ends the
    // report of "not supported" for the audio compensation. Cleared before
    // the frames go: the worker may have answered them all before this
    // thread runs again.
    m_session->clearReportCfgAllUnsupported();
    if (m_session->submit(op) != 0)
        qDebug() << "start-up reads refused: the port closed again";
}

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
    const std::optional<QString> dir = settingsfile::text(*root, "fileDialogDirData", "OtaModelDir");
    if (dir && !dir->isEmpty())
        m_session->setLastDirectory(*dir);
}

void CHearingAidvMainWindow::saveSettings()
{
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
    saveSettings();
    QMainWindow::closeEvent(event);
}

void CHearingAidvMainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1)
        on_userGuiBtn_clicked();
    QMainWindow::keyPressEvent(event);
}

void CHearingAidvMainWindow::closeFocusCycle(QWidget *last, QWidget *first)
{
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
    installEqFocusChain();
}

namespace {
void chain(const QList<QWidget *> &widgets)
{
    for (int i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets.at(i - 1), widgets.at(i));
}
} // namespace

void CHearingAidvMainWindow::installWdrcFocusChain()
{
    QList<QWidget *> order{ui->FrequencyBandCoBoxFirst, ui->WDRCChannelCounBox};
    QList<CWDRCItemWidget::Editors> rows;
    for (CWDRCItemWidget *row : m_wdrc->rowsInUse())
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
    order.removeAll(nullptr);
    chain(order);
    closeFocusCycle(order.last(), order.first());
}

void CHearingAidvMainWindow::installEqFocusChain()
{
    QList<QWidget *> order;
    for (CEQItemWidget *band : m_eq->bands())
        order.append(band->slider());
    order << ui->EQArgRead64ChannelBtn << ui->EQArgWrite64ChannelBtn;
    order.removeAll(nullptr);
    chain(order);
    closeFocusCycle(order.last(), order.first());
}
