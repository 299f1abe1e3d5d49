/*
 * Data-driven Qt tests for the EQ, noise-reduction and NLI codecs. Each *_data slot fills a table,
 * and its paired slot fetches each row and checks the codec against it. The EQ rows check one
 * signed byte per band in both directions, short and long answers, and where each band sits on the
 * panel. The NR rows check an eight-byte payload and a one-byte minimum on decode. The NLI rows
 * check the three-byte payload, decoding with a level byte first, and which calibration texts are
 * accepted.
 */
#include "core/eq_codec.h"
#include "core/nrnli_codec.h"

#include <QtTest>

using namespace algo;

class TestAlgCodecs : public QObject {
    Q_OBJECT
private slots:
    void eqPayload_data();
    void eqPayload();
    void eqFullPayload();
    void eqDecode_data();
    void eqDecode();
    void eqPlacement_data();
    void eqPlacement();
    void nrPayload_data();
    void nrPayload();
    void nrDecode_data();
    void nrDecode();
    void nliPayload_data();
    void nliPayload();
    void nliDecode_data();
    void nliDecode();
    void nliCalibrationText_data();
    void nliCalibrationText();
};

void TestAlgCodecs::eqPayload_data()
{
    QTest::addColumn<QVector<int>>("gains");
    QTest::addColumn<QByteArray>("payload");
    // Gains are two's-complement bytes: -12 becomes 256 - 12 = 244 = 0xF4.
    QTest::newRow("minus twelve") << QVector<int>{-12} << QByteArray::fromHex("f4");
    QTest::newRow("range ends") << QVector<int>{0, -20, -1} << QByteArray::fromHex("00ecff");
    // -25 encodes as 0xE7 (256 - 25 = 231); the builder does not clamp to 0..-20.
    QTest::newRow("read-back value outside slider range kept") << QVector<int>{-25} << QByteArray::fromHex("e7");
    QTest::newRow("no bands") << QVector<int>{} << QByteArray();
}

void TestAlgCodecs::eqPayload()
{
    QFETCH(QVector<int>, gains);
    QFETCH(QByteArray, payload);
    QCOMPARE(buildEqPayload(gains), payload);
    // Decoding with the input's band count must give back the same gains, so each row is a round
    // trip.
    QCOMPARE(decodeEqPayload(payload, gains.size()), gains);
}

void TestAlgCodecs::eqFullPayload()
{
    QVector<int> gains;
    for (int i = 0; i < kMaxEqBands; ++i)
        gains << -(i % 21);
    // Band 10 would otherwise hold -10. Band 20 keeps -20, which the next lines expect as 0xEC.
    gains[10] = -12;
    const QByteArray p = buildEqPayload(gains);
    // One byte per band and no header: 64 bands give 64 bytes.
    QCOMPARE(p.size(), 64);
    QCOMPARE(uchar(p[10]), uchar(0xF4));
    QCOMPARE(uchar(p[20]), uchar(0xEC));
    QCOMPARE(decodeEqPayload(p, 64), gains);
}

void TestAlgCodecs::eqDecode_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("bands");
    QTest::addColumn<QVector<int>>("expected");
    // 0x80 decodes to -128, so bytes are read as signed.
    QTest::newRow("signed bytes") << QByteArray::fromHex("f4ec0080") << 4 << QVector<int>{-12, -20, 0, -128};
    // Decoding stops at the shorter of payload length and band count.
    QTest::newRow("short answer fills what it holds") << QByteArray::fromHex("f4ec") << 64 << QVector<int>{-12, -20};
    QTest::newRow("extra bytes ignored") << QByteArray::fromHex("f4ecff") << 2 << QVector<int>{-12, -20};
    QTest::newRow("empty") << QByteArray() << 64 << QVector<int>{};
    QTest::newRow("no bands") << QByteArray::fromHex("f4") << 0 << QVector<int>{};
}

void TestAlgCodecs::eqDecode()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, bands);
    QFETCH(QVector<int>, expected);
    QCOMPARE(decodeEqPayload(QByteArray(payload.constData(), payload.size()), bands), expected);
}

void TestAlgCodecs::eqPlacement_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QVector<int>>("rows");      // row of every band
    QTest::addColumn<QVector<int>>("unitBands"); // bands showing the unit labels
    QVector<int> rows64;
    // With 64 bands each row holds 16: band c goes to row c / 16, so band 35 lands in row 2.
    for (int c = 0; c < 64; ++c)
        rows64 << c / 16;
    QTest::newRow("64 bands") << 64 << rows64 << QVector<int>{15, 31, 47, 63};
    QTest::newRow("10 bands") << 10 << QVector<int>{0, 0, 1, 1, 1, 2, 3, 3, 3, 3} << QVector<int>{1, 3, 5, 9};
    // With few bands the top rows can stay empty: 3 bands use rows 1 and 3, and 1 band uses row 3
    // only.
    QTest::newRow("3 bands") << 3 << QVector<int>{1, 3, 3} << QVector<int>{2};
    QTest::newRow("1 band") << 1 << QVector<int>{3} << QVector<int>{0};
}

