/*
 * Tests the WDRC codec's byte layouts by building payloads from channels with distinct values and
 * reading the bytes back at fixed offsets. They then decode what was built, and feed short, long
 * and malformed answers to the decoders. The combined block is 232 bytes: 32 gain bytes, then 32
 * MPO bytes, then 32 CT bytes, then 32 little-endian CR floats at offset 96, then the attack and
 * release times as 32-bit values at offsets 224 and 228. Other cases cover the editor-side
 * conversions for CR and time text, and stripping the result code from an answer.
 */
#include "core/wdrc_codec.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace algo;

namespace {

QByteArray fromHex(const char *h)
{
    return QByteArray::fromHex(h);
}

// Assembles a little-endian 32-bit value from four bytes starting at off; the caller must ensure
// off + 3 is inside the array.
quint32 u32At(const QByteArray &b, int off)
{
    return quint32(uchar(b[off])) | quint32(uchar(b[off + 1])) << 8 | quint32(uchar(b[off + 2])) << 16
        | quint32(uchar(b[off + 3])) << 24;
}

float floatAt(const QByteArray &b, int off)
{
    // Reinterprets the little-endian bits as a float through memcpy rather than a pointer cast, so
    // CR slots can be compared as numbers, e.g. bytes 00 00 20 40 give 2.5.
    const quint32 bits = u32At(b, off);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Distinct values per channel so that a channel landing in the wrong slot shows.
QVector<WdrcChannel> makeChannels(int n)
{
    // Five CR values cycle by channel index, so channel k and k + 5 share a CR, but gain (60 - k),
    // the second field (120 - k) and the fourth field (140 - k) differ for every channel. Even at
    // k = 39 they stay inside one unsigned byte.
    static const float crs[] = {2.5f, 1.0f, 3.7f, 4.0f, 1.3f};
    QVector<WdrcChannel> v;
    for (int k = 0; k < n; ++k)
        v.append(WdrcChannel{60 - k, 120 - k, crs[k % 5], 140 - k});
    return v;
}

} // namespace

// Data-driven Qt Test cases; each _data slot fills the rows its same-named test fetches.
class TestWdrcCodec : public QObject {
    Q_OBJECT
private slots:
    void allBlockLayout_data();
    void allBlockLayout();
    void allBlockKnownBytes();
    void allBlockDropsChannelsPast32();
    void separatePayloads_data();
    void separatePayloads();
    void roundTrip_data();
    void roundTrip();
    void allBlockShortAnswers_data();
    void allBlockShortAnswers();
    void bytePayloadDecode_data();
    void bytePayloadDecode();
    void crPayloadDecode_data();
    void crPayloadDecode();
    void timesDecode_data();
    void timesDecode();
    void channelCount_data();
    void channelCount();
    void crWireMatchesDisplayedText();
    void crForEditor_data();
    void crForEditor();
    void timeText_data();
    void timeText();
    void answerBody_data();
    void answerBody();
};

void TestWdrcCodec::allBlockLayout_data()
{
    QTest::addColumn<int>("n");
    QTest::newRow("4 channels") << 4;
    QTest::newRow("9 channels") << 9;
    QTest::newRow("32 channels") << 32;
    QTest::newRow("no channels") << 0;
}

// Whatever the channel count, the block is always 232 bytes, and slots past n must be zero in
// every section, including the CR float.
void TestWdrcCodec::allBlockLayout()
{
    QFETCH(int, n);
    const QVector<WdrcChannel> chans = makeChannels(n);
    const QByteArray b = buildWdrcAllBlock(chans, WdrcTimes{1000, 65535});
    QCOMPARE(b.size(), 232);
    for (int k = 0; k < 32; ++k) {
        const bool used = k < n;
        QCOMPARE(int(uchar(b[k])), used ? chans[k].gain : 0);
        QCOMPARE(int(uchar(b[32 + k])), used ? chans[k].mpo : 0);
        QCOMPARE(int(uchar(b[64 + k])), used ? chans[k].ct : 0);
        // The CR of unused channels is compared with 0.0, not with a default of 1.0.
        QCOMPARE(floatAt(b, 96 + 4 * k), used ? chans[k].cr : 0.0f);
    }
    QCOMPARE(u32At(b, 224), 1000u);
    QCOMPARE(u32At(b, 228), 65535u);
}

void TestWdrcCodec::allBlockKnownBytes()
{
    // Only channel 0 is set; channels 1 to 3 are default-constructed. The expected bytes show they
    // carry gain 30 and CR 1.0, while the fourth unused slot stays zero.
    QVector<WdrcChannel> chans(4);
    chans[0] = WdrcChannel{30, 60, 2.5f, 100};
    const QByteArray b = buildWdrcAllBlock(chans, WdrcTimes{1000, 50});
    QCOMPARE(b.mid(96, 4), fromHex("00002040"));       // CR 2.5
    QCOMPARE(b.mid(100, 4), fromHex("0000803f"));      // CR 1.0 (default)
    QCOMPARE(b.mid(112, 4), fromHex("00000000"));      // channel 4 unused
    // 1000 is 0x3e8 and 50 is 0x32, each written low byte first and padded to four bytes.
    QCOMPARE(b.mid(224, 8), fromHex("e803000032000000")); // 1000 ms, 50 ms
    QCOMPARE(b.left(5), fromHex("1e1e1e1e00"));
}

void TestWdrcCodec::allBlockDropsChannelsPast32()
{
    // With 40 channels only the first 32 are written. b[31] still holds channel 31's gain (29),
    // and the MPO section begins right after it at b[32].
    const QByteArray b = buildWdrcAllBlock(makeChannels(40), WdrcTimes{7, 8});
    QCOMPARE(b.size(), 232);
    QCOMPARE(int(uchar(b[31])), 60 - 31);
    QCOMPARE(int(uchar(b[32])), 140); // MPO of channel 0, not Gain of channel 32
    QCOMPARE(u32At(b, 224), 7u);
}

void TestWdrcCodec::separatePayloads_data()
{
    QTest::addColumn<int>("n");
    QTest::newRow("4 channels") << 4;
    QTest::newRow("32 channels") << 32;
}

void TestWdrcCodec::separatePayloads()
{
    QFETCH(int, n);
    const QVector<WdrcChannel> chans = makeChannels(n);
    const QByteArray ct = buildWdrcCtPayload(chans);
    const QByteArray cr = buildWdrcCrPayload(chans);
    const QByteArray gain = buildWdrcGainPayload(chans);
    const QByteArray mpo = buildWdrcMpoPayload(chans);
    // The times payload is the same eight bytes as the tail of the combined block: 1000 is e8 03
    // 00 00 and 300 is 0x12c, giving 2c 01 00 00.
    QCOMPARE(buildWdrcTimesPayload(WdrcTimes{1000, 300}), fromHex("e80300002c010000"));
    QCOMPARE(ct.size(), n);
    // CR is the only per-channel value sent as four bytes; CT, gain and MPO take one byte per
    // channel.
    QCOMPARE(cr.size(), 4 * n);
    QCOMPARE(gain.size(), n);
    QCOMPARE(mpo.size(), n);
    for (int k = 0; k < n; ++k) {
        QCOMPARE(int(uchar(ct[k])), chans[k].ct);
        QCOMPARE(int(uchar(gain[k])), chans[k].gain);
        QCOMPARE(int(uchar(mpo[k])), chans[k].mpo);
        QCOMPARE(floatAt(cr, 4 * k), chans[k].cr);
    }
    // Channel 0's CR of 2.5 is the float 0x40200000, stored low byte first.
    QCOMPARE(cr.left(4), fromHex("00002040"));
}

void TestWdrcCodec::roundTrip_data()
{
    // Reuses the 4 and 32 channel rows of separatePayloads.
    separatePayloads_data();
}

void TestWdrcCodec::roundTrip()
{
    QFETCH(int, n);
    const QVector<WdrcChannel> chans = makeChannels(n);
    // An attack above 65535 and a release of 0xFFFFFFFF check that the block carries the full 32
    // bits of each time.
    const WdrcTimes times{123456, 0xFFFFFFFFu};

    const std::optional<WdrcBlock> blk = decodeWdrcAllBlock(buildWdrcAllBlock(chans, times));
    QVERIFY(blk.has_value());
    QCOMPARE(blk->channels.size(), 32);
    QCOMPARE(blk->channels.mid(0, n), chans);
    for (int k = n; k < 32; ++k)
        QCOMPARE(blk->channels[k], (WdrcChannel{0, 0, 0.0f, 0}));
    QCOMPARE(blk->times, times);

    QVector<int> cts, gains, mpos;
    QVector<float> crs;
    for (const WdrcChannel &c : chans) {
        cts << c.ct;
        gains << c.gain;
        mpos << c.mpo;
        crs << c.cr;
    }
    QCOMPARE(decodeWdrcBytePayload(buildWdrcCtPayload(chans), n), cts);
    QCOMPARE(decodeWdrcBytePayload(buildWdrcGainPayload(chans), n), gains);
    QCOMPARE(decodeWdrcBytePayload(buildWdrcMpoPayload(chans), n), mpos);
    QCOMPARE(decodeWdrcCrPayload(buildWdrcCrPayload(chans), n), crs);
    QCOMPARE(decodeWdrcTimesPayload(buildWdrcTimesPayload(times)), std::optional<WdrcTimes>(times));
}

void TestWdrcCodec::allBlockShortAnswers_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("gains only") << 32 << false;
    QTest::newRow("cut inside CR") << 97 << false;
    QTest::newRow("cut inside attack") << 226 << false;
    QTest::newRow("one byte short") << 231 << false;
    QTest::newRow("exact") << 232 << true;
    QTest::newRow("trailing bytes") << 240 << true;
}

