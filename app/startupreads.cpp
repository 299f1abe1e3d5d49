#include "startupreads.h"

#include "link/commands.h"

namespace startup {

using namespace cmd;

QVector<Read> configReadAll()
{
    return {
        {Config, config::ReadVolumeOperation},
        {Config, config::ReadVolumeKey},
        {Config, config::ReadKnob},
        {Config, config::ReadPickup},
        {Config, config::ReadPlayback},
        {Config, config::ReadDeviceModel},
        {Config, config::ReadParamSetCount},
        {Config, config::ReadAudioCompensation},
    };
}

QVector<Action> startupActions()
{
    return {
        {"channel count", {{Algorithm, alg::ReadChannelCount}}},
        {"listening mode", {{Control, control::ReadListeningMode}}},
        {"algorithm switches", {{Control, control::ReadAlgSwitches}}},
        {"volume", {{Control, control::ReadVolume}}},
        {"mute", {{Control, control::ReadMute}}},
        {"NLI", {{Algorithm, alg::ReadNli}}},
        // Every accepted parameter-set read is followed by the channel count.
        {"parameter set", {{Control, control::ReadParamSet}, {Algorithm, alg::ReadChannelCount}}},
        // The WDRC read button asks for the channel count before the block.
        {"WDRC", {{Algorithm, alg::ReadChannelCount}, {Algorithm, alg::ReadWdrcAll}}},
        {"NR", {{Algorithm, alg::ReadNr}}},
        {"EQ", {{Algorithm, alg::ReadEq}}},
        {"configuration", configReadAll(), true},
    };
}

QVector<Read> startupFrames()
{
    QVector<Read> frames;
    for (const Action &a : startupActions())
        frames += a.frames;
    return frames;
}

} // namespace startup
