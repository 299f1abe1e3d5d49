/*
 * Holds the single table of every command and answers questions about it. find looks a (group,
 * subCmd) pair up through a hash built from the table on first use, and all hands back the table
 * itself. answerBytes and requestLengthOk turn an entry's Length rules into byte counts for a
 * given request payload and channel count. The entries are const, so the pointers that find
 * returns stay valid for as long as kCommands exists.
 */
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
// Lengths in bytes, from the layouts in core/ (tst_commandtable checks each
// against its codec).
constexpr Length none{};
// These shorthands let each row state its request and answer Length in a word; none is Rule::None
// with zero bytes.
constexpr Length fixed(int n) { return {Length::Rule::Fixed, n}; }
constexpr Length perChannel(int n) { return {Length::Rule::PerChannel, n}; }
constexpr Length upTo(int n) { return {Length::Rule::UpTo, n}; }
// bytes records the 8-byte chunk header. The length check itself reads the header's u32 instead.
constexpr Length chunk{Length::Rule::Chunk, 8};
// Asked holds no count of its own; answerBytes takes the count from the request.
constexpr Length asked{Length::Rule::Asked, 0};
constexpr int kPassword = 8;       // access::kPasswordLength
constexpr int kHeaderAnswer = 78;  // a 64-byte file header and its 14-byte time stamp

