/*
 * Encodes and decodes the WDRC parameter payloads and the all-parameters block, and converts CR
 * and time values between editor and wire form. Builders either write at fixed little-endian
 * offsets or append one entry per channel. Decoders read only what the input holds and reject a
 * short fixed-size record whole. Helpers in the anonymous namespace handle byte order and float
 * bit copies, so every function shares one encoding.
 */
#include "core/wdrc_codec.h"

#include <QRegularExpression>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace algo {

namespace {

void putU32(QByteArray &out, int offset, quint32 v)
{
    qToLittleEndian<quint32>(v, reinterpret_cast<uchar *>(out.data() + offset));
}

void appendU32(QByteArray &out, quint32 v)
{
    uchar b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(reinterpret_cast<const char *>(b), 4);
}

quint32 floatBits(float f)
{
    quint32 bits;
    static_assert(sizeof bits == sizeof f, "binary32 expected");
    // memcpy copies the binary32 bits without converting the value, so 2.5f gives 0x40200000.
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float bitsFloat(quint32 bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

quint32 getU32(const QByteArray &in, int offset)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(in.constData() + offset));
}

uchar getU8(const QByteArray &in, int offset)
{
    return static_cast<uchar>(in.at(offset));
}

char low8(int v)
{
    // Keeps the low byte of a two's complement int: -3 becomes 0xFD and 300 becomes 0x2C.
    return static_cast<char>(static_cast<uchar>(v & 0xFF));
}

template<typename Field>
QByteArray bytesOf(const QVector<WdrcChannel> &channels, Field field)
{
    QByteArray out;
    out.reserve(channels.size());
    for (const WdrcChannel &ch : channels)
        out.append(low8(ch.*field));
    return out;
}

} // namespace

QByteArray buildWdrcAllBlock(const QVector<WdrcChannel> &channels, const WdrcTimes &times)
{
    // Starting from zeros leaves every channel past n, including its CR, at 0.
    QByteArray block(kWdrcBlockSize, '\0');
    const int n = qMin(channels.size(), kMaxWdrcChannels);
    for (int k = 0; k < n; ++k) {
        const WdrcChannel &ch = channels.at(k);
        block[kWdrcBlockGainOffset + k] = low8(ch.gain);
        block[kWdrcBlockMpoOffset + k] = low8(ch.mpo);
        block[kWdrcBlockCtOffset + k] = low8(ch.ct);
        // Each CR takes kWdrcCrSize bytes, so channel k sits at kWdrcBlockCrOffset + kWdrcCrSize *
        // k.
        putU32(block, kWdrcBlockCrOffset + kWdrcCrSize * k, floatBits(ch.cr));
    }
    putU32(block, kWdrcBlockAttackOffset, times.attackMs);
    putU32(block, kWdrcBlockReleaseOffset, times.releaseMs);
    return block;
}

QByteArray buildWdrcCtPayload(const QVector<WdrcChannel> &channels)
{
    return bytesOf(channels, &WdrcChannel::ct);
}

QByteArray buildWdrcGainPayload(const QVector<WdrcChannel> &channels)
{
    return bytesOf(channels, &WdrcChannel::gain);
}

QByteArray buildWdrcMpoPayload(const QVector<WdrcChannel> &channels)
{
    return bytesOf(channels, &WdrcChannel::mpo);
}

QByteArray buildWdrcCrPayload(const QVector<WdrcChannel> &channels)
{
    QByteArray out;
    out.reserve(kWdrcCrSize * channels.size());
    for (const WdrcChannel &ch : channels)
        appendU32(out, floatBits(ch.cr));
    return out;
}

QByteArray buildWdrcTimesPayload(const WdrcTimes &times)
{
    QByteArray out;
    out.reserve(kWdrcTimesPayloadSize);
    appendU32(out, times.attackMs);
    appendU32(out, times.releaseMs);
    return out;
}

std::optional<WdrcBlock> decodeWdrcAllBlock(const QByteArray &block)
{
    if (block.size() < kWdrcBlockSize)
        return std::nullopt;
    WdrcBlock out;
    out.channels.resize(kMaxWdrcChannels);
    for (int k = 0; k < kMaxWdrcChannels; ++k) {
        WdrcChannel &ch = out.channels[k];
        // Bytes decode as unsigned, so a gain sent as -3 (0xFD) comes back as 253.
        ch.gain = getU8(block, kWdrcBlockGainOffset + k);
        ch.mpo = getU8(block, kWdrcBlockMpoOffset + k);
        ch.ct = getU8(block, kWdrcBlockCtOffset + k);
        ch.cr = bitsFloat(getU32(block, kWdrcBlockCrOffset + kWdrcCrSize * k));
    }
    out.times.attackMs = getU32(block, kWdrcBlockAttackOffset);
    out.times.releaseMs = getU32(block, kWdrcBlockReleaseOffset);
    return out;
}

QVector<int> decodeWdrcBytePayload(const QByteArray &payload, int channelCount)
{
    // For example, channelCount 40 with a 10-byte payload decodes 10 channels; a negative count
    // gives 0.
    const int n = qBound(0, qMin(channelCount, payload.size()), kMaxWdrcChannels);
    QVector<int> out;
    out.reserve(n);
    for (int k = 0; k < n; ++k)
        out.append(getU8(payload, k));
    return out;
}

QVector<float> decodeWdrcCrPayload(const QByteArray &payload, int channelCount)
{
    // Only whole floats are decoded: a 9-byte payload yields 9 / 4 = 2 channels and the last byte
    // is ignored.
    const int n = qBound(0, qMin(channelCount, payload.size() / kWdrcCrSize), kMaxWdrcChannels);
    QVector<float> out;
    out.reserve(n);
    for (int k = 0; k < n; ++k)
        out.append(bitsFloat(getU32(payload, kWdrcCrSize * k)));
    return out;
}

std::optional<WdrcTimes> decodeWdrcTimesPayload(const QByteArray &payload)
{
    if (payload.size() < kWdrcTimesPayloadSize)
        return std::nullopt;
    return WdrcTimes{getU32(payload, 0), getU32(payload, 4)};
}

std::optional<int> decodeWdrcChannelCount(const QByteArray &payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    const int c = getU8(payload, 0);
    // 0 is read as kMaxWdrcChannels; any other byte is returned unchanged.
    return c == 0 ? kMaxWdrcChannels : c;
}

float crToWire(double value)
{
    // 2.46 becomes 24.6, rounds to 25, then becomes 2.5 before narrowing to float.
    return float(std::round(value * 10.0) / 10.0);
}

std::optional<double> crForEditor(float wire)
{
    if (!std::isfinite(wire))
        return std::nullopt;
    const double rounded = std::round(double(wire) * 10.0) / 10.0;
    // Rounding happens before clamping: 3.96 rounds to 4.0, and 7.3 clamps to kCrMax.
    return qBound(kCrMin, rounded, kCrMax);
}

quint32 wdrcTimeFromText(const QString &text)
{
    bool ok = false;
    const uint v = text.trimmed().toUInt(&ok, 10);
    // toUInt rejects empty or non-numeric text, which gives 0; the value is not bounded to 65535
    // here.
    return ok ? quint32(v) : 0;
}

const char *const kTimeFieldPattern =
    "^(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])$";

bool isValidTimeText(const QString &text)
{
    // Static, so the pattern is compiled once, on the first call.
    static const QRegularExpression re(QString::fromLatin1(kTimeFieldPattern));
    const QRegularExpressionMatch m = re.match(text);
    // "$" also matches before a final newline: insist on the whole text.
    return m.hasMatch() && m.capturedLength(0) == text.size();
}

} // namespace algo
