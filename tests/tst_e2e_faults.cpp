// A misbehaving line and a refusing device, with the virtual hearing aid
// program's fault injection: lost answers, damaged checksums, wrong sequence
// numbers, noise before answers and refused commands show the console's
// messages, stop what was queued, and leave the console working.

#include "link/serialwork.h"
#include "support/simconsole.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

using namespace e2e;

namespace {

const QString kNoAnswer = QStringLiteral("设备无响应");
const QString kWrongId = QStringLiteral("id不符");
const QString kOutOfRange = QStringLiteral("返回码：06 参数超出范围");
const QString kConnected = QStringLiteral("已连接");
const QString kLost = QStringLiteral("已掉线");

// Position (1-based) of a command among the start-up reads.
int startupPosition(uchar c, uchar s)
{
    const QVector<StartupRead> frames = startupFrames();
    for (int i = 0; i < frames.size(); ++i) {
        if (frames.at(i).cmd == c && frames.at(i).subCmd == s)
            return i + 1;
    }
    return -1;
}

// Lets whatever is already under way between the worker and the window run
// to its end: each round lets the worker finish what it was given, then the
// window take what the worker reported.
void settle(CHearingAidvMainWindow *w)
{
    for (int i = 0; i < 3; ++i) {
        QMetaObject::invokeMethod(w->worker(), [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestE2eFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillTables(); }

    void faultAtStartup_data();
    void faultAtStartup();
    void faultOnWrite_data();
    void faultOnWrite();
    void lateAnswerAfterTimeOut();
    void refusalBeforeTheRestIsQueued();
    void permissionGuardsAlgorithmWrites();
};

void TestE2eFaults::faultAtStartup_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("deviceStatus");
    // Start-up reads the device sees before the console stops sending them.
    QTest::addColumn<int>("requestsSent");

    QTest::newRow("damaged checksum") << QStringList{"--corrupt-crc-every", "3"} << kNoAnswer << kLost << 3;
    QTest::newRow("wrong sequence number") << QStringList{"--wrong-seq-every", "4"} << kWrongId << kConnected << 4;
    QTest::newRow("WDRC read refused") << QStringList{"--fail-cmd", "2:0x11=0x06"} << kOutOfRange << kConnected
                                       << startupPosition(cmd::Algorithm, algo::ReadWdrcAll);
    // Noise before every other answer is skipped by the receiver.
    QTest::newRow("noise before answers") << QStringList{"--garbage-every", "2"} << kSuccess << kConnected
                                          << startupFrameCount();
}

void TestE2eFaults::faultAtStartup()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QFETCH(QString, deviceStatus);
    QFETCH(int, requestsSent);
    QVERIFY(requestsSent > 0);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString statePath = dir.filePath(QStringLiteral("device.json"));
    QVERIFY(writeState(statePath, preparedState(8)));
    Sim sim;
    QString why;
    QVERIFY2(sim.start(statePath, args, &why), qPrintable(why));

    Console c;
    QVERIFY(c.build(sim.path()));
    QVERIFY(c.clickOpen());
    QVERIFY2(c.waitStatus(message, kNoAnswerTimeoutMs), qPrintable(c.status()));
    QTRY_COMPARE_WITH_TIMEOUT(c.deviceStatus(), deviceStatus, kOperationTimeoutMs);
    // The reads after the failed one were dropped, not sent later.
    QCOMPARE(sim.requestCount(), requestsSent);
    if (message != kSuccess) {
        QCOMPARE(c.lamp(), QStringLiteral("border-radius:8px;background-color:red;"));
        // The EQ read comes last among the algorithm reads: never answered.
        QCOMPARE(c.eqSlider(1)->value(), 0);
    }
    QVERIFY(c.window->isPortOpen());

    // The console goes on working: the next reads are answered and shown.
    QVERIFY2(c.clickAndSucceed("EQArgRead64ChannelBtn"), qPrintable(c.status()));
    QCOMPARE(c.deviceStatus(), kConnected);
    for (int b = 0; b < 64; ++b)
        QCOMPARE(c.eqSlider(b)->value(), Prepared::eq(b));
    QVERIFY2(c.clickAndSucceed("NRARGReadBtn"), qPrintable(c.status()));
    QCOMPARE(c.child<QSlider>("NoiseHorizontalSlider")->value(), Prepared::nr);
    QCOMPARE(sim.requestCount(), requestsSent + 2);
    // Only the injected fault went wrong: nothing else was too short or refused.
    QVERIFY2(c.dialogs.isEmpty(), qPrintable(c.dialogTexts().join(QLatin1String(" | "))));
}

void TestE2eFaults::faultOnWrite_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("deviceStatus");
    // Whether the device carried the write out (it did when only its answer
    // went wrong on the way back).
    QTest::addColumn<bool>("applied");

