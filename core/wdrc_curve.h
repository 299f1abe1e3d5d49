#pragma once

#include "core/wdrc_codec.h"

#include <QPointF>
#include <QVector>

// Static input/output characteristic of one WDRC channel: output level over
// input level in dB SPL, as four points. Worked in single precision and handed
// out as double points for drawing.
namespace algo {

// P0 = (20, 20 + G): linear from 20 dB input.
// With M' = min(M, 140):
//  - threshold above the limit (T > M'): P1 = (M - G, M), P2 = P3 = (120, M);
//  - otherwise P1 = (T - G, T), the knee (the threshold is an output level),
//    P2 = ((M' - T) * R + (T - G), M') where the compressed segment reaches
//    the limit, P3 = (120, M').
// Points may lie outside any axis range; nothing is clipped here.
QVector<QPointF> wdrcCurve(float gain, float ct, float cr, float mpo);
QVector<QPointF> wdrcCurve(const WdrcChannel &channel);

} // namespace algo
