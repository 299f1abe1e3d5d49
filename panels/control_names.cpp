/*
 * Turns the object names of the console's mode buttons, parameter-set buttons and stage switches
 * into mode numbers, wire set numbers and stages, using the "<kind>_<n>" parser shared with the
 * channel editors. It also decides when the parameter-set reminder is needed and which set button
 * is styled as active.
 */
#include "panels/control_names.h"

#include "panels/editornames.h"

#include <QCoreApplication>

namespace control {

std::optional<int> numberAfterPrefix(const QString &objectName, const QString &prefix)
{
    // Buttons carry their number as "<kind>_<n>", as the channel editors do.
    const algo::EditorName name = algo::parseEditorName(objectName.trimmed());
    // The kind is everything before the last "_", so "modeTypeBtn_2" gives "modeTypeBtn", which
    // with "_" must equal the whole prefix.
    if (!name.isValid() || name.kind + QLatin1Char('_') != prefix)
        return std::nullopt;
    return name.index;
}

std::optional<int> modeNumberOfButton(const QString &objectName)
{
    const auto n = numberAfterPrefix(objectName, QLatin1String(modeButtonPrefix()));
    // Only 0 to kModeCount - 1 is a mode; "modeTypeBtn_9" gives nothing when kModeCount is 4.
    if (!n || *n < 0 || *n >= kModeCount)
        return std::nullopt;
    return n;
}

namespace {
// Indexed by Stage.
constexpr const char *kSwitchNames[kStageCount] = {
    "algBypassSwitch", "algFFTSwitchBtn", "algHSSwitchBtn", "algNRSwitchBtn",
    "algWDRCSwitchBtn", "algEQSwitchBtn", "algNLISwitchBtn",
};
} // namespace

QString stageSwitchName(Stage s)
{
    return QLatin1String(kSwitchNames[int(s)]);
}

std::optional<Stage> stageOfSwitch(const QString &objectName)
{
    // The table is searched in Stage order and the index of the first equal name becomes the
    // stage.
    for (int i = 0; i < kStageCount; ++i) {
        if (objectName == QLatin1String(kSwitchNames[i]))
            return Stage(i);
    }
    return std::nullopt;
}

bool paramSetReminderNeeded(bool fftOn, bool wdrcOn, bool eqOn, bool nrOn)
{
    // True as soon as any one of the four stages is off.
    return !(fftOn && wdrcOn && eqOn && nrOn);
}

QString paramSetReminderText()
{
    // The context keeps the translation this text has always had.
    return QCoreApplication::translate("ControlCodec", "请使FFT 、WDRC、EQ、NR开关\n处于打开状态");
}

std::optional<uchar> paramSetOfButton(const QString &objectName)
{
    const auto n = numberAfterPrefix(objectName, QLatin1String(paramSetButtonPrefix()));
    // Buttons count from 1 and the wire from 0: "AlgARGBtn_1" gives set 0, "AlgARGBtn_0" gives
    // nothing.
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
    // A reported set outside 0 to kParamSetCount - 1 leaves every button plain; set 2 highlights
    // button 3.
    if (activeSet < 0 || activeSet >= kParamSetCount)
        return QString();
    return buttonNumber == activeSet + 1 ? paramSetHighlightStyle() : QString();
}

} // namespace control
