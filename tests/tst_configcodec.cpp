// test-links: hacore halink
#include "core/config_codec.h"

#include "link/commands.h"

#include <QtTest>

using namespace cfg;

namespace {

QByteArray hex(const char *s)
{
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

QVector<uchar> answer(const char *s)
{
    const QByteArray b = hex(s);
    return QVector<uchar>(reinterpret_cast<const uchar *>(b.constData()),
                          reinterpret_cast<const uchar *>(b.constData()) + b.size());
}

// Whether the decoder of read kind `kind` accepts the answer. Kind 6 (the model
// block) is covered by the calibration tests.
bool decodes(int kind, const QVector<uchar> &a)
{
    switch (kind) {
    case 1:
        return decodeVolumeOperationAnswer(a).has_value();
    case 2:
        return decodeVolumeKeyAnswer(a).has_value();
    case 3:
        return decodeKnobAnswer(a).has_value();
    case 4:
        return decodePickupAnswer(a).has_value();
    case 5:
        return decodePlaybackAnswer(a).has_value();
    case 7:
        return decodeParamSetCountAnswer(a).has_value();
    case 8:
        return decodeAudioCompensationAnswer(a).has_value();
    }
    return false;
}

} // namespace

class TestConfigCodec : public QObject
{
    Q_OBJECT

private slots:
    void volumeWrites_data()
    {
        QTest::addColumn<bool>("keys");
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("wrap");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<int>("secondSub");
        QTest::addColumn<QByteArray>("second");

        QTest::newRow("keys, 32 levels, step 16, wrap")
            << true << 32 << 16 << 1 << 200 << 1 << hex("01") << int(cmd::config::WriteVolumeKey)
            << hex("20 10 01 00 00 00 00 00");
        QTest::newRow("knob, range 200, counter-clockwise")
            << false << 32 << 16 << 1 << 200 << 1 << hex("00") << int(cmd::config::WriteKnob)
            << hex("C8 01 00 00 00 00 00 00");
        QTest::newRow("knob, full range 255, clockwise")
            << false << 1 << 1 << 0 << 255 << 0 << hex("00") << int(cmd::config::WriteKnob)
            << hex("FF 00 00 00 00 00 00 00");
        QTest::newRow("keys, one level, no wrap")
            << true << 1 << 1 << 0 << 0 << 0 << hex("01") << int(cmd::config::WriteVolumeKey)
            << hex("01 01 00 00 00 00 00 00");
    }
    void volumeWrites()
    {
        QFETCH(bool, keys);
        QFETCH(int, levels);
        QFETCH(int, step);
        QFETCH(int, wrap);
        QFETCH(int, range);
        QFETCH(int, direction);
        QFETCH(QByteArray, first);
        QFETCH(int, secondSub);
        QFETCH(QByteArray, second);

        Volume v;
        v.keys = keys;
        v.key = {levels, step, wrap};
        v.knob = {range, direction};
        const QVector<Write> w = cfg::volumeWrites(v);
        QCOMPARE(w.size(), 2);
        QCOMPARE(int(w[0].sub), int(cmd::config::WriteVolumeOperation));
        QCOMPARE(w[0].payload.toHex(' '), first.toHex(' '));
        QCOMPARE(int(w[1].sub), secondSub);
        QCOMPARE(w[1].payload.toHex(' '), second.toHex(' '));

        // The single payload builders give the same bytes.
        QCOMPARE(volumeOperationPayload(keys), first);
        QCOMPARE(keys ? volumeKeyPayload(v.key) : knobPayload(v.knob), second);
    }

    void blocks()
    {
        Values v;
        v.volume.keys = false;
        v.volume.key = {8, 2, 1};
        v.volume.knob = {200, 1};
        v.pickup = {-3, 12, 0, -128};
        v.playback = {-10, 127};
        v.audio = {18, 0, true};
        v.paramSetCount = 3;

        QCOMPARE(volumeBlock(v.volume).toHex(' '), hex("00 08 02 01 C8 01").toHex(' '));
        QCOMPARE(pickupBlock(v.pickup).toHex(' '), hex("FD 0C 00 80").toHex(' '));
        QCOMPARE(playbackBlock(v.playback).toHex(' '), hex("F6 7F").toHex(' '));
        QCOMPARE(paramSetCountBlock(v.paramSetCount).toHex(' '), hex("03").toHex(' '));
        QCOMPARE(audioCompensationBlock(v.audio).toHex(' '),
                 (hex("12 00 01") + QByteArray(13, '\0')).toHex(' '));

        v.volume.keys = true;
        QCOMPARE(volumeBlock(v.volume).left(1), hex("01"));

        // And back.
        QCOMPARE(decodeVolumeBlock(volumeBlock(v.volume)), std::optional<Volume>(v.volume));
        QCOMPARE(decodePickupBlock(pickupBlock(v.pickup)), std::optional<Pickup>(v.pickup));
        QCOMPARE(decodePlaybackBlock(playbackBlock(v.playback)), std::optional<Playback>(v.playback));
        QCOMPARE(decodeAudioCompensationBlock(audioCompensationBlock(v.audio)), std::optional<AudioCompensation>(v.audio));
    }

    // Every signed gain survives the trip through a block, in every slot.
    void gainsRoundTrip()
    {
        for (int g = -128; g <= 127; ++g) {
            const Pickup p{g, -1 - g, g, 0};
            const auto back = decodePickupBlock(pickupBlock(p));
            QVERIFY2(back && *back == p, qPrintable(QString::number(g)));
            const Playback pb{0, g};
            QCOMPARE(decodePlaybackBlock(playbackBlock(pb)), std::optional<Playback>(pb));
        }
    }

