/*
 * Applies one edit to a channel vector and moves the other selected channels by the same step. One
 * template serves combo indices, CR values and EQ positions, which differ only in their clamp.
 */
#include "panels/syncedit.h"

#include <cmath>

namespace algo {

namespace {

template<typename T, typename Clamp>
QVector<T> syncStep(const QVector<T> &previous, int edited, T newValue,
                    const QVector<int> &selected, Clamp clamp)
{
    QVector<T> next = previous;
    if (edited < 0 || edited >= previous.size())
        return next;
    // With previous 5 and new 7 the step is 2, so a selected channel at 3 becomes 5 before
    // clamping.
    const T step = newValue - previous.at(edited);
    next[edited] = newValue;
    if (!selected.contains(edited))
        return next;
    for (int i : selected) {
        if (i == edited || i < 0 || i >= next.size())
            continue;
        // previous, not next: a channel listed twice must not step twice.
        next[i] = clamp(previous.at(i) + step);
    }
    return next;
}

} // namespace

QVector<int> syncComboIndices(const QVector<int> &previous, int edited, int newIndex,
                              const QVector<int> &selected, int itemCount)
{
    // An empty combo (itemCount 0) still gives 0 as the upper bound, so qBound never gets a bound
    // below its lower one.
    const int last = qMax(0, itemCount - 1);
    return syncStep<int>(previous, edited, newIndex, selected,
                         [last](int v) { return qBound(0, v, last); });
}

double clampCr(double value)
{
    // Rounds to one decimal before clamping: 2.46 becomes 2.5.
    return qBound(kCrMin, std::round(value * 10.0) / 10.0, kCrMax);
}

QVector<double> syncCrValues(const QVector<double> &previous, int edited, double newValue,
                             const QVector<int> &selected)
{
    return syncStep<double>(previous, edited, newValue, selected, clampCr);
}

QVector<int> syncEqPositions(const QVector<int> &previous, int edited, int newValue,
                             const QVector<int> &selected)
{
    return syncStep<int>(previous, edited, newValue, selected,
                         [](int v) { return qBound(kEqMin, v, kEqMax); });
}

} // namespace algo
