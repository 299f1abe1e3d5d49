// The console against the virtual hearing aid program: opening the port
// fills every panel with the device's state, and the control panels (volume,
// mute, listening mode, algorithm switches, parameter sets) change the device
// itself, which a fresh connection and the device's state file then show.

#include "support/simconsole.h"

#include <QRadioButton>
#include <QtTest>

using namespace e2e;

namespace {

const char *const kStageSwitches[] = {"algBypassSwitch", "algFFTSwitchBtn", "algHSSwitchBtn", "algNRSwitchBtn",
                                      "algWDRCSwitchBtn", "algEQSwitchBtn", "algNLISwitchBtn"};

// The seven switches as bits in kStageSwitches order, from the device's bytes.
int stagesOf(int a, int b)
{
    return (a & 0x03) | ((b & 0x1F) << 2);
}

QString activeParamSetButtons(const Console &c)
{
    QStringList on;
    for (int n = 1; n <= 4; ++n) {
        const QString name = QStringLiteral("AlgARGBtn_%1").arg(n);
        if (c.child<QPushButton>(name)->styleSheet() == kHighlight)
            on.append(name);
    }
    return on.join(QLatin1Char(' '));
}

QString checkedModeButton(const Console &c)
{
    QStringList on;
    for (int m = 0; m < 4; ++m) {
        const QString name = QStringLiteral("modeTypeBtn_%1").arg(m);
        if (c.child<QRadioButton>(name)->isChecked())
            on.append(name);
    }
    return on.join(QLatin1Char(' '));
}

int switchesOn(const Console &c)
{
    int bits = 0;
    for (int i = 0; i < 7; ++i) {
        if (c.switchOn(kStageSwitches[i]))
            bits |= 1 << i;
    }
    return bits;
}

int switchesEnabled(const Console &c)
{
    int bits = 0;
    for (int i = 0; i < 7; ++i) {
        if (c.child<QWidget>(kStageSwitches[i])->isEnabled())
            bits |= 1 << i;
    }
    return bits;
}

QString volumes(const Console &c)
{
    return c.child<QLabel>("ReadCurrVolumeLeftChannel")->text() + QLatin1String(" / ")
           + c.child<QLabel>("ReadCurrVolumeRightChannel")->text();
}

// Sound on per ear, as the two mute switches show it.
QString soundOn(const Console &c)
{
    return QStringLiteral("%1 %2")
        .arg(c.switchOn("VolumeMuteLeftSwithBtn") ? "on" : "off")
        .arg(c.switchOn("VolumeMuteRightSwithBtn") ? "on" : "off");
}

} // namespace

class TestE2eControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillTables(); }

    void startupFillsEveryPanel_data();
    void startupFillsEveryPanel();
    void controlsChangeTheDevice();
};

void TestE2eControls::startupFillsEveryPanel_data()
{
    QTest::addColumn<int>("channels");
    QTest::newRow("4 channels") << 4;
    // The device reports 32 as 0.
    QTest::newRow("32 channels") << 32;
}

