#include "core/prescription.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace fit {

namespace {

// --- NAL-RP constants ------------------------------------------------------------

// Frequencies of the NAL-R correction k(f) and of the severe-loss columns.
constexpr std::array<double, 8> kNalHz = {250, 500, 1000, 1500, 2000, 3000, 4000, 6000};
// k(f) in dB: Byrne, D. & Dillon, H. (1986), "The National Acoustic
// Laboratories' (NAL) new procedure for selecting the gain and frequency
// response of a hearing aid", Ear and Hearing 7(4), 257-265 (NAL-R).
constexpr std::array<double, 8> kNalK = {-17, -8, 1, 1, -1, -2, -2, -2};
// REIG = 0.31 H(f) + 0.15 3FA + k(f): Byrne & Dillon (1986), NAL-R.
constexpr double kNalSlope = 0.31;
constexpr double kNal3faWeight = 0.15;
// Extra gain for a 3FA above 60 dB HL, 0.20 dB per dB: Byrne, Parkinson &
// Newall (1990), "Hearing aid gain and frequency response requirements for the
// severely/profoundly hearing impaired", Ear and Hearing 11(1), 40-49 (NAL-RP).
constexpr double kProfound3faKnee = 60;
constexpr double kProfound3faWeight = 0.20;
// Severe-loss correction by H(2000) = 95, 100, ..., 120 dB HL (rows), at the
// frequencies of kNalHz (columns): Byrne, Parkinson & Newall (1990); as
// tabulated for NAL-RP in Byrne, Parkinson & Newall (1991), "Modified hearing
// aid selection procedures for severe/profound hearing losses", in Studebaker,
// Bess & Beck (eds.), The Vanderbilt Hearing Aid Report II, 295-300.
constexpr double kSevereFirstH2000 = 95;
constexpr double kSevereRowStep = 5;
constexpr std::array<std::array<double, 8>, 6> kSevere = {{
    {4, 3, 0, -1, -2, -2, -2, -2},
    {6, 4, 0, -2, -3, -3, -3, -3},
    {8, 5, 0, -3, -5, -5, -5, -5},
    {11, 7, 0, -3, -6, -6, -6, -6},
    {13, 8, 0, -4, -8, -8, -8, -8},
    {15, 9, 0, -5, -9, -9, -9, -9},
}};
// Half-gain rule (Lybarger, 1944): insertion gain = half the hearing level.
constexpr double kHalfGainFactor = 0.5;

// --- speech spectrum -------------------------------------------------------------

// ANSI S3.5-1997 (R2007), "Methods for Calculation of the Speech Intelligibility
// Index", Table 3: critical-band procedure, standard speech spectrum level
// for normal vocal effort, dB/Hz, in the 21 critical bands between these edges.
constexpr std::array<double, 22> kSpeechEdgesHz = {100,  200,  300,  400,  510,  630,  770,  920,
                                                   1080, 1270, 1480, 1720, 2000, 2320, 2700, 3150,
                                                   3700, 4400, 5300, 6400, 7700, 9500};
constexpr std::array<double, 21> kSpeechSpectrumLevel = {31.44, 34.75, 34.14, 34.58, 33.17, 30.64, 27.59,
                                                         25.01, 23.52, 22.28, 20.15, 18.29, 16.37, 13.80,
                                                         12.21, 11.09, 9.33,  5.84,  3.47,  1.78,  -0.14};

// --- reference thresholds ----------------------------------------------------------

// RETSPL of an insert earphone (ER-3A type) in an HA-2 2-cc coupler with rigid
// tube, dB re 20 uPa: ISO 389-2:1994, Table 1 (the same values as ANSI
// S3.6-2004, Table 7). The 2-cc coupler is where a hearing aid's output
// limit is specified, so UCL in dB HL plus these values gives an MPO in the
// same terms.
constexpr std::array<double, kAudiogramFrequencyCount> kRetspl2cc = {14.0, 5.5, 2.0, 0.0, 2.0,
                                                                     3.0,  3.5, 5.5, 2.0, 0.0};

double hl(const std::optional<int> &v)
{
    return v ? double(*v) : double(kNoResponseHl);
}

// y over x interpolated linearly in log x, held flat beyond the ends. `x`
// ascending, both of size n > 0.
double interpolateLog(const double *x, const double *y, int n, double at)
{
    if (at <= x[0])
        return y[0];
    if (at >= x[n - 1])
        return y[n - 1];
    int i = 1;
    while (x[i] < at)
        ++i;
    const double t = (std::log(at) - std::log(x[i - 1])) / (std::log(x[i]) - std::log(x[i - 1]));
    return y[i - 1] + t * (y[i] - y[i - 1]);
}

std::array<double, kAudiogramFrequencyCount> audiogramHz()
{
    std::array<double, kAudiogramFrequencyCount> hz{};
    for (int i = 0; i < kAudiogramFrequencyCount; ++i)
        hz[size_t(i)] = kAudiogramFrequencies[size_t(i)];
    return hz;
}

double severeCorrection(double h2000, double hz)
{
    if (h2000 < kSevereFirstH2000)
        return 0;
    const double row = std::min((h2000 - kSevereFirstH2000) / kSevereRowStep, double(kSevere.size() - 1));
    const int r0 = int(std::floor(row));
    const int r1 = std::min(r0 + 1, int(kSevere.size()) - 1);
    const double t = row - r0;
    std::array<double, 8> mixed{};
    for (size_t c = 0; c < mixed.size(); ++c)
        mixed[c] = kSevere[size_t(r0)][c] + t * (kSevere[size_t(r1)][c] - kSevere[size_t(r0)][c]);
    return interpolateLog(kNalHz.data(), mixed.data(), int(kNalHz.size()), hz);
}

} // namespace

