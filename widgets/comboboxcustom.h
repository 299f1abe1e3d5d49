#ifndef COMBOBOXCUSTOM_H
#define COMBOBOXCUSTOM_H

#include <QComboBox>

// Combo box that reports a left press before its list opens, so the owner can
// refill the list first (port list, device model lists).
class ComboBoxCustom : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBoxCustom(QWidget *parent = nullptr);

signals:
    void signalComboBoxClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

#endif // COMBOBOXCUSTOM_H
