/*
 * Builds the four points of a WDRC channel's input/output curve from gain, threshold, ratio and
 * output limit. The channel overload casts gain, ct and mpo to float and forwards them.
 */
#include "core/wdrc_curve.h"

namespace algo {

namespace {
constexpr float kCurveStartIn = 20.0f;
constexpr float kCurveEndIn = 120.0f;
constexpr float kOutputCeiling = 140.0f;
} // namespace

QVector<QPointF> wdrcCurve(float gain, float ct, float cr, float mpo)
{
    const float limit = mpo >= kOutputCeiling ? kOutputCeiling : mpo;
    QVector<QPointF> pts;
    pts.reserve(4);
    pts.append(QPointF(kCurveStartIn, kCurveStartIn + gain));
    // When the threshold lies above the capped limit, the curve jumps to the uncapped MPO, and the
    // last two points coincide so four points are still returned.
    if (ct > limit) {
        pts.append(QPointF(mpo - gain, mpo));
        pts.append(QPointF(kCurveEndIn, mpo));
        pts.append(QPointF(kCurveEndIn, mpo));
    } else {
        const float kneeIn = ct - gain;
        // Example: gain 20, ct 60, cr 2, mpo 100 give a knee at input 40, and a limit input of
        // (100 - 60) * 2 + 40 = 120.
        const float limitIn = (limit - ct) * cr + kneeIn;
        pts.append(QPointF(kneeIn, ct));
        pts.append(QPointF(limitIn, limit));
        pts.append(QPointF(kCurveEndIn, limit));
    }
    return pts;
}

QVector<QPointF> wdrcCurve(const WdrcChannel &channel)
{
    return wdrcCurve(float(channel.gain), float(channel.ct), channel.cr, float(channel.mpo));
}

} // namespace algo
