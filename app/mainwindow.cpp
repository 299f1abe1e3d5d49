#include "mainwindow.h"
#include "ui_chearingaidvmainwindow.h"

#include "link/serialwork.h"
#include "widgets/ceqitemwidget.h"
#include "widgets/changetaborder.h"
#include "widgets/customtabstyle.h"
#include "widgets/cwdrcitemwidget.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMetaType>
#include <QSlider>
#include <QTabBar>
#include <QDoubleSpinBox>
#include <QComboBox>
#include <QUrl>

namespace {
const char kUserGuideName[] = "/Korvex助听器控制台使用说明.pdf";
}

CHearingAidvMainWindow::CHearingAidvMainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::CHearingAidvMainWindow)
{
    qRegisterMetaType<QVector<uchar>>("QVector<uchar>");

    // 1. The form.
    ui->setupUi(this);

    // 2. The worker; it moves to its own thread further down.
    m_worker = new SerialWork;
    // Extra names for the microphone model boxes; their object names stay as
    // they are because the panels find them by those.
    ui->DeviceModeNumLeftMicBox->setAccessibleName(QStringLiteral("MicLeft"));
    ui->DeviceModeNumRightMicBox->setAccessibleName(QStringLiteral("Right"));

    // 3. Worker signals to the frame, then the panels' own connections.
    connectPanelSignals();
    setupOpsPanels();

    // 4. Panels that build widgets at run time (channel rows, bands, chart).
    setupAlgPanels();

    // 5. General set-up.
    ui->VloumeWidget->hide();
    ui->PickupArgWidget->hide();
    ui->BackUpWidget->hide();
    ui->DeviceTypeWidget->hide();
    ui->ArgNumWidget->hide();
    resetProgress();
    ui->FlashReadFileNameLE->hide();
    ui->FlashFileReadBtn->hide();
    ui->modeTypeBtn_3->hide();
    ui->tabWidget->setTabPosition(QTabWidget::West);
    m_tabStyle = new CustomTabStyle;
    m_tabStyle->setParent(this);
    ui->tabWidget->tabBar()->setStyle(m_tabStyle);
    // Rows and bands are added by code; keep them packed at the top / left
    // instead of spread over the free space.
    ui->verticalLayout_WDRC->setAlignment(Qt::AlignTop);
    for (QLayout *row : {ui->HLEQ_1, ui->HLEQ_2, ui->HLEQ_3, ui->HLEQ_4})
        row->setAlignment(Qt::AlignLeft);

    // 7. The worker thread.
    startWorkerThread();

    // 8. Serial-port panel.
    setupSerialPortPanel();

    // 9.
    ui->FlashFromLenthLE->setEnabled(true);

    // 11. Keyboard focus cycles and focus on tab selection.
    installFocusCycles();
    m_pageFocus.insert(ui->tab_9, ui->SerialNameBox);
    m_pageFocus.insert(ui->tab, ui->FrequencyBandCoBoxFirst);
    m_pageFocus.insert(ui->tab_3, ui->NoiseHorizontalSlider);
    m_pageFocus.insert(ui->tab_10, ui->NRNLICalibrationLeftLineEdit);
    m_pageFocus.insert(ui->tab_4, ui->InitPasswordLevelCombox);
    m_pageFocus.insert(ui->tab_6, ui->soundPresLE);
    m_pageFocus.insert(ui->tab_7, ui->firmwareUpdataFilePathlineEdit);
    m_pageFocus.insert(ui->tab_8, ui->VolumeKeyModeRadioBtn);

    // 12.
    ui->WDRCwriteArg->hide();
    ui->WDRCReadArg->hide();
    ui->RestoreSerialBtn->hide();
    ui->tabWidget->setCurrentIndex(0);
    showResultState(ResultState::Idle, QStringLiteral("无操作"));
    ui->errorMsgShowLabel->setStyleSheet(QString());

    // 13. The flash panel stays built and wired, but out of reach.
    ui->comboBoxFre->hide();
    ui->tabWidget->removeTab(ui->tabWidget->indexOf(ui->tab_Flash));
}

CHearingAidvMainWindow::~CHearingAidvMainWindow()
{
    stopWorkerThread();
    delete ui;
}

