#include "commandtable.h"

#include "commands.h"

#include <QHash>

namespace cmdtable {

namespace {

using namespace cmd;
using routing::Target;
constexpr bool R = true;  // reads: its answer carries data
constexpr bool W = false; // writes: its answer is a result code (perhaps a transfer step)

// In the order of commands.h. The route is where the fixed answer signals
// send a successful answer; the live path hands every answer to the handler
// of the request it answers, whether the command has a route or not.
const QVector<Command> kCommands = {
    {Config, cfg::WriteVolumeOperation, "write volume operation", W, {}},
    {Config, cfg::ReadVolumeOperation, "read volume operation", R, {Target::CfgRead, 1}},
    {Config, cfg::WriteVolumeKey, "write volume-key settings", W, {}},
    {Config, cfg::ReadVolumeKey, "read volume-key settings", R, {Target::CfgRead, 2}},
    {Config, cfg::WriteKnob, "write knob settings", W, {}},
    {Config, cfg::ReadKnob, "read knob settings", R, {Target::CfgRead, 3}},
    {Config, cfg::WritePickup, "write pickup gains", W, {}},
    {Config, cfg::ReadPickup, "read pickup gains", R, {Target::CfgRead, 4}},
    {Config, cfg::WritePlayback, "write playback gains", W, {}},
    {Config, cfg::ReadPlayback, "read playback gains", R, {Target::CfgRead, 5}},
    {Config, cfg::WriteDeviceModel, "write component models", W, {}},
    {Config, cfg::ReadDeviceModel, "read component models", R, {Target::CfgRead, 6}},
    {Config, cfg::WriteParamSetCount, "write parameter-set count", W, {}},
    {Config, cfg::ReadParamSetCount, "read parameter-set count", R, {Target::CfgRead, 7}},
    {Config, cfg::WriteAudioCompensation, "write audio compensation", W, {}},
    {Config, cfg::ReadAudioCompensation, "read audio compensation", R, {Target::CfgRead, 8}},
    {Control, control::VolumeUp, "volume up", W, {}},
    {Control, control::VolumeDown, "volume down", W, {}},
    {Control, control::ReadVolume, "read volume", R, {Target::CtrlRead, 0}},
    {Control, control::SetMute, "set mute", W, {}},
    {Control, control::ReadMute, "read mute", R, {Target::CtrlRead, 1}},
    {Control, control::SelectParamSet, "select parameter set", W, {}},
    {Control, control::ReadParamSet, "read parameter set", R, {Target::CtrlRead, 2}},
    {Control, control::SetListeningMode, "set listening mode", W, {}},
    {Control, control::ReadListeningMode, "read listening mode", R, {Target::CtrlRead, 3}},
    {Control, control::SetAlgSwitches, "set algorithm switches", W, {}},
    {Control, control::ReadAlgSwitches, "read algorithm switches", R, {Target::CtrlRead, 4}},
    {Control, control::PlayPureTone, "play pure tone", W, {}},
    {Algorithm, algo::ReadChannelCount, "read WDRC channel count", R, {Target::AlgRead, 9}},
    {Algorithm, algo::WriteWdrcAll, "write all WDRC parameters", W, {}},
    {Algorithm, algo::ReadWdrcAll, "read all WDRC parameters", R, {Target::AlgRead, 0}},
    {Algorithm, algo::WriteWdrcCt, "write WDRC CT", W, {}},
    {Algorithm, algo::ReadWdrcCt, "read WDRC CT", R, {Target::AlgRead, 1}},
    {Algorithm, algo::WriteWdrcCr, "write WDRC CR", W, {}},
    {Algorithm, algo::ReadWdrcCr, "read WDRC CR", R, {Target::AlgRead, 2}},
    {Algorithm, algo::WriteWdrcGain, "write WDRC gain", W, {}},
    {Algorithm, algo::ReadWdrcGain, "read WDRC gain", R, {Target::AlgRead, 3}},
    {Algorithm, algo::WriteWdrcMpo, "write WDRC MPO", W, {}},
    {Algorithm, algo::ReadWdrcMpo, "read WDRC MPO", R, {Target::AlgRead, 4}},
    {Algorithm, algo::WriteWdrcTimes, "write WDRC times", W, {}},
    {Algorithm, algo::ReadWdrcTimes, "read WDRC times", R, {Target::AlgRead, 5}},
    {Algorithm, algo::WriteNr, "write NR", W, {}},
    {Algorithm, algo::ReadNr, "read NR", R, {Target::AlgRead, 6}},
    {Algorithm, algo::WriteNli, "write NLI calibration", W, {}},
    {Algorithm, algo::ReadNli, "read NLI", R, {Target::AlgRead, 7}},
    {Algorithm, algo::WriteEq, "write EQ", W, {}},
    {Algorithm, algo::ReadEq, "read EQ", R, {Target::AlgRead, 8}},
    {Update, update::ObtainPermission, "obtain permission", W, {Target::Flash, 0}},
    {Update, update::ChangePassword, "change password", W, {}},
    {Update, update::ClearPassword, "clear password", W, {Target::Flash, 1}},
    {Update, update::SetInitialPassword, "set initial password", W, {}},
    {Update, update::ReadFirmwareHeader, "read firmware header", R, {Target::UpdateRead, 10}},
    {Update, update::FirmwareStart, "firmware download start", W, {}},
    {Update, update::FirmwareData, "firmware download data", W, {Target::WriteAck, 1}},
    {Update, update::ConfigFileStart, "configuration file download start", W, {}},
    {Update, update::ConfigFileData, "configuration file download data", W, {Target::WriteAck, 1}},
    {Update, update::ConfigReadBackStart, "configuration file read-back start", R, {Target::UpdateRead, 6}},
    {Update, update::ConfigReadBackData, "configuration file read-back data", R, {Target::UpdateRead, 7, true}},
    {Update, update::ModeFileStart, "mode file download start", W, {}},
    {Update, update::ModeFileData, "mode file download data", W, {Target::WriteAck, 1}},
    {Update, update::ModeReadBackStart, "mode file read-back start", R, {Target::UpdateRead, 8}},
    {Update, update::ModeReadBackData, "mode file read-back data", R, {Target::UpdateRead, 9, true}},
    {Update, update::FlashErase, "flash erase", W, {}},
    {Update, update::FlashWrite, "flash write", W, {Target::WriteAck, 1}},
    {Update, update::FlashRead, "flash read", R, {Target::Flash, 2}},
    {Update, update::FlashWriteProtect, "flash write protection", W, {}},
    {Update, update::FlashVerify, "flash verify", R, {Target::Flash, 4}},
    {Update, update::FlashCopy, "flash copy", W, {}},};

quint16 key(uchar group, uchar subCmd) { return quint16(group << 8 | subCmd); }

const QHash<quint16, int> &index()
{
    static const QHash<quint16, int> byKey = [] {
        QHash<quint16, int> h;
        for (int i = 0; i < kCommands.size(); ++i) {
            Q_ASSERT_X(!h.contains(key(kCommands.at(i).group, kCommands.at(i).subCmd)), "cmdtable",
                       "a command listed twice");
            h.insert(key(kCommands.at(i).group, kCommands.at(i).subCmd), i);
        }
        return h;
    }();
    return byKey;
}

} // namespace

const Command *find(uchar group, uchar subCmd)
{
    const auto it = index().constFind(key(group, subCmd));
    return it == index().constEnd() ? nullptr : &kCommands.at(*it);
}

const QVector<Command> &all()
{
    return kCommands;
}

} // namespace cmdtable
