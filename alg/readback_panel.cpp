// Answers of the algorithm reads (command group 2) into the WDRC, EQ, NR and
// NLI panels. Values set here never start a synchronised edit and never send
// anything back; each becomes its editor's previous value. The chart follows
// the values the rows now show, so the curve on screen is always the curve of
// the displayed parameters. An answer too short for what the panel shows is refused
// whole, so no panel is ever left half old and half new.
#include "app/mainwindow.h"
#include "ui_chearingaidvmainwindow.h"

#include "core/alg_bytes.h"
#include "core/eq_codec.h"
#include "core/nrnli_codec.h"
#include "core/wdrc_codec.h"
#include "widgets/ceqitemwidget.h"
#include "widgets/cwdrcitemwidget.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QSlider>

namespace {

// Read types of signalShowAlgCmdReadData.
enum ReadType {
    WdrcAll = 0,
    WdrcCt = 1,
    WdrcCr = 2,
    WdrcGain = 3,
    WdrcMpo = 4,
    WdrcTimes = 5,
    Nr = 6,
    Nli = 7,
    Eq = 8,
    ChannelCount = 9,
};

// Selects the item showing `value`; a value that is no item leaves the box.
void selectValue(QComboBox *box, int value)
{
    const int index = box->findText(QString::number(value));
    if (index >= 0)
        box->setCurrentIndex(index);
}

void setCr(QDoubleSpinBox *box, float wire)
{
    const std::optional<double> v = algo::crForEditor(wire);
    if (!v)
        return;
    const QSignalBlocker block(box);
    box->setValue(*v);
}

QString shortAnswerText(const char *what)
{
    return QStringLiteral("设备返回的%1数据不完整，未更新显示").arg(QString::fromUtf8(what));
}

} // namespace

bool CHearingAidvMainWindow::showWdrcAllBlock(const QByteArray &block)
{
    const std::optional<algo::WdrcBlock> decoded = algo::decodeWdrcAllBlock(block);
    if (!decoded)
        return false;
    const auto rows = wdrcRowsInUse();
    for (int k = 0; k < rows.size() && k < decoded->channels.size(); ++k) {
        const algo::WdrcChannel &ch = decoded->channels.at(k);
        const CWDRCItemWidget::Editors e = rows.at(k)->editors();
        selectValue(e.gain, ch.gain);
        selectValue(e.mpo, ch.mpo);
        selectValue(e.ct, ch.ct);
        setCr(e.cr, ch.cr);
        recordWdrcPreviousValues(m_wdrcRows.indexOf(rows.at(k)));
    }
    ui->WDRCATLineEdit->setText(QString::number(decoded->times.attackMs));
    ui->WDRCRTLineEdit->setText(QString::number(decoded->times.releaseMs));
    return true;
}

bool CHearingAidvMainWindow::showEqPayload(const QByteArray &payload)
{
    const QVector<int> gains = algo::decodeEqPayload(payload, m_eqBands.size());
    if (gains.size() < m_eqBands.size())
        return false;
    for (int i = 0; i < m_eqBands.size(); ++i) {
        CEQItemWidget *band = m_eqBands.at(i);
        QSlider *slider = band->slider();
        const QSignalBlocker block(slider);
        slider->setValue(gains.at(i));
        // The label shows what the device holds even beyond the slider's ends.
        band->setValueText(gains.at(i));
        if (i < m_eqPrevPos.size())
            m_eqPrevPos[i] = slider->value();
    }
    return true;
}

bool CHearingAidvMainWindow::showNrPayload(const QByteArray &payload)
{
    const std::optional<int> amount = algo::decodeNrPayload(payload);
    if (!amount)
        return false;
    // Not blocked: the label beside the slider follows through its own slot.
    ui->NoiseHorizontalSlider->setValue(*amount);
    return true;
}

