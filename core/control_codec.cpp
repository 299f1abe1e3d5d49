/*
 * Turns control-group settings into the bytes the device takes, and decides which stage switches
 * may be used. Each algorithm stage maps through a table to one bit of byte A or byte B. isOn,
 * flipStage and stageEnabled all go through that table, so its order must follow the Stage
 * enumeration.
 */
#include "core/control_codec.h"


namespace control {

uchar channelMask(bool left, bool right)
{
    return uchar((left ? 0x01 : 0x00) | (right ? 0x02 : 0x00));
}

uchar muteMask(bool leftSoundOn, bool rightSoundOn)
{
    return uchar((leftSoundOn ? 0x00 : 0x01) | (rightSoundOn ? 0x00 : 0x02));
}

QString volumeText(uchar raw)
{
    // qint8 reads the byte as two's complement, so 0xF4 shows as "-12 dB".
    return QStringLiteral("%1 dB").arg(int(qint8(raw)));
}

namespace {
struct StageBit
{
    bool inA;
    uchar mask;
};

// Indexed by Stage.
constexpr StageBit kStageBits[kStageCount] = {
    {true, 0x01},
    {true, 0x02},
    {false, 0x01},
    {false, 0x02},
    {false, 0x04},
    {false, 0x08},
    {false, 0x10},
};

const StageBit &bitOf(Stage s) { return kStageBits[int(s)]; }

StageBytes withBit(StageBytes bytes, Stage s, bool on)
{
    const StageBit &bit = bitOf(s);
    // target refers into the local copy, so only the chosen byte changes. Every other bit,
    // including bits that name no stage, is carried through.
    uchar &target = bit.inA ? bytes.a : bytes.b;
    target = on ? uchar(target | bit.mask) : uchar(target & ~bit.mask);
    return bytes;
}
} // namespace

bool StageBytes::isOn(Stage s) const
{
    const StageBit &bit = bitOf(s);
    return ((bit.inA ? a : b) & bit.mask) != 0;
}

QByteArray StageBytes::payload() const
{
    QByteArray p;
    p.append(char(a));
    p.append(char(b));
    return p;
}

StageBytes flipStage(StageBytes before, Stage s, bool on)
{
    StageBytes after = withBit(before, s, on);
    // FFT and bypass exclude each other: the signal cannot both pass
    // straight through and be transformed.
    if (s == Stage::FFT && on)
        after = withBit(after, Stage::Bypass, false);
    return after;
}

bool stageEnabled(StageBytes bytes, Stage s)
{
    const bool bypass = bytes.isOn(Stage::Bypass);
    switch (s) {
    case Stage::Bypass:
        return true;
    case Stage::FFT:
    case Stage::HS:
        return !bypass;
    case Stage::NR:
    case Stage::WDRC:
    case Stage::EQ:
    case Stage::NLI:
        return !bypass && bytes.isOn(Stage::FFT);
    }
    return false;
}

} // namespace control
