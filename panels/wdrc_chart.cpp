#include "panels/wdrc_chart.h"

#include <QGraphicsLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

namespace {

QValueAxis *fixedAxis(const QString &title, qreal min, qreal max, int ticks)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(min, max);
    axis->setTickCount(ticks);
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setLineVisible(true);
    return axis;
}

} // namespace

WdrcCurveChart::WdrcCurveChart(QChartView *view, QObject *parent)
    : QObject(parent)
{
    m_chart = new QChart;
    m_series = new QLineSeries;
    m_chart->addSeries(m_series);

    QValueAxis *in = fixedAxis(QStringLiteral("In(dB spl)"), 20, 120, 11);
    QValueAxis *out = fixedAxis(QStringLiteral("Out(dB spl)"), 20, 140, 7);
    m_chart->addAxis(in, Qt::AlignBottom);
    m_chart->addAxis(out, Qt::AlignLeft);
    m_series->attachAxis(in);
    m_series->attachAxis(out);

    m_chart->legend()->hide();
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setMargins(QMargins(5, 5, 5, 5));

    // The view owns the chart from here on. setChart() lets go of the empty
    // chart the view was built with without deleting it.
    QChart *placeholder = view->chart();
    view->setChart(m_chart);
    if (placeholder != m_chart)
        delete placeholder;
    view->setRenderHint(QPainter::Antialiasing);
}

void WdrcCurveChart::setCurve(const QVector<QPointF> &points)
{
    // One replacement instead of clear + appends: the view repaints once.
    m_series->replace(points);
}