void TestWdrcCodec::allBlockShortAnswers()
{
    QFETCH(int, size);
    QFETCH(bool, accepted);
    // 232 bytes plus eight 0x7f bytes, so the longest row has trailing data to ignore.
    QByteArray full = buildWdrcAllBlock(makeChannels(4), WdrcTimes{1000, 2000});
    full.append(QByteArray(8, '\x7f'));
    // A copy holding exactly `size` bytes: nothing of the full block lies beyond it.
    const QByteArray part(full.constData(), size);
    const std::optional<WdrcBlock> blk = decodeWdrcAllBlock(part);
    // Anything under 232 bytes is refused, even when only the last release byte is missing; longer
    // answers are accepted.
    QCOMPARE(blk.has_value(), accepted);
    if (accepted) {
        QCOMPARE(blk->channels[3], makeChannels(4)[3]);
        QCOMPARE(blk->times, (WdrcTimes{1000, 2000}));
    }
}

void TestWdrcCodec::bytePayloadDecode_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QVector<int>>("expected");
    // A byte payload decodes to at most min(payload size, rows in use, 32) values, so short
    // answers give fewer values rather than failing.
    QTest::newRow("complete") << fromHex("3c28c814") << 4 << QVector<int>{60, 40, 200, 20};
    QTest::newRow("short answer decodes what it holds") << fromHex("3c28") << 4 << QVector<int>{60, 40};
    QTest::newRow("empty") << QByteArray() << 4 << QVector<int>{};
    QTest::newRow("longer than rows in use") << fromHex("0102030405") << 3 << QVector<int>{1, 2, 3};
    QTest::newRow("no rows in use") << fromHex("01") << 0 << QVector<int>{};
    QTest::newRow("never more than 32")
        << QByteArray(40, '\x05') << 40 << QVector<int>(32, 5);
}

