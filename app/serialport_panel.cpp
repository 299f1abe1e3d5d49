#include "app/mainwindow.h"
#include "portlist.h"
#include "startupreads.h"
#include "ui_chearingaidvmainwindow.h"

#include "link/serialwork.h"

#include <QDebug>
#include <QSerialPortInfo>

namespace {
const char kExtraPortsVariable[] = "HAC_EXTRA_PORTS";
}

void CHearingAidvMainWindow::setupSerialPortPanel()
{
    ui->SerialNameBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui->SerialNameBox->setMinimumContentsLength(5);
    slotSerialNameBoxRefresh();
    connect(ui->SerialNameBox, &ComboBoxCustom::signalComboBoxClicked, this,
            &CHearingAidvMainWindow::slotSerialNameBoxRefresh);
    connect(m_worker, &SerialWork::signaSerialportStateChanged, this,
            &CHearingAidvMainWindow::slotSerialPortStateChanged);
    connect(this, &CHearingAidvMainWindow::signalSendAccept, m_worker, &SerialWork::slotInitSerial);
    connect(this, &CHearingAidvMainWindow::signalSendClose, m_worker, &SerialWork::slotCloseSerial);
}

void CHearingAidvMainWindow::slotSerialNameBoxRefresh()
{
    QComboBox *box = ui->SerialNameBox;
    const int keep = qMax(0, box->currentIndex());

    QVector<QPair<QString, QString>> system;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        system.append({info.description(), info.portName()});
    const QStringList extra = portlist::extraPortPaths(qEnvironmentVariable(kExtraPortsVariable));

    box->clear();
    for (const portlist::Entry &e : portlist::buildEntries(system, extra))
        box->addItem(e.text, e.portName);
    box->setCurrentIndex(keep);
}

void CHearingAidvMainWindow::on_RestoreSerialBtn_clicked()
{
    slotSerialNameBoxRefresh();
}

void CHearingAidvMainWindow::on_SerialPortOpenBtn_clicked()
{
    // The entry carries its port name; reading it back from the text is only
    // a fallback, since a description may hold parentheses of its own.
    QString port = ui->SerialNameBox->currentData().toString();
    if (port.isEmpty())
        port = portlist::portNameFromEntry(ui->SerialNameBox->currentText());
    const int baudRate = ui->FreLabel->text().toInt(nullptr, 10);
    emit signalSendAccept(port, baudRate);
}

void CHearingAidvMainWindow::on_SerialPortCloseBtn_clicked()
{
    resetProgress();
    emit signalSendClose();
    ui->WDRCChannelCounBox->setEnabled(true);
}

void CHearingAidvMainWindow::slotSerialPortStateChanged(bool state)
{
    qInfo().noquote() << (state ? "port opened" : "port closed");
    if (state)
        return;
    slotShowMsgDevStatus(QStringLiteral("未连接"));
    resetProgress();
    showResultState(ResultState::Idle, QStringLiteral("无操作"));
}

void CHearingAidvMainWindow::slotInitUiData(bool isOpen)
{
    if (!isOpen || !m_worker)
        return;
    m_deviceChannelCount = 4;
    // A refusal means the port closed again meanwhile; the worker has said
    // so once, and the remaining reads would only repeat it.
    const auto queueReads = [this] {
        const auto actions = startup::startupActions();
        for (const startup::Action &action : actions) {
            if (action.configReadAll)
                reportCfgAllUnsupported = false;
            for (const startup::Read &r : action.frames) {
                if (m_worker->sendCmd(r.cmd, r.subCmd) != 0) {
                    qDebug() << "start-up reads stopped at" << action.what;
                    return;
                }
            }
        }
    };
    queueReads();
    redrawWdrcChart(0);
}