bool CHearingAidvMainWindow::isPortOpen() const
{
    return m_worker && m_worker->isPortOpen();
}

void CHearingAidvMainWindow::connectPanelSignals()
{
    SerialWork *w = m_worker;
    connect(w, &SerialWork::signaShowMesgbox, this, &CHearingAidvMainWindow::slotShowMsgBox);
    connect(w, &SerialWork::signaShowMesgboxDialog, this, &CHearingAidvMainWindow::slotShowMsgBoxdialog);
    connect(w, &SerialWork::signaShowMegDevStatus, this, &CHearingAidvMainWindow::slotShowMsgDevStatus);
    connect(w, &SerialWork::signalShowNoOper, this, &CHearingAidvMainWindow::slotStausBarNoOper);
    connect(w, &SerialWork::signalCMDAllFinshed, this, &CHearingAidvMainWindow::slotAllCmdFinshed);
    // Direct: these two slots only take note and touch nothing, so they may
    // run in the worker's thread; queued, they would wake this thread twice
    // for every frame of a transfer.
    connect(w, &SerialWork::signaleStartTimer, this, &CHearingAidvMainWindow::slotStartTimer, Qt::DirectConnection);
    connect(w, &SerialWork::signaleStopTimer, this, &CHearingAidvMainWindow::slotStopTimer, Qt::DirectConnection);
    connect(w, &SerialWork::signalCMDWriteFinshed, this, &CHearingAidvMainWindow::slotCmdWriteFinshed);
    connect(w, &SerialWork::signalOperationResult, this, &CHearingAidvMainWindow::slotShowAnswerResult);
    connect(w, &SerialWork::signalInitUIData, this, &CHearingAidvMainWindow::slotInitUiData);
    connect(this, &CHearingAidvMainWindow::signalFlashToUiOrFile, w, &SerialWork::slotFlashReadToUiOrFile);
}

void CHearingAidvMainWindow::startWorkerThread()
{
    m_workerThread = new QThread(this);
    m_worker->moveToThread(m_workerThread);
    connect(m_workerThread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_workerThread->start(QThread::InheritPriority);
}

void CHearingAidvMainWindow::stopWorkerThread()
{
    if (!m_workerThread)
        return;
    if (m_worker) {
        // The worker stops its own response timer when it is destroyed in
        // its thread.
        disconnect(m_worker, nullptr, this, nullptr);
        disconnect(this, nullptr, m_worker, nullptr);
    }
    m_workerThread->quit();
    m_workerThread->wait();
    // finished -> deleteLater has destroyed the worker in its own thread.
    m_worker = nullptr;
    delete m_workerThread;
    m_workerThread = nullptr;
}

// Reports only: the worker arms and stops its response timer in its own
// thread, so a busy window can no longer delay a time-out. Nothing on the
// window depends on the timer itself; "等待结果" comes with signalShowNoOper.
// Connected directly and so run in the worker's thread: keep both free of
// widgets and window state.
void CHearingAidvMainWindow::slotStartTimer()
{
}

// Reports only, as slotStartTimer.
void CHearingAidvMainWindow::slotStopTimer()
{
}

void CHearingAidvMainWindow::on_tabWidget_currentChanged(int index)
{
    QWidget *target = m_pageFocus.value(ui->tabWidget->widget(index));
    if (target)
        target->setFocus();
}

void CHearingAidvMainWindow::on_userGuiBtn_clicked()
{
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QString::fromUtf8(kUserGuideName)));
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
    const auto items = ui->scrollAreaWidgetContents->findChildren<CWDRCItemWidget *>(
        QString(), Qt::FindDirectChildrenOnly);
    for (CWDRCItemWidget *row : items) {
        if (row->objectName() == QLatin1String("enableWidget"))
            rows.append(row->editors());
    }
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
    const auto bands = ui->EQScrollAreaWidgetContents->findChildren<CEQItemWidget *>();
    for (CEQItemWidget *band : bands)
        order.append(band->slider());
    order << ui->EQArgRead64ChannelBtn << ui->EQArgWrite64ChannelBtn;
    order.removeAll(nullptr);
    chain(order);
    closeFocusCycle(order.last(), order.first());
}
