/*
 * Computes a first fit of WDRC rows from an audiogram and predicts the response those rows give.
 * firstFit takes each channel band, uses the rule's insertion gain at the band centre as the
 * target, and lets fitChannel pick whole-dB Gain and CT for the chosen CR and an MPO. The chosen
 * values make the device's static curve, read through channelOutputAt, meet the target at the
 * channel's share of average speech. Predictions add the EqCurve gain on top of the WDRC gain, and
 * predictResponse spreads the per-channel predictions over a logarithmic frequency grid.
 */
#include "core/fitting.h"

#include "core/alg_limits.h"
#include "core/wdrc_curve.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace fit {

namespace {

// Speech levels of one channel.
struct ChannelSpeech {
    double soft = 0;
    double average = 0;
    double loud = 0;
};

// Each level is the band's share of the overall soft, average or loud speech level, as given by
// speechLevelInBand.
ChannelSpeech speechIn(const ChannelBand &band)
{
    return {speechLevelInBand(kSoftSpeech, band.lowHz, band.highHz),
            speechLevelInBand(kAverageSpeech, band.lowHz, band.highHz),
            speechLevelInBand(kLoudSpeech, band.lowHz, band.highHz)};
}

// The EQ gain is one flat offset added to all four values: the three speech gains and the output
// for the 90 dB tone.
ChannelPrediction predict(const algo::WdrcChannel &row, const ChannelSpeech &speech, double eqGain)
{
    return {channelGainAt(row, speech.soft) + eqGain, channelGainAt(row, speech.average) + eqGain,
            channelGainAt(row, speech.loud) + eqGain, channelOutputAt(row, kToneLevel) + eqGain};
}

// The value held in range, with `limit` set in `limits` when that changed it.
int held(int value, int min, int max, Limit limit, unsigned &limits)
{
    // Example: 65 held in 0 ... 60 returns 60 and ORs `limit` into `limits`; an in-range value
    // leaves `limits` untouched.
    const int h = std::clamp(value, min, max);
    if (h != value)
        limits |= limit;
    return h;
}

ChannelFit fitChannel(const ChannelBand &band, double target, const FitOptions &options, int currentMpo,
                      const std::optional<double> &uclSpl, const EqCurve &eq)
{
    ChannelFit f;
    f.band = band;
    f.target65 = target;
    const ChannelSpeech speech = speechIn(band);
    f.speech65 = speech.average;
    // The knee input is this band's share of the speech level chosen as the compression threshold,
    // not that level itself.
    const double kneeIn = speechLevelInBand(options.ctSpeechLevel, band.lowHz, band.highHz);

    // CR as the editor holds it: one decimal, within its range.
    double cr = std::round(options.cr * 10) / 10;
    if (cr < algo::kCrMin || cr > algo::kCrMax) {
        cr = std::clamp(cr, algo::kCrMin, algo::kCrMax);
        f.limits |= LimitCr;
    }
    // A UCL, rounded to whole dB, takes precedence over the row's current MPO; either one is held
    // in the MPO range and flags LimitMpo when moved.
    const int mpo = held(uclSpl ? int(std::lround(*uclSpl)) : currentMpo, algo::kMpoRange.min, algo::kMpoRange.max,
                         LimitMpo, f.limits);

    // The device's CT is the output level at the knee: the knee sits at the
    // channel's share of the chosen speech level, and G is set so that the
    // compressed segment passes through the target at average speech.
    const double idealGain = speech.average > kneeIn ? target + (speech.average - kneeIn) * (1 - 1 / cr) : target;
    const double idealCt = kneeIn + idealGain;
    const int ct0 = held(int(std::lround(idealCt)), algo::kCtRange.min, algo::kCtRange.max, LimitCt, f.limits);
    const int gain0 =
        held(int(std::lround(idealGain)), algo::kGainRange.min, algo::kGainRange.max, LimitGain, f.limits);

    // Every candidate shares the same CR and MPO; only Gain and CT vary in the search below.
    const auto rowOf = [&](int gain, int ct) {
        algo::WdrcChannel r;
        r.gain = gain;
        r.ct = ct;
        r.cr = float(cr);
        r.mpo = mpo;
        return r;
    };
    // The miss is measured on the WDRC curve alone, without EQ, at the band's average-speech
    // level.
    const auto error = [&](int gain, int ct) {
        return std::abs(channelGainAt(rowOf(gain, ct), speech.average) - target);
    };
    // The smaller miss; between equal ones, the knee nearer the chosen level.
    const auto better = [&](int gain, int ct, int thanGain, int thanCt) {
        const double e = error(gain, ct), than = error(thanGain, thanCt);
        if (std::abs(e - than) > 1e-9)
            return e < than;
        return std::abs(ct - idealCt) < std::abs(thanCt - idealCt);
    };

    int bestGain = gain0, bestCt = ct0;
    // This branch runs only when holding CT moved it off the rounded ideal.
    if (ct0 != int(std::lround(idealCt))) {
        // CT held at a range end: the gain that meets the target with the
        // knee where it now is (above or below average speech).
        double g = cr * target - (ct0 - speech.average) * (cr - 1);
        // A knee input above average speech leaves average speech on the linear part, where the
        // gain is simply g, so g becomes the target.
        if (ct0 - g > speech.average)
            g = target;
        const int g1 = std::clamp(int(std::lround(g)), algo::kGainRange.min, algo::kGainRange.max);
        if (better(g1, ct0, bestGain, bestCt))
            bestGain = g1;
    }
    // The cr > 1 test keeps 1 − 1/cr away from zero in the division below.
    if (gain0 != int(std::lround(idealGain)) && cr > 1) {
        // Gain held at a range end: the knee that meets the target with it
        // (for too little gain range, a knee at or above average speech,
        // which gives the most that Gain can).
        const double c = speech.average + (target - gain0 / cr) / (1 - 1 / cr);
        const int c1 = std::clamp(int(std::lround(c)), algo::kCtRange.min, algo::kCtRange.max);
        if (better(gain0, c1, bestGain, bestCt)) {
            bestGain = gain0;
            bestCt = c1;
        }
    }
    // Whole dB for Gain and CT: the best of the neighbours.
    const int g0 = bestGain, c0 = bestCt;
    // Checks a 3×3 neighbourhood around the best candidate, clamped to the ranges. Only a strictly
    // better neighbour replaces it, so the centre stays on ties.
    for (int dg = -1; dg <= 1; ++dg) {
        for (int dc = -1; dc <= 1; ++dc) {
            const int g = std::clamp(g0 + dg, algo::kGainRange.min, algo::kGainRange.max);
            const int c = std::clamp(c0 + dc, algo::kCtRange.min, algo::kCtRange.max);
            if (better(g, c, bestGain, bestCt)) {
                bestGain = g;
                bestCt = c;
            }
        }
    }
    f.row = rowOf(bestGain, bestCt);
    // The EQ enters only this prediction, at the band centre, and not the search above.
    f.predicted = predict(f.row, speech, eq.gainAt(band.centreHz()));
    // Rounding alone stays within half a dB.
    const double miss = error(bestGain, bestCt);
    f.clamped = miss > 0.5 + 1e-9;
    // The MPO limit is blamed only when the fit misses and the output at average speech has
    // reached the MPO, meaning the output limit is what flattened the gain.
    if (f.clamped && channelOutputAt(f.row, speech.average) >= std::min(mpo, algo::kMpoRange.max) - 1e-9)
        f.limits |= LimitMpo;
    return f;
}

} // namespace

