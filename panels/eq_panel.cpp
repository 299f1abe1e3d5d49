#include "eq_panel.h"

#include "core/alg_bytes.h"
#include "core/alg_limits.h"
#include "core/channelrange.h"
#include "panels/editornames.h"
#include "core/eq_codec.h"
#include "panels/syncedit.h"
#include "link/commands.h"
#include "widgets/ceqitemwidget.h"
#include "widgets/rubberscrollarea.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QSignalBlocker>
#include <QSlider>

EqPanel::EqPanel(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
{
    buildBands();
    // The session hands on only answers that hold all 64 bands the device
    // keeps, more than the panel ever shows.
    m_answers.on(cmd::Algorithm, algo::ReadEq,
                 [this](const QVector<uchar> &p) { showEqPayload(algo::answerBody(p)); });
}

void EqPanel::buildBands()
{
    m_prevPos = QVector<int>(algo::kMaxEqBands, 0);
    // Bands are added by code; keep them packed to the left.
    for (QHBoxLayout *row : qAsConst(m_w.rows))
        row->setAlignment(Qt::AlignLeft);

    // A file listing more than 64 bands is refused whole by the reader (the
    // device and the mode files carry at most 64), with the parse message.
    const algo::RangeFile file = algo::readEqChannelRange();
    if (!file.ok()) {
        // Shown once the window is built: its construction resets the strip.
        const QString text = algo::rangeFileMessage(algo::RangeFileUse::Eq, file.error);
        QMetaObject::invokeMethod(this, [this, text] { m_session->showError(text); }, Qt::QueuedConnection);
        return;
    }
    const int n = file.texts.size();
    if (file.hasArray && n >= 1 && m_w.rows.size() >= algo::kEqRows) {
        for (int c = 0; c < n; ++c) {
            auto *band = new CEQItemWidget(m_w.bandsContainer);
            band->setFrequencyText(file.texts.at(c));
            band->setSliderIndex(c);
            connect(band, &CEQItemWidget::signalIsSelectAllCheckBox, this, &EqPanel::selectAll);
            QSlider *slider = band->slider();
            connect(slider, &QSlider::valueChanged, this, [this, slider](int v) { sliderMoved(slider, v); });
            connect(this, &EqPanel::signalEQIsSelectAll, band, &CEQItemWidget::slotSetEQIsSelectAllCheckBox);
            connect(band->channelCheckBox(), &QCheckBox::clicked, this, &EqPanel::bandClicked);
            connect(m_w.scrollArea, &RubberScrollArea::signalSelectAllcheckbox, band,
                    &CEQItemWidget::slotSetEQIsSelectAllCheckBox);

            const algo::EqBandPlacement place = algo::eqBandPlacement(c, n);
            QHBoxLayout *row = m_w.rows.at(place.row);
            if (row->count() == 0 && !place.selectAll)
                band->reserveSelectAllSpace();
            row->addWidget(band);
            if (place.unitLabels)
                band->setUnitLabelsVisible(true);
            if (place.selectAll)
                band->setSelectAllVisible(true);
            m_bands.append(band);
            m_prevPos[c] = slider->value();
        }
    }
    m_w.scrollArea->checkBoxList = m_w.bandsContainer->findChildren<QCheckBox *>(QStringLiteral("EQChannelCheckBox"));
}

DeviceRequests EqPanel::readRequests() const
{
    return {m_answers.request(cmd::Algorithm, algo::ReadEq)};
}

QByteArray EqPanel::eqPayloadFromPanel() const
{
    // The value label, not the slider: after a readback outside the slider's
    // range the label holds what the device reported.
    QVector<int> gains;
    gains.reserve(m_bands.size());
    for (const CEQItemWidget *band : m_bands)
        gains.append(band->widgets().valueLabel->text().toInt());
    return algo::buildEqPayload(gains);
}

bool EqPanel::showEqPayload(const QByteArray &payload)
{
    const QVector<int> gains = algo::decodeEqPayload(payload, m_bands.size());
    if (gains.size() < m_bands.size())
        return false;
    for (int i = 0; i < m_bands.size(); ++i) {
        CEQItemWidget *band = m_bands.at(i);
        QSlider *slider = band->slider();
        const QSignalBlocker block(slider);
        slider->setValue(gains.at(i));
        // The label shows what the device holds even beyond the slider's ends.
        band->setValueText(gains.at(i));
        if (i < m_prevPos.size())
            m_prevPos[i] = slider->value();
    }
    return true;
}

int EqPanel::read()
{
    return m_session->submit(readRequests());
}

void EqPanel::write()
{
    if (m_session->send(cmd::Algorithm, algo::WriteEq, eqPayloadFromPanel()) != 0)
        return;
    if (!m_session->device()->stageOn(control::Stage::FFT) || !m_session->device()->stageOn(control::Stage::EQ))
        m_session->showInformation(tr("请使FFT及EQ开关处于打开状态"));
}

void EqPanel::sliderMoved(QSlider *slider, int newValue)
{
    if (!slider)
        return;
    const algo::EditorName name = algo::parseEditorName(slider->objectName());
    if (!name.isValid() || name.index >= m_prevPos.size() || name.index >= m_bands.size())
        return;
    const int b = name.index;

    QVector<int> selected;
    for (int i = 0; i < m_bands.size(); ++i) {
        if (m_bands.at(i)->channelCheckBox()->isChecked())
            selected.append(i);
    }
    const QVector<int> next = algo::syncEqPositions(m_prevPos, b, newValue, selected);
    // Stored before the other sliders move: their own value changes come back
    // here with a step of 0 and so change nothing further.
    m_prevPos = next;
    if (!selected.contains(b))
        return;
    for (int i : selected) {
        if (i != b)
            m_bands.at(i)->slider()->setValue(next.at(i));
    }
}

void EqPanel::bandClicked()
{
    bool all = !m_bands.isEmpty();
    for (const CEQItemWidget *band : qAsConst(m_bands))
        all = all && band->channelCheckBox()->isChecked();
    emit signalEQIsSelectAll(all);
}

void EqPanel::selectAll(bool checked)
{
    for (QCheckBox *box : qAsConst(m_w.scrollArea->checkBoxList))
        box->setChecked(checked);
}
