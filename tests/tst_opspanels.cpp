// The device-operation panels driven through the real window: clicks and key
// presses on its widgets, frames over a pseudo-terminal to a scripted device,
// and the window's labels, switches and status texts after the answers.

#include "support/windowtest.h"

#include "core/filekinds.h"
#include "link/commands.h"
#include "link/resulttexts.h"
#include "link/serialwork.h"
#include "support/ptypeer.h"
#include "widgets/switchbutton.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {

// Packs group and subcommand into one int key for the script hashes; for example, group 1 with
// subcommand 0x15 gives 0x115.
int key(uchar cmd, uchar subCmd)
{
    return (cmd << 8) | subCmd;
}

// Turns spaced hex such as "FD FC" into the bytes 0xFD 0xFC for the scripted answers.
QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// "1/13:02": group, subcommand in hex, payload as spaced hex.
QString describe(const PtyPeer::Request &r)
{
    // The subcommand is padded to two lowercase hex digits, and the payload comes from toHex(' '),
    // which writes lowercase pairs, so expected frames read like "1/15:fe e1". A frame without
    // payload ends in a bare colon, as in "1/03:".
    return QStringLiteral("%1/%2:%3")
        .arg(r.cmd)
        .arg(r.subCmd, 2, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(r.payload.toHex(' ')));
}

// Both arrays list the seven stages in Stage order, with each switch and its companion label at
// the same index. The tests expect each label to be enabled together with its switch.
const char *const kStageSwitches[] = {"algBypassSwitch", "algFFTSwitchBtn", "algHSSwitchBtn", "algNRSwitchBtn",
                                      "algWDRCSwitchBtn", "algEQSwitchBtn", "algNLISwitchBtn"};
const char *const kStageLabels[] = {"label_2",          "algFFTModeLabel", "algHSDescLabel", "algNRDescLabel",
                                    "algWDRCDescLabel", "algEQDescLabel",  "algNliDescLabel"};
// Bits of the expected switch states below, in the order of kStageSwitches.
enum : int { Bypass = 1, FFT = 2, HS = 4, NR = 8, WDRC = 16, EQ = 32, NLI = 64, AllStages = 127 };

using guitest::kNoPort;
// The style sheet a selected parameter-set button carries; every other button has an empty one.
const QString kHighlight = QStringLiteral("color:white;background:#3790FA;border-radius: 6px;");
// The dialog text shown when a parameter set is chosen while one of FFT, WDRC, EQ or NR is off.
const QString kReminder = QStringLiteral("请使FFT 、WDRC、EQ、NR开关\n处于打开状态");

} // namespace

// Each test builds a fresh window on the slave end of one pseudo-terminal; the scripted device
// answers on the other end from the hashes below. Most tests open the port, reset the request log,
// act on a widget, and then compare both the frames sent and the widgets afterwards.
class TestOpsPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void volumeStep_data();
    void volumeStep();
    void volumeStepRefused_data();
    void volumeStepRefused();
    void volumeStepWithoutPort();

    void muteSwitch_data();
    void muteSwitch();
    void muteReadBackSendsNothing();
    void muteWithoutPortRestoresSwitch();

    void modeChangeAndReadBack();
    void modeWithoutPortRestoresRemembered();
    void modeDisplay_data();
    void modeDisplay();

    void switchDisplay_data();
    void switchDisplay();
    void switchFlip_data();
    void switchFlip();
    void switchReadBackWins();
    void disabledSwitchIgnoresClicks();
    void switchWithoutPortRestores();

    void paramSetSelect_data();
    void paramSetSelect();
    void paramSetHighlight_data();
    void paramSetHighlight();
    void paramSetWithoutPort();

    void passwordOperation_data();
    void passwordOperation();
    void passwordRefused_data();
    void passwordRefused();
    void passwordFieldRules_data();
    void passwordFieldRules();
    void permissionShowsLevelAtAnswer();
    void permissionUnchangedOnFailure();
    void passwordsNeverLogged();
    void resultLabelsCleared_data();
    void resultLabelsCleared();

    void pureTone_data();
    void pureTone();
    void pureToneFieldRules_data();
    void pureToneFieldRules();
    void pureToneDeviceError();
    void pureToneWithoutPort();

private:
    // Forwarded to the fixture, once for string literals and once for QString names built at run
    // time, such as AlgARGBtn_%1.
    template <class T>
    T *child(const char *name) const
    {
        return m_fx->child<T>(name);
    }
    template <class T>
    T *child(const QString &name) const
    {
        return m_fx->child<T>(name);
    }
    QString status() const { return m_fx->status(); }
    QString permissionShown() const { return m_fx->permission(); }
    QStringList sent() const;
    QStringList dialogTexts() const { return m_fx->dialogTexts(); }
    // The worker's frame counter. A value unchanged across a click shows that the click started no
    // frame, which the without-port, refused and disabled-switch tests rely on.
    quint16 sequence() const { return m_fx->window->worker()->sequenceCounter(); }

    bool openPort();
    bool closePort();
    void click(QWidget *w) { guitest::click(w); }
    void type(const char *field, const QString &text) { guitest::type(child<QLineEdit>(field), text); }
    // Level, frequency, period, beep time, count.
    void fillTone(const QStringList &values);
    // Clears the status text, so that a following "操作成功" belongs to
    // what the test does next.
    void markStatus() { m_fx->markStatus(); }
    // The stage switches (or their labels) that are checked or enabled, a
    // bit each in kStageSwitches order.
    int stages(const char *const (&names)[7], bool (QWidget::*property)() const) const;
    int checkedStages() const;
    int enabledStages() const { return stages(kStageSwitches, &QWidget::isEnabled); }
    int enabledStageLabels() const { return stages(kStageLabels, &QWidget::isEnabled); }

    // Parented to the test object and kept across all tests, so every window is built on the same
    // slave path.
    PtyPeer *m_peer = nullptr;
    // Rebuilt in init and destroyed in cleanup, so every test starts from an unopened window in
    // its initial state.
    std::unique_ptr<guitest::WindowFixture<>> m_fx;
    // The scripted device: data after the result code of each read, result
    // codes other than 0, and commands whose answer is held back.
    QHash<int, QByteArray> m_data;
    QHash<int, uchar> m_results;
    QSet<int> m_hold;
    // Requests for held commands, in arrival order, waiting for the test to write their answer.
    QList<PtyPeer::Request> m_held;
};

void TestOpsPanels::initTestCase()
{
    // These fill tables once, before any window exists.
    fillResultTexts();
    fillFileKindNames();
    m_peer = new PtyPeer(this);
    QVERIFY(m_peer->isValid());
    // Called for each request the window sends. A held command is recorded and answered with an
    // empty array, so no answer reaches the window until the test writes one. Otherwise the
    // scripted result code is used, 0 by default, and only a zero result carries data.
    m_peer->setResponder([this](const PtyPeer::Request &r) {
        const int k = key(r.cmd, r.subCmd);
        if (m_hold.contains(k)) {
            m_held.append(r);
            return QByteArray();
        }
        const uchar result = m_results.value(k, 0);
        // Data for a successful answer comes from m_data, or else from PtyPeer::layoutData for
        // that request.
        return PtyPeer::answer(r, result, result == 0 ? m_data.value(k, PtyPeer::layoutData(r)) : QByteArray());
    });
}