void TestE2eControls::startupFillsEveryPanel()
{
    QFETCH(int, channels);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString statePath = dir.filePath(QStringLiteral("device.json"));
    QVERIFY(writeState(statePath, preparedState(channels)));

    Sim sim;
    QString why;
    QVERIFY2(sim.start(statePath, {}, &why), qPrintable(why));

    // Volume, mute and mode start afresh with every run of the device; another
    // program on the line moves them away from where the console's labels and
    // buttons start.
    {
        LineClient line(sim.path());
        QVERIFY(line.open());
        QCOMPARE(line.exchange(cmd::Control, control::VolumeDown, QByteArray(1, 0x01)), 0);
        QCOMPARE(line.exchange(cmd::Control, control::VolumeDown, QByteArray(1, 0x01)), 0);
        QCOMPARE(line.exchange(cmd::Control, control::VolumeUp, QByteArray(1, 0x02)), 0);
        QCOMPARE(line.exchange(cmd::Control, control::VolumeUp, QByteArray(1, 0x02)), 0);
        QCOMPARE(line.exchange(cmd::Control, control::SetMute, QByteArray(1, 0x02)), 0);
        QCOMPARE(line.exchange(cmd::Control, control::SetListeningMode, QByteArray(1, 0x02)), 0);
        line.close();
    }
    // The console must find the line to itself, not the end of that session.
    QTRY_COMPARE_WITH_TIMEOUT(sim.closesSeen(), 1, kOperationTimeoutMs);

    Console c;
    QVERIFY(c.build(sim.path()));
    QCOMPARE(c.status(), QStringLiteral("无操作"));
    QVERIFY2(c.open(), qPrintable(c.status()));
    QCOMPARE(c.deviceStatus(), QStringLiteral("已连接"));
    QCOMPARE(c.lamp(), QStringLiteral("border-radius:8px;background-color:green;"));

    // Control panels.
    QCOMPARE(volumes(c), QStringLiteral("-10 dB / -2 dB"));
    QCOMPARE(soundOn(c), QStringLiteral("on off"));
    QCOMPARE(checkedModeButton(c), QStringLiteral("modeTypeBtn_2"));
    QCOMPARE(switchesOn(c), stagesOf(Prepared::stageA, Prepared::stageB));
    // Bypass off and FFT on: every switch may be used.
    QCOMPARE(switchesEnabled(c), 0x7F);
    QCOMPARE(activeParamSetButtons(c), QStringLiteral("AlgARGBtn_%1").arg(Prepared::activeSet + 1));

    // WDRC: the rows the device runs, each with its own channel's values.
    QCOMPARE(c.child<QComboBox>("WDRCChannelCounBox")->currentText(), QString::number(channels));
    QVERIFY(!c.child<QComboBox>("WDRCChannelCounBox")->isEnabled());
    c.showTab("tab");
    QCOMPARE(c.rowsInUse().size(), channels);
    for (int k = 0; k < channels; ++k) {
        const QByteArray at = QByteArray("channel ") + QByteArray::number(k);
        QVERIFY2(c.rowsInUse().at(k)->isVisible(), at);
        QCOMPARE(c.gain(k)->currentText(), QString::number(Prepared::gain(k)));
        QCOMPARE(c.ct(k)->currentText(), QString::number(Prepared::ct(k)));
        QCOMPARE(c.mpo(k)->currentText(), QString::number(Prepared::mpo(k)));
        QCOMPARE(c.cr(k)->value(), Prepared::cr(k));
    }
    QCOMPARE(c.child<QLineEdit>("WDRCATLineEdit")->text(), QString::number(Prepared::attack));
    QCOMPARE(c.child<QLineEdit>("WDRCRTLineEdit")->text(), QString::number(Prepared::release));

    // EQ: every band from the device.
    QCOMPARE(c.eqBandCount(), 64);
    for (int b = 0; b < 64; ++b) {
        QCOMPARE(c.eqSlider(b)->value(), Prepared::eq(b));
        QCOMPARE(c.eqLabel(b), QString::number(Prepared::eq(b)));
    }

    // NR and NLI.
    QCOMPARE(c.child<QSlider>("NoiseHorizontalSlider")->value(), Prepared::nr);
    QCOMPARE(c.child<QLabel>("NoiseNumberShowLabel")->text(), QString::number(Prepared::nr));
    QCOMPARE(c.child<QLineEdit>("NRNLICalibrationLeftLineEdit")->text(), QString::number(Prepared::nliLeft));
    QCOMPARE(c.child<QLineEdit>("NRNLICalibrationRightLineEdit")->text(), QString::number(Prepared::nliRight));
    // The measured level: the room (38..70 dB SPL) trimmed by the mean of the
    // calibration values.
    bool isNumber = false;
    const int level = c.child<QLabel>("showNRNLISPLLabel")->text().toInt(&isNumber);
    QVERIFY2(isNumber, qPrintable(c.child<QLabel>("showNRNLISPLLabel")->text()));
    const int trim = (Prepared::nliLeft + Prepared::nliRight) / 2;
    QVERIFY2(level >= 38 + trim && level <= 70 + trim, qPrintable(QString::number(level)));

    // Nothing was refused or too short on the way.
    QVERIFY2(c.dialogs.isEmpty(), qPrintable(c.dialogTexts().join(QLatin1String(" | "))));
    QCOMPARE(sim.lineCount(QStringLiteral("fault:")), 0);
}

