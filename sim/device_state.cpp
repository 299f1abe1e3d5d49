#include "device_state.h"

#include <QtGlobal>

#include <cmath>

namespace sim {

namespace {
constexpr int kMaxVolumeLevels = 32;
constexpr int kMaxVolumeStep = 16; // dB
} // namespace

QByteArray ConfigState::volumeBlock() const
{
    return QByteArray() + char(volumeOperation) + char(keyLevels) + char(keyStep) + char(keyWrap)
           + char(knobRange) + char(knobDirection);
}

void ConfigState::setVolumeBlock(const QByteArray &block)
{
    volumeOperation = uchar(block.at(0));
    keyLevels = uchar(block.at(1));
    keyStep = uchar(block.at(2));
    keyWrap = uchar(block.at(3));
    knobRange = uchar(block.at(4));
    knobDirection = uchar(block.at(5));
}

QByteArray ConfigState::storedAudioBlock(const QByteArray &sent)
{
    return sent.left(kAudioUsedSize) + QByteArray(kAudioBlockSize - kAudioUsedSize, '\0');
}

void DeviceState::resetToFactory()
{
    volume = {{-6, -6}};
    mute = 0;
    listeningMode = 0;
    activeSet = 0;
    stageA = 0x02;
    stageB = 0x1F;

    config = ConfigState();
    config.pickup = QByteArray::fromHex("000c000c"); // digital 0 dB, analogue 12 dB, both ears
    config.playback = QByteArray(kPlaybackSize, '\0');
    config.deviceModels = QByteArray(kDeviceModelSize, '\0');
    config.audioCompensation = QByteArray(kAudioBlockSize, '\0');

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
    return -int(config.keyStep) * (int(config.keyLevels) - 1);
}

void DeviceState::clampVolumes()
{
    const int step = config.keyStep;
    const int floor = volumeFloor();
    for (int &v : volume) {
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

bool isPreGain(uchar v)
{
    return v <= 30 && v % 6 == 0;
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

bool volumeKeysInRange(uchar levels, uchar step, uchar wrap)
{
    return levels >= 1 && levels <= kMaxVolumeLevels && step >= 1 && step <= kMaxVolumeStep && wrap <= 1;
}

bool volumeBlockInRange(const QByteArray &block)
{
    const auto at = [&block](int i) { return uchar(block.at(i)); };
    return at(0) <= 1 && volumeKeysInRange(at(1), at(2), at(3)) && at(5) <= 1;
}

bool audioBlockInRange(const QByteArray &block)
{
    return isPreGain(uchar(block.at(0))) && isPreGain(uchar(block.at(1))) && uchar(block.at(2)) <= 1;
}

} // namespace sim
