// The configuration tab against the virtual hearing aid program: start-up and
// "读取" fill the tab from the device, "试听" changes the device (its state
// file shows what arrived), the component models are checked against the
// calibration library shipped beside the program, and a device without the
// audio compensation commands still reads and writes the rest in silence.

#include "core/calibration.h"
#include "session/devicesession.h"
#include "support/simconsole.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QtTest>

using namespace e2e;

namespace {

// The eight requests that "读取" sends, in order; start-up ends with the same eight, and every
// comparison against the simulator's request log is order-sensitive, so a reordering in the
// console fails these tests.
const QStringList kReadAll{"0/0x01", "0/0x03", "0/0x05", "0/0x15", "0/0x17", "0/0x21", "0/0x23", "0/0x25"};
// The nine requests of "写入" in the order the console sends them; "0/0x23" appears here as well as
// in the read list.
const QStringList kWriteAll{"0/0x00", "0/0x02", "1/0x03", "0/0x14", "0/0x16",
                            "0/0x20", "0/0x22", "0/0x23", "0/0x24"};

// The shipped table of a model, as the console reads it.
QByteArray shippedTable(calib::Component c, const QString &model)
{
    // The path is the component's library folder plus the model name and ".txt"; a missing or
    // unreadable table aborts the whole run through qFatal instead of letting a test compare
    // against an empty table.
    const calib::Table t = calib::readTableFile(calib::folderPath(c) + QLatin1Char('/') + model + ".txt");
    if (!t.ok())
        qFatal("shipped table: %s", qPrintable(t.error));
    return t.values;
}

// The model records a simulated device carries, indexed by component.
struct DeviceModels
{
    calib::Records records;
    // Each record becomes its UTF-8 name padded with NUL bytes to kModelNameSize, followed by its
    // table; leftJustified does not cut longer names, so the offsets hold only for names that fit.
    QByteArray block() const
    {
        QByteArray b;
        for (const calib::Record &r : records)
            b += r.model.toUtf8().leftJustified(calib::kModelNameSize, '\0') + r.table;
        return b;
    }
};

// The four shipped models a device of these tests carries, tables intact.
DeviceModels shippedModels()
{
    DeviceModels m;
    // The tables come from the same files the console checks against, so an unchanged block passes
    // the model check; modelCheck changes copies of these.
    m.records[calib::LeftMic] = {"MA-520", shippedTable(calib::LeftMic, "MA-520")};
    m.records[calib::RightMic] = {"MB-630", shippedTable(calib::RightMic, "MB-630")};
    m.records[calib::LeftReceiver] = {"RA-315", shippedTable(calib::LeftReceiver, "RA-315")};
    m.records[calib::RightReceiver] = {"RB-420", shippedTable(calib::RightReceiver, "RB-420")};
    return m;
}

// Starts from the saved state of a factory 8-channel device and overwrites only the given keys of
// its "config" object; any key not passed keeps its factory value. The whole root is returned,
// ready for writeState.
QJsonObject stateWithConfig(const QJsonObject &config)
{
    VirtualHearingAid::Options o;
    o.channels = 8;
    QJsonObject root = VirtualHearingAid(o).saveState();
    QJsonObject c = root.value(QStringLiteral("config")).toObject();
    for (auto it = config.begin(); it != config.end(); ++it)
        c[it.key()] = it.value();
    root[QStringLiteral("config")] = c;
    return root;
}

QString hexOf(const QByteArray &b)
{
    // toHex gives lower-case digits, which the state file's strings such as "fd0c0080" are
    // compared against.
    return QString::fromLatin1(b.toHex());
}

// Picks an item with the keyboard, as a technician who steps through the list.
bool choose(Console &c, const char *name, const QString &text)
{
    auto *box = c.child<QComboBox>(name);
    // An item that is not in the list returns false before the box is touched or focused.
    const int target = box->findText(text, Qt::MatchExactly);
    if (target < 0)
        return false;
    c.showPageOf(box);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    // Home followed by `target` presses of Down walks the list from the top, e.g. index 3 takes
    // three presses, so the box emits its change signals at each step as it would for a person;
    // the result reports whether the box really ended on the target.
    for (int i = 0; i < target; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    return box->currentIndex() == target;
}

QStringList modelTexts(const Console &c)
{
    QStringList out;
    // The order is left microphone, right microphone, left receiver, right receiver, the same
    // order as the records in shippedModels and the `shown` column of modelCheck.
    for (const char *n : {"DeviceModeNumLeftMicBox", "DeviceModeNumRightMicBox", "DeviceModeNumLeftReceiverBox",
                          "DeviceModeNumRightReceiverBox"})
        out << c.child<QComboBox>(n)->currentText();
    return out;
}

QString text(const Console &c, const char *edit)
{
    return c.child<QLineEdit>(edit)->text();
}

// The requests after the first `skip`.
QStringList requestsFrom(Sim &sim, int skip)
{
    // mid() yields an empty list when `skip` is at or beyond the number of requests, so a check
    // that expected requests fails instead of crashing.
    return sim.requests().mid(skip);
}

} // namespace

class TestE2eConfig : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test function of this class.
    void initTestCase() { fillTables(); }

