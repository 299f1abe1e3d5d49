/*
 * Checks, row by row, the plain helpers behind the device-operation panels: channel and mute
 * masks, volume text, button-name parsing, the two algorithm-switch bytes and the stages they
 * enable, parameter-set highlighting, the reminder, password requests and pure-tone requests. Each
 * X_data slot declares columns and named rows. QtTest then runs slot X once per row; that slot
 * reads the row with QFETCH, calls one helper directly and compares the result. No port, worker or
 * window is involved. The regular-expression patterns the helpers expose are checked through a
 * QRegularExpressionValidator built in the validate helper.
 */
#include "core/access_codec.h"
#include "panels/control_names.h"
#include "core/puretone_codec.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QtTest>

using control::Stage;
using control::StageBytes;

// QTest::addColumn and QFETCH keep cells in QVariant, so the two enum types used as columns must
// be registered as metatypes before any _data slot runs.
Q_DECLARE_METATYPE(control::Stage)
Q_DECLARE_METATYPE(update::access::Operation)

namespace {
// Turns a spaced hex string such as "41 62 01" into the raw bytes 0x41 0x62 0x01, so expected
// payloads in the tables can be written byte by byte.
QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// Runs text through a QRegularExpressionValidator built from pattern and returns its verdict. The
// validator matches the whole string, so Acceptable means the pattern covers every character, not
// just part of the text. text is taken by value because validate() takes a non-const reference,
// and pos is only the cursor out-parameter that call requires.
QValidator::State validate(const QString &pattern, QString text)
{
    QRegularExpressionValidator v{QRegularExpression(pattern)};
    int pos = 0;
    return v.validate(text, pos);
}

// One bit per Stage, bypass = bit 0.
int enabledSet(StageBytes bytes)
{
    int set = 0;
    // Walks every Stage index from 0 to kStageCount - 1 and sets bit i when stageEnabled allows
    // that stage, so the result can be compared with the masks below; for example, bypass and FFT
    // usable give 0x01 | 0x02 = 0x03.
    for (int i = 0; i < control::kStageCount; ++i) {
        if (control::stageEnabled(bytes, Stage(i)))
            set |= 1 << i;
    }
    return set;
}

// Bits 0 to 6 set: each of the seven stages named in stageNames is usable, the expected set when
// FFT is on and bypass is off.
constexpr int kAll = 0x7F;
constexpr int kBypassOnly = 0x01;
constexpr int kBypassHsFft = 0x07; // bypass, FFT, HS
} // namespace

// The slots fall into four groups: volume, mute and button-name helpers; stage-switch bytes,
// parameter sets and the reminder; password requests; and pure-tone requests. QtTest runs them in
// the order they are declared.
class TestOpsCodecs : public QObject
{
    Q_OBJECT

private slots:
    void channelMask_data();
    void channelMask();
    void muteMask_data();
    void muteMask();
    void muteDisplay();
    void volumeText_data();
    void volumeText();
    void buttonNumbers_data();
    void buttonNumbers();

    void flipStage_data();
    void flipStage();
    void stageEnabling_data();
    void stageEnabling();
    void stageNames();
    void paramSetStyles_data();
    void paramSetStyles();
    void reminder_data();
    void reminder();

    void singlePassword_data();
    void singlePassword();
    void changePassword_data();
    void changePassword();
    void passwordValidator_data();
    void passwordValidator();

    void pureTone_data();
    void pureTone();
    void toneValidators_data();
    void toneValidators();
};

void TestOpsCodecs::channelMask_data()
{
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("mask");
    // Left is bit 0 and right is bit 1, so both boxes give 0x01 | 0x02 = 0x03.
    QTest::newRow("left") << true << false << 0x01;
    QTest::newRow("right") << false << true << 0x02;
    QTest::newRow("both") << true << true << 0x03;
}

void TestOpsCodecs::channelMask()
{
    QFETCH(bool, left);
    QFETCH(bool, right);
    QFETCH(int, mask);
    QCOMPARE(int(control::channelMask(left, right)), mask);
}

