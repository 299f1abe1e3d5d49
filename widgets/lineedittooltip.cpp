#include "lineedittooltip.h"

#include <QEvent>

LineEditToolTip::LineEditToolTip(QWidget *parent)
    : QLineEdit(parent)
{
    installEventFilter(this);
}

bool LineEditToolTip::eventFilter(QObject *watched, QEvent *event)
{
    // Refreshed on every enter so the tip follows later edits of the path.
    if (watched == this && event->type() == QEvent::Enter)
        setToolTip(text());
    return QLineEdit::eventFilter(watched, event);
}
