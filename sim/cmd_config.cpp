// Command group 0: the configuration blocks. Every block is stored and read
// back; read answers carry exactly the bytes the console's layout names.
#include "device.h"

#include "payload_bytes.h"

#include "core/config_codec.h"

using namespace cmd;
using namespace sim;

// Most writes decode their payload with the config codec, check the result's range where a check
// exists, and only then store it in m_state.config and raise the revision through touch(); a
// failed decode or range check answers OutOfRange and leaves the stored block as it was. The reads
// hand the stored block to the codec's answer builders. handle() has already checked length and
// permission before this runs.
QByteArray VirtualHearingAid::handleConfig(uchar sub, const QByteArray &p)
{
    ConfigState &cf = m_state.config;
    switch (sub) {
    case cfg::WriteVolumeOperation: {
        const std::optional<bool> keys = cfg::decodeVolumeOperationPayload(p);
        if (!keys)
            return code(result::OutOfRange);
        cf.volume.keys = *keys;
        touch();
        return ok();
    }
    case cfg::ReadVolumeOperation:
        return cfg::volumeOperationAnswer(cf.volume.keys);
    case cfg::WriteVolumeKey: {
        const std::optional<cfg::VolumeKey> key = cfg::decodeVolumeKeyPayload(p);
        if (!key || !volumeKeyInRange(*key))
            return code(result::OutOfRange);
        // The new key is stored before clampVolumes runs, so whatever it reads from the
        // configuration is already the new setting.
        cf.volume.key = *key;
        m_state.clampVolumes();
        touch();
        return ok();
    }
    case cfg::ReadVolumeKey:
        return cfg::volumeKeyAnswer(cf.volume.key);
    case cfg::WriteKnob: {
        const std::optional<cfg::Knob> knob = cfg::decodeKnobPayload(p);
        if (!knob || !knobInRange(*knob))
            return code(result::OutOfRange);
        cf.volume.knob = *knob;
        touch();
        return ok();
    }
    case cfg::ReadKnob:
        return cfg::knobAnswer(cf.volume.knob);
    case cfg::WritePickup: {
        const std::optional<cfg::Pickup> pickup = cfg::decodePickupBlock(p);
        if (!pickup)
            return code(result::OutOfRange);
        cf.pickup = *pickup;
        touch();
        return ok();
    }
    case cfg::ReadPickup:
        return cfg::pickupAnswer(cf.pickup);
    case cfg::WritePlayback: {
        const std::optional<cfg::Playback> playback = cfg::decodePlaybackBlock(p);
        if (!playback)
            return code(result::OutOfRange);
        cf.playback = *playback;
        touch();
        return ok();
    }
    case cfg::ReadPlayback:
        return cfg::playbackAnswer(cf.playback);
    case cfg::WriteDeviceModel:
        // The component-model block is kept as raw bytes with no decoding or range check, and the
        // read hands the same bytes back to ok().
        cf.deviceModels = p;
        touch();
        return ok();
    case cfg::ReadDeviceModel:
        return ok(cf.deviceModels);
    case cfg::WriteParamSetCount: {
        const std::optional<int> n = cfg::decodeParamSetCountBlock(p);
        // The count must lie between 1 and the number of sets the state holds; with 4 sets, 0 and
        // 5 are refused and 1 to 4 accepted.
        if (!n || *n < 1 || *n > int(m_state.sets.size()))
            return code(result::OutOfRange);
        cf.parameterSetCount = *n;
        // Lowering the count can leave the active set at or past the new limit, which
        // SelectParamSet would refuse, so the active set is clamped after the store.
        m_state.clampActiveSet();
        touch();
        return ok();
    }
    case cfg::ReadParamSetCount:
        return cfg::paramSetCountAnswer(cf.parameterSetCount);
    case cfg::WriteAudioCompensation: {
        const std::optional<cfg::AudioCompensation> audio = cfg::decodeAudioCompensationBlockStrict(p);
        if (!audio || !audioInRange(*audio))
            return code(result::OutOfRange);
        cf.audio = *audio;
        touch();
        return ok();
    }
    case cfg::ReadAudioCompensation:
        return cfg::audioCompensationAnswer(cf.audio);
    }
    return code(result::Unsupported);
}
