// test-links: halink
#include "link/crc16.h"
#include "link/frame.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {
QByteArray hex(const char *s) { return QByteArray::fromHex(QByteArray(s).replace(' ', "")); }

struct Accepted
{
    uchar cmd;
    uchar sub;
    quint16 seq;
    QByteArray payload;
};

QList<Accepted> feedAll(FrameReceiver &rx, const QList<QByteArray> &chunks)
{
    QList<Accepted> out;
    rx.setHandler([&out](const ReceivedFrame &f, quint16 seq) {
        out.append({f.cmd, f.subCmd, seq,
                    QByteArray(reinterpret_cast<const char *>(f.payload.constData()), f.payload.size())});
    });
    for (const QByteArray &c : chunks)
        rx.feed(c);
    return out;
}
} // namespace

class TestFrame : public QObject
{
    Q_OBJECT
private slots:
    void crcCheckValue()
    {
        QCOMPARE(crc16Modbus(QByteArray("123456789")), quint16(0x4B37));
        QCOMPARE(crc16Modbus(QByteArray()), quint16(0xFFFF));
    }

    void buildRequest_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("sub");
        QTest::addColumn<int>("seq");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("read volume, seq 0") << 1 << 3 << 0 << QByteArray() << hex("2a 0b 00 00 01 03 00 00 89 50 23");
        QTest::newRow("response layout") << 1 << 3 << 1 << hex("00 05 07")
                                         << hex("2a 0e 00 00 01 03 01 00 00 05 07 82 a8 23");
        QTest::newRow("empty but not null payload") << 1 << 3 << 0 << QByteArray("")
                                                    << hex("2a 0b 00 00 01 03 00 00 89 50 23");
    }
    void buildRequest()
    {
        QFETCH(int, cmd);
        QFETCH(int, sub);
        QFETCH(int, seq);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        const QByteArray f = frame::build(uchar(cmd), uchar(sub), quint16(seq), payload);
        QCOMPARE(f.toHex(' '), expected.toHex(' '));
        QCOMPARE(frame::sequenceOf(f), quint16(seq));
    }

    void sequenceWraps()
    {
        quint16 s = frame::kFirstSequenceSeed;
        s = frame::nextSequence(s);
        QCOMPARE(s, quint16(0));
        QCOMPARE(frame::nextSequence(s), quint16(2));
        QCOMPARE(frame::nextSequence(0xFFFC), quint16(0xFFFE));
        // 32768 requests use every even number once, then start over at 0.
        quint16 seq = frame::kFirstSequenceSeed;
        for (int i = 0; i < 32768; ++i)
            seq = frame::nextSequence(seq);
        QCOMPARE(seq, quint16(0xFFFE));
        QCOMPARE(frame::nextSequence(seq), quint16(0));
    }

    // How the byte stream is cut and what surrounds the frames must not
    // change which frames come out.
    void receiver_data()
    {
        const QByteArray good = hex("2a 0e 00 00 01 03 01 00 00 05 07 82 a8 23");
        QByteArray badCrc = good;
        badCrc[11] = char(badCrc[11] ^ 0x01);
        const QByteArray second = frame::build(2, 0x11, 3, hex("00 aa bb"));

        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<QByteArray>("lastPayload");
        QTest::newRow("whole") << QList<QByteArray>{good} << 1 << hex("00 05 07");
        QTest::newRow("three reads") << QList<QByteArray>{hex("2a 0e"), hex("00 00 01 03 01 00 00"), hex("05 07 82 a8 23")}
                                     << 1 << hex("00 05 07");
        QList<QByteArray> bytewise;
        for (char c : good)
            bytewise << QByteArray(1, c);
        QTest::newRow("byte by byte") << bytewise << 1 << hex("00 05 07");
        QTest::newRow("two in one read") << QList<QByteArray>{good + second} << 2 << hex("00 aa bb");
        QTest::newRow("garbage before start") << QList<QByteArray>{hex("00 ff 13 37") + good} << 1 << hex("00 05 07");
        QByteArray noisyEnd = good;
        noisyEnd.insert(noisyEnd.size() - 1, hex("00 11 2a"));
        QTest::newRow("junk before end byte") << QList<QByteArray>{noisyEnd} << 1 << hex("00 05 07");
        QTest::newRow("bad crc then good") << QList<QByteArray>{badCrc, second} << 1 << hex("00 aa bb");
        QTest::newRow("length 11 dropped, rescan") << QList<QByteArray>{hex("2a 0b 00") + good} << 1 << hex("00 05 07");
        QTest::newRow("length 0 dropped") << QList<QByteArray>{hex("2a 00 00"), good} << 1 << hex("00 05 07");
    }
    void receiver()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(int, accepted);
        QFETCH(QByteArray, lastPayload);
        FrameReceiver rx;
        const QList<Accepted> got = feedAll(rx, chunks);
        QCOMPARE(got.size(), accepted);
        if (accepted)
            QCOMPARE(got.last().payload.toHex(' '), lastPayload.toHex(' '));
        QCOMPARE(rx.state(), 0);
    }

    void skippedFlagByteStillParses()
    {
        // The byte after an unknown flag is read as the flag again; a real 00
        // there lets the frame through, and the CRC covers the accepted flag.
        QByteArray f = hex("2a 0e 00 07 00 01 03 01 00 00 05 07 82 a8 23");
        FrameReceiver rx;
        QCOMPARE(feedAll(rx, {f}).size(), 1);
    }

    void extensionBlockNeverTraps_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        // flag 1 with a nonzero extension value can never reach its target 0
        QTest::newRow("ext value 0x0201") << hex("2a 10 00 01 01 02 01 03 01 00 00 05 07");
        QTest::newRow("ext value 0x00ff") << hex("2a 0e 00 01 ff 00");
        QTest::newRow("short frame, long block") << hex("2a 0c 00 01 05 05 05 05 05");
    }
    void extensionBlockNeverTraps()
    {
        QFETCH(QByteArray, prefix);
        FrameReceiver rx;
        const QByteArray good = hex("2a 0e 00 00 01 03 01 00 00 05 07 82 a8 23");
        const QList<Accepted> got = feedAll(rx, {prefix, good});
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().seq, quint16(1));
    }

    void extensionZeroByteIsAccepted()
    {
        // flag 1 with a single extension byte 00: its value equals the target
        // at once, the block adds nothing to the checksum region and nothing
        // is subtracted from the payload length.
        const QByteArray crcRegion = hex("2a 0e 00 01 01 03 01 00 00 05 07");
        const quint16 crc = crc16Modbus(crcRegion);
        QByteArray f = hex("2a 0e 00 01 00 01 03 01 00 00 05 07");
        f.append(char(crc & 0xFF)).append(char(crc >> 8)).append(char(0x23));
        FrameReceiver rx;
        const QList<Accepted> got = feedAll(rx, {f});
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().payload.toHex(' '), hex("00 05 07").toHex(' '));
        QCOMPARE(got.first().cmd, uchar(1));
    }

    void randomNoiseNeverWedges()
    {
        // Whatever came before, a clean frame after enough bytes to finish any
        // frame in progress (max length 65535) plus an end byte is accepted.
        QRandomGenerator rng(1234);
        const QByteArray good = hex("2a 0e 00 00 01 03 01 00 00 05 07 82 a8 23");
        for (int round = 0; round < 200; ++round) {
            QByteArray noise(int(rng.bounded(1, 300)), Qt::Uninitialized);
            for (char &c : noise)
                c = char(rng.bounded(256));
            FrameReceiver rx;
            int accepted = 0;
            rx.setHandler([&](const ReceivedFrame &, quint16) { ++accepted; });
            rx.feed(noise);
            // Drain: a frame in progress wants at most 65535 bytes and ends on
            // an end byte; a receiver that is still looking for its flag byte
            // takes the first 00 and then needs the same again.
            rx.feed(QByteArray(65600, char(0x23)));
            rx.feed(QByteArray(1, char(0x00)));
            rx.feed(QByteArray(65600, char(0x23)));
            const int before = accepted;
            rx.feed(good);
            QCOMPARE(accepted, before + 1);
        }
    }

    void payloadBoundedByLengthField()
    {
        // A huge length field cannot make the receiver hold more than the
        // field allows: it collects at most 65524 payload bytes.
        FrameReceiver rx;
        rx.feed(hex("2a ff ff 00 01 03 01 00"));
        rx.feed(QByteArray(70000, char(0x11)));
        QCOMPARE(rx.state(), 9); // waiting for the end byte
        rx.feed(hex("23"));
        QCOMPARE(rx.state(), 0);
        QCOMPARE(rx.crcErrorCount(), quint64(1));
    }
};

QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
