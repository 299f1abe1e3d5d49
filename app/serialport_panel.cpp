#include "app/mainwindow.h"
#include "portlist.h"
#include "startupreads.h"
#include "ui_chearingaidvmainwindow.h"

#include "link/commands.h"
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
    queueStartupReads();
    redrawWdrcChart(0);
}

void CHearingAidvMainWindow::queueStartupReads()
{
    // Each panel reads through its own action. A refusal means the port
    // closed again meanwhile; the worker has said so once, and the remaining
    // reads would only repeat it.
    // One operation: a refusal of any read drops the ones behind it.
    SerialWork::Batch batch(m_worker);
    const auto read = [this](uchar c, uchar s) { return m_worker->sendCmd(c, s); };
    using namespace cmd;
    if (read(Algorithm, alg::ReadChannelCount) != 0 || read(Control, control::ReadListeningMode) != 0
        || read(Control, control::ReadAlgSwitches) != 0 || read(Control, control::ReadVolume) != 0
        || read(Control, control::ReadMute) != 0 || readNli() != 0 || sendParamSetRead() != 0
        || readWdrcAll() != 0 || readNr() != 0 || readEq() != 0) {
        qDebug() << "start-up reads stopped before the configuration";
        return;
    }
    // The configuration read-all; running it ends the report of "not
    // supported" for the audio compensation (see decideAnswer).
    reportCfgAllUnsupported = false;
    m_worker->setReportCfgAllUnsupported(false);
    for (const startup::Read &r : startup::configReadAll()) {
        if (read(r.cmd, r.subCmd) != 0)
            return;
    }
}
