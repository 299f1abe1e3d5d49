#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

// Byte layouts of the configuration commands (command group 0) and of the
// configuration blocks that make up most of the configuration file body.
// No widgets here: the tab reads its controls into a Values, asks these
// functions for bytes, and shows what the decoders return.
//
// Every number goes out as its low 8 bits. Gains are signed bytes, every other
// field an unsigned byte; the decoders read them back the same way.
//
// Read answers are taken whole, result code first, as the worker routes them.
// An answer shorter than its layout is refused (std::nullopt) so that a
// truncated answer never leaves half a group updated; bytes past the layout are
// ignored.
namespace cfg {

constexpr int kVolumeBlockSize = 6;
constexpr int kPickupBlockSize = 4;
constexpr int kPlaybackBlockSize = 2;
constexpr int kParamSetCountBlockSize = 1;
constexpr int kAudioCompensationBlockSize = 16;
constexpr int kVolumeOperationPayloadSize = 1;
// The volume-key and knob writes carry their settings then zero bytes up to this.
constexpr int kVolumeSettingsPayloadSize = 8;
// Bytes after the result code of the read answers that carry only the
// meaningful part: volume keys (levels, step, wrap), knob (range, direction),
// audio compensation (two pre-gains, low cut).
constexpr int kVolumeKeyAnswerSize = 3;
constexpr int kKnobAnswerSize = 2;
constexpr int kAudioCompensationAnswerSize = 3;

// Level and step combos run 1..32 and 1..16; the knob range 0..255.
constexpr int kMaxVolumeLevels = 32;
constexpr int kMaxVolumeStep = 16;
constexpr int kMaxKnobRange = 255;

struct VolumeKey {
    int levels = 1;    // number of levels
    int step = 1;      // dB per level
    int wrapIndex = 0; // 0 no wrap-around, 1 wrap-around

    bool operator==(const VolumeKey &o) const
    {
        return levels == o.levels && step == o.step && wrapIndex == o.wrapIndex;
    }
};

struct Knob {
    int range = 0;
    int directionIndex = 0; // 0 clockwise, 1 counter-clockwise

    bool operator==(const Knob &o) const { return range == o.range && directionIndex == o.directionIndex; }
};

// dB, -128 ... 127. Digital and analogue gain per side.
struct Pickup {
    int leftDigital = 0;
    int leftAnalogue = 0;
    int rightDigital = 0;
    int rightAnalogue = 0;

    bool operator==(const Pickup &o) const
    {
        return leftDigital == o.leftDigital && leftAnalogue == o.leftAnalogue && rightDigital == o.rightDigital
               && rightAnalogue == o.rightAnalogue;
    }
};

// dB, -128 ... 127.
struct Playback {
    int leftDigital = 0;
    int rightDigital = 0;

    bool operator==(const Playback &o) const
    {
        return leftDigital == o.leftDigital && rightDigital == o.rightDigital;
    }
};

struct AudioCompensation {
    int preGainLeft = 0;  // dB: 0, 6, ... 30
    int preGainRight = 0; // dB
    bool lowCut = false;  // low-frequency cut

    bool operator==(const AudioCompensation &o) const
    {
        return preGainLeft == o.preGainLeft && preGainRight == o.preGainRight && lowCut == o.lowCut;
    }
};

// The volume group: how the volume is operated and both sets of settings (the
// device keeps the settings of the operation not in use as well).
struct Volume {
    bool keys = true; // operated by keys; false: by the rotary knob
    VolumeKey key;
    Knob knob;

    bool operator==(const Volume &o) const { return keys == o.keys && key == o.key && knob == o.knob; }
};

// Everything the configuration tab shows except the component models, which
// have their own record layout (calibration.h).
struct Values {
    Volume volume;
    Pickup pickup;
    Playback playback;
    AudioCompensation audio;
    int paramSetCount = 4;

