// test-links: hasim hacore halink
// The hearing-aid-sim program itself (path in HAC_SIM): started with
// QProcess, talked to through its pseudo-terminal with QSerialPort, exactly
// as the console will.
#include "link/commands.h"
#include "link/frame.h"
#include "sim/faults.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace cmd;

namespace {

QByteArray hex(const char *s)
{
    // Lets expected bytes be written with spaces, as in "00 fa fa".
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

// One frame as the console's receiver delivered it.
struct Answer {
    uchar cmd;
    uchar sub;
    quint16 seq;
    QByteArray payload;
    // Measured on Client::clock, the same clock the tests read before sending, so the two values
    // can be subtracted.
    qint64 atNs; // when it was taken off the line, on the client's clock
};

// The console's end of the line: a real serial port on the simulator's pty.
class Client : public QObject
{
public:
    // The clock starts here, so atNs and any send time taken from clock share one origin. Bytes
    // reach the receiver only through readyRead, which fires while the event loop runs. That is
    // why the tests wait with the QTRY_ macros, which process events.
    explicit Client(const QString &path)
    {
        clock.start();
        port.setPortName(path);
        connect(&port, &QSerialPort::readyRead, this, [this]() { rx.feed(port.readAll()); });
        rx.setHandler([this](const ReceivedFrame &f, quint16 s) {
            answers.append({f.cmd, f.subCmd, s,
                            QByteArray(reinterpret_cast<const char *>(f.payload.constData()), f.payload.size()),
                            clock.nsecsElapsed()});
        });
    }

    // After the port opens, 256000 baud, 8 data bits, no parity and two stop bits make 11 bits per
    // byte with the start bit. Any setting that fails makes open() return false.
    bool open()
    {
        if (!port.open(QIODevice::ReadWrite))
            return false;
        return port.setBaudRate(256000) && port.setDataBits(QSerialPort::Data8)
               && port.setParity(QSerialPort::NoParity) && port.setStopBits(QSerialPort::TwoStop)
               && port.setFlowControl(QSerialPort::NoFlowControl);
    }

    void close()
    {
        // Drops any bytes still buffered, so nothing is left to be sent after closing.
        port.clear();
        port.close();
    }

    // The sequence is advanced before each frame is built, and the value used is returned. The
    // simulator answers with that value plus one. A new client's first request goes out as
    // sequence 0, as the trace check in answersOverItsPty expects.
    quint16 send(uchar c, uchar s, const QByteArray &payload = QByteArray())
    {
        seq = frame::nextSequence(seq);
        port.write(frame::build(c, s, seq, payload));
        return seq;
    }

    QElapsedTimer clock;
    QSerialPort port;
    FrameReceiver rx;
    QList<Answer> answers;
    quint16 seq = frame::kFirstSequenceSeed;
};

// Owns one simulator process. path is empty until startSim reads the pty path from the program's
// first line of output.
class Sim
{
public:
    // If a test stops early, before stopSim, the process is asked to end. It is killed if it has
    // not finished within 5 s.
    ~Sim()
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.terminate();
            if (!proc.waitForFinished(5000))
                proc.kill();
        }
    }

    // Starts the program; the pty path arrives on its first line.
    void start(const QStringList &args)
    {
        // The program path comes from HAC_SIM, which initTestCase has checked.
        proc.setProgram(qEnvironmentVariable("HAC_SIM"));
        proc.setArguments(args);
        proc.start();
    }

    QString path;
    QProcess proc;
};

} // namespace

class TestSimProgram : public QObject
{
    Q_OBJECT

    // Starts the simulator and waits for its first line.
    void startSim(Sim &sim, const QStringList &args)
    {
        sim.start(args);
        QVERIFY2(sim.proc.waitForStarted(5000), qPrintable(sim.proc.errorString()));
        // Processes events for up to 10 s until a complete line has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(sim.proc.canReadLine(), 10000);
        sim.path = QString::fromLocal8Bit(sim.proc.readLine()).trimmed();
        QVERIFY2(sim.path.startsWith(QLatin1String("/dev/")), qPrintable(sim.path));
    }