    void blockReadersRefuseShortBlocks()
    {
        QVERIFY(!decodeVolumeBlock(QByteArray(5, '\1')));
        QVERIFY(!decodePickupBlock(QByteArray(3, '\1')));
        QVERIFY(!decodePlaybackBlock(QByteArray(1, '\1')));
        QVERIFY(!decodeAudioCompensationBlock(QByteArray(2, '\1')));
        QVERIFY(decodeAudioCompensationBlock(QByteArray(3, '\1')));
    }

    void answers()
    {
        QCOMPARE(decodeVolumeOperationAnswer(answer("00 00")), std::optional<bool>(false));
        QCOMPARE(decodeVolumeOperationAnswer(answer("00 01")), std::optional<bool>(true));
        QCOMPARE(decodeVolumeOperationAnswer(answer("00 05")), std::optional<bool>(true));

        QCOMPARE(decodeVolumeKeyAnswer(answer("00 20 10 01")), std::optional<VolumeKey>(VolumeKey{32, 16, 1}));
        // Unsigned: a level byte above 127 is not turned negative.
        QCOMPARE(decodeVolumeKeyAnswer(answer("00 C8 81 00")), std::optional<VolumeKey>(VolumeKey{200, 129, 0}));

        QCOMPARE(decodeKnobAnswer(answer("00 C8 01")), std::optional<Knob>(Knob{200, 1}));

        QCOMPARE(decodePickupAnswer(answer("00 FD 0C 00 80")), std::optional<Pickup>(Pickup{-3, 12, 0, -128}));
        QCOMPARE(decodePlaybackAnswer(answer("00 F6 7F")), std::optional<Playback>(Playback{-10, 127}));

        QCOMPARE(decodeParamSetCountAnswer(answer("00 04")), std::optional<int>(4));
        QCOMPARE(decodeParamSetCountAnswer(answer("00 FF")), std::optional<int>(255));

        QCOMPARE(decodeAudioCompensationAnswer(answer("00 12 00 05")),
                 std::optional<AudioCompensation>(AudioCompensation{18, 0, true}));
        QCOMPARE(decodeAudioCompensationAnswer(answer("00 1E 06 00")),
                 std::optional<AudioCompensation>(AudioCompensation{30, 6, false}));
    }

    // Each decoder takes an answer of exactly its layout (and more), and refuses
    // one byte less, down to an empty payload.
    void answerLengths_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVector<uchar>>("full");
        QTest::newRow("1 volume operation") << 1 << answer("00 01");
        QTest::newRow("2 volume keys") << 2 << answer("00 08 02 01");
        QTest::newRow("3 knob") << 3 << answer("00 C8 01");
        QTest::newRow("4 pickup") << 4 << answer("00 FD 0C 00 80");
        QTest::newRow("5 playback") << 5 << answer("00 F6 7F");
        QTest::newRow("7 set count") << 7 << answer("00 04");
        QTest::newRow("8 audio compensation") << 8 << answer("00 12 00 01");
    }
    void answerLengths()
    {
        QFETCH(int, kind);
        QFETCH(QVector<uchar>, full);
        QVERIFY(decodes(kind, full));
        QVERIFY(decodes(kind, QVector<uchar>(full) << 0x55 << 0x66));
        for (int n = full.size() - 1; n >= 0; --n)
            QVERIFY2(!decodes(kind, full.mid(0, n)), qPrintable(QStringLiteral("%1 bytes").arg(n)));
    }

    // Extra bytes after the layout do not change what is read.
    void extraBytesIgnored()
    {
        QCOMPARE(decodePickupAnswer(answer("00 FD 0C 00 80 11 22")), std::optional<Pickup>(Pickup{-3, 12, 0, -128}));
        QCOMPARE(decodeKnobAnswer(answer("00 C8 01 FF")), std::optional<Knob>(Knob{200, 1}));
    }

    void rangeLabel_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("text");
        QTest::newRow("8 levels step 2") << 8 << 2 << "[-14,0]";
        QTest::newRow("one level, any step") << 1 << 16 << "[0,0]";
        QTest::newRow("one level, step 1") << 1 << 1 << "[0,0]";
        QTest::newRow("largest") << 32 << 16 << "[-496,0]";
        QTest::newRow("two levels step 1") << 2 << 1 << "[-1,0]";
    }
    void rangeLabel()
    {
        QFETCH(int, levels);
        QFETCH(int, step);
        QFETCH(QString, text);
        QCOMPARE(rangeLabelText(levels, step), text);
    }

    void gainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("lowest") << "-128" << true << -128;
        QTest::newRow("highest") << "127" << true << 127;
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("minus three") << "-3" << true << -3;
        QTest::newRow("one hundred and nine") << "109" << true << 109;
        QTest::newRow("too high") << "128" << false << 0;
        QTest::newRow("too low") << "-129" << false << 0;
        QTest::newRow("minus zero") << "-0" << false << 0;
        QTest::newRow("leading zero") << "012" << false << 0;
        QTest::newRow("plus sign") << "+5" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blank") << " 5" << false << 0;
        QTest::newRow("trailing newline") << "12\n" << false << 0;
        // Without grouping, "^-128" alone would accept this.
        QTest::newRow("longer than -128") << "-1280" << false << 0;
        QTest::newRow("-128 followed by text") << "-128x" << false << 0;
    }
    void gainText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        const auto g = gainFromText(text);
        QCOMPARE(g.has_value(), ok);
        if (ok)
            QCOMPARE(*g, value);
    }
};

QTEST_APPLESS_MAIN(TestConfigCodec)
#include "tst_configcodec.moc"