void TestAlgCodecs::eqPlacement()
{
    QFETCH(int, n);
    QFETCH(QVector<int>, rows);
    QFETCH(QVector<int>, unitBands);
    for (int c = 0; c < n; ++c) {
        const EqBandPlacement p = eqBandPlacement(c, n);
        QCOMPARE(p.row, rows[c]);
        QCOMPARE(p.unitLabels, unitBands.contains(c));
        // Only band 0 carries the select-all control, whatever the band count.
        QCOMPARE(p.selectAll, c == 0);
    }
}

void TestAlgCodecs::nrPayload_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<QByteArray>("payload");
    // The amount goes in the first byte, followed by seven zeros: -30 becomes 256 - 30 = 226 =
    // 0xE2.
    QTest::newRow("-12") << -12 << QByteArray::fromHex("f400000000000000");
    QTest::newRow("-30") << -30 << QByteArray::fromHex("e200000000000000");
    QTest::newRow("0") << 0 << QByteArray::fromHex("0000000000000000");
}

void TestAlgCodecs::nrPayload()
{
    QFETCH(int, amount);
    QFETCH(QByteArray, payload);
    QCOMPARE(buildNrPayload(amount), payload);
    // Decoding the built eight bytes gives back the amount, so the trailing zeros do not matter.
    QCOMPARE(decodeNrPayload(payload), std::optional<int>(amount));
}

void TestAlgCodecs::nrDecode_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("amount");
    QTest::newRow("one byte") << QByteArray::fromHex("f4") << true << -12;
    // A single byte is enough, and an empty answer gives no value.
    QTest::newRow("nothing after result code") << QByteArray() << false << 0;
}

void TestAlgCodecs::nrDecode()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, accepted);
    QFETCH(int, amount);
    const std::optional<int> v = decodeNrPayload(payload);
    QCOMPARE(v.has_value(), accepted);
    if (accepted)
        QCOMPARE(*v, amount);
}

void TestAlgCodecs::nliPayload_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QByteArray>("payload");
    // The builder writes 0 first, then left and right as signed bytes: -5 becomes 0xFB and 10
    // becomes 0x0A.
    QTest::newRow("-5 / 10") << -5 << 10 << QByteArray::fromHex("00fb0a");
    QTest::newRow("range ends") << -128 << 127 << QByteArray::fromHex("00807f");
}

void TestAlgCodecs::nliPayload()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QByteArray, payload);
    QCOMPARE(buildNliPayload(left, right), payload);
}

void TestAlgCodecs::nliDecode_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    // The decoder reads the first byte as a signed level: 0x3A is 58, and 0xF0 in the next row is
    // -16.
    QTest::newRow("level 58, -5, 10") << QByteArray::fromHex("3afb0a") << true << 58 << -5 << 10;
    QTest::newRow("negative level") << QByteArray::fromHex("f0807f") << true << -16 << -128 << 127;
    QTest::newRow("extra byte ignored") << QByteArray::fromHex("3afb0a00") << true << 58 << -5 << 10;
    // Any answer shorter than three bytes is refused, whichever bytes it holds.
    QTest::newRow("right missing") << QByteArray::fromHex("3afb") << false << 0 << 0 << 0;
    QTest::newRow("level only") << QByteArray::fromHex("3a") << false << 0 << 0 << 0;
    QTest::newRow("nothing") << QByteArray() << false << 0 << 0 << 0;
}

void TestAlgCodecs::nliDecode()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, accepted);
    QFETCH(int, level);
    QFETCH(int, left);
    QFETCH(int, right);
    const std::optional<NliValues> v = decodeNliPayload(QByteArray(payload.constData(), payload.size()));
    QCOMPARE(v.has_value(), accepted);
    if (accepted)
        QCOMPARE(*v, (NliValues{level, left, right}));
}

void TestAlgCodecs::nliCalibrationText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // 999: refused
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("-128") << "-128" << -128;
    QTest::newRow("127") << "127" << 127;
    QTest::newRow("-5") << "-5" << -5;
    QTest::newRow("119") << "119" << 119;
    // Accepted values span -128..127; one step past either end is refused.
    QTest::newRow("128") << "128" << 999;
    QTest::newRow("-129") << "-129" << 999;
    QTest::newRow("-1280 (anchor on first alternative)") << "-1280" << 999;
    // Only the plain decimal form is accepted. Leading zeros, "-0", a plus sign, a trailing
    // newline and empty text are all refused.
    QTest::newRow("leading zero") << "05" << 999;
    QTest::newRow("-0") << "-0" << 999;
    QTest::newRow("trailing newline") << "12\n" << 999;
    QTest::newRow("empty") << "" << 999;
    QTest::newRow("plus sign") << "+5" << 999;
}

void TestAlgCodecs::nliCalibrationText()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(nliCalibrationFromText(text).value_or(999), value);
}

// Builds a main around a core application, so these tests need no display.
QTEST_GUILESS_MAIN(TestAlgCodecs)
#include "tst_algcodecs.moc"
