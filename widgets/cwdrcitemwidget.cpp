#include "cwdrcitemwidget.h"
#include "ui_cwdrcitemwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

namespace {
// Fills a combo box with the whole dB values from high down to low and selects
// the given default.
void fillDescending(QComboBox *box, int high, int low, int defaultValue)
{
    for (int v = high; v >= low; --v)
        box->addItem(QString::number(v));
    box->setCurrentText(QString::number(defaultValue));
}
} // namespace

CWDRCItemWidget::CWDRCItemWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CWDRCItemWidget)
{
    ui->setupUi(this);

    m_gainBox = ui->WDRCGainBox;
    m_ctBox = ui->WDRC_CTBox;
    m_mpoBox = ui->WDRC_MPOBox;
    m_crBox = ui->WDRC_CRSpinBox;

    fillDescending(m_gainBox, 60, 0, 30);
    fillDescending(m_ctBox, 120, 40, 60);
    fillDescending(m_mpoBox, 140, 70, 100);

    ui->ChannelSinglecheckBox->setObjectName(QStringLiteral("CHCheckBox"));

    // Only the first row of a panel shows the captions; the panel turns them on.
    setHeaderVisible(false);
}

CWDRCItemWidget::~CWDRCItemWidget()
{
    delete ui;
}

void CWDRCItemWidget::setItemIndex(int index)
{
    m_gainBox->setObjectName(QStringLiteral("GainComBox_%1").arg(index));
    m_ctBox->setObjectName(QStringLiteral("CTComBox_%1").arg(index));
    m_mpoBox->setObjectName(QStringLiteral("MPOComBox_%1").arg(index));
    m_crBox->setObjectName(QStringLiteral("CRSpinBox_%1").arg(index));
}

void CWDRCItemWidget::setHeaderVisible(bool visible)
{
    ui->widget->setVisible(visible);
    ui->label_CH->setVisible(visible);
    ui->label_Gain->setVisible(visible);
    ui->label_CT->setVisible(visible);
    ui->label_CR->setVisible(visible);
    ui->label_MPO->setVisible(visible);
}

void CWDRCItemWidget::setChannelText(const QString &text)
{
    ui->checkbox_label->setText(text);
}

CWDRCItemWidget::Editors CWDRCItemWidget::editors() const
{
    Editors e;
    e.gain = m_gainBox;
    e.ct = m_ctBox;
    e.mpo = m_mpoBox;
    e.cr = m_crBox;
    return e;
}

QCheckBox *CWDRCItemWidget::channelCheckBox() const
{
    return ui->ChannelSinglecheckBox;
}

void CWDRCItemWidget::slotSetisSelectAllCheckBox(bool isChecked)
{
    ui->ChannelSelectcheckBox->setChecked(isChecked);
}

void CWDRCItemWidget::on_ChannelSelectcheckBox_clicked(bool checked)
{
    emit signal_isSelectAllCheckBox(checked);
}

void CWDRCItemWidget::on_ChannelSelectcheckBox_stateChanged(int arg1)
{
    if (arg1 == Qt::Checked)
        ui->ChannelSelectcheckBox->setText(tr("取消全选"));
    else if (arg1 == Qt::Unchecked)
        ui->ChannelSelectcheckBox->setText(tr("全选"));
}
