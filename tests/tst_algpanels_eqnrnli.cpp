// The EQ, NR and NLI tabs driven through the real window against a hearing
// aid on a pseudo-terminal: band layout, selection and synchronised slider
// edits, the read and write buttons, their payloads and the readbacks.

#include "support/algpanelfixture.h"

#include "core/channelrange.h"
#include "widgets/rubberscrollarea.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QtTest>

using namespace algtest;

namespace {

QByteArray eqBytes(const QVector<int> &gains)
{
    QByteArray out;
    for (int g : gains)
        out.append(char(qint8(g)));
    return out;
}

// 64 bands, all at `fill` except the given ones.
QVector<int> eqGains(int fill, const QVector<QPair<int, int>> &set = {})
{
    // Always 64 entries, one per EQ band; each pair is (band index, gain), a later pair for the
    // same index wins, and an index outside 0..63 is not checked here.
    QVector<int> g(64, fill);
    for (const auto &p : set)
        g[p.first] = p.second;
    return g;
}

// Writes the gains straight into the simulated device, past the window, and is true only when the
// answer is the single result byte zero; inside open's setup this makes the window's start-up
// reads load them, and later in a test it sets up values for a read button to fetch.
bool setDeviceEq(Peer &p, const QVector<int> &gains)
{
    return p.device.handle(cmd::Algorithm, algo::WriteEq, eqBytes(gains)) == QByteArray(1, '\0');
}

// In the order f.bands() returns, which is band order, so the result compares entry by entry with
// an eqGains vector.
QVector<int> sliderValues(const Fixture &f)
{
    QVector<int> out;
    for (CEQItemWidget *b : f.bands())
        out.append(b->slider()->value());
    return out;
}

// The value labels can differ from the sliders, since a read-back outside the slider range shows
// in full in the label while the slider stops at its end.
QStringList valueLabels(const Fixture &f)
{
    QStringList out;
    for (int i = 0; i < f.bands().size(); ++i)
        out.append(f.eqLabel(i));
    return out;
}

} // namespace