QString ruleKey(Rule rule)
{
    return rule == Rule::NalRp ? QStringLiteral("nal-rp") : QStringLiteral("half-gain");
}

std::optional<Rule> ruleFromKey(const QString &key)
{
    if (key == QLatin1String("nal-rp"))
        return Rule::NalRp;
    if (key == QLatin1String("half-gain"))
        return Rule::HalfGain;
    return std::nullopt;
}

QString ruleName(Rule rule)
{
    return rule == Rule::NalRp ? QStringLiteral("NAL-RP") : QCoreApplication::translate("Prescription", "半增益");
}

double thresholdAt(const EarLevels &thresholds, double hz)
{
    static const std::array<double, kAudiogramFrequencyCount> x = audiogramHz();
    std::array<double, kAudiogramFrequencyCount> y{};
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = hl(thresholds[i]);
    return interpolateLog(x.data(), y.data(), kAudiogramFrequencyCount, hz);
}

double threeFrequencyAverage(const EarLevels &thresholds)
{
    return (hl(thresholds[size_t(audiogramFrequencyIndex(500))]) + hl(thresholds[size_t(audiogramFrequencyIndex(1000))])
            + hl(thresholds[size_t(audiogramFrequencyIndex(2000))]))
           / 3.0;
}

double insertionGain(Rule rule, const EarLevels &thresholds, double hz)
{
    const double h = thresholdAt(thresholds, hz);
    double gain = 0;
    if (rule == Rule::HalfGain) {
        gain = kHalfGainFactor * h;
    } else {
        const double fa = threeFrequencyAverage(thresholds);
        gain = kNalSlope * h + kNal3faWeight * fa + interpolateLog(kNalHz.data(), kNalK.data(), int(kNalHz.size()), hz);
        if (fa > kProfound3faKnee)
            gain += kProfound3faWeight * (fa - kProfound3faKnee);
        gain += severeCorrection(hl(thresholds[size_t(audiogramFrequencyIndex(2000))]), hz);
    }
    return std::max(0.0, gain);
}

// The standard gives 62.35 dB SPL as the overall level; the tabulated bands
// sum to 62.40 dB (rounding of the table). Scaling by the sum of the bands
// makes speech of a chosen level hold exactly that level over 100 ... 9500 Hz.
double speechSpectrumOverall()
{
    static const double overall = [] {
        double power = 0;
        for (size_t b = 0; b < kSpeechSpectrumLevel.size(); ++b)
            power += std::pow(10.0, kSpeechSpectrumLevel[b] / 10) * (kSpeechEdgesHz[b + 1] - kSpeechEdgesHz[b]);
        return 10 * std::log10(power);
    }();
    return overall;
}

double speechLevelInBand(double overallDb, double lowHz, double highHz)
{
    double power = 0;
    for (size_t b = 0; b < kSpeechSpectrumLevel.size(); ++b) {
        const double width = std::min(highHz, kSpeechEdgesHz[b + 1]) - std::max(lowHz, kSpeechEdgesHz[b]);
        if (width > 0)
            power += std::pow(10.0, kSpeechSpectrumLevel[b] / 10) * width;
    }
    if (power <= 0)
        return -std::numeric_limits<double>::infinity();
    return 10 * std::log10(power) + (overallDb - speechSpectrumOverall());
}

double referenceThresholdSpl(double hz)
{
    static const std::array<double, kAudiogramFrequencyCount> x = audiogramHz();
    return interpolateLog(x.data(), kRetspl2cc.data(), kAudiogramFrequencyCount, hz);
}

std::optional<double> uclSplAt(const EarLevels &ucl, double hz)
{
    std::array<double, kAudiogramFrequencyCount> x{}, y{};
    int n = 0;
    for (int i = 0; i < kAudiogramFrequencyCount; ++i) {
        if (!ucl[size_t(i)])
            continue;
        x[size_t(n)] = kAudiogramFrequencies[size_t(i)];
        y[size_t(n)] = *ucl[size_t(i)];
        ++n;
    }
    if (n == 0)
        return std::nullopt;
    return interpolateLog(x.data(), y.data(), n, hz) + referenceThresholdSpl(hz);
}

} // namespace fit
