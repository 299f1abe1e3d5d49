// The frame receiver fed arbitrary bytes in arbitrary splits, as the console
// (length at least 12, stray bytes before the end byte skipped) and as the
// device (bare requests, strict end byte) take them.
//
// Input: one byte that seeds the split points, then the line bytes.
//
// Every frame delivered must have a right CRC and end byte and re-encode to
// the bytes it came from, apart from what the receiver is meant to skip
// (header flag bytes other than 0 and 1; stray bytes before the end byte on
// the console side). Feeding the bytes whole, byte by byte or in the derived
// pieces must give the same frames and the same counts.
#include "fuzzcheck.h"

#include "link/crc16.h"
#include "link/frame.h"

#include <QVector>

namespace {

struct Delivered {
    uchar flag = 0;
    uchar cmd = 0;
    uchar sub = 0;
    quint16 seq = 0;
    QByteArray extension;
    QByteArray payload;
    quint16 checksum = 0;
    qsizetype end = -1; // index of the end byte; only known when fed byte by byte

    bool sameFrame(const Delivered &o) const
    {
        return flag == o.flag && cmd == o.cmd && sub == o.sub && seq == o.seq && extension == o.extension
               && payload == o.payload && checksum == o.checksum;
    }
};

struct Run {
    QVector<Delivered> frames;
    quint64 accepted = 0, crcErrors = 0, dropped = 0;
    int state = 0;

    bool sameAs(const Run &o) const
    {
        if (frames.size() != o.frames.size() || accepted != o.accepted || crcErrors != o.crcErrors
            || dropped != o.dropped || state != o.state)
            return false;
        for (int i = 0; i < frames.size(); ++i) {
            if (!frames[i].sameFrame(o.frames[i]))
                return false;
        }
        return true;
    }
};

QByteArray bytesOf(const QVector<uchar> &v)
{
    return QByteArray(reinterpret_cast<const char *>(v.constData()), v.size());
}

// The frame's own bytes: start, length, flag, extension block, command,
// sequence, payload, checksum, end.
QByteArray encode(const Delivered &d, quint16 length)
{
    QByteArray checked;
    checked.append(char(frame::kStart));
    checked.append(char(length & 0xFF));
    checked.append(char(length >> 8));
    checked.append(char(d.flag));
    QByteArray wire = checked;
    wire.append(d.extension);
    const QByteArray rest = QByteArray() + char(d.cmd) + char(d.sub) + char(d.seq & 0xFF) + char(d.seq >> 8) + d.payload;
    checked.append(rest);
    wire.append(rest);
    const quint16 crc = crc16Modbus(checked);
    wire.append(char(crc & 0xFF));
    wire.append(char(crc >> 8));
    wire.append(char(frame::kEnd));
    return wire;
}

Delivered take(const ReceivedFrame &f, quint16 seq, int minLength)
{
    FUZZ_CHECK(f.parseState == 0);
    FUZZ_CHECK(f.headerFlag == 0 || f.headerFlag == 1);
    FUZZ_CHECK(int(f.frameLength) >= minLength);
    // The extension block ends only on its target value, which is 0.
    FUZZ_CHECK(f.extensionValue == 0);
    FUZZ_CHECK(f.headerFlag == 1 || f.extensionBytes.isEmpty());
    FUZZ_CHECK(f.payload.size() == int(f.frameLength) - frame::kOverhead);
    FUZZ_CHECK(f.payloadCount == f.payload.size());
    FUZZ_CHECK(seq == quint16(f.sequenceBytes[0] | (f.sequenceBytes[1] << 8)));
    FUZZ_CHECK(f.lengthBytes[0] == (f.frameLength & 0xFF) && f.lengthBytes[1] == (f.frameLength >> 8));

    Delivered d;
    d.flag = f.headerFlag;
    d.cmd = f.cmd;
    d.sub = f.subCmd;
    d.seq = seq;
    d.extension = bytesOf(f.extensionBytes);
    d.payload = bytesOf(f.payload);
    d.checksum = quint16(f.checksumBytes[0] | (f.checksumBytes[1] << 8));

    const QByteArray wire = encode(d, f.frameLength);
    // Right CRC: the one the frame's own bytes give.
    FUZZ_CHECK(uchar(wire.at(wire.size() - 3)) == f.checksumBytes[0]);
    FUZZ_CHECK(uchar(wire.at(wire.size() - 2)) == f.checksumBytes[1]);
    // A plain frame is exactly what the builder makes of its fields.
    if (d.flag == 0)
        FUZZ_CHECK(wire == frame::build(d.cmd, d.sub, d.seq, d.payload));
    return d;
}

bool matchesAt(const QByteArray &stream, qsizetype from, const char *bytes, qsizetype n)
{
    return from >= 0 && from + n <= stream.size() && std::equal(bytes, bytes + n, stream.constData() + from);
}

// The frame ending at stream[end] came from the line as: start and length,
// any header flag bytes other than 0 and 1, the flag onwards through the
// checksum, stray bytes other than the end byte (console only), the end byte.
bool cameFromLine(const QByteArray &stream, qsizetype end, const QByteArray &wire, bool strict)
{
    if (end < 0 || end >= stream.size() || uchar(stream.at(end)) != frame::kEnd)
        return false;
    const char *head = wire.constData();             // start, length
    const char *body = wire.constData() + 3;         // flag .. checksum
    const qsizetype bodyLength = wire.size() - 4;
    for (qsizetype junk = 0; junk <= end; ++junk) {
        if (junk > 0 && (strict || uchar(stream.at(end - junk)) == frame::kEnd))
            break;
        const qsizetype bodyStart = end - junk - bodyLength;
        if (!matchesAt(stream, bodyStart, body, bodyLength))
            continue;
        for (qsizetype skipped = 0; bodyStart - skipped - 3 >= 0; ++skipped) {
            if (skipped > 0) {
                const uchar b = uchar(stream.at(bodyStart - skipped));
                if (b == 0 || b == 1)
                    break;
            }
            if (matchesAt(stream, bodyStart - skipped - 3, head, 3))
                return true;
        }
    }
    return false;
}

Run feedBytewise(const QByteArray &stream, int minLength, FrameReceiver::EndByte mode)
{
    Run run;
    FrameReceiver rx(minLength, mode);
    qsizetype at = 0;
    rx.setHandler([&](const ReceivedFrame &f, quint16 seq) {
        Delivered d = take(f, seq, minLength);
        d.end = at;
        FUZZ_CHECK(cameFromLine(stream, at, encode(d, f.frameLength), mode == FrameReceiver::EndByte::Strict));
        run.frames.append(d);
    });
    for (at = 0; at < stream.size(); ++at)
        rx.feedByte(uchar(stream.at(at)));
    run.accepted = rx.acceptedCount();
    run.crcErrors = rx.crcErrorCount();
    run.dropped = rx.droppedCount();
    run.state = rx.state();
    FUZZ_CHECK(run.accepted == quint64(run.frames.size()));
    FUZZ_CHECK(run.state >= 0 && run.state <= 9);
    return run;
}

Run feedInPieces(const QByteArray &stream, int minLength, FrameReceiver::EndByte mode, uint32_t seed)
{
    Run run;
    FrameReceiver rx(minLength, mode);
    rx.setHandler([&](const ReceivedFrame &f, quint16 seq) { run.frames.append(take(f, seq, minLength)); });
    if (seed == 0) {
        rx.feed(stream);
    } else {
        // xorshift32: pieces of 0 to 63 bytes, sometimes one long piece.
        uint32_t x = seed * 2654435761u + 1;
        qsizetype at = 0;
        while (at < stream.size()) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            qsizetype n = (x & 0x100) ? qsizetype(x % 64) : qsizetype(x % 512);
            n = qMin(n, stream.size() - at);
            rx.feed(stream.constData() + at, n);
            at += n;
        }
    }
    run.accepted = rx.acceptedCount();
    run.crcErrors = rx.crcErrorCount();
    run.dropped = rx.droppedCount();
    run.state = rx.state();
    return run;
}