void TestOpsCodecs::muteMask_data()
{
    QTest::addColumn<bool>("leftOn");
    QTest::addColumn<bool>("rightOn");
    QTest::addColumn<int>("mask");
    // The mask names the muted ears while the arguments say whether sound is on, so each bit is
    // the inverse of its switch. Left on and right off mutes only the right ear, bit 1, which
    // gives 0x02; both off gives 0x03.
    QTest::newRow("left on, right off") << true << false << 0x02;
    QTest::newRow("left off, right on") << false << true << 0x01;
    QTest::newRow("both off") << false << false << 0x03;
    QTest::newRow("both on") << true << true << 0x00;
}

void TestOpsCodecs::muteMask()
{
    QFETCH(bool, leftOn);
    QFETCH(bool, rightOn);
    QFETCH(int, mask);
    QCOMPARE(int(control::muteMask(leftOn, rightOn)), mask);
}

void TestOpsCodecs::muteDisplay()
{
    // The routing hands over bit 0 and bit 1 of the mask; a set bit is a
    // muted ear, whose switch shows "off".
    QVERIFY(control::soundOnFromMuteBit(0));
    QVERIFY(!control::soundOnFromMuteBit(1));
}

void TestOpsCodecs::volumeText_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("text");
    // The raw byte is read as a signed two's-complement value: 0xFA is 250 - 256 = -6, 0x80 is the
    // lowest at -128 and 0x7F the highest at 127.
    QTest::newRow("-6") << 0xFA << "-6 dB";
    QTest::newRow("0") << 0x00 << "0 dB";
    QTest::newRow("most negative") << 0x80 << "-128 dB";
    QTest::newRow("most positive") << 0x7F << "127 dB";
    QTest::newRow("-1") << 0xFF << "-1 dB";
}

void TestOpsCodecs::volumeText()
{
    QFETCH(int, raw);
    QFETCH(QString, text);
    QCOMPARE(control::volumeText(uchar(raw)), text);
}

void TestOpsCodecs::buttonNumbers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");     // -1: not a mode button
    QTest::addColumn<int>("paramSet"); // -1: not a parameter-set button
    // Mode buttons parse to their suffix only for 0 to 3, and surrounding spaces are accepted. An
    // empty suffix, a signed one, one out of range or one with trailing text gives no value.
    QTest::newRow("mode 0") << "modeTypeBtn_0" << 0 << -1;
    QTest::newRow("mode 2") << "modeTypeBtn_2" << 2 << -1;
    QTest::newRow("mode 3 hidden but valid") << "modeTypeBtn_3" << 3 << -1;
    QTest::newRow("padded name") << "  modeTypeBtn_1 " << 1 << -1;
    QTest::newRow("mode 4") << "modeTypeBtn_4" << -1 << -1;
    QTest::newRow("mode without number") << "modeTypeBtn_" << -1 << -1;
    QTest::newRow("mode with sign") << "modeTypeBtn_-1" << -1 << -1;
    QTest::newRow("mode trailing text") << "modeTypeBtn_1a" << -1 << -1;
    // Parameter-set buttons are numbered 1 to 4 while sets count from 0, so AlgARGBtn_3 maps to
    // set 2, and button numbers 0 and 5 map to nothing.
    QTest::newRow("set 1") << "AlgARGBtn_1" << -1 << 0;
    QTest::newRow("set 3") << "AlgARGBtn_3" << -1 << 2;
    QTest::newRow("set 4") << "AlgARGBtn_4" << -1 << 3;
    QTest::newRow("set button 0") << "AlgARGBtn_0" << -1 << -1;
    QTest::newRow("set button 5") << "AlgARGBtn_5" << -1 << -1;
    QTest::newRow("unrelated") << "VolumeAdd" << -1 << -1;
}

void TestOpsCodecs::buttonNumbers()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(int, paramSet);
    const auto m = control::modeNumberOfButton(name);
    // Both parsers return optionals. An empty one is turned into -1, so a single int column can
    // state both a number and its absence.
    QCOMPARE(m ? *m : -1, mode);
    const auto s = control::paramSetOfButton(name);
    QCOMPARE(s ? int(*s) : -1, paramSet);
}

