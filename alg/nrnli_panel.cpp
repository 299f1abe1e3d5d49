// NR tab (noise reduction amount) and NLI tab (noise level identification
// calibration and the measured level).
#include "app/mainwindow.h"
#include "ui_chearingaidvmainwindow.h"

#include "core/nrnli_codec.h"
#include "link/commands.h"
#include "link/serialwork.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

void CHearingAidvMainWindow::setupNrNliPanels()
{
    const QRegularExpression calibration(QString::fromLatin1(algo::kNliCalibrationPattern));
    ui->NRNLICalibrationLeftLineEdit->setValidator(new QRegularExpressionValidator(calibration, this));
    ui->NRNLICalibrationRightLineEdit->setValidator(new QRegularExpressionValidator(calibration, this));
    // The left field's slot is connected by name; the right one shares it.
    connect(ui->NRNLICalibrationRightLineEdit, &QLineEdit::textChanged, this,
            &CHearingAidvMainWindow::on_NRNLICalibrationLeftLineEdit_textChanged);
    ui->NoiseNumberShowLabel->setText(QString::number(ui->NoiseHorizontalSlider->value()));
}

QByteArray CHearingAidvMainWindow::nrPayloadFromPanel() const
{
    return algo::buildNrPayload(ui->NoiseHorizontalSlider->value());
}

QByteArray CHearingAidvMainWindow::nliPayloadFromPanel() const
{
    const auto left = algo::nliCalibrationFromText(ui->NRNLICalibrationLeftLineEdit->text().trimmed());
    const auto right = algo::nliCalibrationFromText(ui->NRNLICalibrationRightLineEdit->text().trimmed());
    if (!left || !right)
        return QByteArray();
    return algo::buildNliPayload(*left, *right);
}

void CHearingAidvMainWindow::on_NoiseHorizontalSlider_valueChanged(int value)
{
    ui->NoiseNumberShowLabel->setText(QString::number(value));
}

int CHearingAidvMainWindow::readNr()
{
    return m_worker->sendCmd(cmd::Algorithm, cmd::alg::ReadNr);
}

int CHearingAidvMainWindow::readNli()
{
    return m_worker->sendCmd(cmd::Algorithm, cmd::alg::ReadNli);
}

void CHearingAidvMainWindow::on_NRARGReadBtn_clicked()
{
    readNr();
}

void CHearingAidvMainWindow::on_NRARGWriteBtn_clicked()
{
    if (m_worker->sendCmd(cmd::Algorithm, cmd::alg::WriteNr, nrPayloadFromPanel()) != 0)
        return;
    if (!ui->algFFTSwitchBtn->isChecked() || !ui->algNRSwitchBtn->isChecked())
        slotShowMsgBoxdialog(QStringLiteral("请使FFT及NR开关处于打开状态"));
}

void CHearingAidvMainWindow::on_NRNLIDataReadBtn_clicked()
{
    readNli();
}

void CHearingAidvMainWindow::on_NRNLIDataWriteBtn_clicked()
{
    // Empty, or a text the validator never saw (restored from the settings
    // file): either way there is no calibration value to send.
    const QByteArray payload = nliPayloadFromPanel();
    if (payload.isEmpty()) {
        slotShowMsgBox(QStringLiteral("请输入正确的噪声等级识别的校准值参数"));
        return;
    }
    SerialWork::Batch batch(m_worker);
    if (m_worker->sendCmd(cmd::Algorithm, cmd::alg::WriteNli, payload) != 0)
        return;
    // Read back at once: the device's values and the level it measures now.
    readNli();
    if (!ui->algFFTSwitchBtn->isChecked() || !ui->algNLISwitchBtn->isChecked())
        slotShowMsgBoxdialog(QStringLiteral("请使FFT及NLI开关处于打开状态"));
}

void CHearingAidvMainWindow::on_NRNLICalibrationLeftLineEdit_textChanged(const QString &arg1)
{
    Q_UNUSED(arg1)
    if (!ui->NRNLIErrorShowLabel->text().isEmpty())
        ui->NRNLIErrorShowLabel->clear();
}
