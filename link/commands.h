/*
 * Declares the wire numbers of every command: the group byte, then the subcommand bytes in one
 * namespace per group, plus the result codes an answer may carry. Reads and writes come in pairs,
 * and a read is usually its write plus one. A constant here is known to traces and length checks
 * only once it has an entry in cmdtable; until then cmdtable::find returns nullptr and
 * cmdnames::name gives "unknown command".
 */
#pragma once

#include <QtGlobal>

// Every command the console speaks: command group, then subcommand. The
// subcommands of a group live in the namespace of that group's codecs
// (cfg, control, algo, update), so a layout and its command read alike.
namespace cmd {

// A group forms the high byte of cmdtable's lookup key (group << 8 | subCmd), so each group and
// subcommand pair must be unique across the whole protocol.
enum Group : uchar {
    Config = 0,
    Control = 1,
    Algorithm = 2,
    Update = 3, // access, file update and flash
};

} // namespace cmd

namespace cfg {
constexpr uchar WriteVolumeOperation = 0x00;
constexpr uchar ReadVolumeOperation = 0x01;
constexpr uchar WriteVolumeKey = 0x02;
constexpr uchar ReadVolumeKey = 0x03;
constexpr uchar WriteKnob = 0x04;
constexpr uchar ReadKnob = 0x05;
constexpr uchar WritePickup = 0x14;
constexpr uchar ReadPickup = 0x15;
constexpr uchar WritePlayback = 0x16;
constexpr uchar ReadPlayback = 0x17;
constexpr uchar WriteDeviceModel = 0x20;
constexpr uchar ReadDeviceModel = 0x21;
constexpr uchar WriteParamSetCount = 0x22;
constexpr uchar ReadParamSetCount = 0x23;
constexpr uchar WriteAudioCompensation = 0x24;
constexpr uchar ReadAudioCompensation = 0x25;
} // namespace cfg

namespace control {
constexpr uchar VolumeUp = 0x00;
constexpr uchar VolumeDown = 0x01;
// No control command here uses 0x02.
constexpr uchar ReadVolume = 0x03;
constexpr uchar SetMute = 0x04;
constexpr uchar ReadMute = 0x05;
constexpr uchar SelectParamSet = 0x11;
constexpr uchar ReadParamSet = 0x12;
constexpr uchar SetListeningMode = 0x13;
constexpr uchar ReadListeningMode = 0x14;
constexpr uchar SetAlgSwitches = 0x15;
constexpr uchar ReadAlgSwitches = 0x16;
constexpr uchar PlayPureTone = 0x20;
} // namespace control

namespace algo {
// The per-parameter WDRC commands carry one value per channel, so their lengths depend on the
// channel count (the PerChannel rule in cmdtable).
constexpr uchar ReadChannelCount = 0x01;
constexpr uchar WriteWdrcAll = 0x10;
constexpr uchar ReadWdrcAll = 0x11;
constexpr uchar WriteWdrcCt = 0x12;
constexpr uchar ReadWdrcCt = 0x13;
constexpr uchar WriteWdrcCr = 0x14;
constexpr uchar ReadWdrcCr = 0x15;
constexpr uchar WriteWdrcGain = 0x16;
constexpr uchar ReadWdrcGain = 0x17;
constexpr uchar WriteWdrcMpo = 0x18;
constexpr uchar ReadWdrcMpo = 0x19;
constexpr uchar WriteWdrcTimes = 0x1A;
constexpr uchar ReadWdrcTimes = 0x1B;
constexpr uchar WriteNr = 0x20;
constexpr uchar ReadNr = 0x21;
constexpr uchar WriteNli = 0x22;
constexpr uchar ReadNli = 0x23;
constexpr uchar WriteEq = 0x30;
constexpr uchar ReadEq = 0x31;
} // namespace algo

namespace update {
// carriesPassword tests subCmd <= SetInitialPassword, so any Update command numbered 0x00 to 0x03
// has its payload hidden from traces.
constexpr uchar ObtainPermission = 0x00;
constexpr uchar ChangePassword = 0x01;
constexpr uchar ClearPassword = 0x02;
constexpr uchar SetInitialPassword = 0x03;
constexpr uchar ReadFirmwareHeader = 0x11;
// Each file download is a Start frame followed by Data frames. Each read-back pairs a Start with
// Data requests that state how many bytes to return.
constexpr uchar FirmwareStart = 0x12;
constexpr uchar FirmwareData = 0x13;
constexpr uchar ConfigFileStart = 0x14;
constexpr uchar ConfigFileData = 0x15;
constexpr uchar ConfigReadBackStart = 0x16;
constexpr uchar ConfigReadBackData = 0x17;
constexpr uchar ModeFileStart = 0x18;
constexpr uchar ModeFileData = 0x19;
constexpr uchar ModeReadBackStart = 0x1A;
constexpr uchar ModeReadBackData = 0x1B;
constexpr uchar FlashErase = 0x20;
constexpr uchar FlashWrite = 0x21;
constexpr uchar FlashRead = 0x22;
constexpr uchar FlashWriteProtect = 0x23;
constexpr uchar FlashVerify = 0x24;
constexpr uchar FlashCopy = 0x25;
} // namespace update

namespace cmd {

// Result codes with a meaning the console acts on.
namespace result {
constexpr uchar Ok = 0x00;
constexpr uchar CrcError = 0x03;
constexpr uchar Timeout = 0x04;
constexpr uchar Unsupported = 0x05;
constexpr uchar OutOfRange = 0x06;
constexpr uchar NoPermission = 0x07;
constexpr uchar BadLength = 0x08;
constexpr uchar SpecificF0 = 0xF0;
constexpr uchar SpecificF1 = 0xF1;
constexpr uchar SpecificF2 = 0xF2;
} // namespace result

} // namespace cmd
