#ifndef CWDRCITEMWIDGET_H
#define CWDRCITEMWIDGET_H

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

namespace Ui {
class CWDRCItemWidget;
}

// One WDRC channel row: selection check box, channel label and the Gain, CT,
// CR and MPO editors. The first row of a panel also shows the column captions
// and the select-all box (setHeaderVisible).
class CWDRCItemWidget : public QWidget
{
    Q_OBJECT

public:
    // The row's editors, in the order Gain, CT, MPO, CR.
    struct Editors
    {
        QComboBox *gain = nullptr;
        QComboBox *ct = nullptr;
        QComboBox *mpo = nullptr;
        QDoubleSpinBox *cr = nullptr;
    };

    explicit CWDRCItemWidget(QWidget *parent = nullptr);
    ~CWDRCItemWidget() override;

    // Names the editors "GainComBox_%1", "CTComBox_%1", "MPOComBox_%1" and
    // "CRSpinBox_%1"; the panels decode the channel index from these names.
    void setItemIndex(int index);
    void setHeaderVisible(bool visible);
    void setChannelText(const QString &text);

    Editors editors() const;
    QCheckBox *channelCheckBox() const;

signals:
    void signal_isSelectAllCheckBox(bool status);

public slots:
    void slotSetisSelectAllCheckBox(bool isChecked);
    void on_ChannelSelectcheckBox_clicked(bool checked);
    void on_ChannelSelectcheckBox_stateChanged(int arg1);

private:
    Ui::CWDRCItemWidget *ui;
    QComboBox *m_gainBox = nullptr;
    QComboBox *m_ctBox = nullptr;
    QComboBox *m_mpoBox = nullptr;
    QDoubleSpinBox *m_crBox = nullptr;
};

#endif // CWDRCITEMWIDGET_H
