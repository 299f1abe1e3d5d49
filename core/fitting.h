#pragma once

#include "core/audiogram.h"
#include "core/channelrange.h"
#include "core/prescription.h"
#include "core/wdrc_codec.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// A first fit: the WDRC rows that give a prescription's insertion gain for
// average speech in every channel, and the response the rows predict. The
// device's own static curve (core/wdrc_curve.h) is what is fitted and
// predicted, so the fit and the WDRC tab's chart can never disagree.
namespace fit {

// Levels of the speech the response is shown for, overall dB SPL.
constexpr double kSoftSpeech = 50;
constexpr double kAverageSpeech = 65;
constexpr double kLoudSpeech = 80;
// The pure tone whose output shows the output limit.
constexpr double kToneLevel = 90;

// Compression chosen for the fit: the ratio, and the threshold as the
// overall level of speech at which compression starts.
constexpr double kDefaultCr = 2.0;
constexpr double kDefaultCtSpeechLevel = 45;
constexpr double kCtSpeechLevelMin = 20;
constexpr double kCtSpeechLevelMax = 100;

struct ChannelBand {
    double lowHz = 0;
    double highHz = 0;
    double centreHz() const; // geometric mean of the edges
};

// The bands of `channelCount` channels from a channel-range file as read by
// algo::readWdrcChannelRange: n + 1 rising numbers. nullopt, with `error`
// naming what is wrong, for a file that fails to give them.
std::optional<QVector<ChannelBand>> channelBands(const algo::RangeFile &file, int channelCount, QString *error);
// The same from the file beside the program (or below `dir`).
std::optional<QVector<ChannelBand>> readChannelBands(int channelCount, QString *error, const QString &dir = QString());

// EQ bands: one frequency per band (the labels of the EQ range file) and the
// gain each holds. Between two bands the gain is interpolated linearly, beyond
// the outer ones held; no bands at all is a flat EQ.
struct EqCurve {
    QVector<double> hz;
    QVector<int> gains;
    double gainAt(double hz) const;
};
// The band frequencies of the EQ range file's labels (non-numbers skipped).
QVector<double> eqBandFrequencies(const QStringList &labels);

// Gain in dB of a channel's static curve for a steady input at `inputDb`.
double channelGainAt(const algo::WdrcChannel &row, double inputDb);
// Output level of the same.
double channelOutputAt(const algo::WdrcChannel &row, double inputDb);

struct FitOptions {
    Rule rule = Rule::NalRp;
    Ear ear = Ear::Right;
    double cr = kDefaultCr;
    double ctSpeechLevel = kDefaultCtSpeechLevel;
};

// Why a channel's values are not what the rule asked for.
enum Limit : unsigned {
    LimitNone = 0,
    LimitGain = 1u << 0, // Gain held in 0 ... 60
    LimitCt = 1u << 1,   // CT held in 40 ... 120
    LimitCr = 1u << 2,   // CR held in 1.0 ... 4.0
    LimitMpo = 1u << 3,  // MPO held in 70 ... 140, or the output limit cuts average speech
};
// "Gain", "CT", "CR", "MPO" for the set bits.
QStringList limitNames(unsigned limits);

struct ChannelPrediction {
    double gain50 = 0;
    double gain65 = 0;
    double gain80 = 0;
    double output90 = 0;
};

struct ChannelFit {
    ChannelBand band;
    algo::WdrcChannel row;
    double target65 = 0;      // the rule's insertion gain at the band's centre
    double speech65 = 0;      // the channel's share of 65 dB SPL speech
    ChannelPrediction predicted; // with the EQ the fit was given
    unsigned limits = LimitNone; // every range limit that changed a value
    bool clamped = false;        // a limit left predicted 65 dB gain off the target
};

struct FitResult {
    QVector<ChannelFit> channels;
    QString error; // set when nothing was fitted
    bool ok() const { return error.isEmpty(); }
};

// The rows for the channels of `bands`. `currentRows` gives each channel's MPO
// where the ear has no UCL (a missing row, or one whose MPO is outside the
// editor's range such as the zeros that pad a block: the editor's default). `eq` is the
// EQ the rows will play through (a first fit in the console sets it flat).
FitResult firstFit(const Audiogram &audiogram, const FitOptions &options, const QVector<ChannelBand> &bands,
                   const QVector<algo::WdrcChannel> &currentRows, const EqCurve &eq = EqCurve());

// Gains of each channel for the three speech levels and the tone output.
ChannelPrediction predictChannel(const algo::WdrcChannel &row, const ChannelBand &band, const EqCurve &eq);

// The response over frequency: on a logarithmic grid from the lowest to the
// highest band edge, each point takes the gain of the channel it falls in at
// that channel's share of the speech, plus the EQ there.
struct Response {
    QVector<double> hz;
    QVector<double> gain50;
    QVector<double> gain65;
    QVector<double> gain80;
    QVector<double> output90;
};
constexpr int kResponsePointsPerOctave = 24;
Response predictResponse(const QVector<algo::WdrcChannel> &rows, const QVector<ChannelBand> &bands, const EqCurve &eq);

// The rule's insertion gain at each of `hz` (the dashed target line).
QVector<double> targetCurve(Rule rule, const EarLevels &thresholds, const QVector<double> &hz);

} // namespace fit
