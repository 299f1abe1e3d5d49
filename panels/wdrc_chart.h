#pragma once

#include <QObject>
#include <QPointF>
#include <QVector>

#include "panels/qtcharts.h"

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
    WdrcCurveChart(QChartView *view, QObject *parent);

    // Replaces the drawn points.
    void setCurve(const QVector<QPointF> &points);

    QChart *chart() const { return m_chart; }
    QLineSeries *series() const { return m_series; }

private:
    QChart *m_chart = nullptr;
    QLineSeries *m_series = nullptr;
};
