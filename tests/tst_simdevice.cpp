// test-links: hasim hacore halink
// Conformance of the virtual hearing aid: every request goes in as a frame
// and every answer is taken apart by the console's own frame receiver, so the
// framing (echoed command, sequence + 1, checksum, end byte) is checked on
// each exchange as well as the payload.
#include "sim/device.h"

#include "core/eq_codec.h"
#include "core/nrnli_codec.h"
#include "core/wdrc_codec.h"
#include "core/file_header.h"
#include "core/transfer.h"
#include "link/commands.h"
#include "link/commandtable.h"
#include "link/crc16.h"
#include "link/frame.h"
#include "sim/crc32.h"

#include <QJsonDocument>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Checks a simulated hearing aid, VirtualHearingAid, against the console's framing and command
// table: each request is built with frame::build and each answer is parsed by the console's
// FrameReceiver. Console pairs one device with a sequence counter and records the first framing
// problem it sees. fresh() replaces the current Console before a test uses it, and cleanup() fails
// the test if that Console recorded a problem. Small helpers build little-endian words, hex bytes
// and mode and configuration bodies at fixed offsets. download() and readBack() drive the chunked
// transfers in 512-byte chunks. The tests cover framing, result codes, stored values, permissions,
// files, flash, forced results and saved state.
QByteArray hex(const char *s)
{
    // Blanks are removed before decoding, so the tests can write bytes as "01 02".
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

// Encodes v least significant byte first, so 0x1000 gives 00 10 00 00; every length, address and
// chunk index in these requests uses this layout.
QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

QByteArray floats(std::initializer_list<float> values)
{
    // Only cr is set on each channel, so the bytes come from the console's own CR codec rather
    // than from a float layout written out by hand.
    QVector<algo::WdrcChannel> ch;
    for (float v : values) {
        algo::WdrcChannel c;
        c.cr = v;
        ch.append(c);
    }
    return algo::buildWdrcCrPayload(ch);
}

QByteArray repeated(int n, uchar b)
{
    return QByteArray(n, char(b));
}

// The console's side of the line, talking to one device.
struct Console {
    // Each Console owns a fresh device built from the given options, so tests never share device
    // state.
    explicit Console(const VirtualHearingAid::Options &o = VirtualHearingAid::Options()) : dev(o) {}

    VirtualHearingAid dev;
    // Advanced before every request, never sent as it stands; the device must answer with this
    // value plus one.
    quint16 seq = frame::kFirstSequenceSeed;
    QString fault; // first framing problem seen; checked after every test

    // Answer payload (result code first); empty when nothing came back.
    QByteArray ask(uchar c, uchar s, const QByteArray &payload = QByteArray())
    {
        // The counter moves first, so the value sent and the value checked in the handler are the
        // same.
        seq = frame::nextSequence(seq);
        const QByteArray answer = dev.handleFrame(frame::build(c, s, seq, payload));
        // A receiver is made for each exchange, so bytes left over from one answer cannot be
        // mistaken for the next one.
        FrameReceiver rx; // responses carry a result code: at least 12 bytes
        int frames = 0;
        QByteArray got;
        // The handler records the payload and compares the echoed command, subcommand and
        // sequence; quint16(seq + 1) wraps, so a request sent with 0xFFFF must be answered with 0.
        rx.setHandler([&](const ReceivedFrame &f, quint16 rseq) {
            ++frames;
            got = QByteArray(reinterpret_cast<const char *>(f.payload.constData()), f.payload.size());
            // Only the first problem is kept, so the message in cleanup() names the exchange where
            // things first went wrong.
            if ((f.cmd != c || f.subCmd != s || rseq != quint16(seq + 1)) && fault.isEmpty())
                fault = QStringLiteral("answer to %1/%2 seq %3 came back as %4/%5 seq %6")
                            .arg(c).arg(s).arg(seq).arg(f.cmd).arg(f.subCmd).arg(rseq);
        });
        // frames and got are read right after this call, so only frames delivered while the whole
        // answer is fed are counted.
        rx.feed(answer);
        // Exactly one frame must come back; none, or two glued together, is recorded as a problem.
        if (frames != 1 && fault.isEmpty())
            fault = QStringLiteral("%1/%2 gave %3 frames").arg(c).arg(s).arg(frames);
        return got;
    }

    uchar result(uchar c, uchar s, const QByteArray &payload = QByteArray())
    {
        const QByteArray a = ask(c, s, payload);
        // 0xEE is what an empty answer turns into here; no test expects that code, so a missing
        // answer shows up as a mismatch.
        return a.isEmpty() ? 0xEE : uchar(a.at(0));
    }

    // Data of a read that must succeed.
    QByteArray read(uchar c, uchar s, const QByteArray &payload = QByteArray())
    {
        const QByteArray a = ask(c, s, payload);
        // A failed or empty read is recorded but still returns, with the result code dropped, so
        // the test goes on and cleanup() reports it.
        if ((a.isEmpty() || a.at(0) != 0) && fault.isEmpty())
            fault = QStringLiteral("read %1/%2 failed with %3").arg(c).arg(s).arg(QString::fromLatin1(a.toHex()));
        return a.mid(1);
    }

    // Everything the console can observe or the device keeps.
    QByteArray snapshot()
    {
        // Saved state plus the volume, mute and listening-mode reads, which the comparisons in the
        // refusal tests need besides the saved state; comparing two snapshots shows whether a
        // command left any trace.
        QByteArray s = QJsonDocument(dev.saveState()).toJson(QJsonDocument::Compact);
        s += read(cmd::Control, control::ReadVolume);
        s += read(cmd::Control, control::ReadMute);
        s += read(cmd::Control, control::ReadListeningMode);
        return s;
    }
};

using namespace cmd;

// Builds a download start: index byte, header, time stamp, then zeros up to 128 bytes. With a
// 64-byte header and the 14-character stamp the content is 79 bytes, so 49 zero bytes follow.
QByteArray downloadStart(uchar index, const QByteArray &header, const QByteArray &stamp = "20250102030405")
{
    QByteArray p;
    p.append(char(index));
    p.append(header);
    p.append(stamp);
    p.append(QByteArray(128 - p.size(), '\0'));
    return p;
}

QByteArray chunk(quint32 k, const QByteArray &body)
{
    // mid() clamps at the end of the body, so a chunk past the end carries a length of 0 and no
    // data.
    const QByteArray part = body.mid(int(k) * 512, 512);
    // Index and length come first; for a 1000-byte body, k = 1 gives 01 00 00 00 e8 01 00 00
    // followed by the last 488 bytes.
    return u32(k) + u32(quint32(part.size())) + part;
}

// A mode body as the console builds it: sections at fixed offsets.
QByteArray modeBody(int channels, int gainBase, int nr, int nliLeft, int nliRight, int eq)
{
    // Per channel: gain gainBase plus k % 5, CT 50 + k, MPO 110 and CR from 1.5 to about 2.4, all
    // values the device accepts.
    QVector<algo::WdrcChannel> ch(channels);
    for (int k = 0; k < channels; ++k) {
        ch[k].gain = gainBase + k % 5;
        ch[k].ct = 50 + k;
        ch[k].mpo = 110;
        ch[k].cr = 1.5f + 0.1f * float(k % 10);
    }
    // A mode body is 1024 bytes, two download chunks; anything not written below stays zero.
    QByteArray body(1024, '\0');
    // The 232-byte WDRC block sits at the start: 32 gain bytes, 32 CT bytes, 32 MPO bytes, 32
    // four-byte CR values from offset 96, then the times.
    body.replace(0, 232, algo::buildWdrcAllBlock(ch, algo::WdrcTimes{20, 300}));
    // Byte 511 states the channel count; other tests set it to 0 for a file that states none, or
    // to 16 to mismatch an 8-channel device.
    body[511] = char(channels == 32 ? 32 : channels);
    // NR sits at offset 512, the three NLI bytes at 576 and the 64 EQ bands at 640.
    body.replace(512, 8, algo::buildNrPayload(nr));
    body.replace(576, 3, algo::buildNliPayload(nliLeft, nliRight));
    body.replace(640, 64, algo::buildEqPayload(QVector<int>(64, eq)));
    return body;
}

QByteArray configBody(const QByteArray &volume, const QByteArray &pickup, uchar count,
                      const QByteArray &audio)
{
    // A configuration body is one 512-byte chunk: volume bytes at 0, pickup at 6, playback at 10,
    // component models at 12, parameter-set count at 332 and audio compensation at 333.
    QByteArray body(512, '\0');
    // The six volume bytes are read back as the volume operation (byte 0), the key settings (bytes
    // 1 to 3) and the knob (bytes 4 and 5).
    body.replace(0, 6, volume);
    body.replace(6, 4, pickup);
    body.replace(10, 2, hex("f6 05"));
    QByteArray models(320, '\0');
    models.replace(0, 6, "MIC-A1");
    models.replace(80, 6, "MIC-A2");
    // A byte between the two model names, so the read-back compares more than the names.
    models[16] = char(0x42);
    body.replace(12, 320, models);
    body[332] = char(count);
    // audio is padded to 16 bytes; the tests pass three.
    body.replace(333, 16, audio + QByteArray(16 - audio.size(), '\0'));
    return body;
}

} // namespace

// Lets Options be a QTest data column in refusedRequests.
Q_DECLARE_METATYPE(VirtualHearingAid::Options)

class TestSimDevice : public QObject
{
    Q_OBJECT

    std::unique_ptr<Console> c;

    // Replaces the current console; cleanup() checks only the console held when the test ends.
    Console &fresh(const VirtualHearingAid::Options &o = VirtualHearingAid::Options())
    {
        c = std::make_unique<Console>(o);
        return *c;
    }

    static VirtualHearingAid::Options withChannels(int n, bool oldFirmware = false)
    {
        VirtualHearingAid::Options o;
        o.channels = n;
        o.oldFirmware = oldFirmware;
        return o;
    }

    // Downloads a whole file, checking each answer; returns the first non-zero code.
    uchar download(Console &con, uchar startSub, uchar dataSub, uchar index, const QByteArray &header,
                   const QByteArray &body, const QByteArray &stamp = "20250102030405")
    {
        // The first non-zero code ends the transfer, so the caller sees where a download failed.
        uchar r = con.result(Update, startSub, downloadStart(index, header, stamp));
        if (r != 0)
            return r;
        // Rounds up to whole chunks: 1024 bytes give 2, a 10000-byte image gives 20 (19 of 512 and
        // a last one of 272).
        const int chunks = (body.size() + 511) / 512;
        for (int k = 0; k < chunks; ++k) {
            r = con.result(Update, dataSub, chunk(quint32(k), body));
            if (r != 0)
                return r;
        }
        return 0;
    }