void TestOpsPanels::init()
{
    // Script state is cleared before each test, so a result or hold set by one test does not reach
    // the next.
    m_results.clear();
    m_hold.clear();
    m_held.clear();
    m_data.clear();
    // Start-up answers: FD FC shows -3 dB and -4 dB; mute 03 has both ears muted, so both switches
    // are off; the mode is 0; switch bytes 02 0E mean FFT plus NR, WDRC and EQ; and set 0
    // highlights AlgARGBtn_1.
    m_data[key(cmd::Control, control::ReadVolume)] = hex("FD FC");
    m_data[key(cmd::Control, control::ReadMute)] = hex("03");
    m_data[key(cmd::Control, control::ReadListeningMode)] = hex("00");
    m_data[key(cmd::Control, control::ReadAlgSwitches)] = hex("02 0E");
    m_data[key(cmd::Control, control::ReadParamSet)] = hex("00");
    m_data[key(cmd::Algorithm, algo::ReadChannelCount)] = hex("04");
    // Volume by keys; every other read gets zero bytes of its length.
    m_data[key(cmd::Config, cfg::ReadVolumeOperation)] = hex("01");
    // Drops requests left over from the previous test before the new window is built.
    m_peer->clearRequests();

    m_fx = std::make_unique<guitest::WindowFixture<>>();
    // Tests that never call openPort run against this window with its port closed.
    QVERIFY(m_fx->build(m_peer->slavePath()));
}

void TestOpsPanels::cleanup()
{
    // Destroying the fixture tears down the window before the next init builds another.
    m_fx.reset();
}

void TestOpsPanels::cleanupTestCase() {}

QStringList TestOpsPanels::sent() const
{
    QStringList out;
    // Every request the peer has received since its log was last cleared, formatted by describe.
    for (const PtyPeer::Request &r : m_peer->requests())
        out << describe(r);
    return out;
}

bool TestOpsPanels::openPort()
{
    // The start-up reads run to their end before the test goes on.
    if (!m_fx->pressOpen(m_peer->slavePath()) || !m_fx->waitStatus(guitest::kSuccess))
        return false;
    // Dropping the start-up frames leaves sent() with only what the test itself causes.
    m_peer->clearRequests();
    // The algorithm panels may complain about the scripted device's WDRC
    // and EQ values; that is theirs to test.
    m_fx->dialogs.clear();
    return true;
}

bool TestOpsPanels::closePort()
{
    click(child<QPushButton>("SerialPortCloseBtn"));
    // Waits up to five seconds for the window to report the port closed, instead of assuming the
    // click closes it at once.
    return QTest::qWaitFor([this] { return !m_fx->window->isPortOpen(); }, 5000);
}

void TestOpsPanels::fillTone(const QStringList &values)
{
    // The five tone fields, in the order fillTone takes its values; values.value(i) gives an empty
    // string for a missing entry.
    const char *fields[] = {"soundPresLE", "soundFrequencyLE", "soundCycleLE", "soundContinueLE", "soundNumsLE"};
    for (int i = 0; i < 5; ++i)
        type(fields[i], values.value(i));
}

int TestOpsPanels::stages(const char *const (&names)[7], bool (QWidget::*property)() const) const
{
    // Collects the named widgets in order and lets guitest::bits test each one with the given
    // member function, such as QWidget::isEnabled.
    QList<QWidget *> widgets;
    for (const char *name : names)
        widgets.append(child<QWidget>(name));
    return guitest::bits(widgets, [property](const QWidget *w) { return (w->*property)(); });
}

int TestOpsPanels::checkedStages() const
{
    QList<QWidget *> switches;
    for (const char *name : kStageSwitches)
        switches.append(child<SwitchButton>(name));
    // Every stage switch is fetched as a SwitchButton, so the cast holds. isChecked belongs to
    // SwitchButton, not QWidget, which is why stages() cannot be used here.
    return guitest::bits(switches, [](const QWidget *w) { return static_cast<const SwitchButton *>(w)->isChecked(); });
}

// ---- volume ------------------------------------------------------------------

void TestOpsPanels::volumeStep_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("boxClicks");
    QTest::addColumn<QString>("expectedStep");
    QTest::addColumn<bool>("leftChecked");
    QTest::addColumn<QByteArray>("volumes");
    QTest::addColumn<QString>("leftText");
    QTest::addColumn<QString>("rightText");
    // Left is checked at start, so a step with no box clicks goes to left only. Subcommand 00
    // raises and 01 lowers, and the payload is the channel mask: 01 left, 02 right, 03 both.
    QTest::newRow("up, left at start") << "VolumeAdd" << QStringList() << "1/00:01" << true << hex("FA 00")
                                       << "-6 dB" << "0 dB";
    // Clicking right then left leaves only right checked, which gives mask 02; the read-back 80 7F
    // shows the signed extremes -128 and 127.
    QTest::newRow("up, right only") << "VolumeAdd" << QStringList{"channelRightCtrlBtn", "channelLeftCtrlBtn"}
                                    << "1/00:02" << false << hex("80 7F") << "-128 dB" << "127 dB";
    QTest::newRow("down, both") << "VolumeLessen" << QStringList{"channelRightCtrlBtn"} << "1/01:03" << true
                                << hex("F4 F3") << "-12 dB" << "-13 dB";
    // Unchecking the only checked box checks left again, so the step still goes to left alone. In
    // the last row, right is unchecked while it is alone, after left was cleared, and left comes
    // back the same way.
    QTest::newRow("unchecking the only box re-checks left")
        << "VolumeLessen" << QStringList{"channelLeftCtrlBtn"} << "1/01:01" << true << hex("00 FF") << "0 dB"
        << "-1 dB";
    QTest::newRow("unchecking right when alone re-checks left")
        << "VolumeAdd" << QStringList{"channelRightCtrlBtn", "channelLeftCtrlBtn", "channelRightCtrlBtn"}
        << "1/00:01" << true << hex("01 02") << "1 dB" << "2 dB";
}

