// The WDRC tab driven through the real window: rows, channel count, the read
// and write buttons, synchronised editing, selection and the curve chart,
// against a hearing aid on a pseudo-terminal.

#include "support/algpanelfixture.h"

#include "core/channelrange.h"
#include "core/wdrc_codec.h"
#include "core/wdrc_curve.h"
#include "widgets/rubberscrollarea.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <cstring>

using namespace algtest;

namespace {

// Distinct values per channel, all within the editors' ranges.
QVector<algo::WdrcChannel> distinctChannels(int n)
{
    // Channel k gets Gain 40 - k, MPO 130 - k and CT 50 + k, so every channel differs in every
    // quantity. For 32 channels, channel 31 gets Gain 9, MPO 99, CT 81 and a CR of 1.5 + 0.1 * 11
    // = 2.6. The k % 20 makes the CR repeat from channel 20, which keeps it between 1.5 and 3.4.
    QVector<algo::WdrcChannel> out(n);
    for (int k = 0; k < n; ++k) {
        out[k].gain = 40 - k;
        out[k].mpo = 130 - k;
        out[k].ct = 50 + k;
        out[k].cr = algo::crToWire(1.5 + 0.1 * (k % 20));
    }
    return out;
}

// Writes all WDRC values straight into the simulated device through its handler. No frame crosses
// the pseudo-terminal and the window is not told, so tests can change the device behind the
// console's back or seed it before start-up.
bool setDeviceWdrc(Peer &p, const QVector<algo::WdrcChannel> &channels, quint32 attack, quint32 release)
{
    const QByteArray answer = p.device.handle(cmd::Algorithm, algo::WriteWdrcAll,
                                              algo::buildWdrcAllBlock(channels, {attack, release}));
    // Success is an answer of exactly one zero byte. Any other answer, including an empty one,
    // counts as a failure.
    return answer == QByteArray(1, '\0');
}

// Reads four bytes in host byte order into a float. memcpy avoids any alignment demand on the byte
// array's data. Callers keep offset + 4 within the array.
float floatAt(const QByteArray &b, int offset)
{
    float f;
    std::memcpy(&f, b.constData() + offset, 4);
    return f;
}

// Everything the WDRC readbacks may change.
QStringList wdrcShown(const Fixture &f)
{
    // Snapshot of what a readback can alter: four strings per row in use, then the attack and
    // release texts. With 4 rows this gives 18 strings. CR is formatted with one decimal, so
    // sub-decimal noise does not count as a change.
    QStringList out;
    for (int k = 0; k < f.rowsInUse().size(); ++k) {
        out << f.gain(k)->currentText() << f.ct(k)->currentText() << f.mpo(k)->currentText()
            << QString::number(f.cr(k)->value(), 'f', 1);
    }
    out << f.child<QLineEdit>("WDRCATLineEdit")->text() << f.child<QLineEdit>("WDRCRTLineEdit")->text();
    return out;
}

// Wrapping the brace list in a call puts its commas inside parentheses. Without that, QCOMPARE
// would split a list of points into several macro arguments.
QVector<QPointF> points(std::initializer_list<QPointF> l) { return QVector<QPointF>(l); }

} // namespace

