#pragma once

#include "core/control_codec.h"

#include <QString>

#include <optional>

// The console's controls for the control commands: the object names the form
// gives the mode buttons, parameter-set buttons and stage switches, which the
// panels read back to learn what was clicked, and how the active set looks.
namespace control {

// The number after `prefix` (which ends in "_") in a trimmed object name
// ("modeTypeBtn_2" -> 2, "AlgARGBtn_3" -> 3); nullopt when the name does not
// have that form.
std::optional<int> numberAfterPrefix(const QString &objectName, const QString &prefix);

inline const char *modeButtonPrefix() { return "modeTypeBtn_"; }

// Mode number of a mode radio button (0..3), nullopt for any other name.
std::optional<int> modeNumberOfButton(const QString &objectName);

// Object names of the switches, in Stage order, and the reverse lookup.
QString stageSwitchName(Stage s);
std::optional<Stage> stageOfSwitch(const QString &objectName);

// After choosing a parameter set, the panels only make sense with FFT, WDRC,
// EQ and NR running; true when the user should be reminded of that.
bool paramSetReminderNeeded(bool fftOn, bool wdrcOn, bool eqOn, bool nrOn);
QString paramSetReminderText();

inline const char *paramSetButtonPrefix() { return "AlgARGBtn_"; }

// Button n (1..4) stands for set n - 1 on the wire; nullopt for any other
// name or number.
std::optional<uchar> paramSetOfButton(const QString &objectName);

// Style of button n (1..4) when the device reports `activeSet`: highlighted
// for the active one, empty for all others (and for all when the reported
// number is not a set).
QString paramSetButtonStyle(int buttonNumber, int activeSet);
QString paramSetHighlightStyle();

} // namespace control