void TestOpsPanels::volumeStep()
{
    QFETCH(QString, button);
    QFETCH(QStringList, boxClicks);
    QFETCH(QString, expectedStep);
    QFETCH(bool, leftChecked);
    QFETCH(QByteArray, volumes);
    QFETCH(QString, leftText);
    QFETCH(QString, rightText);

    QVERIFY(openPort());
    // These come from init's start-up answer FD FC.
    QCOMPARE(child<QLabel>("ReadCurrVolumeLeftChannel")->text(), QStringLiteral("-3 dB"));
    QCOMPARE(child<QLabel>("ReadCurrVolumeRightChannel")->text(), QStringLiteral("-4 dB"));
    for (const QString &box : boxClicks)
        click(child<QCheckBox>(box));
    QCOMPARE(child<QCheckBox>("channelLeftCtrlBtn")->isChecked(), leftChecked);
    QVERIFY(child<QCheckBox>("channelLeftCtrlBtn")->isChecked() || child<QCheckBox>("channelRightCtrlBtn")->isChecked());

    // The read-back after the step will answer with the row's volumes.
    m_data[key(cmd::Control, control::ReadVolume)] = volumes;
    markStatus();
    click(child<QPushButton>(button));
    QTRY_COMPARE(status(), QStringLiteral("操作成功"));
    // Exactly two frames: the step, then a volume read with no payload whose answer sets both
    // labels.
    QCOMPARE(sent(), (QStringList{expectedStep, "1/03:"}));
    QCOMPARE(child<QLabel>("ReadCurrVolumeLeftChannel")->text(), leftText);
    QCOMPARE(child<QLabel>("ReadCurrVolumeRightChannel")->text(), rightText);
}

void TestOpsPanels::volumeStepRefused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("subCmd");
    QTest::addColumn<QString>("message");
    QTest::newRow("at the maximum") << "VolumeAdd" << int(control::VolumeUp)
                                    << "返回码：F0 在本次调节之前已经达到最大值";
    QTest::newRow("at the minimum") << "VolumeLessen" << int(control::VolumeDown)
                                    << "返回码：F0 在本次调节之前已经达到最小值";
}

void TestOpsPanels::volumeStepRefused()
{
    QFETCH(QString, button);
    QFETCH(int, subCmd);
    QFETCH(QString, message);
    QVERIFY(openPort());
    // F0 on the step is reported with a text that depends on the direction: at the maximum for up,
    // at the minimum for down.
    m_results[key(cmd::Control, uchar(subCmd))] = cmd::result::SpecificF0;
    // A read-back would show 0 dB; the labels keeping -3 dB and -4 dB show that none ran.
    m_data[key(cmd::Control, control::ReadVolume)] = hex("00 00");
    click(child<QPushButton>(button));
    QTRY_COMPARE(status(), message);
    // The read-back queued behind the refused step is dropped.
    QCOMPARE(m_fx->window->worker()->queuedCount(), 0);
    // Only the refused step went out.
    QCOMPARE(sent().size(), 1);
    QCOMPARE(child<QLabel>("ReadCurrVolumeLeftChannel")->text(), QStringLiteral("-3 dB"));
    QCOMPARE(child<QLabel>("ReadCurrVolumeRightChannel")->text(), QStringLiteral("-4 dB"));
}

void TestOpsPanels::volumeStepWithoutPort()
{
    const quint16 before = sequence();
    click(child<QPushButton>("VolumeAdd"));
    // The worker refuses with its own box; no read-back is attempted, which
    // would have shown it twice.
    QTRY_COMPARE(dialogTexts(), QStringList{kNoPort});
    QCOMPARE(m_fx->dialogs.first().title, QStringLiteral("提示"));
    QCOMPARE(sequence(), before);
    // Without a port no start-up read has run, so the label keeps its initial -6 dB.
    QCOMPARE(child<QLabel>("ReadCurrVolumeLeftChannel")->text(), QStringLiteral("-6 dB"));
}

// ---- mute --------------------------------------------------------------------

void TestOpsPanels::muteSwitch_data()
{
    QTest::addColumn<QByteArray>("reported");
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<QString>("expectedSet");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("leftOn");
    QTest::addColumn<bool>("rightOn");
    // The set payload is the mute mask after the click. With both muted (03), turning left on
    // leaves only right muted, 02; the next row unmutes right, taking 02 to 00.
    QTest::newRow("both muted, left on") << hex("03") << "VolumeMuteLeftSwithBtn" << "1/04:02" << hex("02") << true
                                         << false;
    QTest::newRow("right muted, right on") << hex("02") << "VolumeMuteRightSwithBtn" << "1/04:00" << hex("00")
                                           << true << true;
    QTest::newRow("none muted, left off") << hex("00") << "VolumeMuteLeftSwithBtn" << "1/04:01" << hex("01")
                                          << false << true;
    QTest::newRow("left muted, right off") << hex("01") << "VolumeMuteRightSwithBtn" << "1/04:03" << hex("03")
                                           << false << false;
    // The read-back answer 03 keeps both ears muted although left was turned on, so both switches
    // end off.
    QTest::newRow("the answer wins over the request")
        << hex("03") << "VolumeMuteLeftSwithBtn" << "1/04:02" << hex("03") << false << false;
}

void TestOpsPanels::muteSwitch()
{
    QFETCH(QByteArray, reported);
    QFETCH(QString, switchName);
    QFETCH(QString, expectedSet);
    QFETCH(QByteArray, answer);
    QFETCH(bool, leftOn);
    QFETCH(bool, rightOn);
    m_data[key(cmd::Control, control::ReadMute)] = reported;
    QVERIFY(openPort());
    // From here on the mute read answers with the row's answer instead of the start-up report.
    m_data[key(cmd::Control, control::ReadMute)] = answer;
    markStatus();
    click(child<SwitchButton>(switchName));
    QTRY_COMPARE(status(), QStringLiteral("操作成功"));
    // The set is followed by a mute read, subcommand 05, with no payload.
    QCOMPARE(sent(), (QStringList{expectedSet, "1/05:"}));
    QCOMPARE(child<SwitchButton>("VolumeMuteLeftSwithBtn")->isChecked(), leftOn);
    QCOMPARE(child<SwitchButton>("VolumeMuteRightSwithBtn")->isChecked(), rightOn);
}

void TestOpsPanels::muteReadBackSendsNothing()
{
    m_data[key(cmd::Control, control::ReadMute)] = hex("01");
    // The spies count checkedChanged on both switches while the start-up report is shown.
    QSignalSpy leftSpy(child<SwitchButton>("VolumeMuteLeftSwithBtn"), &SwitchButton::checkedChanged);
    QSignalSpy rightSpy(child<SwitchButton>("VolumeMuteRightSwithBtn"), &SwitchButton::checkedChanged);
    // Left is turned on by hand first, so the report 01, left muted, has to change it.
    child<SwitchButton>("VolumeMuteLeftSwithBtn")->setChecked(true);
    QVERIFY(openPort());
    QVERIFY(!child<SwitchButton>("VolumeMuteLeftSwithBtn")->isChecked());
    QVERIFY(child<SwitchButton>("VolumeMuteRightSwithBtn")->isChecked());
    // Showing the report changes the switches without a single checkedChanged, so no set command
    // is queued and nothing is sent.
    QCOMPARE(leftSpy.count() + rightSpy.count(), 0);
    QCOMPARE(m_fx->window->worker()->queuedCount(), 0);
    QVERIFY(sent().isEmpty());
}