    bool operator==(const Values &o) const
    {
        return volume == o.volume && pickup == o.pickup && playback == o.playback && audio == o.audio
               && paramSetCount == o.paramSetCount;
    }
    bool operator!=(const Values &o) const { return !(*this == o); }
};

// --- blocks (also the configuration file sections) ----------------------------

// Operation (1 keys, 0 knob), levels, step, wrap index, knob range, direction index.
QByteArray volumeBlock(const Volume &v);
// Left digital, left analogue, right digital, right analogue.
QByteArray pickupBlock(const Pickup &p);
// Left digital, right digital.
QByteArray playbackBlock(const Playback &p);
QByteArray paramSetCountBlock(int count);
// Left pre-gain, right pre-gain, low cut (0/1), then 13 zero bytes.
QByteArray audioCompensationBlock(const AudioCompensation &a);

// The block readers take the block itself (no result code) and refuse a block
// shorter than its size.
std::optional<Volume> decodeVolumeBlock(const QByteArray &block);
std::optional<Pickup> decodePickupBlock(const QByteArray &block);
std::optional<Playback> decodePlaybackBlock(const QByteArray &block);
// Reads the three meaningful bytes; the 13 reserved ones need not be present.
std::optional<AudioCompensation> decodeAudioCompensationBlock(const QByteArray &block);

// --- write payloads -----------------------------------------------------------

// 0/0x00: one byte, 1 keys, 0 knob.
QByteArray volumeOperationPayload(bool keys);
// 0/0x02: levels, step, wrap index, five zero bytes.
QByteArray volumeKeyPayload(const VolumeKey &k);
// 0/0x04: range, direction index, six zero bytes.
QByteArray knobPayload(const Knob &k);
// 0/0x14, 0/0x16, 0/0x22, 0/0x24 send the blocks above unchanged.

// The two group-0 writes of "write volume": the operation, then the settings of
// whichever operation is chosen (0x02 key settings or 0x04 knob settings).
struct Write {
    uchar sub = 0;
    QByteArray payload;
};
QVector<Write> volumeWrites(const Volume &v);

// --- read answers (whole payload, result code first) --------------------------

// Kind 1: true when the device is operated by keys (byte 1 not 0).
std::optional<bool> decodeVolumeOperationAnswer(const QVector<uchar> &answer);
// Kind 2.
std::optional<VolumeKey> decodeVolumeKeyAnswer(const QVector<uchar> &answer);
// Kind 3.
std::optional<Knob> decodeKnobAnswer(const QVector<uchar> &answer);
// Kind 4.
std::optional<Pickup> decodePickupAnswer(const QVector<uchar> &answer);
// Kind 5.
std::optional<Playback> decodePlaybackAnswer(const QVector<uchar> &answer);
// Kind 6 is the device model block: calib::decodeModelAnswer.
// Kind 7.
std::optional<int> decodeParamSetCountAnswer(const QVector<uchar> &answer);
// Kind 8: left pre-gain, right pre-gain, low cut (any non-zero byte is on).
std::optional<AudioCompensation> decodeAudioCompensationAnswer(const QVector<uchar> &answer);

// --- device side ----------------------------------------------------------------
//
// The same layouts as a device takes the writes and answers the reads.
//
// The readers above show any non-zero flag byte as "on". A device refuses what
// the editors never send, and a flag held as bool could not tell 0x02 from
// 0x01, so these readers give nullopt for a volume operation or low-cut byte
// other than 0 and 1, as well as for a payload shorter than its layout (for
// the audio compensation block, its three meaningful bytes). Every
// other field comes back as sent, for the device's own range checks; bytes past
// the layout (the zero bytes of 0x02 and 0x04, the 13 reserved bytes of the
// audio compensation block) are not looked at.
std::optional<bool> decodeVolumeOperationPayload(const QByteArray &payload);
std::optional<VolumeKey> decodeVolumeKeyPayload(const QByteArray &payload);
std::optional<Knob> decodeKnobPayload(const QByteArray &payload);
std::optional<int> decodeParamSetCountBlock(const QByteArray &block);
std::optional<Volume> decodeVolumeBlockStrict(const QByteArray &block);
std::optional<AudioCompensation> decodeAudioCompensationBlockStrict(const QByteArray &block);

// Successful read answers: result code 0x00, then exactly the bytes the
// layout names (kinds 1 to 5, 7 and 8; a bool goes out as 1 or 0).
QByteArray volumeOperationAnswer(bool keys);
QByteArray volumeKeyAnswer(const VolumeKey &k);
QByteArray knobAnswer(const Knob &k);
QByteArray pickupAnswer(const Pickup &p);
QByteArray playbackAnswer(const Playback &p);
QByteArray paramSetCountAnswer(int count);
QByteArray audioCompensationAnswer(const AudioCompensation &a);

// --- texts --------------------------------------------------------------------

// The volume range beside the key settings: r = step x (levels - 1);
// "[-r,0]" when r is not 0, "[0,0]" otherwise.
QString rangeLabelText(int levels, int step);

// Gain line edits: a whole number -128 ... 127 with no leading zeros or "+".
// The alternatives are grouped so that both anchors hold for each of them.
extern const char *const kGainPattern;
// nullopt for empty or any text the pattern refuses.
std::optional<int> gainFromText(const QString &text);

} // namespace cfg