    void stopSim(Sim &sim)
    {
        sim.proc.terminate();
        // The spy is made after terminate() and can still see finished, because that signal is
        // only emitted while the event loop runs inside wait().
        QSignalSpy finished(&sim.proc, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        if (sim.proc.state() != QProcess::NotRunning)
            QVERIFY(finished.wait(10000));
        // The program must handle the terminate request itself and exit with code 0. A crash or
        // death by the signal would not count as a normal exit.
        QCOMPARE(sim.proc.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.proc.exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
        const QString sim = qEnvironmentVariable("HAC_SIM");
        QVERIFY2(QFileInfo(sim).isExecutable(), "HAC_SIM must name the hearing-aid-sim program");
        // QSignalSpy must be able to record finished()'s ExitStatus argument, which requires the
        // type to be registered.
        qRegisterMetaType<QProcess::ExitStatus>();
    }

    void answersOverItsPty_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("channelAnswer");
        // The expected answer is result code 0x00 followed by one byte, as each row gives it.
        QTest::newRow("defaults") << QStringList() << hex("00 10");
        QTest::newRow("32 channels answer 0") << QStringList{"--channels", "32"} << hex("00 00");
        QTest::newRow("paced and traced") << QStringList{"--pace", "--trace", "--channels", "8"} << hex("00 08");
    }
    void answersOverItsPty()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, channelAnswer);
        Sim sim;
        startSim(sim, args);
        Client client(sim.path);
        QVERIFY2(client.open(), qPrintable(client.port.errorString()));
        // The sequence is kept, because the answer must come back with it plus one.
        const quint16 seq = client.send(Algorithm, algo::ReadChannelCount);
        QTRY_COMPARE_WITH_TIMEOUT(client.answers.size(), 1, 5000);
        const Answer &a = client.answers.first();
        QCOMPARE(int(a.cmd), int(Algorithm));
        QCOMPARE(int(a.sub), int(algo::ReadChannelCount));
        QCOMPARE(a.seq, quint16(seq + 1));
        QCOMPARE(a.payload.toHex(), channelAnswer.toHex());
        if (args.contains(QLatin1String("--trace"))) {
            QByteArray err;
            // readAllStandardError() empties the buffer, and trace text may come in pieces, so it
            // is gathered into err. The wait is for the answer's line. The request line is then
            // looked for in everything gathered so far.
            QTRY_VERIFY_WITH_TIMEOUT((err += sim.proc.readAllStandardError()).contains("<- 2/0x01 seq 1"), 5000);
            QVERIFY(err.contains("-> 2/0x01 seq 0 read WDRC channel count"));
        }
        client.close();
        stopSim(sim);
    }

    void pacedAnswersTakeTheLineTime()
    {
        Sim sim;
        startSim(sim, {"--pace"});
        Client client(sim.path);
        QVERIFY(client.open());
        // Request 11 bytes, answer 11 + 233: 255 bytes on the line per
        // exchange. Not one answer may come sooner than the line allows,
        // whatever the rounding of the simulator's wait.
        const int rounds = 20;
        // Timing starts just before each send, so every round's time covers the request, the
        // simulator's wait and the answer. 255 bytes must take at least 255 × 42.96875 us, which
        // is about 10.96 ms.
        for (int i = 0; i < rounds; ++i) {
            const qint64 sentNs = client.clock.nsecsElapsed();
            client.send(Algorithm, algo::ReadWdrcAll);
            QTRY_COMPARE_WITH_TIMEOUT(client.answers.size(), i + 1, 5000);
            const qint64 ns = client.answers.last().atNs - sentNs;
            QVERIFY2(ns >= lineTimeNs(255), qPrintable(QStringLiteral("answer %1 after %2 ns").arg(i).arg(ns)));
        }
        // 233 payload bytes plus the 11 bytes of framing make the 244-byte answer counted above.
        QCOMPARE(client.answers.last().payload.size(), 233);
        client.close();
        stopSim(sim);
    }

    // --link must create a symlink to the pty, that link must work as a port, and the link must be
    // removed when the program stops.
    void linkNamesThePty()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("hearing-aid"));
        Sim sim;
        startSim(sim, {"--link", link});
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), sim.path);

        Client client(link);
        QVERIFY2(client.open(), qPrintable(client.port.errorString()));
        client.send(Control, control::ReadVolume);
        QTRY_COMPARE_WITH_TIMEOUT(client.answers.size(), 1, 5000);
        QCOMPARE(client.answers.first().payload, hex("00 fa fa"));
        client.close();

        stopSim(sim);
        // exists() follows the link and is false for a dangling one. isSymLink() is needed to
        // prove the link itself is gone.
        QVERIFY(!QFileInfo::exists(link));
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    // Uses sim.start() rather than startSim, because no pty line is expected. The program must
    // exit with a non-zero code and leave the existing file's contents unchanged.
    void linkDoesNotReplaceAFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("taken"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        Sim sim;
        sim.start({"--link", path});
        QVERIFY(sim.proc.waitForStarted(5000));
        QSignalSpy finished(&sim.proc, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        QVERIFY(finished.wait(10000));
        QVERIFY(sim.proc.exitCode() != 0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }

    // The first connection sets a password, obtains permission and writes the pickup, and each
    // step is answered with 0x00. Three later connections on the same pty must each work. Their
    // write is refused with result 0x07, while the read still returns the bytes written first. So
    // the device data outlives a connection, but the permission does not.
    void portCanBeClosedAndReopened()
    {
        Sim sim;
        startSim(sim, {});
        Client first(sim.path);
        QVERIFY(first.open());
        first.send(Update, update::SetInitialPassword, QByteArray("Inst4ll1") + char(1));
        first.send(Update, update::ObtainPermission, QByteArray("Inst4ll1") + char(1));
        first.send(Config, cfg::WritePickup, hex("01 02 03 04"));
        QTRY_COMPARE_WITH_TIMEOUT(first.answers.size(), 3, 5000);
        for (const Answer &a : first.answers)
            QCOMPARE(a.payload, hex("00"));
        first.close();

        // Same pty, new connection: it works, and the permission is gone.
        for (int round = 0; round < 3; ++round) {
            Client again(sim.path);
            QVERIFY2(again.open(), qPrintable(again.port.errorString()));
            again.send(Config, cfg::WritePickup, hex("05 06 07 08"));
            again.send(Config, cfg::ReadPickup);
            QTRY_COMPARE_WITH_TIMEOUT(again.answers.size(), 2, 5000);
            QCOMPARE(again.answers[0].payload, hex("07"));
            QCOMPARE(again.answers[1].payload, hex("00 01 02 03 04"));
            again.close();
        }
        stopSim(sim);
    }

    // A console that dies holding the port (exclusive mode on, never turned
    // off) must not lock everyone out while the simulator runs on.
    void exclusiveModeIsReleasedWhenTheConsoleDies()
    {
        Sim sim;
        startSim(sim, {});
        const QByteArray path = QFile::encodeName(sim.path);
        // O_NOCTTY stops the pty from becoming the test's controlling terminal.
        const int dying = ::open(path.constData(), O_RDWR | O_NOCTTY);
        QVERIFY(dying >= 0);
        // TIOCEXCL sets exclusive mode, and TIOCGEXCL reads it back to confirm the flag is set
        // before the descriptor is closed.
        QVERIFY(::ioctl(dying, TIOCEXCL) == 0);
        int exclusive = 0;
        QVERIFY(::ioctl(dying, TIOCGEXCL, &exclusive) == 0);
        QCOMPARE(exclusive, 1);
        ::close(dying); // no TIOCNXCL: what a crash leaves behind

        // Counts a failed open as still exclusive. ex starts at 1, so a failed TIOCGEXCL counts as
        // exclusive too.
        auto stillExclusive = [&path]() {
            const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
            if (fd < 0)
                return true;
            int ex = 1;
            ::ioctl(fd, TIOCGEXCL, &ex);
            ::close(fd);
            return ex != 0;
        };
        // The simulator has 5 s to clear the mode left behind. After that, an ordinary client must
        // open the port and get an answer.
        QTRY_VERIFY_WITH_TIMEOUT(!stillExclusive(), 5000);

        Client client(sim.path);
        QVERIFY(client.open());
        client.send(Control, control::ReadMute);
        QTRY_COMPARE_WITH_TIMEOUT(client.answers.size(), 1, 5000);
        QCOMPARE(client.answers.first().payload, hex("00 00"));
        client.close();
        stopSim(sim);
    }

    void stateFileKeepsTheDevice()
    {
        QTemporaryDir dir;
        const QString state = dir.filePath(QStringLiteral("device.json"));
        {
            Sim sim;
            // With 12 channels, the gain write below must carry 12 bytes, each 17.
            startSim(sim, {"--state", state, "--channels", "12"});
            Client client(sim.path);
            QVERIFY(client.open());
            client.send(Config, cfg::WritePickup, hex("fd 0c 00 80"));
            client.send(Algorithm, algo::WriteWdrcGain, QByteArray(12, char(17)));
            QTRY_COMPARE_WITH_TIMEOUT(client.answers.size(), 2, 5000);
            QCOMPARE(client.answers[0].payload, hex("00"));
            QCOMPARE(client.answers[1].payload, hex("00"));
            client.close();
            stopSim(sim);
        }
        QFile f(state);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Only the file's shape is checked, a JSON object. The second run checks its content by
        // reading the device back.
        QVERIFY(QJsonDocument::fromJson(f.readAll()).isObject());
        f.close();
        {
            Sim sim;
            // No --channels here. The answer 00 0c shows the channel count came back from the
            // file.
            startSim(sim, {"--state", state});
            Client client(sim.path);
            QVERIFY(client.open());
            client.send(Config, cfg::ReadPickup);
            client.send(Algorithm, algo::ReadChannelCount);
            client.send(Algorithm, algo::ReadWdrcGain);
            QTRY_COMPARE_WITH_TIMEOUT(client.answers.size(), 3, 5000);
            QCOMPARE(client.answers[0].payload, hex("00 fd 0c 00 80"));
            QCOMPARE(client.answers[1].payload, hex("00 0c"));
            QCOMPARE(client.answers[2].payload, hex("00") + QByteArray(12, char(17)));
            client.close();
            stopSim(sim);
        }
    }

    void damagedStateFileIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString state = dir.filePath(QStringLiteral("device.json"));
        QFile f(state);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The JSON is cut off mid-object. The program must exit with code 2, say so on stderr and
        // leave the file byte-for-byte unchanged.
        f.write("{\"format\": 1, \"channels\": ");
        f.close();
        Sim sim;
        sim.start({"--state", state});
        QVERIFY(sim.proc.waitForStarted(5000));
        QSignalSpy finished(&sim.proc, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        QVERIFY(finished.wait(10000));
        QCOMPARE(sim.proc.exitCode(), 2);
        QVERIFY(sim.proc.readAllStandardError().contains("cannot use state file"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("{\"format\": 1, \"channels\": "));
    }

    void faultOptions()
    {
        Sim sim;
        // Each answer, counted from 1, meets the faults as the comments on the sends below say.
        // Noise comes before every answer, yet the check at the end requires no CRC errors.
        startSim(sim, {"--fail-cmd", "2:0x11=0x06", "--drop-every", "3", "--wrong-seq-every", "4",
                       "--garbage-every", "1", "--late-every", "5", "--late-ms", "400", "--old-firmware"});
        Client client(sim.path);
        QVERIFY(client.open());
        const qint64 sentNs = client.clock.nsecsElapsed();
        client.send(Algorithm, algo::ReadWdrcAll);            // 1: forced 0x06
        client.send(Config, cfg::ReadAudioCompensation);  // 2: old firmware
        client.send(Control, control::ReadVolume);           // 3: dropped
        const quint16 fourth = client.send(Control, control::ReadMute); // 4: wrong sequence
        client.send(Control, control::ReadListeningMode);    // 5: fine, but late
        // Five requests are sent but only four answers arrive, because the third is dropped.
        QTRY_COMPARE_WITH_TIMEOUT(client.answers.size(), 4, 5000);
        // Measured from before the first send. The fifth request's answer must be at least 400 ms
        // late.
        const qint64 lateByNs = client.answers[3].atNs - sentNs;
        QVERIFY2(lateByNs >= 400 * 1000000LL, qPrintable(QString::number(lateByNs)));
        QCOMPARE(client.answers[0].payload, hex("06"));
        QCOMPARE(client.answers[1].payload, hex("05"));
        QCOMPARE(int(client.answers[2].sub), int(control::ReadMute));
        // The fourth answer is still delivered with its subcommand, but its sequence is not the
        // request's plus one.
        QVERIFY(client.answers[2].seq != quint16(fourth + 1));
        QCOMPARE(int(client.answers[3].sub), int(control::ReadListeningMode));
        QCOMPARE(client.answers[3].payload, hex("00 00"));
        QCOMPARE(client.rx.crcErrorCount(), quint64(0));
        client.close();
        stopSim(sim);
    }

    // Each row must end the program with exit code 2, with nothing on stdout (so no pty line) and
    // with stderr starting with the program-name prefix.
    void badOptionsAreRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("5 channels") << QStringList{"--channels", "5"};
        QTest::newRow("drop every 0") << QStringList{"--drop-every", "0"};
        QTest::newRow("fail-cmd without code") << QStringList{"--fail-cmd", "2:0x11"};
        QTest::newRow("negative delay") << QStringList{"--delay", "-5"};
        QTest::newRow("late every 0") << QStringList{"--late-every", "0"};
        QTest::newRow("late by a word") << QStringList{"--late-every", "2", "--late-ms", "soon"};
        QTest::newRow("firmware version 1.2.3") << QStringList{"--firmware-version", "1.2.3"};
        QTest::newRow("stray argument") << QStringList{"extra"};
    }
    void badOptionsAreRefused()
    {
        QFETCH(QStringList, args);
        Sim sim;
        sim.start(args);
        QVERIFY(sim.proc.waitForStarted(5000));
        QSignalSpy finished(&sim.proc, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        QVERIFY(finished.wait(10000));
        QCOMPARE(sim.proc.exitCode(), 2);
        QVERIFY(sim.proc.readAllStandardOutput().isEmpty());
        QVERIFY(sim.proc.readAllStandardError().startsWith("hearing-aid-sim: "));
    }

    void noiseFromTheConsoleSideIsSurvived()
    {
        Sim sim;
        startSim(sim, {});
        Client client(sim.path);
        QVERIFY(client.open());
        // Random bytes, a frame that claims 64 KiB, start bytes galore.
        QByteArray noise;
        // A fixed-seed linear congruential generator gives the same noise on every run. The top
        // byte of each state is used, because the low bits of such a generator repeat quickly.
        quint32 x = 99;
        for (int i = 0; i < 20000; ++i) {
            x = x * 1103515245u + 12345u;
            noise.append(char(x >> 24));
        }
        // The fixed tail comes after the random part.
        noise += hex("2a ff ff 00 01 03 00 00") + QByteArray(100, '\x2a');
        client.port.write(noise);
        // A long enough run of zero bytes completes any frame the noise opened.
        client.port.write(QByteArray(70000, '\0'));
        client.send(Control, control::ReadVolume);
        // The noise may draw other answers first, so the wait is for the last answer to be a
        // ReadVolume answer. It must arrive within 10 s, and the process must still be running.
        QTRY_VERIFY_WITH_TIMEOUT(!client.answers.isEmpty() && client.answers.last().sub == control::ReadVolume, 10000);
        QCOMPARE(client.answers.last().payload, hex("00 fa fa"));
        QCOMPARE(sim.proc.state(), QProcess::Running);
        client.close();
        stopSim(sim);
    }
};

// Runs these tests without a GUI. The .moc include serves the Q_OBJECT class declared in this
// file.
QTEST_GUILESS_MAIN(TestSimProgram)
#include "tst_simprogram.moc"
