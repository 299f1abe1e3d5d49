/*
 * Draws the two fitting charts. octaves maps a frequency to octaves above 125 Hz and hertz maps it
 * back. The series are plotted on a hidden linear value axis, and a category axis over the same
 * range labels chosen frequencies at their octave positions. AudiogramChartView keeps four rows of
 * levels, draws lines only for the two threshold rows, and paints every mark itself in
 * drawForeground. A press picks the nearest frequency, and a drag or release emits pointEntered
 * with the level snapped by fit::snapToDial. ResponseChartView puts three gain series and the
 * target on a left gain axis and the output series on a right axis.
 */
#include "panels/audiogram_chart.h"

#include <QGraphicsLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <cmath>

namespace fitchart {

// Zero octaves is 125 Hz: octaves(1000) is log2(8) = 3, and hertz(3) gives 1000 back.
constexpr double kBaseHz = 125;

double octaves(double hz)
{
    return std::log2(hz / kBaseHz);
}

double hertz(double octaves)
{
    return kBaseHz * std::exp2(octaves);
}

} // namespace fitchart

namespace {

const QColor kRightColour(0xd0, 0x20, 0x20);
const QColor kLeftColour(0x20, 0x40, 0xd0);

QString frequencyLabel(int hz)
{
    // Thousands carry a k: 2000 gives "2k" and 1500 gives "1.5k"; values below 1000 are plain
    // numbers.
    return hz >= 1000 ? QStringLiteral("%1k").arg(hz / 1000.0) : QString::number(hz);
}

// A category axis that only labels: one label per frequency, on its value.
QCategoryAxis *frequencyAxis(const QVector<int> &labelled, double min, double max, const QString &title)
{
    auto *axis = new QCategoryAxis;
    axis->setRange(min, max);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int hz : labelled)
        axis->append(frequencyLabel(hz), fitchart::octaves(hz));
    axis->setTitleText(title);
    return axis;
}

QValueAxis *levelAxis(const QString &title, double min, double max, int ticks)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(min, max);
    axis->setTickCount(ticks);
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

void adopt(QChartView *view, QChart *chart)
{
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // setChart does not delete the previous chart, so it is deleted here. Skipping the case where
    // it is the same chart avoids deleting the chart that was just set.
    QChart *placeholder = view->chart();
    view->setChart(chart);
    if (placeholder != chart)
        delete placeholder;
    view->setRenderHint(QPainter::Antialiasing);
}

// The series is added to the chart before it has axes; callers attach the axes afterwards.
QLineSeries *line(QChart *chart, const QColor &colour, Qt::PenStyle style = Qt::SolidLine, qreal width = 2)
{
    auto *s = new QLineSeries;
    QPen pen(colour);
    pen.setWidthF(width);
    pen.setStyle(style);
    s->setPen(pen);
    chart->addSeries(s);
    return s;
}

} // namespace

AudiogramChartView::AudiogramChartView(QWidget *parent)
    : QChartView(parent)
{
    // All four rows start empty, so nothing is drawn until setLevels is called.
    for (Row &r : m_rows)
        r.fill(kEmpty);
    m_chart = new QChart;
    m_right = line(m_chart, kRightColour);
    m_left = line(m_chart, kLeftColour);

    // A hidden value axis carries the series; the category axis beside it
    // shows the frequencies.
    m_x = new QValueAxis;
    // Runs from 200 Hz to 10 kHz, about 0.68 to 6.32 octaves, which leaves a margin beyond the 250
    // and 8000 labels.
    m_x->setRange(fitchart::octaves(200), fitchart::octaves(10000));
    m_x->setVisible(false);
    // Octaves labelled; the half octaves between them have no room for theirs.
    QCategoryAxis *shown = frequencyAxis({250, 500, 1000, 2000, 4000, 8000}, m_x->min(), m_x->max(), tr("频率 (Hz)"));
    m_y = levelAxis(tr("听力级 (dB HL)"), fit::kHlMin, fit::kHlMax, 2);
    // A label every 20 dB from 0: every 10 dB would not fit the height.
    m_y->setTickType(QValueAxis::TicksDynamic);
    m_y->setTickAnchor(0);
    m_y->setTickInterval(20);
    m_y->setMinorTickCount(1);
    // Reversed, so higher hearing levels are drawn lower.
    m_y->setReverse(true);
    m_chart->addAxis(m_x, Qt::AlignBottom);
    m_chart->addAxis(shown, Qt::AlignBottom);
    m_chart->addAxis(m_y, Qt::AlignLeft);
    // Both series use the hidden x axis and the level axis; the category axis carries no series.
    for (QLineSeries *s : {m_right, m_left}) {
        s->attachAxis(m_x);
        s->attachAxis(m_y);
    }
    m_chart->legend()->hide();
    adopt(this, m_chart);
    // With tracking off, move events arrive only while a button is held, which is all the drag
    // needs.
    setMouseTracking(false);
    setMinimumSize(360, 260);
}

