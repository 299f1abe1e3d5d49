#include "changetaborder.h"

#include <QKeyEvent>

ChangeTabOrder::ChangeTabOrder(QWidget *target, QObject *parent)
    : QObject(parent)
    , m_target(target)
{
}

QWidget *ChangeTabOrder::target() const
{
    return m_target;
}

bool ChangeTabOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab && m_target)
            m_target->setFocus(Qt::TabFocusReason);
        // The watched widget is the end of the chain: it takes no keys itself.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