double ChannelBand::centreHz() const
{
    // Example: edges 1000 and 4000 Hz give a centre of 2000 Hz.
    return std::sqrt(lowHz * highHz);
}

std::optional<QVector<ChannelBand>> channelBands(const algo::RangeFile &file, int channelCount, QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<QVector<ChannelBand>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!file.ok())
        return fail(algo::rangeFileMessage(algo::RangeFileUse::WdrcBuild, file.error));
    // The file must hold exactly channelCount + 1 edges, one more than the number of channels.
    if (!file.hasArray || file.texts.size() != channelCount + 1)
        return fail(QCoreApplication::translate("Fitting", "WDRC频段文件没有%1个通道的频段").arg(channelCount));
    QVector<ChannelBand> bands;
    double previous = 0;
    // `previous` starts at 0, so the first edge must be positive and each later edge must be
    // strictly above the one before. Example: "250 500 1000" with 2 channels gives bands 250–500
    // and 500–1000.
    for (int i = 0; i <= channelCount; ++i) {
        bool ok = false;
        const double hz = file.texts.at(i).toDouble(&ok);
        if (!ok || hz <= previous)
            return fail(QCoreApplication::translate("Fitting", "WDRC频段文件的频率\"%1\"无效").arg(file.texts.at(i)));
        if (i > 0)
            bands.append({previous, hz});
        previous = hz;
    }
    return bands;
}

std::optional<QVector<ChannelBand>> readChannelBands(int channelCount, QString *error, const QString &dir)
{
    return channelBands(algo::readWdrcChannelRange(channelCount, dir), channelCount, error);
}

double EqCurve::gainAt(double at) const
{
    // Frequencies and gains are paired only up to the shorter of the two lists. Example: hz {500,
    // 1000} with gains {2, 6} at 750 Hz gives t = 0.5 and a gain of 4.
    const int n = std::min(hz.size(), gains.size());
    if (n == 0)
        return 0;
    if (at <= hz.at(0))
        return gains.at(0);
    for (int i = 1; i < n; ++i) {
        if (at <= hz.at(i)) {
            const double t = (at - hz.at(i - 1)) / (hz.at(i) - hz.at(i - 1));
            return gains.at(i - 1) + t * (gains.at(i) - gains.at(i - 1));
        }
    }
    return gains.at(n - 1);
}

QVector<double> eqBandFrequencies(const QStringList &labels)
{
    QVector<double> hz;
    for (const QString &l : labels) {
        bool ok = false;
        const double v = l.toDouble(&ok);
        // A label is kept only if it is a positive number above the last one kept, so the result
        // always rises strictly.
        if (ok && v > 0 && (hz.isEmpty() || v > hz.last()))
            hz.append(v);
    }
    return hz;
}