void TestOpsCodecs::flipStage_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("newA");
    QTest::addColumn<int>("newB");
    // A holds bypass in bit 0 and FFT in bit 1. B holds HS, NR, WDRC, EQ and NLI in bits 0 to 4,
    // as the rows for those stages set 0x01, 0x02, 0x04, 0x08 and 0x10. All other bits of both
    // bytes are carried through unchanged.
    QTest::newRow("NR on with FFT on") << 0x02 << 0x00 << Stage::NR << true << 0x02 << 0x02;
    QTest::newRow("bypass on keeps FFT bit") << 0x02 << 0x04 << Stage::Bypass << true << 0x03 << 0x04;
    QTest::newRow("bypass off") << 0x03 << 0x00 << Stage::Bypass << false << 0x02 << 0x00;
    // Turning FFT on clears bypass, while turning bypass on keeps FFT set (0x02 becomes 0x03).
    // With 0xFD, FFT on clears bit 0 and sets bit 1 to give 0xFE, and bits 2 to 7 stay as they
    // were.
    QTest::newRow("FFT on turns bypass off") << 0x01 << 0x00 << Stage::FFT << true << 0x02 << 0x00;
    QTest::newRow("FFT on keeps foreign A bits") << 0xFD << 0x00 << Stage::FFT << true << 0xFE << 0x00;
    // Turning FFT off clears only bit 1. It does not switch bypass back on, and B's stage bits
    // stay as they were.
    QTest::newRow("FFT off leaves bypass off") << 0x02 << 0x1F << Stage::FFT << false << 0x00 << 0x1F;
    QTest::newRow("HS on keeps foreign bits") << 0xFC << 0xE0 << Stage::HS << true << 0xFC << 0xE1;
    QTest::newRow("WDRC on") << 0x02 << 0x00 << Stage::WDRC << true << 0x02 << 0x04;
    QTest::newRow("EQ on") << 0x02 << 0x00 << Stage::EQ << true << 0x02 << 0x08;
    QTest::newRow("NLI off keeps foreign B bits") << 0x02 << 0xFF << Stage::NLI << false << 0x02 << 0xEF;
    QTest::newRow("HS off") << 0x00 << 0x01 << Stage::HS << false << 0x00 << 0x00;
}

void TestOpsCodecs::flipStage()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(Stage, stage);
    QFETCH(bool, on);
    QFETCH(int, newA);
    QFETCH(int, newB);
    // The brace list builds StageBytes in a, b order. Besides the two fields, the test checks that
    // payload() is exactly those two bytes, A then B, and that isOn reports the requested state
    // for the flipped stage.
    const StageBytes after = control::flipStage({uchar(a), uchar(b)}, stage, on);
    QCOMPARE(int(after.a), newA);
    QCOMPARE(int(after.b), newB);
    QCOMPARE(after.payload(), QByteArray().append(char(newA)).append(char(newB)));
    QCOMPARE(after.isOn(stage), on);
}

void TestOpsCodecs::stageEnabling_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("enabled");
    // In these rows only A decides what is usable. With bypass on only bypass is usable, even when
    // FFT is also set. With FFT on and bypass off all seven are usable, and with both off only
    // bypass, FFT and HS are. B's stage bits enable nothing, as the 0x1F row shows.
    QTest::newRow("all off: HS and FFT usable") << 0x00 << 0x00 << kBypassHsFft;
    QTest::newRow("FFT on: everything usable") << 0x02 << 0x00 << kAll;
    QTest::newRow("bypass on: only bypass") << 0x01 << 0x00 << kBypassOnly;
    QTest::newRow("bypass and FFT both reported") << 0x03 << 0x1F << kBypassOnly;
    QTest::newRow("stage bits do not enable") << 0x00 << 0x1F << kBypassHsFft;
    QTest::newRow("foreign A bits ignored") << 0xFC << 0x00 << kBypassHsFft;
}

