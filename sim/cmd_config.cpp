// Command group 0: the configuration blocks. Every block is stored and read
// back; read answers carry exactly the bytes the console's layout names.
#include "device.h"

#include "payload_bytes.h"

#include "core/config_codec.h"

using namespace cmd;
using namespace sim;

QByteArray VirtualHearingAid::handleConfig(uchar sub, const QByteArray &p)
{
    ConfigState &cf = m_state.config;
    switch (sub) {
    case config::WriteVolumeOperation: {
        const std::optional<bool> keys = cfg::decodeVolumeOperationPayload(p);
        if (!keys)
            return code(result::OutOfRange);
        cf.volume.keys = *keys;
        touch();
        return ok();
    }
    case config::ReadVolumeOperation:
        return cfg::volumeOperationAnswer(cf.volume.keys);
    case config::WriteVolumeKey: {
        const std::optional<cfg::VolumeKey> key = cfg::decodeVolumeKeyPayload(p);
        if (!key || !volumeKeyInRange(*key))
            return code(result::OutOfRange);
        cf.volume.key = *key;
        m_state.clampVolumes();
        touch();
        return ok();
    }
    case config::ReadVolumeKey:
        return cfg::volumeKeyAnswer(cf.volume.key);
    case config::WriteKnob: {
        const std::optional<cfg::Knob> knob = cfg::decodeKnobPayload(p);
        if (!knob || !knobInRange(*knob))
            return code(result::OutOfRange);
        cf.volume.knob = *knob;
        touch();
        return ok();
    }
    case config::ReadKnob:
        return cfg::knobAnswer(cf.volume.knob);
    case config::WritePickup: {
        const std::optional<cfg::Pickup> pickup = cfg::decodePickupBlock(p);
        if (!pickup)
            return code(result::OutOfRange);
        cf.pickup = *pickup;
        touch();
        return ok();
    }
    case config::ReadPickup:
        return cfg::pickupAnswer(cf.pickup);
    case config::WritePlayback: {
        const std::optional<cfg::Playback> playback = cfg::decodePlaybackBlock(p);
        if (!playback)
            return code(result::OutOfRange);
        cf.playback = *playback;
        touch();
        return ok();
    }
    case config::ReadPlayback:
        return cfg::playbackAnswer(cf.playback);
    case config::WriteDeviceModel:
        cf.deviceModels = p;
        touch();
        return ok();
    case config::ReadDeviceModel:
        return ok(cf.deviceModels);
    case config::WriteParamSetCount: {
        const std::optional<int> n = cfg::decodeParamSetCountBlock(p);
        if (!n || *n < 1 || *n > int(m_state.sets.size()))
            return code(result::OutOfRange);
        cf.parameterSetCount = *n;
        m_state.clampActiveSet();
        touch();
        return ok();
    }
    case config::ReadParamSetCount:
        return cfg::paramSetCountAnswer(cf.parameterSetCount);
    case config::WriteAudioCompensation: {
        const std::optional<cfg::AudioCompensation> audio = cfg::decodeAudioCompensationBlockStrict(p);
        if (!audio || !audioInRange(*audio))
            return code(result::OutOfRange);
        cf.audio = *audio;
        touch();
        return ok();
    }
    case config::ReadAudioCompensation:
        return cfg::audioCompensationAnswer(cf.audio);
    }
    return code(result::Unsupported);
}
