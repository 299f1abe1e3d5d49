/*
 * Resets the simulated device to factory settings, keeps the control values consistent when the
 * key or set-count settings change, and checks incoming values against the editors' ranges. The
 * reset and clamp methods change DeviceState in place, while the range checks are free functions
 * that only read.
 */
#include "device_state.h"

#include <QtGlobal>

#include <cmath>

namespace sim {

void DeviceState::resetToFactory()
{
    volume = {{-6, -6}};
    mute = 0;
    listeningMode = 0;
    activeSet = 0;
    stageA = 0x02;
    stageB = 0x1F;

    config = ConfigState();

    // Four factory presets that differ audibly in gain and noise reduction,
    // so switching parameter sets shows on every panel.
    for (int s = 0; s < int(sets.size()); ++s) {
        AlgorithmSet &set = sets[s];
        set.wdrc = QVector<algo::WdrcChannel>(algo::kMaxWdrcChannels);
        for (algo::WdrcChannel &ch : set.wdrc)
            ch.gain = algo::kGainRange.defaultValue - 4 * s;
        set.times = algo::WdrcTimes{10, 100};
        set.nr = -6 * s;
        set.nliLeft = 0;
        set.nliRight = 0;
        set.eq = QVector<int>(algo::kMaxEqBands, 0);
    }
}

int DeviceState::volumeFloor() const
{
    // With the factory keys (8 levels of 2 dB) the floor is -2·7 = -14 dB.
    return -config.volume.key.step * (config.volume.key.levels - 1);
}

void DeviceState::clampVolumes()
{
    const int step = config.volume.key.step;
    const int floor = volumeFloor();
    for (int &v : volume) {
        // Rounds to the nearest level, halves away from zero: -5 dB on 2 dB steps is 2.5 levels,
        // so 3, giving -6 dB. A positive value such as +1 becomes -1 level, that is +2 dB, which
        // the check below pulls back to 0.
        const int levelsDown = int(std::lround(double(-v) / step));
        v = qMax(floor, -levelsDown * step);
        if (v > 0)
            v = 0;
    }
}

void DeviceState::clampActiveSet()
{
    if (activeSet >= config.parameterSetCount)
        activeSet = uchar(config.parameterSetCount - 1);
}

bool isPreGain(int v)
{
    // Pre-gain exists only in 6 dB steps from 0 to 30.
    return v >= 0 && v <= 30 && v % 6 == 0;
}

bool crInRange(float cr)
{
    // The editor holds one decimal; allow for the float rounding of x.x.
    return std::isfinite(cr) && cr >= float(algo::kCrMin) - 1e-4f && cr <= float(algo::kCrMax) + 1e-4f;
}

bool wdrcChannelInRange(const algo::WdrcChannel &ch)
{
    return algo::kGainRange.contains(ch.gain) && algo::kCtRange.contains(ch.ct)
           && algo::kMpoRange.contains(ch.mpo) && crInRange(ch.cr);
}

bool timesInRange(const algo::WdrcTimes &t)
{
    return t.attackMs <= algo::kTimeMaxMs && t.releaseMs <= algo::kTimeMaxMs;
}

bool volumeKeyInRange(const cfg::VolumeKey &k)
{
    return k.levels >= 1 && k.levels <= cfg::kMaxVolumeLevels && k.step >= 1 && k.step <= cfg::kMaxVolumeStep
           && (k.wrapIndex == 0 || k.wrapIndex == 1);
}

bool knobInRange(const cfg::Knob &k)
{
    return k.range >= 0 && k.range <= cfg::kMaxKnobRange && (k.directionIndex == 0 || k.directionIndex == 1);
}

bool volumeInRange(const cfg::Volume &v)
{
    return volumeKeyInRange(v.key) && knobInRange(v.knob);
}

bool audioInRange(const cfg::AudioCompensation &a)
{
    return isPreGain(a.preGainLeft) && isPreGain(a.preGainRight);
}

} // namespace sim