// Each slot opens its own Fixture, so no window or device state carries from one case to the next.
class TestAlgPanelsEqNrNli : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any case, so the text tables the window builds its messages from are filled
    // before the first Fixture opens a window.
    void initTestCase()
    {
        fillResultTexts();
        fillFileKindNames();
    }

    // ---- EQ ---------------------------------------------------------------

    void bandsBuiltFromFile()
    {
        Fixture f;
        QVERIFY(f.open(4));
        // The shipped range file must hold exactly 64 texts, one per band, for the label checks
        // below to line up with the bands.
        const QStringList labels = algo::readEqChannelRange().texts;
        QCOMPARE(labels.size(), 64);
        const auto bands = f.bands();
        QCOMPARE(bands.size(), 64);
        QWidget *page = f.child("tab_2");
        const char *rowNames[] = {"HLEQ_1", "HLEQ_2", "HLEQ_3", "HLEQ_4"};
        // Band c sits in row c / 16: for example band 37 gives 37 / 16 = 2, the layout HLEQ_3.
        for (int c = 0; c < 64; ++c) {
            CEQItemWidget *band = bands.at(c);
            QCOMPARE(band->slider()->objectName(), QStringLiteral("EQSlider_%1").arg(c));
            QCOMPARE(band->findChild<QLabel *>(QStringLiteral("EQChannelNumLabel"))->text(), labels.at(c));
            auto *row = f.window->findChild<QHBoxLayout *>(QString::fromLatin1(rowNames[c / 16]));
            QVERIFY(row);
            QVERIFY2(row->indexOf(band) >= 0, qPrintable(QStringLiteral("band %1").arg(c)));
            // Only bands 15, 31, 47 and 63 show the units, and only band 0 shows the select-all
            // column.
            const bool lastOfRow = c % 16 == 15;
            QCOMPARE(band->findChild<QLabel *>(QStringLiteral("HzLabel"))->isVisibleTo(page), lastOfRow);
            QCOMPARE(band->findChild<QLabel *>(QStringLiteral("dBLabel"))->isVisibleTo(page), lastOfRow);
            QCOMPARE(band->findChild<QWidget *>(QStringLiteral("widgetAllCheckBoxWidget"))->isVisibleTo(page), c == 0);
            // The -20..0 slider range is what the clamping checks in the later cases rely on.
            QCOMPARE(band->slider()->minimum(), -20);
            QCOMPARE(band->slider()->maximum(), 0);
        }
        // The sliders form straight columns: the select-all column of band 0
        // does not push the first column of row 1 out of line.
        f.showTab("tab_2");
        // Flushes pending layout work so the slider positions below are measured after the tab is
        // laid out.
        QCoreApplication::sendPostedEvents();
        // Each slider in row 0 sets the x position that the sliders of the same column in rows 1
        // to 3 must match.
        for (int c = 0; c < 16; ++c) {
            const int x = bands.at(c)->slider()->mapTo(page, QPoint()).x();
            for (int r = 1; r < 4; ++r)
                QCOMPARE(bands.at(c + 16 * r)->slider()->mapTo(page, QPoint()).x(), x);
        }
        // The scroll area keeps its own list of band check boxes, and it must hold the same 64
        // boxes in band order.
        auto *area = f.child<RubberScrollArea>("EQArgscrollArea");
        QCOMPARE(area->checkBoxList.size(), 64);
        for (int c = 0; c < 64; ++c)
            QCOMPARE(area->checkBoxList.at(c), bands.at(c)->channelCheckBox());
    }

    void sliderEditsFollowSelection()
    {
        Fixture f;
        // The device starts at -10 everywhere except band 3 at -5 and band 7 at -18, and the
        // start-up reads bring these into the sliders.
        QVERIFY(f.open(4, [](Peer &p) { QVERIFY(setDeviceEq(p, eqGains(-10, {{3, -5}, {7, -18}}))); }));
        f.showTab("tab_2");
        QCOMPARE(f.eqSlider(3)->value(), -5);
        QCOMPARE(f.eqSlider(7)->value(), -18);
        QTest::mouseClick(f.bands().at(3)->channelCheckBox(), Qt::LeftButton);
        QTest::mouseClick(f.bands().at(7)->channelCheckBox(), Qt::LeftButton);
        // Cleared after setup so the final check sees only what the slider edits sent.
        f.peer->pty.clearRequests();

        // Three Down steps on band 3 take it from -5 to -8; band 7 is selected too and follows
        // step for step, but stops at -20 after two.
        press(f.eqSlider(3), Qt::Key_Down, 3);
        QCOMPARE(f.eqSlider(3)->value(), -8);
        QCOMPARE(f.eqSlider(7)->value(), -20); // clamped
        QCOMPARE(f.eqLabel(7), QStringLiteral("-20"));
        // Three Up steps put band 3 back at -5, while band 7 climbs from -20 to -17, not -15:
        // followers move by steps from where they stand, not by a kept offset.
        press(f.eqSlider(3), Qt::Key_Up, 3);
        QCOMPARE(f.eqSlider(3)->value(), -5);
        QCOMPARE(f.eqSlider(7)->value(), -17); // from where it stopped
        QCOMPARE(f.eqLabel(7), QStringLiteral("-17"));

        // Moving a band that is not selected moves it alone.
        press(f.eqSlider(5), Qt::Key_Down, 2);
        // Band 5 is not selected, so two Down steps take it alone from -10 to -12.
        QCOMPARE(f.eqSlider(5)->value(), -12);
        QCOMPARE(f.eqSlider(3)->value(), -5);
        QCOMPARE(f.eqSlider(7)->value(), -17);
        QVector<int> others = sliderValues(f);
        // The three edited bands are overwritten with -10 so the comparison proves every other
        // band stayed at -10.
        others[3] = others[5] = others[7] = -10;
        QCOMPARE(others, eqGains(-10));
        // Nothing is sent until "试听".
        QVERIFY(f.peer->pty.requests().isEmpty());
    }

    void selectAllBands()
    {
        Fixture f;
        // Band 0 at -2 and band 63 at -19 sit near opposite ends so a group step reaches the top
        // limit on one of them.
        QVERIFY(f.open(4, [](Peer &p) { QVERIFY(setDeviceEq(p, eqGains(-10, {{0, -2}, {63, -19}}))); }));
        f.showTab("tab_2");
        // The select-all box lives inside band 0's widget, the only band whose select-all column
        // is shown.
        auto *selectAll = f.bands().first()->findChild<QCheckBox *>(QStringLiteral("EQAllChannelSelectCheckBox"));
        QVERIFY(selectAll && selectAll->isVisible());
        QTest::mouseClick(selectAll, Qt::LeftButton);
        for (CEQItemWidget *b : f.bands())
            QVERIFY(b->channelCheckBox()->isChecked());
        // Once every band is checked, the column's label switches to the vertical "cancel select
        // all" text.
        QCOMPARE(f.bands().first()->findChild<QLabel *>(QStringLiteral("labelAll"))->text(),
                 QStringLiteral("取\n消\n全\n选"));

        // All bands step together; each stops at its own end of the range.
        press(f.eqSlider(10), Qt::Key_Up, 3);
        // Three Up steps with all bands selected: the -10 bands reach -7, band 0 stops at 0 after
        // two steps, band 63 moves from -19 to -16.
        QCOMPARE(sliderValues(f), eqGains(-7, {{0, 0}, {63, -16}}));

        // Unchecking any one band clears the select-all box, and checking it again sets the box
        // again, so select-all follows the bands.
        QTest::mouseClick(f.bands().at(20)->channelCheckBox(), Qt::LeftButton);
        QVERIFY(!selectAll->isChecked());
        QTest::mouseClick(f.bands().at(20)->channelCheckBox(), Qt::LeftButton);
        QVERIFY(selectAll->isChecked());
        // A second click on select-all unchecks every band.
        QTest::mouseClick(selectAll, Qt::LeftButton);
        for (CEQItemWidget *b : f.bands())
            QVERIFY(!b->channelCheckBox()->isChecked());
    }

    void writeEq()
    {
        Fixture f;
        // Bands 1 and 2 at -12 and -20; the write sends back what the window loaded at start-up.
        QVERIFY(f.open(4, [](Peer &p) { QVERIFY(setDeviceEq(p, eqGains(0, {{1, -12}, {2, -20}}))); }));
        f.peer->pty.clearRequests();
        // The write button sends a single frame, command(2, 0x30), carrying one byte per band.
        QTest::mouseClick(f.child<QPushButton>("EQArgWrite64ChannelBtn"), Qt::LeftButton);
        QVERIFY(f.waitDone());
        QCOMPARE(f.peer->commands(), QVector<int>{command(2, 0x30)});
        const QByteArray payload = f.peer->pty.requests().first().payload;
        QCOMPARE(payload.size(), 64);
        QCOMPARE(payload.left(4), hex("00 f4 ec 00"));
        QCOMPARE(payload, eqBytes(eqGains(0, {{1, -12}, {2, -20}})));
        QVERIFY(f.dialogs.isEmpty());
    }

    void readbackBeyondSliderRange()
    {
        Fixture f;
        QVERIFY(f.open(4));
        // The scripted read answer puts band 4 at -25 and band 5 at +6, both outside the slider's
        // -20..0 range; any other request gets an empty QByteArray from the script.
        f.peer->script = [](const PtyPeer::Request &r) {
            if (r.cmd == cmd::Algorithm && r.subCmd == algo::ReadEq)
                return PtyPeer::ok(r, eqBytes(eqGains(-3, {{4, -25}, {5, 6}})));
            return QByteArray();
        };
        QTest::mouseClick(f.child<QPushButton>("EQArgRead64ChannelBtn"), Qt::LeftButton);
        QVERIFY(f.waitDone());
        // The label shows the raw -25 and +6 while the sliders stop at -20 and 0.
        QCOMPARE(f.eqLabel(4), QStringLiteral("-25"));
        QCOMPARE(f.eqSlider(4)->value(), -20);
        QCOMPARE(f.eqLabel(5), QStringLiteral("6"));
        QCOMPARE(f.eqSlider(5)->value(), 0);
        QCOMPARE(f.eqLabel(6), QStringLiteral("-3"));

        // The write sends what the labels show: the device's own values.
        f.peer->script = {};
        f.peer->pty.clearRequests();
        QTest::mouseClick(f.child<QPushButton>("EQArgWrite64ChannelBtn"), Qt::LeftButton);
        // Waits up to five seconds for the write's frame to be recorded.
        QVERIFY(QTest::qWaitFor([&] { return !f.peer->pty.requests().isEmpty(); }, 5000));
        // Bytes 3 to 6 are bands 3 to 6 with gains -3, -25, 6, -3, that is fd e7 06 fd: the
        // payload is built from the label values, not from the clamped sliders.
        QCOMPARE(f.peer->pty.requests().first().payload.mid(3, 4), hex("fd e7 06 fd"));
    }

    void readbackIsNotSynchronised()
    {
        Fixture f;
        QVERIFY(f.open(4));
        f.showTab("tab_2");
        // Bands 1 and 2 are selected before the device values change, so only the read can bring
        // the new values in.
        QTest::mouseClick(f.bands().at(1)->channelCheckBox(), Qt::LeftButton);
        QTest::mouseClick(f.bands().at(2)->channelCheckBox(), Qt::LeftButton);
        QVERIFY(setDeviceEq(*f.peer, eqGains(0, {{1, -4}, {2, -15}})));
        f.peer->pty.clearRequests();
        QTest::mouseClick(f.child<QPushButton>("EQArgRead64ChannelBtn"), Qt::LeftButton);
        QVERIFY(f.waitDone());
        // Each selected band takes its own read-back value; the read does not step band 2 along
        // with band 1.
        QCOMPARE(f.eqSlider(1)->value(), -4);
        QCOMPARE(f.eqSlider(2)->value(), -15);
        QCOMPARE(f.eqLabel(2), QStringLiteral("-15"));
        // A read sends just command(2, 0x31).
        QCOMPARE(f.peer->commands(), QVector<int>{command(2, 0x31)});

        // The read-back positions are the base of the next step.
        press(f.eqSlider(1), Qt::Key_Down);
        // One Down step takes band 1 from -4 to -5, and band 2 follows from its read-back -15 to
        // -16.
        QCOMPARE(f.eqSlider(1)->value(), -5);
        QCOMPARE(f.eqSlider(2)->value(), -16);
    }

    void shortEqAnswerChangesNothing_data()
    {
        QTest::addColumn<int>("bytes");
        // One byte short of the 64 a read of EQ needs.
        QTest::newRow("63 of 64") << 63;
        QTest::newRow("result code only") << 0;
    }
    void shortEqAnswerChangesNothing()
    {
        QFETCH(int, bytes);
        Fixture f;
        QVERIFY(f.open(4, [](Peer &p) { QVERIFY(setDeviceEq(p, eqGains(-9))); }));
        const QVector<int> before = sliderValues(f);
        // Filling the answer with -2 makes any applied value differ from the -9 the window loaded
        // at start.
        f.peer->script = [bytes](const PtyPeer::Request &r) {
            if (r.cmd == cmd::Algorithm && r.subCmd == algo::ReadEq)
                return PtyPeer::ok(r, QByteArray(bytes, char(-2)));
            return QByteArray();
        };
        QTest::mouseClick(f.child<QPushButton>("EQArgRead64ChannelBtn"), Qt::LeftButton);
        // Refused whole by the session, in red: not "操作成功".
        QVERIFY(f.waitFailed(QStringLiteral("应答长度不足：read EQ 需要 64 字节，收到 %1 字节").arg(bytes)));
        // A short answer changes no slider and no label: all 64 labels still read "-9".
        QCOMPARE(sliderValues(f), before);
        QCOMPARE(valueLabels(f), QStringList(QVector<QString>(64, QStringLiteral("-9")).toList()));
        QVERIFY(f.dialogs.isEmpty());
    }

    // ---- switch reminders and the closed port, for every write ---------------------

    void writeWarnsWhenSwitchedOff_data()
    {
        // stages is the payload of the switch command sent to the device before the window opens;
        // an empty warning means no dialog is expected.
        QTest::addColumn<QByteArray>("stages");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QVector<int>>("sent");
        QTest::addColumn<QString>("warning");
        const QString eq = QStringLiteral("请使FFT及EQ开关处于打开状态");
        const QString nr = QStringLiteral("请使FFT及NR开关处于打开状态");
        const QString nli = QStringLiteral("请使FFT及NLI开关处于打开状态");
        QTest::newRow("EQ off") << hex("02 17") << "EQArgWrite64ChannelBtn" << QVector<int>{command(2, 0x30)} << eq;
        QTest::newRow("EQ, FFT off") << hex("00 1f") << "EQArgWrite64ChannelBtn" << QVector<int>{command(2, 0x30)}
                                     << eq;
        QTest::newRow("EQ, others off only") << hex("02 08") << "EQArgWrite64ChannelBtn"
                                             << QVector<int>{command(2, 0x30)} << QString();
        QTest::newRow("NR off") << hex("02 1d") << "NRARGWriteBtn" << QVector<int>{command(2, 0x20)} << nr;
        QTest::newRow("NR, FFT off") << hex("00 1f") << "NRARGWriteBtn" << QVector<int>{command(2, 0x20)} << nr;
        QTest::newRow("NLI off") << hex("02 0f") << "NRNLIDataWriteBtn"
                                 << QVector<int>{command(2, 0x22), command(2, 0x23)} << nli;
        QTest::newRow("NLI on") << hex("02 10") << "NRNLIDataWriteBtn"
                                << QVector<int>{command(2, 0x22), command(2, 0x23)} << QString();
    }
    void writeWarnsWhenSwitchedOff()
    {
        QFETCH(QByteArray, stages);
        QFETCH(QString, button);
        QFETCH(QVector<int>, sent);
        QFETCH(QString, warning);
        Fixture f;
        // The switches are set inside open's setup so the window's start-up reads bring in their
        // state.
        QVERIFY(f.open(4, [&](Peer &p) {
            QCOMPARE(p.device.handle(cmd::Control, control::SetAlgSwitches, stages), QByteArray(1, '\0'));
        }));
        // Valid calibration values keep the NLI write from being refused by its own input checks,
        // which nliRefusals covers.
        f.child<QLineEdit>("NRNLICalibrationLeftLineEdit")->setText(QStringLiteral("1"));
        f.child<QLineEdit>("NRNLICalibrationRightLineEdit")->setText(QStringLiteral("2"));
        f.peer->pty.clearRequests();
        QTest::mouseClick(f.child<QPushButton>(button), Qt::LeftButton);
        // The reminder is shown, yet the frames are still sent: every row, with or without a
        // warning, expects the same commands.
        QCOMPARE(f.dialogTexts(), warning.isEmpty() ? QStringList() : QStringList{warning});
        QVERIFY(f.waitDone());
        QCOMPARE(f.peer->commands(), sent);
    }

    void closedPortSendsNothing_data()
    {
        QTest::addColumn<QString>("button");
        // The read and write buttons of EQ, NR, NLI and WDRC each get their own row.
        for (const char *b : {"EQArgRead64ChannelBtn", "EQArgWrite64ChannelBtn", "NRARGReadBtn", "NRARGWriteBtn",
                              "NRNLIDataReadBtn", "NRNLIDataWriteBtn", "WDRCReadArgTogether", "WDRCwriteArgTogether"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }
    void closedPortSendsNothing()
    {
        QFETCH(QString, button);
        Fixture f;
        // Every switch off: a write that got through would also warn.
        QVERIFY(f.open(4, [](Peer &p) {
            QCOMPARE(p.device.handle(cmd::Control, control::SetAlgSwitches, hex("00 00")), QByteArray(1, '\0'));
        }));
        f.child<QLineEdit>("NRNLICalibrationLeftLineEdit")->setText(QStringLiteral("1"));
        f.child<QLineEdit>("NRNLICalibrationRightLineEdit")->setText(QStringLiteral("2"));
        // The port is closed after setup, and requests and dialogs are cleared so only what the
        // click causes is checked.
        QVERIFY(f.closePort());
        f.peer->pty.clearRequests();
        f.dialogs.clear();
        QTest::mouseClick(f.child<QPushButton>(button), Qt::LeftButton);
        // The worker's one message, no follow-up frame and no reminder.
        QCOMPARE(f.dialogTexts(), QStringList{QStringLiteral("请先连接助听器")});
        QVERIFY(f.peer->pty.requests().isEmpty());
    }

    // ---- NR -----------------------------------------------------------------

    void nrSliderAndWrite()
    {
        Fixture f;
        QVERIFY(f.open(4, [](Peer &p) {
            // f1 is -15 as a signed byte, the value the slider shows after start-up; the other
            // seven bytes are zero.
            QCOMPARE(p.device.handle(cmd::Algorithm, algo::WriteNr, hex("f1 00 00 00 00 00 00 00")),
                     QByteArray(1, '\0'));
        }));
        auto *slider = f.child<QSlider>("NoiseHorizontalSlider");
        auto *label = f.child<QLabel>("NoiseNumberShowLabel");
        // The device's -15 came in with the start-up reads.
        QCOMPARE(slider->value(), -15);
        QCOMPARE(label->text(), QStringLiteral("-15"));

        f.showTab("tab_3");
        f.peer->pty.clearRequests();
        // Each Right step raises the value by one, and the label is read right after each key, so
        // it follows without a write.
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(slider, Qt::Key_Right);
            seen << label->text();
        }
        QCOMPARE(seen, (QStringList{"-14", "-13", "-12"}));
        QVERIFY(f.peer->pty.requests().isEmpty());

        QTest::mouseClick(f.child<QPushButton>("NRARGWriteBtn"), Qt::LeftButton);
        QVERIFY(f.waitDone());
        QCOMPARE(f.peer->commands(), QVector<int>{command(2, 0x20)});
        // The written payload starts with f4, which is -12 as a signed byte, followed by seven
        // zero bytes.
        QCOMPARE(f.peer->pty.requests().first().payload, hex("f4 00 00 00 00 00 00 00"));
        QVERIFY(f.dialogs.isEmpty());

        // And back: the read shows what the device now holds.
        QTest::keyClick(slider, Qt::Key_Home);
        // Home moves the slider away from -12, so the read that follows has a visible effect.
        QVERIFY(slider->value() != -12);
        QTest::mouseClick(f.child<QPushButton>("NRARGReadBtn"), Qt::LeftButton);
        QVERIFY(f.waitDone());
        // The read brings back the -12 the device now holds, in both slider and label.
        QCOMPARE(slider->value(), -12);
        QCOMPARE(label->text(), QStringLiteral("-12"));
    }

    void nrAnswerWithoutData()
    {
        Fixture f;
        QVERIFY(f.open(4, [](Peer &p) {
            // The device holds f6, -10, which the slider must keep after the failed read.
            QCOMPARE(p.device.handle(cmd::Algorithm, algo::WriteNr, hex("f6 00 00 00 00 00 00 00")),
                     QByteArray(1, '\0'));
        }));
        f.peer->script = [](const PtyPeer::Request &r) {
            if (r.cmd == cmd::Algorithm && r.subCmd == algo::ReadNr)
                return PtyPeer::ok(r);
            return QByteArray();
        };
        QTest::mouseClick(f.child<QPushButton>("NRARGReadBtn"), Qt::LeftButton);
        // An answer without the byte a read of NR carries is a bad answer.
        QVERIFY(f.waitFailed(QStringLiteral("应答长度不足：read NR 需要 1 字节，收到 0 字节")));
        // The failed read leaves the -10 loaded at start-up.
        QCOMPARE(f.child<QSlider>("NoiseHorizontalSlider")->value(), -10);
        QVERIFY(f.dialogs.isEmpty());
    }

    // ---- NLI -----------------------------------------------------------------

    void calibrationFields_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Each row is typed key by key; the field keeps only keys that leave a value in -128..127,
        // so "-129" and "128" lose their last digit, a digit after a leading "0" or "-0" is
        // dropped, and so are letters.
        QTest::newRow("negative") << "-5" << "-5";
        QTest::newRow("lowest") << "-128" << "-128";
        QTest::newRow("below lowest") << "-129" << "-12";
        QTest::newRow("highest") << "127" << "127";
        QTest::newRow("above highest") << "128" << "12";
        QTest::newRow("minus zero") << "-0" << "-";
        QTest::newRow("leading zero") << "05" << "0";
        QTest::newRow("letters") << "1x2" << "12";
    }
    void calibrationFields()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Fixture f;
        QVERIFY(f.open(4));
        auto *error = f.child<QLabel>("NRNLIErrorShowLabel");
        for (const char *name : {"NRNLICalibrationLeftLineEdit", "NRNLICalibrationRightLineEdit"}) {
            auto *field = f.child<QLineEdit>(name);
            field->clear();
            // Preset text in the error label lets the check below prove that typing into a field
            // clears it.
            error->setText(QStringLiteral("旧的提示"));
            QTest::keyClicks(field, typed);
            QCOMPARE(field->text(), shown);
            QVERIFY(error->text().isEmpty());
        }
    }

    void writeNli()
    {
        Fixture f;
        QVERIFY(f.open(4));
        f.showTab("tab_10");
        auto *left = f.child<QLineEdit>("NRNLICalibrationLeftLineEdit");
        auto *right = f.child<QLineEdit>("NRNLICalibrationRightLineEdit");
        left->clear();
        right->clear();
        QTest::keyClicks(left, "-5");
        QTest::keyClicks(right, "10");
        f.peer->pty.clearRequests();
        // The device reports its level with the values it now holds.
        f.peer->script = [](const PtyPeer::Request &r) {
            if (r.cmd == cmd::Algorithm && r.subCmd == algo::ReadNli)
                return PtyPeer::ok(r, hex("3a fb 0a"));
            return QByteArray();
        };
        QTest::mouseClick(f.child<QPushButton>("NRNLIDataWriteBtn"), Qt::LeftButton);
        QVERIFY(f.waitDone());
        // The write, command(2, 0x22), is followed by a read of the level, command(2, 0x23).
        QCOMPARE(f.peer->commands(), (QVector<int>{command(2, 0x22), command(2, 0x23)}));
        // Payload 00 fb 0a: a zero byte, then left -5 and right 10 as signed bytes.
        QCOMPARE(f.peer->pty.requests().first().payload, hex("00 fb 0a"));
        // The level label takes 58 from the read that follows the write, while the fields keep the
        // typed values.
        QCOMPARE(f.child<QLabel>("showNRNLISPLLabel")->text(), QStringLiteral("58"));
        QCOMPARE(left->text(), QStringLiteral("-5"));
        QCOMPARE(right->text(), QStringLiteral("10"));
        QVERIFY(f.dialogs.isEmpty());
    }

    void nliRefusals_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        // Each row leaves the fields so that the write must be refused before any frame is built.
        QTest::newRow("left empty") << "" << "10";
        QTest::newRow("right empty") << "3" << "";
        QTest::newRow("only a minus sign") << "-" << "10";
        // Text restored from the settings file bypasses the validator.
        QTest::newRow("out of range") << "200" << "10";
    }
    void nliRefusals()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        Fixture f;
        QVERIFY(f.open(4));
        f.child<QLineEdit>("NRNLICalibrationLeftLineEdit")->setText(left);
        f.child<QLineEdit>("NRNLICalibrationRightLineEdit")->setText(right);
        f.peer->pty.clearRequests();
        QTest::mouseClick(f.child<QPushButton>("NRNLIDataWriteBtn"), Qt::LeftButton);
        // The refusal goes to the status strip only: no dialog and no frame.
        QCOMPARE(f.status(), QStringLiteral("请输入正确的噪声等级识别的校准值参数"));
        QVERIFY(f.dialogs.isEmpty());
        QVERIFY(f.peer->pty.requests().isEmpty());
    }

    void nliAnswers_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("shown"); // level, left, right
        QTest::addColumn<QString>("refusal");   // in red; empty: "操作成功"
        // The values preset before each read, expected unchanged when the answer is refused.
        const QStringList unchanged{"0", "7", "8"};
        QTest::newRow("complete") << hex("3a fb 0a") << QStringList{"58", "-5", "10"} << QString();
        // 0x80 reads as -128 and 0x7f as 127, which shows the three bytes are taken as signed.
        QTest::newRow("extremes") << hex("80 7f 80") << QStringList{"-128", "127", "-128"} << QString();
        // A fourth byte is ignored; the first three are applied as in the complete answer.
        QTest::newRow("a field appended") << hex("3a fb 0a 44") << QStringList{"58", "-5", "10"} << QString();
        QTest::newRow("result code only") << QByteArray() << unchanged
                                          << QStringLiteral("应答长度不足：read NLI 需要 3 字节，收到 0 字节");
        QTest::newRow("two of three bytes") << hex("3a fb") << unchanged
                                            << QStringLiteral("应答长度不足：read NLI 需要 3 字节，收到 2 字节");
    }
    void nliAnswers()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, shown);
        QFETCH(QString, refusal);
        Fixture f;
        QVERIFY(f.open(4));
        // Known start values make any change by a refused answer visible.
        f.child<QLabel>("showNRNLISPLLabel")->setText(QStringLiteral("0"));
        f.child<QLineEdit>("NRNLICalibrationLeftLineEdit")->setText(QStringLiteral("7"));
        f.child<QLineEdit>("NRNLICalibrationRightLineEdit")->setText(QStringLiteral("8"));
        f.peer->script = [data](const PtyPeer::Request &r) {
            if (r.cmd == cmd::Algorithm && r.subCmd == algo::ReadNli)
                return PtyPeer::ok(r, data);
            return QByteArray();
        };
        QTest::mouseClick(f.child<QPushButton>("NRNLIDataReadBtn"), Qt::LeftButton);
        // Rows without a refusal must end in success; the others must fail with exactly that text.
        QVERIFY(refusal.isEmpty() ? f.waitDone() : f.waitFailed(refusal));
        QCOMPARE((QStringList{f.child<QLabel>("showNRNLISPLLabel")->text(),
                              f.child<QLineEdit>("NRNLICalibrationLeftLineEdit")->text(),
                              f.child<QLineEdit>("NRNLICalibrationRightLineEdit")->text()}),
                 shown);
        QVERIFY(f.dialogs.isEmpty());
    }

    // ---- parameter sets ---------------------------------------------------------

    void parameterSetReloadsPanels()
    {
        Fixture f;
        // Set index 1 gets NR e7, which is -25, and all EQ bands at -11, then index 0 is selected
        // again so the window starts on set index 0.
        QVERIFY(f.open(4, [](Peer &p) {
            // Parameter set 2 (index 1) of the device: its own NR and EQ.
            QCOMPARE(p.device.handle(cmd::Control, control::SelectParamSet, QByteArray(1, '\1')),
                     QByteArray(1, '\0'));
            QCOMPARE(p.device.handle(cmd::Algorithm, algo::WriteNr, hex("e7 00 00 00 00 00 00 00")),
                     QByteArray(1, '\0'));
            QVERIFY(setDeviceEq(p, eqGains(-11)));
            QCOMPARE(p.device.handle(cmd::Control, control::SelectParamSet, QByteArray(1, '\0')),
                     QByteArray(1, '\0'));
        }));
        // Confirms the start-up state does not already show set index 1's NR value.
        QVERIFY(f.child<QSlider>("NoiseHorizontalSlider")->value() != -25);
        f.peer->pty.clearRequests();
        // The button must send these ten frames in exactly this order.
        QTest::mouseClick(f.child<QPushButton>("AlgARGBtn_2"), Qt::LeftButton);
        QVERIFY(f.waitDone());
        QCOMPARE(f.peer->commands(),
                 (QVector<int>{command(1, 0x11), command(1, 0x12), command(2, 0x01), command(2, 0x01),
                               command(2, 0x11), command(2, 0x21), command(2, 0x23), command(2, 0x31),
                               command(1, 0x12), command(2, 0x01)}));
        // After the switch the NR slider shows -25 and every EQ band -11, set index 1's values.
        QCOMPARE(f.child<QSlider>("NoiseHorizontalSlider")->value(), -25);
        QCOMPARE(sliderValues(f), eqGains(-11));
    }
};

// Builds the application object and runs every slot in declaration order, each _data slot feeding
// its test's rows.
QTEST_MAIN(TestAlgPanelsEqNrNli)
#include "tst_algpanels_eqnrnli.moc"
