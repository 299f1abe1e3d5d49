#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Byte layouts and decisions of the control commands (command group 1):
// volume steps, mute, listening mode, algorithm stage switches and the
// parameter-set selection, shared by the console and the simulator. The
// names and looks of the console's matching controls live with its panels.
namespace control {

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

// ---- listening mode --------------------------------------------------------

constexpr int kModeCount = 4;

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

// The bytes after the user flipped one switch. Turning FFT on also turns
// bypass off; every other switch sets or clears its own bit only.
StageBytes flipStage(StageBytes before, Stage s, bool on);

// Which switches (and their description labels) may be used:
//  - bypass always;
//  - HS and FFT exactly when bypass is off;
//  - NR, WDRC, EQ and NLI exactly when bypass is off and FFT is on.
bool stageEnabled(StageBytes bytes, Stage s);

// ---- parameter sets --------------------------------------------------------

constexpr int kParamSetCount = 4;

} // namespace control
