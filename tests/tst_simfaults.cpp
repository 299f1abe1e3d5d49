// test-links: hasim hacore halink
// The simulator's fault injection, line timing and trace, checked against the
// console's own frame receiver: a fault must look to the console exactly like
// the failure it stands for.
#include "sim/faults.h"
#include "sim/trace.h"

#include "link/frame.h"

#include <QtTest>

// Makes std::optional<FaultPlan::ForcedResult> a known Qt metatype, so values of that type can be
// held in a QVariant.
Q_DECLARE_METATYPE(std::optional<FaultPlan::ForcedResult>)

namespace {

// What the console's receiver made of one byte stream: how many frames it delivered, their
// sequence numbers in arrival order, and how many CRC errors it counted.
struct Seen {
    int frames = 0;
    QList<quint16> sequences;
    quint64 crcErrors = 0;
};

// Feeds the bytes to a new FrameReceiver and reports what it delivered. Because the receiver is
// local to the call, a partial frame or count left over from one answer cannot affect the next.
Seen throughConsoleReceiver(const QByteArray &bytes)
{
    FrameReceiver rx;
    Seen s;
    // The handler holds s by reference. It must run inside feed(), or the counts would still be
    // empty when s is returned.
    rx.setHandler([&s](const ReceivedFrame &, quint16 seq) {
        ++s.frames;
        s.sequences << seq;
    });
    rx.feed(bytes);
    s.crcErrors = rx.crcErrorCount();
    return s;
}

// Builds one well-formed answer frame, command 1 and subcommand 3, with result code 0x00 followed
// by two data bytes. Only the sequence number changes from call to call.
QByteArray answerWithSequence(quint16 seq)
{
    return frame::build(1, 3, seq, QByteArray::fromHex("00fafa"));
}

} // namespace

