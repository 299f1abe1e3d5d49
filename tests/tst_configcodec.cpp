// test-links: hacore halink
#include "core/config_codec.h"

#include "link/commands.h"

#include <QtTest>

using namespace cfg;

namespace {

// Drops the spaces, then reads hex, so rows can be written as spaced byte lists: "20 10 01"
// becomes three bytes.
QByteArray hex(const char *s)
{
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

// The same bytes as a uchar vector, the form the answer decoders take. The first byte is the
// result code.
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
    // Any kind without a case returns false, including 6.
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

// Converts an answer a codec built as a QByteArray into the vector form the console decoders read.
QVector<uchar> toAnswer(const QByteArray &b)
{
    return QVector<uchar>(reinterpret_cast<const uchar *>(b.constData()),
                          reinterpret_cast<const uchar *>(b.constData()) + b.size());
}

// These text overloads give each decoded value one string form, so a row can state its expectation
// in a single column. A true operation flag prints as "keys" and false as "knob".
QString text(bool keys)
{
    return keys ? QStringLiteral("keys") : QStringLiteral("knob");
}

QString text(int n)
{
    return QString::number(n);
}

// Prints levels, step and wrap index, in that order.
QString text(const VolumeKey &k)
{
    return QStringLiteral("%1 %2 %3").arg(k.levels).arg(k.step).arg(k.wrapIndex);
}

QString text(const Knob &k)
{
    return QStringLiteral("%1 %2").arg(k.range).arg(k.directionIndex);
}

// Prints both pre-gains, then the low cut as "on" or "off".
QString text(const AudioCompensation &a)
{
    const QString cut = a.lowCut ? QStringLiteral("on") : QStringLiteral("off");
    return QStringLiteral("%1 %2 %3").arg(a.preGainLeft).arg(a.preGainRight).arg(cut);
}

// Prints the operation, then the key fields, then the knob fields: "knob 8 2 1 200 1".
QString text(const Volume &v)
{
    return QStringLiteral("%1 %2 %3").arg(text(v.keys), text(v.key), text(v.knob));
}

// An empty optional prints as "refused", so a refusal and a value can share one expected column.
template <typename T>
QString textOf(const std::optional<T> &v)
{
    return v ? text(*v) : QStringLiteral("refused");
}

// What the device-side reader named `reader` makes of `payload`, as text.
QString deviceRead(const QString &reader, const QByteArray &payload)
{
    // Strict block readers stand for the device side, and the names ending in ", console" use the
    // console's readers. An unknown name returns text no row expects, so that row fails.
    if (reader == "operation")
        return textOf(decodeVolumeOperationPayload(payload));
    if (reader == "keys")
        return textOf(decodeVolumeKeyPayload(payload));
    if (reader == "knob")
        return textOf(decodeKnobPayload(payload));
    if (reader == "count")
        return textOf(decodeParamSetCountBlock(payload));
    if (reader == "volume block")
        return textOf(decodeVolumeBlockStrict(payload));
    if (reader == "volume block, console")
        return textOf(decodeVolumeBlock(payload));
    if (reader == "audio block")
        return textOf(decodeAudioCompensationBlockStrict(payload));
    if (reader == "audio block, console")
        return textOf(decodeAudioCompensationBlock(payload));
    return QStringLiteral("no reader %1").arg(reader);
}

// The console's reading of a read answer, as text.
QString consoleRead(int kind, const QVector<uchar> &a)
{
    // Pickup prints all four gains. Playback prints its two digital gains, which are the only
    // Playback fields used in this file.
    switch (kind) {
    case 1:
        return textOf(decodeVolumeOperationAnswer(a));
    case 2:
        return textOf(decodeVolumeKeyAnswer(a));
    case 3:
        return textOf(decodeKnobAnswer(a));
    case 4: {
        const auto p = decodePickupAnswer(a);
        if (!p)
            return QStringLiteral("refused");
        return QStringLiteral("%1 %2 %3 %4")
            .arg(p->leftDigital)
            .arg(p->leftAnalogue)
            .arg(p->rightDigital)
            .arg(p->rightAnalogue);
    }
    case 5: {
        const auto p = decodePlaybackAnswer(a);
        return p ? QStringLiteral("%1 %2").arg(p->leftDigital).arg(p->rightDigital) : QStringLiteral("refused");
    }
    case 7:
        return textOf(decodeParamSetCountAnswer(a));
    case 8:
        return textOf(decodeAudioCompensationAnswer(a));
    }
    return QStringLiteral("no kind %1").arg(kind);
}

} // namespace

class TestConfigCodec : public QObject
{
    Q_OBJECT

private slots:
    // first is the operation payload. second is either the key or the knob payload, depending on
    // the mode. Every row fills in both key and knob values, so the set not in use must not show
    // up in the bytes.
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
            << true << 32 << 16 << 1 << 200 << 1 << hex("01") << int(cfg::WriteVolumeKey)
            << hex("20 10 01 00 00 00 00 00");
        QTest::newRow("knob, range 200, counter-clockwise")
            << false << 32 << 16 << 1 << 200 << 1 << hex("00") << int(cfg::WriteKnob)
            << hex("C8 01 00 00 00 00 00 00");
        QTest::newRow("knob, full range 255, clockwise")
            << false << 1 << 1 << 0 << 255 << 0 << hex("00") << int(cfg::WriteKnob)
            << hex("FF 00 00 00 00 00 00 00");
        QTest::newRow("keys, one level, no wrap")
            << true << 1 << 1 << 0 << 0 << 0 << hex("01") << int(cfg::WriteVolumeKey)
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
        // Exactly two writes come back: the operation first, then the payload for the active mode.
        const QVector<Write> w = cfg::volumeWrites(v);
        QCOMPARE(w.size(), 2);
        QCOMPARE(int(w[0].sub), int(cfg::WriteVolumeOperation));
        QCOMPARE(w[0].payload.toHex(' '), first.toHex(' '));
        QCOMPARE(int(w[1].sub), secondSub);
        QCOMPARE(w[1].payload.toHex(' '), second.toHex(' '));