void checkSide(const QByteArray &stream, int minLength, FrameReceiver::EndByte mode, uint8_t seed)
{
    const Run bytewise = feedBytewise(stream, minLength, mode);
    FUZZ_CHECK(feedInPieces(stream, minLength, mode, 0).sameAs(bytewise));
    FUZZ_CHECK(feedInPieces(stream, minLength, mode, uint32_t(seed) + 1).sameAs(bytewise));
}

// A frame the builder makes is taken back exactly once and unchanged, also
// after whatever the stream left half received once the receiver is reset.
void checkBuilt(const QByteArray &stream, int minLength, FrameReceiver::EndByte mode)
{
    fuzz::Input in(reinterpret_cast<const uint8_t *>(stream.constData()), size_t(stream.size()));
    const uchar cmd = in.byte();
    const uchar sub = in.byte();
    const quint16 seq = in.u16();
    const QByteArray payload = in.bytes(in.byte());
    const QByteArray built = frame::build(cmd, sub, seq, payload);
    FUZZ_CHECK(built.size() == payload.size() + frame::kOverhead);
    FUZZ_CHECK(frame::sequenceOf(built) == seq);

    FrameReceiver rx(minLength, mode);
    QVector<Delivered> got;
    rx.setHandler([&](const ReceivedFrame &f, quint16 s) { got.append(take(f, s, minLength)); });
    rx.feed(stream);
    rx.reset();
    got.clear();
    rx.feed(built);
    if (built.size() < minLength) {
        FUZZ_CHECK(got.isEmpty());
        return;
    }
    FUZZ_CHECK(got.size() == 1);
    FUZZ_CHECK(got[0].flag == 0 && got[0].cmd == cmd && got[0].sub == sub && got[0].seq == seq);
    FUZZ_CHECK(got[0].payload == payload);
    FUZZ_CHECK(rx.state() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t seed = data[0];
    const QByteArray stream = fuzz::asBytes(data + 1, size - 1);
    // The console's receiver and the device's.
    checkSide(stream, 12, FrameReceiver::EndByte::SkipJunk, seed);
    checkSide(stream, frame::kOverhead, FrameReceiver::EndByte::Strict, seed);
    checkBuilt(stream, 12, FrameReceiver::EndByte::SkipJunk);
    checkBuilt(stream, frame::kOverhead, FrameReceiver::EndByte::Strict);
    return 0;
}