void TestWdrcCodec::bytePayloadDecode()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, channels);
    QFETCH(QVector<int>, expected);
    QCOMPARE(decodeWdrcBytePayload(payload, channels), expected);
}

void TestWdrcCodec::crPayloadDecode_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QVector<float>>("expected");
    QTest::newRow("two floats") << fromHex("000020400000803f") << 2 << QVector<float>{2.5f, 1.0f};
    // Only whole four-byte groups are decoded: seven bytes yield one float, and three yield none.
    QTest::newRow("partial last float ignored") << fromHex("00002040000080") << 2 << QVector<float>{2.5f};
    QTest::newRow("less than one float") << fromHex("000020") << 4 << QVector<float>{};
    QTest::newRow("more floats than rows") << fromHex("000020400000803f") << 1 << QVector<float>{2.5f};
}

void TestWdrcCodec::crPayloadDecode()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, channels);
    QFETCH(QVector<float>, expected);
    // Passes a freshly constructed array holding exactly the payload's bytes.
    QCOMPARE(decodeWdrcCrPayload(QByteArray(payload.constData(), payload.size()), channels), expected);
}

void TestWdrcCodec::timesDecode_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<quint32>("attack");
    QTest::addColumn<quint32>("release");
    QTest::newRow("exact") << fromHex("e8030000ffff0000") << true << 1000u << 65535u;
    // The times payload needs at least eight bytes; extra bytes are ignored, while seven or fewer
    // give no value.
    QTest::newRow("trailing byte") << fromHex("e8030000ffff000099") << true << 1000u << 65535u;
    QTest::newRow("release cut") << fromHex("e8030000ffff00") << false << 0u << 0u;
    QTest::newRow("attack only") << fromHex("e8030000") << false << 0u << 0u;
    QTest::newRow("empty") << QByteArray() << false << 0u << 0u;
}

void TestWdrcCodec::timesDecode()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, accepted);
    QFETCH(quint32, attack);
    QFETCH(quint32, release);
    const std::optional<WdrcTimes> t = decodeWdrcTimesPayload(payload);
    QCOMPARE(t.has_value(), accepted);
    if (accepted)
        QCOMPARE(*t, (WdrcTimes{attack, release}));
}

void TestWdrcCodec::channelCount_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("expected"); // -1: no answer
    QTest::addColumn<bool>("supported");
    // The first body byte is the count, with 0 standing for 32. The count is returned even when
    // isWdrcChannelCount rejects it, as with 5 and 64. An empty body gives no value, mapped here
    // to -1, which is also rejected.
    QTest::newRow("zero means 32") << fromHex("00") << 32 << true;
    QTest::newRow("eight") << fromHex("08") << 8 << true;
    QTest::newRow("extra bytes ignored") << fromHex("0c00") << 12 << true;
    QTest::newRow("unsupported passed on") << fromHex("05") << 5 << false;
    QTest::newRow("above 32 passed on") << fromHex("40") << 64 << false;
    QTest::newRow("nothing after result code") << QByteArray() << -1 << false;
}