void TestOpsPanels::muteWithoutPortRestoresSwitch()
{
    QVERIFY(openPort()); // both reported muted
    QVERIFY(closePort());
    const quint16 before = sequence();
    // Turning right on without a port brings up the no-port box before the click returns and puts
    // the switch back off. Both switches keep the muted state from the report.
    click(child<SwitchButton>("VolumeMuteRightSwithBtn"));
    QCOMPARE(dialogTexts(), QStringList{kNoPort});
    QCOMPARE(m_fx->dialogs.first().title, QStringLiteral("提示"));
    QVERIFY(!child<SwitchButton>("VolumeMuteRightSwithBtn")->isChecked());
    QVERIFY(!child<SwitchButton>("VolumeMuteLeftSwithBtn")->isChecked());
    QCOMPARE(sequence(), before);
}

// ---- listening mode ------------------------------------------------------------

void TestOpsPanels::modeChangeAndReadBack()
{
    QVERIFY(openPort());
    // The read-back after the change will report mode 1, not the requested 2.
    m_data[key(cmd::Control, control::ReadListeningMode)] = hex("01");
    markStatus();
    click(child<QRadioButton>("modeTypeBtn_2"));
    QTRY_COMPARE(status(), QStringLiteral("操作成功"));
    // Subcommand 13 carries the requested mode, and 14 reads the mode back.
    QCOMPARE(sent(), (QStringList{"1/13:02", "1/14:"}));
    // The device's answer decides which button is shown.
    QVERIFY(child<QRadioButton>("modeTypeBtn_1")->isChecked());
    QVERIFY(!child<QRadioButton>("modeTypeBtn_2")->isChecked());

    // Without a port the last accepted change comes back, not the answer.
    QVERIFY(closePort());
    click(child<QRadioButton>("modeTypeBtn_0"));
    QCOMPARE(dialogTexts(), QStringList{kNoPort});
    QVERIFY(child<QRadioButton>("modeTypeBtn_2")->isChecked());
    QVERIFY(!child<QRadioButton>("modeTypeBtn_0")->isChecked());
    // The refused click sent nothing beyond the two earlier frames.
    QCOMPARE(sent().size(), 2);
}

void TestOpsPanels::modeWithoutPortRestoresRemembered()
{
    const quint16 before = sequence();
    click(child<QRadioButton>("modeTypeBtn_1"));
    QCOMPARE(dialogTexts(), QStringList{kNoPort});
    QCOMPARE(m_fx->dialogs.first().title, QStringLiteral("提示"));
    // With no change ever accepted, the remembered mode is 0, the button checked from the start.
    QVERIFY(child<QRadioButton>("modeTypeBtn_0")->isChecked());
    QVERIFY(!child<QRadioButton>("modeTypeBtn_1")->isChecked());
    QCOMPARE(sequence(), before);
}

void TestOpsPanels::modeDisplay_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("checked");
    QTest::newRow("0") << hex("00") << "modeTypeBtn_0";
    QTest::newRow("1") << hex("01") << "modeTypeBtn_1";
    QTest::newRow("2") << hex("02") << "modeTypeBtn_2";
    // Mode 3's button is hidden yet still checked when reported. 07 has no button, so button 0
    // stays checked from the initial state.
    QTest::newRow("3, hidden button") << hex("03") << "modeTypeBtn_3";
    QTest::newRow("unknown mode changes nothing") << hex("07") << "modeTypeBtn_0";
}

void TestOpsPanels::modeDisplay()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, checked);
    // Button 3 is hidden before the port opens.
    QVERIFY(!child<QRadioButton>("modeTypeBtn_3")->isVisible());
    m_data[key(cmd::Control, control::ReadListeningMode)] = answer;
    QVERIFY(openPort());
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("modeTypeBtn_%1").arg(i);
        QCOMPARE(child<QRadioButton>(name)->isChecked(), name == checked);
    }
    QVERIFY(sent().isEmpty()); // showing the answer sends no mode command
}

// ---- algorithm switches ----------------------------------------------------------

void TestOpsPanels::switchDisplay_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("enabled");
    QTest::newRow("bypass on") << hex("01 00") << int(Bypass) << int(Bypass);
    QTest::newRow("FFT on") << hex("02 00") << int(FFT) << int(AllStages);
    // With neither bypass nor FFT on, only bypass, FFT and HS stay usable.
    QTest::newRow("all off") << hex("00 00") << 0 << (Bypass | FFT | HS);
    QTest::newRow("B=1F with FFT") << hex("02 1F") << (FFT | HS | NR | WDRC | EQ | NLI) << int(AllStages);
    QTest::newRow("B=1F without FFT") << hex("00 1F") << (HS | NR | WDRC | EQ | NLI) << (Bypass | FFT | HS);
    QTest::newRow("bypass and FFT both") << hex("03 00") << (Bypass | FFT) << int(Bypass);
    // FC E0 has none of the stage bits: bits 0 and 1 of A and bits 0 to 4 of B are clear, so
    // nothing is checked.
    QTest::newRow("foreign bits ignored") << hex("FC E0") << 0 << (Bypass | FFT | HS);
}

void TestOpsPanels::switchDisplay()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, checked);
    QFETCH(int, enabled);
    // Before the report nothing is checked and every switch is enabled.
    QCOMPARE(checkedStages(), 0);
    QCOMPARE(enabledStages(), int(AllStages));
    m_data[key(cmd::Control, control::ReadAlgSwitches)] = answer;
    QVERIFY(openPort());
    QCOMPARE(checkedStages(), checked);
    QCOMPARE(enabledStages(), enabled);
    // Each companion label follows its switch's enabled state.
    QCOMPARE(enabledStageLabels(), enabled);
    QVERIFY(sent().isEmpty()); // no 1/0x15 echoes the report
}

void TestOpsPanels::switchFlip_data()
{
    QTest::addColumn<QByteArray>("reported");
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<QString>("expectedWrite");
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("enabled");
    // The write is the whole two-byte state after the flip, in describe's lowercase form; for NR
    // from 02 00 it is 02 02.
    QTest::newRow("NR on") << hex("02 00") << "algNRSwitchBtn" << "1/15:02 02" << (FFT | NR) << int(AllStages);
    QTest::newRow("bypass on from FFT and WDRC")
        << hex("02 04") << "algBypassSwitch" << "1/15:03 04" << (Bypass | FFT | WDRC) << int(Bypass);
    QTest::newRow("bypass off") << hex("01 00") << "algBypassSwitch" << "1/15:00 00" << 0 << (Bypass | FFT | HS);
    QTest::newRow("FFT on") << hex("00 00") << "algFFTSwitchBtn" << "1/15:02 00" << int(FFT) << int(AllStages);
    // FFT off clears bit 1 and disables NR, WDRC, EQ and NLI; NR, WDRC and EQ stay checked while
    // disabled.
    QTest::newRow("FFT off disables four") << hex("02 0E") << "algFFTSwitchBtn" << "1/15:00 0e"
                                           << (NR | WDRC | EQ) << (Bypass | FFT | HS);
    // FE E0 carries bits that no stage uses. The write keeps them and sets only HS, bit 0 of B,
    // which gives fe e1.
    QTest::newRow("HS keeps foreign bits") << hex("FE E0") << "algHSSwitchBtn" << "1/15:fe e1" << (FFT | HS)
                                           << int(AllStages);
    QTest::newRow("NLI off") << hex("02 1F") << "algNLISwitchBtn" << "1/15:02 0f" << (FFT | HS | NR | WDRC | EQ)
                             << int(AllStages);
}

