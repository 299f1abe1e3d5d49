#include "rubberscrollarea.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollBar>

RubberScrollArea::RubberScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
}

// Mouse events reach these handlers from the viewport, so their positions are
// viewport coordinates; the band itself is a child of the area.

void RubberScrollArea::mousePressEvent(QMouseEvent *event)
{
    if (!m_rubberBand)
        m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);

    const QPoint global = viewport()->mapToGlobal(event->pos());
    m_rubberBand->setGeometry(QRect(mapFromGlobal(global), QSize()));
    m_rubberBand->show();

    // Kept in content coordinates so the start corner stays on the content
    // while the area scrolls under the pointer.
    m_origin = widget() ? widget()->mapFromGlobal(global) : global;
    m_dragging = true;
}

void RubberScrollArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_rubberBand || !m_dragging)
        return;

    const QPoint originGlobal = widget() ? widget()->mapToGlobal(m_origin) : m_origin;
    const QPoint current = mapFromGlobal(viewport()->mapToGlobal(event->pos()));
    const QRect band = QRect(mapFromGlobal(originGlobal), current).normalized();

    // Scroll while the pointer is beyond the top or bottom edge, faster the
    // further out it is.
    QScrollBar *bar = verticalScrollBar();
    const int h = height();
    const int y = current.y();
    const int max = bar->maximum();
    if (h > 0) {
        if (y > h)
            bar->setValue(qMin(bar->value() + (y - h) * max / h, max));
        else if (y < 0)
            bar->setValue(qMax(bar->value() + max * y / h, 0));
    }

    m_rubberBand->setGeometry(band);
}

void RubberScrollArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_rubberBand || !m_dragging)
        return;
    m_dragging = false;

    const QPoint originGlobal = widget() ? widget()->mapToGlobal(m_origin) : m_origin;
    const QPoint releaseGlobal = viewport()->mapToGlobal(event->pos());
    const QRect selection = QRect(originGlobal, releaseGlobal).normalized();

    auto inside = [&selection](const QCheckBox *box) {
        const QRect boxRect(box->mapToGlobal(QPoint(0, 0)), box->size());
        return selection.contains(boxRect);
    };

    bool any = false;
    for (const QCheckBox *box : qAsConst(checkBoxList)) {
        if (box && inside(box)) {
            any = true;
            break;
        }
    }
    // A click on an empty spot keeps the current selection.
    if (!any) {
        m_rubberBand->hide();
        return;
    }

    int checkedCount = 0;
    for (QCheckBox *box : qAsConst(checkBoxList)) {
        if (!box)
            continue;
        box->setChecked(inside(box));
        if (box->isChecked())
            ++checkedCount;
    }
    emit signalSelectAllcheckbox(checkedCount == checkBoxList.size());
    m_rubberBand->hide();
}