class TestSimFaults : public QObject
{
    Q_OBJECT

private slots:
    // The format is "cmd:sub=code". Each number may be decimal or hex with a 0x or 0X prefix, and
    // blanks around the parts are allowed. The code must fit in one byte, so 0x100 is refused.
    // Negative numbers, missing or extra fields and empty text are refused too. In the "decimal"
    // row, "3:32=240" gives cmd 3, sub 0x20 and code 0xF0.
    void parseForcedResult_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("sub");
        QTest::addColumn<int>("code");
        QTest::newRow("hex") << "2:0x11=0x06" << true << 2 << 0x11 << 0x06;
        QTest::newRow("decimal") << "3:32=240" << true << 3 << 0x20 << 0xF0;
        QTest::newRow("upper-case prefix and blanks") << " 0:0X25 = 0X05 " << true << 0 << 0x25 << 0x05;
        QTest::newRow("code too big") << "2:0x11=0x100" << false << 0 << 0 << 0;
        QTest::newRow("missing code") << "2:0x11" << false << 0 << 0 << 0;
        QTest::newRow("missing subcommand") << "2=6" << false << 0 << 0 << 0;
        QTest::newRow("not a number") << "two:0x11=6" << false << 0 << 0 << 0;
        QTest::newRow("negative") << "2:-1=6" << false << 0 << 0 << 0;
        QTest::newRow("extra field") << "2:1:1=6" << false << 0 << 0 << 0;
        QTest::newRow("empty") << "" << false << 0 << 0 << 0;
    }
    void parseForcedResult()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The :: prefix is needed because this slot has the same name as the free function.
        // Without it, lookup inside the class would find the slot.
        const auto r = ::parseForcedResult(text);
        QCOMPARE(bool(r), valid);
        if (valid) {
            QFETCH(int, cmd);
            QFETCH(int, sub);
            QFETCH(int, code);
            QCOMPARE(int(r->cmd), cmd);
            QCOMPARE(int(r->subCmd), sub);
            QCOMPARE(int(r->code), code);
        }
    }

    // Which of ten answers the console still accepts, and with which sequence.
    void countingFaults_data()
    {
        // Each fault column N hits every Nth answer, counting from 1, and 0 turns that fault off.
        // For example, dropping every 3rd answer loses answers 3, 6 and 9, which gives
        // "..x..x..x.".
        QTest::addColumn<int>("drop");
        QTest::addColumn<int>("crc");
        QTest::addColumn<int>("seq");
        QTest::addColumn<int>("garbage");
        QTest::addColumn<int>("late");
        // per answer: . accepted, x lost, s wrong sequence, l accepted but late
        QTest::addColumn<QString>("accepted");
        QTest::newRow("no faults") << 0 << 0 << 0 << 0 << 0 << "..........";
        QTest::newRow("drop every 3rd") << 3 << 0 << 0 << 0 << 0 << "..x..x..x.";
        QTest::newRow("corrupt every 4th") << 0 << 4 << 0 << 0 << 0 << "...x...x..";
        QTest::newRow("wrong sequence every 5th") << 0 << 0 << 5 << 0 << 0 << "....s....s";
        // Noise before every answer must never cost an answer, so every position stays '.'.
        QTest::newRow("noise before every answer") << 0 << 0 << 0 << 1 << 0 << "..........";
        QTest::newRow("late every 4th") << 0 << 0 << 0 << 0 << 4 << "...l...l..";
        // With every fault set to 2, answers 2, 4, 6, 8 and 10 are dropped, and the odd ones are
        // left untouched. Dropping therefore takes the place of the other faults on the answers it
        // hits.
        QTest::newRow("drop wins over the others") << 2 << 2 << 2 << 2 << 2 << ".x.x.x.x.x";
        QTest::newRow("every one dropped") << 1 << 0 << 0 << 0 << 0 << "xxxxxxxxxx";
    }
    // One injector handles all ten answers, so its counters run across them. Each outcome goes
    // through a fresh console receiver and is classed with the letters of the accepted column.
    void countingFaults()
    {
        QFETCH(int, drop);
        QFETCH(int, crc);
        QFETCH(int, seq);
        QFETCH(int, garbage);
        QFETCH(int, late);
        QFETCH(QString, accepted);
        FaultPlan plan;
        plan.dropEvery = drop;
        plan.corruptCrcEvery = crc;
        plan.wrongSequenceEvery = seq;
        plan.garbageEvery = garbage;
        plan.lateEvery = late;
        plan.lateMs = 250;
        FaultInjector inj(plan, 7);
        QString got;
        for (int i = 0; i < 10; ++i) {
            // Sequences 1, 3, 5 … 19 differ per answer, so a wrong-sequence fault shows as a
            // mismatch. For example, i = 4 expects 9.
            const quint16 answerSeq = quint16(2 * i + 1);
            const QByteArray original = answerWithSequence(answerSeq);
            const FaultInjector::Outcome o = inj.apply(original);
            const Seen s = throughConsoleReceiver(o.bytes);
            // No frame reached the console. Such a loss must come with at least one note saying
            // why.
            if (s.frames == 0) {
                got += QLatin1Char('x');
                QVERIFY(!o.notes.isEmpty());
            } else if (s.sequences.first() != answerSeq) {
                got += QLatin1Char('s');
            } else {
                // A late answer is delayed by exactly plan.lateMs (250 here), never by another
                // amount.
                QVERIFY(o.extraDelayMs == 0 || o.extraDelayMs == plan.lateMs);
                got += QLatin1Char(o.extraDelayMs ? 'l' : '.');
                // The (i + 1) % garbage test counts answers from 1, matching the injector. An
                // answer with noise must still end with the untouched original. Any other accepted
                // answer, late ones included, must be byte-for-byte the original.
                if (garbage && (i + 1) % garbage == 0)
                    QVERIFY(o.bytes.size() > original.size() && o.bytes.endsWith(original));
                else
                    QCOMPARE(o.bytes, original);
            }
        }
        QCOMPARE(got, accepted);
        // Every answer counts, dropped ones included.
        QCOMPARE(inj.answers(), quint64(10));
    }

    // The cmd:sub part is read as in parseForcedResult. The byte count, however, must be decimal
    // and between 0 and 65535. So "0x10" is refused, and "0:35=0" gives sub 0x23 with 0 bytes.
    void parseResizedAnswer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("sub");
        QTest::addColumn<int>("bytes");
        QTest::newRow("hex command") << "3:0x11=40" << true << 3 << 0x11 << 40;
        QTest::newRow("none left") << "0:35=0" << true << 0 << 0x23 << 0;
        QTest::newRow("largest") << "2:0x31=65535" << true << 2 << 0x31 << 65535;
        QTest::newRow("too many") << "2:0x31=65536" << false << 0 << 0 << 0;
        QTest::newRow("hex count") << "2:0x31=0x10" << false << 0 << 0 << 0;
        QTest::newRow("negative") << "2:0x31=-1" << false << 0 << 0 << 0;
        QTest::newRow("missing count") << "2:0x31" << false << 0 << 0 << 0;
    }
    void parseResizedAnswer()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // Qualified for the same reason as ::parseForcedResult above.
        const auto r = ::parseResizedAnswer(text);
        QCOMPARE(bool(r), valid);
        if (valid) {
            QFETCH(int, cmd);
            QFETCH(int, sub);
            QFETCH(int, bytes);
            QCOMPARE(int(r->cmd), cmd);
            QCOMPARE(int(r->subCmd), sub);
            QCOMPARE(r->bytes, bytes);
        }
    }

    // Answers cut, padded or sent twice, as the console's receiver sees them.
    void oddAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer"); // payload, result code first
        QTest::addColumn<int>("cut");           // -1: none
        QTest::addColumn<int>("pad");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QByteArray>("seen"); // payload of each frame the console takes, joined by '|'
        // Result code 0x00 followed by three data bytes. A cut keeps that many data bytes after
        // the result code: 1 gives 00 aa, 0 leaves only 00, and 5 leaves all three. Padding
        // appends zero bytes, so a pad of 2 gives 00 aa bb cc 00 00.
        const QByteArray three = QByteArray::fromHex("00aabbcc");
        QTest::newRow("cut") << three << 1 << 0 << 0 << QByteArray::fromHex("00aa");
        QTest::newRow("cut to nothing") << three << 0 << 0 << 0 << QByteArray::fromHex("00");
        QTest::newRow("cut longer than it is") << three << 5 << 0 << 0 << three;
        QTest::newRow("padded") << three << -1 << 2 << 0 << QByteArray::fromHex("00aabbcc0000");
        // A one-byte answer with result code 0x06 stays as it is, even with a cut of 0 and a pad
        // of 3.
        QTest::newRow("a refusal is left alone") << QByteArray::fromHex("06") << 0 << 3 << 0
                                                 << QByteArray::fromHex("06");
        // repeatEvery 1 sends the answer a second time, so the console takes two identical frames.
        // No payload here holds the byte '|', so the joined text cannot be misread.
        QTest::newRow("twice") << three << -1 << 0 << 1 << three + "|" + three;
        QTest::newRow("cut and twice") << three << 2 << 0 << 1
                                       << QByteArray::fromHex("00aabb") + "|" + QByteArray::fromHex("00aabb");
    }
    void oddAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, cut);
        QFETCH(int, pad);
        QFETCH(int, repeat);
        QFETCH(QByteArray, seen);
        FaultPlan plan;
        // A cut of -1 adds no cut rule at all. The padded rule is always added, so rows with pad 0
        // show that zero padding changes nothing.
        if (cut >= 0)
            plan.cut.append({2, 0x31, cut});
        plan.padded.append({2, 0x31, pad});
        // Another command's answers are never touched.
        plan.cut.append({2, 0x23, 0});
        plan.repeatEvery = repeat;
        FaultInjector inj(plan, 7);
        // Command 2, subcommand 0x31 and sequence 9 match the rules above. Only the 2/0x23 rule
        // does not apply.
        const FaultInjector::Outcome o = inj.apply(frame::build(2, 0x31, 9, answer));
        FrameReceiver rx;
        QByteArrayList got;
        // Every delivered frame must keep its command, subcommand and sequence. The faults change
        // the payload only, and a repeat reuses the same sequence.
        rx.setHandler([&got](const ReceivedFrame &f, quint16 seq) {
            QCOMPARE(int(f.cmd), 2);
            QCOMPARE(int(f.subCmd), 0x31);
            QCOMPARE(int(seq), 9);
            got << QByteArray(reinterpret_cast<const char *>(f.payload.constData()), f.payload.size());
        });
        rx.feed(o.bytes);
        QCOMPARE(got.join('|'), seen);
        // Cut, padded or repeated answers must still reach the console as valid frames, never as
        // CRC failures.
        QCOMPARE(rx.crcErrorCount(), quint64(0));
        // Notes must be present exactly when the console saw something other than the original
        // payload. So "cut longer than it is" and the untouched refusal carry no note, while
        // "twice" must carry one.
        QCOMPARE(o.notes.isEmpty(), got.join('|') == answer);
    }

    // Runs 500 answers with noise before each one. The noise must be 1 to 16 bytes long and must
    // never contain frame::kStart, so the receiver cannot begin a frame inside it.
    void garbageNeverHoldsAStartByte()
    {
        FaultPlan plan;
        plan.garbageEvery = 1;
        FaultInjector inj(plan, 12345);
        for (int i = 0; i < 500; ++i) {
            const QByteArray answer = answerWithSequence(1);
            const QByteArray out = inj.apply(answer).bytes;
            // The part before the answer is the noise. countingFaults checks that the original
            // always comes last.
            const QByteArray noise = out.left(out.size() - answer.size());
            QVERIFY(!noise.isEmpty() && noise.size() <= 16);
            QVERIFY(!noise.contains(char(frame::kStart)));
        }
    }

    void lineTime_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("micros");
        // 11 bits per byte at 256000 baud: 42.96875 us per byte, rounded up.
        QTest::newRow("nothing") << qint64(0) << qint64(0);
        // 25 bytes give 1074.22 us, rounded up to 1075. 543 bytes give 23332.03 us, rounded up to
        // 23333. 23273 bytes give 1000011.72 us, rounded up to 1000012.
        QTest::newRow("one byte") << qint64(1) << qint64(43);
        QTest::newRow("read volume and its answer") << qint64(11 + 14) << qint64(1075);
        QTest::newRow("512-byte chunk and its answer") << qint64(531 + 12) << qint64(23333);
        QTest::newRow("one second's worth") << qint64(256000 / 11 + 1) << qint64(1000012);
    }
    void lineTime()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, micros);
        QCOMPARE(lineTimeUs(bytes), micros);
    }

    void traceNeverShowsPasswords_data()
    {
        QTest::addColumn<int>("sub");
        QTest::addColumn<QByteArray>("payload");
        // The password text "Secr3t" starts each payload.
        QTest::newRow("obtain permission") << 0x00 << QByteArray("Secr3tPw\x01");
        QTest::newRow("change password") << 0x01 << QByteArray("Secr3tPwN3wPassw\x01");
        // The length 9 is given because this payload holds a zero byte. The const char*
        // constructor would stop at that byte and leave 8.
        QTest::newRow("clear password") << 0x02 << QByteArray("Secr3tPw\x00", 9);
        QTest::newRow("initial password") << 0x03 << QByteArray("Secr3tPw\x01");
    }
    // Sends one request with the given command 3 subcommand and takes the single exchange it
    // produces. Neither the request line nor the answer line may show the password as text, as
    // spaced hex or as packed hex. The payload must instead appear as "[N bytes, not shown]",
    // where N is its size, 9 for obtain permission.
    void traceNeverShowsPasswords()
    {
        QFETCH(int, sub);
        QFETCH(QByteArray, payload);
        VirtualHearingAid dev;
        const QVector<VirtualHearingAid::Exchange> ex = dev.feed(frame::build(3, uchar(sub), 4, payload));
        QCOMPARE(ex.size(), 1);
        const QString lines = simtrace::request(ex[0]) + simtrace::answer(ex[0]);
        QVERIFY2(!lines.contains(QLatin1String("Secr3t")), qPrintable(lines));
        QVERIFY2(!lines.contains(QString::fromLatin1(QByteArray("Secr3t").toHex(' '))), qPrintable(lines));
        QVERIFY2(!lines.contains(QString::fromLatin1(QByteArray("Secr3t").toHex())), qPrintable(lines));
        QVERIFY(lines.contains(QStringLiteral("[%1 bytes, not shown]").arg(payload.size())));
    }

    void traceLines()
    {
        VirtualHearingAid dev;
        // Two frames in one feed() must give two exchanges, in order. Each answer carries the
        // request's sequence plus one: 6 gives 7, and 8 gives 9.
        const QVector<VirtualHearingAid::Exchange> ex =
            dev.feed(frame::build(1, 0x00, 6, QByteArray::fromHex("01")) + frame::build(2, 0x31, 8, QByteArray()));
        QCOMPARE(ex.size(), 2);
        QCOMPARE(simtrace::request(ex[0]), QStringLiteral("-> 1/0x00 seq 6 volume up: 01"));
        // An answer with no data after its result code shows "-".
        QCOMPARE(simtrace::answer(ex[0]), QStringLiteral("<- 1/0x00 seq 7 volume up: result 0x00, data -"));
        // Long data is cut with its size noted.
        QVERIFY(simtrace::answer(ex[1]).endsWith(QStringLiteral("... (64 bytes)")));
        QVERIFY(simtrace::answer(ex[1]).startsWith(QStringLiteral("<- 2/0x31 seq 9 read EQ: result 0x00, data 00 00")));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include is required
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestSimFaults)
#include "tst_simfaults.moc"