void TestOpsPanels::switchFlip()
{
    QFETCH(QByteArray, reported);
    QFETCH(QString, switchName);
    QFETCH(QString, expectedWrite);
    QFETCH(int, checked);
    QFETCH(int, enabled);
    m_data[key(cmd::Control, control::ReadAlgSwitches)] = reported;
    QVERIFY(openPort());
    // The device refuses the write, so the read-back is dropped and what
    // remains on screen is the window's own update after sending.
    m_results[key(cmd::Control, control::SetAlgSwitches)] = cmd::result::NoPermission;
    click(child<SwitchButton>(switchName));
    QTRY_COMPARE(status(), QStringLiteral("返回码：07 无相应权限"));
    // Only the write was sent, and no read-back waits in the queue.
    QCOMPARE(sent(), QStringList{expectedWrite});
    QCOMPARE(m_fx->window->worker()->queuedCount(), 0);
    QCOMPARE(checkedStages(), checked);
    QCOMPARE(enabledStages(), enabled);
    QCOMPARE(enabledStageLabels(), enabled);
}

void TestOpsPanels::switchReadBackWins()
{
    m_data[key(cmd::Control, control::ReadAlgSwitches)] = hex("02 00");
    QVERIFY(openPort());
    // The read-back after the NR write will answer bypass on with WDRC, unlike what was written.
    m_data[key(cmd::Control, control::ReadAlgSwitches)] = hex("01 04");
    markStatus();
    click(child<SwitchButton>("algNRSwitchBtn"));
    QTRY_COMPARE(status(), QStringLiteral("操作成功"));
    // The write 02 02 turns NR on. The screen then shows the read-back 01 04: bypass and WDRC
    // checked, and only bypass usable.
    QCOMPARE(sent(), (QStringList{"1/15:02 02", "1/16:"}));
    QCOMPARE(checkedStages(), Bypass | WDRC);
    QCOMPARE(enabledStages(), int(Bypass));

    // The bytes kept are the answer's: the next flip starts from them.
    markStatus();
    m_peer->clearRequests();
    click(child<SwitchButton>("algBypassSwitch"));
    QTRY_COMPARE(status(), QStringLiteral("操作成功"));
    // Had the written 02 02 been kept, switching bypass off would send 02 02 unchanged. Clearing
    // bit 0 of the answer's 01 04 gives 00 04 instead.
    QCOMPARE(sent().value(0), QStringLiteral("1/15:00 04"));
}

void TestOpsPanels::disabledSwitchIgnoresClicks()
{
    m_data[key(cmd::Control, control::ReadAlgSwitches)] = hex("01 00");
    QVERIFY(openPort());
    const quint16 before = sequence();
    // Bypass on leaves FFT and WDRC disabled, so these clicks start no frame and change no switch.
    click(child<SwitchButton>("algFFTSwitchBtn"));
    click(child<SwitchButton>("algWDRCSwitchBtn"));
    QCOMPARE(sequence(), before);
    QCOMPARE(checkedStages(), int(Bypass));
}

void TestOpsPanels::switchWithoutPortRestores()
{
    QVERIFY(openPort()); // FFT, NR, WDRC, EQ on
    QVERIFY(closePort());
    const quint16 before = sequence();
    click(child<SwitchButton>("algHSSwitchBtn"));
    click(child<SwitchButton>("algEQSwitchBtn"));
    // Each of the two refused clicks brings its own no-port box.
    QCOMPARE(dialogTexts(), (QStringList{kNoPort, kNoPort}));
    QCOMPARE(m_fx->dialogs.first().title, QStringLiteral("提示"));
    // Both switches return to the states the start-up report gave.
    QCOMPARE(checkedStages(), FFT | NR | WDRC | EQ);
    QCOMPARE(sequence(), before);
}

// ---- parameter sets ---------------------------------------------------------------

void TestOpsPanels::paramSetSelect_data()
{
    QTest::addColumn<QByteArray>("stages");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("reminder");
    // 0E in B turns on NR, WDRC and EQ. 0A leaves WDRC off, 00 in A leaves FFT off, and 11 turns
    // on only HS and NLI. So only the first row needs no reminder.
    QTest::newRow("set 3, stages on") << hex("02 0E") << 3 << false;
    QTest::newRow("set 1, WDRC off") << hex("02 0A") << 1 << true;
    QTest::newRow("set 4, FFT off") << hex("00 0E") << 4 << true;
    QTest::newRow("set 2, only NLI and HS on") << hex("02 11") << 2 << true;
}

void TestOpsPanels::paramSetSelect()
{
    QFETCH(QByteArray, stages);
    QFETCH(int, button);
    QFETCH(bool, reminder);
    m_data[key(cmd::Control, control::ReadAlgSwitches)] = stages;
    QVERIFY(openPort());
    // The start-up answer was set 0, so button 1 is highlighted before the click.
    QCOMPARE(child<QPushButton>("AlgARGBtn_1")->styleSheet(), kHighlight);

    // The set read-back will answer with the clicked button's index, one less than its number.
    m_data[key(cmd::Control, control::ReadParamSet)] = QByteArray(1, char(button - 1));
    markStatus();
    click(child<QPushButton>(QStringLiteral("AlgARGBtn_%1").arg(button)));
    // The reminder does not stop anything: every frame was queued before it.
    QCOMPARE(dialogTexts().contains(kReminder), reminder);
    QTRY_COMPARE(status(), QStringLiteral("操作成功"));
    // The select frame carries the set index as two digits; for example, button 3 sends 1/11:02.
    const QString select = QStringLiteral("1/11:%1").arg(button - 1, 2, 10, QLatin1Char('0'));
    // The select and a set read are followed by group 2 reads, then another set read and group 2
    // read; the whole sequence is compared in order.
    QCOMPARE(sent(), (QStringList{select, "1/12:", "2/01:", "2/01:", "2/11:", "2/21:", "2/23:", "2/31:", "1/12:",
                                  "2/01:"}));
    for (int n = 1; n <= 4; ++n) {
        auto *b = child<QPushButton>(QStringLiteral("AlgARGBtn_%1").arg(n));
        // Only the clicked button carries the highlight after the read-back.
        QCOMPARE(b->styleSheet(), n == button ? kHighlight : QString());
    }
}