    void startupAndReadAllShowTheDevice();
    void writeAllReachesTheDevice();
    void modelCheck_data();
    void modelCheck();
    void deviceWithoutAudioCompensation();
};

void TestE2eConfig::startupAndReadAllShowTheDevice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString statePath = dir.filePath(QStringLiteral("device.json"));
    // Knob operation, 20 levels of 3 dB with wrap-around, knob range 200
    // counter-clockwise; the gains of the examples; three parameter sets.
    QJsonObject cfgState{
        {"volume", "00140301c801"},
        {"pickup", "fd0c0080"},
        {"playback", "f67f"},
        {"deviceModels", hexOf(shippedModels().block())},
        {"parameterSetCount", 3},
        {"audioCompensation", "120001" + QString(26, '0')},
    };
    QVERIFY(writeState(statePath, stateWithConfig(cfgState)));

    Sim sim;
    QString why;
    QVERIFY2(sim.start(statePath, {}, &why), qPrintable(why));
    Console c;
    QVERIFY(c.build(sim.path()));
    // Before the device has said anything the console's volume keys work.
    QVERIFY(c.child<QGroupBox>("groupBox_Volume")->isEnabled());
    QVERIFY2(c.open(), qPrintable(c.status()));
    // Only the last eight start-up requests are compared, which are the configuration read-all.
    QCOMPARE(requestsFrom(sim, startupFrameCount() - kReadAll.size()), kReadAll);

    // QVERIFY and QCOMPARE inside the lambda return only from the lambda, so the caller has to
    // test currentTestFailed afterwards itself.
    const auto check = [&c] {
        QVERIFY(c.child<QRadioButton>("VolumeKnobModeRadioBtn")->isChecked());
        QCOMPARE(c.child<QComboBox>("VolumeKeyStallNumComBox")->currentText(), QStringLiteral("20"));
        QCOMPARE(c.child<QComboBox>("VolumeKeyStepComBox")->currentText(), QStringLiteral("3"));
        QCOMPARE(c.child<QComboBox>("VolumeKeyCyCleComBox")->currentText(), QStringLiteral("使能循环"));
        // With 20 levels of 3 dB the lowest level is (20 - 1) * 3 = 57 dB below the top, hence
        // [-57,0].
        QCOMPARE(c.child<QLabel>("VolumeKeyModeShowRangeLabel")->text(), QStringLiteral("[-57,0]"));
        QCOMPARE(c.child<QComboBox>("VolumeKnobRangeComBox")->currentText(), QStringLiteral("200"));
        QCOMPARE(c.child<QComboBox>("VolumeKnobDirectionComBox")->currentText(), QStringLiteral("逆时针"));
        QCOMPARE(text(c, "pickupLeftChannelDGAEdit"), QStringLiteral("-3"));
        QCOMPARE(text(c, "pickupLeftChannelPGAEdit"), QStringLiteral("12"));
        QCOMPARE(text(c, "pickupRightChannelDGAEdit"), QStringLiteral("0"));
        QCOMPARE(text(c, "pickupRightChannelPGAEdit"), QStringLiteral("-128"));
        QCOMPARE(text(c, "playbackArgLeftChannelDGAEdilt"), QStringLiteral("-10"));
        QCOMPARE(text(c, "playbackArgRightChannelDGAEdilt"), QStringLiteral("127"));
        QCOMPARE(c.child<QComboBox>("LeftChannelPreGainBox")->currentText(), QStringLiteral("18"));
        QCOMPARE(c.child<QComboBox>("RightChannelPreGainBox")->currentText(), QStringLiteral("0"));
        QCOMPARE(c.child<QComboBox>("cbCutLowFreq")->currentText(), QStringLiteral("开"));
        QCOMPARE(c.child<QComboBox>("AlgArgCountBox")->currentText(), QStringLiteral("3"));
        QCOMPARE(c.child<QComboBox>("exportArgCountBox")->currentText(), QStringLiteral("3"));
        QCOMPARE(c.window->session()->device()->paramSetCount(), 3);
        QCOMPARE(modelTexts(c), (QStringList{"MA-520", "MB-630", "RA-315", "RB-420"}));
        // A knob-operated device leaves the volume steps and mute switches without use.
        QVERIFY(!c.child<QGroupBox>("groupBox_Volume")->isEnabled());
    };
    check();
    // Stops here after a failed check, because the lambda's own failure does not leave the test
    // function.
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(c.dialogs.isEmpty(), qPrintable(c.dialogTexts().join(" | ")));

    // The technician changes the tab without writing; "读取" brings the
    // device's values back, with the same eight reads.
    c.click("VolumeKeyModeRadioBtn");
    QVERIFY(choose(c, "VolumeKeyStallNumComBox", "5"));
    // Five levels of 3 dB give (5 - 1) * 3 = 12, so the label follows the level count at once,
    // before anything is sent.
    QCOMPARE(c.child<QLabel>("VolumeKeyModeShowRangeLabel")->text(), QStringLiteral("[-12,0]"));
    QVERIFY(choose(c, "VolumeKnobRangeComBox", "7"));
    c.type(c.child<QLineEdit>("pickupRightChannelPGAEdit"), QStringLiteral("44"));
    c.type(c.child<QLineEdit>("playbackArgLeftChannelDGAEdilt"), QStringLiteral("1"));
    QVERIFY(choose(c, "LeftChannelPreGainBox", "30"));
    QVERIFY(choose(c, "cbCutLowFreq", "关"));
    QVERIFY(choose(c, "AlgArgCountBox", "1"));
    QVERIFY(choose(c, "DeviceModeNumLeftMicBox", "MA-410"));
    // Counting from here proves that the read-all sends exactly the eight reads, and that none of
    // the unwritten edits went out on the way.
    const int before = sim.requestCount();
    QVERIFY(c.clickAndSucceed("CfgCmdReadAllBtn"));
    QCOMPARE(requestsFrom(sim, before), kReadAll);
    // The same checks as after start-up pass again, so each edited field was refilled from the
    // device.
    check();
    QVERIFY2(c.dialogs.isEmpty(), qPrintable(c.dialogTexts().join(" | ")));
}

