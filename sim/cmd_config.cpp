// Command group 0: the configuration blocks. Every block is stored and read
// back; read answers carry exactly the bytes the console's layout names.
#include "device.h"

#include "payload_bytes.h"

using namespace cmd;
using namespace sim;

QByteArray VirtualHearingAid::handleConfig(uchar sub, const QByteArray &p)
{
    ConfigState &cf = m_state.config;
    switch (sub) {
    case config::WriteVolumeOperation:
        if (u8At(p, 0) > 1)
            return code(result::OutOfRange);
        cf.volumeOperation = u8At(p, 0);
        touch();
        return ok();
    case config::ReadVolumeOperation:
        return ok(code(cf.volumeOperation));
    case config::WriteVolumeKey: {
        const uchar levels = u8At(p, 0), step = u8At(p, 1), wrap = u8At(p, 2);
        if (!volumeKeysInRange(levels, step, wrap))
            return code(result::OutOfRange);
        cf.keyLevels = levels;
        cf.keyStep = step;
        cf.keyWrap = wrap;
        m_state.clampVolumes();
        touch();
        return ok();
    }
    case config::ReadVolumeKey:
        return ok(QByteArray() + char(cf.keyLevels) + char(cf.keyStep) + char(cf.keyWrap));
    case config::WriteKnob:
        if (u8At(p, 1) > 1)
            return code(result::OutOfRange);
        cf.knobRange = u8At(p, 0);
        cf.knobDirection = u8At(p, 1);
        touch();
        return ok();
    case config::ReadKnob:
        return ok(QByteArray() + char(cf.knobRange) + char(cf.knobDirection));
    case config::WritePickup:
        cf.pickup = p;
        touch();
        return ok();
    case config::ReadPickup:
        return ok(cf.pickup);
    case config::WritePlayback:
        cf.playback = p;
        touch();
        return ok();
    case config::ReadPlayback:
        return ok(cf.playback);
    case config::WriteDeviceModel:
        cf.deviceModels = p;
        touch();
        return ok();
    case config::ReadDeviceModel:
        return ok(cf.deviceModels);
    case config::WriteParamSetCount: {
        const uchar n = u8At(p, 0);
        if (n < 1 || n > int(m_state.sets.size()))
            return code(result::OutOfRange);
        cf.parameterSetCount = n;
        m_state.clampActiveSet();
        touch();
        return ok();
    }
    case config::ReadParamSetCount:
        return ok(code(cf.parameterSetCount));
    case config::WriteAudioCompensation:
        if (!audioBlockInRange(p))
            return code(result::OutOfRange);
        cf.audioCompensation = ConfigState::storedAudioBlock(p);
        touch();
        return ok();
    case config::ReadAudioCompensation:
        return ok(cf.audioCompensation.left(kAudioUsedSize));
    }
    return code(result::Unsupported);
}
