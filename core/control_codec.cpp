#include "core/control_codec.h"

#include "core/editornames.h"

#include <QCoreApplication>

namespace ops {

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
    return QStringLiteral("%1 dB").arg(int(qint8(raw)));
}

std::optional<int> numberAfterPrefix(const QString &objectName, const QString &prefix)
{
    // Buttons carry their number as "<kind>_<n>", as the channel editors do.
    const algo::EditorName name = algo::parseEditorName(objectName.trimmed());
    if (!name.isValid() || name.kind + QLatin1Char('_') != prefix)
        return std::nullopt;
    return name.index;
}

std::optional<int> modeNumberOfButton(const QString &objectName)
{
    const auto n = numberAfterPrefix(objectName, QLatin1String(modeButtonPrefix()));
    if (!n || *n < 0 || *n >= kModeCount)
        return std::nullopt;
    return n;
}

namespace {
struct StageBit
{
    bool inA;
    uchar mask;
    const char *switchName;
};

// Indexed by Stage.
constexpr StageBit kStageBits[kStageCount] = {
    {true, 0x01, "algBypassSwitch"},
    {true, 0x02, "algFFTSwitchBtn"},
    {false, 0x01, "algHSSwitchBtn"},
    {false, 0x02, "algNRSwitchBtn"},
    {false, 0x04, "algWDRCSwitchBtn"},
    {false, 0x08, "algEQSwitchBtn"},
    {false, 0x10, "algNLISwitchBtn"},
};

const StageBit &bitOf(Stage s) { return kStageBits[int(s)]; }

StageBytes withBit(StageBytes bytes, Stage s, bool on)
{
    const StageBit &bit = bitOf(s);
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

QString stageSwitchName(Stage s)
{
    return QLatin1String(bitOf(s).switchName);
}

std::optional<Stage> stageOfSwitch(const QString &objectName)
{
    for (int i = 0; i < kStageCount; ++i) {
        if (objectName == QLatin1String(kStageBits[i].switchName))
            return Stage(i);
    }
    return std::nullopt;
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

bool paramSetReminderNeeded(bool fftOn, bool wdrcOn, bool eqOn, bool nrOn)
{
    return !(fftOn && wdrcOn && eqOn && nrOn);
}

QString paramSetReminderText()
{
    return QCoreApplication::translate("ControlCodec", "请使FFT 、WDRC、EQ、NR开关\n处于打开状态");
}

std::optional<uchar> paramSetOfButton(const QString &objectName)
{
    const auto n = numberAfterPrefix(objectName, QLatin1String(paramSetButtonPrefix()));
    if (!n || *n < 1 || *n > kParamSetCount)
        return std::nullopt;
    return uchar(*n - 1);
}

QString paramSetHighlightStyle()
{
    return QStringLiteral("color:white;background:#3790FA;border-radius: 6px;");
}

QString paramSetButtonStyle(int buttonNumber, int activeSet)
{
    if (activeSet < 0 || activeSet >= kParamSetCount)
        return QString();
    return buttonNumber == activeSet + 1 ? paramSetHighlightStyle() : QString();
}

} // namespace ops
