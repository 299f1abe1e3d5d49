// test-links: hacore halink
// The station tool end to end: hearing-aid-cli (path in HAC_CLI) runs as its
// own process against the hearing-aid-sim program, as a station script runs
// it. Every command, its JSON read back as JSON, and one exit code per
// failure class: a refused file, a refusing device, a lost answer, a
// read-back that differs from the download, a wrong command line.

#include "support/modesample.h"
#include "support/simprocess.h"

#include "core/calibration.h"
#include "core/config_codec.h"
#include "core/file_header.h"
#include "core/fitting.h"
#include "core/ota_image.h"
#include "core/param_files.h"
#include "core/regular_file.h"
#include "core/transfer.h"
#include "link/resulttexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

using namespace e2e;

namespace {

// A station script's view of one run.
struct Run
{
    // -1 when the tool did not start, did not finish in time or ended by a signal.
    int exitCode = -1;
    QString out;
    QString err;
    QJsonObject json; // with --json
};

// `shell`, when given, is a sh script that starts the tool with "$@" after
// setting its limits.
Run runCli(const QStringList &args, const QString &shell = QString())
{
    // Runs the tool with the given arguments and collects its exit code, output and, when --json
    // is among them, its output parsed as a JSON object.
    Run r;
    QProcess p;
    if (shell.isEmpty()) {
        p.setProgram(qEnvironmentVariable("HAC_CLI"));
        p.setArguments(args);
    } else {
        p.setProgram(QStringLiteral("sh"));
        // With sh -c, the word after the script becomes $0 and the tool's path becomes $1, so the
        // script's "$@" expands to the tool followed by args.
        p.setArguments(QStringList{"-c", shell, "sh", qEnvironmentVariable("HAC_CLI")} + args);
    }
    // The finished signal is spied on so that wait can run an event loop while the tool works.
    QSignalSpy finished(&p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    p.start();
    // A start failure leaves exitCode at -1 and puts the reason in err, which describe then shows.
    if (!p.waitForStarted(10000)) {
        r.err = QStringLiteral("%1 did not start: %2").arg(p.program(), p.errorString());
        return r;
    }
    // An event loop meanwhile, so that the simulator's trace is read too.
    if (!finished.wait(60000)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = QStringLiteral("did not finish");
        return r;
    }
    // A crash is reported as -1 so it can never pass for an expected exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    // Output that is not a JSON object gives an empty object, which jsonAgrees then rejects.
    if (args.contains(QStringLiteral("--json")))
        r.json = QJsonDocument::fromJson(r.out.toUtf8()).object();
    return r;
}

// Puts exit code, output and error output in one text for failure messages.
QString describe(const Run &r)
{
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(r.exitCode).arg(r.out, r.err);
}

// Maps an exit code to the error class name the JSON must carry, for example 4 to device-refused.
const char *exitClass(int code)
{
    switch (code) {
    case 2: return "usage";
    case 3: return "file-refused";
    case 4: return "device-refused";
    case 5: return "no-answer";
    case 6: return "verify-mismatch";
    }
    // Other codes, 0 and 7 included, have no class here; the interrupted test checks its JSON by
    // hand for that reason.
    return "";
}

// The JSON says what the exit code says.
bool jsonAgrees(const Run &r, QString *why)
{
    // Checks that the JSON's exitCode and ok fields match the real exit code, and that an error
    // object is present exactly when the run failed, with the class exitClass gives.
    const QJsonObject &j = r.json;
    const bool ok = r.exitCode == 0;
    // The defaults are chosen to fail: a missing exitCode reads as -1 and a missing ok reads as
    // the opposite of the expected value.
    if (j.value("exitCode").toInt(-1) != r.exitCode || j.value("ok").toBool(!ok) != ok) {
        *why = QStringLiteral("JSON does not match the exit code: %1").arg(r.out);
        return false;
    }
    const QJsonObject error = j.value("error").toObject();
    // For exit 3 the class must be file-refused; an error object on a successful run also fails.
    if (ok != error.isEmpty() || (!ok && error.value("class").toString() != QLatin1String(exitClass(r.exitCode)))) {
        *why = QStringLiteral("error object wrong: %1").arg(r.out);
        return false;
    }
    return true;
}

// The error message from the JSON, or an empty string when there is none.
QString errorOf(const Run &r)
{
    return r.json.value("error").toObject().value("message").toString();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file reads as empty, which then fails the comparison it is used in.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes a rewrite of an existing test file replace it entirely, and the size check
// catches a short write.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Builds a configuration file with fixed values and the given parameter-set count, its header
// built over the body and placed in front of it.
QByteArray configFile(const QString &code, int paramSets)
{
    cfg::Values v;
    v.volume.key = {6, 3, 1};
    v.volume.knob = {200, 1};
    v.pickup = {-10, 12, 0, -128};
    v.playback = {-3, 127};
    v.audio = {18, 30, true};
    v.paramSetCount = paramSets;
    // The model block is passed as kModelBlockSize zero bytes, so its content is the same in every
    // run.
    const QByteArray body = *pfile::buildConfigBody(v, QByteArray(calib::kModelBlockSize, '\0'));
    return filehead::build(filehead::KindConfig, code, "2.01.00", body) + body;
}

// Builds a mode file from sample content; statedChannels is written as the body's channel count
// and may differ from the content's real count, and 0 gives a file that states no count.
QByteArray modeFile(const QString &code, int channels, int statedChannels, int seed)
{
    pfile::ModeContent m = modesample::content(channels, seed);
    m.channelCount = statedChannels;
    const QByteArray body = *pfile::buildModeBody(m);
    return filehead::build(filehead::KindMode, code, "3.00.01", body) + body;
}

// The image bytes follow i * 13 + 5 truncated to a byte, for example 5, 18, 31 for the first
// three, so offsets can be told apart in a read-back.
QByteArray firmwarePackage(const QString &code, const QString &version, int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char(i * 13 + 5);
    return filehead::build(filehead::KindFirmware, code, version, image) + image;
}

// Right ear sloping with UCLs, left ear flat, no response at 8000 Hz right.
const QByteArray kAudiogram = R"({
    "client": {"id": "T-1"},
    "right": {"250": 20, "500": 25, "750": 30, "1000": 35, "1500": 40, "2000": 50,
              "3000": 60, "4000": 65, "6000": 70, "8000": null},
    "left": {"250": 45, "500": 45, "750": 45, "1000": 45, "1500": 45, "2000": 45,
             "3000": 45, "4000": 45, "6000": 45, "8000": 45},
    "ucl": {"right": {"500": 100, "1000": 105, "2000": 105, "4000": 110}}
})";

// Flips the lowest bit of the last byte, changing the body's content but not its size, so only the
// header's check against the body can notice.
QByteArray tampered(QByteArray file)
{
    file[file.size() - 1] = char(file.at(file.size() - 1) ^ 0x01);
    return file;
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Every test shares one temporary folder for the whole run, so names must differ where files
    // should not collide.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A simulator of its own for the current test (row), with `args`.
    bool startSim(Sim &sim, const QStringList &args)
    {
        // The state file is named after the current test function and data row, with spaces turned
        // into underscores, so each row's simulator keeps separate state.
        QString why;
        const QString state = path(QStringLiteral("%1-%2.json")
                                       .arg(QTest::currentTestFunction(), QString(QTest::currentDataTag()))
                                       .replace(QLatin1Char(' '), QLatin1Char('_')));
        // Removing a state left from an earlier run makes every simulator start as a factory
        // device.
        QFile::remove(state);
        if (!sim.start(state, args, &why)) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        return true;
    }

    // A run on the simulator's port that returns once the simulator has seen
    // the port closed again, as a next run on the same port needs: a close
    // it took note of only after the next run had opened the port would drop
    // that run's first request with the connection.
    Run runOn(Sim &sim, const QStringList &args)
    {
        // Counts closes before the run and waits for the count to rise, so the simulator has
        // handled this run's close before the next run opens the port.
        const int closes = sim.closesSeen();
        Run r = runCli(args);
        if (!QTest::qWaitFor([&] { return sim.closesSeen() > closes; }, 10000))
            r.err += QStringLiteral("\n(the simulator did not see the port closed)");
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // QSignalSpy can only record the finished signal's arguments once QProcess::ExitStatus is
        // registered as a metatype.
        qRegisterMetaType<QProcess::ExitStatus>();
        QVERIFY2(QFile::exists(qEnvironmentVariable("HAC_CLI")), "HAC_CLI does not name the station tool");
        fillResultTexts();
        QVERIFY(writeFile(path("config.bin"), configFile("CFG0001", 3)));
        QVERIFY(writeFile(path("mode16.bin"), modeFile("MODE016", 16, 16, 1)));
        QVERIFY(writeFile(path("mode16b.bin"), modeFile("MODE017", 16, 16, 2)));
        QVERIFY(writeFile(path("mode8.bin"), modeFile("MODE008", 8, 8, 3)));
        QVERIFY(writeFile(path("mode-unstated.bin"), modeFile("MODE032", 32, 0, 4)));
        QVERIFY(writeFile(path("mode-tampered.bin"), tampered(modeFile("MODE016", 16, 16, 1))));
        QVERIFY(writeFile(path("firmware.bin"), firmwarePackage("FW00002", "5.06.07", 3000)));
        QVERIFY(writeFile(path("image.bin"), firmwarePackage("FW00002", "5.06.07", 3000).mid(64)));
        // Packages whose header's length field is not their body's length.
        for (const quint32 announced : {3001u, 0u}) {
            // Each package is rebuilt, then the four bytes at kBodyLengthOffset are overwritten in
            // little-endian order with the announced length, so the header claims 3001 or 0 bytes
            // while the body stays 3000.
            QByteArray package = firmwarePackage("FW00002", "5.06.07", 3000);
            for (int i = 0; i < 4; ++i)
                package[filehead::kBodyLengthOffset + i] = char((announced >> (8 * i)) & 0xFF);
            QVERIFY(writeFile(path(QStringLiteral("firmware-length%1.bin").arg(announced)), package));
        }
        // A FIFO is needed to check that files that are not regular are refused; opening one for
        // reading would otherwise block until a writer appears.
        QCOMPARE(mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    }

    // A unit through the station: what it holds, downloads of every kind
    // with the read-back check, the versions it reports then, and the files
    // read back from it, byte for byte as downloaded.
    void stationRun()
    {
        // One simulator serves the whole test, so the state left by each step is what the next one
        // sees; runOn is used throughout for that reason.
        Sim sim;
        QVERIFY(startSim(sim, {}));
        const QString port = sim.path();
        QString why;

        // The first versions call sees the factory device: six entries, the firmware one with its
        // code and time and the other five absent.
        Run r = runOn(sim, {"--json", "--port", port, "versions"});
        QVERIFY2(r.exitCode == 0 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        QJsonArray files = r.json.value("files").toArray();
        // The factory device: its firmware, no files, four parameter sets.
        QCOMPARE(files.size(), 6);
        QCOMPARE(files.at(0).toObject().value("code").toString(), QStringLiteral("HA10001"));
        QCOMPARE(files.at(0).toObject().value("time").toString(), QStringLiteral("2024/03/01 12:00:00"));
        for (int i = 1; i < 6; ++i)
            QCOMPARE(files.at(i).toObject().value("present").toBool(true), false);

        // One download: the extra arguments, the kind the JSON must name, the mode slot (0 for
        // none) and the file whose bytes are sent.
        struct Download
        {
            QStringList args;
            const char *kind;
            int mode;
            QString file;
        };
        // Configuration and mode 2 are downloaded with the read-back check, the firmware without.
        const Download downloads[] = {
            {{"--config", path("config.bin"), "--verify"}, "config", 0, path("config.bin")},
            {{"--mode", "2", path("mode16.bin"), "--verify"}, "mode", 2, path("mode16.bin")},
            {{"--firmware", path("firmware.bin")}, "firmware", 0, path("firmware.bin")},
        };
        for (const Download &d : downloads) {
            // Requests are counted before each run so that only this download's frames are
            // compared.
            const int before = sim.requestCount();
            r = runOn(sim, QStringList{"--json", "--port", port, "download"} + d.args);
            QVERIFY2(r.exitCode == 0 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
            // Nothing on standard error: no failure, and no progress into a pipe.
            QCOMPARE(r.err, QString());
            // The file is read back from disk to compute its code and the body size the JSON must
            // report, its size minus the 64-byte header.
            const QByteArray file = readFile(d.file);
            QCOMPARE(r.json.value("kind").toString(), QLatin1String(d.kind));
            QCOMPARE(r.json.value("code").toString(), filehead::code(file));
            QCOMPARE(r.json.value("bodyBytes").toInt(), file.size() - 64);
            const bool verify = d.args.contains("--verify");
            QCOMPARE(r.json.value("verified").toBool(), verify);
            // The frames the console sends for the file, then the check.
            QStringList expected;
            // Each kind has its own start and data frame; for example a mode download starts with
            // 3/0x18 and sends 3/0x19 frames, a configuration 3/0x14 and 3/0x15.
            const QString start = QString::fromLatin1(d.mode ? "3/0x18" : d.kind == QLatin1String("config") ? "3/0x14" : "3/0x12");
            const QString data = QString::fromLatin1(d.mode ? "3/0x19" : d.kind == QLatin1String("config") ? "3/0x15" : "3/0x13");
            // A mode download sends 2/0x01 before its start frame, and every download ends with
            // 2/0x01.
            if (d.mode)
                expected << "2/0x01";
            expected << start;
            // One data frame per chunk of the body, as many as xfer::chunkCount gives for its
            // size.
            for (int k = 0; k < xfer::chunkCount(file.size() - 64); ++k)
                expected << data;
            expected << "2/0x01";
            // The read-back check sends its own start frame and one read frame per chunk, 3/0x1a
            // and 3/0x1b for a mode.
            if (verify) {
                expected << QString::fromLatin1(d.mode ? "3/0x1a" : "3/0x16");
                for (int k = 0; k < xfer::chunkCount(file.size() - 64); ++k)
                    expected << QString::fromLatin1(d.mode ? "3/0x1b" : "3/0x17");
            }
            // QTRY_COMPARE retries because the simulator's trace of requests may reach this
            // process after the tool has exited.
            QTRY_COMPARE(sim.requests().mid(before), expected);
        }

        // Text output: one line per file; the configuration set three sets.
        r = runOn(sim, {"--port", port, "versions"});
        // Five lines: the firmware, the configuration and the three parameter sets the downloaded
        // configuration declared.
        QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
        QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QVERIFY2(lines.at(0).startsWith("firmware") && lines.at(0).contains("FW00002") && lines.at(0).contains("5.06.07"),
                 qPrintable(r.out));
        QVERIFY2(lines.at(1).startsWith("config") && lines.at(1).contains("CFG0001"), qPrintable(r.out));
        // A mode slot with nothing stored shows the no-header message in place of a code.
        QVERIFY2(lines.at(2).startsWith("mode 1") && lines.at(2).contains(xfer::noHeaderMessage()), qPrintable(r.out));
        QVERIFY2(lines.at(3).startsWith("mode 2") && lines.at(3).contains("MODE016"), qPrintable(r.out));
        QVERIFY2(lines.at(4).startsWith("mode 3") && lines.at(4).contains(xfer::noHeaderMessage()), qPrintable(r.out));

        // Read-backs bring the stored files back; one never stored leaves no file.
        r = runOn(sim, {"--json", "--port", port, "read-back", "--mode", "2", path("back-mode2.bin")});
        // A mode read-back writes the stored file byte for byte and reports its code.
        QVERIFY2(r.exitCode == 0 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        QCOMPARE(readFile(path("back-mode2.bin")), readFile(path("mode16.bin")));
        QCOMPARE(r.json.value("code").toString(), QStringLiteral("MODE016"));
        r = runOn(sim, {"--port", port, "read-back", "--config", path("back-config.bin")});
        QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
        QCOMPARE(readFile(path("back-config.bin")), readFile(path("config.bin")));
        // Reading back the empty mode 1 is a device refusal, exit 4, carrying the no-header
        // message, and no output file is created.
        r = runOn(sim, {"--json", "--port", port, "read-back", "--mode", "1", path("back-mode1.bin")});
        QVERIFY2(r.exitCode == 4 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        QCOMPARE(errorOf(r), xfer::noHeaderMessage());
        QVERIFY(!QFile::exists(path("back-mode1.bin")));
        QVERIFY(sim.stop());
    }

    // Each failure class, with what the console says and what reached the
    // device; nothing of a refused file goes out.
    void failures_data()
    {
        // Each row gives the simulator's fault options, the tool's command, the expected exit
        // code, the start of the error message and every request the device must have seen.
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("cliArgs"); // after --json --port PATH
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message"); // the error message starts so
        QTest::addColumn<QStringList>("requests");

        const QString dir = m_dir.path() + QLatin1Char('/');
        // A tampered mode file is refused with exit 3 after only the 2/0x01 frame; none of its
        // body reaches the device.
        QTest::newRow("tampered mode file")
            << QStringList() << QStringList{"download", "--mode", "1", dir + "mode-tampered.bin"} << 3
            << "模式1文件已篡改，请重新选择" << QStringList{"2/0x01"};
        // A headerless firmware image is refused before any frame is sent.
        QTest::newRow("firmware image without a header")
            << QStringList() << QStringList{"download", "--firmware", dir + "image.bin"} << 3
            << "固件文件不含文件头，请重新生成 (an image without a header becomes a production package"
            << QStringList();
        // An 8-channel mode file for the default 16-channel device is refused as a channel-count
        // mismatch.
        QTest::newRow("mode file for 8 channels, device runs 16")
            << QStringList() << QStringList{"download", "--mode", "3", dir + "mode8.bin"} << 3
            << "模式3文件通道数量不匹配，请重新选择" << QStringList{"2/0x01"};
        // A file that states no count is refused on a 32-channel device unless
        // --update-channel-count names an output, as the message says.
        QTest::newRow("count not stated, device runs 32")
            << QStringList{"--channels", "32"} << QStringList{"download", "--mode", "1", dir + "mode-unstated.bin"}
            << 3 << "模式1文件通道数量不匹配，已停止导入 (--update-channel-count OUT" << QStringList{"2/0x01"};
        QTest::newRow("missing file")
            << QStringList() << QStringList{"download", "--config", dir + "gone.bin"} << 3 << "配置文件不存在"
            << QStringList();
        // The two lengths written in initTestCase: a header that announces 3001 or 0 bytes for a
        // 3000-byte body is refused before sending.
        QTest::newRow("firmware header announces more than its body")
            << QStringList() << QStringList{"download", "--firmware", dir + "firmware-length3001.bin"} << 3
            << "固件文件头所写长度（3001字节）与文件内容（3000字节）不符" << QStringList();
        QTest::newRow("firmware header announces no body")
            << QStringList() << QStringList{"download", "--firmware", dir + "firmware-length0.bin"} << 3
            << "固件文件头所写长度（0字节）与文件内容（3000字节）不符" << QStringList();
        // A FIFO is refused as not a regular file without being opened for reading.
        QTest::newRow("configuration file that is a FIFO")
            << QStringList() << QStringList{"download", "--config", dir + "fifo"} << 3
            << regfile::notRegularMessage(dir + "fifo") << QStringList();
        // The simulator answers the mode start frame with result 0x07; the message is the result
        // text for that command and code.
        QTest::newRow("device refuses the mode download")
            << QStringList{"--fail-cmd", "3:0x18=0x07"} << QStringList{"download", "--mode", "2", dir + "mode16.bin"}
            << 4 << resultMessage(3, 0x18, 0x07) << QStringList{"2/0x01", "3/0x18"};
        QTest::newRow("device refuses the read-back")
            << QStringList{"--fail-cmd", "3:0x16=0x06"} << QStringList{"read-back", "--config", dir + "never.bin"}
            << 4 << resultMessage(3, 0x16, 0x06) << QStringList{"3/0x16"};
        // Every third answer is dropped, so the first data frame goes unanswered and the tool
        // stops with exit 5 after three frames.
        QTest::newRow("answer lost in the middle of a download")
            << QStringList{"--drop-every", "3"} << QStringList{"download", "--mode", "1", dir + "mode16.bin"} << 5
            << "设备无响应" << QStringList{"2/0x01", "3/0x18", "3/0x19"};
        // The second answer carries a wrong sequence id, which counts as no answer, exit 5.
        QTest::newRow("answer out of turn")
            << QStringList{"--wrong-seq-every", "2"} << QStringList{"versions"} << 5 << "id不符"
            << QStringList{"0/0x23", "3/0x11"};
        // A firmware header answer cut to 40 bytes is a device refusal, yet the versions command
        // still asks for the remaining files, as the request list shows.
        QTest::newRow("answer cut short")
            << QStringList{"--cut-answer", "3:0x11=40"} << QStringList{"versions"} << 4
            << "应答长度不足：read firmware header 需要 78 字节，收到 40 字节"
            << QStringList{"0/0x23", "3/0x11", "3/0x16", "3/0x1a", "3/0x1a", "3/0x1a", "3/0x1a"};
        QTest::newRow("read-back start cut short")
            << QStringList{"--cut-answer", "3:0x16=60"} << QStringList{"read-back", "--config", dir + "never.bin"} << 4
            << "应答长度不足：configuration file read-back start 需要 78 字节，收到 60 字节" << QStringList{"3/0x16"};
        // Every download is lost, so the read-back check finds no header and the tool exits 6.
        QTest::newRow("device keeps nothing it is sent")
            << QStringList{"--lose-download-every", "1"}
            << QStringList{"download", "--verify", "--config", dir + "config.bin"} << 6 << xfer::noHeaderMessage()
            << QStringList{"3/0x14", "3/0x15", "2/0x01", "3/0x16"};
    }
    // Runs one failure row: exit code and JSON agree, the message starts as expected, it also
    // appears on standard error, and the device saw exactly the listed requests.
    void failures()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, cliArgs);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QStringList, requests);
        Sim sim;
        QVERIFY(startSim(sim, simArgs));
        // runCli rather than runOn: each row has its own simulator, so no later run shares its
        // port.
        const Run r = runCli(QStringList{"--json", "--port", sim.path()} + cliArgs);
        QString why;
        QVERIFY2(r.exitCode == exitCode && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        QVERIFY2(errorOf(r).startsWith(message), qPrintable(errorOf(r)));
        // Said on standard error as well, for whoever reads the station's log.
        QVERIFY2(r.err.contains(errorOf(r)), qPrintable(r.err));
        // Retried because the simulator's request trace arrives asynchronously.
        QTRY_COMPARE(sim.requests(), requests);
        // No output file of a failed read-back.
        QVERIFY(!QFile::exists(path("never.bin")));
        QVERIFY(sim.stop());
    }

    // An answer of another length than its layout, or sent twice: the
    // versions a station reads, and which command a refusal names.
    void versionsWithOddAnswers_data()
    {
        // Each row makes the simulator answer versions requests oddly and names the exit code, the
        // command a refusal must name, and the kinds of the files still listed.
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("deviceCommand");
        QTest::addColumn<QStringList>("kinds"); // of the files listed
        const QStringList all{"firmware", "config", "mode", "mode", "mode", "mode"};
        // With the firmware header cut to 70 bytes, the firmware entry is left out and the other
        // five are still listed.
        QTest::newRow("firmware header cut short") << QStringList{"--cut-answer", "3:0x11=70"} << 4
                                                   << "read firmware header" << QStringList(all.mid(1));
        // A mode header cut to 64 bytes lacks its time; the listing keeps only the firmware and
        // configuration.
        QTest::newRow("mode header without its time") << QStringList{"--cut-answer", "3:0x1a=64"} << 4
                                                      << "mode file read-back start" << QStringList(all.mid(0, 2));
        // With the parameter-set count answer empty, nothing is listed.
        QTest::newRow("parameter-set count cut short") << QStringList{"--cut-answer", "0:0x23=0"} << 4
                                                       << "read parameter-set count" << QStringList();
        // An answer six bytes longer than its layout is accepted, and so is each answer sent
        // twice.
        QTest::newRow("firmware header with fields added") << QStringList{"--pad-answer", "3:0x11=6"} << 0
                                                           << QString() << all;
        QTest::newRow("every answer twice") << QStringList{"--repeat-every", "1"} << 0 << QString() << all;
    }
    void versionsWithOddAnswers()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(int, exitCode);
        QFETCH(QString, deviceCommand);
        QFETCH(QStringList, kinds);
        Sim sim;
        QVERIFY(startSim(sim, simArgs));
        const Run r = runCli({"--json", "--port", sim.path(), "versions"});
        QString why;
        QVERIFY2(r.exitCode == exitCode && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        const QJsonObject error = r.json.value("error").toObject();
        QCOMPARE(error.value("deviceCommand").toString(), deviceCommand);
        if (!deviceCommand.isEmpty()) {
            // A refusal's message names the command that was cut short, as in the failures rows.
            QVERIFY2(errorOf(r).startsWith(QStringLiteral("应答长度不足：%1 需要 ").arg(deviceCommand)),
                     qPrintable(errorOf(r)));
            QVERIFY2(r.err.contains(errorOf(r)), qPrintable(r.err));
        }
        // Every firmware entry listed must be complete, with the factory time.
        QStringList listed;
        for (const QJsonValue &f : r.json.value("files").toArray()) {
            listed << f.toObject().value("kind").toString();
            // What is listed is whole: the factory firmware with its time.
            if (listed.last() == QLatin1String("firmware"))
                QCOMPARE(f.toObject().value("time").toString(), QStringLiteral("2024/03/01 12:00:00"));
        }
        QCOMPARE(listed, kinds);
        QVERIFY(sim.stop());
    }

    // The port as given (a relative name is no device under /dev), and why
    // it did not open.
    void portThatDoesNotOpen_data()
    {
        // A port that cannot be opened is exit 5, with the port as given in the message and a
        // short key in portError.
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("key");
        // A bare name must not be resolved under /dev, so tty0 is reported as no such port even
        // where /dev/tty0 exists.
        QTest::newRow("missing path") << path("no-such-port") << "no such port" << "no-such-port";
        // /dev/tty0 exists on most machines: a bare name must not reach it.
        QTest::newRow("bare name") << "tty0" << "no such port" << "no-such-port";
        // A folder exists but is no serial port, so it gets the busy key.
        QTest::newRow("a folder") << m_dir.path() << "busy (another program has it open) or not a serial port"
                                  << "busy";
    }
    // No simulator is started, since the port must fail before any request.
    void portThatDoesNotOpen()
    {
        QFETCH(QString, port);
        QFETCH(QString, reason);
        QFETCH(QString, key);
        const Run r = runCli({"--json", "--port", port, "versions"});
        QString why;
        QVERIFY2(r.exitCode == 5 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        QCOMPARE(errorOf(r), QStringLiteral("串口打开失败: %1 (%2)").arg(port, reason));
        QCOMPARE(r.json.value("portError").toString(), key);
    }

    // The download is acknowledged but the device keeps the file before: the
    // read-back check names where the two first differ.
    void verifyMismatch()
    {
        Sim sim;
        // Every second download is lost: the first is kept, the second acknowledged but not
        // stored.
        QVERIFY(startSim(sim, {"--lose-download-every", "2"}));
        Run r = runOn(sim, {"--json", "--port", sim.path(), "download", "--verify", "--mode", "1", path("mode16.bin")});
        QString why;
        QVERIFY2(r.exitCode == 0 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        // The second download sends MODE017 while the device still holds MODE016, so the check
        // fails with exit 6.
        r = runOn(sim, {"--json", "--port", sim.path(), "download", "--verify", "--mode", "1", path("mode16b.bin")});
        QVERIFY2(r.exitCode == 6 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        // Defaulting to true makes a missing verified field fail the test.
        QCOMPARE(r.json.value("verified").toBool(true), false);
        // The code "MODE016" stored, "MODE017" sent: header byte 14.
        QCOMPARE(errorOf(r), QStringLiteral("模式1文件回读校验不符：文件头偏移14处不同（下载0x37，回读0x36）"));
        QVERIFY(sim.stop());
    }

    // A mode file that does not state its count, for a 32-channel device: the
    // file made for 32 channels is written to the path given, and that is
    // what the device gets and gives back.
    void channelCountUpdate()
    {
        // The simulator runs 32 channels, and the file states none, so the tool writes an updated
        // copy to the given path and downloads that.
        Sim sim;
        QVERIFY(startSim(sim, {"--channels", "32"}));
        const QString updated = path("updated.bin");
        const Run r = runCli({"--json", "--port", sim.path(), "download", "--mode", "4", path("mode-unstated.bin"),
                              "--update-channel-count", updated, "--verify"});
        QString why;
        QVERIFY2(r.exitCode == 0 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        QCOMPARE(r.json.value("updatedFile").toString(), updated);
        QCOMPARE(r.json.value("deviceChannels").toInt(), 32);
        QCOMPARE(r.json.value("verified").toBool(), true);
        const QByteArray file = readFile(updated);
        // The updated file is a full mode file: the 64-byte header plus kModeBodySize bytes, with
        // 32 at the channel-count offset.
        QCOMPARE(file.size(), 64 + pfile::kModeBodySize);
        QCOMPARE(int(file.at(64 + pfile::kModeChannelCountOffset)), 32);
        // The header check passes, so the header was rebuilt over the changed body.
        QCOMPARE(filehead::check(file, filehead::KindMode), filehead::Check::Ok);
        // Only the channel count changed.
        QByteArray original = readFile(path("mode-unstated.bin")).mid(64);
        // Setting the one byte in the original body must give exactly the updated body.
        original[pfile::kModeChannelCountOffset] = 32;
        QCOMPARE(file.mid(64), original);
        QVERIFY(sim.stop());
    }

    // An image from the files, its headers shown back; a parameter file's
    // header; a tampered file fails both.
    void imageAndInspect()
    {
        // Builds an OTA image from a firmware package, a configuration and two mode files, then
        // inspects it and a parameter file.
        QString why;
        const QString image = path("ota.bin");
        Run r = runCli({"--json", "build-ota", "--firmware", path("firmware.bin"), "--config", path("config.bin"),
                        "--mode", path("mode16.bin"), "--mode", path("mode8.bin"), image});
        QVERIFY2(r.exitCode == 0 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        // The image always has the fixed kImageSize, whatever the files' sizes.
        QCOMPARE(readFile(image).size(), ota::kImageSize);
        QCOMPARE(r.json.value("modes").toArray().size(), 2);

        r = runCli({"--json", "inspect", image});
        QVERIFY2(r.exitCode == 0 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        QCOMPARE(r.json.value("type").toString(), QStringLiteral("ota-image"));
        const QJsonArray blocks = r.json.value("blocks").toArray();
        QCOMPARE(blocks.size(), 6);
        // Six blocks: the firmware, the two modes in the order given, two empty mode slots, then
        // the configuration.
        const QStringList codes{"FW00002", "MODE016", "MODE008", "", "", "CFG0001"};
        for (int i = 0; i < blocks.size(); ++i)
            QCOMPARE(blocks.at(i).toObject().value("code").toString(), codes.at(i));
        QVERIFY(!blocks.at(1).toObject().value("time").toString().isEmpty());

        // A parameter file is inspected by its header: kind, code, version, body size and whether
        // its CRC matches.
        r = runCli({"--json", "inspect", path("mode8.bin")});
        QVERIFY2(r.exitCode == 0 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        QCOMPARE(r.json.value("type").toString(), QStringLiteral("parameter-file"));
        QCOMPARE(r.json.value("kind").toString(), QStringLiteral("mode"));
        QCOMPARE(r.json.value("code").toString(), QStringLiteral("MODE008"));
        QCOMPARE(r.json.value("version").toString(), QStringLiteral("3.00.01"));
        QCOMPARE(r.json.value("bodyBytes").toInt(), pfile::kModeBodySize);
        QCOMPARE(r.json.value("crcOk").toBool(), true);

        // A code holding an escape sequence and a carriage return is printed
        // escaped, so it cannot clear or rewrite the station's terminal; the
        // JSON keeps it as it is.
        QByteArray hostile = readFile(path("mode8.bin"));
        // The code is taken to start at header offset 8; four bytes there become an escape
        // sequence and byte 12 a carriage return.
        hostile.replace(8, 4, QByteArray("\x1b[2J", 4));
        hostile[12] = '\r';
        QVERIFY(writeFile(path("mode-hostile.bin"), hostile));
        r = runCli({"inspect", path("mode-hostile.bin")});
        QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
        QVERIFY2(!r.out.contains(QChar(0x1b)) && !r.out.contains(QLatin1Char('\r')), qPrintable(r.out));
        // In text output the control characters appear as \x escapes, so the terminal receives no
        // raw control byte.
        QVERIFY2(r.out.contains(QStringLiteral("code \\x1b[2J\\x0d")), qPrintable(r.out));
        r = runCli({"--json", "inspect", path("mode-hostile.bin")});
        // The JSON keeps the code's bytes as they are, escape and carriage return included.
        QCOMPARE(r.json.value("code").toString().left(5), QStringLiteral("\x1b[2J\r"));

        // A tampered file is refused with exit 3, and its JSON reports the CRC mismatch.
        r = runCli({"--json", "inspect", path("mode-tampered.bin")});
        QVERIFY2(r.exitCode == 3 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        QCOMPARE(r.json.value("crcOk").toBool(true), false);
        // A headerless image is refused as well.
        r = runCli({"--json", "inspect", path("image.bin")});
        QVERIFY2(r.exitCode == 3 && jsonAgrees(r, &why), qPrintable(describe(r) + why));

        const QString refused = path("refused-ota.bin");
        r = runCli({"build-ota", "--firmware", path("firmware.bin"), "--config", path("config.bin"), "--mode",
                    path("mode16.bin"), "--mode", path("mode-tampered.bin"), refused});
        // The second --mode file is the tampered one, so the error names mode 2 and no image is
        // written.
        QVERIFY2(r.exitCode == 3, qPrintable(describe(r)));
        QVERIFY2(r.err.contains(QStringLiteral("模式2文件已篡改，请重新选择")), qPrintable(r.err));
        QVERIFY(!QFile::exists(refused));
    }

    // Files that are not regular are refused at once, never waited on or
    // read without end.
    void specialFiles_data()
    {
        // Each row inspects something that is not a regular file and expects the not-regular
        // message.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString fifo = m_dir.path() + QStringLiteral("/fifo");
        QTest::newRow("inspect a FIFO") << QStringList{"--json", "inspect", fifo} << regfile::notRegularMessage(fifo);
        QTest::newRow("inspect /dev/zero") << QStringList{"--json", "inspect", "/dev/zero"}
                                           << regfile::notRegularMessage("/dev/zero");
        QTest::newRow("inspect a folder") << QStringList{"--json", "inspect", m_dir.path()}
                                          << regfile::notRegularMessage(m_dir.path());
    }
    // Times the run: a tool that tried to read a FIFO or /dev/zero would block or read without
    // end, so finishing within 10 seconds shows the refusal came first.
    void specialFiles()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QElapsedTimer clock;
        clock.start();
        const Run r = runCli(args);
        QString why;
        QVERIFY2(r.exitCode == 3 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        QCOMPARE(errorOf(r), message);
        QVERIFY2(clock.elapsed() < 10000, "refused at once");
    }

    // A read-back onto a disk that takes no more bytes: the previous file
    // stays and the tool fails, never "read back".
    void readBackOntoAFullDisk()
    {
        // Stores a configuration on the device first, then reads it back under a file-size limit
        // that the 576-byte file cannot fit.
        Sim sim;
        QVERIFY(startSim(sim, {}));
        const QString out = path("full-disk.bin");
        // The output path already holds a small file, which must survive the failed read-back
        // unchanged.
        QVERIFY(writeFile(out, "previous"));
        const Run stored = runCli({"--json", "--port", sim.path(), "download", "--config", path("config.bin")});
        QVERIFY2(stored.exitCode == 0, qPrintable(describe(stored)));
        // No file may grow past 512 bytes (room for the port's lock file, not
        // for the 576-byte configuration); SIGXFSZ ignored, so the write
        // fails with EFBIG as a full disk fails with ENOSPC.
        const Run r = runCli({"--json", "--port", sim.path(), "read-back", "--config", out},
                             QStringLiteral("trap '' XFSZ; ulimit -f 1; exec \"$@\""));
        QString why;
        // A failed write is a file refusal, exit 3, whose message starts with the write-failed
        // text for the output path.
        QVERIFY2(r.exitCode == 3 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        QVERIFY2(errorOf(r).startsWith(pfile::writeFailedMessage(out)), qPrintable(errorOf(r)));
        QCOMPARE(readFile(out), QByteArray("previous"));
        QVERIFY(sim.stop());
    }

    // SIGTERM or SIGINT while the tool waits on the device: it says so with
    // its own code, in text and JSON.
    void interrupted_data()
    {
        // Each row sends one signal while the tool waits; both must end it with exit code 7.
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGTERM") << int(SIGTERM) << "SIGTERM";
        QTest::newRow("SIGINT") << int(SIGINT) << "SIGINT";
    }
    void interrupted()
    {
        QFETCH(int, signal);
        QFETCH(QString, name);
        Sim sim;
        // No answer ever comes: the tool is waiting when the signal arrives.
        QVERIFY(startSim(sim, {"--drop-every", "1"}));
        // Runs the tool by hand rather than through runCli, so the signal can be sent while it is
        // still running.
        QProcess p;
        p.setProgram(qEnvironmentVariable("HAC_CLI"));
        p.setArguments({"--json", "--port", sim.path(), "versions"});
        QSignalSpy finished(&p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        p.start();
        QVERIFY(p.waitForStarted(10000));
        // Waits until the simulator has seen a request, so the tool is surely waiting for an
        // answer when the signal arrives.
        QTRY_VERIFY_WITH_TIMEOUT(sim.requestCount() > 0, 10000);
        QCOMPARE(::kill(pid_t(p.processId()), signal), 0);
        QVERIFY(finished.wait(10000));
        // Normal exit with code 7: the tool handles the signal and exits by itself rather than
        // being killed.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 7);
        // Checked by hand because exitClass has no entry for code 7.
        const QJsonObject json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QCOMPARE(json.value("exitCode").toInt(), 7);
        QCOMPARE(json.value("ok").toBool(true), false);
        const QJsonObject error = json.value("error").toObject();
        QCOMPARE(error.value("class").toString(), QStringLiteral("interrupted"));
        QCOMPARE(error.value("message").toString(), QStringLiteral("interrupted by %1").arg(name));
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("interrupted by ") + name));
        QVERIFY(sim.stop());
    }

    // A wrong command line is refused before anything is opened.
    void usage_data()
    {
        // Each row breaks one rule of the command line: a missing or unknown command, a missing or
        // out-of-place option, too many or too few files, or a fit option out of range.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList{"--json"};
        QTest::newRow("unknown command") << QStringList{"--json", "flash"};
        QTest::newRow("download without --port") << QStringList{"--json", "download", "--config", "x.bin"};
        QTest::newRow("download of two files")
            << QStringList{"--json", "--port", "/dev/null", "download", "--config", "a.bin", "--firmware", "b.bin"};
        // Mode slots run 1 to 4, so 5 is refused, and an image takes at most four modes.
        QTest::newRow("mode 5") << QStringList{"--json", "--port", "/dev/null", "read-back", "--mode", "5", "x.bin"};
        QTest::newRow("verify of firmware")
            << QStringList{"--json", "--port", "/dev/null", "download", "--verify", "--firmware", "x.bin"};
        QTest::newRow("--verify on a read-back")
            << QStringList{"--json", "--port", "/dev/null", "read-back", "--verify", "--config", "x.bin"};
        QTest::newRow("five modes in an image")
            << QStringList{"--json", "build-ota", "--firmware", "f", "--config", "c", "--mode", "1", "--mode", "2",
                           "--mode", "3", "--mode", "4", "--mode", "5", "out.bin"};
        QTest::newRow("image without a mode")
            << QStringList{"--json", "build-ota", "--firmware", "f", "--config", "c", "out.bin"};
        QTest::newRow("unknown option") << QStringList{"--json", "--colour", "inspect", "x.bin"};
        QTest::newRow("fit without an audiogram") << QStringList{"--json", "fit", "--ear", "left"};
        QTest::newRow("fit of a third ear") << QStringList{"--json", "fit", "--audiogram", "a.json", "--ear", "both"};
        QTest::newRow("fit by an unknown rule")
            << QStringList{"--json", "fit", "--audiogram", "a.json", "--rule", "dsl"};
        QTest::newRow("fit with CR 5") << QStringList{"--json", "fit", "--audiogram", "a.json", "--cr", "5"};
        QTest::newRow("fit with CR in words") << QStringList{"--json", "fit", "--audiogram", "a.json", "--cr", "two"};
        QTest::newRow("fit with compression from 10 dB")
            << QStringList{"--json", "fit", "--audiogram", "a.json", "--ct", "10"};
        QTest::newRow("fit for 7 channels") << QStringList{"--json", "fit", "--audiogram", "a.json", "--channels", "7"};
        QTest::newRow("fit into a mode file without a template")
            << QStringList{"--json", "fit", "--audiogram", "a.json", "--mode-out", "m.bin"};
        // Ports are rejected for fit, which works only on files.
        QTest::newRow("fit on a port") << QStringList{"--json", "--port", "/dev/null", "fit", "--audiogram", "a.json"};
    }
    void usage()
    {
        QFETCH(QStringList, args);
        const Run r = runCli(args);
        QString why;
        // Every row is a usage error, exit 2, with a non-empty message; the rows that name
        // /dev/null as port show nothing is opened first.
        QVERIFY2(r.exitCode == 2 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        QVERIFY(!errorOf(r).isEmpty());
    }

    // A first fit printed as text and as JSON, with the values the fitting
    // code gives for the same audiogram, in the shape other tools read.
    void fit()
    {
        // Fits the left ear with 8 channels, CR 2.5 and CT 50, then compares each channel with
        // what the fitting library gives for the same audiogram and settings.
        QVERIFY(writeFile(path("audiogram.json"), kAudiogram));
        Run r = runCli({"--json", "fit", "--audiogram", path("audiogram.json"), "--ear", "left", "--channels", "8",
                        "--cr", "2.5", "--ct", "50"});
        QString why;
        QVERIFY2(r.exitCode == 0 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.json.value("rule").toString(), QStringLiteral("nal-rp"));
        QCOMPARE(r.json.value("ear").toString(), QStringLiteral("left"));
        QCOMPARE(r.json.value("channelCount").toInt(), 8);
        const QJsonArray channels = r.json.value("channels").toArray();
        QCOMPARE(channels.size(), 8);

        // The same audiogram and channel bands are handed to fit::firstFit in this process, so the
        // tool's JSON must match the library's results.
        const fit::Audiogram audiogram = *fit::parseAudiogram(kAudiogram).audiogram;
        QString bandError;
        const QVector<fit::ChannelBand> bands = *fit::readChannelBands(8, &bandError);
        const fit::FitResult expected =
            fit::firstFit(audiogram, {fit::Rule::NalRp, fit::Ear::Left, 2.5, 50}, bands, {});
        // QJsonObject sorts its keys, so the list is in alphabetical order and a channel must have
        // exactly these twelve keys.
        const QStringList keys{"clamped", "cr", "ct", "gain", "highHz", "index", "lowHz", "mpo",
                               "predicted50", "predicted65", "predicted80", "target65"};
        for (int k = 0; k < 8; ++k) {
            const QJsonObject c = channels.at(k).toObject();
            const fit::ChannelFit &e = expected.channels.at(k);
            QCOMPARE(c.keys(), keys);
            QCOMPARE(c.value("index").toInt(), k + 1);
            QCOMPARE(c.value("lowHz").toDouble(), bands.at(k).lowHz);
            QCOMPARE(c.value("highHz").toDouble(), bands.at(k).highHz);
            QCOMPARE(c.value("gain").toInt(), e.row.gain);
            QCOMPARE(c.value("ct").toInt(), e.row.ct);
            QCOMPARE(c.value("cr").toDouble(), 2.5);
            QCOMPARE(c.value("mpo").toInt(), 100); // no UCL on the left, no template
            // Values are compared after rounding to one decimal, as the tool writes them; for
            // example 12.34 becomes 12.3.
            QCOMPARE(c.value("target65").toDouble(), std::round(e.target65 * 10) / 10);
            QCOMPARE(c.value("predicted50").toDouble(), std::round(e.predicted.gain50 * 10) / 10);
            QCOMPARE(c.value("predicted65").toDouble(), std::round(e.predicted.gain65 * 10) / 10);
            QCOMPARE(c.value("predicted80").toDouble(), std::round(e.predicted.gain80 * 10) / 10);
            QCOMPARE(c.value("clamped").toBool(), e.clamped);
            // Unless a channel was clamped, the predicted gain at 65 dB must lie within 0.55 dB of
            // the target, allowing for both values having been rounded to tenths.
            QVERIFY(c.value("clamped").toBool()
                    || std::abs(c.value("predicted65").toDouble() - c.value("target65").toDouble()) <= 0.55);
        }

        // Text: a title, a heading and one line per channel; the right ear by
        // default.
        r = runCli({"fit", "--audiogram", path("audiogram.json"), "--rule", "half-gain", "--channels", "4"});
        QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 6, qPrintable(r.out));
        QVERIFY2(lines.at(0).contains("right ear") && lines.at(0).contains("4 channels"), qPrintable(r.out));
        QVERIFY2(lines.at(2).contains("125-500"), qPrintable(r.out));
        QVERIFY2(lines.at(5).contains("3500-8000"), qPrintable(r.out));
    }

    // --mode-out: the template's file with the fit in its WDRC block,
    // written whole; a refused template or audiogram leaves no file.
    void fitIntoModeFile()
    {
        // Fits into a copy of a 16-channel template; the written file keeps the template's header
        // code and all its other content.
        QVERIFY(writeFile(path("audiogram.json"), kAudiogram));
        QVERIFY(writeFile(path("template.bin"), modeFile("TMPL001", 16, 16, 7)));
        Run r = runCli({"--json", "fit", "--audiogram", path("audiogram.json"), "--mode-out", path("fitted.bin"),
                        "--template", path("template.bin")});
        QString why;
        QVERIFY2(r.exitCode == 0 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
        // The channel count comes from the template, since no --channels is given.
        QCOMPARE(r.json.value("channelCount").toInt(), 16); // the template's
        QCOMPARE(r.json.value("modeFile").toString(), path("fitted.bin"));

        const QByteArray file = readFile(path("fitted.bin"));
        QByteArray header, body;
        // The written file must pass the header check, so its CRC was rebuilt over the new body.
        QCOMPARE(filehead::check(file, filehead::KindMode, &header, &body), filehead::Check::Ok);
        QCOMPARE(filehead::code(header), QStringLiteral("TMPL001"));
        const pfile::ModeContent before = *pfile::decodeModeBody(readFile(path("template.bin")).mid(64), 64);
        const pfile::ModeContent after = *pfile::decodeModeBody(body, 64);
        const QJsonArray channels = r.json.value("channels").toArray();
        for (int k = 0; k < 16; ++k) {
            const QJsonObject c = channels.at(k).toObject();
            QCOMPARE(after.channels.at(k).gain, c.value("gain").toInt());
            QCOMPARE(after.channels.at(k).ct, c.value("ct").toInt());
            QCOMPARE(after.channels.at(k).mpo, c.value("mpo").toInt());
            QCOMPARE(double(after.channels.at(k).cr), c.value("cr").toDouble());
        }
        // Times, EQ and NR are unchanged from the template, and only the WDRC values differ.
        QCOMPARE(after.times, before.times);
        QCOMPARE(after.eq, before.eq);
        QCOMPARE(after.nr, before.nr);
        QCOMPARE(after.channelCount, 16);

        // The right ear has UCLs: MPO from them. Channel 7 of 16 (875-1125 Hz)
        // centres on 992 Hz: UCL 104.94 dB HL (500 to 1000 Hz on log
        // frequency) plus a reference threshold of 0.05 dB SPL.
        QCOMPARE(channels.at(6).toObject().value("mpo").toInt(), 105 + 0);

        // Nothing written on a refusal.
        QFile::remove(path("fitted.bin"));
        // Each of the four refusals uses a bad template or audiogram, tampered or missing, and
        // must leave no fitted file.
        QVERIFY(writeFile(path("tampered.bin"), tampered(modeFile("TMPL001", 16, 16, 7))));
        QVERIFY(writeFile(path("bad-audiogram.json"), R"({"right": {"250": 20}})"));
        const QList<QStringList> refused{
            {"--audiogram", path("audiogram.json"), "--template", path("tampered.bin")},
            {"--audiogram", path("audiogram.json"), "--template", path("no-such-template.bin")},
            {"--audiogram", path("bad-audiogram.json"), "--template", path("template.bin")},
            {"--audiogram", path("no-such-audiogram.json"), "--template", path("template.bin")},
        };
        for (const QStringList &args : refused) {
            r = runCli(QStringList{"--json", "fit", "--mode-out", path("fitted.bin")} + args);
            QVERIFY2(r.exitCode == 3 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
            QVERIFY(!errorOf(r).isEmpty());
            QVERIFY2(r.err.contains(errorOf(r)), qPrintable(r.err));
            QVERIFY(!QFile::exists(path("fitted.bin")));
        }
        // The bad audiogram lacks a threshold at 500 Hz, and the message names that frequency.
        r = runCli({"--json", "fit", "--audiogram", path("bad-audiogram.json")});
        QVERIFY2(errorOf(r).contains("500 Hz"), qPrintable(describe(r)));
        // A folder cannot be written over.
        r = runCli({"--json", "fit", "--audiogram", path("audiogram.json"), "--mode-out", m_dir.path(), "--template",
                    path("template.bin")});
        // A folder as output is a file refusal, exit 3.
        QVERIFY2(r.exitCode == 3 && jsonAgrees(r, &why), qPrintable(describe(r) + why));
    }

    // The help text shows the fit syntax and a line for every exit code from 0 to 7 except 1.
    void helpNamesTheExitCodes()
    {
        const Run r = runCli({"--help"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("fit --audiogram FILE"));
        for (const char *line : {"0  success", "2  usage", "3  file refused", "4  device refused", "5  no answer",
                                 "6  verify mismatch", "7  interrupted"})
            QVERIFY2(r.out.contains(QLatin1String(line)), line);
    }
};

// QTEST_GUILESS_MAIN gives the event loop that QSignalSpy::wait and QTRY_COMPARE need, without
// widgets.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
