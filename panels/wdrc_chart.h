#pragma once

#include <QObject>
#include <QPointF>
#include <QVector>

#include <QtCharts/QChartGlobal>

QT_CHARTS_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
QT_CHARTS_END_NAMESPACE

// The WDRC input/output chart: one line series over two fixed axes, built
// once into the form's chart view. The axes never follow the data, so curves
// of different channels stay comparable at a glance.
class WdrcCurveChart : public QObject
{
public:
    WdrcCurveChart(QtCharts::QChartView *view, QObject *parent);

    // Replaces the drawn points.
    void setCurve(const QVector<QPointF> &points);

    QtCharts::QChart *chart() const { return m_chart; }
    QtCharts::QLineSeries *series() const { return m_series; }

private:
    QtCharts::QChart *m_chart = nullptr;
    QtCharts::QLineSeries *m_series = nullptr;
};