void TestE2eConfig::writeAllReachesTheDevice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString statePath = dir.filePath(QStringLiteral("device.json"));
    // A knob-operated device: the volume group starts disabled.
    QVERIFY(writeState(statePath, stateWithConfig({{"volume", "000802006400"}})));

    Sim sim;
    QString why;
    QVERIFY2(sim.start(statePath, {}, &why), qPrintable(why));
    Console c;
    QVERIFY(c.build(sim.path()));
    QVERIFY2(c.open(), qPrintable(c.status()));
    QVERIFY(!c.child<QGroupBox>("groupBox_Volume")->isEnabled());
    // The factory device holds no models: nothing is selected.
    QCOMPARE(modelTexts(c), (QStringList{"", "", "", ""}));

    // Nothing goes out while a model is missing.
    c.type(c.child<QLineEdit>("pickupLeftChannelDGAEdit"), QStringLiteral("-3"));
    c.type(c.child<QLineEdit>("pickupLeftChannelPGAEdit"), QStringLiteral("12"));
    c.type(c.child<QLineEdit>("pickupRightChannelDGAEdit"), QStringLiteral("0"));
    c.type(c.child<QLineEdit>("pickupRightChannelPGAEdit"), QStringLiteral("-128"));
    c.type(c.child<QLineEdit>("playbackArgLeftChannelDGAEdilt"), QStringLiteral("-20"));
    c.type(c.child<QLineEdit>("playbackArgRightChannelDGAEdilt"), QStringLiteral("7"));
    // This count stays the baseline up to the comparison below, which covers both the refused
    // write and every edit after it.
    int before = sim.requestCount();
    c.click("CfgCmdWriteAllBtn");
    // The write is refused while the four model boxes are still empty.
    QCOMPARE(c.status(), QStringLiteral("器件型号不得为空"));

    // Keys, 32 levels of 16 dB with wrap-around; models; two sets; pre-gains.
    c.click("VolumeKeyModeRadioBtn");
    QVERIFY(choose(c, "VolumeKeyStallNumComBox", "32"));
    QVERIFY(choose(c, "VolumeKeyStepComBox", "16"));
    QVERIFY(choose(c, "VolumeKeyCyCleComBox", "使能循环"));
    // 32 levels of 16 dB give (32 - 1) * 16 = 496.
    QCOMPARE(c.child<QLabel>("VolumeKeyModeShowRangeLabel")->text(), QStringLiteral("[-496,0]"));
    QVERIFY(choose(c, "DeviceModeNumLeftMicBox", "MA-520"));
    QVERIFY(choose(c, "DeviceModeNumRightMicBox", "MB-630"));
    QVERIFY(choose(c, "DeviceModeNumLeftReceiverBox", "RA-315"));
    QVERIFY(choose(c, "DeviceModeNumRightReceiverBox", "RB-420"));
    QVERIFY(choose(c, "AlgArgCountBox", "2"));
    QVERIFY(choose(c, "LeftChannelPreGainBox", "24"));
    QVERIFY(choose(c, "RightChannelPreGainBox", "6"));
    QVERIFY(choose(c, "cbCutLowFreq", "开"));
    // No request left for the refused write or for any of the edits.
    QCOMPARE(sim.requestCount(), before);

    before = sim.requestCount();
    QVERIFY2(c.clickAndSucceed("CfgCmdWriteAllBtn"), qPrintable(c.status()));
    // The write sends all nine requests, in order.
    QCOMPARE(requestsFrom(sim, before), kWriteAll);
    // The device reported the count it now holds.
    QCOMPARE(c.window->session()->device()->paramSetCount(), 2);
    QCOMPARE(c.child<QComboBox>("exportArgCountBox")->currentText(), QStringLiteral("2"));

    // Read back: the keys are in use again, so the volume group is too.
    QVERIFY(c.clickAndSucceed("CfgCmdReadAllBtn"));
    QVERIFY(c.child<QGroupBox>("groupBox_Volume")->isEnabled());
    QCOMPARE(modelTexts(c), (QStringList{"MA-520", "MB-630", "RA-315", "RB-420"}));
    QVERIFY2(c.dialogs.isEmpty(), qPrintable(c.dialogTexts().join(" | ")));

    // What the device keeps, byte by byte.
    c.window.reset();
    QVERIFY(sim.stop());
    const QJsonObject cf = readState(statePath).value(QStringLiteral("config")).toObject();
    QCOMPARE(cf.value("volume").toString(), QStringLiteral("012010016400"));
    QCOMPARE(cf.value("pickup").toString(), QStringLiteral("fd0c0080"));
    QCOMPARE(cf.value("playback").toString(), QStringLiteral("ec07"));
    // The model block the device keeps is byte for byte the block built from the shipped tables.
    QCOMPARE(cf.value("deviceModels").toString(), hexOf(shippedModels().block()));
    QCOMPARE(cf.value("parameterSetCount").toInt(), 2);
    QCOMPARE(cf.value("audioCompensation").toString(), "180601" + QString(26, '0'));
}

