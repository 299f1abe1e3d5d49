#include "customtabstyle.h"

#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QStyleOptionTab>
#include <QTabBar>

CustomTabStyle::CustomTabStyle()
    : QProxyStyle()
{
}

void CustomTabStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // Not every platform style asks for hover events on tab bars (Fusion does
    // not); without them the grey "under the mouse" fill would never show.
    if (qobject_cast<QTabBar *>(widget))
        widget->setAttribute(Qt::WA_Hover, true);
}

QSize CustomTabStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                       const QSize &size, const QWidget *widget) const
{
    // Same size for every tab: 90 wide, or as wide as the longest caption
    // needs beside the 20 the label is indented (a translation may be longer).
    if (type == CT_TabBarTab) {
        int width = 90;
        if (const auto *bar = qobject_cast<const QTabBar *>(widget)) {
            for (int i = 0; i < bar->count(); ++i)
                width = qMax(width, 20 + bar->fontMetrics().horizontalAdvance(bar->tabText(i)));
        }
        return QSize(width, 30);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void CustomTabStyle::drawControl(ControlElement element, const QStyleOption *option,
                                 QPainter *painter, const QWidget *widget) const
{
    if (element == CE_TabBarTabLabel) {
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
        if (!tab)
            return;
        const QRect r = tab->rect;
        painter->save();
        if (tab->state & QStyle::State_Selected) {
            painter->setPen(QColor(QStringLiteral("#3790FA")));
            painter->setBrush(QColor(0, 174, 255));
            painter->drawRect(r);
            painter->setPen(QColor(QStringLiteral("#FFFFFF")));
        } else {
            painter->setPen(Qt::NoPen);
            painter->setBrush((tab->state & QStyle::State_MouseOver) ? QColor(190, 190, 190)
                                                                     : QColor(255, 255, 255));
            painter->drawRect(r);
            painter->setPen(QColor(QStringLiteral("#000000")));
        }
        // The west tab bar would rotate the caption; it is written level instead.
        const QRect textRect(r.left() + 20, r.top(), (r.right() - r.left()) - 4,
                             (r.bottom() - r.top()) + 1);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, tab->text);
        painter->restore();
        return;
    }
    if (element == CE_TabBarTab) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Everything else (the tab shape in particular) is covered by the label.
}

void CustomTabStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    // The pages lie on the window's own background, without a frame.
    if (element == PE_FrameTabWidget)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QRect CustomTabStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    const auto *frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame *>(option);
    if (frame && (element == SE_TabWidgetTabPane || element == SE_TabWidgetTabContents)) {
        // Without a frame there is no border to leave room for: the pages
        // take everything beside the tab bar.
        const QSize bar = frame->tabBarSize;
        switch (frame->shape) {
        case QTabBar::RoundedWest:
        case QTabBar::TriangularWest:
            return frame->rect.adjusted(bar.width(), 0, 0, 0);
        case QTabBar::RoundedEast:
        case QTabBar::TriangularEast:
            return frame->rect.adjusted(0, 0, -bar.width(), 0);
        case QTabBar::RoundedSouth:
        case QTabBar::TriangularSouth:
            return frame->rect.adjusted(0, 0, 0, -bar.height());
        default:
            return frame->rect.adjusted(0, bar.height(), 0, 0);
        }
    }
    return QProxyStyle::subElementRect(element, option, widget);
}