void AudiogramChartView::setLevels(const Row &rightThreshold, const Row &leftThreshold, const Row &rightUcl,
                                   const Row &leftUcl)
{
    // Row order here is what drawForeground relies on: even kinds are right ear, and kinds 2 and 3
    // are UCLs.
    m_rows[0] = rightThreshold;
    m_rows[1] = leftThreshold;
    m_rows[2] = rightUcl;
    m_rows[3] = leftUcl;
    // Empty entries are skipped, so the line joins the neighbouring tested frequencies. No
    // response is plotted at kHlMax.
    const auto points = [](const Row &r) {
        QVector<QPointF> p;
        for (int i = 0; i < fit::kAudiogramFrequencyCount; ++i) {
            if (r[size_t(i)] == kEmpty)
                continue;
            const int level = r[size_t(i)] == kNoResponse ? fit::kHlMax : r[size_t(i)];
            p.append({fitchart::octaves(fit::kAudiogramFrequencies[size_t(i)]), double(level)});
        }
        return p;
    };
    m_right->replace(points(rightThreshold));
    m_left->replace(points(leftThreshold));
    // Repaints the viewport so the foreground marks follow, even where neither series changed.
    viewport()->update();
}

QPoint AudiogramChartView::positionOf(int frequencyIndex, int dbHl) const
{
    // m_right is passed only for its axes, which m_left shares, so either ear gives the same
    // position.
    const QPointF inChart =
        m_chart->mapToPosition({fitchart::octaves(fit::kAudiogramFrequencies[size_t(frequencyIndex)]), double(dbHl)},
                               m_right);
    return mapFromScene(m_chart->mapToScene(inChart));
}

int AudiogramChartView::frequencyIndexAt(const QPoint &pos) const
{
    // A position outside the plot area gives -1, and a drag that starts there enters nothing.
    if (!m_chart->plotArea().contains(m_chart->mapFromScene(mapToScene(pos))))
        return -1;
    const double at = m_chart->mapToValue(m_chart->mapFromScene(mapToScene(pos)), m_right).x();
    // Nearest by distance in octaves. Only a strictly smaller distance replaces best, so a tie
    // keeps the lower index.
    int best = 0;
    for (int i = 1; i < fit::kAudiogramFrequencyCount; ++i) {
        if (std::abs(fitchart::octaves(fit::kAudiogramFrequencies[size_t(i)]) - at)
            < std::abs(fitchart::octaves(fit::kAudiogramFrequencies[size_t(best)]) - at))
            best = i;
    }
    return best;
}

int AudiogramChartView::levelAt(const QPoint &pos) const
{
    // Not checked against the plot area: once a drag has started, it keeps entering levels after
    // leaving the plot.
    return fit::snapToDial(m_chart->mapToValue(m_chart->mapFromScene(mapToScene(pos)), m_right).y());
}

void AudiogramChartView::enter(const QPoint &pos)
{
    // Nothing is entered unless the press landed inside the plot.
    if (m_dragIndex < 0)
        return;
    emit pointEntered(m_dragIndex, levelAt(pos));
}

void AudiogramChartView::mousePressEvent(QMouseEvent *event)
{
    // Only the left button enters points; other buttons keep the chart view's own handling.
    if (event->button() != Qt::LeftButton) {
        QChartView::mousePressEvent(event);
        return;
    }
    // The frequency is fixed at the press, so a drag changes only the level.
    m_dragIndex = frequencyIndexAt(event->pos());
    enter(event->pos());
}

void AudiogramChartView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        enter(event->pos());
    else
        QChartView::mouseMoveEvent(event);
}