// In the order of commands.h. The route is where the fixed answer signals
// send a successful answer; the live path hands every answer to the handler
// of the request it answers, whether the command has a route or not.
const QVector<Command> kCommands = {
    {Config, cfg::WriteVolumeOperation, "write volume operation", W, {}, fixed(1), none},
    {Config, cfg::ReadVolumeOperation, "read volume operation", R, {Target::CfgRead, 1}, none, fixed(1)},
    {Config, cfg::WriteVolumeKey, "write volume-key settings", W, {}, fixed(8), none},
    {Config, cfg::ReadVolumeKey, "read volume-key settings", R, {Target::CfgRead, 2}, none, fixed(3)},
    {Config, cfg::WriteKnob, "write knob settings", W, {}, fixed(8), none},
    {Config, cfg::ReadKnob, "read knob settings", R, {Target::CfgRead, 3}, none, fixed(2)},
    {Config, cfg::WritePickup, "write pickup gains", W, {}, fixed(4), none},
    {Config, cfg::ReadPickup, "read pickup gains", R, {Target::CfgRead, 4}, none, fixed(4)},
    {Config, cfg::WritePlayback, "write playback gains", W, {}, fixed(2), none},
    {Config, cfg::ReadPlayback, "read playback gains", R, {Target::CfgRead, 5}, none, fixed(2)},
    {Config, cfg::WriteDeviceModel, "write component models", W, {}, fixed(320), none},
    {Config, cfg::ReadDeviceModel, "read component models", R, {Target::CfgRead, 6}, none, fixed(320)},
    {Config, cfg::WriteParamSetCount, "write parameter-set count", W, {}, fixed(1), none},
    {Config, cfg::ReadParamSetCount, "read parameter-set count", R, {Target::CfgRead, 7}, none, fixed(1)},
    {Config, cfg::WriteAudioCompensation, "write audio compensation", W, {}, fixed(16), none},
    {Config, cfg::ReadAudioCompensation, "read audio compensation", R, {Target::CfgRead, 8}, none, fixed(3)},
    {Control, control::VolumeUp, "volume up", W, {}, fixed(1), none},
    {Control, control::VolumeDown, "volume down", W, {}, fixed(1), none},
    {Control, control::ReadVolume, "read volume", R, {Target::CtrlRead, 0}, none, fixed(2)},
    {Control, control::SetMute, "set mute", W, {}, fixed(1), none},
    {Control, control::ReadMute, "read mute", R, {Target::CtrlRead, 1}, none, fixed(1)},
    {Control, control::SelectParamSet, "select parameter set", W, {}, fixed(1), none},
    {Control, control::ReadParamSet, "read parameter set", R, {Target::CtrlRead, 2}, none, fixed(1)},
    {Control, control::SetListeningMode, "set listening mode", W, {}, fixed(1), none},
    {Control, control::ReadListeningMode, "read listening mode", R, {Target::CtrlRead, 3}, none, fixed(1)},
    {Control, control::SetAlgSwitches, "set algorithm switches", W, {}, fixed(2), none},
    {Control, control::ReadAlgSwitches, "read algorithm switches", R, {Target::CtrlRead, 4}, none, fixed(2)},
    {Control, control::PlayPureTone, "play pure tone", W, {}, fixed(8), none},
    {Algorithm, algo::ReadChannelCount, "read WDRC channel count", R, {Target::AlgRead, 9}, none, fixed(1)},
    {Algorithm, algo::WriteWdrcAll, "write all WDRC parameters", W, {}, fixed(232), none},
    {Algorithm, algo::ReadWdrcAll, "read all WDRC parameters", R, {Target::AlgRead, 0}, none, fixed(232)},
    {Algorithm, algo::WriteWdrcCt, "write WDRC CT", W, {}, perChannel(1), none},
    {Algorithm, algo::ReadWdrcCt, "read WDRC CT", R, {Target::AlgRead, 1}, none, perChannel(1)},
    {Algorithm, algo::WriteWdrcCr, "write WDRC CR", W, {}, perChannel(4), none},
    {Algorithm, algo::ReadWdrcCr, "read WDRC CR", R, {Target::AlgRead, 2}, none, perChannel(4)},
    {Algorithm, algo::WriteWdrcGain, "write WDRC gain", W, {}, perChannel(1), none},
    {Algorithm, algo::ReadWdrcGain, "read WDRC gain", R, {Target::AlgRead, 3}, none, perChannel(1)},
    {Algorithm, algo::WriteWdrcMpo, "write WDRC MPO", W, {}, perChannel(1), none},
    {Algorithm, algo::ReadWdrcMpo, "read WDRC MPO", R, {Target::AlgRead, 4}, none, perChannel(1)},
    {Algorithm, algo::WriteWdrcTimes, "write WDRC times", W, {}, fixed(8), none},
    {Algorithm, algo::ReadWdrcTimes, "read WDRC times", R, {Target::AlgRead, 5}, none, fixed(8)},
    {Algorithm, algo::WriteNr, "write NR", W, {}, fixed(8), none},
    {Algorithm, algo::ReadNr, "read NR", R, {Target::AlgRead, 6}, none, fixed(1)},
    {Algorithm, algo::WriteNli, "write NLI calibration", W, {}, fixed(3), none},
    {Algorithm, algo::ReadNli, "read NLI", R, {Target::AlgRead, 7}, none, fixed(3)},
    // The device holds 64 bands; a console with fewer bands sets the first ones.
    {Algorithm, algo::WriteEq, "write EQ", W, {}, upTo(64), none},
    {Algorithm, algo::ReadEq, "read EQ", R, {Target::AlgRead, 8}, none, fixed(64)},
    {Update, update::ObtainPermission, "obtain permission", W, {Target::Flash, 0}, fixed(kPassword + 1), none},
    {Update, update::ChangePassword, "change password", W, {}, fixed(2 * kPassword + 1), none},
    {Update, update::ClearPassword, "clear password", W, {Target::Flash, 1}, fixed(kPassword + 1), none},
    {Update, update::SetInitialPassword, "set initial password", W, {}, fixed(kPassword + 1), none},
    {Update, update::ReadFirmwareHeader, "read firmware header", R, {Target::UpdateRead, 10}, fixed(1),
     fixed(kHeaderAnswer)},
    {Update, update::FirmwareStart, "firmware download start", W, {}, fixed(128), none},
    {Update, update::FirmwareData, "firmware download data", W, {Target::WriteAck, 1}, chunk, none},
    {Update, update::ConfigFileStart, "configuration file download start", W, {}, fixed(128), none},
    {Update, update::ConfigFileData, "configuration file download data", W, {Target::WriteAck, 1}, chunk, none},
    {Update, update::ConfigReadBackStart, "configuration file read-back start", R, {Target::UpdateRead, 6},
     fixed(1), fixed(kHeaderAnswer)},
    {Update, update::ConfigReadBackData, "configuration file read-back data", R, {Target::UpdateRead, 7, true},
     fixed(8), asked},
    {Update, update::ModeFileStart, "mode file download start", W, {}, fixed(128), none},
    {Update, update::ModeFileData, "mode file download data", W, {Target::WriteAck, 1}, chunk, none},
    {Update, update::ModeReadBackStart, "mode file read-back start", R, {Target::UpdateRead, 8}, fixed(1),
     fixed(kHeaderAnswer)},
    {Update, update::ModeReadBackData, "mode file read-back data", R, {Target::UpdateRead, 9, true}, fixed(8),
     asked},
    {Update, update::FlashErase, "flash erase", W, {}, fixed(5), none},
    {Update, update::FlashWrite, "flash write", W, {Target::WriteAck, 1}, chunk, none},
    {Update, update::FlashRead, "flash read", R, {Target::Flash, 2}, fixed(8), asked},
    {Update, update::FlashWriteProtect, "flash write protection", W, {}, fixed(1), none},
    {Update, update::FlashVerify, "flash verify", R, {Target::Flash, 4}, fixed(8), fixed(4)},
    {Update, update::FlashCopy, "flash copy", W, {}, fixed(12), none},
};

