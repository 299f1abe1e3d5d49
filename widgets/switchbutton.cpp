#include "switchbutton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {
// One pixel per 40 of width, but never 0: a zero step on a narrow switch would
// keep the timer running for ever and every later click would be dropped.
int stepForWidth(int width)
{
    return qMax(1, width / 40);
}
} // namespace

SwitchButton::SwitchButton(QWidget *parent)
    : QWidget(parent)
    , m_bgColorOff(190, 190, 190)
    , m_bgColorOn(55, 144, 250)
    , m_bgColorOffDisabled(190, 190, 190, 50)
    , m_bgColorOnDisabled(55, 144, 250, 50)
    , m_sliderColorOff(QStringLiteral("#ffffff"))
    , m_sliderColorOn(QStringLiteral("#ffffff"))
    , m_textOn(tr("开"))
    , m_textOff(tr("关"))
{
    setFixedSize(44, 20);
    m_step = stepForWidth(width());
    m_startX = 0;
    m_endX = 0;

    m_timer = new QTimer(this);
    m_timer->setInterval(5);
    connect(m_timer, &QTimer::timeout, this, &SwitchButton::updatevalue);
}

bool SwitchButton::isChecked() const
{
    return m_checked;
}

QString SwitchButton::text() const
{
    return m_checked ? m_textOn : m_textOff;
}

void SwitchButton::setChecked(bool checked)
{
    if (m_checked != checked) {
        m_checked = checked;
        update();
    }
    // Always aim and run the timer: it settles the knob on its target even
    // when the state did not change.
    aimKnob();
    m_timer->start();
}

void SwitchButton::aimKnob()
{
    m_step = stepForWidth(width());
    m_endX = m_checked ? width() - height() : 0;
}

void SwitchButton::updatevalue()
{
    if (m_checked) {
        if (m_startX < m_endX) {
            m_startX += m_step;
        } else {
            m_startX = m_endX;
            m_timer->stop();
        }
    } else {
        if (m_startX > m_endX) {
            m_startX -= m_step;
        } else {
            m_startX = m_endX;
            m_timer->stop();
        }
    }
    update();
}

void SwitchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const int w = width();
    const int h = height();

    // Track.
    painter.save();
    painter.setPen(Qt::NoPen);
    if (m_checked)
        painter.setBrush(isEnabled() ? m_bgColorOn : m_bgColorOnDisabled);
    else
        painter.setBrush(isEnabled() ? m_bgColorOff : m_bgColorOffDisabled);
    QPainterPath track;
    track.moveTo(h / 2, 0);
    track.arcTo(QRectF(0, 0, h, h), 90, 180);
    track.lineTo(w - h / 2, h);
    track.arcTo(QRectF(w - h, 0, h, h), 270, 180);
    track.lineTo(h / 2, 0);
    painter.drawPath(track);
    painter.restore();

    // Caption on the side the knob has left free. A caption wider than one
    // character (as translated) would run under the settled knob there; it
    // is centred in the part of the track beside the knob instead.
    painter.save();
    const int d = qMin(w, h) - 2 * m_space - 5;
    const int side = h - 2 * m_space;
    const QString caption = text();
    QRect captionRect = m_checked ? QRect(0, 0, w - d, h) : QRect(d, 0, w - d, h);
    const QRect settledKnob(m_checked ? w - h + m_space : m_space, m_space, side, side);
    if (painter.fontMetrics().boundingRect(captionRect, Qt::AlignCenter, caption).intersects(settledKnob)) {
        captionRect = m_checked ? QRect(0, 0, settledKnob.left(), h)
                                : QRect(settledKnob.right() + 1, 0, w - settledKnob.right() - 1, h);
    }
    painter.setPen(m_sliderColorOn);
    painter.drawText(captionRect, Qt::AlignCenter, caption);
    painter.restore();

    // Knob.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_checked ? m_sliderColorOn : m_sliderColorOff);
    painter.drawEllipse(QRect(m_space + m_startX, m_space, side, side));
    painter.restore();
}

void SwitchButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_step = stepForWidth(width());
    m_startX = m_checked ? width() - height() : 0;
    update();
}

void SwitchButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A click while the knob still slides is dropped, so a double click
    // toggles only once.
    if (m_timer->isActive()) {
        event->ignore();
        return;
    }
    m_checked = !m_checked;
    aimKnob();
    emit checkedChanged(m_checked);
    m_timer->start();
    update();
}
