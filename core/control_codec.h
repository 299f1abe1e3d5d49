#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// Byte layouts and decisions of the control commands (command group 1):
// volume steps, mute, listening mode, algorithm stage switches and the
// parameter-set selection. No widgets here; the window reads its controls,
// asks these functions and sends what they return.
namespace ops {

// ---- volume and mute -------------------------------------------------------

// Bit 0 = left ear, bit 1 = right ear.
uchar channelMask(bool left, bool right);

// A channel's bit is set when that ear is muted, i.e. its switch is off.
uchar muteMask(bool leftSoundOn, bool rightSoundOn);

// The read-mute answer arrives already split per ear (bit value 0 or 1); a
// switch shows "sound on" exactly when its ear's value is 0.
inline bool soundOnFromMuteBit(uchar bit) { return bit == 0; }

// "%1 dB" with the byte read as a signed (two's complement) number.
QString volumeText(uchar raw);

// The number after `prefix` (which ends in "_") in a trimmed object name
// ("modeTypeBtn_2" -> 2, "AlgARGBtn_3" -> 3); nullopt when the name does not
// have that form.
std::optional<int> numberAfterPrefix(const QString &objectName, const QString &prefix);

// ---- listening mode --------------------------------------------------------

inline const char *modeButtonPrefix() { return "modeTypeBtn_"; }
constexpr int kModeCount = 4;

// Mode number of a mode radio button (0..3), nullopt for any other name.
std::optional<int> modeNumberOfButton(const QString &objectName);

// ---- algorithm stages ------------------------------------------------------

enum class Stage { Bypass, FFT, HS, NR, WDRC, EQ, NLI };
constexpr int kStageCount = 7;

// The two stage bytes as the device keeps them. Bits that name no stage
// (A bits 2-7, B bits 5-7) are carried through untouched.
struct StageBytes
{
    uchar a = 0;
    uchar b = 0;

    bool isOn(Stage s) const;
    QByteArray payload() const; // A, B: the 1/0x15 request
    bool operator==(const StageBytes &o) const { return a == o.a && b == o.b; }
    bool operator!=(const StageBytes &o) const { return !(*this == o); }
};

// Object names of the switches, in Stage order, and the reverse lookup.
QString stageSwitchName(Stage s);
std::optional<Stage> stageOfSwitch(const QString &objectName);

// The bytes after the user flipped one switch. Turning FFT on also turns
// bypass off; every other switch sets or clears its own bit only.
StageBytes flipStage(StageBytes before, Stage s, bool on);

// Which switches (and their description labels) may be used:
//  - bypass always;
//  - HS and FFT exactly when bypass is off;
//  - NR, WDRC, EQ and NLI exactly when bypass is off and FFT is on.
bool stageEnabled(StageBytes bytes, Stage s);

// After choosing a parameter set, the panels only make sense with FFT, WDRC,
// EQ and NR running; true when the user should be reminded of that.
bool paramSetReminderNeeded(bool fftOn, bool wdrcOn, bool eqOn, bool nrOn);
QString paramSetReminderText();

// ---- parameter sets --------------------------------------------------------

inline const char *paramSetButtonPrefix() { return "AlgARGBtn_"; }
constexpr int kParamSetCount = 4;

// Button n (1..4) stands for set n - 1 on the wire; nullopt for any other
// name or number.
std::optional<uchar> paramSetOfButton(const QString &objectName);

// Style of button n (1..4) when the device reports `activeSet`: highlighted
// for the active one, empty for all others (and for all when the reported
// number is not a set).
QString paramSetButtonStyle(int buttonNumber, int activeSet);
QString paramSetHighlightStyle();

} // namespace ops
