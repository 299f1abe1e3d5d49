// Names of the commands in the trace.
#include "device.h"

#include "payload_bytes.h"

#include <QHash>

using namespace cmd;
using sim::commandKey;

// Maps a group and sub-command to the text the trace prints, using the same commandKey() as forced
// results, so one key identifies a command everywhere. A name here says nothing about support:
// handle() decides that from the command table and the oldFirmware option, so the
// audio-compensation commands keep their names even when an old-firmware device answers them
// Unsupported. The strings only change trace output, never device behaviour. Keys with no entry,
// including every sub-command of a group outside these four, give "unknown command".
QString VirtualHearingAid::commandName(uchar c, uchar sub)
{
    // Built once, on the first call, as a function-local static whose initialisation C++ makes
    // thread-safe; later calls only look up. The values point at string literals, which live for
    // the whole program, so storing bare pointers needs no ownership. Entries are grouped Config,
    // Control, Algorithm, Update, with the write and read of each block next to each other.
    static const QHash<quint16, const char *> names = {
        {commandKey(Config, config::WriteVolumeOperation), "write volume operation"},
        {commandKey(Config, config::ReadVolumeOperation), "read volume operation"},
        {commandKey(Config, config::WriteVolumeKey), "write volume-key settings"},
        {commandKey(Config, config::ReadVolumeKey), "read volume-key settings"},
        {commandKey(Config, config::WriteKnob), "write knob settings"},
        {commandKey(Config, config::ReadKnob), "read knob settings"},
        {commandKey(Config, config::WritePickup), "write pickup gains"},
        {commandKey(Config, config::ReadPickup), "read pickup gains"},
        {commandKey(Config, config::WritePlayback), "write playback gains"},
        {commandKey(Config, config::ReadPlayback), "read playback gains"},
        {commandKey(Config, config::WriteDeviceModel), "write component models"},
        {commandKey(Config, config::ReadDeviceModel), "read component models"},
        {commandKey(Config, config::WriteParamSetCount), "write parameter-set count"},
        {commandKey(Config, config::ReadParamSetCount), "read parameter-set count"},
        {commandKey(Config, config::WriteAudioCompensation), "write audio compensation"},
        {commandKey(Config, config::ReadAudioCompensation), "read audio compensation"},
        {commandKey(Control, control::VolumeUp), "volume up"},
        {commandKey(Control, control::VolumeDown), "volume down"},
        {commandKey(Control, control::ReadVolume), "read volume"},
        {commandKey(Control, control::SetMute), "set mute"},
        {commandKey(Control, control::ReadMute), "read mute"},
        {commandKey(Control, control::SelectParamSet), "select parameter set"},
        {commandKey(Control, control::ReadParamSet), "read parameter set"},
        {commandKey(Control, control::SetListeningMode), "set listening mode"},
        {commandKey(Control, control::ReadListeningMode), "read listening mode"},
        {commandKey(Control, control::SetAlgSwitches), "set algorithm switches"},
        {commandKey(Control, control::ReadAlgSwitches), "read algorithm switches"},
        {commandKey(Control, control::PlayPureTone), "play pure tone"},
        {commandKey(Algorithm, alg::ReadChannelCount), "read WDRC channel count"},
        {commandKey(Algorithm, alg::WriteWdrcAll), "write all WDRC parameters"},
        {commandKey(Algorithm, alg::ReadWdrcAll), "read all WDRC parameters"},
        {commandKey(Algorithm, alg::WriteWdrcCt), "write WDRC CT"},
        {commandKey(Algorithm, alg::ReadWdrcCt), "read WDRC CT"},
        {commandKey(Algorithm, alg::WriteWdrcCr), "write WDRC CR"},
        {commandKey(Algorithm, alg::ReadWdrcCr), "read WDRC CR"},
        {commandKey(Algorithm, alg::WriteWdrcGain), "write WDRC gain"},
        {commandKey(Algorithm, alg::ReadWdrcGain), "read WDRC gain"},
        {commandKey(Algorithm, alg::WriteWdrcMpo), "write WDRC MPO"},
        {commandKey(Algorithm, alg::ReadWdrcMpo), "read WDRC MPO"},
        {commandKey(Algorithm, alg::WriteWdrcTimes), "write WDRC times"},
        {commandKey(Algorithm, alg::ReadWdrcTimes), "read WDRC times"},
        {commandKey(Algorithm, alg::WriteNr), "write NR"},
        {commandKey(Algorithm, alg::ReadNr), "read NR"},
        {commandKey(Algorithm, alg::WriteNli), "write NLI calibration"},
        {commandKey(Algorithm, alg::ReadNli), "read NLI"},
        {commandKey(Algorithm, alg::WriteEq), "write EQ"},
        {commandKey(Algorithm, alg::ReadEq), "read EQ"},
        {commandKey(Update, update::ObtainPermission), "obtain permission"},
        {commandKey(Update, update::ChangePassword), "change password"},
        {commandKey(Update, update::ClearPassword), "clear password"},
        {commandKey(Update, update::SetInitialPassword), "set initial password"},
        {commandKey(Update, update::ReadFirmwareHeader), "read firmware header"},
        {commandKey(Update, update::FirmwareStart), "firmware download start"},
        {commandKey(Update, update::FirmwareData), "firmware download data"},
        {commandKey(Update, update::ConfigFileStart), "configuration file download start"},
        {commandKey(Update, update::ConfigFileData), "configuration file download data"},
        {commandKey(Update, update::ConfigReadBackStart), "configuration file read-back start"},
        {commandKey(Update, update::ConfigReadBackData), "configuration file read-back data"},
        {commandKey(Update, update::ModeFileStart), "mode file download start"},
        {commandKey(Update, update::ModeFileData), "mode file download data"},
        {commandKey(Update, update::ModeReadBackStart), "mode file read-back start"},
        {commandKey(Update, update::ModeReadBackData), "mode file read-back data"},
        {commandKey(Update, update::FlashErase), "flash erase"},
        {commandKey(Update, update::FlashWrite), "flash write"},
        {commandKey(Update, update::FlashRead), "flash read"},
        {commandKey(Update, update::FlashWriteProtect), "flash write protection"},
        {commandKey(Update, update::FlashVerify), "flash verify"},
        {commandKey(Update, update::FlashCopy), "flash copy"},
    };
    // The nullptr default marks a missing key; no entry holds nullptr, so it cannot be mistaken
    // for a found name.
    const char *n = names.value(commandKey(c, sub), nullptr);
    // Every name is plain ASCII, so reading it as Latin-1 gives the same characters.
    return n ? QString::fromLatin1(n) : QStringLiteral("unknown command");
}