    // The first answer after the start-up reads is the write's.
    const QString first = QString::number(startupFrameCount() + 1);
    QTest::newRow("answer lost") << QStringList{"--drop-every", first} << kNoAnswer << kLost << true;
    QTest::newRow("wrong sequence number") << QStringList{"--wrong-seq-every", first} << kWrongId << kConnected
                                           << true;
    QTest::newRow("write refused") << QStringList{"--fail-cmd", "2:0x10=0x06"} << kOutOfRange << kConnected
                                   << false;
}

void TestE2eFaults::faultOnWrite()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QFETCH(QString, deviceStatus);
    QFETCH(bool, applied);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString statePath = dir.filePath(QStringLiteral("device.json"));
    QVERIFY(writeState(statePath, preparedState(8)));
    Sim sim;
    QString why;
    QVERIFY2(sim.start(statePath, args, &why), qPrintable(why));

    Console c;
    QVERIFY(c.build(sim.path()));
    QVERIFY2(c.open(), qPrintable(c.status()));
    QCOMPARE(c.gain(0)->currentText(), QString::number(Prepared::gain(0)));

    const int written = Prepared::gain(0) - 2;
    c.keys(c.gain(0), Qt::Key_Down, 2);
    QCOMPARE(c.gain(0)->currentText(), QString::number(written));
    c.markStatus();
    c.click("WDRCwriteArgTogether");
    QVERIFY2(c.waitStatus(message, kNoAnswerTimeoutMs), qPrintable(c.status()));
    QTRY_COMPARE_WITH_TIMEOUT(c.deviceStatus(), deviceStatus, kOperationTimeoutMs);
    QCOMPARE(c.child<QLabel>("errorMsgShowLabel")->styleSheet(), QStringLiteral("color:red;"));

    // Reading the device shows what it really holds now.
    c.keys(c.gain(0), Qt::Key_Up, 5);
    QVERIFY2(c.clickAndSucceed("WDRCReadArgTogether"), qPrintable(c.status()));
    QCOMPARE(c.deviceStatus(), kConnected);
    const int held = applied ? written : Prepared::gain(0);
    QCOMPARE(c.gain(0)->currentText(), QString::number(held));
    QCOMPARE(c.gain(1)->currentText(), QString::number(Prepared::gain(1)));

    // And a power cycle keeps exactly that.
    c.window.reset();
    QVERIFY(sim.stop());
    QCOMPARE(intAt(activeSetOf(readState(statePath)), "gain", 0), held);
    QVERIFY2(c.dialogs.isEmpty(), qPrintable(c.dialogTexts().join(QLatin1String(" | "))));
}

// A device slower than the response timer: the console gives the request up
// and drops the rest of the start-up reads. The answer that still comes must
// not turn that into "操作成功".
void TestE2eFaults::lateAnswerAfterTimeOut()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Sim sim;
    QString why;
    QVERIFY2(sim.start(dir.filePath(QStringLiteral("device.json")), {QStringLiteral("--delay"), QStringLiteral("3500")},
                       &why),
             qPrintable(why));

    Console c;
    QVERIFY(c.build(sim.path()));
    QVERIFY(c.clickOpen());
    QVERIFY2(c.waitStatus(kNoAnswer, kNoAnswerTimeoutMs), qPrintable(c.status()));
    QCOMPARE(c.deviceStatus(), kLost);
    // The answer arrives half a second later ...
    QTRY_COMPARE_WITH_TIMEOUT(c.deviceStatus(), kConnected, kOperationTimeoutMs);
    settle(c.window.get());
    // ... and changes nothing: the reads it belonged to were abandoned.
    QCOMPARE(c.status(), kNoAnswer);
    QCOMPARE(c.lamp(), QStringLiteral("border-radius:8px;background-color:red;"));
    QCOMPARE(sim.requestCount(), 1);
    QCOMPARE(c.child<QComboBox>("WDRCChannelCounBox")->currentText(), QStringLiteral("4"));
}

