/*
 * Converts the device's configuration settings (volume mode, key and knob settings, pickup and
 * playback gains, parameter set count, audio compensation) between structs and their fixed-size
 * byte forms. Block encoders and decoders handle stored blocks, and the *Answer decoders read
 * device replies whose first byte is a result code. The *Payload functions form write bodies,
 * which volumeWrites orders into commands. The *Answer builders produce success replies by putting
 * result::Ok before the encoded data. Lenient decoders treat any nonzero flag as true, while the
 * Strict and payload variants accept only 0 or 1.
 */
#include "core/config_codec.h"

#include "link/commands.h"

#include <QRegularExpression>

namespace cfg {

namespace {

char low8(int v)
{
    // Keeps the low 8 bits: 300 gives 0x2C and -1 gives 0xFF.
    return static_cast<char>(static_cast<uchar>(v & 0xFF));
}

int unsignedAt(const QByteArray &b, int i)
{
    // Reads a byte as 0–255.
    return static_cast<uchar>(b.at(i));
}

int signedAt(const QByteArray &b, int i)
{
    // Reads a byte as -128–127, so 0xFF gives -1. Pickup and playback gains use this.
    return static_cast<qint8>(b.at(i));
}

// The bytes after the result code, or nullopt when fewer than `needed` follow it.
std::optional<QByteArray> answerBytes(const QVector<uchar> &answer, int needed)
{
    if (answer.size() < 1 + needed)
        return std::nullopt;
    // Returns every byte after the result code, not just `needed`, so a longer answer decodes from
    // its first bytes.
    return QByteArray(reinterpret_cast<const char *>(answer.constData() + 1), answer.size() - 1);
}

// A flag byte as the editors send it: 0 or 1, nothing else.
std::optional<bool> strictFlag(const QByteArray &b, int i)
{
    const int v = unsignedAt(b, i);
    // Any byte above 1 makes the flag invalid.
    if (v > 1)
        return std::nullopt;
    return v == 1;
}

QByteArray successAnswer(const QByteArray &data)
{
    return QByteArray(1, static_cast<char>(cmd::result::Ok)) + data;
}

} // namespace

QByteArray volumeBlock(const Volume &v)
{
    // Fields are written at fixed offsets into a zeroed block, so any bytes beyond the last field
    // stay zero.
    QByteArray out(kVolumeBlockSize, '\0');
    out[0] = v.keys ? 1 : 0;
    out[1] = low8(v.key.levels);
    out[2] = low8(v.key.step);
    out[3] = low8(v.key.wrapIndex);
    out[4] = low8(v.knob.range);
    out[5] = low8(v.knob.directionIndex);
    return out;
}

QByteArray pickupBlock(const Pickup &p)
{
    QByteArray out(kPickupBlockSize, '\0');
    out[0] = low8(p.leftDigital);
    out[1] = low8(p.leftAnalogue);
    out[2] = low8(p.rightDigital);
    out[3] = low8(p.rightAnalogue);
    return out;
}

QByteArray playbackBlock(const Playback &p)
{
    QByteArray out(kPlaybackBlockSize, '\0');
    out[0] = low8(p.leftDigital);
    out[1] = low8(p.rightDigital);
    return out;
}

QByteArray paramSetCountBlock(int count)
{
    // Every byte of the block holds the count's low 8 bits.
    return QByteArray(kParamSetCountBlockSize, low8(count));
}

QByteArray audioCompensationBlock(const AudioCompensation &a)
{
    QByteArray out(kAudioCompensationBlockSize, '\0');
    out[0] = low8(a.preGainLeft);
    out[1] = low8(a.preGainRight);
    out[2] = a.lowCut ? 1 : 0;
    return out;
}

std::optional<Volume> decodeVolumeBlock(const QByteArray &block)
{
    if (block.size() < kVolumeBlockSize)
        return std::nullopt;
    Volume v;
    // Here any nonzero byte means key operation. decodeVolumeBlockStrict rejects values above 1.
    v.keys = block.at(0) != 0;
    v.key.levels = unsignedAt(block, 1);
    v.key.step = unsignedAt(block, 2);
    v.key.wrapIndex = unsignedAt(block, 3);
    v.knob.range = unsignedAt(block, 4);
    v.knob.directionIndex = unsignedAt(block, 5);
    return v;
}

std::optional<Pickup> decodePickupBlock(const QByteArray &block)
{
    if (block.size() < kPickupBlockSize)
        return std::nullopt;
    return Pickup{signedAt(block, 0), signedAt(block, 1), signedAt(block, 2), signedAt(block, 3)};
}

std::optional<Playback> decodePlaybackBlock(const QByteArray &block)
{
    if (block.size() < kPlaybackBlockSize)
        return std::nullopt;
    return Playback{signedAt(block, 0), signedAt(block, 1)};
}

std::optional<AudioCompensation> decodeAudioCompensationBlock(const QByteArray &block)
{
    // The size check uses the answer size, since only the leading answer-sized bytes are decoded.
    if (block.size() < kAudioCompensationAnswerSize)
        return std::nullopt;
    return AudioCompensation{unsignedAt(block, 0), unsignedAt(block, 1), block.at(2) != 0};
}

QByteArray volumeOperationPayload(bool keys)
{
    // Every byte of the payload holds the flag.
    return QByteArray(kVolumeOperationPayloadSize, keys ? char(1) : char(0));
}

QByteArray volumeKeyPayload(const VolumeKey &k)
{
    QByteArray out(kVolumeSettingsPayloadSize, '\0');
    out[0] = low8(k.levels);
    out[1] = low8(k.step);
    out[2] = low8(k.wrapIndex);
    return out;
}

QByteArray knobPayload(const Knob &k)
{
    QByteArray out(kVolumeSettingsPayloadSize, '\0');
    out[0] = low8(k.range);
    out[1] = low8(k.directionIndex);
    return out;
}

QVector<Write> volumeWrites(const Volume &v)
{
    QVector<Write> out;
    // The operation-mode write always goes first, followed only by the settings for the chosen
    // mode: key settings when keys are used, knob settings otherwise.
    out.append({cfg::WriteVolumeOperation, volumeOperationPayload(v.keys)});
    if (v.keys)
        out.append({cfg::WriteVolumeKey, volumeKeyPayload(v.key)});
    else
        out.append({cfg::WriteKnob, knobPayload(v.knob)});
    return out;
}

std::optional<bool> decodeVolumeOperationAnswer(const QVector<uchar> &answer)
{
    const auto b = answerBytes(answer, kVolumeOperationPayloadSize);
    if (!b)
        return std::nullopt;
    // The device's answer is read leniently, so any nonzero byte means keys. A payload, by
    // contrast, goes through strictFlag.
    return b->at(0) != 0;
}

std::optional<VolumeKey> decodeVolumeKeyAnswer(const QVector<uchar> &answer)
{
    const auto b = answerBytes(answer, kVolumeKeyAnswerSize);
    if (!b)
        return std::nullopt;
    return VolumeKey{unsignedAt(*b, 0), unsignedAt(*b, 1), unsignedAt(*b, 2)};
}

std::optional<Knob> decodeKnobAnswer(const QVector<uchar> &answer)
{
    const auto b = answerBytes(answer, kKnobAnswerSize);
    if (!b)
        return std::nullopt;
    return Knob{unsignedAt(*b, 0), unsignedAt(*b, 1)};
}

std::optional<Pickup> decodePickupAnswer(const QVector<uchar> &answer)
{
    const auto b = answerBytes(answer, kPickupBlockSize);
    return b ? decodePickupBlock(*b) : std::nullopt;
}

std::optional<Playback> decodePlaybackAnswer(const QVector<uchar> &answer)
{
    const auto b = answerBytes(answer, kPlaybackBlockSize);
    return b ? decodePlaybackBlock(*b) : std::nullopt;
}

std::optional<int> decodeParamSetCountAnswer(const QVector<uchar> &answer)
{
    const auto b = answerBytes(answer, kParamSetCountBlockSize);
    if (!b)
        return std::nullopt;
    return unsignedAt(*b, 0);
}

std::optional<AudioCompensation> decodeAudioCompensationAnswer(const QVector<uchar> &answer)
{
    const auto b = answerBytes(answer, kAudioCompensationAnswerSize);
    return b ? decodeAudioCompensationBlock(*b) : std::nullopt;
}

// Payload decoders check what the editors send, so the flag must be exactly 0 or 1.
std::optional<bool> decodeVolumeOperationPayload(const QByteArray &payload)
{
    if (payload.size() < kVolumeOperationPayloadSize)
        return std::nullopt;
    return strictFlag(payload, 0);
}

std::optional<VolumeKey> decodeVolumeKeyPayload(const QByteArray &payload)
{
    if (payload.size() < kVolumeSettingsPayloadSize)
        return std::nullopt;
    return VolumeKey{unsignedAt(payload, 0), unsignedAt(payload, 1), unsignedAt(payload, 2)};
}

std::optional<Knob> decodeKnobPayload(const QByteArray &payload)
{
    if (payload.size() < kVolumeSettingsPayloadSize)
        return std::nullopt;
    return Knob{unsignedAt(payload, 0), unsignedAt(payload, 1)};
}

std::optional<int> decodeParamSetCountBlock(const QByteArray &block)
{
    if (block.size() < kParamSetCountBlockSize)
        return std::nullopt;
    return unsignedAt(block, 0);
}

std::optional<Volume> decodeVolumeBlockStrict(const QByteArray &block)
{
    // The lenient decode checks the length first, and then only the flag byte is checked again
    // strictly.
    std::optional<Volume> v = decodeVolumeBlock(block);
    if (!v)
        return std::nullopt;
    const std::optional<bool> keys = strictFlag(block, 0);
    if (!keys)
        return std::nullopt;
    v->keys = *keys;
    return v;
}

std::optional<AudioCompensation> decodeAudioCompensationBlockStrict(const QByteArray &block)
{
    std::optional<AudioCompensation> a = decodeAudioCompensationBlock(block);
    if (!a)
        return std::nullopt;
    const std::optional<bool> lowCut = strictFlag(block, 2);
    if (!lowCut)
        return std::nullopt;
    a->lowCut = *lowCut;
    return a;
}

QByteArray volumeOperationAnswer(bool keys)
{
    return successAnswer(volumeOperationPayload(keys));
}

QByteArray volumeKeyAnswer(const VolumeKey &k)
{
    // The payload is cut to the answer size, so the reply carries only the first
    // kVolumeKeyAnswerSize setting bytes.
    return successAnswer(volumeKeyPayload(k).left(kVolumeKeyAnswerSize));
}

QByteArray knobAnswer(const Knob &k)
{
    return successAnswer(knobPayload(k).left(kKnobAnswerSize));
}

QByteArray pickupAnswer(const Pickup &p)
{
    return successAnswer(pickupBlock(p));
}

QByteArray playbackAnswer(const Playback &p)
{
    return successAnswer(playbackBlock(p));
}

QByteArray paramSetCountAnswer(int count)
{
    return successAnswer(paramSetCountBlock(count));
}

QByteArray audioCompensationAnswer(const AudioCompensation &a)
{
    return successAnswer(audioCompensationBlock(a).left(kAudioCompensationAnswerSize));
}

QString rangeLabelText(int levels, int step)
{
    // The label spans from -step × (levels - 1) to 0. For example, 5 levels of step 3 give
    // "[-12,0]". A zero span prints "[0,0]" instead of "[-0,0]".
    const int r = step * (levels - 1);
    if (r != 0)
        return QStringLiteral("[-%1,0]").arg(r);
    return QStringLiteral("[%1,0]").arg(0);
}

// Accepts whole numbers from -128 to 127 in plain form, with no leading zeros, no plus sign and no
// "-0".
const char *const kGainPattern = "^(-128|0|-?([1-9]|[1-9][0-9]|1[01][0-9]|12[0-7]))$";

std::optional<int> gainFromText(const QString &text)
{
    static const QRegularExpression re(QString::fromLatin1(kGainPattern));
    const QRegularExpressionMatch m = re.match(text);
    // "$" also matches before a final newline: insist on the whole text.
    if (!m.hasMatch() || m.capturedLength(0) != text.size())
        return std::nullopt;
    // The match already limits the text to a range that fits in an int, so toInt cannot fail here.
    return text.toInt();
}

} // namespace cfg
