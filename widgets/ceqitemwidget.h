#ifndef CEQITEMWIDGET_H
#define CEQITEMWIDGET_H

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QSlider;

namespace Ui {
class CEQItemWidget;
}

// One EQ band column: selection check box, band label, gain slider (-20..0 dB)
// and its value label. The first band also shows the select-all box.
class CEQItemWidget : public QWidget
{
    Q_OBJECT

public:
    struct Widgets
    {
        QLabel *valueLabel = nullptr;
        QSlider *slider = nullptr;
        QCheckBox *channelCheckBox = nullptr;
    };

    explicit CEQItemWidget(QWidget *parent = nullptr);
    ~CEQItemWidget() override;

    void setFrequencyText(const QString &text);
    // Names the slider "EQSlider_%1".
    void setSliderIndex(int index);
    void setUnitLabelsVisible(bool visible);
    void setSelectAllVisible(bool visible);
    // Keeps the room of the hidden select-all column, so that the first band
    // of every row lines up with the one that shows it.
    void reserveSelectAllSpace();
    void setValueText(int value);

    QSlider *slider() const;
    QCheckBox *channelCheckBox() const;
    Widgets widgets() const;

signals:
    void signalIsSelectAllCheckBox(bool status);
    void signalSliderValue(int oldValue, int newValue, const QString &name);

public slots:
    void slotSetEQIsSelectAllCheckBox(bool checked);
    void on_EQAllChannelSelectCheckBox_clicked(bool checked);
    void on_EQAllChannelSelectCheckBox_stateChanged(int arg1);
    void on_EQVerticalSlider_valueChanged(int value);
    void on_EQVerticalSlider_sliderPressed();
    void on_EQVerticalSlider_sliderReleased();

private:
    Ui::CEQItemWidget *ui;
    int m_previousValue = 0;
    QString m_sliderName;
};

#endif // CEQITEMWIDGET_H
