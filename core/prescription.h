#pragma once

#include "core/audiogram.h"

#include <QString>

#include <optional>

// Prescription rules (insertion gain for average speech from the hearing
// thresholds), the long-term average speech spectrum they assume, and the
// reference thresholds that turn dB HL into dB SPL. Frequencies in Hz, levels
// in dB; every function is plain arithmetic on its arguments.
namespace fit {

enum class Rule { NalRp, HalfGain };

// "nal-rp" / "half-gain".
QString ruleKey(Rule rule);
std::optional<Rule> ruleFromKey(const QString &key);
// "NAL-RP" / "Half-gain" for people.
QString ruleName(Rule rule);

// A threshold entered as "no response" counts as the top of the dial: the
// ear hears nothing the audiometer could give, and the fitting has to assume
// at least that loss.
constexpr int kNoResponseHl = kHlMax;

// Hearing level at `hz`, interpolated linearly over log frequency between the
// audiometric frequencies and held flat below 250 and above 8000 Hz.
double thresholdAt(const EarLevels &thresholds, double hz);

// Mean of the thresholds at 500, 1000 and 2000 Hz (3FA).
double threeFrequencyAverage(const EarLevels &thresholds);

// Insertion gain for 65 dB SPL speech at `hz`, never negative.
double insertionGain(Rule rule, const EarLevels &thresholds, double hz);

// --- long-term average speech spectrum ----------------------------------------

// Overall level of the spectrum as tabulated (normal vocal effort).
double speechSpectrumOverall();
// Level in dB SPL of speech at `overallDb` SPL within lowHz ... highHz: the
// band spectrum scaled to the overall level, each band's power spread evenly
// over its width and summed over the part inside the range. Nothing outside
// the tabulated 100 ... 9500 Hz. -inf for an empty range.
double speechLevelInBand(double overallDb, double lowHz, double highHz);

// --- dB HL to dB SPL -----------------------------------------------------------

// Reference equivalent threshold SPL in a 2-cc coupler at `hz` (interpolated
// over log frequency, held flat outside 250 ... 8000 Hz).
double referenceThresholdSpl(double hz);

// The uncomfortable level in dB SPL at `hz`: the measured UCLs interpolated
// (log frequency; held flat beyond the outermost measured ones) plus the
// reference threshold. nullopt when the ear has no UCL at all.
std::optional<double> uclSplAt(const EarLevels &ucl, double hz);

} // namespace fit