        // The single payload builders give the same bytes.
        QCOMPARE(volumeOperationPayload(keys), first);
        // The payload builders used one at a time must give the same bytes as the combined writes.
        QCOMPARE(keys ? volumeKeyPayload(v.key) : knobPayload(v.knob), second);
    }

    // In the volume block, the operation byte comes first, then levels, step, wrap, range and
    // direction. Gains are signed bytes, so -3 is FD and -128 is 80. The audio block is both
    // pre-gains, the low-cut flag and 13 zero bytes.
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
        // Switching to keys changes only the first byte of the volume block.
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
        // In the second slot, -1 - g runs the range in reverse (-128 puts 127 there), so each slot
        // sees both ends.
        for (int g = -128; g <= 127; ++g) {
            const Pickup p{g, -1 - g, g, 0};
            const auto back = decodePickupBlock(pickupBlock(p));
            QVERIFY2(back && *back == p, qPrintable(QString::number(g)));
            const Playback pb{0, g};
            QCOMPARE(decodePlaybackBlock(playbackBlock(pb)), std::optional<Playback>(pb));
        }
    }

    // Each reader refuses one byte less than its layout. The audio reader takes three bytes even
    // though the block is built as sixteen.
    void blockReadersRefuseShortBlocks()
    {
        QVERIFY(!decodeVolumeBlock(QByteArray(5, '\1')));
        QVERIFY(!decodePickupBlock(QByteArray(3, '\1')));
        QVERIFY(!decodePlaybackBlock(QByteArray(1, '\1')));
        QVERIFY(!decodeAudioCompensationBlock(QByteArray(2, '\1')));
        QVERIFY(decodeAudioCompensationBlock(QByteArray(3, '\1')));
    }

    // Any non-zero operation or low-cut byte reads as true, so 05 counts too. The set count is
    // unsigned, so FF reads as 255.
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
    // The full answer is accepted, and so is the answer with two extra bytes. Every shorter prefix
    // is refused, down to the empty vector.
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

    // The writes as a device takes them: what the editors send comes back
    // field by field; a flag byte other than 0 and 1, which the console's own
    // readers would show as "on", is refused, and so is a short payload.
    void deviceReadsTheWrites_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("read");

        // The device-side operation reader takes only 00 and 01.
        QTest::newRow("operation: keys") << "operation" << hex("01") << "keys";
        QTest::newRow("operation: knob") << "operation" << hex("00") << "knob";
        QTest::newRow("operation 2") << "operation" << hex("02") << "refused";
        QTest::newRow("operation FF") << "operation" << hex("ff") << "refused";
        QTest::newRow("operation, empty") << "operation" << QByteArray() << "refused";

        QTest::newRow("keys as sent") << "keys" << volumeKeyPayload({32, 16, 1}) << "32 16 1";
        // Out-of-range values such as 33 levels or step 0 are not rejected by this reader. They
        // come back exactly as sent.
        QTest::newRow("keys: bytes for the range check, as they are")
            << "keys" << hex("21 00 02 00 00 00 00 00") << "33 0 2";
        // Bytes after the third are not read, but the payload still has to be eight bytes long:
        // seven bytes are refused.
        QTest::newRow("keys: the zero bytes are not looked at") << "keys" << hex("08 02 00 ff ff ff ff ff") << "8 2 0";
        QTest::newRow("keys, 7 bytes") << "keys" << hex("08 02 00 00 00 00 00") << "refused";

        QTest::newRow("knob as sent") << "knob" << knobPayload({200, 1}) << "200 1";
        QTest::newRow("knob, direction 2 for the range check") << "knob" << hex("ff 02 00 00 00 00 00 00") << "255 2";
        QTest::newRow("knob, 2 bytes") << "knob" << hex("c8 01") << "refused";

        QTest::newRow("count 4") << "count" << paramSetCountBlock(4) << "4";
        QTest::newRow("count byte unsigned") << "count" << hex("ff") << "255";
        QTest::newRow("count, empty") << "count" << QByteArray() << "refused";

        const Volume knob{false, {8, 2, 1}, {200, 1}};
        QTest::newRow("volume block as built") << "volume block" << volumeBlock(knob) << "knob 8 2 1 200 1";
        QTest::newRow("volume block, keys") << "volume block" << hex("01 20 10 00 00 00") << "keys 32 16 0 0 0";
        // The strict reader refuses operation 2. The console reader treats the same byte as keys.
        QTest::newRow("volume block, operation 2") << "volume block" << hex("02 08 02 00 64 00") << "refused";
        QTest::newRow("volume block, operation 2, console") << "volume block, console" << hex("02 08 02 00 64 00")
                                                            << "keys 8 2 0 100 0";
        QTest::newRow("volume block, 5 bytes") << "volume block" << hex("01 08 02 00 64") << "refused";

        const AudioCompensation audio{18, 30, true};
        QTest::newRow("audio block as built") << "audio block" << audioCompensationBlock(audio) << "18 30 on";
        // A pre-gain byte of FF passes unchanged as 255 and is not read as signed.
        QTest::newRow("audio block, pre-gain for the range check")
            << "audio block" << (hex("07 ff 00") + QByteArray(13, '\0')) << "7 255 off";
        QTest::newRow("audio block, reserved bytes not looked at")
            << "audio block" << (hex("00 06 01") + QByteArray(13, '\x55')) << "0 6 on";
        QTest::newRow("audio block, low cut 2")
            << "audio block" << (hex("00 00 02") + QByteArray(13, '\0')) << "refused";
        QTest::newRow("audio block, low cut 2, console")
            << "audio block, console" << (hex("00 00 02") + QByteArray(13, '\0')) << "0 0 on";
        QTest::newRow("audio block, two bytes") << "audio block" << hex("00 00") << "refused";
    }
    void deviceReadsTheWrites()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, payload);
        QFETCH(QString, read);
        QCOMPARE(deviceRead(reader, payload), read);
    }

    // A device's answers carry exactly the bytes the console's readers take,
    // result code first, and read back as the values they were built from.
    void deviceAnswers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("read");

        QTest::newRow("1 keys") << 1 << volumeOperationAnswer(true) << hex("00 01") << "keys";
        QTest::newRow("1 knob") << 1 << volumeOperationAnswer(false) << hex("00 00") << "knob";
        QTest::newRow("2 volume keys") << 2 << volumeKeyAnswer({32, 16, 1}) << hex("00 20 10 01") << "32 16 1";
        QTest::newRow("2 volume keys, no wrap") << 2 << volumeKeyAnswer({8, 2, 0}) << hex("00 08 02 00") << "8 2 0";
        QTest::newRow("3 knob") << 3 << knobAnswer({200, 1}) << hex("00 c8 01") << "200 1";
        QTest::newRow("4 pickup") << 4 << pickupAnswer({-3, 12, 0, -128}) << hex("00 fd 0c 00 80") << "-3 12 0 -128";
        QTest::newRow("5 playback") << 5 << playbackAnswer({-10, 127}) << hex("00 f6 7f") << "-10 127";
        QTest::newRow("7 set count") << 7 << paramSetCountAnswer(4) << hex("00 04") << "4";
        QTest::newRow("8 audio compensation, cut on")
            << 8 << audioCompensationAnswer({18, 0, true}) << hex("00 12 00 01") << "18 0 on";
        QTest::newRow("8 audio compensation, cut off")
            << 8 << audioCompensationAnswer({30, 6, false}) << hex("00 1e 06 00") << "30 6 off";
    }
    // Checks the exact bytes first, then the console's reading, then that the answer has no spare
    // byte.
    void deviceAnswers()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, read);
        QCOMPARE(answer.toHex(' '), bytes.toHex(' '));
        QCOMPARE(consoleRead(kind, toAnswer(answer)), read);
        // Not a byte more than the reader needs: one less is refused.
        QCOMPARE(consoleRead(kind, toAnswer(answer.chopped(1))), QStringLiteral("refused"));
    }

    // The label runs from -(levels - 1) * step up to 0. For example, 8 levels with step 2 give
    // [-14,0], and 32 levels with step 16 give [-496,0]. A single level always gives [0,0].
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

    // Only plain decimal text from -128 to 127 is taken. There is no plus sign, no leading zero,
    // no -0, no blanks and no trailing characters.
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
    // The value is compared only when the text is accepted.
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

// No application object is created for these tests.
QTEST_APPLESS_MAIN(TestConfigCodec)
#include "tst_configcodec.moc"
