/*
 * Parses the fault options and applies a FaultPlan to each answer frame before it goes out.
 * FaultInjector numbers every answer passed to apply and tests each "every N" fault against that
 * number. Resizing rebuilds the frame first, then the sequence, checksum, noise, delay and repeat
 * faults act in that order on the result. A private xorshift generator makes the noise bytes the
 * same for the same seed.
 */
#include "faults.h"

#include "link/crc16.h"
#include "link/frame.h"

#include <QRegularExpression>

namespace {

std::optional<uchar> byteFrom(const QString &text)
{
    bool ok = false;
    const QString t = text.trimmed();
    // Decimal unless the text starts with 0x or 0X; a bare "0x" leaves nothing to parse and fails.
    const uint v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toUInt(&ok, 16)
                                                                          : t.toUInt(&ok, 10);
    if (!ok || v > 0xFF || t.isEmpty())
        return std::nullopt;
    return uchar(v);
}

bool hits(int every, quint64 count)
{
    // Hits on multiples of the count: with every = 3, the 3rd, 6th and 9th answers; 0 turns the
    // fault off.
    return every > 0 && count % quint64(every) == 0;
}

} // namespace

std::optional<FaultPlan::ForcedResult> parseForcedResult(const QString &text)
{
    // Three fields separated by ':' and '=', none containing either sign; byteFrom then checks
    // each one.
    static const QRegularExpression re(QStringLiteral("^([^:=]+):([^:=]+)=([^:=]+)$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const auto c = byteFrom(m.captured(1));
    const auto s = byteFrom(m.captured(2));
    const auto r = byteFrom(m.captured(3));
    if (!c || !s || !r)
        return std::nullopt;
    return FaultPlan::ForcedResult{*c, *s, *r};
}

std::optional<FaultPlan::ResizedAnswer> parseResizedAnswer(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^([^:=]+):([^:=]+)=([0-9]+)$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const auto c = byteFrom(m.captured(1));
    const auto s = byteFrom(m.captured(2));
    bool ok = false;
    const int n = m.captured(3).toInt(&ok);
    if (!c || !s || !ok || n > 0xFFFF)
        return std::nullopt;
    return FaultPlan::ResizedAnswer{*c, *s, n};
}

FaultInjector::FaultInjector(const FaultPlan &plan, quint32 seed)
    : m_plan(plan), m_random(seed ? seed : 1)
{
}

quint32 FaultInjector::nextRandom()
{
    // xorshift32: reproducible noise without touching any global generator.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    return m_random;
}

FaultInjector::Outcome FaultInjector::apply(const QByteArray &answerFrame)
{
    Outcome out;
    // Incremented first, so the first answer is number 1 and an N-based fault first hits the Nth
    // answer.
    ++m_count;
    if (hits(m_plan.dropEvery, m_count)) {
        out.notes << QStringLiteral("answer dropped");
        return out;
    }
    QByteArray f = resized(answerFrame, &out.notes);
    const int n = f.size();
    // The sequence sits at bytes 6 and 7, low byte first. The checksum over all but the last three
    // bytes is redone, so the frame stays valid and only the sequence is wrong.
    if (hits(m_plan.wrongSequenceEvery, m_count) && n >= frame::kOverhead) {
        // A well-formed frame that answers some other request.
        const quint16 seq = quint16(frame::sequenceOf(f) + 2);
        f[6] = char(seq & 0xFF);
        f[7] = char(seq >> 8);
        const quint16 crc = crc16Modbus(reinterpret_cast<const uchar *>(f.constData()), n - 3);
        f[n - 3] = char(crc & 0xFF);
        f[n - 2] = char(crc >> 8);
        out.notes << QStringLiteral("sequence number changed to %1").arg(seq);
    }
    // Runs after the sequence rewrite, so an answer hit by both still leaves with a damaged
    // checksum.
    if (hits(m_plan.corruptCrcEvery, m_count) && n >= frame::kOverhead) {
        f[n - 3] = char(uchar(f[n - 3]) ^ 0x5A);
        out.notes << QStringLiteral("checksum corrupted");
    }
    if (hits(m_plan.garbageEvery, m_count)) {
        // Noise without the start byte: the console must skip it and still
        // find the answer behind it.
        const int count = 1 + int(nextRandom() % 16);
        QByteArray noise;
        while (noise.size() < count) {
            const char b = char(nextRandom() & 0xFF);
            if (uchar(b) != frame::kStart)
                noise.append(b);
        }
        f.prepend(noise);
        out.notes << QStringLiteral("%1 noise bytes before the answer").arg(count);
    }
    if (hits(m_plan.lateEvery, m_count)) {
        out.extraDelayMs = m_plan.lateMs;
        out.notes << QStringLiteral("answer held back %1 ms").arg(m_plan.lateMs);
    }
    if (hits(m_plan.repeatEvery, m_count)) {
        f += QByteArray(f);
        out.notes << QStringLiteral("answer sent twice");
    }
    out.bytes = f;
    return out;
}

QByteArray FaultInjector::resized(const QByteArray &answerFrame, QStringList *notes) const
{
    // Byte 8 is the result code. The payload taken from it keeps that code as its first byte,
    // which is why the size tests below count one byte extra.
    if (answerFrame.size() < frame::kOverhead + 1 || answerFrame.at(8) != 0)
        return answerFrame; // only successful answers carry data
    const uchar c = uchar(answerFrame.at(4));
    const uchar s = uchar(answerFrame.at(5));
    QByteArray payload = answerFrame.mid(8, answerFrame.size() - frame::kOverhead);
    bool changed = false;
    for (const FaultPlan::ResizedAnswer &r : m_plan.cut) {
        if (r.cmd == c && r.subCmd == s && payload.size() - 1 > r.bytes) {
            payload.truncate(1 + r.bytes);
            notes->append(QStringLiteral("answer cut to %1 data bytes").arg(r.bytes));
            changed = true;
        }
    }
    for (const FaultPlan::ResizedAnswer &r : m_plan.padded) {
        if (r.cmd == c && r.subCmd == s && r.bytes > 0) {
            payload.append(QByteArray(r.bytes, '\0'));
            notes->append(QStringLiteral("%1 zero bytes added to the answer").arg(r.bytes));
            changed = true;
        }
    }
    // Rebuilt with the original command, subcommand and sequence, so the frame around the changed
    // payload stays well formed.
    return changed ? frame::build(c, s, frame::sequenceOf(answerFrame), payload) : answerFrame;
}
