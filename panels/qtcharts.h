#pragma once

// Qt 5 keeps the chart classes in a namespace of their own, Qt 6 in Qt's
// like every other class. Code that includes this names them plainly
// (QChartView) and forward-declares them between QT_CHARTS_BEGIN_NAMESPACE
// and QT_CHARTS_END_NAMESPACE, the same way with either version.
#include <QtCharts/QChartGlobal>

#ifndef QT_CHARTS_BEGIN_NAMESPACE
#define QT_CHARTS_BEGIN_NAMESPACE QT_BEGIN_NAMESPACE
#define QT_CHARTS_END_NAMESPACE QT_END_NAMESPACE
#define QT_CHARTS_USE_NAMESPACE
#endif

QT_CHARTS_USE_NAMESPACE
