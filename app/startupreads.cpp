/*
 * Supplies the configuration read-all as command and sub-command pairs; queueStartupReads sends
 * them in this order and stops at the first refused one.
 */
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

} // namespace startup
