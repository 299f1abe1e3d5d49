#include "commandnames.h"

#include "commands.h"

#include <iterator>

namespace cmdnames {

namespace {

struct Entry
{
    uchar group;
    uchar subCmd;
    const char *name;
};

using namespace cmd;

// In the order of commands.h.
const Entry kEntries[] = {
    {Config, config::WriteVolumeOperation, "write volume operation"},
    {Config, config::ReadVolumeOperation, "read volume operation"},
    {Config, config::WriteVolumeKey, "write volume-key settings"},
    {Config, config::ReadVolumeKey, "read volume-key settings"},
    {Config, config::WriteKnob, "write knob settings"},
    {Config, config::ReadKnob, "read knob settings"},
    {Config, config::WritePickup, "write pickup gains"},
    {Config, config::ReadPickup, "read pickup gains"},
    {Config, config::WritePlayback, "write playback gains"},
    {Config, config::ReadPlayback, "read playback gains"},
    {Config, config::WriteDeviceModel, "write component models"},
    {Config, config::ReadDeviceModel, "read component models"},
    {Config, config::WriteParamSetCount, "write parameter-set count"},
    {Config, config::ReadParamSetCount, "read parameter-set count"},
    {Config, config::WriteAudioCompensation, "write audio compensation"},
    {Config, config::ReadAudioCompensation, "read audio compensation"},
    {Control, control::VolumeUp, "volume up"},
    {Control, control::VolumeDown, "volume down"},
    {Control, control::ReadVolume, "read volume"},
    {Control, control::SetMute, "set mute"},
    {Control, control::ReadMute, "read mute"},
    {Control, control::SelectParamSet, "select parameter set"},
    {Control, control::ReadParamSet, "read parameter set"},
    {Control, control::SetListeningMode, "set listening mode"},
    {Control, control::ReadListeningMode, "read listening mode"},
    {Control, control::SetAlgSwitches, "set algorithm switches"},
    {Control, control::ReadAlgSwitches, "read algorithm switches"},
    {Control, control::PlayPureTone, "play pure tone"},
    {Algorithm, alg::ReadChannelCount, "read WDRC channel count"},
    {Algorithm, alg::WriteWdrcAll, "write all WDRC parameters"},
    {Algorithm, alg::ReadWdrcAll, "read all WDRC parameters"},
    {Algorithm, alg::WriteWdrcCt, "write WDRC CT"},
    {Algorithm, alg::ReadWdrcCt, "read WDRC CT"},
    {Algorithm, alg::WriteWdrcCr, "write WDRC CR"},
    {Algorithm, alg::ReadWdrcCr, "read WDRC CR"},
    {Algorithm, alg::WriteWdrcGain, "write WDRC gain"},
    {Algorithm, alg::ReadWdrcGain, "read WDRC gain"},
    {Algorithm, alg::WriteWdrcMpo, "write WDRC MPO"},
    {Algorithm, alg::ReadWdrcMpo, "read WDRC MPO"},
    {Algorithm, alg::WriteWdrcTimes, "write WDRC times"},
    {Algorithm, alg::ReadWdrcTimes, "read WDRC times"},
    {Algorithm, alg::WriteNr, "write NR"},
    {Algorithm, alg::ReadNr, "read NR"},
    {Algorithm, alg::WriteNli, "write NLI calibration"},
    {Algorithm, alg::ReadNli, "read NLI"},
    {Algorithm, alg::WriteEq, "write EQ"},
    {Algorithm, alg::ReadEq, "read EQ"},
    {Update, update::ObtainPermission, "obtain permission"},
    {Update, update::ChangePassword, "change password"},
    {Update, update::ClearPassword, "clear password"},
    {Update, update::SetInitialPassword, "set initial password"},
    {Update, update::ReadFirmwareHeader, "read firmware header"},
    {Update, update::FirmwareStart, "firmware download start"},
    {Update, update::FirmwareData, "firmware download data"},
    {Update, update::ConfigFileStart, "configuration file download start"},
    {Update, update::ConfigFileData, "configuration file download data"},
    {Update, update::ConfigReadBackStart, "configuration file read-back start"},
    {Update, update::ConfigReadBackData, "configuration file read-back data"},
    {Update, update::ModeFileStart, "mode file download start"},
    {Update, update::ModeFileData, "mode file download data"},
    {Update, update::ModeReadBackStart, "mode file read-back start"},
    {Update, update::ModeReadBackData, "mode file read-back data"},
    {Update, update::FlashErase, "flash erase"},
    {Update, update::FlashWrite, "flash write"},
    {Update, update::FlashRead, "flash read"},
    {Update, update::FlashWriteProtect, "flash write protection"},
    {Update, update::FlashVerify, "flash verify"},
    {Update, update::FlashCopy, "flash copy"},
};

} // namespace

QString name(uchar group, uchar subCmd)
{
    for (const Entry &e : kEntries) {
        if (e.group == group && e.subCmd == subCmd)
            return QString::fromLatin1(e.name);
    }
    return QStringLiteral("unknown command");
}

QVector<Command> all()
{
    QVector<Command> out;
    out.reserve(int(std::size(kEntries)));
    for (const Entry &e : kEntries)
        out.append({e.group, e.subCmd});
    return out;
}

QString code(uchar group, uchar subCmd)
{
    return QStringLiteral("%1/0x%2").arg(group).arg(subCmd, 2, 16, QLatin1Char('0'));
}

bool carriesPassword(uchar group, uchar subCmd)
{
    return group == Update && subCmd <= update::SetInitialPassword;
}

} // namespace cmdnames