// Each slot builds its own Fixture, so no window, port or device state carries from one test to
// the next.
class TestAlgPanelsWdrc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QtTest calls initTestCase once before any other slot, so the two tables filled here are
        // in place for every test below.
        fillResultTexts();
        fillFileKindNames();
    }

    // ---- start-up and channel count --------------------------------------------

    void startupShowsDeviceChannels_data()
    {
        // Number of channels the simulated device reports at start-up.
        QTest::addColumn<int>("channels");
        QTest::newRow("4 channels") << 4;
        QTest::newRow("8 channels") << 8;
        // The device answers 32 with a count of 0, as countAnswers checks, so this row tests that
        // mapping at start-up.
        QTest::newRow("32 channels, reported as 0") << 32;
    }
    void startupShowsDeviceChannels()
    {
        QFETCH(int, channels);
        Fixture f;
        const QVector<algo::WdrcChannel> values = distinctChannels(channels);
        // The callback seeds the device before the window's start-up reads. Those reads must
        // therefore show exactly these values.
        QVERIFY(f.open(channels, [&](Peer &p) { QVERIFY(setDeviceWdrc(p, values, 1000, 2000)); }));

        auto *count = f.child<QComboBox>("WDRCChannelCounBox");
        QCOMPARE(count->currentText(), QString::number(channels));
        // While the port is open the count comes from the device and the box is locked.
        // failedCountQueryMeans32 shows that closing the port unlocks it.
        QVERIFY(!count->isEnabled());
        QCOMPARE(f.window->deviceChannelCount(), channels);

        // Rows are built as far as a channel count has needed them.
        const auto rows = f.rows();
        // Rows are never removed. A 32-channel device builds 32 rows, while a smaller one still
        // has the start count of rows, with the extra ones hidden.
        QCOMPARE(rows.size(), qMax(channels, algo::kWdrcStartChannelCount));
        const QStringList labels = algo::wdrcChannelLabels(algo::readWdrcChannelRange(channels).texts, channels);
        auto *shown = f.child<QComboBox>("FrequencyBandCoBoxFirst");
        QCOMPARE(shown->count(), channels);
        for (int k = 0; k < rows.size(); ++k) {
            const bool inUse = k < channels;
            // In-use and spare rows are told apart by object name as well as by visibility.
            QCOMPARE(rows.at(k)->objectName(), QString::fromLatin1(inUse ? "enableWidget" : "disableWidget"));
            // Visibility is judged relative to the tab because the tab itself is not on screen
            // yet.
            QCOMPARE(rows.at(k)->isVisibleTo(f.child("tab")), inUse);
            if (!inUse)
                continue;
            QCOMPARE(shown->itemText(k), labels.at(k));
            QCOMPARE(f.gain(k)->currentText(), QString::number(values[k].gain));
            QCOMPARE(f.ct(k)->currentText(), QString::number(values[k].ct));
            QCOMPARE(f.mpo(k)->currentText(), QString::number(values[k].mpo));
            // crForEditor converts the wire CR into the editor's value. The test dereferences its
            // result, so these seeded values must be convertible.
            QCOMPARE(f.cr(k)->value(), *algo::crForEditor(values[k].cr));
        }
        QCOMPARE(f.child<QLineEdit>("WDRCATLineEdit")->text(), QStringLiteral("1000"));
        QCOMPARE(f.child<QLineEdit>("WDRCRTLineEdit")->text(), QStringLiteral("2000"));

        // Each row has its own grid; the editors still form straight columns.
        f.showTab("tab");
        // Flushes posted layout requests, so the positions measured below are final.
        QCoreApplication::sendPostedEvents();
        QWidget *content = f.child("scrollAreaWidgetContents");
        const int gainX = f.gain(0)->mapTo(content, QPoint()).x();
        const int mpoX = f.mpo(0)->mapTo(content, QPoint()).x();
        // The Gain editor must sit to the right of the row's selection box.
        QVERIFY(gainX > f.rowBox(0)->mapTo(content, QPoint()).x());
        for (int k = 1; k < channels; ++k) {
            QCOMPARE(f.gain(k)->mapTo(content, QPoint()).x(), gainX);
            QCOMPARE(f.mpo(k)->mapTo(content, QPoint()).x(), mpoX);
        }

        // The readback redrew the curve of channel 0 from the values it showed.
        const algo::WdrcChannel &c0 = values[0];
        // Curve expected from channel 0's seeded Gain, CT, editor CR and MPO.
        QCOMPARE(f.curve(), algo::wdrcCurve(float(c0.gain), float(c0.ct), *algo::crForEditor(c0.cr), float(c0.mpo)));
    }

    void failedCountQueryMeans32()
    {
        Fixture f;
        // The count query is made to fail with a non-zero result code. The window must then fall
        // back to 32 rather than stop.
        QVERIFY(f.open(4, [](Peer &p) { p.device.forceResult(cmd::Algorithm, algo::ReadChannelCount, 0x07); }));
        auto *count = f.child<QComboBox>("WDRCChannelCounBox");
        QCOMPARE(count->currentText(), QStringLiteral("32"));
        QVERIFY(!count->isEnabled());
        QCOMPARE(f.window->deviceChannelCount(), 32);
        // All 32 rows are in use after the fallback.
        QCOMPARE(f.rowsInUse().size(), 32);
        // No message, and the reads queued behind it still went out.
        QCOMPARE(f.status(), QStringLiteral("操作成功"));
        // The read-all request is still present, so the failed count query did not cancel the
        // reads queued after it.
        QVERIFY(!f.peer->requestsFor(cmd::Algorithm, algo::ReadWdrcAll).isEmpty());

        // Closing the port hands the choice back to the user.
        QVERIFY(f.closePort());
        QVERIFY(count->isEnabled());
    }

    void countAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("rowsInUse");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("8") << 8 << "8" << 8 << QString();
        QTest::newRow("0 stands for 32") << 0 << "32" << 32 << QString();
        // An unsupported count keeps the rows at 4 and raises one dialog. deviceChannelCount still
        // records 5, as checked below.
        QTest::newRow("unsupported 5") << 5 << "4" << 4 << QStringLiteral("设备报告的通道数量5不受支持");
    }
    void countAnswers()
    {
        QFETCH(int, answer);
        QFETCH(QString, shown);
        QFETCH(int, rowsInUse);
        QFETCH(QString, dialog);
        Fixture f;
        QVERIFY(f.open(4));
        // The script answers only the count query. Returning an empty array leaves every other
        // request to the simulated device.
        f.peer->script = [answer](const PtyPeer::Request &r) {
            if (r.cmd == cmd::Algorithm && r.subCmd == algo::ReadChannelCount)
                return PtyPeer::ok(r, QByteArray(1, char(answer)));
            return QByteArray();
        };
        // The read-together button asks for the channel count as well as the parameters.
        QTest::mouseClick(f.child<QPushButton>("WDRCReadArgTogether"), Qt::LeftButton);
        QVERIFY(f.waitDone());
        auto *count = f.child<QComboBox>("WDRCChannelCounBox");
        QCOMPARE(count->currentText(), shown);
        QVERIFY(!count->isEnabled());
        QCOMPARE(f.rowsInUse().size(), rowsInUse);
        // Only 0 is translated to 32. Any other answer, even an unsupported one, is stored as the
        // device's count.
        QCOMPARE(f.window->deviceChannelCount(), answer == 0 ? 32 : answer);
        // A dialog appears only for the unsupported count. The other rows expect no dialog at all.
        QCOMPARE(f.dialogTexts(), dialog.isEmpty() ? QStringList() : QStringList{dialog});

        if (answer == 5) {
            // The rows cannot match such a device: write all refuses to send.
            f.peer->pty.clearRequests();
            QTest::mouseClick(f.child<QPushButton>("WDRCwriteArgTogether"), Qt::LeftButton);
            QVERIFY(f.waitDone());
            // Requests are cleared first, so an empty list means the write-all click sent no
            // block.
            QVERIFY(f.peer->requestsFor(cmd::Algorithm, algo::WriteWdrcAll).isEmpty());
        }
    }

    // ---- write all ----------------------------------------------------------------

    void writeAllSendsBlock_data()
    {
        QTest::addColumn<int>("channels");
        QTest::newRow("4") << 4;
        QTest::newRow("32") << 32;
    }
    void writeAllSendsBlock()
    {
        QFETCH(int, channels);
        Fixture f;
        QVERIFY(f.open(channels));
        f.showTab("tab");
        // The user's values: channel k gets Gain 20 + k, CT 70 + k, MPO 100 + k;
        // channel 0 a CR of 2.5, the others 1.0 + k/10 (capped).
        for (int k = 0; k < channels; ++k) {
            f.gain(k)->setCurrentText(QString::number(20 + k));
            f.ct(k)->setCurrentText(QString::number(70 + k));
            f.mpo(k)->setCurrentText(QString::number(100 + k));
            // Blocks the spin box's signals, so setting CR runs none of the window's reactions to
            // an edit.
            const QSignalBlocker b(f.cr(k));
            // CR 1.0 + k/10 reaches the 4.0 cap from channel 30 on. For example, channel 31 would
            // be 4.1 and is set to 4.0, while channel 5 gets 1.5.
            f.cr(k)->setValue(k == 0 ? 2.5 : qMin(4.0, 1.0 + 0.1 * k));
        }
        auto *at = f.child<QLineEdit>("WDRCATLineEdit");
        auto *rt = f.child<QLineEdit>("WDRCRTLineEdit");
        // The fields are cleared and then typed into, so the validator sees each keystroke as a
        // user's would.
        at->clear();
        rt->clear();
        QTest::keyClicks(at, "1000");
        QTest::keyClicks(rt, "65535");
        // Discards the start-up traffic, so only the write's frames are counted.
        f.peer->pty.clearRequests();

        QTest::mouseClick(f.child<QPushButton>("WDRCwriteArgTogether"), Qt::LeftButton);
        QVERIFY(f.waitDone());
        // Write-all is a single frame.
        QCOMPARE(f.peer->commands(), QVector<int>{command(2, 0x10)});
        const QByteArray block = f.peer->pty.requests().first().payload;
        // Layout checked below: Gain at 0 to 31, MPO at 32 to 63, CT at 64 to 95, 32 four-byte CR
        // values at 96 to 223 and eight more bytes at 224, giving 232 in all. The block is 32
        // channels wide even for 4 channels, and unused slots stay zero.
        QCOMPARE(block.size(), 232);
        for (int k = 0; k < 32; ++k) {
            const bool used = k < channels;
            QCOMPARE(int(uchar(block[k])), used ? 20 + k : 0);
            QCOMPARE(int(uchar(block[32 + k])), used ? 100 + k : 0);
            QCOMPARE(int(uchar(block[64 + k])), used ? 70 + k : 0);
            QCOMPARE(floatAt(block, 96 + 4 * k), used ? algo::crToWire(k == 0 ? 2.5 : qMin(4.0, 1.0 + 0.1 * k)) : 0.0f);
        }
        // Channel 0's CR bytes are pinned to a literal, so the byte order on the wire is checked
        // independently of crToWire.
        QCOMPARE(block.mid(96, 4), hex("00 00 20 40"));
        // The eight bytes after the CR array are pinned to fixed bytes taken from the times typed
        // above.
        QCOMPARE(block.mid(224, 8), hex("e8 03 00 00 ff ff 00 00"));
        // FFT and WDRC are on at the device: no reminder.
        QVERIFY(f.dialogs.isEmpty());
    }

    void writeAllRefusals_data()
    {
        QTest::addColumn<QString>("attack");
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("countShown");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QVector<int>>("sent");
        // Status text for a write-all refused over its times. It differs from the wording used by
        // the separate write.
        const QString times = QStringLiteral("请输入正确WDRC的时间参数");
        // Status and dialog text for rows that do not match the device's count.
        const QString mismatch = QStringLiteral("通道数量不匹配，已重新获取当前运行参数");
        QTest::newRow("release empty") << "10" << "" << "4" << times << QStringList() << QVector<int>();
        QTest::newRow("attack blank") << "  " << "10" << "4" << times << QStringList() << QVector<int>();
        // Text restored from the settings file bypasses the validator.
        QTest::newRow("attack with leading zero") << "0100" << "10" << "4" << times << QStringList()
                                                 << QVector<int>();
        // One above 65535, the largest value timeFields lets a user type.
        QTest::newRow("release too large") << "10" << "65536" << "4" << times << QStringList()
                                          << QVector<int>();
        // Rows for 8 channels on a 4-channel device (e.g. after previewing a
        // mode file): only the count is asked for, nothing is written.
        QTest::newRow("count mismatch") << "10" << "100" << "8" << mismatch << QStringList{mismatch}
                                        << QVector<int>{command(2, 0x01)};
    }
    void writeAllRefusals()
    {
        QFETCH(QString, attack);
        QFETCH(QString, release);
        QFETCH(QString, countShown);
        QFETCH(QString, status);
        QFETCH(QStringList, dialogs);
        QFETCH(QVector<int>, sent);
        Fixture f;
        QVERIFY(f.open(4));
        // setText skips the keystroke path, so values the validator would block can reach the
        // write's own checks.
        f.child<QLineEdit>("WDRCATLineEdit")->setText(attack);
        f.child<QLineEdit>("WDRCRTLineEdit")->setText(release);
        // Changed in code while the box is locked by the open port, to produce rows that disagree
        // with the 4-channel device.
        f.child<QComboBox>("WDRCChannelCounBox")->setCurrentText(countShown);
        f.peer->pty.clearRequests();

        QTest::mouseClick(f.child<QPushButton>("WDRCwriteArgTogether"), Qt::LeftButton);
        // Dialogs are checked straight after the click, before any answer is processed. A
        // refusal's dialog must therefore be raised synchronously.
        QCOMPARE(f.dialogTexts(), dialogs);
        if (sent.isEmpty()) {
            // Without a frame to wait for, the refusal's status must already be showing.
            QCOMPARE(f.status(), status);
        } else {
            // The red text gives way to the query at once; the box stays.
            QVERIFY(f.waitDone());
            // The device's answer puts the rows right again.
            QCOMPARE(f.child<QComboBox>("WDRCChannelCounBox")->currentText(), QStringLiteral("4"));
            // The count answer of 4 brings the rows back to 4.
            QCOMPARE(f.rowsInUse().size(), 4);
        }
        // On a refusal over the times, nothing is sent. On a count mismatch, the count query is
        // the only frame.
        QCOMPARE(f.peer->commands(), sent);
    }

    void writeAllWarnsWhenSwitchedOff_data()
    {
        QTest::addColumn<QByteArray>("stages");
        // Switch bytes sent to the device before start-up. The row name says which stage each one
        // leaves off.
        QTest::newRow("WDRC off") << hex("02 1b");
        QTest::newRow("FFT off") << hex("00 1f");
    }
    void writeAllWarnsWhenSwitchedOff()
    {
        QFETCH(QByteArray, stages);
        Fixture f;
        QVERIFY(f.open(4, [&](Peer &p) {
            // The switches are set through the device's own handler, so the window learns of them
            // only through its start-up reads.
            QCOMPARE(p.device.handle(cmd::Control, control::SetAlgSwitches, stages), QByteArray(1, '\0'));
        }));
        f.peer->pty.clearRequests();
        QTest::mouseClick(f.child<QPushButton>("WDRCwriteArgTogether"), Qt::LeftButton);
        // A warning only: the write has gone out.
        QCOMPARE(f.dialogTexts(), QStringList{QStringLiteral("请使FFT及WDRC开关处于打开状态")});
        QVERIFY(f.waitDone());
        // The warning does not stop the write: the block still goes out.
        QCOMPARE(f.peer->commands(), QVector<int>{command(2, 0x10)});
    }

    // ---- separate reads and writes ---------------------------------------------------

    void writeSeparately_data()
    {
        QTest::addColumn<int>("channels");
        QTest::newRow("4") << 4;
        QTest::newRow("32") << 32;
    }
    void writeSeparately()
    {
        QFETCH(int, channels);
        Fixture f;
        const QVector<algo::WdrcChannel> values = distinctChannels(channels);
        QVERIFY(f.open(channels, [&](Peer &p) { QVERIFY(setDeviceWdrc(p, values, 1000, 30)); }));
        f.peer->pty.clearRequests();

        // The button is hidden in this build of the tab; its action stays.
        f.child<QPushButton>("WDRCwriteArg")->click();
        QVERIFY(f.waitDone());
        // Five frames in a fixed order: the times first, then CT, CR, Gain and MPO, as the payload
        // checks below confirm.
        QCOMPARE(f.peer->commands(), (QVector<int>{command(2, 0x1a), command(2, 0x12), command(2, 0x14),
                                                   command(2, 0x16), command(2, 0x18)}));
        const auto req = f.peer->pty.requests();
        // The times frame is pinned to fixed bytes that correspond to the times seeded at open.
        QCOMPARE(req.at(0).payload, hex("e8 03 00 00 1e 00 00 00"));
        // Unlike write-all, the separate frames are sized to the channel count and not to 32. For
        // 32 channels, the CR frame is 128 bytes.
        QCOMPARE(req.at(1).payload.size(), channels);
        QCOMPARE(req.at(2).payload.size(), 4 * channels);
        QCOMPARE(req.at(3).payload.size(), channels);
        QCOMPARE(req.at(4).payload.size(), channels);
        for (int k = 0; k < channels; ++k) {
            QCOMPARE(int(uchar(req.at(1).payload[k])), values[k].ct);
            // An exact comparison holds because the device's wire CR comes back unchanged.
            QCOMPARE(floatAt(req.at(2).payload, 4 * k), values[k].cr);
            QCOMPARE(int(uchar(req.at(3).payload[k])), values[k].gain);
            QCOMPARE(int(uchar(req.at(4).payload[k])), values[k].mpo);
        }
        // The device's switches are on by default, so no reminder appears.
        QVERIFY(f.dialogs.isEmpty());
    }

    void writeSeparatelyRefusals()
    {
        Fixture f;
        QVERIFY(f.open(4));
        f.child<QLineEdit>("WDRCATLineEdit")->clear();
        f.peer->pty.clearRequests();
        f.child<QPushButton>("WDRCwriteArg")->click();
        // A cleared attack time is refused before any frame and shown as status text.
        QCOMPARE(f.status(), QStringLiteral("请输入正确的时间参数"));

        // Port closed: the first frame is refused and none after it is tried.
        QTest::keyClicks(f.child<QLineEdit>("WDRCATLineEdit"), "5");
        QVERIFY(f.closePort());
        f.child<QPushButton>("WDRCwriteArg")->click();
        QCOMPARE(f.dialogTexts(), QStringList{QStringLiteral("请先连接助听器")});
        // Requests were not cleared after the first refusal, so this empty list also shows that
        // the time refusal sent nothing.
        QVERIFY(f.peer->pty.requests().isEmpty());
    }

    void readSeparately()
    {
        Fixture f;
        QVERIFY(f.open(4));
        // The device changes behind the console's back; the separate reads
        // bring every quantity over.
        const QVector<algo::WdrcChannel> values = distinctChannels(4);
        // The device is changed directly, with no frames, so only the reads can bring the new
        // values to the window.
        QVERIFY(setDeviceWdrc(*f.peer, values, 77, 88));
        f.peer->pty.clearRequests();
        f.child<QPushButton>("WDRCReadArg")->click();
        QVERIFY(f.waitDone());
        // Reads go in the same order as the separate writes: times, CT, CR, Gain and MPO.
        QCOMPARE(f.peer->commands(), (QVector<int>{command(2, 0x1b), command(2, 0x13), command(2, 0x15),
                                                   command(2, 0x17), command(2, 0x19)}));
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(f.gain(k)->currentText(), QString::number(values[k].gain));
            QCOMPARE(f.ct(k)->currentText(), QString::number(values[k].ct));
            QCOMPARE(f.mpo(k)->currentText(), QString::number(values[k].mpo));
            QCOMPARE(f.cr(k)->value(), *algo::crForEditor(values[k].cr));
        }
        QCOMPARE(f.child<QLineEdit>("WDRCATLineEdit")->text(), QStringLiteral("77"));
        QCOMPARE(f.child<QLineEdit>("WDRCRTLineEdit")->text(), QStringLiteral("88"));
    }

    // ---- readback details ------------------------------------------------------

    void valueWithoutItemLeavesEditor()
    {
        QVector<algo::WdrcChannel> values = distinctChannels(4);
        // The Gain items end at 60, as the clamp in comboEditsFollowSelection shows, so 70 has no
        // item.
        values[1].gain = 70; // not an item of the Gain box
        values[2].ct = 30;   // below the CT items
        Fixture f;
        QVERIFY(f.open(4));
        // Only read-all is replaced, by a block holding these values and the times 5 and 6. The
        // count query is still answered by the device.
        f.peer->script = [values](const PtyPeer::Request &r) {
            if (r.cmd == cmd::Algorithm && r.subCmd == algo::ReadWdrcAll)
                return PtyPeer::ok(r, algo::buildWdrcAllBlock(values, {5, 6}));
            return QByteArray();
        };
        const QString gainBefore = f.gain(1)->currentText();
        const QString ctBefore = f.ct(2)->currentText();
        QTest::mouseClick(f.child<QPushButton>("WDRCReadArgTogether"), Qt::LeftButton);
        QVERIFY(f.waitDone());
        // When a value has no item, the editor keeps its earlier text instead of showing the
        // unmatched value.
        QCOMPARE(f.gain(1)->currentText(), gainBefore);
        QCOMPARE(f.ct(2)->currentText(), ctBefore);
        // The rest of the answer is shown.
        QCOMPARE(f.gain(0)->currentText(), QString::number(values[0].gain));
        QCOMPARE(f.mpo(1)->currentText(), QString::number(values[1].mpo));
        QCOMPARE(f.child<QLineEdit>("WDRCATLineEdit")->text(), QStringLiteral("5"));
        // Unmatched values are passed over silently, with no dialog.
        QVERIFY(f.dialogs.isEmpty());
    }

    void shortAnswersChangeNothing_data()
    {
        QTest::addColumn<int>("sub");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("refusal");
        // Builds the session's refusal text from the request's name, the bytes it needs and the
        // bytes it got. With 4 channels, CT, Gain and MPO each need 4 bytes, CR needs 16, the
        // times need 8 and read-all needs 232.
        const auto cut = [](const char *name, int need, int got) {
            return QStringLiteral("应答长度不足：%1 需要 %2 字节，收到 %3 字节").arg(QLatin1String(name)).arg(need).arg(got);
        };
        QTest::newRow("all parameters, 231 bytes") << int(algo::ReadWdrcAll) << 231
                                                   << cut("read all WDRC parameters", 232, 231);
        QTest::newRow("all parameters, none") << int(algo::ReadWdrcAll) << 0
                                              << cut("read all WDRC parameters", 232, 0);
        QTest::newRow("times, 7 bytes") << int(algo::ReadWdrcTimes) << 7 << cut("read WDRC times", 8, 7);
        QTest::newRow("CT, 3 of 4") << int(algo::ReadWdrcCt) << 3 << cut("read WDRC CT", 4, 3);
        QTest::newRow("CR, 15 of 16 bytes") << int(algo::ReadWdrcCr) << 15 << cut("read WDRC CR", 16, 15);
        QTest::newRow("Gain, none") << int(algo::ReadWdrcGain) << 0 << cut("read WDRC gain", 4, 0);
        QTest::newRow("MPO, 1 of 4") << int(algo::ReadWdrcMpo) << 1 << cut("read WDRC MPO", 4, 1);
    }
    void shortAnswersChangeNothing()
    {
        QFETCH(int, sub);
        QFETCH(int, bytes);
        QFETCH(QString, refusal);
        Fixture f;
        QVERIFY(f.open(4));
        // Taken before the reads, so any change at all shows up in the comparison below.
        const QStringList before = wdrcShown(f);
        // 0x2D (45) is a Gain and a CT item: had any of these bytes been
        // taken, the rows would show it. The other reads are answered by the
        // device with what is shown already.
        f.peer->script = [sub, bytes](const PtyPeer::Request &r) {
            if (r.cmd == cmd::Algorithm && r.subCmd == sub)
                return PtyPeer::ok(r, QByteArray(bytes, char(0x2D)));
            return QByteArray();
        };
        // A short read-all is reached through the together button. The others are reached through
        // the separate read, where the short reply is one of five.
        if (sub == algo::ReadWdrcAll)
            QTest::mouseClick(f.child<QPushButton>("WDRCReadArgTogether"), Qt::LeftButton);
        else
            f.child<QPushButton>("WDRCReadArg")->click();
        // Refused whole by the session, in red at the end: not "操作成功".
        QVERIFY(f.waitFailed(refusal));
        // Compared in full, so a partly applied answer in any row or time field would show.
        QCOMPARE(wdrcShown(f), before);
        QVERIFY(f.dialogs.isEmpty());
    }

    void crReadbackIsNotSynchronised()
    {
        Fixture f;
        QVERIFY(f.open(4));
        f.showTab("tab");
        // Both rows are selected, so if the readback were treated as an edit, setting one CR would
        // shift the other.
        QTest::mouseClick(f.rowBox(0), Qt::LeftButton);
        QTest::mouseClick(f.rowBox(1), Qt::LeftButton);
        QVector<algo::WdrcChannel> values = distinctChannels(4);
        values[0].cr = 3.0f;
        values[1].cr = 1.2f;
        // The device's CRs are set directly with floats 3.0 and 1.2. The separate read then has to
        // bring them over.
        QVERIFY(setDeviceWdrc(*f.peer, values, 1, 2));
        f.child<QPushButton>("WDRCReadArg")->click();
        QVERIFY(f.waitDone());
        // Each row shows exactly the device's value, with no offset carried from the other
        // selected row.
        QCOMPARE(f.cr(0)->value(), 3.0);
        QCOMPARE(f.cr(1)->value(), 1.2);
    }

    // ---- synchronised editing ---------------------------------------------------

    void comboEditsFollowSelection_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QVector<int>>("start");
        QTest::addColumn<QVector<int>>("selected");
        QTest::addColumn<int>("edited");
        QTest::addColumn<int>("steps"); // > 0: key Down (lower value), < 0: key Up
        QTest::addColumn<QVector<int>>("expected");
        // Five steps down on channel 0: 30 to 25 gives -5. Channel 2 goes 12 to 7 and channel 3
        // goes 2 to -3, which is clamped at 0. Channel 1 is not selected and stays at 40.
        QTest::newRow("gain: 0, 2, 3 selected, 30 -> 25, clamped at 0")
            << "Gain" << QVector<int>{30, 40, 12, 2} << QVector<int>{0, 2, 3} << 0 << 5
            << QVector<int>{25, 40, 7, 0};
        // Editing a row that is not selected moves only that row: 40 to 37. Selected rows 0 and 2
        // do not follow.
        QTest::newRow("gain: edited channel not selected")
            << "Gain" << QVector<int>{30, 40, 12, 2} << QVector<int>{0, 2} << 1 << 3
            << QVector<int>{30, 37, 12, 2};
        // Four steps up on channel 2: 55 to 59. Selected channel 0 would reach 62 and is clamped
        // at 60.
        QTest::newRow("gain: upward, clamped at 60")
            << "Gain" << QVector<int>{58, 30, 55, 30} << QVector<int>{0, 2} << 2 << -4
            << QVector<int>{60, 30, 59, 30};
        // All four rows drop by 10, so the gaps of 10 between them are kept.
        QTest::newRow("CT: every channel, offsets kept")
            << "CT" << QVector<int>{60, 70, 80, 90} << QVector<int>{0, 1, 2, 3} << 3 << 10
            << QVector<int>{50, 60, 70, 80};
        // Eight steps down: 100 to 92. Channel 1 would reach 67 and is clamped at 70. Channels 2
        // and 3 are not selected and stay.
        QTest::newRow("MPO: clamped at 70")
            << "MPO" << QVector<int>{100, 75, 90, 120} << QVector<int>{0, 1} << 0 << 8
            << QVector<int>{92, 70, 90, 120};
    }
    void comboEditsFollowSelection()
    {
        QFETCH(QString, quantity);
        QFETCH(QVector<int>, start);
        QFETCH(QVector<int>, selected);
        QFETCH(int, edited);
        QFETCH(int, steps);
        QFETCH(QVector<int>, expected);

        // Returns a reference to the row's quantity, so one table drives Gain, CT and MPO alike.
        auto field = [&](algo::WdrcChannel &ch) -> int & {
            return quantity == QLatin1String("Gain") ? ch.gain : quantity == QLatin1String("CT") ? ch.ct : ch.mpo;
        };
        QVector<algo::WdrcChannel> values = distinctChannels(4);
        for (int k = 0; k < 4; ++k)
            field(values[k]) = start[k];
        Fixture f;
        QVERIFY(f.open(4, [&](Peer &p) { QVERIFY(setDeviceWdrc(p, values, 1, 2)); }));
        f.showTab("tab");
        // Clicking a row's box selects that row for synchronised editing.
        for (int k : selected)
            QTest::mouseClick(f.rowBox(k), Qt::LeftButton);

        auto box = [&](int k) {
            return quantity == QLatin1String("Gain") ? f.gain(k) : quantity == QLatin1String("CT") ? f.ct(k) : f.mpo(k);
        };
        f.peer->pty.clearRequests();
        // Down lowers the value. Each selected row moves by the same signed change from its own
        // value, then is clamped.
        press(box(edited), steps > 0 ? Qt::Key_Down : Qt::Key_Up, qAbs(steps));
        for (int k = 0; k < 4; ++k)
            QCOMPARE(box(k)->currentText(), QString::number(expected[k]));

        // The chart follows the edited channel, with its new values.
        QCOMPARE(f.child<QComboBox>("FrequencyBandCoBoxFirst")->currentIndex(), edited);
        algo::WdrcChannel now = values[edited];
        // The expected curve is the seeded channel with only the edited quantity replaced.
        field(now) = expected[edited];
        QCOMPARE(f.curve(), algo::wdrcCurve(now));
        // Editing sends nothing.
        QVERIFY(f.peer->pty.requests().isEmpty());
    }

    // Synchronised steps start from the values currently shown, including values put there by a
    // readback.
    void readbackIsBaseOfNextStep()
    {
        Fixture f;
        QVector<algo::WdrcChannel> values = distinctChannels(4);
        values[1].gain = 30;
        values[2].gain = 35;
        QVERIFY(f.open(4, [&](Peer &p) { QVERIFY(setDeviceWdrc(p, values, 1, 2)); }));
        f.showTab("tab");
        QTest::mouseClick(f.rowBox(1), Qt::LeftButton);
        QTest::mouseClick(f.rowBox(2), Qt::LeftButton);

        // The device's channel 2 drops to 20 dB; a Gain read shows it.
        values[2].gain = 20;
        QVERIFY(setDeviceWdrc(*f.peer, values, 1, 2));
        f.child<QPushButton>("WDRCReadArg")->click();
        QVERIFY(f.waitDone());
        QCOMPARE(f.gain(2)->currentText(), QStringLiteral("20"));
        // Row 1 still shows its seeded 30, because the readback did not shift it along with row 2.
        QCOMPARE(f.gain(1)->currentText(), QStringLiteral("30"));

        press(f.gain(1), Qt::Key_Down);
        QCOMPARE(f.gain(1)->currentText(), QStringLiteral("29"));
        // One step down moves row 2 from the 20 it read back, not from the seeded 35.
        QCOMPARE(f.gain(2)->currentText(), QStringLiteral("19"));
    }

    void crEditsFollowSelection()
    {
        Fixture f;
        QVector<algo::WdrcChannel> values = distinctChannels(4);
        values[0].cr = 2.0f;
        values[1].cr = 1.0f;
        values[2].cr = 3.2f;
        values[3].cr = 3.8f;
        QVERIFY(f.open(4, [&](Peer &p) { QVERIFY(setDeviceWdrc(p, values, 1, 2)); }));
        f.showTab("tab");
        QTest::mouseClick(f.rowBox(0), Qt::LeftButton);
        QTest::mouseClick(f.rowBox(2), Qt::LeftButton);
        QTest::mouseClick(f.rowBox(3), Qt::LeftButton);

        // Five steps of 0.1 up: row 0 goes 2.0 to 2.5, row 2 goes 3.2 to 3.7, and row 3 would
        // reach 4.3 but is stopped at 4.0.
        press(f.cr(0), Qt::Key_Up, 5);
        QCOMPARE(f.cr(0)->value(), 2.5);
        QCOMPARE(f.cr(2)->value(), 3.7);
        QCOMPARE(f.cr(3)->value(), 4.0); // top of the range
        QCOMPARE(f.cr(1)->value(), 1.0); // not selected
        // Back down: channel 3 moves from where it was stopped.
        press(f.cr(0), Qt::Key_Down, 5);
        QCOMPARE(f.cr(0)->value(), 2.0);
        QCOMPARE(f.cr(2)->value(), 3.2);
        // Row 3 goes 4.0 - 0.5 = 3.5 and not back to 3.8, because the part cut off by the cap is
        // not remembered.
        QCOMPARE(f.cr(3)->value(), 3.5);

        // Typing: only the finished value is an edit, so "1.5" is one step
        // of -2.0, not "1" (-2.5, stopped at the bottom) then +0.5 from
        // there. Channel 0 goes from 2.0 to the bottom, 1.0, and stays;
        // channel 2, clear of the bottom, lands on 3.2 - 2.0: the keystroke
        // by keystroke result would be 1.5, the change applied twice 1.0.
        f.cr(3)->selectAll();
        QTest::keyClicks(f.cr(3), "1.5");
        // Typing alone must move no other row. Only a finished value counts as an edit.
        QCOMPARE(f.cr(0)->value(), 2.0); // nothing yet: the value is not finished
        QCOMPARE(f.cr(2)->value(), 3.2);
        QTest::keyClick(f.cr(3), Qt::Key_Return);
        QCOMPARE(f.cr(3)->value(), 1.5);
        QCOMPARE(f.cr(0)->value(), 1.0);
        QCOMPARE(f.cr(2)->value(), 1.2);
        QCOMPARE(f.cr(1)->value(), 1.0);
        // Leaving the box finishes the edit once more: nothing moves again.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(f.cr(3), &leave);
        QCOMPARE(f.cr(0)->value(), 1.0);
        QCOMPARE(f.cr(2)->value(), 1.2);
        // The chart has switched to channel 3, the row typed into.
        QCOMPARE(f.child<QComboBox>("FrequencyBandCoBoxFirst")->currentIndex(), 3);
        algo::WdrcChannel now = values[3];
        now.cr = 1.5f;
        QCOMPARE(f.curve(), algo::wdrcCurve(now));
    }

    // ---- selection and channel count -----------------------------------------------

    void selectAllAndCountChanges()
    {
        Fixture f;
        QVERIFY(f.open(4));
        f.showTab("tab");
        // The select-all box belongs to the first row. Every other row has a box of the same name
        // that is kept hidden.
        auto *selectAll = f.rows().first()->findChild<QCheckBox *>(QStringLiteral("ChannelSelectcheckBox"));
        QVERIFY(selectAll && selectAll->isVisible());
        for (int k = 1; k < f.rows().size(); ++k)
            QVERIFY(!f.rows().at(k)->findChild<QCheckBox *>(QStringLiteral("ChannelSelectcheckBox"))->isVisible());

        QTest::mouseClick(selectAll, Qt::LeftButton);
        for (int k = 0; k < 4; ++k)
            QVERIFY(f.rowBox(k)->isChecked());
        // The box's text switches between select-all and deselect-all wording to match its state.
        QCOMPARE(selectAll->text(), QStringLiteral("取消全选"));

        QTest::mouseClick(f.rowBox(2), Qt::LeftButton);
        // Unchecking one row clears select-all, and checking it again restores select-all below.
        QVERIFY(!selectAll->isChecked());
        QCOMPARE(selectAll->text(), QStringLiteral("全选"));
        QTest::mouseClick(f.rowBox(2), Qt::LeftButton);
        QVERIFY(selectAll->isChecked());

        // The count is the user's again once the port is closed.
        f.gain(3)->setCurrentText(QStringLiteral("17"));
        QVERIFY(f.closePort());
        auto *count = f.child<QComboBox>("WDRCChannelCounBox");
        // Down moves the count box to its next item, from 4 to 8.
        press(count, Qt::Key_Down); // 4 -> 8
        QCOMPARE(count->currentText(), QStringLiteral("8"));
        QCOMPARE(f.rowsInUse().size(), 8);
        for (int k = 0; k < 8; ++k) {
            QVERIFY(f.rows().at(k)->isVisible());
            // The four new rows come in unchecked, and the earlier selection is kept.
            QCOMPARE(f.rowBox(k)->isChecked(), k < 4);
        }
        QCOMPARE(f.gain(3)->currentText(), QStringLiteral("17"));
        // With 4 of 8 rows checked, select-all is off.
        QVERIFY(!selectAll->isChecked());
        const QStringList labels8 = algo::wdrcChannelLabels(algo::readWdrcChannelRange(8).texts, 8);
        auto *shown = f.child<QComboBox>("FrequencyBandCoBoxFirst");
        QCOMPARE(shown->count(), 8);
        for (int k = 0; k < 8; ++k)
            QCOMPARE(shown->itemText(k), labels8.at(k));
        auto *area = f.child<RubberScrollArea>("scrollArea");
        // The scroll area keeps its own list of the in-use rows' boxes, in row order. It must
        // track the count.
        QCOMPARE(area->checkBoxList.size(), 8);
        for (int k = 0; k < 8; ++k)
            QCOMPARE(area->checkBoxList.at(k), f.rowBox(k));

        // Row 6 is checked so the shrink below can show that hidden rows lose their selection.
        QTest::mouseClick(f.rowBox(6), Qt::LeftButton);
        press(count, Qt::Key_Up); // 8 -> 4
        QCOMPARE(f.rowsInUse().size(), 4);
        for (int k = 4; k < 8; ++k) {
            QVERIFY(!f.rows().at(k)->isVisible());
            QVERIFY(!f.rowBox(k)->isChecked());
        }
        // Recomputed over the four rows in use, all of them checked.
        QVERIFY(selectAll->isChecked());
        QCOMPARE(area->checkBoxList.size(), 4);
    }

    void countWithoutRangeFileKeepsRows()
    {
        Fixture f;
        QVERIFY(f.open(4));
        // The slot is called directly with 5, a count the combo box does not offer, to reach the
        // case where no band file exists for it.
        QVERIFY(QMetaObject::invokeMethod(f.window.get(), "on_WDRCChannelCounBox_currentTextChanged",
                                          Q_ARG(QString, QStringLiteral("5"))));
        QCOMPARE(f.status(), QStringLiteral("WDRC频段文件不存在"));
        // Without a band file the rows and the chart's channel list stay at 4.
        QCOMPARE(f.rowsInUse().size(), 4);
        QCOMPARE(f.child<QComboBox>("FrequencyBandCoBoxFirst")->count(), 4);
    }

    void rubberBandSelectsRows()
    {
        Fixture f;
        QVERIFY(f.open(4));
        f.showTab("tab");
        // Row 0 is checked before the drag so the test can see whether the band adds to the
        // selection or replaces it.
        QTest::mouseClick(f.rowBox(0), Qt::LeftButton);
        QWidget *content = f.child("scrollAreaWidgetContents");
        // Box rectangle in the coordinates of the scroll area's content.
        auto boxRect = [&](int k) {
            QCheckBox *b = f.rowBox(k);
            return QRect(b->mapTo(content, QPoint(0, 0)), b->size());
        };
        // From just above-left of row 1's box to just below-right of row 2's.
        const QPoint from = boxRect(1).topLeft() - QPoint(3, 3);
        const QPoint to = boxRect(2).bottomRight() + QPoint(3, 3);
        // Events go to the window handle at window coordinates and are delivered to the widget
        // under the cursor, the way real mouse input is.
        QWindow *win = f.window->windowHandle();
        QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, content->mapTo(f.window.get(), from));
        // The midpoint move makes the press and release part of a drag rather than a plain click.
        QTest::mouseMove(win, content->mapTo(f.window.get(), (from + to) / 2));
        QTest::mouseMove(win, content->mapTo(f.window.get(), to));
        QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, content->mapTo(f.window.get(), to));
        QVector<bool> checked;
        for (int k = 0; k < 4; ++k)
            checked << f.rowBox(k)->isChecked();
        // Row 0, checked before, ends unchecked: the band replaces the selection.
        QCOMPARE(checked, (QVector<bool>{false, true, true, false}));
        auto *selectAll = f.rows().first()->findChild<QCheckBox *>(QStringLiteral("ChannelSelectcheckBox"));
        QVERIFY(!selectAll->isChecked());

        // The selected rows edit together.
        press(f.gain(1), Qt::Key_Down, 2);
        QCOMPARE(f.gain(2)->currentText(), QStringLiteral("28"));
        QCOMPARE(f.gain(0)->currentText(), QStringLiteral("30"));
    }

    // ---- chart and time fields ----------------------------------------------------

    void chartAxesFixed()
    {
        Fixture f;
        QVERIFY(f.open(4));
        auto *view = f.child<QChartView>("graphicsViewFirst");
        QChart *chart = view->chart();
        QVERIFY(!chart->legend()->isVisible());
        QCOMPARE(chart->series().size(), 1);
        const auto h = chart->axes(Qt::Horizontal);
        const auto v = chart->axes(Qt::Vertical);
        QCOMPARE(h.size(), 1);
        QCOMPARE(v.size(), 1);
        auto *in = qobject_cast<QValueAxis *>(h.first());
        auto *out = qobject_cast<QValueAxis *>(v.first());
        QVERIFY(in && out);
        QCOMPARE(in->titleText(), QStringLiteral("In(dB spl)"));
        QCOMPARE(out->titleText(), QStringLiteral("Out(dB spl)"));
        QCOMPARE(in->min(), 20.0);
        QCOMPARE(in->max(), 120.0);
        // 11 ticks over 20 to 120 dB mark every 10 dB, and 7 ticks over 20 to 140 mark every 20
        // dB.
        QCOMPARE(in->tickCount(), 11);
        QCOMPARE(out->min(), 20.0);
        QCOMPARE(out->max(), 140.0);
        QCOMPARE(out->tickCount(), 7);
        QCOMPARE(in->labelFormat(), QStringLiteral("%d"));
        QVERIFY(view->renderHints() & QPainter::Antialiasing);
        QCOMPARE(chart->margins(), QMargins(5, 5, 5, 5));

        // A curve far outside the ranges leaves the axes as they are.
        QVector<algo::WdrcChannel> values = distinctChannels(4);
        // Gain 0, CT 40, CR 4.0 and MPO 140, in the field order used for values[2] below.
        values[1] = algo::WdrcChannel{0, 40, 4.0f, 140};
        QVERIFY(setDeviceWdrc(*f.peer, values, 1, 2));
        QTest::mouseClick(f.child<QPushButton>("WDRCReadArgTogether"), Qt::LeftButton);
        QVERIFY(f.waitDone());
        f.showTab("tab");
        // Moves the chart from channel 0 to channel 1.
        press(f.child<QComboBox>("FrequencyBandCoBoxFirst"), Qt::Key_Down);
        // The output follows the input up to the knee at (40, 40). After it the slope is 1/4, so
        // MPO 140 is reached at input 40 + 100 * 4 = 440, far beyond the axis.
        QCOMPARE(f.curve(), points({{20, 20}, {40, 40}, {440, 140}, {120, 140}}));
        // The axes keep their fixed maxima despite the point at 440.
        QCOMPARE(in->max(), 120.0);
        QCOMPARE(out->max(), 140.0);
    }

    void pickingChannelDrawsItsCurve_data()
    {
        QTest::addColumn<int>("gain");
        QTest::addColumn<int>("ct");
        QTest::addColumn<float>("cr");
        QTest::addColumn<int>("mpo");
        QTest::addColumn<QVector<QPointF>>("expected");
        QTest::newRow("knee and limit") << 30 << 60 << 2.0f << 100
                                        << points({{20, 50}, {30, 60}, {110, 100}, {120, 100}});
        QTest::newRow("threshold above MPO") << 30 << 120 << 2.0f << 100
                                             << points({{20, 50}, {70, 100}, {120, 100}, {120, 100}});
        QTest::newRow("CR 1 keeps the slope") << 20 << 60 << 1.0f << 90
                                              << points({{20, 40}, {40, 60}, {70, 90}, {120, 90}});
    }
    void pickingChannelDrawsItsCurve()
    {
        QFETCH(int, gain);
        QFETCH(int, ct);
        QFETCH(float, cr);
        QFETCH(int, mpo);
        QFETCH(QVector<QPointF>, expected);
        QVector<algo::WdrcChannel> values = distinctChannels(4);
        values[2] = algo::WdrcChannel{gain, ct, cr, mpo};
        Fixture f;
        QVERIFY(f.open(4, [&](Peer &p) { QVERIFY(setDeviceWdrc(p, values, 1, 2)); }));
        f.showTab("tab");
        auto *shown = f.child<QComboBox>("FrequencyBandCoBoxFirst");
        // Two steps down move the chart from channel 0 to channel 2.
        press(shown, Qt::Key_Down, 2);
        QCOMPARE(shown->currentIndex(), 2);
        QCOMPARE(f.curve(), expected);
    }

    void timeFields_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("in range") << "1000" << "1000";
        QTest::newRow("largest") << "65535" << "65535";
        // The digit that would make 65536 is refused, leaving 6553.
        QTest::newRow("one too many") << "65536" << "6553";
        // After a leading 0, no further digit is accepted.
        QTest::newRow("leading zero") << "007" << "0";
        // Characters that are not digits are dropped, and the digits around them are kept.
        QTest::newRow("not a number") << "1a2-" << "12";
    }
    void timeFields()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Fixture f;
        QVERIFY(f.open(4));
        // Both time fields follow the same typing rules.
        for (const char *name : {"WDRCATLineEdit", "WDRCRTLineEdit"}) {
            auto *field = f.child<QLineEdit>(name);
            field->clear();
            auto *error = f.child<QLabel>("WDRCErrorInfoShowLabel");
            // The old text is set first, so the test can show that typing into a time field clears
            // the error label.
            error->setText(QStringLiteral("旧的提示"));
            QTest::keyClicks(field, typed);
            QCOMPARE(field->text(), shown);
            QVERIFY(error->text().isEmpty());
        }
    }
};

// QTEST_MAIN supplies main() and runs every private slot in order. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestAlgPanelsWdrc)
#include "tst_algpanels_wdrc.moc"