bool CHearingAidvMainWindow::showNliPayload(const QByteArray &payload)
{
    const std::optional<algo::NliValues> v = algo::decodeNliPayload(payload);
    if (!v)
        return false;
    ui->showNRNLISPLLabel->setText(QString::number(v->level));
    ui->NRNLICalibrationLeftLineEdit->setText(QString::number(v->left));
    ui->NRNLICalibrationRightLineEdit->setText(QString::number(v->right));
    return true;
}

void CHearingAidvMainWindow::slotShowAlgeriaCmdReadData(int nReadType, const QVector<uchar> &boyData)
{
    const QByteArray body = algo::answerBody(boyData);
    const auto rows = wdrcRowsInUse();
    const char *refused = nullptr;

    switch (nReadType) {
    case WdrcAll:
        if (!showWdrcAllBlock(body))
            refused = "WDRC";
        break;
    case WdrcCt:
    case WdrcGain:
    case WdrcMpo: {
        const QVector<int> values = algo::decodeWdrcBytePayload(body, rows.size());
        if (values.size() < rows.size()) {
            refused = nReadType == WdrcCt ? "CT" : nReadType == WdrcGain ? "Gain" : "MPO";
            break;
        }
        for (int k = 0; k < rows.size(); ++k) {
            const CWDRCItemWidget::Editors e = rows.at(k)->editors();
            QComboBox *box = nReadType == WdrcCt ? e.ct : nReadType == WdrcGain ? e.gain : e.mpo;
            selectValue(box, values.at(k));
            recordWdrcPreviousValues(m_wdrcRows.indexOf(rows.at(k)));
        }
        break;
    }
    case WdrcCr: {
        const QVector<float> values = algo::decodeWdrcCrPayload(body, rows.size());
        if (values.size() < rows.size()) {
            refused = "CR";
            break;
        }
        for (int k = 0; k < rows.size(); ++k) {
            setCr(rows.at(k)->editors().cr, values.at(k));
            recordWdrcPreviousValues(m_wdrcRows.indexOf(rows.at(k)));
        }
        break;
    }
    case WdrcTimes: {
        const std::optional<algo::WdrcTimes> t = algo::decodeWdrcTimesPayload(body);
        if (!t) {
            refused = "WDRC时间";
            break;
        }
        ui->WDRCATLineEdit->setText(QString::number(t->attackMs));
        ui->WDRCRTLineEdit->setText(QString::number(t->releaseMs));
        break;
    }
    case Nr:
        // An answer holding only the result code carries nothing to show.
        if (!body.isEmpty() && !showNrPayload(body))
            refused = "NR";
        break;
    case Nli:
        if (!body.isEmpty() && !showNliPayload(body))
            refused = "NLI";
        break;
    case Eq:
        if (!showEqPayload(body))
            refused = "EQ";
        break;
    case ChannelCount: {
        const std::optional<int> count = algo::decodeWdrcChannelCount(body);
        if (!count)
            break;
        m_deviceChannelCount = *count;
        if (algo::isWdrcChannelCount(*count)) {
            ui->WDRCChannelCounBox->setCurrentText(QString::number(*count));
        } else {
            // No rows for such a count: the box keeps its choice, and since it
            // now differs from the device's count, write all refuses to send.
            slotShowMsgBoxdialog(QStringLiteral("设备报告的通道数量%1不受支持").arg(*count));
        }
        ui->WDRCChannelCounBox->setEnabled(false);
        break;
    }
    default:
        break;
    }

    const bool wdrcValues = nReadType == WdrcAll || nReadType == WdrcCt || nReadType == WdrcCr
        || nReadType == WdrcGain || nReadType == WdrcMpo;
    if (wdrcValues && !refused)
        redrawWdrcChart(ui->FrequencyBandCoBoxFirst->currentIndex());

    if (refused) {
        qDebug() << "algorithm answer" << nReadType << "too short:" << boyData.size() << "bytes";
        // A box, not the status strip: the queue's "操作成功" would cover it.
        slotShowMsgBoxdialog(shortAnswerText(refused));
    }
}
