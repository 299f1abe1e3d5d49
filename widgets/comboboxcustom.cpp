#include "comboboxcustom.h"

#include <QMouseEvent>

ComboBoxCustom::ComboBoxCustom(QWidget *parent)
    : QComboBox(parent)
{
}

void ComboBoxCustom::mousePressEvent(QMouseEvent *event)
{
    // Emitted before QComboBox opens the list, so the owner's refill is what
    // the user sees.
    if (event->button() == Qt::LeftButton)
        emit signalComboBoxClicked();
    QComboBox::mousePressEvent(event);
}