void TestOpsPanels::paramSetHighlight_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("highlighted");
    QTest::newRow("set 0") << hex("00") << 1;
    QTest::newRow("set 2") << hex("02") << 3;
    QTest::newRow("set 3") << hex("03") << 4;
    // Indexes past 3, including FF, leave every button plain.
    QTest::newRow("no such set") << hex("04") << 0;
    QTest::newRow("0xFF") << hex("FF") << 0;
}

void TestOpsPanels::paramSetHighlight()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, highlighted);
    // No button is styled before the port opens.
    for (int n = 1; n <= 4; ++n)
        QVERIFY(child<QPushButton>(QStringLiteral("AlgARGBtn_%1").arg(n))->styleSheet().isEmpty());
    m_data[key(cmd::Control, control::ReadParamSet)] = answer;
    QVERIFY(openPort());
    for (int n = 1; n <= 4; ++n) {
        auto *b = child<QPushButton>(QStringLiteral("AlgARGBtn_%1").arg(n));
        QCOMPARE(b->styleSheet(), n == highlighted ? kHighlight : QString());
    }
}

void TestOpsPanels::paramSetWithoutPort()
{
    const quint16 before = sequence();
    click(child<QPushButton>("AlgARGBtn_2"));
    // Refused by the worker, once; no reloads and no reminder follow.
    QTRY_COMPARE(dialogTexts(), QStringList{kNoPort});
    QCOMPARE(sequence(), before);
}

// ---- passwords ---------------------------------------------------------------------

void TestOpsPanels::passwordOperation_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("permission");
    // The permission label starts at 无, meaning none held. Obtaining shows the chosen level,
    // clearing shows a dash, and setting the initial password or changing one leaves 无.
    QTest::newRow("obtain level 1") << "getPermissionBt" << QStringList{"permPasswdLE"} << QStringList{"Abc12345"}
                                    << "getPermLevelCombox" << "1" << "3/00:41 62 63 31 32 33 34 35 01" << "1";
    QTest::newRow("obtain level 0") << "getPermissionBt" << QStringList{"permPasswdLE"} << QStringList{"Abc12345"}
                                    << "getPermLevelCombox" << "0" << "3/00:41 62 63 31 32 33 34 35 00" << "0";
    QTest::newRow("clear level 1") << "clearPasswdBt" << QStringList{"clearPaswdLE"} << QStringList{"zzzzZZZZ"}
                                   << "clearPaswdLevelCombox" << "1" << "3/02:7a 7a 7a 7a 5a 5a 5a 5a 01"
                                   << "—";
    QTest::newRow("clear level 0") << "clearPasswdBt" << QStringList{"clearPaswdLE"} << QStringList{"zzzzZZZZ"}
                                   << "clearPaswdLevelCombox" << "0" << "3/02:7a 7a 7a 7a 5a 5a 5a 5a 00"
                                   << "—";
    QTest::newRow("initial level 0") << "getInitPasswordBt" << QStringList{"InitPasswordEdit"}
                                     << QStringList{"00000000"} << "InitPasswordLevelCombox" << "0"
                                     << "3/03:30 30 30 30 30 30 30 30 00" << "无";
    // Change sends old password, new password and level in one frame, subcommand 01.
    QTest::newRow("change level 1") << "changePasswdBt"
                                    << QStringList{"changeOldpaswdLE", "changeNewpaswdLE", "changeConfirmPaswdLE"}
                                    << QStringList{"oldPass1", "NewPass2", "NewPass2"} << "changePaswdLevelCombox"
                                    << "1" << "3/01:6f 6c 64 50 61 73 73 31 4e 65 77 50 61 73 73 32 01" << "无";
}

void TestOpsPanels::passwordOperation()
{
    QFETCH(QString, button);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, texts);
    QFETCH(QString, combo);
    QFETCH(QString, level);
    QFETCH(QString, expected);
    QFETCH(QString, permission);
    QVERIFY(openPort());
    QCOMPARE(permissionShown(), QStringLiteral("无"));
    for (int i = 0; i < fields.size(); ++i)
        type(fields.at(i).toLatin1().constData(), texts.at(i));
    auto *levelBox = child<QComboBox>(combo);
    // The level combo is set by its item text, 0 or 1.
    levelBox->setCurrentIndex(levelBox->findText(level));
    markStatus();
    click(child<QPushButton>(button));
    QTRY_COMPARE(status(), QStringLiteral("操作成功"));
    QCOMPARE(sent(), QStringList{expected});
    QCOMPARE(permissionShown(), permission);
    // The device forgets a permission with the connection that obtained it,
    // and so does the label.
    QVERIFY(closePort());
    QTRY_COMPARE(permissionShown(), QStringLiteral("无"));
}

void TestOpsPanels::passwordRefused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("message");
    // Each of these fails the local checks, so no frame is built and the message goes straight to
    // the status label.
    QTest::newRow("initial 7") << "getInitPasswordBt" << QStringList{"InitPasswordEdit"} << QStringList{"1234567"}
                               << "初始化密码不得少于8位";
    QTest::newRow("obtain 7") << "getPermissionBt" << QStringList{"permPasswdLE"} << QStringList{"abcdefg"}
                              << "获取密码不得少于8位";
    QTest::newRow("obtain empty") << "getPermissionBt" << QStringList{"permPasswdLE"} << QStringList{""}
                                  << "获取密码不得少于8位";
    QTest::newRow("clear 7") << "clearPasswdBt" << QStringList{"clearPaswdLE"} << QStringList{"ABCDEFG"}
                             << "清除密码不得少于8位";
    const QStringList change{"changeOldpaswdLE", "changeNewpaswdLE", "changeConfirmPaswdLE"};
    QTest::newRow("change, confirmation 7: length before mismatch")
        << "changePasswdBt" << change << QStringList{"oldPass1", "NewPass2", "NewPass"} << "更改密码不得少于8位";
    QTest::newRow("change, old 7") << "changePasswdBt" << change << QStringList{"oldPass", "NewPass2", "NewPass2"}
                                   << "更改密码不得少于8位";
    QTest::newRow("change, case differs") << "changePasswdBt" << change
                                          << QStringList{"oldPass1", "NewPass2", "newPass2"}
                                          << "新密码和确认密码不一致";
}

void TestOpsPanels::passwordRefused()
{
    QFETCH(QString, button);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, texts);
    QFETCH(QString, message);
    QVERIFY(openPort());
    for (int i = 0; i < fields.size(); ++i)
        type(fields.at(i).toLatin1().constData(), texts.at(i));
    const quint16 before = sequence();
    click(child<QPushButton>(button));
    // Compared without waiting: the refusal is shown before the click returns.
    QCOMPARE(status(), message);
    // Local refusals are shown in red.
    QVERIFY(child<QLabel>("errorMsgShowLabel")->styleSheet().contains(QLatin1String("red")));
    QCOMPARE(sequence(), before);
    QCOMPARE(permissionShown(), QStringLiteral("无"));
}