// The frames of one operation are queued one call after another; a device
// may refuse the first before the rest are queued (the GUI thread descheduled
// between two calls, a quick device). The refusal must still drop the rest
// of that operation: here the mute read that belongs to a refused mute. The
// switch queues its two frames in a batch, which holds them back until both
// are there.
void TestE2eFaults::refusalBeforeTheRestIsQueued()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Sim sim;
    QString why;
    QVERIFY2(sim.start(dir.filePath(QStringLiteral("device.json")), {QStringLiteral("--fail-cmd"), QStringLiteral("1:0x04=0x06")},
                       &why),
             qPrintable(why));
    Console c;
    QVERIFY(c.build(sim.path()));
    QVERIFY2(c.open(), qPrintable(c.status()));
    const int before = sim.requestCount();

    // What the mute switch queues, with the window's thread held between the
    // two calls for as long as the device takes to refuse the first (or a
    // bounded while, if the first is not on the line before the window's
    // thread lets it go).
    SerialWork *worker = c.window->worker();
    c.markStatus();
    {
        SerialWork::Batch batch(worker);
        QCOMPARE(worker->sendCmd(cmd::Control, control::SetMute, QByteArray(1, 0x01)), 0);
        // Held for longer than the device takes to answer a frame.
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 300)
            QThread::yieldCurrentThread();
        QVERIFY(!worker->isBusy()); // nothing on the line while the batch is open
        QCOMPARE(worker->sendCmd(cmd::Control, control::ReadMute), 0);
    }
    QVERIFY2(c.waitStatus(kOutOfRange), qPrintable(c.status()));

    // The next operation is the first thing on the line after the refusal.
    QVERIFY2(c.clickAndSucceed("NRARGReadBtn"), qPrintable(c.status()));
    QTRY_COMPARE_WITH_TIMEOUT(sim.requests().mid(before).join(QLatin1Char(' ')), QStringLiteral("1/0x04 2/0x21"),
                              kOperationTimeoutMs);
}

// A device with a level-0 password refuses algorithm writes until the level
// is obtained on the connection, and forgets it when the port closes.
void TestE2eFaults::permissionGuardsAlgorithmWrites()
{
    const QString password = QStringLiteral("Hear2024");
    const QString noPermission = QStringLiteral("返回码：07 无相应权限");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString statePath = dir.filePath(QStringLiteral("device.json"));
    Sim sim;
    QString why;
    QVERIFY2(sim.start(statePath, {QStringLiteral("--channels"), QStringLiteral("4")}, &why), qPrintable(why));
    Console c;
    QVERIFY(c.build(sim.path()));
    QVERIFY2(c.open(), qPrintable(c.status()));
    auto *permission = c.child<QLabel>("statusBarShowIsPermissionsLabel");
    QCOMPARE(permission->text(), QStringLiteral("无"));

    QCOMPARE(c.child<QComboBox>("InitPasswordLevelCombox")->currentText(), QStringLiteral("0"));
    c.type(c.child<QLineEdit>("InitPasswordEdit"), password);
    QVERIFY2(c.clickAndSucceed("getInitPasswordBt"), qPrintable(c.status()));

    c.keys(c.gain(0), Qt::Key_Down);
    c.markStatus();
    c.click("WDRCwriteArgTogether");
    QVERIFY2(c.waitStatus(noPermission), qPrintable(c.status()));

    c.type(c.child<QLineEdit>("permPasswdLE"), QStringLiteral("Wrong123"));
    c.markStatus();
    c.click("getPermissionBt");
    QVERIFY2(c.waitStatus(QStringLiteral("返回码：F0 密码错误")), qPrintable(c.status()));
    QCOMPARE(permission->text(), QStringLiteral("无"));

    c.type(c.child<QLineEdit>("permPasswdLE"), password);
    QVERIFY2(c.clickAndSucceed("getPermissionBt"), qPrintable(c.status()));
    QCOMPARE(permission->text(), QStringLiteral("0"));
    QVERIFY2(c.clickAndSucceed("WDRCwriteArgTogether"), qPrintable(c.status()));
    QTRY_COMPARE_WITH_TIMEOUT(intAt(activeSetOf(readState(statePath)), "gain", 0), 29, kOperationTimeoutMs);

    // A new connection starts without the level.
    QVERIFY(c.clickClose());
    QTRY_COMPARE_WITH_TIMEOUT(sim.closesSeen(), 1, kOperationTimeoutMs);
    QVERIFY2(c.open(), qPrintable(c.status()));
    c.markStatus();
    c.click("NRARGWriteBtn");
    QVERIFY2(c.waitStatus(noPermission), qPrintable(c.status()));

    // The password travelled, but neither the device's trace nor its state
    // file shows it.
    QVERIFY(sim.stop());
    const QByteArray hex = password.toLatin1().toHex();
    QVERIFY(!sim.trace().contains(password));
    QVERIFY(!sim.trace().contains(QString::fromLatin1(hex)));
    QFile state(statePath);
    QVERIFY(state.open(QIODevice::ReadOnly));
    const QByteArray saved = state.readAll();
    QVERIFY(!saved.contains(password.toLatin1()));
    QVERIFY(!saved.contains(hex));
}

QTEST_MAIN(TestE2eFaults)
#include "tst_e2e_faults.moc"
