#pragma once

#include "core/alg_limits.h"

#include <QVector>

// Synchronised editing of the WDRC channels and EQ bands: an edit in a selected
// channel moves every other selected channel by the same step, measured from
// each channel's previous value (the value the synchronisation last saw), so
// every selected channel keeps its own offset from the edited one until it
// hits the end of its range.
//
// Every function takes the previous values of all channels (index = channel),
// the edited channel with its new value (its old value is previous[edited]),
// and the selected channels (indices, in any order; the rows in use whose
// check box is set). It returns the new previous values: the edited channel
// holds its new value, selected channels are stepped and clamped, all others
// are unchanged. When the edited channel is not selected only it changes.
// Indices outside `previous` are ignored.
namespace algo {

// Gain, CT and MPO combo boxes: the step is in item indices, and the result is
// clamped to 0 ... itemCount - 1.
QVector<int> syncComboIndices(const QVector<int> &previous, int edited, int newIndex,
                              const QVector<int> &selected, int itemCount);

// CR spin boxes: the step is the value difference; results are rounded to one
// decimal and clamped to 1.0 ... 4.0.
QVector<double> syncCrValues(const QVector<double> &previous, int edited, double newValue,
                             const QVector<int> &selected);

// EQ sliders: the step is in dB; results are clamped to -20 ... 0.
QVector<int> syncEqPositions(const QVector<int> &previous, int edited, int newValue,
                             const QVector<int> &selected);

// CR result rule on its own: one decimal, within 1.0 ... 4.0.
double clampCr(double value);

} // namespace algo