void TestOpsCodecs::stageEnabling()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, enabled);
    QCOMPARE(enabledSet({uchar(a), uchar(b)}), enabled);
}

void TestOpsCodecs::stageNames()
{
    // Stage(i) follows the order of this list, so the list pins both the enum order Bypass, FFT,
    // HS, NR, WDRC, EQ, NLI and each switch's object name, in both directions.
    const QStringList names = {"algBypassSwitch", "algFFTSwitchBtn", "algHSSwitchBtn", "algNRSwitchBtn",
                               "algWDRCSwitchBtn", "algEQSwitchBtn", "algNLISwitchBtn"};
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(control::stageSwitchName(Stage(i)), names.at(i));
        const auto s = control::stageOfSwitch(names.at(i));
        QVERIFY(s.has_value());
        QCOMPARE(*s, Stage(i));
    }
    QVERIFY(!control::stageOfSwitch("VolumeMuteLeftSwithBtn").has_value());
    // Each stage owns its own bit: B = 0x1F is all five processing stages.
    const StageBytes b1f{0x00, 0x1F};
    for (Stage s : {Stage::HS, Stage::NR, Stage::WDRC, Stage::EQ, Stage::NLI})
        QVERIFY(b1f.isOn(s));
    QVERIFY(!b1f.isOn(Stage::Bypass));
    QVERIFY(!b1f.isOn(Stage::FFT));
}

void TestOpsCodecs::paramSetStyles_data()
{
    QTest::addColumn<int>("activeSet");
    QTest::addColumn<int>("highlighted"); // button number, 0 = none
    // Set index s highlights button s + 1. An index past 3, including 0xFF, highlights no button,
    // and buttons without the highlight get an empty style sheet.
    QTest::newRow("set 0") << 0 << 1;
    QTest::newRow("set 2") << 2 << 3;
    QTest::newRow("set 3") << 3 << 4;
    QTest::newRow("set 4 does not exist") << 4 << 0;
    QTest::newRow("0xFF") << 0xFF << 0;
}

void TestOpsCodecs::paramSetStyles()
{
    QFETCH(int, activeSet);
    QFETCH(int, highlighted);
    for (int n = 1; n <= 4; ++n) {
        // The highlight is a fixed style-sheet string, so the comparison is on exact text; the
        // panel test expects the same string on the real buttons.
        const QString expected = n == highlighted ? QStringLiteral("color:white;background:#3790FA;border-radius: 6px;")
                                                  : QString();
        QCOMPARE(control::paramSetButtonStyle(n, activeSet), expected);
    }
}

void TestOpsCodecs::reminder_data()
{
    QTest::addColumn<bool>("fft");
    QTest::addColumn<bool>("wdrc");
    QTest::addColumn<bool>("eq");
    QTest::addColumn<bool>("nr");
    QTest::addColumn<bool>("needed");
    // The reminder is needed as soon as any one of FFT, WDRC, EQ and NR is off; each row turns off
    // exactly one of them.
    QTest::newRow("all on") << true << true << true << true << false;
    QTest::newRow("FFT off") << false << true << true << true << true;
    QTest::newRow("WDRC off") << true << false << true << true << true;
    QTest::newRow("EQ off") << true << true << false << true << true;
    QTest::newRow("NR off") << true << true << true << false << true;
}

void TestOpsCodecs::reminder()
{
    QFETCH(bool, fft);
    QFETCH(bool, wdrc);
    QFETCH(bool, eq);
    QFETCH(bool, nr);
    QFETCH(bool, needed);
    QCOMPARE(control::paramSetReminderNeeded(fft, wdrc, eq, nr), needed);
    // The reminder text is fixed whichever switch is off, and its line break is part of the
    // expected string.
    QCOMPARE(control::paramSetReminderText(), QStringLiteral("请使FFT 、WDRC、EQ、NR开关\n处于打开状态"));
}

