#pragma once

#include <QtGlobal>

// Value ranges and wire sizes of the algorithm parameters. The editors, the
// payload codecs, the mode files and the device simulator all take their
// limits from here so that they can never disagree.
namespace algo {

// --- WDRC --------------------------------------------------------------------

// The all-parameters block always carries room for this many channels.
constexpr int kMaxWdrcChannels = 32;

// Channel counts the device may run with (items of the channel-count box).
constexpr int kWdrcChannelCounts[] = {4, 8, 9, 12, 16, 24, 32};
constexpr int kWdrcChannelCountsSize = int(sizeof(kWdrcChannelCounts) / sizeof(kWdrcChannelCounts[0]));
constexpr int kWdrcStartChannelCount = 4;

constexpr bool isWdrcChannelCount(int n)
{
    for (int c : kWdrcChannelCounts) {
        if (c == n)
            return true;
    }
    return false;
}

// A combo box whose items run downward by 1 dB from `max` to `min`
// (index 0 shows `max`), so that equal index steps are equal dB steps.
struct ComboRange {
    int min;
    int max;
    int defaultValue;

    constexpr int itemCount() const { return max - min + 1; }
    constexpr bool contains(int value) const { return value >= min && value <= max; }
    // Index of the item showing `value`, or -1 when no item shows it.
    constexpr int indexOf(int value) const { return contains(value) ? max - value : -1; }
    // Value shown by item `index`, or -1 when there is no such item.
    constexpr int valueAt(int index) const
    {
        return (index >= 0 && index < itemCount()) ? max - index : -1;
    }
    constexpr int defaultIndex() const { return indexOf(defaultValue); }
};

constexpr ComboRange kGainRange{0, 60, 30};   // dB
constexpr ComboRange kCtRange{40, 120, 60};   // dB, compression threshold
constexpr ComboRange kMpoRange{70, 140, 100}; // dB, maximum power output

// Compression ratio: a spin box with one decimal.
constexpr double kCrMin = 1.0;
constexpr double kCrMax = 4.0;
constexpr double kCrStep = 0.1;
constexpr int kCrDecimals = 1;
constexpr double kCrDefault = 1.0;

// Attack and release time fields, in ms.
constexpr quint32 kTimeMinMs = 0;
constexpr quint32 kTimeMaxMs = 65535;

// All-parameters block: Gain x32, MPO x32, CT x32, CR x32 (binary32), attack, release.
constexpr int kWdrcBlockGainOffset = 0;
constexpr int kWdrcBlockMpoOffset = 32;
constexpr int kWdrcBlockCtOffset = 64;
constexpr int kWdrcBlockCrOffset = 96;
constexpr int kWdrcBlockAttackOffset = 224;
constexpr int kWdrcBlockReleaseOffset = 228;
constexpr int kWdrcBlockSize = 232;
constexpr int kWdrcTimesPayloadSize = 8;
constexpr int kWdrcCrSize = 4; // bytes per CR value on the wire

// --- EQ ----------------------------------------------------------------------

constexpr int kEqMin = -20; // dB
constexpr int kEqMax = 0;   // dB
constexpr int kMaxEqBands = 64;
constexpr int kEqRows = 4;

// --- NR / NLI ----------------------------------------------------------------

constexpr int kNrMin = -30; // dB
constexpr int kNrMax = 0;   // dB
constexpr int kNrPayloadSize = 8;

constexpr int kNliCalibrationMin = -128; // dB SPL
constexpr int kNliCalibrationMax = 127;  // dB SPL
constexpr int kNliPayloadSize = 3;

} // namespace algo
