#include "cwdrcitemwidget.h"
#include "ui_cwdrcitemwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QStringListModel>
#include <QDoubleSpinBox>

namespace {
// The whole dB values from high down to low, as the editors list them.
QStringList descending(int high, int low)
{
    QStringList values;
    values.reserve(high - low + 1);
    for (int v = high; v >= low; --v)
        values.append(QString::number(v));
    return values;
}

// The values of one kind of editor, one list shared by the editors of every
// row: 32 rows would otherwise hold some 6,800 items of their own, a tenth
// of the window's start-up. The list never changes; each box keeps its own
// current index.
QStringListModel *sharedValues(QPointer<QStringListModel> &model, int high, int low)
{
    // Owned by the application, and made again should a later one need it.
    if (!model)
        model = new QStringListModel(descending(high, low), QCoreApplication::instance());
    return model;
}

void fill(QComboBox *box, QStringListModel *values, int defaultValue)
{
    box->setModel(values);
    box->setCurrentIndex(values->stringList().indexOf(QString::number(defaultValue)));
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

    static QPointer<QStringListModel> gains, cts, mpos;
    fill(m_gainBox, sharedValues(gains, 60, 0), 30);
    fill(m_ctBox, sharedValues(cts, 120, 40), 60);
    fill(m_mpoBox, sharedValues(mpos, 140, 70), 100);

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