void TestOpsCodecs::singlePassword_data()
{
    using update::access::Operation;
    QTest::addColumn<Operation>("op");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("subCmd");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("payload");
    // The payload is the eight password characters as bytes followed by one level byte taken from
    // the level text, here "Abc12345" then 0x01 for level "1". Obtain uses subcommand 0x00, clear
    // 0x02 and initial 0x03.
    QTest::newRow("obtain, level 1") << Operation::ObtainPermission << "Abc12345" << "1" << 0x00 << ""
                                     << hex("41 62 63 31 32 33 34 35 01");
    QTest::newRow("clear, level 0") << Operation::ClearPassword << "zzzzZZZZ" << "0" << 0x02 << ""
                                    << hex("7A 7A 7A 7A 5A 5A 5A 5A 00");
    QTest::newRow("initial, level 1") << Operation::SetInitialPassword << "00000000" << "1" << 0x03 << ""
                                      << hex("30 30 30 30 30 30 30 30 01");
    // Lengths of seven, zero and nine all give the length message of their operation, so only
    // eight characters pass. Each operation has its own message, and a refused request carries an
    // empty payload.
    QTest::newRow("obtain, 7 chars") << Operation::ObtainPermission << "Abc1234" << "1" << 0x00
                                     << "获取密码不得少于8位" << QByteArray();
    QTest::newRow("clear, empty") << Operation::ClearPassword << "" << "0" << 0x02 << "清除密码不得少于8位"
                                  << QByteArray();
    QTest::newRow("initial, 9 chars") << Operation::SetInitialPassword << "123456789" << "0" << 0x03
                                      << "初始化密码不得少于8位" << QByteArray();
    // At the right length, a space or a non-ASCII letter gives the shared letters-and-digits
    // message instead.
    QTest::newRow("obtain, space inside") << Operation::ObtainPermission << "Abc 2345" << "0" << 0x00
                                          << "密码只能由字母和数字组成" << QByteArray();
    QTest::newRow("obtain, non-ASCII") << Operation::ObtainPermission << QString::fromUtf8("Abc1234é") << "0"
                                       << 0x00 << "密码只能由字母和数字组成" << QByteArray();
}

void TestOpsCodecs::singlePassword()
{
    QFETCH(update::access::Operation, op);
    QFETCH(QString, password);
    QFETCH(QString, level);
    QFETCH(int, subCmd);
    QFETCH(QString, error);
    QFETCH(QByteArray, payload);
    QCOMPARE(int(update::access::subCommand(op)), subCmd);
    const auto r = update::access::singlePasswordRequest(op, password, level);
    QCOMPARE(r.error, error);
    // ok() must be true exactly when error is empty.
    QCOMPARE(r.ok(), error.isEmpty());
    QCOMPARE(r.payload, payload);
}

void TestOpsCodecs::changePassword_data()
{
    QTest::addColumn<QString>("oldPw");
    QTest::addColumn<QString>("newPw");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("payload");
    // The payload is old password, new password and level byte, in that order: 8 + 8 + 1 = 17
    // bytes.
    QTest::newRow("ok, level 1") << "oldPass1" << "NewPass2" << "NewPass2" << "1" << ""
                                 << hex("6F 6C 64 50 61 73 73 31 4E 65 77 50 61 73 73 32 01");
    QTest::newRow("ok, level 0") << "AAAAAAAA" << "BBBBBBBB" << "BBBBBBBB" << "0" << ""
                                 << hex("41 41 41 41 41 41 41 41 42 42 42 42 42 42 42 42 00");
    // When a length problem and a mismatch both exist, the length message wins: the
    // seven-character confirmation also differs from the new password but is reported as too
    // short.
    QTest::newRow("short confirmation beats mismatch")
        << "oldPass1" << "NewPass2" << "NewPass" << "1" << "更改密码不得少于8位" << QByteArray();
    QTest::newRow("short old") << "old" << "NewPass2" << "NewPass2" << "1" << "更改密码不得少于8位" << QByteArray();
    QTest::newRow("short new") << "oldPass1" << "New" << "NewPass2" << "1" << "更改密码不得少于8位" << QByteArray();
    // The confirmation is compared case-sensitively, so NewPass2 and newPass2 do not match.
    QTest::newRow("case differs") << "oldPass1" << "NewPass2" << "newPass2" << "1" << "新密码和确认密码不一致"
                                  << QByteArray();
    QTest::newRow("bad old char") << "old-Pass" << "NewPass2" << "NewPass2" << "1" << "密码只能由字母和数字组成"
                                  << QByteArray();
}

