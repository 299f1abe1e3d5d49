#pragma once

#include "core/alg_bytes.h"
#include "core/alg_limits.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

// Byte layouts of the WDRC commands (group 2, 0x10 ... 0x1b) and of the WDRC
// section of the mode files. All multi-byte numbers are little-endian.
//
// Short answers: a decoder never reads past the end of what it is given.
//  - Fixed-size records (the 232-byte all-parameters block, the 8-byte time
//    payload) are all-or-nothing: a shorter record is rejected whole
//    (std::nullopt), so a truncated answer can never leave a channel with,
//    say, its Gain updated but its CR stale.
//  - The per-quantity payloads (CT, Gain, MPO one byte per channel, CR four
//    bytes per channel) carry independent per-channel entries. Only entries
//    that are fully present are decoded; the returned vector's size says how
//    many channels were decoded, and the caller leaves the other channels as
//    they were (and may tell the user the answer was short). A trailing
//    partial CR float is ignored.
//  - Bytes beyond what the layout needs are ignored.
namespace algo {

// One channel's values as the editors show them.
struct WdrcChannel {
    int gain = kGainRange.defaultValue; // dB
    int ct = kCtRange.defaultValue;     // dB
    float cr = float(kCrDefault);       // ratio, one decimal
    int mpo = kMpoRange.defaultValue;   // dB

    bool operator==(const WdrcChannel &o) const
    {
        return gain == o.gain && ct == o.ct && cr == o.cr && mpo == o.mpo;
    }
    bool operator!=(const WdrcChannel &o) const { return !(*this == o); }
};

struct WdrcTimes {
    quint32 attackMs = 0;
    quint32 releaseMs = 0;

    bool operator==(const WdrcTimes &o) const
    {
        return attackMs == o.attackMs && releaseMs == o.releaseMs;
    }
    bool operator!=(const WdrcTimes &o) const { return !(*this == o); }
};

// Contents of an all-parameters block: always kMaxWdrcChannels channels
// (unused ones hold zeros) and the two times.
struct WdrcBlock {
    QVector<WdrcChannel> channels;
    WdrcTimes times;
};

// --- builders ------------------------------------------------------------------

// 232 bytes. Channels past kMaxWdrcChannels are dropped; missing channels are
// zero (CR 0.0). Gain, CT and MPO go out as their low 8 bits.
QByteArray buildWdrcAllBlock(const QVector<WdrcChannel> &channels, const WdrcTimes &times);

// One byte / one binary32 per channel in use, nothing after them.
QByteArray buildWdrcCtPayload(const QVector<WdrcChannel> &channels);
QByteArray buildWdrcCrPayload(const QVector<WdrcChannel> &channels);
QByteArray buildWdrcGainPayload(const QVector<WdrcChannel> &channels);
QByteArray buildWdrcMpoPayload(const QVector<WdrcChannel> &channels);
// Attack then release, u32 each: 8 bytes.
QByteArray buildWdrcTimesPayload(const WdrcTimes &times);

// --- decoders (payload after the result code) -----------------------------------

// Rejects anything shorter than 232 bytes.
std::optional<WdrcBlock> decodeWdrcAllBlock(const QByteArray &block);

// Unsigned bytes of channels 0 .. min(channelCount, size) - 1 (CT, Gain, MPO),
// at most kMaxWdrcChannels.
QVector<int> decodeWdrcBytePayload(const QByteArray &payload, int channelCount);
// CR of channels 0 .. min(channelCount, size / 4) - 1, at most kMaxWdrcChannels.
QVector<float> decodeWdrcCrPayload(const QByteArray &payload, int channelCount);
// Rejects anything shorter than 8 bytes.
std::optional<WdrcTimes> decodeWdrcTimesPayload(const QByteArray &payload);

// Answer to the channel-count query: one byte, 0 standing for 32. nullopt when
// the answer holds no byte. The value is not checked against the supported
// counts (see isWdrcChannelCount).
std::optional<int> decodeWdrcChannelCount(const QByteArray &payload);

// --- value conversions --------------------------------------------------------

// The wire float of a CR editor value: rounded to one decimal first, so that
// the device gets exactly what the spin box displays (2.5 -> 00 00 20 40).
float crToWire(double value);

// The value a CR editor should show for a float from the device or a file:
// rounded to one decimal and clamped to 1.0 ... 4.0. nullopt for NaN or
// infinity, which leave the editor unchanged.
std::optional<double> crForEditor(float wire);

// Time field text to milliseconds: blanks trimmed, then a decimal unsigned
// number; empty or unparsable text gives 0.
quint32 wdrcTimeFromText(const QString &text);

// Accepted time field text: a whole number 0 ... 65535 without leading zeros.
// Usable as a validator pattern; the pure tone period and beep fields share it.
extern const char *const kTimeFieldPattern;
bool isValidTimeText(const QString &text);

} // namespace algo