    // Header + body reassembled the way the console's read-back writes its file.
    QByteArray readBack(Console &con, uchar startSub, uchar dataSub, uchar index)
    {
        // The start answer is the 64-byte header followed by the 14-byte time stamp.
        const QByteArray start = con.read(Update, startSub, QByteArray(1, char(index)));
        if (start.size() != 64 + 14)
            return QByteArray("bad start answer: ") + start.toHex();
        const QByteArray header = start.left(64);
        // The body length comes from the header itself, as the console's read-back would take it.
        const quint32 total = filehead::bodyLength(header);
        QByteArray file = header;
        // Asks for full chunks and a shorter last one: a 1000-byte body is read as 512 then 488
        // bytes.
        for (quint32 k = 0; k * 512 < total; ++k) {
            const quint32 len = qMin<quint32>(512, total - k * 512);
            file += con.read(Update, dataSub, u32(k) + u32(len));
        }
        return file;
    }

private slots:
    // Runs after each test function, so a framing problem fails the test it happened in; reset()
    // drops the console before the next test.
    void cleanup()
    {
        if (c)
            QVERIFY2(c->fault.isEmpty(), qPrintable(c->fault));
        c.reset();
    }

    // --- framing ---------------------------------------------------------------

    // The device answers every reading command with the length the console's
    // command table gives, for every channel count: both sides take their
    // lengths from that one table, so this holds the table to the layouts
    // the device's codecs really build.
    void readAnswersHaveTheTableLengths_data()
    {
        // Rows cover the smallest, an odd, the default and the largest channel count.
        QTest::addColumn<int>("channels");
        for (int n : {4, 9, 16, 32})
            QTest::newRow(qPrintable(QStringLiteral("%1 channels").arg(n))) << n;
    }
    void readAnswersHaveTheTableLengths()
    {
        QFETCH(int, channels);
        Console &con = fresh(withChannels(channels));
        // Something stored to read back, in the configuration and the first mode.
        const QByteArray config = configBody(hex("01 06 03 01 96 01"), hex("fb 10 02 0e"), 3, hex("18 0c 01"));
        QCOMPARE(download(con, update::ConfigFileStart, update::ConfigFileData, 0,
                          filehead::build(filehead::KindConfig, "ABC1234", "1.02.03", config), config),
                 uchar(0));
        const QByteArray mode = modeBody(channels, 30, -4, 10, -7, -3);
        QCOMPARE(download(con, update::ModeFileStart, update::ModeFileData, 0,
                          filehead::build(filehead::KindMode, "ABC1234", "1.02.03", mode), mode),
                 uchar(0));

        // Walks the console's whole command table and skips every command the table does not mark
        // as a read.
        for (const cmdtable::Command &c : cmdtable::all()) {
            if (!c.reads)
                continue;
            QByteArray request;
            // Group in the high byte and subcommand in the low byte gives one case value per
            // command.
            switch (c.subCmd | c.group << 8) {
            case update::ConfigReadBackData | Update << 8:
                // Read-back data is refused without a start for the same slot, so the start is
                // issued first; chunk 0 of 100 bytes lies inside the 512-byte configuration body.
                con.read(Update, update::ConfigReadBackStart, QByteArray(1, '\0'));
                request = u32(0) + u32(100);
                break;
            case update::ModeReadBackData | Update << 8:
                // The mode body is 1024 bytes, so chunk 1 is a full 512 bytes.
                con.read(Update, update::ModeReadBackStart, QByteArray(1, '\0'));
                request = u32(1) + u32(512);
                break;
            case update::FlashRead | Update << 8:
            case update::FlashVerify | Update << 8:
                // 37 bytes from 0x1000 lie well inside the chip.
                request = u32(0x1000) + u32(37);
                break;
            default:
                // Reads that name what they read take its first (number 0).
                request = QByteArray(c.request.rule == cmdtable::Length::Rule::Fixed ? c.request.bytes : 0, '\0');
            }
            // The request is checked against the table before the answer is measured.
            QVERIFY2(cmdtable::requestLengthOk(c, request, channels), c.name);
            const QByteArray data = con.read(c.group, c.subCmd, request);
            QVERIFY2(con.fault.isEmpty(), qPrintable(con.fault));
            // The expected answer length comes from the same table, computed for this request and
            // channel count.
            const int layout = cmdtable::answerBytes(c, request, channels);
            QVERIFY2(data.size() == layout, qPrintable(QStringLiteral("%1: %2 bytes, the table says %3")
                                                           .arg(QLatin1String(c.name))
                                                           .arg(data.size())
                                                           .arg(layout)));
        }
    }

    void lineLevelFraming_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<int>>("answeredSequences");

        // Sent with sequences 0 and 2, these are answered with 1 and 3.
        const QByteArray a = frame::build(Control, control::ReadVolume, 0, QByteArray());
        const QByteArray b = frame::build(Control, control::ReadMute, 2, QByteArray());
        QByteArray badCrc = a;
        // One bit flipped, so the checksum no longer matches and the frame must be dropped.
        badCrc[8] = char(badCrc[8] ^ 0x01);
        QByteArray badEnd = a;
        // The last byte is changed, so the frame has no valid end byte.
        badEnd[badEnd.size() - 1] = 0x24;
        // Its length field is below 11, so the receiver must drop it.
        const QByteArray tooShort = hex("2a 0a 00 00 01 03 00 00");