void TestE2eConfig::modelCheck_data()
{
    // "n:byte" raises byte 40 of component n's table by one; "n:name=X" gives component n the
    // model name X.
    QTest::addColumn<QStringList>("change"); // component index and what to do: "0:byte", "3:name=XX-1"
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("shown");

    const QStringList all{"MA-520", "MB-630", "RA-315", "RB-420"};
    QTest::newRow("tables as shipped") << QStringList() << kSuccess << all;
    QTest::newRow("left microphone one byte off")
        << QStringList{"0:byte"} << QStringLiteral("左麦克风校验值有误!") << all;
    QTest::newRow("right microphone one byte off")
        << QStringList{"1:byte"} << QStringLiteral("右麦克风校验值有误!") << all;
    QTest::newRow("left receiver one byte off")
        << QStringList{"2:byte"} << QStringLiteral("左受话器校验值有误!") << all;
    // Both faults are found, but only the message of the later component stays in the status line.
    QTest::newRow("left microphone and right receiver off: the last stays")
        << QStringList{"0:byte", "3:byte"} << QStringLiteral("右受话器校验值有误!") << all;
    // A renamed model that the library lacks is neither selected nor checked, so its corrupted
    // table passes unnoticed and the status is still success.
    QTest::newRow("a model the library lacks: no selection, no check")
        << QStringList{"1:name=MZ-1", "1:byte"} << kSuccess << QStringList{"MA-520", "", "RA-315", "RB-420"};
    QTest::newRow("a microphone model reported for a receiver")
        << QStringList{"2:name=MA-520"} << kSuccess << QStringList{"MA-520", "MB-630", "", "RB-420"};
}