void TestOpsCodecs::changePassword()
{
    QFETCH(QString, oldPw);
    QFETCH(QString, newPw);
    QFETCH(QString, confirm);
    QFETCH(QString, level);
    QFETCH(QString, error);
    QFETCH(QByteArray, payload);
    const auto r = update::access::changePasswordRequest(oldPw, newPw, confirm, level);
    QCOMPARE(r.error, error);
    QCOMPARE(r.payload, payload);
    // The change operation's subcommand 0x01 completes the set of subcommands checked in
    // singlePassword.
    QCOMPARE(int(update::access::subCommand(update::access::Operation::ChangePassword)), 0x01);
}

void TestOpsCodecs::passwordValidator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("letters and digits") << "aZ09bY18" << true;
    QTest::newRow("space") << "ab cd" << false;
    QTest::newRow("punctuation") << "abc!" << false;
    QTest::newRow("non-ASCII") << QString::fromUtf8("密码") << false;
    QTest::newRow("umlaut") << QString::fromUtf8("abcä") << false;
}

void TestOpsCodecs::passwordValidator()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    // Each input must be either Acceptable or Invalid, never Intermediate. A validator built on
    // this pattern therefore refuses a bad character at once instead of holding the text as
    // unfinished.
    QCOMPARE(validate(update::access::passwordPattern(), text) == QValidator::Acceptable, accepted);
    QCOMPARE(validate(update::access::passwordPattern(), text) == QValidator::Invalid, !accepted);
}

void TestOpsCodecs::pureTone_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("beep");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("payload");
    // The three error texts shared by the rows: a generic parameter error, the frequency range,
    // and a period shorter than the beep time.
    const QString params = QStringLiteral("请输入正确的纯音参数");
    const QString freq = QStringLiteral("纯音频率值范围是[20-20000]");
    const QString period = QStringLiteral("纯音周期时长需大于等于嘀声时长");
    // The payload is 8 bytes: level as one byte, then frequency, period and beep time each as
    // 16-bit little-endian, then count. For the typical row, 60 is 3C, 1000 = 0x03E8 gives E8 03,
    // 500 = 0x01F4 gives F4 01, 200 gives C8 00 and 3 gives 03.
    QTest::newRow("typical") << "60" << "1000" << "500" << "200" << "3" << "" << hex("3C E8 03 F4 01 C8 00 03");
    QTest::newRow("period equals beep") << "0" << "20" << "200" << "200" << "0" << ""
                                        << hex("00 14 00 C8 00 C8 00 00");
    // The upper limits are level 140, frequency 20000, both durations 65535 and count 255. One
    // past each of level, count and period falls into the generic error below.
    QTest::newRow("limits") << "140" << "20000" << "65535" << "65535" << "255" << ""
                            << hex("8C 20 4E FF FF FF FF FF");
    QTest::newRow("period shorter") << "60" << "1000" << "199" << "200" << "3" << period << QByteArray();
    // 256 and 511 share the high byte 0x01, so the period check must compare whole 16-bit values;
    // 256 < 511 gives the period message.
    QTest::newRow("period shorter, high byte") << "60" << "1000" << "256" << "511" << "3" << period << QByteArray();
    QTest::newRow("frequency 19") << "60" << "19" << "500" << "200" << "3" << freq << QByteArray();
    QTest::newRow("frequency 20001") << "60" << "20001" << "500" << "200" << "3" << freq << QByteArray();
    QTest::newRow("level empty") << "" << "1000" << "500" << "200" << "3" << params << QByteArray();
    QTest::newRow("count empty") << "60" << "1000" << "500" << "200" << "" << params << QByteArray();
    QTest::newRow("beep empty") << "60" << "1000" << "500" << "" << "3" << params << QByteArray();
    // The generic parameter check comes first: the empty period is reported even though frequency
    // 19 is also out of range.
    QTest::newRow("empty beats frequency") << "60" << "19" << "" << "200" << "3" << params << QByteArray();
    QTest::newRow("level 141") << "141" << "1000" << "500" << "200" << "3" << params << QByteArray();
    QTest::newRow("count 256") << "60" << "1000" << "500" << "200" << "256" << params << QByteArray();
    QTest::newRow("period 65536") << "60" << "1000" << "65536" << "200" << "3" << params << QByteArray();
    QTest::newRow("not a number") << "6x" << "1000" << "500" << "200" << "3" << params << QByteArray();
    // A non-number or a sign makes the field unparsable and gives the generic message, the same as
    // an empty or too large value.
    QTest::newRow("negative") << "60" << "1000" << "-5" << "200" << "3" << params << QByteArray();
}