// Reads a little-endian u32 at offset at by folding the bytes from at + 3 down to at, so p[at]
// becomes the low byte; the caller must ensure at + 4 <= p.size(). Example: bytes 10 00 00 00 give
// 16.
quint32 le32At(const QByteArray &p, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uchar(p.at(at + i));
    return v;
}

// Puts the group in the high byte and the subcommand in the low byte, so (2, 0x31) becomes 0x0231
// and distinct pairs never collide.
quint16 key(uchar group, uchar subCmd) { return quint16(group << 8 | subCmd); }

// The hash from key to row index is built on the first call and then kept. C++ runs a local
// static's initialiser only once, even when callers race.
const QHash<quint16, int> &index()
{
    static const QHash<quint16, int> byKey = [] {
        QHash<quint16, int> h;
        for (int i = 0; i < kCommands.size(); ++i) {
            // In debug builds a pair listed twice aborts. In other builds the later row wins,
            // because insert overwrites the earlier one.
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
    // The end comparison calls index() again, which after the first call only returns the kept
    // hash. The result points into kCommands.
    return it == index().constEnd() ? nullptr : &kCommands.at(*it);
}

const QVector<Command> &all()
{
    return kCommands;
}

// Fixed and UpTo both give bytes as they stand. PerChannel multiplies by the channel count,
// treating a negative count as zero; for example, read WDRC CR with 6 channels expects 4 * 6 = 24
// bytes.
int answerBytes(const Command &c, const QByteArray &request, int channels)
{
    switch (c.answer.rule) {
    case Length::Rule::None: return 0;
    case Length::Rule::Fixed: return c.answer.bytes;
    case Length::Rule::PerChannel: return c.answer.bytes * qMax(0, channels);
    case Length::Rule::UpTo: return c.answer.bytes;
    // Chunk describes requests only, so -1 tells the caller that no answer length is known.
    case Length::Rule::Chunk: return -1; // no answer is laid out so
    case Length::Rule::Asked:
        // An Asked answer mirrors the u32 at offset 4 of its request; a request too short to hold
        // that u32 gives -1.
        if (request.size() < 8)
            return -1;
        // Larger than any answer could be: the answer is then short.
        return int(qMin<quint32>(le32At(request, 4), quint32(0xFFFF)));
    }
    // This is reached only for a rule value outside the enum.
    return -1;
}

// Compares the payload size with the request rule. For example, write WDRC gain with 4 channels
// needs exactly 4 bytes, and write EQ takes 1 to 64.
bool requestLengthOk(const Command &c, const QByteArray &p, int channels)
{
    const int n = p.size();
    switch (c.request.rule) {
    case Length::Rule::None: return n == 0;
    case Length::Rule::Fixed: return n == c.request.bytes;
    case Length::Rule::PerChannel: return n == c.request.bytes * channels;
    case Length::Rule::UpTo: return n >= 1 && n <= c.request.bytes;
    // n >= 8 is tested first so that le32At never reads past the end, and the 64-bit sum keeps a
    // huge length from wrapping. Example: a header length of 16 needs a 24-byte payload.
    case Length::Rule::Chunk: return n >= 8 && quint64(n) == 8 + quint64(le32At(p, 4));
    case Length::Rule::Asked: return false; // a request never is
    }
    return false;
}

} // namespace cmdtable