double channelOutputAt(const algo::WdrcChannel &row, double inputDb)
{
    const QVector<QPointF> c = algo::wdrcCurve(row);
    // Below the curve's first point the channel is linear at its gain.
    if (inputDb <= c.at(0).x())
        return inputDb + (c.at(0).y() - c.at(0).x());
    for (int i = 1; i < c.size(); ++i) {
        const QPointF &a = c.at(i - 1), &b = c.at(i);
        // Segments whose x does not rise are skipped, which keeps the interpolation below from
        // dividing by a zero or negative width.
        if (b.x() <= a.x())
            continue;
        if (inputDb <= b.x())
            return a.y() + (inputDb - a.x()) * (b.y() - a.y()) / (b.x() - a.x());
    }
    // Above the curve's last point the output stays at that point's level.
    return c.last().y();
}

double channelGainAt(const algo::WdrcChannel &row, double inputDb)
{
    return channelOutputAt(row, inputDb) - inputDb;
}

QStringList limitNames(unsigned limits)
{
    QStringList names;
    if (limits & LimitGain)
        names << QStringLiteral("Gain");
    if (limits & LimitCt)
        names << QStringLiteral("CT");
    if (limits & LimitCr)
        names << QStringLiteral("CR");
    if (limits & LimitMpo)
        names << QStringLiteral("MPO");
    return names;
}

FitResult firstFit(const Audiogram &audiogram, const FitOptions &options, const QVector<ChannelBand> &bands,
                   const QVector<algo::WdrcChannel> &currentRows, const EqCurve &eq)
{
    FitResult r;
    const EarRecord &ear = audiogram.ear(options.ear);
    if (!ear.tested) {
        r.error = options.ear == Ear::Right ? QCoreApplication::translate("Fitting", "听力图中没有右耳的阈值") : QCoreApplication::translate("Fitting", "听力图中没有左耳的阈值");
        return r;
    }
    if (bands.isEmpty()) {
        r.error = QCoreApplication::translate("Fitting", "没有WDRC通道");
        return r;
    }
    r.channels.reserve(bands.size());
    for (int k = 0; k < bands.size(); ++k) {
        const ChannelBand &band = bands.at(k);
        const double centre = band.centreHz();
        // A row the block only pads (zero) has no MPO of its own.
        const int mpo = k < currentRows.size() && algo::kMpoRange.contains(currentRows.at(k).mpo)
                            ? currentRows.at(k).mpo
                            : algo::kMpoRange.defaultValue;
        // When the ear has a UCL at the centre frequency, fitChannel uses it in place of the MPO
        // chosen here.
        r.channels.append(fitChannel(band, insertionGain(options.rule, ear.thresholds, centre), options, mpo,
                                     uclSplAt(ear.ucl, centre), eq));
    }
    return r;
}

ChannelPrediction predictChannel(const algo::WdrcChannel &row, const ChannelBand &band, const EqCurve &eq)
{
    return predict(row, speechIn(band), eq.gainAt(band.centreHz()));
}

Response predictResponse(const QVector<algo::WdrcChannel> &rows, const QVector<ChannelBand> &bands, const EqCurve &eq)
{
    Response r;
    // Only channels with both a row and a band are predicted.
    const int channels = std::min(rows.size(), bands.size());
    if (channels == 0)
        return r;
    QVector<ChannelPrediction> wdrc;
    wdrc.reserve(channels);
    for (int k = 0; k < channels; ++k)
        wdrc.append(predict(rows.at(k), speechIn(bands.at(k)), 0));

    const double low = bands.first().lowHz, high = bands.at(channels - 1).highHz;
    // Example: bands from 250 to 8000 Hz span 5 octaves, giving 5·24 = 120 steps plus 1, or 121
    // points.
    const int points = int(std::ceil(std::log2(high / low) * kResponsePointsPerOctave)) + 1;
    r.hz.reserve(points);
    r.gain50.reserve(points);
    r.gain65.reserve(points);
    r.gain80.reserve(points);
    r.output90.reserve(points);
    int k = 0;
    for (int i = 0; i < points; ++i) {
        // The last point is set to the top edge exactly, instead of being computed, so rounding in
        // exp2 cannot leave it short of that edge.
        const double hz = i == points - 1 ? high : low * std::exp2(double(i) / kResponsePointsPerOctave);
        // The grid rises, so k only ever moves forward. Points above the last band's edge stay
        // with the last channel.
        while (k < channels - 1 && hz > bands.at(k).highHz)
            ++k;
        const double e = eq.gainAt(hz);
        const ChannelPrediction &p = wdrc.at(k);
        r.hz.append(hz);
        r.gain50.append(p.gain50 + e);
        r.gain65.append(p.gain65 + e);
        r.gain80.append(p.gain80 + e);
        r.output90.append(p.output90 + e);
    }
    return r;
}

QVector<double> targetCurve(Rule rule, const EarLevels &thresholds, const QVector<double> &hz)
{
    QVector<double> out;
    out.reserve(hz.size());
    for (double f : hz)
        out.append(insertionGain(rule, thresholds, f));
    return out;
}

} // namespace fit
