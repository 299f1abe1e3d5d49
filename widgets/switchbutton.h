#ifndef SWITCHBUTTON_H
#define SWITCHBUTTON_H

#include <QColor>
#include <QString>
#include <QWidget>

class QTimer;

// On/off toggle drawn by hand: a capsule track, a short caption and a
// white knob that slides across. Only a user click emits checkedChanged, so
// panels can mirror device readbacks with setChecked without echoing a command.
class SwitchButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked)

public:
    explicit SwitchButton(QWidget *parent = nullptr);

    bool isChecked() const;
    void setChecked(bool checked);
    // The caption drawn for the current state.
    QString text() const;

signals:
    void checkedChanged(bool checked);

public slots:
    void updatevalue();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void aimKnob();

    bool m_checked = false;
    QColor m_bgColorOff;
    QColor m_bgColorOn;
    QColor m_bgColorOffDisabled;
    QColor m_bgColorOnDisabled;
    QColor m_sliderColorOff;
    QColor m_sliderColorOn;
    int m_space = 4;
    int m_step = 1;
    int m_startX = 0;
    int m_endX = 0;
    QTimer *m_timer = nullptr;
    QString m_textOn;
    QString m_textOff;
};

#endif // SWITCHBUTTON_H
