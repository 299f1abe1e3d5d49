// EQ tab: one band widget per entry of the band file, spread over four rows;
// synchronised slider edits of the selected bands; read and write.
#include "app/mainwindow.h"
#include "ui_chearingaidvmainwindow.h"

#include "core/alg_limits.h"
#include "core/channelrange.h"
#include "core/editornames.h"
#include "core/eq_codec.h"
#include "core/syncedit.h"
#include "link/commands.h"
#include "link/serialwork.h"
#include "widgets/ceqitemwidget.h"
#include "widgets/rubberscrollarea.h"

#include <QCheckBox>
#include <QLabel>
#include <QMetaObject>
#include <QSignalBlocker>
#include <QSlider>

void CHearingAidvMainWindow::setupEqBands()
{
    m_eqPrevPos = QVector<int>(algo::kMaxEqBands, 0);

    // A file listing more than 64 bands is refused whole by the reader (the
    // device and the mode files carry at most 64), with the parse message.
    const algo::RangeFile file = algo::readEqChannelRange();
    if (!file.ok()) {
        // Shown once the window is built: its construction resets the strip.
        const QString text = algo::rangeFileMessage(algo::RangeFileUse::Eq, file.error);
        QMetaObject::invokeMethod(this, [this, text] { slotShowMsgBox(text); }, Qt::QueuedConnection);
        return;
    }
    const int n = file.texts.size();
    if (file.hasArray && n >= 1) {
        QHBoxLayout *rows[algo::kEqRows] = {ui->HLEQ_1, ui->HLEQ_2, ui->HLEQ_3, ui->HLEQ_4};
        for (int c = 0; c < n; ++c) {
            auto *band = new CEQItemWidget(ui->EQScrollAreaWidgetContents);
            band->setFrequencyText(file.texts.at(c));
            band->setSliderIndex(c);
            connect(band, &CEQItemWidget::signalIsSelectAllCheckBox, this,
                    &CHearingAidvMainWindow::slotEQArgIsSelectAllCheckBox);
            connect(band->slider(), &QSlider::valueChanged, this,
                    &CHearingAidvMainWindow::slotSetEqSliderPosSynchronization);
            connect(this, &CHearingAidvMainWindow::signalEQIsSelectAll, band,
                    &CEQItemWidget::slotSetEQIsSelectAllCheckBox);
            connect(band->channelCheckBox(), &QCheckBox::clicked, this,
                    &CHearingAidvMainWindow::slotEqSigalClicked);
            connect(ui->EQArgscrollArea, &RubberScrollArea::signalSelectAllcheckbox, band,
                    &CEQItemWidget::slotSetEQIsSelectAllCheckBox);

            const algo::EqBandPlacement place = algo::eqBandPlacement(c, n);
            if (rows[place.row]->count() == 0 && !place.selectAll)
                band->reserveSelectAllSpace();
            rows[place.row]->addWidget(band);
            if (place.unitLabels)
                band->setUnitLabelsVisible(true);
            if (place.selectAll)
                band->setSelectAllVisible(true);
            m_eqBands.append(band);
            m_eqPrevPos[c] = band->slider()->value();
        }
    }
    ui->EQArgscrollArea->checkBoxList = findChildren<QCheckBox *>(QStringLiteral("EQChannelCheckBox"));
}

QByteArray CHearingAidvMainWindow::eqPayloadFromPanel() const
{
    // The value label, not the slider: after a readback outside the slider's
    // range the label holds what the device reported.
    QVector<int> gains;
    gains.reserve(m_eqBands.size());
    for (const CEQItemWidget *band : m_eqBands)
        gains.append(band->widgets().valueLabel->text().toInt());
    return algo::buildEqPayload(gains);
}

int CHearingAidvMainWindow::readEq()
{
    return m_worker->sendCmd(cmd::Algorithm, cmd::alg::ReadEq);
}

void CHearingAidvMainWindow::on_EQArgRead64ChannelBtn_clicked()
{
    readEq();
}

void CHearingAidvMainWindow::on_EQArgWrite64ChannelBtn_clicked()
{
    if (m_worker->sendCmd(cmd::Algorithm, cmd::alg::WriteEq, eqPayloadFromPanel()) != 0)
        return;
    if (!ui->algFFTSwitchBtn->isChecked() || !ui->algEQSwitchBtn->isChecked())
        slotShowMsgBoxdialog(QStringLiteral("请使FFT及EQ开关处于打开状态"));
}

void CHearingAidvMainWindow::slotSetEqSliderPosSynchronization(int newValue)
{
    auto *slider = qobject_cast<QSlider *>(sender());
    if (!slider)
        return;
    const algo::EditorName name = algo::parseEditorName(slider->objectName());
    if (!name.isValid() || name.index >= m_eqPrevPos.size() || name.index >= m_eqBands.size())
        return;
    const int b = name.index;

    QVector<int> selected;
    for (int i = 0; i < m_eqBands.size(); ++i) {
        if (m_eqBands.at(i)->channelCheckBox()->isChecked())
            selected.append(i);
    }
    const QVector<int> next = algo::syncEqPositions(m_eqPrevPos, b, newValue, selected);
    // Stored before the other sliders move: their own value changes come back
    // here with a step of 0 and so change nothing further.
    m_eqPrevPos = next;
    if (!selected.contains(b))
        return;
    for (int i : selected) {
        if (i != b)
            m_eqBands.at(i)->slider()->setValue(next.at(i));
    }
}

void CHearingAidvMainWindow::slotEqSigalClicked()
{
    bool all = !m_eqBands.isEmpty();
    for (const CEQItemWidget *band : qAsConst(m_eqBands))
        all = all && band->channelCheckBox()->isChecked();
    emit signalEQIsSelectAll(all);
}

void CHearingAidvMainWindow::slotEQArgIsSelectAllCheckBox(bool isChecked)
{
    for (QCheckBox *box : qAsConst(ui->EQArgscrollArea->checkBoxList))
        box->setChecked(isChecked);
}
