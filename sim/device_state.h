#pragma once

#include "core/alg_limits.h"
#include "core/calibration.h"
#include "core/config_codec.h"
#include "core/control_codec.h"
#include "core/wdrc_codec.h"

#include <QByteArray>
#include <QVector>

#include <array>

namespace sim {

// The configuration in the shared layout's own terms; the blocks, answers and
// the state file's hex fields are built from it and read into it by
// core/config_codec.h. Member defaults are the factory settings.
struct ConfigState {
    // Keys, 8 levels of 2 dB without wrap-around; knob range 100, clockwise.
    cfg::Volume volume{true, {8, 2, 0}, {100, 0}};
    cfg::Pickup pickup{0, 12, 0, 12}; // digital 0 dB, analogue 12 dB, both ears
    cfg::Playback playback;
    // The component models are taken and answered as they came: the device
    // does not read the records.
    QByteArray deviceModels = QByteArray(calib::kModelBlockSize, '\0');
    int parameterSetCount = control::kParamSetCount;
    // Only the meaningful bytes are kept: the reserved ones read as zeros,
    // whatever was sent.
    cfg::AudioCompensation audio;
};

struct AlgorithmSet {
    QVector<algo::WdrcChannel> wdrc; // algo::kMaxWdrcChannels entries
    algo::WdrcTimes times;
    int nr = 0;
    int nliLeft = 0;
    int nliRight = 0;
    QVector<int> eq; // algo::kMaxEqBands entries
};

// What the commands and the downloaded files work on: the settings, the
// parameter sets and the control state. Flash, passwords and stored files
// are parts of their own.
struct DeviceState {
    int channels = 16; // WDRC channels in use

    // Control. Volume, mute and listening mode start afresh at every power-on.
    std::array<int, 2> volume{{-6, -6}}; // dB per ear, on the volume-key levels
    uchar mute = 0;
    uchar listeningMode = 0;
    uchar activeSet = 0;
    uchar stageA = 0x02; // FFT on, bypass off
    uchar stageB = 0x1F; // HS, NR, WDRC, EQ, NLI on
    QByteArray lastTone;

    ConfigState config;
    std::array<AlgorithmSet, control::kParamSetCount> sets;

    // Factory settings and presets; the channel count stays.
    void resetToFactory();

    AlgorithmSet &active() { return sets[activeSet]; }
    const AlgorithmSet &active() const { return sets[activeSet]; }

    // The lowest volume level the key settings allow (0 is the highest).
    int volumeFloor() const;
    // New key settings: each ear moves to the nearest level that still exists.
    void clampVolumes();
    // Fewer parameter sets: the last remaining one becomes active.
    void clampActiveSet();
};

// Ranges as the console's editors offer them; the device refuses anything else.
bool isPreGain(int v);
bool crInRange(float cr);
bool wdrcChannelInRange(const algo::WdrcChannel &ch);
bool timesInRange(const algo::WdrcTimes &t);
bool volumeKeyInRange(const cfg::VolumeKey &k);
bool knobInRange(const cfg::Knob &k);
// The key and the knob settings both.
bool volumeInRange(const cfg::Volume &v);
bool audioInRange(const cfg::AudioCompensation &a);

} // namespace sim
