#pragma once

#include "core/alg_limits.h"
#include "core/control_codec.h"
#include "core/wdrc_codec.h"

#include <QByteArray>
#include <QVector>

#include <array>

namespace sim {

// Sizes of the configuration blocks the device stores.
constexpr int kVolumeBlockSize = 6; // operation, key levels, key step, wrap, knob range, knob direction
constexpr int kPickupSize = 4;
constexpr int kPlaybackSize = 2;
constexpr int kDeviceModelSize = 320;
constexpr int kAudioBlockSize = 16;
// Bytes of the audio compensation block that mean something; the rest is reserved.
constexpr int kAudioUsedSize = 3;

struct ConfigState {
    uchar volumeOperation = 1; // keys
    uchar keyLevels = 8;
    uchar keyStep = 2;
    uchar keyWrap = 0;
    uchar knobRange = 100;
    uchar knobDirection = 0;
    QByteArray pickup;       // kPickupSize
    QByteArray playback;     // kPlaybackSize
    QByteArray deviceModels; // kDeviceModelSize
    uchar parameterSetCount = ops::kParamSetCount;
    QByteArray audioCompensation; // kAudioBlockSize

    // The six volume bytes in the order the configuration file and the
    // state file keep them.
    QByteArray volumeBlock() const;
    void setVolumeBlock(const QByteArray &block);
    // The audio compensation block as stored: the reserved bytes are zeros,
    // whatever was sent.
    static QByteArray storedAudioBlock(const QByteArray &sent);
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
    std::array<AlgorithmSet, ops::kParamSetCount> sets;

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
bool isPreGain(uchar v);
bool crInRange(float cr);
bool wdrcChannelInRange(const algo::WdrcChannel &ch);
bool timesInRange(const algo::WdrcTimes &t);
bool volumeKeysInRange(uchar levels, uchar step, uchar wrap);
// The six volume bytes of ConfigState::volumeBlock().
bool volumeBlockInRange(const QByteArray &block);
// Pre-gains and low-frequency cut, the first kAudioUsedSize bytes.
bool audioBlockInRange(const QByteArray &block);

} // namespace sim
