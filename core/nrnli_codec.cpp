/*
 * Packs and unpacks the NR and NLI payloads and checks calibration text. Builders zero a
 * fixed-size array and write each value's low 8 bits; decoders read bytes back as signed 8-bit
 * numbers, so 250 written and read back comes out as -6.
 */
#include "core/nrnli_codec.h"

#include <QRegularExpression>

namespace algo {

namespace {
char low8(int v)
{
    return static_cast<char>(static_cast<uchar>(v & 0xFF));
}
int signedAt(const QByteArray &in, int i)
{
    // Going through qint8 sign-extends the byte: FB reads as -5, not 251.
    return static_cast<qint8>(in.at(i));
}
} // namespace

QByteArray buildNrPayload(int amountDb)
{
    QByteArray out(kNrPayloadSize, '\0');
    out[0] = low8(amountDb);
    return out;
}

std::optional<int> decodeNrPayload(const QByteArray &payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    return signedAt(payload, 0);
}

QByteArray buildNliPayload(int left, int right)
{
    QByteArray out(kNliPayloadSize, '\0');
    // Index 0 is skipped; left and right go to bytes 1 and 2, where decodeNliPayload reads them
    // back.
    out[1] = low8(left);
    out[2] = low8(right);
    return out;
}

std::optional<NliValues> decodeNliPayload(const QByteArray &payload)
{
    if (payload.size() < kNliPayloadSize)
        return std::nullopt;
    return NliValues{signedAt(payload, 0), signedAt(payload, 1), signedAt(payload, 2)};
}

const char *const kNliCalibrationPattern = "^(-128|0|-?([1-9]|[1-9][0-9]|1[01][0-9]|12[0-7]))$";

std::optional<int> nliCalibrationFromText(const QString &text)
{
    static const QRegularExpression re(QString::fromLatin1(kNliCalibrationPattern));
    const QRegularExpressionMatch m = re.match(text);
    // "$" also matches before a final newline: insist on the whole text.
    if (!m.hasMatch() || m.capturedLength(0) != text.size())
        return std::nullopt;
    // toInt cannot fail here: the match admits only -128 ... 127 written as digits with an
    // optional minus sign.
    return text.toInt();
}

} // namespace algo
