// WDRC tab: the read and write buttons, the time fields and the channel count
// the device reports.
#include "app/mainwindow.h"
#include "ui_chearingaidvmainwindow.h"

#include "core/wdrc_codec.h"
#include "link/commands.h"
#include "link/serialwork.h"
#include "widgets/cwdrcitemwidget.h"

#include <QComboBox>
#include <QDoubleSpinBox>

namespace {

// A time field the device may be given: not empty and a whole number of ms
// in range (text restored from the settings file bypasses the validator).
bool timeFieldUsable(const QLineEdit *field)
{
    return algo::isValidTimeText(field->text().trimmed());
}

QVector<algo::WdrcChannel> channelsOf(const QVector<CWDRCItemWidget *> &rows)
{
    QVector<algo::WdrcChannel> channels;
    channels.reserve(rows.size());
    for (const CWDRCItemWidget *row : rows) {
        const CWDRCItemWidget::Editors e = row->editors();
        algo::WdrcChannel ch;
        ch.gain = e.gain->currentText().toInt();
        ch.ct = e.ct->currentText().toInt();
        ch.mpo = e.mpo->currentText().toInt();
        ch.cr = algo::crToWire(e.cr->value());
        channels.append(ch);
    }
    return channels;
}

} // namespace

QByteArray CHearingAidvMainWindow::wdrcAllBlockFromPanel() const
{
    const algo::WdrcTimes times{algo::wdrcTimeFromText(ui->WDRCATLineEdit->text()),
                                algo::wdrcTimeFromText(ui->WDRCRTLineEdit->text())};
    return algo::buildWdrcAllBlock(channelsOf(wdrcRowsInUse()), times);
}

int CHearingAidvMainWindow::readWdrcAll()
{
    SerialWork::Batch batch(m_worker);
    if (m_worker->sendCmd(cmd::Algorithm, cmd::alg::ReadChannelCount) != 0)
        return -1;
    return m_worker->sendCmd(cmd::Algorithm, cmd::alg::ReadWdrcAll);
}

void CHearingAidvMainWindow::on_WDRCReadArgTogether_clicked()
{
    readWdrcAll();
}

void CHearingAidvMainWindow::on_WDRCwriteArgTogether_clicked()
{
    if (!timeFieldUsable(ui->WDRCATLineEdit) || !timeFieldUsable(ui->WDRCRTLineEdit)) {
        slotShowMsgBox(QStringLiteral("请输入正确WDRC的时间参数"));
        return;
    }
    if (ui->WDRCChannelCounBox->currentText().toInt() != m_deviceChannelCount) {
        // The rows do not match what the device runs: a block built from them
        // would leave some of its channels at zero (or carry channels it does
        // not have). Ask for the count, which puts the rows right, and let the
        // user try again with the rows the device really uses.
        const QString text = QStringLiteral("通道数量不匹配，已重新获取当前运行参数");
        slotShowMsgBox(text);
        slotShowMsgBoxdialog(text);
        m_worker->sendCmd(cmd::Algorithm, cmd::alg::ReadChannelCount);
        return;
    }
    if (m_worker->sendCmd(cmd::Algorithm, cmd::alg::WriteWdrcAll, wdrcAllBlockFromPanel()) != 0)
        return;
    if (!ui->algFFTSwitchBtn->isChecked() || !ui->algWDRCSwitchBtn->isChecked())
        slotShowMsgBoxdialog(QStringLiteral("请使FFT及WDRC开关处于打开状态"));
}

void CHearingAidvMainWindow::on_WDRCReadArg_clicked()
{
    using namespace cmd::alg;
    SerialWork::Batch batch(m_worker);
    for (uchar sub : {ReadWdrcTimes, ReadWdrcCt, ReadWdrcCr, ReadWdrcGain, ReadWdrcMpo}) {
        if (m_worker->sendCmd(cmd::Algorithm, sub) != 0)
            return;
    }
}

void CHearingAidvMainWindow::on_WDRCwriteArg_clicked()
{
    if (!timeFieldUsable(ui->WDRCATLineEdit) || !timeFieldUsable(ui->WDRCRTLineEdit)) {
        slotShowMsgBox(QStringLiteral("请输入正确的时间参数"));
        return;
    }
    const QVector<algo::WdrcChannel> channels = channelsOf(wdrcRowsInUse());
    const algo::WdrcTimes times{algo::wdrcTimeFromText(ui->WDRCATLineEdit->text()),
                                algo::wdrcTimeFromText(ui->WDRCRTLineEdit->text())};
    using namespace cmd::alg;
    const QVector<QPair<uchar, QByteArray>> frames{
        {WriteWdrcTimes, algo::buildWdrcTimesPayload(times)},
        {WriteWdrcCt, algo::buildWdrcCtPayload(channels)},
        {WriteWdrcCr, algo::buildWdrcCrPayload(channels)},
        {WriteWdrcGain, algo::buildWdrcGainPayload(channels)},
        {WriteWdrcMpo, algo::buildWdrcMpoPayload(channels)},
    };
    SerialWork::Batch batch(m_worker);
    for (const auto &f : frames) {
        if (m_worker->sendCmd(cmd::Algorithm, f.first, f.second) != 0)
            return;
    }
}

void CHearingAidvMainWindow::on_WDRCATLineEdit_textChanged(const QString &arg1)
{
    Q_UNUSED(arg1)
    if (!ui->WDRCErrorInfoShowLabel->text().isEmpty())
        ui->WDRCErrorInfoShowLabel->clear();
}

void CHearingAidvMainWindow::slotShowChannelCountDefault()
{
    m_deviceChannelCount = algo::kMaxWdrcChannels;
    ui->WDRCChannelCounBox->setCurrentText(QString::number(algo::kMaxWdrcChannels));
    ui->WDRCChannelCounBox->setEnabled(false);
}