void AudiogramChartView::mouseReleaseEvent(QMouseEvent *event)
{
    // The release enters the final level and ends the drag; a release with no drag goes to the
    // base class.
    if (event->button() == Qt::LeftButton && m_dragIndex >= 0) {
        enter(event->pos());
        m_dragIndex = -1;
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void AudiogramChartView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QChartView::drawForeground(painter, rect);
    // The painter is saved and restored so that the pens and brushes set below do not leak into
    // later drawing.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal r = 6;
    // kind indexes m_rows: 0 right threshold, 1 left threshold, 2 right UCL, 3 left UCL.
    for (int kind = 0; kind < 4; ++kind) {
        const bool right = kind % 2 == 0;
        const bool ucl = kind >= 2;
        QPen pen(right ? kRightColour : kLeftColour);
        pen.setWidthF(2);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        for (int i = 0; i < fit::kAudiogramFrequencyCount; ++i) {
            const int v = m_rows[kind][size_t(i)];
            if (v == kEmpty)
                continue;
            const int level = v == kNoResponse ? fit::kHlMax : v;
            // The painter here works in scene coordinates, so the chart position is mapped to the
            // scene.
            const QPointF c = m_chart->mapToScene(m_chart->mapToPosition(
                {fitchart::octaves(fit::kAudiogramFrequencies[size_t(i)]), double(level)}, m_right));
            if (ucl) {
                // A "U" open at the top, beside the frequency's line.
                QPainterPath u;
                u.moveTo(c + QPointF(-r, -r));
                u.lineTo(c + QPointF(-r, 0));
                // Sweeps 180 degrees from the left point through the bottom to the right point,
                // closing the bottom of the U.
                u.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 180, 180);
                u.lineTo(c + QPointF(r, -r));
                painter->drawPath(u);
            } else if (right) {
                // Filled white so the line under the circle does not show through it.
                painter->setBrush(Qt::white);
                painter->drawEllipse(c, r, r);
                painter->setBrush(Qt::NoBrush);
            } else {
                painter->drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
                painter->drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
            }
            if (v == kNoResponse) {
                // The arrow leans outward: left for the right ear, right for the left ear. With r
                // = 6, the right ear's tip is 10 px left of and 16 px below the centre.
                const QPointF tip = c + QPointF(right ? -r - 4 : r + 4, 2 * r + 4);
                painter->drawLine(c + QPointF(right ? -r : r, r), tip);
                painter->drawLine(tip, tip + QPointF(right ? 4 : -4, -2));
                painter->drawLine(tip, tip + QPointF(0, -5));
            }
        }
    }
    painter->restore();
}

ResponseChartView::ResponseChartView(QWidget *parent)
    : QChartView(parent)
{
    m_chart = new QChart;
    // One colour per speech level. The target is drawn dashed and the output thinner.
    m_gain50 = line(m_chart, QColor(0x2a, 0x9d, 0x3a));
    m_gain65 = line(m_chart, QColor(0x20, 0x20, 0x20));
    m_gain80 = line(m_chart, QColor(0x8a, 0x3f, 0xb8));
    m_target = line(m_chart, QColor(0xd0, 0x20, 0x20), Qt::DashLine, 1.5);
    m_output90 = line(m_chart, QColor(0xe0, 0x80, 0x10), Qt::SolidLine, 1.5);
    // Speech levels and the tone level in dB SPL.
    m_gain50->setName(QStringLiteral("50 dB"));
    m_gain65->setName(QStringLiteral("65 dB"));
    m_gain80->setName(QStringLiteral("80 dB"));
    m_target->setName(tr("目标"));
    m_output90->setName(tr("90 dB纯音输出"));

    auto *x = new QValueAxis;
    // 125 to 8000 Hz is 0 to 6 octaves, so the end labels sit on the plot's edges.
    x->setRange(fitchart::octaves(125), fitchart::octaves(8000));
    x->setVisible(false);
    QCategoryAxis *shown = frequencyAxis({125, 250, 500, 1000, 2000, 4000, 8000}, x->min(), x->max(), tr("频率 (Hz)"));
    QValueAxis *gain = levelAxis(tr("插入增益 (dB)"), -10, 70, 9);
    QValueAxis *output = levelAxis(tr("输出 (dB SPL)"), 60, 140, 9);
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(shown, Qt::AlignBottom);
    m_chart->addAxis(gain, Qt::AlignLeft);
    m_chart->addAxis(output, Qt::AlignRight);
    // The gains and the target share the left axis; the output series alone uses the right axis.
    for (QLineSeries *s : {m_gain50, m_gain65, m_gain80, m_target}) {
        s->attachAxis(x);
        s->attachAxis(gain);
    }
    m_output90->attachAxis(x);
    m_output90->attachAxis(output);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    QFont small = m_chart->legend()->font();
    // A font is sized either in points or in pixels, and whichever is set is cut to 85%. Pixels
    // never go below 8, so 12 px becomes 10.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.85);
    else
        small.setPixelSize(qMax(8, small.pixelSize() * 85 / 100));
    m_chart->legend()->setFont(small);
    m_chart->setToolTip(tr("插入增益：50、65、80 dB SPL语音（实线）与处方目标（虚线）；输出：90 dB SPL纯音（右轴）"));
    adopt(this, m_chart);
    setMinimumSize(360, 260);
}

void ResponseChartView::setResponse(const fit::Response &response, const QVector<double> &target)
{
    // Pairs each y with the response frequency at the same index and stops at the shorter list, so
    // an empty target gives an empty series.
    const auto points = [&response](const QVector<double> &y) {
        QVector<QPointF> p;
        p.reserve(y.size());
        for (int i = 0; i < y.size() && i < response.hz.size(); ++i)
            p.append({fitchart::octaves(response.hz.at(i)), y.at(i)});
        return p;
    };
    // One replacement per series: each repaints once.
    m_gain50->replace(points(response.gain50));
    m_gain65->replace(points(response.gain65));
    m_gain80->replace(points(response.gain80));
    m_output90->replace(points(response.output90));
    m_target->replace(points(target));
}