        QTest::newRow("one request") << QList<QByteArray>{a} << QList<int>{1};
        // Splits fall inside the frame, so the device must keep partial input between calls.
        QTest::newRow("split in three") << QList<QByteArray>{a.left(2), a.mid(2, 5), a.mid(7)} << QList<int>{1};
        // Two frames in one read must give two answers in order.
        QTest::newRow("two in one read") << QList<QByteArray>{a + b} << QList<int>{1, 3};
        QTest::newRow("noise before") << QList<QByteArray>{hex("00 ff 23 11") + a} << QList<int>{1};
        // The damaged frame is dropped and the good one after it is answered.
        QTest::newRow("bad checksum, then good") << QList<QByteArray>{badCrc, b} << QList<int>{3};
        // The good frame that follows must not make the device answer the damaged one.
        QTest::newRow("bad end byte is not answered late") << QList<QByteArray>{badEnd, b} << QList<int>{3};
        // The byte where the end should be is the first byte of b, and b must still be found.
        QTest::newRow("bad end byte followed directly by a frame")
            << QList<QByteArray>{badEnd.left(badEnd.size() - 1) + b} << QList<int>{3};
        QTest::newRow("length below 11 dropped, next found") << QList<QByteArray>{tooShort + b} << QList<int>{3};
        // The answer sequence is the request's plus one, here 0xFFFE giving 0xFFFF.
        QTest::newRow("sequence wraps to 0xFFFF")
            << QList<QByteArray>{frame::build(Control, control::ReadVolume, 0xFFFE, QByteArray())}
            << QList<int>{0xFFFF};
    }
    void lineLevelFraming()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<int>, answeredSequences);
        // Works on the device directly, without Console, so incomplete and damaged input can be
        // sent.
        VirtualHearingAid dev;
        QList<int> seen;
        for (const QByteArray &ch : chunks) {
            for (const VirtualHearingAid::Exchange &e : dev.feed(ch)) {
                // Each answer carries the request's sequence plus one.
                QCOMPARE(frame::sequenceOf(e.frame), quint16(e.sequence + 1));
                // CRC-16/MODBUS over everything but the last three bytes, stored low byte first
                // before the end byte.
                QCOMPARE(crc16Modbus(e.frame.left(e.frame.size() - 3)),
                         quint16(uchar(e.frame.at(e.frame.size() - 3)) | uchar(e.frame.at(e.frame.size() - 2)) << 8));
                QCOMPARE(uchar(e.frame.back()), frame::kEnd);
                seen << frame::sequenceOf(e.frame);
            }
        }
        // The answered sequences, in order, show which frames were answered and which were
        // dropped.
        QCOMPARE(seen, answeredSequences);
    }

    // --- codes that do not depend on the command's meaning ---------------------------

    void refusedRequests_data()
    {
        QTest::addColumn<VirtualHearingAid::Options>("options");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("sub");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("expected");

        const auto def = withChannels(16);
        const auto four = withChannels(4);
        // 0x05: not a command of this device
        QTest::newRow("unknown group") << def << 4 << 0 << QByteArray() << 0x05;
        QTest::newRow("unknown control subcommand") << def << 1 << 0x02 << hex("01") << 0x05;
        QTest::newRow("unknown flash subcommand") << def << 3 << 0x26 << QByteArray() << 0x05;
        // With old firmware the audio compensation commands are treated as unknown, not as wrong
        // in length.
        QTest::newRow("audio compensation write, old firmware") << withChannels(16, true) << 0 << 0x24 << QByteArray(16, '\0') << 0x05;
        QTest::newRow("audio compensation read, old firmware") << withChannels(16, true) << 0 << 0x25 << QByteArray() << 0x05;
        // 0x08: payload of the wrong length
        QTest::newRow("read with a payload") << def << 1 << 0x03 << hex("00") << 0x08;
        QTest::newRow("volume-key settings 7 bytes") << def << 0 << 0x02 << hex("08 02 00 00 00 00 00") << 0x08;
        QTest::newRow("device models 319 bytes") << def << 0 << 0x20 << QByteArray(319, '\0') << 0x08;
        // Answers are checked against the device's channel count: a 4-channel device takes 4 CT
        // bytes, so 16 is wrong.
        QTest::newRow("CT for 16 channels on a 4-channel device") << four << 2 << 0x12 << repeated(16, 60) << 0x08;
        // CR takes four bytes per channel, 16 for four channels; 15 is refused.
        QTest::newRow("CR one byte short") << four << 2 << 0x14 << floats({2, 2, 2, 2}).chopped(1) << 0x08;
        QTest::newRow("WDRC block 231 bytes") << def << 2 << 0x10 << QByteArray(231, '\0') << 0x08;
        QTest::newRow("EQ 65 bands") << def << 2 << 0x30 << QByteArray(65, '\0') << 0x08;
        QTest::newRow("EQ empty") << def << 2 << 0x30 << QByteArray() << 0x08;
        QTest::newRow("NLI 2 bytes") << def << 2 << 0x22 << hex("00 01") << 0x08;
        QTest::newRow("password without level") << def << 3 << 0x00 << QByteArray("Abcd1234") << 0x08;
        QTest::newRow("download start 127 bytes") << def << 3 << 0x18 << QByteArray(127, '\0') << 0x08;
        // The length field must match the bytes that follow: 4 stated, 3 sent.
        QTest::newRow("flash write: length says 4, 3 sent") << def << 3 << 0x21 << (u32(0) + u32(4) + hex("01 02 03")) << 0x08;
        QTest::newRow("download data: length says 512, 511 sent") << def << 3 << 0x19 << (u32(0) + u32(512) + QByteArray(511, '\0')) << 0x08;
        // 0x06: values the console's editors cannot produce
        QTest::newRow("gain 61") << four << 2 << 0x16 << hex("1e 1e 3d 1e") << 0x06;
        // CT accepts 40 to 120: 39 and 121 are refused, while 0x28 (40) and 0x78 (120) are taken
        // in writeThenRead.
        QTest::newRow("CT 39") << four << 2 << 0x12 << hex("27 3c 3c 3c") << 0x06;
        QTest::newRow("CT 121") << four << 2 << 0x12 << hex("3c 3c 3c 79") << 0x06;
        // MPO accepts 70 to 140: 69 and 141 are refused, 0x46 (70) and 0x8c (140) are taken.
        QTest::newRow("MPO 69") << four << 2 << 0x18 << hex("45 64 64 64") << 0x06;
        QTest::newRow("MPO 141") << four << 2 << 0x18 << hex("64 64 64 8d") << 0x06;
        // CR accepts 1 to 4: 0.9 and 4.1 are refused, and NaN, which fails every comparison, must
        // be refused as well.
        QTest::newRow("CR 0.9") << four << 2 << 0x14 << floats({1, 0.9f, 1, 1}) << 0x06;
        QTest::newRow("CR 4.1") << four << 2 << 0x14 << floats({1, 1, 1, 4.1f}) << 0x06;
        QTest::newRow("CR NaN") << four << 2 << 0x14 << floats({1, 1, std::nanf(""), 1}) << 0x06;
        // Two words, attack then release; 65535 ms is taken in writeThenRead, one more is refused.
        QTest::newRow("release 65536 ms") << def << 2 << 0x1a << (u32(10) + u32(65536)) << 0x06;
        // NR accepts -30 to 0.
        QTest::newRow("NR -31") << def << 2 << 0x20 << algo::buildNrPayload(-31) << 0x06;
        QTest::newRow("NR +1") << def << 2 << 0x20 << algo::buildNrPayload(1) << 0x06;
        // EQ bands accept -20 to 0: 0xeb in the second band is -21, while 0xec (-20) is taken in
        // writeThenRead.
        QTest::newRow("EQ -21") << def << 2 << 0x30 << hex("00 eb") << 0x06;
        QTest::newRow("EQ +1") << def << 2 << 0x30 << hex("01") << 0x06;
        QTest::newRow("listening mode 4") << def << 1 << 0x13 << hex("04") << 0x06;
        QTest::newRow("parameter set 4") << def << 1 << 0x11 << hex("04") << 0x06;
        // Bits 0 and 1 name the two ears; any other bit is refused.
        QTest::newRow("mute mask with bit 2") << def << 1 << 0x04 << hex("04") << 0x06;
        QTest::newRow("volume step, no ear") << def << 1 << 0x00 << hex("00") << 0x06;
        QTest::newRow("volume step, bit 2") << def << 1 << 0x01 << hex("05") << 0x06;
        // Up to 32 volume levels are taken, 0x21 is 33.
        QTest::newRow("33 volume levels") << def << 0 << 0x02 << hex("21 02 00 00 00 00 00 00") << 0x06;
        // The step must be 1 to 16: 0 and 17 are refused, 0x10 is taken.
        QTest::newRow("step 0") << def << 0 << 0x02 << hex("08 00 00 00 00 00 00 00") << 0x06;
        QTest::newRow("step 17") << def << 0 << 0x02 << hex("08 11 00 00 00 00 00 00") << 0x06;
        // The wrap-around flag takes only 0 or 1.
        QTest::newRow("wrap-around index 2") << def << 0 << 0x02 << hex("08 02 02 00 00 00 00 00") << 0x06;
        QTest::newRow("knob direction 2") << def << 0 << 0x04 << hex("c8 02 00 00 00 00 00 00") << 0x06;
        QTest::newRow("volume operation 2") << def << 0 << 0x00 << hex("02") << 0x06;
        // Parameter-set counts run from 1 to 4.
        QTest::newRow("parameter-set count 0") << def << 0 << 0x22 << hex("00") << 0x06;
        QTest::newRow("parameter-set count 5") << def << 0 << 0x22 << hex("05") << 0x06;
        QTest::newRow("pre-gain 7 dB") << def << 0 << 0x24 << (hex("07 00 00") + QByteArray(13, '\0')) << 0x06;
        QTest::newRow("low cut 2") << def << 0 << 0x24 << (hex("00 00 02") + QByteArray(13, '\0')) << 0x06;
        QTest::newRow("tone 19 Hz") << def << 1 << 0x20 << hex("3c 13 00 f4 01 c8 00 03") << 0x06;
        QTest::newRow("tone 141 dB") << def << 1 << 0x20 << hex("8d e8 03 f4 01 c8 00 03") << 0x06;
        QTest::newRow("tone beep longer than period") << def << 1 << 0x20 << hex("3c e8 03 c7 00 c8 00 03") << 0x06;
        // Password levels are 0 and 1 only.
        QTest::newRow("password level 2") << def << 3 << 0x03 << (QByteArray("Abcd1234") + char(2)) << 0x06;
        QTest::newRow("password with a blank") << def << 3 << 0x03 << (QByteArray("Abcd 234") + char(0)) << 0x06;
        QTest::newRow("firmware header query 1") << def << 3 << 0x11 << hex("01") << 0x06;
        QTest::newRow("mode read-back index 4") << def << 3 << 0x1a << hex("04") << 0x06;
        QTest::newRow("config read-back index 1") << def << 3 << 0x16 << hex("01") << 0x06;
        QTest::newRow("erase type 3") << def << 3 << 0x20 << hex("03 00 00 00 00") << 0x06;
        // 0x1000000 is one past the last byte of the 16 MiB chip, whose last address 0xFFFFFF is
        // used in flashWriteReadVerify.
        QTest::newRow("sector erase past the end") << def << 3 << 0x20 << (hex("02") + u32(0x1000000)) << 0x06;
        // A flash read returns at most 512 bytes.
        QTest::newRow("flash read 513 bytes") << def << 3 << 0x22 << (u32(0) + u32(513)) << 0x06;
        QTest::newRow("flash read past the end") << def << 3 << 0x22 << (u32(0xFFFFFF) + u32(2)) << 0x06;
        // 0xFFFFFFFF + 2 overflows 32 bits to 1, and the request must still be refused.
        QTest::newRow("flash read, address wraps 32 bits") << def << 3 << 0x22 << (u32(0xFFFFFFFF) + u32(2)) << 0x06;
        QTest::newRow("flash write 0 bytes") << def << 3 << 0x21 << (u32(0) + u32(0)) << 0x06;
        QTest::newRow("verify 0 bytes") << def << 3 << 0x24 << (u32(0) + u32(0)) << 0x06;
        // Two bytes copied to 0xFFFFFF would end one byte past the chip.
        QTest::newRow("copy onto the end") << def << 3 << 0x25 << (u32(0) + u32(0xFFFFFF) + u32(2)) << 0x06;
        QTest::newRow("write protection 2") << def << 3 << 0x23 << hex("02") << 0x06;
        // Data without an open transfer is refused rather than stored.
        QTest::newRow("download data without a start") << def << 3 << 0x15 << chunk(0, QByteArray(512, '\0')) << 0x06;
        QTest::newRow("read-back data without a start") << def << 3 << 0x17 << (u32(0) + u32(512)) << 0x06;
        // A firmware header announcing no body is no firmware: the running one stays.
        QTest::newRow("firmware start announcing 0 bytes")
            << def << 3 << 0x12
            << xfer::downloadStartPayload(0, filehead::build(filehead::KindFirmware, "FW00001", "1.00.00", QByteArray()),
                                          QDateTime(QDate(2026, 1, 1), QTime(0, 0)))
            << 0x06;
    }
    void refusedRequests()
    {
        QFETCH(VirtualHearingAid::Options, options);
        QFETCH(int, group);
        QFETCH(int, sub);
        QFETCH(QByteArray, payload);
        QFETCH(int, expected);
        Console &con = fresh(options);
        // Taken before the request, so the comparison below shows the refusal changed nothing.
        const QByteArray before = con.snapshot();
        const QByteArray answer = con.ask(uchar(group), uchar(sub), payload);
        QCOMPARE(answer.toHex(), QByteArray(1, char(expected)).toHex()); // the code and nothing else
        QCOMPARE(con.snapshot(), before);
    }

    // --- values kept between commands ------------------------------------------------

    void writeThenRead_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("writeSub");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("readSub");
        QTest::addColumn<QByteArray>("readData");

        QTest::newRow("volume operation: knob") << 16 << 0 << 0x00 << hex("00") << 0x01 << hex("00");
        QTest::newRow("volume keys: 32 levels, step 16, wrap") << 16 << 0 << 0x02 << hex("20 10 01 00 00 00 00 00") << 0x03 << hex("20 10 01");
        QTest::newRow("knob: 200, counter-clockwise") << 16 << 0 << 0x04 << hex("c8 01 00 00 00 00 00 00") << 0x05 << hex("c8 01");
        QTest::newRow("pickup -3 12 0 -128") << 16 << 0 << 0x14 << hex("fd 0c 00 80") << 0x15 << hex("fd 0c 00 80");
        QTest::newRow("playback -10 5") << 16 << 0 << 0x16 << hex("f6 05") << 0x17 << hex("f6 05");
        // 320 bytes: a name padded to 16, then 64 bytes of 7 and 240 bytes of 0x33, so every part
        // is checked to come back as stored.
        const QByteArray models = QByteArray("MIC-L") + QByteArray(11, '\0') + repeated(64, 7) + QByteArray(240, '\x33');
        QTest::newRow("component models") << 16 << 0 << 0x20 << models << 0x21 << models;
        QTest::newRow("parameter-set count 2") << 16 << 0 << 0x22 << hex("02") << 0x23 << hex("02");
        QTest::newRow("audio compensation 18/0/on") << 16 << 0 << 0x24 << (hex("12 00 01") + QByteArray(13, '\0')) << 0x25 << hex("12 00 01");
        QTest::newRow("mute both") << 16 << 1 << 0x04 << hex("03") << 0x05 << hex("03");
        QTest::newRow("parameter set 3") << 16 << 1 << 0x11 << hex("03") << 0x12 << hex("03");
        QTest::newRow("listening mode 3") << 16 << 1 << 0x13 << hex("03") << 0x14 << hex("03");
        QTest::newRow("stage bytes stored as sent") << 16 << 1 << 0x15 << hex("fd e5") << 0x16 << hex("fd e5");
        QTest::newRow("CT, 4 channels") << 4 << 2 << 0x12 << hex("28 3c 50 78") << 0x13 << hex("28 3c 50 78");
        QTest::newRow("gain, 8 channels") << 8 << 2 << 0x16 << hex("00 01 02 03 3a 3b 3c 1e") << 0x17 << hex("00 01 02 03 3a 3b 3c 1e");
        QTest::newRow("MPO, 4 channels") << 4 << 2 << 0x18 << hex("46 64 8c 78") << 0x19 << hex("46 64 8c 78");
        QTest::newRow("CR 2.5 and friends") << 4 << 2 << 0x14 << floats({1, 2.5f, 3.9f, 4}) << 0x15 << floats({1, 2.5f, 3.9f, 4});
        QTest::newRow("times 1000/65535") << 16 << 2 << 0x1a << (u32(1000) + u32(65535)) << 0x1b << (u32(1000) + u32(65535));
        // The write carries eight bytes but only the first is the value: 0xf4 is -12.
        QTest::newRow("NR -12, reserved bytes ignored") << 16 << 2 << 0x20 << hex("f4 01 02 03 04 05 06 07") << 0x21 << hex("f4");
        // Bands not sent read as zero on a fresh device.
        QTest::newRow("EQ, 4 bands of 64") << 16 << 2 << 0x30 << hex("f4 ec 00 ff") << 0x31 << (hex("f4 ec 00 ff") + QByteArray(60, '\0'));
    }
    void writeThenRead()
    {
        QFETCH(int, channels);
        QFETCH(int, group);
        QFETCH(int, writeSub);
        QFETCH(QByteArray, payload);
        QFETCH(int, readSub);
        QFETCH(QByteArray, readData);
        Console &con = fresh(withChannels(channels));
        QCOMPARE(con.result(uchar(group), uchar(writeSub), payload), uchar(0));
        QCOMPARE(con.read(uchar(group), uchar(readSub)).toHex(), readData.toHex());
        // Still there after unrelated traffic.
        con.read(Control, control::ReadVolume);
        con.read(Algorithm, algo::ReadChannelCount);
        QCOMPARE(con.read(uchar(group), uchar(readSub)).toHex(), readData.toHex());
    }

    void channelCount_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("answered");
        // Channel counts the device answers as they are.
        for (int n : {4, 8, 9, 12, 16, 24})
            QTest::addRow("%d channels", n) << n << n;
        // A 32-channel device reports 0, while its separate reads still carry 32 channels.
        QTest::newRow("32 channels answer 0") << 32 << 0;
    }
    void channelCount()
    {
        QFETCH(int, channels);
        QFETCH(int, answered);
        Console &con = fresh(withChannels(channels));
        QCOMPARE(con.read(Algorithm, algo::ReadChannelCount), QByteArray(1, char(answered)));
        // The separate reads carry exactly the channels in use.
        QCOMPARE(con.read(Algorithm, algo::ReadWdrcGain).size(), channels);
        QCOMPARE(con.read(Algorithm, algo::ReadWdrcCr).size(), 4 * channels);
    }

    void wdrcBlockAndSeparateViewsAgree_data()
    {
        QTest::addColumn<int>("channels");
        QTest::newRow("4") << 4;
        QTest::newRow("9") << 9;
        QTest::newRow("32") << 32;
    }
    void wdrcBlockAndSeparateViewsAgree()
    {
        QFETCH(int, channels);
        Console &con = fresh(withChannels(channels));
        QVector<algo::WdrcChannel> ch(channels);
        // For 32 channels gain runs 60 down to 29, CT 40 to 102 and MPO 140 down to 109, all in
        // range; k % 31 keeps CR from 1.0 up to about 4.0, with k = 31 back at 1.0.
        for (int k = 0; k < channels; ++k)
            ch[k] = algo::WdrcChannel{60 - k, 40 + 2 * k, 1.0f + 0.1f * float(k % 31), 140 - k};
        // Whatever the console puts into the unused channels is not looked at.
        QByteArray block = algo::buildWdrcAllBlock(ch, algo::WdrcTimes{5, 2000});
        // Gain bytes of unused channels are set to 99, above the gain limit of 60, to show they
        // are neither checked nor stored.
        for (int k = channels; k < 32; ++k)
            block[k] = char(99);
        QCOMPARE(con.result(Algorithm, algo::WriteWdrcAll, block), uchar(0));

        const QByteArray all = con.read(Algorithm, algo::ReadWdrcAll);
        // The block reads back as if the unused channels had been sent as zero.
        QCOMPARE(all.toHex(), algo::buildWdrcAllBlock(ch, algo::WdrcTimes{5, 2000}).toHex());
        QCOMPARE(con.read(Algorithm, algo::ReadWdrcGain), algo::buildWdrcGainPayload(ch));
        QCOMPARE(con.read(Algorithm, algo::ReadWdrcCt), algo::buildWdrcCtPayload(ch));
        QCOMPARE(con.read(Algorithm, algo::ReadWdrcMpo), algo::buildWdrcMpoPayload(ch));
        QCOMPARE(con.read(Algorithm, algo::ReadWdrcCr), algo::buildWdrcCrPayload(ch));
        QCOMPARE(con.read(Algorithm, algo::ReadWdrcTimes), u32(5) + u32(2000));

        // A separate write shows in the block.
        QByteArray gains(channels, char(12));
        QCOMPARE(con.result(Algorithm, algo::WriteWdrcGain, gains), uchar(0));
        // The first 32 bytes of the block are the gain row: the new gains, then zeros for unused
        // channels.
        QCOMPARE(con.read(Algorithm, algo::ReadWdrcAll).left(32), gains + QByteArray(32 - channels, '\0'));
    }

    void parameterSetsHoldTheirOwnValues()
    {
        Console &con = fresh(withChannels(4));
        const QByteArray gains[2] = {hex("0a 0b 0c 0d"), hex("28 29 2a 2b")};
        const int nr[2] = {-3, -25};
        const QByteArray eq[2] = {hex("ff fe"), hex("ec")};
        // Sets 0 and 1 get different gains, NR, NLI and EQ, each written after selecting its set.
        for (int s = 0; s < 2; ++s) {
            QCOMPARE(con.result(Control, control::SelectParamSet, QByteArray(1, char(s))), uchar(0));
            QCOMPARE(con.result(Algorithm, algo::WriteWdrcGain, gains[s]), uchar(0));
            QCOMPARE(con.result(Algorithm, algo::WriteNr, algo::buildNrPayload(nr[s])), uchar(0));
            QCOMPARE(con.result(Algorithm, algo::WriteNli, algo::buildNliPayload(s, -s)), uchar(0));
            QCOMPARE(con.result(Algorithm, algo::WriteEq, eq[s]), uchar(0));
        }
        // Going back to set 0 after set 1 shows that writing set 1 did not overwrite set 0.
        for (int s : {0, 1, 0}) {
            QCOMPARE(con.result(Control, control::SelectParamSet, QByteArray(1, char(s))), uchar(0));
            QCOMPARE(con.read(Control, control::ReadParamSet), QByteArray(1, char(s)));
            QCOMPARE(con.read(Algorithm, algo::ReadWdrcGain), gains[s]);
            QCOMPARE(con.read(Algorithm, algo::ReadNr), QByteArray(1, char(nr[s])));
            // Byte 0 of the NLI answer is the measured level, which moves; only the two
            // calibration bytes are compared.
            QCOMPARE(con.read(Algorithm, algo::ReadNli).mid(1), algo::buildNliPayload(s, -s).mid(1));
            QCOMPARE(con.read(Algorithm, algo::ReadEq).left(eq[s].size()), eq[s]);
        }
        // Fewer sets: the active one moves into range and set 3 cannot be chosen.
        QCOMPARE(con.result(Control, control::SelectParamSet, hex("03")), uchar(0));
        QCOMPARE(con.result(Config, cfg::WriteParamSetCount, hex("02")), uchar(0));
        QCOMPARE(con.read(Control, control::ReadParamSet), hex("01"));
        QCOMPARE(con.result(Control, control::SelectParamSet, hex("02")), uchar(0x06));
    }

    void noiseLevelIsPlausible()
    {
        Console &con = fresh();
        QSet<int> levels;
        for (int i = 0; i < 50; ++i) {
            const QByteArray nli = con.read(Algorithm, algo::ReadNli);
            QCOMPARE(nli.size(), 3);
            const int level = qint8(nli.at(0));
            // The measured level lies between 38 and 70.
            QVERIFY2(level >= 38 && level <= 70, qPrintable(QString::number(level)));
            levels.insert(level);
        }
        QVERIFY2(levels.size() > 1, "a measured level moves");
        // The calibration values move the reported level with them.
        QCOMPARE(con.result(Algorithm, algo::WriteNli, algo::buildNliPayload(-40, -40)), uchar(0));
        // Both calibrations at -40 move the 38 to 70 window down by 40, to -2 to 30.
        const int trimmed = qint8(con.read(Algorithm, algo::ReadNli).at(0));
        QVERIFY2(trimmed >= -2 && trimmed <= 30, qPrintable(QString::number(trimmed)));
        // With the NLI stage off nothing is measured.
        QCOMPARE(con.result(Control, control::SetAlgSwitches, hex("02 0f")), uchar(0));
        // Level 0, then the two calibration values written above, 0xd8 being -40.
        QCOMPARE(con.read(Algorithm, algo::ReadNli), hex("00 d8 d8"));
    }

    // --- volume ---------------------------------------------------------------------

    void volumeSteps_data()
    {
        // Factory levels run from 0 down to -14 in 2 dB steps.
        QTest::addColumn<QByteArray>("keySettings"); // empty: factory settings (8 levels, 2 dB, no wrap)
        QTest::addColumn<QString>("steps");          // "u1" = up with mask 1, "d3" = down with mask 3
        QTest::addColumn<QByteArray>("results");
        QTest::addColumn<QByteArray>("finalVolumes");

        // Power-on volume is -6 dB (0xfa) for both ears.
        QTest::newRow("start at -6 dB") << QByteArray() << QString() << QByteArray() << hex("fa fa");
        // -6 to -4, -2 and 0; the fourth step would leave the top and is answered 0xF0.
        QTest::newRow("up to 0, then refused") << QByteArray() << "u1 u1 u1 u1" << hex("00 00 00 f0") << hex("00 fa");
        // Mask 2 moves the second ear: -8, -10, -12, -14, then the fifth step is refused.
        QTest::newRow("down to -14, then refused") << QByteArray() << "d2 d2 d2 d2 d2" << hex("00 00 00 00 f0") << hex("fa f2");
        // The first ear is already at 0, so the step with mask 3 is refused and the second ear
        // stays at -6.
        QTest::newRow("both ears; one at the end refuses both")
            << QByteArray() << "u1 u1 u1 u3" << hex("00 00 00 f0") << hex("00 fa");
        QTest::newRow("both ears together") << QByteArray() << "d3 u3 u3" << hex("00 00 00") << hex("fc fc");
        // Four levels 3 dB apart are 0, -3, -6 and -9; from -6 up to -3 and 0, then the third step
        // wraps to -9 (0xf7).
        QTest::newRow("wrap-around: up from the top goes to the bottom")
            << hex("04 03 01 00 00 00 00 00") << "u1 u1 u1" << hex("00 00 00") << hex("f7 fa");
        // Two levels, 0 and -2: the -6 volume is clamped to -2 (0xfe) and a further step down is
        // refused.
        QTest::newRow("new settings clamp the volume into range")
            << hex("02 02 00 00 00 00 00 00") << "d1" << hex("f0") << hex("fe fe");
        // With one level the volume is clamped to 0 and every step is refused.
        QTest::newRow("a single level never moves") << hex("01 05 00 00 00 00 00 00") << "u3 d3" << hex("f0 f0") << hex("00 00");
    }
    void volumeSteps()
    {
        QFETCH(QByteArray, keySettings);
        QFETCH(QString, steps);
        QFETCH(QByteArray, results);
        QFETCH(QByteArray, finalVolumes);
        Console &con = fresh();
        if (!keySettings.isEmpty())
            QCOMPARE(con.result(Config, cfg::WriteVolumeKey, keySettings), uchar(0));
        QByteArray got;
        for (const QString &s : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The letter picks up or down and the digits after it are the ear mask.
            const uchar sub = s.at(0) == QLatin1Char('u') ? control::VolumeUp : control::VolumeDown;
            got.append(char(con.result(Control, sub, QByteArray(1, char(s.mid(1).toInt())))));
        }
        QCOMPARE(got.toHex(), results.toHex());
        QCOMPARE(con.read(Control, control::ReadVolume).toHex(), finalVolumes.toHex());
    }

    // --- access ----------------------------------------------------------------------

    void passwordResultCodes()
    {
        Console &con = fresh();
        struct Step {
            uchar sub;
            const char *password; // 8 or 16 characters (change: old + new)
            uchar level;
            uchar expected;
        };
        // 0xF1 means no password is set at that level, 0xF2 that one already is, 0xF0 that the
        // password does not match.
        const Step steps[] = {
            {update::ObtainPermission, "Abcd1234", 1, 0xF1},   // no password yet
            {update::ClearPassword, "Abcd1234", 1, 0xF1},
            {update::ChangePassword, "Abcd1234Wxyz9876", 1, 0xF1},
            {update::SetInitialPassword, "Abcd1234", 1, 0x00},
            {update::SetInitialPassword, "Other123", 1, 0xF2}, // already set
            {update::ObtainPermission, "abcd1234", 1, 0xF0},   // case matters
            {update::ObtainPermission, "Abcd1234", 0, 0xF1},   // level 0 still has none
            {update::ObtainPermission, "Abcd1234", 1, 0x00},
            {update::ChangePassword, "Wrong123Wxyz9876", 1, 0xF0},
            {update::ChangePassword, "Abcd1234Wxyz9876", 1, 0x00},
            {update::ObtainPermission, "Abcd1234", 1, 0xF0},
            {update::ObtainPermission, "Wxyz9876", 1, 0x00},
            {update::ClearPassword, "Abcd1234", 1, 0xF0},
            {update::ClearPassword, "Wxyz9876", 1, 0x00},
            {update::ObtainPermission, "Wxyz9876", 1, 0xF1},
            {update::SetInitialPassword, "Level000", 0, 0x00},
            {update::ObtainPermission, "Level000", 0, 0x00},
        };
        int i = 0;
        for (const Step &s : steps) {
            // The password characters, then one level byte.
            const QByteArray payload = QByteArray(s.password) + char(s.level);
            QVERIFY2(con.result(Update, s.sub, payload) == s.expected,
                     qPrintable(QStringLiteral("step %1").arg(i)));
            ++i;
        }
        // After the steps only the level-0 password remains; level 1 was set, changed and cleared.
        QVERIFY(con.dev.hasPassword(0));
        QVERIFY(!con.dev.hasPassword(1));
        // Write protection on: no initial password can be set.
        QCOMPARE(con.result(Update, update::FlashWriteProtect, hex("00")), uchar(0));
        QCOMPARE(con.result(Update, update::SetInitialPassword, QByteArray("Abcd1234") + char(1)), uchar(0xF0));
        QVERIFY(!con.dev.hasPassword(1));
    }

    void levelOneGuardsConfigurationAndDownloads_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("sub");
        QTest::addColumn<QByteArray>("payload");
        const QByteArray body(512, '\0');
        const QByteArray header = filehead::build(filehead::KindConfig, "ABC1234", "1.00.00", body);
        QTest::newRow("write pickup gains") << 0 << 0x14 << hex("00 00 00 00");
        QTest::newRow("write parameter-set count") << 0 << 0x22 << hex("03");
        QTest::newRow("write component models") << 0 << 0x20 << QByteArray(320, '\0');
        QTest::newRow("configuration file download start") << 3 << 0x14 << downloadStart(0, header);
        QTest::newRow("mode file download data") << 3 << 0x19 << chunk(0, body);
        QTest::newRow("firmware download start") << 3 << 0x12
                                                 << downloadStart(0, filehead::build(0, "FW00001", "1.02.03", body));
    }
    void levelOneGuardsConfigurationAndDownloads()
    {
        QFETCH(int, group);
        QFETCH(int, sub);
        QFETCH(QByteArray, payload);
        Console &con = fresh();
        // Setting a level-1 password does not grant level 1 on this connection; the guarded
        // command is refused at once.
        QCOMPARE(con.result(Update, update::SetInitialPassword, QByteArray("Inst4ll1") + char(1)), uchar(0));
        QCOMPARE(con.result(uchar(group), uchar(sub), payload), uchar(0x07));
        // Reads and level-free commands go on as before.
        QCOMPARE(con.result(Config, cfg::ReadPickup), uchar(0));
        QCOMPARE(con.result(Control, control::VolumeDown, hex("01")), uchar(0));
        // Level 0 is not enough.
        QCOMPARE(con.result(Update, update::SetInitialPassword, QByteArray("Fitting0") + char(0)), uchar(0));
        QCOMPARE(con.result(Update, update::ObtainPermission, QByteArray("Fitting0") + char(0)), uchar(0));
        QCOMPARE(con.result(uchar(group), uchar(sub), payload), uchar(0x07));

        QCOMPARE(con.result(Update, update::ObtainPermission, QByteArray("Inst4ll1") + char(1)), uchar(0));
        // The command may still fail for its own reasons, such as data without a transfer start,
        // so only the permission code is ruled out.
        const uchar granted = con.result(uchar(group), uchar(sub), payload);
        QVERIFY2(granted != 0x07, "level 1 obtained on this connection opens the command");

        // A new connection starts without permissions.
        con.dev.endConnection();
        QCOMPARE(con.result(uchar(group), uchar(sub), payload), uchar(0x07));
    }

    void levelZeroGuardsAlgorithmWrites()
    {
        Console &con = fresh(withChannels(4));
        // With no level-0 password set, algorithm writes need no permission.
        QCOMPARE(con.result(Algorithm, algo::WriteWdrcGain, hex("01 02 03 04")), uchar(0));
        QCOMPARE(con.result(Update, update::SetInitialPassword, QByteArray("Fitting0") + char(0)), uchar(0));
        QCOMPARE(con.result(Algorithm, algo::WriteWdrcGain, hex("05 06 07 08")), uchar(0x07));
        QCOMPARE(con.result(Algorithm, algo::WriteEq, hex("ff")), uchar(0x07));
        // The refused write left the earlier gains in place.
        QCOMPARE(con.read(Algorithm, algo::ReadWdrcGain), hex("01 02 03 04"));
        // Level 1 includes level 0.
        QCOMPARE(con.result(Update, update::SetInitialPassword, QByteArray("Inst4ll1") + char(1)), uchar(0));
        QCOMPARE(con.result(Update, update::ObtainPermission, QByteArray("Inst4ll1") + char(1)), uchar(0));
        QCOMPARE(con.result(Algorithm, algo::WriteWdrcGain, hex("05 06 07 08")), uchar(0));
        QCOMPARE(con.read(Algorithm, algo::ReadWdrcGain), hex("05 06 07 08"));
    }

    // --- files -------------------------------------------------------------------------

    void downloadAndReadBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("channels");
        QTest::addRow("configuration file") << int(filehead::KindConfig) << 0 << 16;
        for (int i = 0; i < 4; ++i)
            QTest::addRow("mode file %d", i + 1) << int(filehead::KindMode) << i << 16;
        QTest::addRow("mode file for 32 channels") << int(filehead::KindMode) << 2 << 32;
        QTest::addRow("mode file that does not state its channels") << int(filehead::KindMode) << 0 << 0;
    }
    void downloadAndReadBack()
    {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(int, channels);
        // The row without a stated channel count uses an 8-channel device.
        Console &con = fresh(withChannels(channels ? channels : 8));
        const bool mode = kind == filehead::KindMode;
        QByteArray body;
        if (mode) {
            body = modeBody(con.dev.channels(), 30 + index, -4 * index, 10 + index, -7, -index);
            // Byte 511 is zero, so the file states no channel count and must still be accepted.
            if (!channels)
                body[511] = 0;
        } else {
            body = configBody(hex("01 06 03 01 96 01"), hex("fb 10 02 0e"), 3, hex("18 0c 01"));
        }
        const QByteArray header = filehead::build(uchar(kind), "ABC1234", "1.02.03", body);
        const uchar startSub = mode ? update::ModeFileStart : update::ConfigFileStart;
        const uchar dataSub = mode ? update::ModeFileData : update::ConfigFileData;
        const uchar rbStart = mode ? update::ModeReadBackStart : update::ConfigReadBackStart;
        const uchar rbData = mode ? update::ModeReadBackData : update::ConfigReadBackData;

        // Nothing stored yet: a header without the magic.
        const QByteArray absent = con.read(Update, rbStart, QByteArray(1, char(index)));
        QCOMPARE(absent.size(), 78);
        QVERIFY(!filehead::hasMagic(absent.left(64)));
        QCOMPARE(con.result(Update, rbData, u32(0) + u32(512)), uchar(0x06));

        QCOMPARE(download(con, startSub, dataSub, uchar(index), header, body, "20250607080910"), uchar(0));

        const QByteArray start = con.read(Update, rbStart, QByteArray(1, char(index)));
        // The stamp sent with the start is returned after the header.
        QCOMPARE(start.mid(64), QByteArray("20250607080910"));
        QCOMPARE(readBack(con, rbStart, rbData, uchar(index)).toHex(), (header + body).toHex());

        // What was downloaded is what the device now runs.
        if (mode) {
            QCOMPARE(con.result(Control, control::SelectParamSet, QByteArray(1, char(index))), uchar(0));
            const QByteArray wdrc = body.left(232);
            const int n = con.dev.channels();
            QByteArray expected = wdrc;
            // Channels not in use are zeroed in the gain, CT and MPO rows and in the four-byte CR
            // slot at 96 + 4k; with 16 channels that is k from 16 to 31, with 32 none.
            for (int k = n; k < 32; ++k) { // channels not in use read as zero
                expected[k] = expected[32 + k] = expected[64 + k] = 0;
                expected.replace(96 + 4 * k, 4, QByteArray(4, '\0'));
            }
            QCOMPARE(con.read(Algorithm, algo::ReadWdrcAll).toHex(), expected.toHex());
            QCOMPARE(con.read(Algorithm, algo::ReadNr), body.mid(512, 1));
            // NLI calibration comes from body bytes 577 and 578; the measured byte is not
            // compared.
            QCOMPARE(con.read(Algorithm, algo::ReadNli).mid(1), body.mid(577, 2));
            QCOMPARE(con.read(Algorithm, algo::ReadEq), body.mid(640, 64));
        } else {
            // Each configuration read returns its slice of the body: byte 0, bytes 1 to 3, 4 and
            // 5, 6 to 9, 10 and 11, 12 to 331, 332, and three bytes from 333.
            QCOMPARE(con.read(Config, cfg::ReadVolumeOperation), hex("01"));
            QCOMPARE(con.read(Config, cfg::ReadVolumeKey), hex("06 03 01"));
            QCOMPARE(con.read(Config, cfg::ReadKnob), hex("96 01"));
            QCOMPARE(con.read(Config, cfg::ReadPickup), hex("fb 10 02 0e"));
            QCOMPARE(con.read(Config, cfg::ReadPlayback), hex("f6 05"));
            QCOMPARE(con.read(Config, cfg::ReadDeviceModel), body.mid(12, 320));
            QCOMPARE(con.read(Config, cfg::ReadParamSetCount), hex("03"));
            QCOMPARE(con.read(Config, cfg::ReadAudioCompensation), hex("18 0c 01"));
        }
    }

    void firmwareDownloadReplacesTheRunningHeader()
    {
        Console &con = fresh();
        // The running firmware answers with a 64-byte header and a 14-byte stamp, just like a file
        // read-back.
        const QByteArray running = con.read(Update, update::ReadFirmwareHeader, hex("00"));
        QCOMPARE(running.size(), 78);
        QVERIFY(filehead::hasMagic(running));
        QCOMPARE(filehead::kind(running), uchar(filehead::KindFirmware));
        QCOMPARE(filehead::version(running), QStringLiteral("1.02.03"));
        QVERIFY(filehead::isTimeStamp(running.mid(64)));

        // 10000 bytes of i * 7 give 20 chunks, the last one short.
        QByteArray image(10000, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 7);
        const QByteArray header = filehead::build(filehead::KindFirmware, "NEWCODE", "1.02.03", image);
        QCOMPARE(download(con, update::FirmwareStart, update::FirmwareData, 0, header, image, "20250101000000"), uchar(0));
        QCOMPARE(con.read(Update, update::ReadFirmwareHeader, hex("00")), header + "20250101000000");

        // A downloaded firmware belongs to the device; the factory one follows
        // the options of the start.
        const QJsonObject withDownload = con.dev.saveState();
        VirtualHearingAid::Options newer;
        newer.firmwareVersion = QStringLiteral("2.00.01");
        Console &restarted = fresh(newer);
        const QJsonObject factoryState = restarted.dev.saveState();
        QString error;
        QVERIFY2(restarted.dev.restoreState(withDownload, &error), qPrintable(error));
        // The downloaded header comes back with the restored state.
        QCOMPARE(restarted.read(Update, update::ReadFirmwareHeader, hex("00")), header + "20250101000000");
        // State saved from the factory firmware shows the version of the current options.
        QVERIFY(restarted.dev.restoreState(factoryState, &error));
        QCOMPARE(filehead::version(restarted.read(Update, update::ReadFirmwareHeader, hex("00"))),
                 QStringLiteral("2.00.01"));
    }

    void downloadFailuresKeepTheStoredFile_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("expected");
        QTest::newRow("body does not match its CRC") << "crc" << 0x03;
        QTest::newRow("chunk out of order") << "order" << 0x06;
        QTest::newRow("short chunk that is not the last") << "short" << 0x06;
        QTest::newRow("header of a configuration file") << "kind" << 0x06;
        QTest::newRow("header without the magic") << "magic" << 0x06;
        QTest::newRow("mode index 4") << "index" << 0x06;
        QTest::newRow("made for 16 channels, device has 8") << "channels" << 0x06;
        QTest::newRow("gain 61 inside the file") << "range" << 0x06;
        QTest::newRow("body longer than the slot") << "size" << 0x06;
    }
    void downloadFailuresKeepTheStoredFile()
    {
        QFETCH(QString, damage);
        QFETCH(int, expected);
        Console &con = fresh(withChannels(8));
        // A good file goes into mode slot 1 and set 1 is selected, so the snapshot covers the
        // running values from that file.
        const QByteArray goodBody = modeBody(8, 20, -6, 0, 0, -2);
        const QByteArray goodHeader = filehead::build(filehead::KindMode, "OLD0001", "1.00.00", goodBody);
        QCOMPARE(download(con, update::ModeFileStart, update::ModeFileData, 1, goodHeader, goodBody), uchar(0));
        QCOMPARE(con.result(Control, control::SelectParamSet, hex("01")), uchar(0));
        const QByteArray before = con.snapshot();

        QByteArray body = modeBody(8, 40, -20, 3, 3, -9);
        uchar index = 1;
        uchar kind = filehead::KindMode;
        if (damage == "channels")
            body[511] = 16;
        if (damage == "range")
            body[3] = 61;
        if (damage == "size")
            body = body + QByteArray(4096, '\0');
        if (damage == "kind")
            kind = filehead::KindConfig;
        if (damage == "index")
            index = 4;
        QByteArray header = filehead::build(kind, "NEW0001", "1.00.01", body);
        if (damage == "crc")
            filehead::setBodyCrc(header, quint16(filehead::bodyCrc(header) ^ 1));
        if (damage == "magic")
            header[0] = 'k';

        // Some damage is refused at the start; only if the start is taken are chunks sent.
        uchar r = con.result(Update, update::ModeFileStart, downloadStart(index, header));
        if (r == 0) {
            if (damage == "order") {
                // Chunk 1 sent first is out of order.
                r = con.result(Update, update::ModeFileData, chunk(1, body));
            } else if (damage == "short") {
                // A 100-byte chunk 0 of a 1024-byte body is short without being the last.
                r = con.result(Update, update::ModeFileData, u32(0) + u32(100) + body.left(100));
            } else {
                // Both chunks are sent, stopping at the first non-zero code, so CRC, range and
                // channel problems show up at the latest on the last chunk.
                for (quint32 k = 0; r == 0 && k < 2; ++k)
                    r = con.result(Update, update::ModeFileData, chunk(k, body));
            }
        }
        QCOMPARE(int(r), expected);
        // The refusal must leave the running values as they were.
        QCOMPARE(con.snapshot(), before);
        // The abandoned transfer takes no more data.
        QCOMPARE(con.result(Update, update::ModeFileData, chunk(1, body)), uchar(0x06));
        // The file in slot 1 is still the earlier good one.
        QCOMPARE(readBack(con, update::ModeReadBackStart, update::ModeReadBackData, 1), goodHeader + goodBody);
    }

    // Every second whole download is acknowledged but lost: the file and the
    // settings from before stay, and the count goes on across kinds.
    void lostDownloadsKeepTheFileBefore()
    {
        VirtualHearingAid::Options o = withChannels(8);
        // With 2, the second whole download is acknowledged but not kept.
        o.loseDownloadEvery = 2;
        Console &con = fresh(o);
        const QByteArray oldBody = modeBody(8, 20, -6, 0, 0, -2);
        const QByteArray oldHeader = filehead::build(filehead::KindMode, "OLD0001", "1.00.00", oldBody);
        QCOMPARE(download(con, update::ModeFileStart, update::ModeFileData, 0, oldHeader, oldBody), uchar(0));
        const QByteArray before = con.snapshot();

        const QByteArray newBody = modeBody(8, 40, -20, 3, 3, -9);
        const QByteArray newHeader = filehead::build(filehead::KindMode, "NEW0001", "1.00.01", newBody);
        // Answered 0 like any success, yet the snapshot and the read-back show nothing changed.
        QCOMPARE(download(con, update::ModeFileStart, update::ModeFileData, 0, newHeader, newBody), uchar(0));
        QCOMPARE(con.snapshot(), before);
        QCOMPARE(readBack(con, update::ModeReadBackStart, update::ModeReadBackData, 0), oldHeader + oldBody);

        // The third is stored again.
        QCOMPARE(download(con, update::ModeFileStart, update::ModeFileData, 0, newHeader, newBody), uchar(0));
        QCOMPARE(readBack(con, update::ModeReadBackStart, update::ModeReadBackData, 0), newHeader + newBody);
    }

    void readBackChunksOutsideTheBody_data()
    {
        QTest::addColumn<quint32>("chunkIndex");
        QTest::addColumn<quint32>("length");
        QTest::addColumn<int>("expected");
        // The body is 1000 bytes, so chunk 1 holds bytes 512 to 999 and 488 is its full length.
        QTest::newRow("last 488 bytes") << 1u << 488u << 0x00;
        QTest::newRow("one byte past the end") << 1u << 489u << 0x06;
        QTest::newRow("chunk 2") << 2u << 1u << 0x06;
        QTest::newRow("length 0") << 0u << 0u << 0x06;
        QTest::newRow("length 513") << 0u << 513u << 0x06;
        // 0x00800000 times 512 is 2^32, which is 0 in 32-bit arithmetic; this index must still be
        // refused.
        QTest::newRow("huge chunk index") << 0x00800000u << 512u << 0x06;
    }
    void readBackChunksOutsideTheBody()
    {
        QFETCH(quint32, chunkIndex);
        QFETCH(quint32, length);
        QFETCH(int, expected);
        Console &con = fresh();
        const QByteArray body = configBody(hex("01 08 02 00 64 00"), hex("00 0c 00 0c"), 4, hex("00 00 00"))
                                + QByteArray(488, '\x5a'); // 1000 bytes: two chunks, the last short
        QCOMPARE(download(con, update::ConfigFileStart, update::ConfigFileData, 0,
                          filehead::build(filehead::KindConfig, "CFG0001", "1.00.00", body), body),
                 uchar(0));
        QCOMPARE(con.result(Update, update::ConfigReadBackStart, hex("00")), uchar(0));
        const QByteArray a = con.ask(Update, update::ConfigReadBackData, u32(chunkIndex) + u32(length));
        // The result code is the first answer byte; data follows only on success.
        QCOMPARE(int(uchar(a.at(0))), expected);
        if (expected == 0)
            QCOMPARE(a.mid(1), body.mid(int(chunkIndex) * 512, int(length)));
    }

    // --- flash --------------------------------------------------------------------------

    void flashWriteReadVerify()
    {
        Console &con = fresh();
        const quint32 at = 0x123456;
        // Erased flash reads as 0xFF.
        QCOMPARE(con.read(Update, update::FlashRead, u32(at) + u32(16)), repeated(16, 0xFF));
        QCOMPARE(con.result(Update, update::FlashWrite, u32(at) + u32(9) + QByteArray("123456789")), uchar(0));
        // The bytes on either side of the write stay erased.
        QCOMPARE(con.read(Update, update::FlashRead, u32(at - 1) + u32(11)), "\xff" + QByteArray("123456789") + "\xff");
        // CRC-32 of the range, little-endian: the console shows it reversed.
        QCOMPARE(con.read(Update, update::FlashVerify, u32(at) + u32(9)).toHex(), QByteArray("2639f4cb"));
        // NOR flash: a second write only clears bits.
        QCOMPARE(con.result(Update, update::FlashWrite, u32(at) + u32(2) + hex("0f f0")), uchar(0));
        // Each byte is ANDed: '1' (0x31) & 0x0f gives 0x01 and '2' (0x32) & 0xf0 gives 0x30.
        QCOMPARE(con.read(Update, update::FlashRead, u32(at) + u32(2)), hex("01 30"));
        // The last byte of the chip is reachable, one past it is not.
        QCOMPARE(con.result(Update, update::FlashWrite, u32(0xFFFFFF) + u32(1) + hex("5a")), uchar(0));
        QCOMPARE(con.read(Update, update::FlashRead, u32(0xFFFFFF) + u32(1)), hex("5a"));
        // A whole 512-byte chunk.
        QByteArray big(512, '\0');
        for (int i = 0; i < 512; ++i)
            big[i] = char(i);
        QCOMPARE(con.result(Update, update::FlashWrite, u32(0x200) + u32(512) + big), uchar(0));
        QCOMPARE(con.read(Update, update::FlashRead, u32(0x200) + u32(512)), big);
        // The verify answer is the CRC-32 of the range as a little-endian word.
        QCOMPARE(con.read(Update, update::FlashVerify, u32(0x200) + u32(512)),
                 u32(Crc32::of(reinterpret_cast<const uchar *>(big.constData()), big.size())));
    }

    void flashErase_data()
    {
        QTest::addColumn<QByteArray>("erase");
        QTest::addColumn<quint32>("erasedFrom");
        QTest::addColumn<quint32>("erasedTo"); // exclusive
        // Type 2 erases the 4 KiB sector holding the address: 0x11234 gives 0x11000 up to 0x12000.
        QTest::newRow("sector containing 0x11234") << (hex("02") + u32(0x11234)) << 0x11000u << 0x12000u;
        // Type 1 erases the 64 KiB block: 0x10000 up to 0x20000.
        QTest::newRow("block containing 0x11234") << (hex("01") + u32(0x11234)) << 0x10000u << 0x20000u;
        // Type 0 erases the whole 16 MiB chip whatever address is given.
        QTest::newRow("chip, address ignored") << (hex("00") + u32(0xFFFFFFFF)) << 0u << 0x1000000u;
    }
    void flashErase()
    {
        QFETCH(QByteArray, erase);
        QFETCH(quint32, erasedFrom);
        QFETCH(quint32, erasedTo);
        Console &con = fresh();
        // Probes sit on both sides of every sector and block edge around 0x11234 and at both ends
        // of the chip.
        const quint32 probes[] = {0x0, 0xFFFF, 0x10000, 0x10FFF, 0x11000, 0x11FFF, 0x12000, 0x1FFFF, 0x20000, 0xFFFFFF};
        // Each probe byte is programmed to 0, so an erase shows as a return to 0xFF.
        for (quint32 p : probes)
            QCOMPARE(con.result(Update, update::FlashWrite, u32(p) + u32(1) + hex("00")), uchar(0));
        QCOMPARE(con.result(Update, update::FlashErase, erase), uchar(0));
        for (quint32 p : probes) {
            const bool erased = p >= erasedFrom && p < erasedTo;
            QCOMPARE(con.read(Update, update::FlashRead, u32(p) + u32(1)), QByteArray(1, erased ? char(0xFF) : 0));
        }
    }

    void flashWriteProtection()
    {
        Console &con = fresh();
        QCOMPARE(con.result(Update, update::FlashWrite, u32(0) + u32(4) + hex("01 02 03 04")), uchar(0));
        // 0x00 turns write protection on, 0x01 turns it off.
        QCOMPARE(con.result(Update, update::FlashWriteProtect, hex("00")), uchar(0)); // on
        QVERIFY(con.dev.flashProtected());
        // Refused erases, writes and copies must leave the flash and the rest of the state
        // unchanged.
        const QByteArray before = con.snapshot();
        QCOMPARE(con.result(Update, update::FlashErase, hex("00 00 00 00 00")), uchar(0xF0));
        QCOMPARE(con.result(Update, update::FlashErase, hex("02 00 00 00 00")), uchar(0xF0));
        QCOMPARE(con.result(Update, update::FlashWrite, u32(8) + u32(1) + hex("00")), uchar(0xF0));
        QCOMPARE(con.result(Update, update::FlashCopy, u32(0) + u32(0x100) + u32(4)), uchar(0xF0));
        QCOMPARE(con.snapshot(), before);
        // Reading and verifying still work.
        QCOMPARE(con.read(Update, update::FlashRead, u32(0) + u32(4)), hex("01 02 03 04"));
        QCOMPARE(con.result(Update, update::FlashVerify, u32(0) + u32(4)), uchar(0));

        QCOMPARE(con.result(Update, update::FlashWriteProtect, hex("01")), uchar(0)); // off
        QCOMPARE(con.result(Update, update::FlashCopy, u32(0) + u32(0x100) + u32(4)), uchar(0));
        QCOMPARE(con.read(Update, update::FlashRead, u32(0x100) + u32(4)), hex("01 02 03 04"));
        // The copy carries the bytes exactly, so both ranges have the same CRC.
        QCOMPARE(con.read(Update, update::FlashVerify, u32(0x100) + u32(4)), con.read(Update, update::FlashVerify, u32(0) + u32(4)));
    }

    void flashCopyOverlapping()
    {
        Console &con = fresh();
        // The bytes after 0x1003 stay erased, so the copy's last two bytes land on 0xFF.
        QCOMPARE(con.result(Update, update::FlashWrite, u32(0x1000) + u32(4) + hex("11 22 33 44")), uchar(0));
        // Overlapping its own source: the copy reads the old contents.
        QCOMPARE(con.result(Update, update::FlashCopy, u32(0x1000) + u32(0x1002) + u32(4)), uchar(0));
        // 0x1002..0x1003 held 33 44 and are ANDed with 11 22; 0x1004.. were erased.
        QCOMPARE(con.read(Update, update::FlashRead, u32(0x1000) + u32(6)), hex("11 22 11 00 33 44"));
    }

    // The flash against a plain byte image of the chip. Writes, erases and
    // copies cluster around sector and block edges, copies overlap across
    // sectors, and verifies run over long, mostly erased ranges.
    void flashAgreesWithAByteImage()
    {
        Console &con = fresh();
        constexpr quint32 chip = 0x1000000;
        QByteArray image(int(chip), char(0xFF));
        // A fixed seed makes the run repeatable.
        quint32 x = 0x5EC70A;
        // The 13/17/5 xorshift generator gives a cheap, repeatable sequence of 32-bit values.
        auto next = [&x]() {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        // Near a sector edge in the first or the last 256 KiB.
        auto address = [&]() {
            // 0 or 0xFC0000, plus 0 to 63 sectors of 4 KiB, chooses a sector edge in the first or
            // the last 256 KiB.
            const qint64 edge = (next() % 2 ? 0xFC0000 : 0) + qint64(next() % 64) * 0x1000;
            // Up to 550 bytes either side of the edge, clamped to the chip: an edge at 0 with -550
            // gives address 0.
            return quint32(qBound<qint64>(0, edge + qint64(next() % 1100) - 550, chip - 1));
        };
        // The image is programmed as NOR flash is, each byte ANDed with the new data.
        auto program = [&image](quint32 at, const QByteArray &data) {
            for (int i = 0; i < data.size(); ++i)
                image[int(at) + i] = char(uchar(image.at(int(at) + i)) & uchar(data.at(i)));
        };
        auto crcOfImage = [&image](quint32 at, quint32 len) {
            return u32(Crc32::of(reinterpret_cast<const uchar *>(image.constData()) + at, qsizetype(len)));
        };

        for (int step = 0; step < 400; ++step) {
            // Of 20 values, 8 write, 4 erase, 4 copy and 4 verify.
            const quint32 op = next() % 20;
            quint32 at = address();
            // 1 to 512 bytes, never past the last byte of the chip; at is at most chip - 1, so len
            // is at least 1.
            quint32 len = qMin<quint32>(1 + next() % 512, chip - at);
            const QByteArray where = QStringLiteral("step %1 (op %2) at %3").arg(step).arg(op).arg(at, 0, 16).toLatin1();
            if (op < 8) {
                QByteArray data(int(len), '\0');
                for (char &b : data)
                    b = char(next() % 4 ? next() : 0xFF);
                QVERIFY2(con.result(Update, update::FlashWrite, u32(at) + u32(len) + data) == 0, where.constData());
                program(at, data);
            } else if (op < 12) {
                // Now and then the whole chip.
                const uchar type = step % 97 == 96 ? 0 : (op == 11 ? 1 : 2);
                QVERIFY2(con.result(Update, update::FlashErase, QByteArray(1, char(type)) + u32(at)) == 0,
                         where.constData());
                const quint32 unit = type == 0 ? chip : (type == 1 ? 0x10000 : 0x1000);
                // The erase starts at the unit holding the address: sector erase at 0x11234 starts
                // at 0x11000.
                const quint32 from = at - at % unit;
                image.replace(int(from), int(unit), QByteArray(int(unit), char(0xFF)));
                // Read across the lower edge of what was erased.
                at = from - qMin<quint32>(from, 256);
                len = 512;
            } else if (op < 16) {
                // Overlapping its own source half the time.
                const quint32 src = at;
                // Copies of up to 0x3000 bytes span several sectors.
                len = qMin<quint32>(1 + next() % 0x3000, chip - src);
                // Half the time the target is within 0x2000 after the source, so the two ranges
                // often overlap.
                quint32 dst = next() % 2 ? src + next() % 0x2000 : address();
                dst = qMin(dst, chip - len);
                QVERIFY2(con.result(Update, update::FlashCopy, u32(src) + u32(dst) + u32(len)) == 0, where.constData());
                // image.mid() copies the source before programming, matching a device that reads
                // the old contents of an overlapping copy.
                program(dst, image.mid(int(src), int(len)));
                at = dst;
                len = qMin<quint32>(len, 512);
            } else {
                // Verify spans run up to 256 KiB, so most of each span is erased flash.
                const quint32 span = qMin<quint32>(1 + next() % 0x40000, chip - at);
                QVERIFY2(con.read(Update, update::FlashVerify, u32(at) + u32(span)) == crcOfImage(at, span),
                         where.constData());
            }
            // Every step ends with a read of up to 512 bytes compared with the image.
            QVERIFY2(con.read(Update, update::FlashRead, u32(at) + u32(len)) == image.mid(int(at), int(len)),
                     where.constData());
        }
        // A final check over the whole chip, then the full contents compared byte for byte.
        QCOMPARE(con.read(Update, update::FlashVerify, u32(0) + u32(chip)), crcOfImage(0, chip));
        QCOMPARE(con.dev.flash(), image);
    }

    // The state file lists exactly the sectors that hold something, keyed by
    // the address of their first byte in lower-case hex, each as base64 of
    // its 4096 bytes; such a list loads back, erased sectors in it included.
    void flashSectorsInTheStateFile()
    {
        Console &con = fresh();
        // 0xFF programmed onto erased flash leaves it erased.
        QCOMPARE(con.result(Update, update::FlashWrite, u32(0x3000) + u32(4) + hex("ff ff ff ff")), uchar(0));
        // Four bytes at 0x7FFFE cross a sector edge: two land at the end of sector 0x7F000, two at
        // the start of 0x80000.
        QCOMPARE(con.result(Update, update::FlashWrite, u32(0x7FFFE) + u32(4) + hex("01 02 03 04")), uchar(0));
        QJsonObject state = con.dev.saveState();
        const QJsonObject sectors = state["flash"].toObject()["sectors"].toObject();
        // Keys are lower-case hex without leading zeros, and only these two sectors differ from
        // erased flash.
        QCOMPARE(sectors.keys(), QStringList({"7f000", "80000"}));
        QByteArray first(4096, char(0xFF));
        first.replace(4094, 2, hex("01 02"));
        QByteArray second(4096, char(0xFF));
        second.replace(0, 2, hex("03 04"));
        QCOMPARE(QByteArray::fromBase64(sectors["7f000"].toString().toLatin1()), first);
        QCOMPARE(QByteArray::fromBase64(sectors["80000"].toString().toLatin1()), second);

        QJsonObject flash = state["flash"].toObject();
        // A restored list replaces the whole flash: a full sector at the top of the chip and an
        // erased sector at 0x1000.
        flash["sectors"] = QJsonObject{{"fff000", QString(repeated(4096, 0x5A).toBase64())},
                                       {"1000", QString(repeated(4096, 0xFF).toBase64())}};
        state["flash"] = flash;
        Console &restarted = fresh();
        QString error;
        QVERIFY2(restarted.dev.restoreState(state, &error), qPrintable(error));
        QCOMPARE(restarted.read(Update, update::FlashRead, u32(0xFFFFFE) + u32(2)), hex("5a 5a"));
        // The sectors saved earlier are not in the new list, so their bytes read as erased.
        QCOMPARE(restarted.read(Update, update::FlashRead, u32(0x7FFFE) + u32(4)), repeated(4, 0xFF));
        QCOMPARE(restarted.read(Update, update::FlashRead, u32(0x1000) + u32(4)), repeated(4, 0xFF));
        // The all-0xFF sector was accepted on loading but is not written out again.
        QCOMPARE(restarted.dev.saveState()["flash"].toObject()["sectors"].toObject().keys(), QStringList({"fff000"}));
    }

    // Well-framed requests with arbitrary contents: every one gets exactly one
    // well-formed answer, and the device keeps serving afterwards.
    void arbitraryRequestsAreAnsweredSafely()
    {
        Console &con = fresh(withChannels(4));
        quint32 x = 0xC0FFEE;
        auto next = [&x]() {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        const int sizes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 17, 128, 232, 320, 520, 600};
        for (int i = 0; i < 6000; ++i) {
            // Group values 0 to 4, so the unknown group 4 is included, and subcommands up to 0x3F.
            const uchar group = uchar(next() % 5);
            const uchar sub = uchar(next() % 0x40);
            // Sizes sit at and around the lengths the commands expect: 128 for a download start,
            // 232 for the WDRC block, 320 for models, 520 for a full data chunk.
            QByteArray payload(sizes[next() % (sizeof sizes / sizeof sizes[0])], '\0');
            for (char &b : payload)
                b = char(next());
            // Lengths that fit their own length field now and then.
            if (payload.size() >= 8 && next() % 2)
                payload.replace(4, 4, u32(quint32(payload.size() - 8)));
            if (group == Update && (sub == update::FlashErase || sub == update::ObtainPermission))
                continue; // a chip erase or a lucky password would only slow this down
            const QByteArray a = con.ask(group, sub, payload);
            QVERIFY2(!a.isEmpty(), qPrintable(QStringLiteral("%1/%2 unanswered").arg(group).arg(sub)));
            // Every answer must also pass the framing checks of ask().
            QVERIFY2(con.fault.isEmpty(), qPrintable(con.fault));
        }
        con.dev.clearForcedResults();
        // After the random traffic the device still answers normally and keeps its 4 channels.
        QCOMPARE(con.result(Control, control::ReadVolume), uchar(0));
        QCOMPARE(con.read(Algorithm, algo::ReadChannelCount), hex("04"));
    }

    // --- fault injection and persistence -------------------------------------------------

    void forcedResultDoesNothingElse()
    {
        Console &con = fresh(withChannels(4));
        // Both commands get a fixed code and nothing else happens.
        con.dev.forceResult(Algorithm, algo::ReadWdrcAll, 0x06);
        con.dev.forceResult(Algorithm, algo::WriteWdrcGain, 0x04);
        // The forced code is the whole answer, with no data.
        QCOMPARE(con.ask(Algorithm, algo::ReadWdrcAll), hex("06"));
        const QByteArray gains = con.read(Algorithm, algo::ReadWdrcGain);
        QCOMPARE(con.ask(Algorithm, algo::WriteWdrcGain, hex("01 01 01 01")), hex("04"));
        // The forced write code came back and the gains stayed as before.
        QCOMPARE(con.read(Algorithm, algo::ReadWdrcGain), gains);
        con.dev.clearForcedResults();
        // Back to normal: the result code plus the 232-byte WDRC block.
        QCOMPARE(con.ask(Algorithm, algo::ReadWdrcAll).size(), 233);
    }

    void stateSurvivesARestart()
    {
        Console &con = fresh(withChannels(12));
        QCOMPARE(con.result(Config, cfg::WritePickup, hex("fd 0c 00 80")), uchar(0));
        QCOMPARE(con.result(Config, cfg::WriteVolumeKey, hex("0a 03 01 00 00 00 00 00")), uchar(0));
        QCOMPARE(con.result(Control, control::SelectParamSet, hex("02")), uchar(0));
        // Twelve channels of CR 2.5, in parameter set 2, which was selected just before.
        QCOMPARE(con.result(Algorithm, algo::WriteWdrcCr, algo::buildWdrcCrPayload(QVector<algo::WdrcChannel>(12, {30, 60, 2.5f, 100}))), uchar(0));
        QCOMPARE(con.result(Algorithm, algo::WriteEq, hex("f1 f2 f3")), uchar(0));
        QCOMPARE(con.result(Update, update::FlashWrite, u32(0x7FF000) + u32(3) + hex("aa bb cc")), uchar(0));
        QCOMPARE(con.result(Update, update::SetInitialPassword, QByteArray("Keep1234") + char(1)), uchar(0));
        const QByteArray body = modeBody(12, 25, -9, 1, 2, -3);
        const QByteArray header = filehead::build(filehead::KindMode, "KEEP001", "2.00.00", body);
        // A level-1 password was set just before, so the mode download needs permission first.
        QCOMPARE(con.result(Update, update::ObtainPermission, QByteArray("Keep1234") + char(1)), uchar(0));
        QCOMPARE(download(con, update::ModeFileStart, update::ModeFileData, 3, header, body), uchar(0));
        QCOMPARE(con.result(Control, control::VolumeUp, hex("03")), uchar(0));

        QVERIFY2(con.fault.isEmpty(), qPrintable(con.fault));
        const QJsonObject saved = con.dev.saveState();
        const QByteArray json = QJsonDocument(saved).toJson();
        // The password text must not appear in the saved JSON.
        QVERIFY2(!json.contains("Keep1234"), "passwords are stored as digests only");

        // The new device starts with 4 channels, and the restored state brings back 12.
        Console &next = fresh(withChannels(4));
        QString error;
        QVERIFY2(next.dev.restoreState(QJsonDocument::fromJson(json).object(), &error), qPrintable(error));
        // Saving right after restoring gives the same state, so nothing is lost or added in the
        // round trip.
        QCOMPARE(next.dev.saveState(), saved);
        QCOMPARE(next.read(Algorithm, algo::ReadChannelCount), hex("0c"));
        QCOMPARE(next.read(Config, cfg::ReadPickup), hex("fd 0c 00 80"));
        QCOMPARE(next.read(Control, control::ReadParamSet), hex("02"));
        // 2.5 as an IEEE 754 float is 0x40200000, stored little-endian as 00 00 20 40.
        QCOMPARE(next.read(Algorithm, algo::ReadWdrcCr).left(4).toHex(), QByteArray("00002040"));
        QCOMPARE(next.read(Algorithm, algo::ReadEq).left(3), hex("f1 f2 f3"));
        QCOMPARE(next.read(Update, update::FlashRead, u32(0x7FF000) + u32(3)), hex("aa bb cc"));
        QCOMPARE(readBack(next, update::ModeReadBackStart, update::ModeReadBackData, 3), header + body);
        // Power-on values and no permission: the password is still needed.
        QCOMPARE(next.read(Control, control::ReadVolume), hex("fa fa"));
        // Permissions are not restored, so the level-1 write is refused until the password is
        // given again.
        QCOMPARE(next.result(Config, cfg::WritePickup, hex("00 00 00 00")), uchar(0x07));
        QCOMPARE(next.result(Update, update::ObtainPermission, QByteArray("Keep1234") + char(1)), uchar(0));
    }

    void damagedStateIsRefusedWhole_data()
    {
        QTest::addColumn<QString>("path"); // member to damage: "a/b" or "a/b/index"
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("unsupported channel count") << "channels" << QJsonValue(5);
        QTest::newRow("format") << "format" << QJsonValue(7);
        QTest::newRow("parameter set beyond the count") << "control/parameterSet" << QJsonValue(4);
        QTest::newRow("volume settings not hex") << "config/volume" << QJsonValue("zz");
        QTest::newRow("models too short") << "config/deviceModels" << QJsonValue("00");
        QTest::newRow("low cut neither on nor off") << "config/audioCompensation"
                                                    << QJsonValue("000002" + QString(26, QLatin1Char('0')));
        QTest::newRow("pre-gain no editor offers") << "config/audioCompensation"
                                                   << QJsonValue("070000" + QString(26, QLatin1Char('0')));
        QTest::newRow("password digest cut") << "passwords/0" << QJsonValue("abcd");
        QTest::newRow("flash sector misaligned") << "flash/sectors" << QJsonValue(QJsonObject{{"10", QString(QByteArray(4096, 'a').toBase64())}});
        QTest::newRow("flash sector beyond the chip") << "flash/sectors" << QJsonValue(QJsonObject{{"1000000", QString(QByteArray(4096, 'a').toBase64())}});
        QTest::newRow("downloaded firmware header without magic") << "files/firmware" << QJsonValue(QJsonObject{{"header", QString(QByteArray(64, 'x').toHex())}, {"timeStamp", ""}, {"body", ""}});
        QTest::newRow("sets missing") << "parameterSets" << QJsonValue(QJsonArray());
    }
    void damagedStateIsRefusedWhole()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        Console &con = fresh();
        QJsonObject state = con.dev.saveState();
        const QStringList parts = path.split(QLatin1Char('/'));
        // Names with one part replace a top-level member; two parts replace a member inside a
        // top-level object.
        if (parts.size() == 1) {
            state[parts[0]] = value;
        } else {
            QJsonObject inner = state[parts[0]].toObject();
            inner[parts[1]] = value;
            state[parts[0]] = inner;
        }
        // The playback write comes after the state was taken, so a partly applied restore would
        // bring back the old playback bytes and change the snapshot.
        QCOMPARE(con.result(Config, cfg::WritePlayback, hex("01 02")), uchar(0));
        const QByteArray before = con.snapshot();
        QString error;
        // The restore must fail with a message and leave every part of the running state
        // unchanged.
        QVERIFY(!con.dev.restoreState(state, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(con.snapshot(), before);

        // An out-of-range value inside a parameter set is refused as well.
        QJsonObject bad = con.dev.saveState();
        QJsonArray sets = bad["parameterSets"].toArray();
        QJsonObject set0 = sets[0].toObject();
        QJsonArray gain = set0["gain"].toArray();
        // A gain of 200 in set 0 is far above the limit of 60 and must be refused on loading.
        gain[0] = 200;
        set0["gain"] = gain;
        sets[0] = set0;
        bad["parameterSets"] = sets;
        QVERIFY(!con.dev.restoreState(bad, &error));
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestSimDevice)
#include "tst_simdevice.moc"
