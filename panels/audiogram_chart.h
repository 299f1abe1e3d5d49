#pragma once

#include "core/audiogram.h"
#include "core/fitting.h"
#include "panels/qtchartview.h"

#include <QVector>

QT_CHARTS_BEGIN_NAMESPACE
class QCategoryAxis;
class QLineSeries;
class QValueAxis;
QT_CHARTS_END_NAMESPACE

// Frequency axes of the fitting charts: octaves above 125 Hz on a linear
// value axis, labelled with the frequencies, so that the audiometric
// frequencies sit where an audiogram form has them with either Qt version.
namespace fitchart {
double octaves(double hz);
double hertz(double octaves);
} // namespace fitchart

// The audiogram as audiologists draw it: frequency on a logarithmic axis,
// hearing level growing downward; the right ear in red circles, the left in
// blue crosses, each joined by a line; uncomfortable levels as a "U" in the
// ear's colour; no response as the mark at 120 dB HL with an arrow down.
// A click or drag enters a point at the nearest audiometric frequency,
// snapped to 5 dB.
class AudiogramChartView : public QChartView
{
    Q_OBJECT
public:
    // The levels of one frequency as the table shows them: empty, a level,
    // or no response.
    enum : int { kEmpty = -1000, kNoResponse = -1001 };
    using Row = std::array<int, fit::kAudiogramFrequencyCount>;

    explicit AudiogramChartView(QWidget *parent = nullptr);

    // Thresholds and UCLs of both ears.
    void setLevels(const Row &rightThreshold, const Row &leftThreshold, const Row &rightUcl, const Row &leftUcl);

    // The audiometric frequency (index) nearest to a point in the view and
    // the level there, snapped; -1 outside the plot.
    int frequencyIndexAt(const QPoint &pos) const;
    int levelAt(const QPoint &pos) const;
    // Where a frequency and level are drawn, in view coordinates (for tests
    // and the marks).
    QPoint positionOf(int frequencyIndex, int dbHl) const;

signals:
    void pointEntered(int frequencyIndex, int dbHl);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    void enter(const QPoint &pos);

    QChart *m_chart = nullptr;
    QValueAxis *m_x = nullptr;
    QValueAxis *m_y = nullptr;
    QLineSeries *m_right = nullptr;
    QLineSeries *m_left = nullptr;
    Row m_rows[4];
    int m_dragIndex = -1;
};

// Predicted insertion gain against frequency for soft, average and loud
// speech with the rule's targets dashed, and the output for a loud tone on
// a second axis.
class ResponseChartView : public QChartView
{
    Q_OBJECT
public:
    explicit ResponseChartView(QWidget *parent = nullptr);

    // `target` over the response's frequencies; empty: no target drawn.
    void setResponse(const fit::Response &response, const QVector<double> &target);

    QLineSeries *gain65Series() const { return m_gain65; }
    QLineSeries *targetSeries() const { return m_target; }

private:
    QChart *m_chart = nullptr;
    QLineSeries *m_gain50 = nullptr;
    QLineSeries *m_gain65 = nullptr;
    QLineSeries *m_gain80 = nullptr;
    QLineSeries *m_target = nullptr;
    QLineSeries *m_output90 = nullptr;
};