void TestE2eConfig::modelCheck()
{
    QFETCH(QStringList, change);
    QFETCH(QString, status);
    QFETCH(QStringList, shown);

    DeviceModels m = shippedModels();
    for (const QString &ch : change) {
        // For "1:name=MZ-1" the index is 1, `what` is "name=MZ-1", and the text after '=' becomes
        // the model "MZ-1"; changes are applied in list order to the same record.
        calib::Record &r = m.records[ch.section(':', 0, 0).toInt()];
        const QString what = ch.section(':', 1);
        if (what == "byte")
            r.table[40] = char(r.table.at(40) + 1);
        else
            r.model = what.section('=', 1);
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString statePath = dir.filePath(QStringLiteral("device.json"));
    QVERIFY(writeState(statePath, stateWithConfig({{"deviceModels", hexOf(m.block())}})));

    Sim sim;
    QString why;
    QVERIFY2(sim.start(statePath, {}, &why), qPrintable(why));
    Console c;
    QVERIFY(c.build(sim.path()));
    // Start-up ends with the configuration read-all; its result stays shown.
    QVERIFY(c.clickOpen());
    QVERIFY2(QTest::qWaitFor([&] { return sim.requestCount() == startupFrameCount(); }, kOpenTimeoutMs),
             qPrintable(sim.requests().join(' ')));
    QVERIFY2(c.waitStatus(status), qPrintable(c.status()));
    // After a short wait the status is compared again, so that a later message overwriting the
    // result would be caught.
    QTest::qWait(100);
    QCOMPARE(c.status(), status);
    QCOMPARE(modelTexts(c), shown);

    // "读取" checks again, with the same outcome.
    c.markStatus();
    const int before = sim.requestCount();
    c.click("CfgCmdReadAllBtn");
    QVERIFY2(c.waitStatus(status), qPrintable(c.status()));
    // The read-all must add exactly its eight requests.
    QVERIFY(QTest::qWaitFor([&] { return sim.requestCount() - before == kReadAll.size(); }, kOperationTimeoutMs));
    QTest::qWait(100);
    QCOMPARE(c.status(), status);
    QCOMPARE(modelTexts(c), shown);
    QVERIFY2(c.dialogs.isEmpty(), qPrintable(c.dialogTexts().join(" | ")));
}

void TestE2eConfig::deviceWithoutAudioCompensation()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString statePath = dir.filePath(QStringLiteral("device.json"));
    QVERIFY(writeState(statePath, stateWithConfig({{"deviceModels", hexOf(shippedModels().block())}})));

    Sim sim;
    QString why;
    // This simulator flag makes the device refuse the audio compensation commands.
    QVERIFY2(sim.start(statePath, {QStringLiteral("--old-firmware")}, &why), qPrintable(why));
    Console c;
    QVERIFY(c.build(sim.path()));
    // The audio compensation read ends the start-up and is refused; silently.
    QVERIFY2(c.open(), qPrintable(c.status()));
    // The trace shows that the last start-up read, 0x25, did reach the device even though it was
    // refused.
    QVERIFY(sim.trace().contains("0/0x25 seq"));
    // With nothing read, the left pre-gain box shows "0".
    QCOMPARE(c.child<QComboBox>("LeftChannelPreGainBox")->currentText(), QStringLiteral("0"));

    QVERIFY(choose(c, "LeftChannelPreGainBox", "12"));
    c.type(c.child<QLineEdit>("playbackArgLeftChannelDGAEdilt"), QStringLiteral("3"));
    c.type(c.child<QLineEdit>("playbackArgRightChannelDGAEdilt"), QStringLiteral("4"));
    int before = sim.requestCount();
    // The write succeeds as a whole although one of its commands is refused.
    QVERIFY2(c.clickAndSucceed("CfgCmdWriteAllBtn"), qPrintable(c.status()));
    QCOMPARE(requestsFrom(sim, before), kWriteAll);
    // The device refused the audio compensation write, yet all nine requests had gone out.
    QVERIFY(sim.trace().contains("write audio compensation: result 0x05"));

    before = sim.requestCount();
    QVERIFY2(c.clickAndSucceed("CfgCmdReadAllBtn"), qPrintable(c.status()));
    QCOMPARE(requestsFrom(sim, before), kReadAll);
    // Everything else was written and read back.
    QCOMPARE(text(c, "playbackArgLeftChannelDGAEdilt"), QStringLiteral("3"));
    QCOMPARE(text(c, "playbackArgRightChannelDGAEdilt"), QStringLiteral("4"));
    // The pre-gain chosen before the write still shows 12 after the read-all.
    QCOMPARE(c.child<QComboBox>("LeftChannelPreGainBox")->currentText(), QStringLiteral("12"));
    QVERIFY2(c.dialogs.isEmpty(), qPrintable(c.dialogTexts().join(" | ")));
    // The lamp is still green: neither refusal raised an error for the user.
    QCOMPARE(c.lamp(), QStringLiteral("border-radius:8px;background-color:green;"));
}

// QTEST_MAIN provides main(), and the moc include is needed because this Q_OBJECT class is
// declared inside the .cpp file.
QTEST_MAIN(TestE2eConfig)
#include "tst_e2e_config.moc"
