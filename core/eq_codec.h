#pragma once

#include "core/alg_bytes.h"
#include "core/alg_limits.h"

#include <QByteArray>
#include <QVector>

// EQ payload (write 2/0x30, answer of 2/0x31, EQ section of the mode files):
// one signed byte per band in band order, no count, nothing after the last band.
namespace algo {

// Each gain goes out as its low 8 bits (-12 -> F4). The gains are not clamped:
// the value label may show a read-back number outside the slider range and
// that number is what the band holds.
QByteArray buildEqPayload(const QVector<int> &bandGains);

// Signed gains of bands 0 .. min(bandCount, size) - 1; the size of the result
// says how many bands the answer covered. Never reads past the payload.
QVector<int> decodeEqPayload(const QByteArray &payload, int bandCount);

// Where band c of n goes in the EQ tab: the rows split at q = n / 4, n / 2 and
// 3q; the unit labels show on bands q - 1, 2q - 1, 3q - 1 and n - 1; the
// select-all box on band 0.
struct EqBandPlacement {
    int row = 0; // 0 ... 3
    bool unitLabels = false;
    bool selectAll = false;
};
EqBandPlacement eqBandPlacement(int band, int bandCount);

} // namespace algo