void TestOpsPanels::passwordFieldRules_data()
{
    QTest::addColumn<QString>("field");
    // One row per password field; every one must carry the same placeholder, echo mode and length
    // limit.
    for (const char *name : {"InitPasswordEdit", "permPasswdLE", "changeOldpaswdLE", "changeNewpaswdLE",
                             "changeConfirmPaswdLE", "clearPaswdLE"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestOpsPanels::passwordFieldRules()
{
    QFETCH(QString, field);
    auto *f = child<QLineEdit>(field);
    QCOMPARE(f->placeholderText(), QStringLiteral("请输入8位密码"));
    QCOMPARE(f->echoMode(), QLineEdit::Password);
    QCOMPARE(f->maxLength(), 8);
    // Only letters and digits get in, and no ninth character.
    guitest::type(f, QStringLiteral("ab cd!-12_345678xyz"));
    // Space, !, - and _ are dropped and typing stops at eight characters, so abcd1234 remains.
    QCOMPARE(f->text(), QStringLiteral("abcd1234"));
    // Non-ASCII text typed by an input method, and pasted text with a
    // forbidden character, are refused whole.
    f->clear();
    // Key_unknown with text imitates characters arriving from an input method rather than from a
    // mapped key.
    QTest::sendKeyEvent(QTest::Click, f, Qt::Key_unknown, QString::fromUtf8("é"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, f, Qt::Key_unknown, QString::fromUtf8("密"), Qt::NoModifier);
    QCOMPARE(f->text(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("abc def1"));
    f->paste();
    QCOMPARE(f->text(), QString());
    // Eight letters and digits pasted into the cleared field are taken as they are.
    QGuiApplication::clipboard()->setText(QStringLiteral("abcdEF12"));
    f->paste();
    QCOMPARE(f->text(), QStringLiteral("abcdEF12"));
}

void TestOpsPanels::permissionShowsLevelAtAnswer()
{
    QVERIFY(openPort());
    // Holding the obtain command keeps its answer back until the test writes it.
    m_hold.insert(key(cmd::Update, update::ObtainPermission));
    type("permPasswdLE", QStringLiteral("Abc12345"));
    auto *levelBox = child<QComboBox>("getPermLevelCombox");
    levelBox->setCurrentIndex(levelBox->findText(QStringLiteral("1")));
    click(child<QPushButton>("getPermissionBt"));
    // Waits until the request reaches the peer; its payload is Abc12345 at level 1.
    QTRY_COMPARE(m_held.size(), 1);
    QCOMPARE(describe(m_held.first()), QStringLiteral("3/00:41 62 63 31 32 33 34 35 01"));
    // The selector changes while the request is in flight: the label shows
    // what it holds when the answer is handled.
    levelBox->setCurrentIndex(levelBox->findText(QStringLiteral("0")));
    markStatus();
    // PtyPeer::ok builds a success answer for the held request.
    m_peer->write(PtyPeer::ok(m_held.first()));
    QTRY_COMPARE(status(), QStringLiteral("操作成功"));
    // The combo said 0 when the answer arrived, so the label shows 0 although level 1 was sent.
    QCOMPARE(permissionShown(), QStringLiteral("0"));
    // Later selector changes alone do not touch it.
    levelBox->setCurrentIndex(levelBox->findText(QStringLiteral("1")));
    QCOMPARE(permissionShown(), QStringLiteral("0"));
}

void TestOpsPanels::permissionUnchangedOnFailure()
{
    QVERIFY(openPort());
    // F0 on obtain is reported as a wrong password, a different text from F0 on a volume step.
    m_results[key(cmd::Update, update::ObtainPermission)] = cmd::result::SpecificF0;
    type("permPasswdLE", QStringLiteral("Wrong123"));
    click(child<QPushButton>("getPermissionBt"));
    QTRY_COMPARE(status(), QStringLiteral("返回码：F0 密码错误"));
    QCOMPARE(permissionShown(), QStringLiteral("无"));
    // The typed password stays in its field after the failure.
    QCOMPARE(child<QLineEdit>("permPasswdLE")->text(), QStringLiteral("Wrong123"));

    // A failed clear leaves an obtained level as it was.
    m_results.clear();
    markStatus();
    click(child<QPushButton>("getPermissionBt"));
    QTRY_COMPARE(status(), QStringLiteral("操作成功"));
    const QString level = child<QComboBox>("getPermLevelCombox")->currentText();
    QCOMPARE(permissionShown(), level);
    // F1 on clear is refused, and the level obtained just before stays shown.
    m_results[key(cmd::Update, update::ClearPassword)] = cmd::result::SpecificF1;
    type("clearPaswdLE", QStringLiteral("Clear123"));
    click(child<QPushButton>("clearPasswdBt"));
    QTRY_COMPARE(status(), QStringLiteral("返回码：F1 目标权限未设置密码"));
    QCOMPARE(permissionShown(), level);
}

namespace {
// A message handler is a plain function, so captured text goes through this pointer to the list
// owned by the test; the pointer is null outside passwordsNeverLogged.
QStringList *g_messages = nullptr;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    // Messages arriving while no list is set are dropped.
    if (g_messages)
        g_messages->append(msg);
}
} // namespace

void TestOpsPanels::passwordsNeverLogged()
{
    QStringList messages;
    g_messages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    // Enabling every logging category makes any debug output that could carry a password reach the
    // handler.
    QLoggingCategory::setFilterRules(QStringLiteral("*=true"));

    // Results are kept in variables instead of being checked at once: a failing QVERIFY returns
    // from the test and would leave the handler installed, pointing at the local list.
    const bool opened = openPort();
    type("permPasswdLE", QStringLiteral("Secret42"));
    markStatus();
    click(child<QPushButton>("getPermissionBt"));
    const bool obtained = QTest::qWaitFor([this] { return status() == QStringLiteral("操作成功"); }, 5000);
    type("changeOldpaswdLE", QStringLiteral("Secret42"));
    type("changeNewpaswdLE", QStringLiteral("Hidden77"));
    type("changeConfirmPaswdLE", QStringLiteral("Hidden77"));
    markStatus();
    click(child<QPushButton>("changePasswdBt"));
    const bool changed = QTest::qWaitFor([this] { return status() == QStringLiteral("操作成功"); }, 5000);

    // The filter rules and the previous handler are restored before any check can return early.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    g_messages = nullptr;

    QVERIFY(opened);
    QVERIFY(obtained);
    QVERIFY(changed);
    // Exactly two frames went out: the obtain and the change.
    QCOMPARE(sent().size(), 2);
    // Each secret is looked for as plain text, as compact hex and as spaced hex, the last two in
    // either case.
    for (const char *secret : {"Secret42", "Hidden77"}) {
        const QByteArray raw(secret);
        for (const QString &m : qAsConst(messages)) {
            QVERIFY2(!m.contains(QLatin1String(raw)), qPrintable(m));
            QVERIFY2(!m.contains(QLatin1String(raw.toHex()), Qt::CaseInsensitive), qPrintable(m));
            QVERIFY2(!m.contains(QLatin1String(raw.toHex(' ')), Qt::CaseInsensitive), qPrintable(m));
        }
    }
}

void TestOpsPanels::resultLabelsCleared_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("initial") << "InitPasswordEdit" << "InitPasswordErrorShow" << true;
    QTest::newRow("obtain") << "permPasswdLE" << "SetPasswdErrorShow" << true;
    QTest::newRow("change, old") << "changeOldpaswdLE" << "ModifyPasswdErrorShow" << true;
    QTest::newRow("change, new") << "changeNewpaswdLE" << "ModifyPasswdErrorShow" << true;
    // Typing in the confirmation field leaves the change result label as it is; every other field
    // clears its own label.
    QTest::newRow("change, confirmation") << "changeConfirmPaswdLE" << "ModifyPasswdErrorShow" << false;
    QTest::newRow("clear") << "clearPaswdLE" << "ClearPasswdErrorShow" << true;
    QTest::newRow("tone level") << "soundPresLE" << "ToneCtrlErrorShow" << true;
    QTest::newRow("tone frequency") << "soundFrequencyLE" << "ToneCtrlErrorShow" << true;
    QTest::newRow("tone period") << "soundCycleLE" << "ToneCtrlErrorShow" << true;
    QTest::newRow("tone beep") << "soundContinueLE" << "ToneCtrlErrorShow" << true;
    QTest::newRow("tone count") << "soundNumsLE" << "ToneCtrlErrorShow" << true;
}

void TestOpsPanels::resultLabelsCleared()
{
    QFETCH(QString, field);
    QFETCH(QString, label);
    QFETCH(bool, cleared);
    auto *l = child<QLabel>(label);
    QVERIFY(l->text().isEmpty());
    // Old text is put in first, so that clearing can be seen.
    l->setText(QStringLiteral("上次的结果"));
    // Typing a single digit is enough to clear the label.
    type(field.toLatin1().constData(), QStringLiteral("1"));
    QCOMPARE(l->text().isEmpty(), cleared);
}

// ---- pure tone -----------------------------------------------------------------------

void TestOpsPanels::pureTone_data()
{
    QTest::addColumn<QStringList>("values"); // level, frequency, period, beep, count
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("message");
    const QStringList none;
    // The frames are the tone payload, subcommand 20, followed by a mode read, subcommand 14.
    QTest::newRow("typical") << QStringList{"60", "1000", "500", "200", "3"}
                             << QStringList{"1/20:3c e8 03 f4 01 c8 00 03", "1/14:"} << "";
    QTest::newRow("period equals beep, count 0")
        << QStringList{"0", "20", "200", "200", "0"} << QStringList{"1/20:00 14 00 c8 00 c8 00 00", "1/14:"} << "";
    QTest::newRow("limits") << QStringList{"140", "20000", "65535", "65535", "255"}
                            << QStringList{"1/20:8c 20 4e ff ff ff ff ff", "1/14:"} << "";
    // Rows with a message fail the local checks before any frame is built, so their expected frame
    // list is empty.
    QTest::newRow("period shorter than beep") << QStringList{"60", "1000", "199", "200", "3"} << none
                                              << "纯音周期时长需大于等于嘀声时长";
    QTest::newRow("frequency 19") << QStringList{"60", "19", "500", "200", "3"} << none
                                  << "纯音频率值范围是[20-20000]";
    QTest::newRow("count missing") << QStringList{"60", "1000", "500", "200", ""} << none << "请输入正确的纯音参数";
    QTest::newRow("level missing") << QStringList{"", "1000", "500", "200", "3"} << none << "请输入正确的纯音参数";
}

void TestOpsPanels::pureTone()
{
    QFETCH(QStringList, values);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    QVERIFY(openPort());
    fillTone(values);
    // The mode read after the tone will report mode 2.
    m_data[key(cmd::Control, control::ReadListeningMode)] = hex("02");
    const quint16 before = sequence();
    markStatus();
    click(child<QPushButton>("voiceCtrlBt"));
    // A local refusal is shown before the click returns, so it is compared without waiting, and
    // the sequence must not have moved.
    if (!message.isEmpty()) {
        QCOMPARE(status(), message);
        QCOMPARE(sequence(), before);
        return;
    }
    QTRY_COMPARE(status(), QStringLiteral("操作成功"));
    QCOMPARE(sent(), expected);
    // The mode read behind the tone shows the device's mode again.
    QVERIFY(child<QRadioButton>("modeTypeBtn_2")->isChecked());
}

void TestOpsPanels::pureToneFieldRules_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // A character that would pass the range is refused, so 141 keeps 14, 20001 keeps 2000 and
    // 65536 keeps 6553; letters are dropped from x12a3, which keeps 123.
    QTest::newRow("level") << "soundPresLE" << 3 << "请输入[0,140]之间的数" << "141" << "14";
    QTest::newRow("frequency") << "soundFrequencyLE" << 5 << "请输入[20,20000]之间的数" << "20001" << "2000";
    QTest::newRow("period") << "soundCycleLE" << 6 << "请输入[0,65535]之间的数" << "65536" << "6553";
    QTest::newRow("beep, letters dropped") << "soundContinueLE" << 6 << "请输入[0,65535]之间的数" << "x12a3" << "123";
    QTest::newRow("count") << "soundNumsLE" << 3 << "请输入[0,255]之间的数" << "256" << "25";
}

void TestOpsPanels::pureToneFieldRules()
{
    QFETCH(QString, field);
    QFETCH(int, maxLength);
    QFETCH(QString, placeholder);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    auto *f = child<QLineEdit>(field);
    QCOMPARE(f->maxLength(), maxLength);
    QCOMPARE(f->placeholderText(), placeholder);
    guitest::type(f, typed);
    QCOMPARE(f->text(), kept);
}

void TestOpsPanels::pureToneDeviceError()
{
    QVERIFY(openPort());
    // 06 on the tone frame is shown as out of range, and the mode read queued behind it is
    // dropped.
    m_results[key(cmd::Control, control::PlayPureTone)] = cmd::result::OutOfRange;
    fillTone({"60", "1000", "500", "200", "3"});
    click(child<QPushButton>("voiceCtrlBt"));
    QTRY_COMPARE(status(), QStringLiteral("返回码：06 参数超出范围"));
    QCOMPARE(sent(), QStringList{"1/20:3c e8 03 f4 01 c8 00 03"});
    QCOMPARE(m_fx->window->worker()->queuedCount(), 0);
}

void TestOpsPanels::pureToneWithoutPort()
{
    fillTone({"60", "1000", "500", "200", "3"});
    const quint16 before = sequence();
    click(child<QPushButton>("voiceCtrlBt"));
    // The no-port box is awaited with QTRY rather than checked straight after the click.
    QTRY_COMPARE(dialogTexts(), QStringList{kNoPort});
    QCOMPARE(sequence(), before);
}

// QTEST_MAIN creates the application object that the window's widgets need.
QTEST_MAIN(TestOpsPanels)
#include "tst_opspanels.moc"
