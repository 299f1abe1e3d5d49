/*
 * Encodes and decodes the EQ payload, one signed byte per band, and places each band in one of the
 * four rows of the EQ tab.
 */
#include "core/eq_codec.h"

namespace algo {

QByteArray buildEqPayload(const QVector<int> &bandGains)
{
    QByteArray out;
    out.reserve(bandGains.size());
    for (int g : bandGains)
        out.append(static_cast<char>(static_cast<uchar>(g & 0xFF)));
    return out;
}

QVector<int> decodeEqPayload(const QByteArray &payload, int bandCount)
{
    // Limited to the shorter of the payload and the band count, and to 0 when bandCount is
    // negative, so the loop never reads past the payload.
    const int n = qMax(0, qMin(bandCount, payload.size()));
    QVector<int> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(static_cast<qint8>(payload.at(i)));
    return out;
}

EqBandPlacement eqBandPlacement(int band, int bandCount)
{
    const int n = bandCount;
    const int q = n / kEqRows;
    EqBandPlacement p;
    if (band < q)
        p.row = 0;
    else if (band < n / 2)
        p.row = 1;
    else if (band < 3 * q)
        p.row = 2;
    else
        p.row = 3;
    p.unitLabels = band == q - 1 || band == 2 * q - 1 || band == 3 * q - 1 || band == n - 1;
    p.selectAll = band == 0;
    return p;
}

} // namespace algo
