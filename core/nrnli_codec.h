#pragma once

#include "core/alg_bytes.h"
#include "core/alg_limits.h"

#include <QByteArray>
#include <QString>

#include <optional>

// NR (2/0x20, 2/0x21) and NLI (2/0x22, 2/0x23) payloads; also the NR and NLI
// sections of the mode files.
//
// Short answers: NR needs its one byte, NLI all three; anything shorter is
// rejected whole (std::nullopt) and the panel keeps what it shows. Extra bytes
// are ignored.
namespace algo {

// Amount in dB as a signed byte, then 7 zero bytes (-12 -> F4 00 00 00 00 00 00 00).
QByteArray buildNrPayload(int amountDb);
std::optional<int> decodeNrPayload(const QByteArray &payload);

struct NliValues {
    int level = 0; // noise level measured by the device, dB SPL
    int left = 0;  // left calibration, dB SPL
    int right = 0; // right calibration, dB SPL

    bool operator==(const NliValues &o) const
    {
        return level == o.level && left == o.left && right == o.right;
    }
};

// 0 (the level slot, which only the device fills), left, right: each the low
// 8 bits of the value (left -5, right 10 -> 00 FB 0A).
QByteArray buildNliPayload(int left, int right);
std::optional<NliValues> decodeNliPayload(const QByteArray &payload);

// Calibration field text: a whole number -128 ... 127. The alternatives are
// grouped so that the anchors hold for every one of them.
extern const char *const kNliCalibrationPattern;
std::optional<int> nliCalibrationFromText(const QString &text);

} // namespace algo
