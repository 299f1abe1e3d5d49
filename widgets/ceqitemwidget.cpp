/*
 * Drives one EQ band column built from the designer form. It hides the unit labels and the
 * select-all column until the owning panel turns them on. It relays each slider move as the old
 * value, the new value and a slider name. The name sent is the one the slider had at its last
 * press, and it is empty before any press. The previous value is tracked from construction on.
 */
#include "ceqitemwidget.h"
#include "ui_ceqitemwidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

CEQItemWidget::CEQItemWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CEQItemWidget)
{
    ui->setupUi(this);

    // Every band's check box carries this same name.
    ui->EQChannelSinglecheckBox->setObjectName(QStringLiteral("EQChannelCheckBox"));

    // The panel shows the units on the last band of a row and the select-all
    // box on the first band only.
    ui->HzLabel->hide();
    ui->dBLabel->hide();
    ui->labelAll->hide();
    ui->widgetAllCheckBoxWidget->hide();

    setValueText(ui->EQVerticalSlider->value());
    // Seeded here so that the first valueChanged reports the form's starting value as the old one.
    m_previousValue = ui->EQVerticalSlider->value();
}

CEQItemWidget::~CEQItemWidget()
{
    delete ui;
}

void CEQItemWidget::setFrequencyText(const QString &text)
{
    ui->EQChannelNumLabel->setText(text);
}

void CEQItemWidget::setSliderIndex(int index)
{
    ui->EQVerticalSlider->setObjectName(QStringLiteral("EQSlider_%1").arg(index));
}

void CEQItemWidget::setUnitLabelsVisible(bool visible)
{
    ui->HzLabel->setVisible(visible);
    ui->dBLabel->setVisible(visible);
}

void CEQItemWidget::setSelectAllVisible(bool visible)
{
    ui->widgetAllCheckBoxWidget->setVisible(visible);
    ui->labelAll->setVisible(visible);
}

void CEQItemWidget::reserveSelectAllSpace()
{
    // Hidden widgets normally give their room back to the layout; keeping it makes this column as
    // wide as the band that shows the box.
    for (QWidget *w : {static_cast<QWidget *>(ui->widgetAllCheckBoxWidget), static_cast<QWidget *>(ui->labelAll)}) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
}

void CEQItemWidget::setValueText(int value)
{
    ui->EQVerticalSliderValueLabel->setText(QString::number(value));
}

QSlider *CEQItemWidget::slider() const
{
    return ui->EQVerticalSlider;
}

QCheckBox *CEQItemWidget::channelCheckBox() const
{
    return ui->EQChannelSinglecheckBox;
}

CEQItemWidget::Widgets CEQItemWidget::widgets() const
{
    Widgets w;
    w.valueLabel = ui->EQVerticalSliderValueLabel;
    w.slider = ui->EQVerticalSlider;
    w.channelCheckBox = ui->EQChannelSinglecheckBox;
    return w;
}

void CEQItemWidget::slotSetEQIsSelectAllCheckBox(bool checked)
{
    // A programmatic setChecked updates the caption through stateChanged but does not emit
    // clicked, so the state is not echoed back to the panel as signalIsSelectAllCheckBox.
    ui->EQAllChannelSelectCheckBox->setChecked(checked);
}

void CEQItemWidget::on_EQAllChannelSelectCheckBox_clicked(bool checked)
{
    emit signalIsSelectAllCheckBox(checked);
}

// A partially checked state leaves the caption as it was.
void CEQItemWidget::on_EQAllChannelSelectCheckBox_stateChanged(int arg1)
{
    // The column is narrow: the caption is written one character per line.
    if (arg1 == Qt::Checked)
        ui->labelAll->setText(tr("取\n消\n全\n选"));
    else if (arg1 == Qt::Unchecked)
        ui->labelAll->setText(tr("全\n选"));
}

void CEQItemWidget::on_EQVerticalSlider_valueChanged(int value)
{
    // Emitted before m_previousValue is updated, so oldValue is the value before this change: a
    // move from 0 to -5 sends (0, -5, name).
    emit signalSliderValue(m_previousValue, value, m_sliderName);
    setValueText(value);
    m_previousValue = value;
}

void CEQItemWidget::on_EQVerticalSlider_sliderPressed()
{
    m_sliderName = ui->EQVerticalSlider->objectName();
}

// Nothing is cleared on release: the name from the press stays until the next press.
void CEQItemWidget::on_EQVerticalSlider_sliderReleased()
{
}
