#pragma once

// The chart view as the form and the tests name it, with either Qt version.
#include "panels/qtcharts.h"

#include <QtCharts/QChartView>