void TestWdrcCodec::channelCount()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, expected);
    QFETCH(bool, supported);
    // value_or(-1) lets the absent case be compared in the same column as real counts.
    const int count = decodeWdrcChannelCount(payload).value_or(-1);
    QCOMPARE(count, expected);
    QCOMPARE(isWdrcChannelCount(count), supported);
}

void TestWdrcCodec::crWireMatchesDisplayedText()
{
    // The wire float must be the float of the text the spin box displays,
    // even when the spin box value carries binary noise.
    for (int tenths = 10; tenths <= 40; ++tenths) {
        // For each displayed value from 1.0 to 4.0, the float sent must equal the float parsed
        // from its one-decimal text. This holds even when the double is off by 1e-9, as a spin box
        // value can be.
        const double shown = tenths / 10.0;
        const float fromText = QString::number(shown, 'f', 1).toFloat();
        QCOMPARE(crToWire(shown), fromText);
        QCOMPARE(crToWire(shown + 1e-9), fromText);
        QCOMPARE(crToWire(shown - 1e-9), fromText);
    }
}

void TestWdrcCodec::crForEditor_data()
{
    QTest::addColumn<float>("wire");
    QTest::addColumn<double>("expected"); // -1: editor left unchanged
    QTest::newRow("exact") << 2.5f << 2.5;
    // Values are rounded to one decimal and clamped to 1.0 to 4.0, so 2.46 shows as 2.5, 7.0 as
    // 4.0, and -3.0 as 1.0. NaN and infinity give no value, so the editor keeps what it had.
    QTest::newRow("rounds to one decimal") << 2.46f << 2.5;
    QTest::newRow("below range") << 0.0f << 1.0;
    QTest::newRow("above range") << 7.0f << 4.0;
    QTest::newRow("negative") << -3.0f << 1.0;
    QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN() << -1.0;
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << -1.0;
}

void TestWdrcCodec::crForEditor()
{
    QFETCH(float, wire);
    QFETCH(double, expected);
    const std::optional<double> v = algo::crForEditor(wire);
    if (expected < 0) {
        QVERIFY(!v.has_value());
    } else {
        QVERIFY(v.has_value());
        QCOMPARE(*v, expected);
    }
}

void TestWdrcCodec::timeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint32>("ms");
    // Valid texts are plain ASCII decimals from 0 to 65535 without a leading zero or blanks.
    // wdrcTimeFromText still extracts a number from some invalid texts: 65536, 100000, 7 from
    // "007", and 20 from text with blanks or a newline. It gives 0 for empty, negative, mixed or
    // non-ASCII-digit text.
    QTest::newRow("zero") << "0" << true << 0u;
    QTest::newRow("1000") << "1000" << true << 1000u;
    QTest::newRow("max") << "65535" << true << 65535u;
    QTest::newRow("59999") << "59999" << true << 59999u;
    QTest::newRow("one past max") << "65536" << false << 65536u;
    QTest::newRow("six digits") << "100000" << false << 100000u;
    QTest::newRow("leading zero") << "007" << false << 7u;
    QTest::newRow("blanks") << " 20 " << false << 20u;
    QTest::newRow("trailing newline") << "20\n" << false << 20u;
    QTest::newRow("empty") << "" << false << 0u;
    QTest::newRow("negative") << "-1" << false << 0u;
    QTest::newRow("garbage") << "12ab" << false << 0u;
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("\xd9\xa3") << false << 0u;
}

void TestWdrcCodec::timeText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(quint32, ms);
    QCOMPARE(isValidTimeText(text), valid);
    QCOMPARE(wdrcTimeFromText(text), ms);
}

void TestWdrcCodec::answerBody_data()
{
    QTest::addColumn<QVector<uchar>>("response");
    QTest::addColumn<QByteArray>("body");
    // answerBody drops the first byte, the result code, and returns the rest; a one-byte or empty
    // response gives an empty body.
    QTest::newRow("result code and data") << QVector<uchar>{0, 0x3a, 0xfb} << fromHex("3afb");
    QTest::newRow("result code only") << QVector<uchar>{0} << QByteArray();
    QTest::newRow("nothing") << QVector<uchar>{} << QByteArray();
}

void TestWdrcCodec::answerBody()
{
    QFETCH(QVector<uchar>, response);
    QFETCH(QByteArray, body);
    QCOMPARE(algo::answerBody(response), body);
}

QTEST_GUILESS_MAIN(TestWdrcCodec)
#include "tst_wdrccodec.moc"
