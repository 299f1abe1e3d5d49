#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Faults the simulator can put on the line on purpose, so that the console's
// handling of lost, damaged and refused answers can be exercised and trained.
struct FaultPlan {
    // A late answer comes after the console has given up on it (its
    // response time is 3000 ms), when the next request may be on the line.
    static constexpr int kDefaultLateMs = 4000;

    struct ForcedResult {
        uchar cmd = 0;
        uchar subCmd = 0;
        uchar code = 0;
    };

    int dropEvery = 0;          // swallow every Nth answer
    int corruptCrcEvery = 0;    // damage the checksum of every Nth answer
    int wrongSequenceEvery = 0; // answer every Nth request with a wrong sequence number
    int garbageEvery = 0;       // put noise bytes on the line before every Nth answer
    int lateEvery = 0;          // hold every Nth answer back lateMs more
    int lateMs = kDefaultLateMs;
    int extraDelayMs = 0;       // hold every answer back this long
    int repeatEvery = 0;        // send every Nth answer twice, back to back
    QVector<ForcedResult> forced; // answer a command with a fixed result code

    // A command whose successful answers carry another number of data bytes
    // than they should: cut to the first `bytes`, or `bytes` zero bytes added.
    struct ResizedAnswer {
        uchar cmd = 0;
        uchar subCmd = 0;
        int bytes = 0;
    };
    QVector<ResizedAnswer> cut;
    QVector<ResizedAnswer> padded;

    bool any() const
    {
        return dropEvery || corruptCrcEvery || wrongSequenceEvery || garbageEvery || lateEvery || extraDelayMs
               || repeatEvery || !forced.isEmpty() || !cut.isEmpty() || !padded.isEmpty();
    }
};

// "G:S=CODE", each number decimal or 0x-hex, e.g. "2:0x11=0x06". nullopt for
// anything else, including numbers that do not fit a byte.
std::optional<FaultPlan::ForcedResult> parseForcedResult(const QString &text);
// "G:S=N" for --cut-answer and --pad-answer, G and S as above, N a decimal
// number of bytes up to 65535. nullopt for anything else.
std::optional<FaultPlan::ResizedAnswer> parseResizedAnswer(const QString &text);

// Applies the counting faults to answer frames in the order they are sent.
// Every answer counts, whether or not an earlier fault hit it.
class FaultInjector
{
public:
    explicit FaultInjector(const FaultPlan &plan, quint32 seed = 1);

    struct Outcome {
        QByteArray bytes;  // what goes on the line; empty when dropped
        QStringList notes; // what was done to the answer, for the trace
        int extraDelayMs = 0; // how much later than due it goes out
    };
    Outcome apply(const QByteArray &answerFrame);

    quint64 answers() const { return m_count; }

private:
    quint32 nextRandom();
    // The answer with the data bytes --cut-answer / --pad-answer give it.
    QByteArray resized(const QByteArray &answerFrame, QStringList *notes) const;

    FaultPlan m_plan;
    quint64 m_count = 0;
    quint32 m_random;
};

// Time the real line (256000 baud, 8 data bits, no parity, 2 stop bits: 11
// bits per byte) needs to carry `bytes` bytes, in microseconds.
constexpr qint64 kLineBaud = 256000;
constexpr qint64 kBitsPerByte = 11;
constexpr qint64 lineTimeUs(qint64 bytes)
{
    return (bytes * kBitsPerByte * 1000000 + kLineBaud - 1) / kLineBaud;
}
// The same in nanoseconds, for pacing: a byte is 42968.75 ns.
constexpr qint64 lineTimeNs(qint64 bytes)
{
    return (bytes * kBitsPerByte * 1000000000 + kLineBaud - 1) / kLineBaud;
}