void TestOpsCodecs::pureTone()
{
    QFETCH(QString, level);
    QFETCH(QString, frequency);
    QFETCH(QString, period);
    QFETCH(QString, beep);
    QFETCH(QString, count);
    QFETCH(QString, error);
    QFETCH(QByteArray, payload);
    const auto r = control::tone::buildRequest({level, frequency, period, beep, count});
    QCOMPARE(r.error, error);
    QCOMPARE(r.payload, payload);
    // On success the payload length must also equal kPayloadSize, besides matching the row's
    // bytes.
    if (r.ok())
        QCOMPARE(r.payload.size(), control::tone::kPayloadSize);
}

void TestOpsCodecs::toneValidators_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Each pattern takes unsigned decimals without a leading zero, with 0 itself allowed. Level
    // tops out at 140, durations at 65535 and count at 255.
    QTest::newRow("level 0") << "level" << "0" << true;
    QTest::newRow("level 140") << "level" << "140" << true;
    QTest::newRow("level 141") << "level" << "141" << false;
    QTest::newRow("level leading zero") << "level" << "05" << false;
    QTest::newRow("frequency 20000") << "frequency" << "20000" << true;
    QTest::newRow("frequency 20001") << "frequency" << "20001" << false;
    // The frequency pattern accepts 10 and rejects 9, so it admits values below 20 that
    // buildRequest still refuses with the frequency message.
    QTest::newRow("frequency 10") << "frequency" << "10" << true;
    QTest::newRow("frequency 9") << "frequency" << "9" << false;
    QTest::newRow("duration 65535") << "duration" << "65535" << true;
    QTest::newRow("duration 65536") << "duration" << "65536" << false;
    QTest::newRow("duration 0") << "duration" << "0" << true;
    QTest::newRow("duration leading zero") << "duration" << "070" << false;
    QTest::newRow("count 0") << "count" << "0" << true;
    // The count rows cover one, two and three digits near each boundary, up to 255.
    QTest::newRow("count 10") << "count" << "10" << true;
    QTest::newRow("count 99") << "count" << "99" << true;
    QTest::newRow("count 199") << "count" << "199" << true;
    QTest::newRow("count 255") << "count" << "255" << true;
    QTest::newRow("count 256") << "count" << "256" << false;
    QTest::newRow("count 00") << "count" << "00" << false;
}

void TestOpsCodecs::toneValidators()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    using namespace control::tone;
    // The field column picks the rule; any name other than the first three falls through to the
    // count rule.
    const FieldRule rule = field == "level"       ? levelRule()
                           : field == "frequency" ? frequencyRule()
                           : field == "duration"  ? durationRule()
                                                  : countRule();
    // Every row fits within maxLength, so a rejection here comes from the pattern alone, not from
    // the length limit.
    QVERIFY(text.size() <= rule.maxLength);
    QCOMPARE(validate(rule.pattern, text) == QValidator::Acceptable, accepted);
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, since these helpers need no widgets.
QTEST_GUILESS_MAIN(TestOpsCodecs)
#include "tst_opscodecs.moc"