void TestE2eControls::controlsChangeTheDevice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString statePath = dir.filePath(QStringLiteral("device.json"));

    Sim sim;
    QString why;
    QVERIFY2(sim.start(statePath, {QStringLiteral("--channels"), QStringLiteral("8")}, &why), qPrintable(why));

    auto c = std::make_unique<Console>();
    QVERIFY(c->build(sim.path()));
    QVERIFY2(c->open(), qPrintable(c->status()));
    // Factory state: -6 dB on both ears, sound on, mode 0, every stage on
    // except bypass, parameter set 1 with its gain of 30 dB and NR of 0 dB.
    QCOMPARE(volumes(*c), QStringLiteral("-6 dB / -6 dB"));
    QCOMPARE(soundOn(*c), QStringLiteral("on on"));
    QCOMPARE(checkedModeButton(*c), QStringLiteral("modeTypeBtn_0"));
    QCOMPARE(switchesOn(*c), 0x7E);
    QCOMPARE(activeParamSetButtons(*c), QStringLiteral("AlgARGBtn_1"));
    QCOMPARE(c->gain(0)->currentText(), QStringLiteral("30"));

    // Volume: the left ear alone is selected at start.
    QVERIFY(c->clickAndSucceed("VolumeAdd"));
    QCOMPARE(volumes(*c), QStringLiteral("-4 dB / -6 dB"));
    c->click("channelRightCtrlBtn");
    QVERIFY(c->child<QCheckBox>("channelRightCtrlBtn")->isChecked());
    QVERIFY(c->clickAndSucceed("VolumeAdd"));
    QVERIFY(c->clickAndSucceed("VolumeAdd"));
    QCOMPARE(volumes(*c), QStringLiteral("0 dB / -2 dB"));
    // The left ear is at the top: the device refuses the step for both ears.
    c->markStatus();
    c->click("VolumeAdd");
    QVERIFY(c->waitStatus(QStringLiteral("返回码：F0 在本次调节之前已经达到最大值")));
    QCOMPARE(c->child<QLabel>("errorMsgShowLabel")->styleSheet(), QStringLiteral("color:red;"));
    // ... and leaves the right ear where it was: one step down from there.
    QVERIFY(c->clickAndSucceed("VolumeLessen"));
    QCOMPARE(volumes(*c), QStringLiteral("-2 dB / -4 dB"));
    c->click("channelLeftCtrlBtn");
    QVERIFY(!c->child<QCheckBox>("channelLeftCtrlBtn")->isChecked());
    QVERIFY(c->clickAndSucceed("VolumeLessen"));
    QCOMPARE(volumes(*c), QStringLiteral("-2 dB / -6 dB"));

    // Mute the left ear.
    QVERIFY(c->clickAndSucceed("VolumeMuteLeftSwithBtn"));
    QCOMPARE(soundOn(*c), QStringLiteral("off on"));

    // Listening mode 1.
    QVERIFY(c->clickAndSucceed("modeTypeBtn_1"));
    QCOMPARE(checkedModeButton(*c), QStringLiteral("modeTypeBtn_1"));

    // EQ stage off.
    QVERIFY(c->clickAndSucceed("algEQSwitchBtn"));
    QCOMPARE(switchesOn(*c), 0x7E & ~(1 << 5));

    // Bypass on: every other switch is locked, and the device stops measuring
    // the noise level, which the NLI read shows.
    QVERIFY(c->clickAndSucceed("algBypassSwitch"));
    QCOMPARE(switchesOn(*c), (0x7E & ~(1 << 5)) | 1);
    QCOMPARE(switchesEnabled(*c), 1);
    auto *level = c->child<QLabel>("showNRNLISPLLabel");
    level->clear();
    QVERIFY(c->clickAndSucceed("NRNLIDataReadBtn"));
    QCOMPARE(level->text(), QStringLiteral("0"));
    QVERIFY(c->clickAndSucceed("algBypassSwitch"));
    QCOMPARE(switchesOn(*c), 0x7E & ~(1 << 5));
    QCOMPARE(switchesEnabled(*c), 0x7F);
    QVERIFY(c->clickAndSucceed("NRNLIDataReadBtn"));
    QVERIFY2(level->text().toInt() >= 38, qPrintable(level->text()));

    // Parameter set 2: every algorithm panel reloads from that set, and since
    // EQ is off the user is reminded of the switches.
    c->dialogs.clear();
    QVERIFY(c->clickAndSucceed("AlgARGBtn_2"));
    QCOMPARE(activeParamSetButtons(*c), QStringLiteral("AlgARGBtn_2"));
    for (int k = 0; k < 8; ++k)
        QCOMPARE(c->gain(k)->currentText(), QStringLiteral("26"));
    QCOMPARE(c->child<QSlider>("NoiseHorizontalSlider")->value(), -6);
    QCOMPARE(c->dialogTexts(), QStringList{QStringLiteral("请使FFT 、WDRC、EQ、NR开关\n处于打开状态")});

    // The device kept all of it: a fresh window on a new connection shows it.
    QVERIFY(c->clickClose());
    QTRY_COMPARE_WITH_TIMEOUT(c->deviceStatus(), QStringLiteral("未连接"), kOperationTimeoutMs);
    QCOMPARE(c->status(), QStringLiteral("无操作"));
    QTRY_COMPARE_WITH_TIMEOUT(sim.closesSeen(), 1, kOperationTimeoutMs);
    c = std::make_unique<Console>();
    QVERIFY(c->build(sim.path()));
    QVERIFY2(c->open(), qPrintable(c->status()));
    QCOMPARE(volumes(*c), QStringLiteral("-2 dB / -6 dB"));
    QCOMPARE(soundOn(*c), QStringLiteral("off on"));
    QCOMPARE(checkedModeButton(*c), QStringLiteral("modeTypeBtn_1"));
    QCOMPARE(switchesOn(*c), 0x7E & ~(1 << 5));
    QCOMPARE(activeParamSetButtons(*c), QStringLiteral("AlgARGBtn_2"));
    QCOMPARE(c->gain(7)->currentText(), QStringLiteral("26"));
    QCOMPARE(c->child<QSlider>("NoiseHorizontalSlider")->value(), -6);

    // What the device keeps over a power cycle is in its state file.
    c.reset();
    QVERIFY(sim.stop());
    const QJsonObject state = readState(statePath);
    const QJsonObject control = state.value(QStringLiteral("control")).toObject();
    QCOMPARE(control.value(QStringLiteral("parameterSet")).toInt(-1), 1);
    QCOMPARE(control.value(QStringLiteral("stageA")).toInt(-1), 0x02);
    QCOMPARE(control.value(QStringLiteral("stageB")).toInt(-1), 0x1F & ~0x08);
    QCOMPARE(sim.lineCount(QStringLiteral("fault:")), 0);
}

QTEST_MAIN(TestE2eControls)
#include "tst_e2e_controls.moc"
