// The link trace: the ring its rows live in, the cells it shows, the tap it
// listens to only while its window is open, its filter and CSV export, and
// the window against the virtual hearing aid with faults on the line.

#include "support/simconsole.h"

#include "core/param_files.h"
#include "link/commandnames.h"
#include "link/linktap.h"
#include "panels/linktrace_model.h"
#include "panels/linktrace_panel.h"
#include "session/devicesession.h"

#include <QAbstractProxyModel>
#include <QTableView>
#include <QtTest>

using namespace e2e;
using Kind = LinkEvent::Kind;

Q_DECLARE_METATYPE(LinkEvent)

namespace {

LinkEvent ev(Kind kind, uchar group, uchar sub, quint16 seq, const QByteArray &payload = QByteArray(),
             quint16 expected = 0)
{
    LinkEvent e;
    e.msecs = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)).toMSecsSinceEpoch();
    e.kind = kind;
    e.group = group;
    e.subCmd = sub;
    e.sequence = seq;
    e.expectedSequence = expected;
    e.payload = payload;
    return e;
}

// `n` requests numbered from `first`.
QVector<LinkEvent> requests(int first, int n)
{
    QVector<LinkEvent> out;
    for (int i = 0; i < n; ++i)
        out.append(ev(Kind::Sent, cmd::Control, control::ReadVolume, quint16(first + i)));
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows a table view shows, one string per row, cells joined by " | ".
QStringList shownRows(const QAbstractItemModel *m)
{
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells.append(m->index(r, c).data().toString());
        rows.append(cells.join(QStringLiteral(" | ")));
    }
    return rows;
}

} // namespace

class TestLinkTrace : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The trace of a console window: its view, its model and its counters.
    static QTableView *view(const Console &c) { return c.child<QTableView>("linkTraceView"); }
    static LinkTraceModel *model(const Console &c)
    {
        auto *proxy = qobject_cast<QAbstractProxyModel *>(view(c)->model());
        return qobject_cast<LinkTraceModel *>(proxy->sourceModel());
    }
    static QVector<LinkEvent> events(const Console &c)
    {
        QVector<LinkEvent> out;
        const LinkTraceModel *m = model(c);
        for (int r = 0; r < m->rowCount(); ++r)
            out.append(m->event(r));
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        fillTables();
    }

    // ---- the model and the tap ----------------------------------------------

    // Whatever the batches, the ring holds the newest rows in order, each
    // batch costs the view one insertion (and at most one removal), and the
    // frame count goes on past the bound.
    void ringKeepsTheNewestRows_data()
    {
        QTest::addColumn<QVector<int>>("batches");
        QTest::newRow("below the bound") << QVector<int>{2, 2};
        QTest::newRow("exactly full") << QVector<int>{3, 2};
        QTest::newRow("overflow by a batch") << QVector<int>{4, 3};
        QTest::newRow("batch as large as the ring") << QVector<int>{2, 5};
        QTest::newRow("batch larger than the ring") << QVector<int>{1, 12, 1};
        QTest::newRow("many small batches") << QVector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    }
    void ringKeepsTheNewestRows()
    {
        QFETCH(QVector<int>, batches);
        constexpr int kCapacity = 5;
        LinkTraceModel m(kCapacity);
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        int total = 0;
        for (int n : batches) {
            const int before = inserted.count() + removed.count() + reset.count();
            m.append(requests(total, n));
            total += n;
            QVERIFY(inserted.count() + removed.count() + reset.count() - before <= 2);
        }
        const int kept = qMin(total, kCapacity);
        QCOMPARE(m.rowCount(), kept);
        for (int r = 0; r < kept; ++r)
            QCOMPARE(int(m.event(r).sequence), total - kept + r);
        QCOMPARE(m.counters().frames, quint64(total));
        m.clear();
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.counters().frames, quint64(0));
    }

    // The tap records only while a reader is attached, wakes it once per
    // burst, and keeps at most its capacity when the reader falls behind.
    void tapRecordsOnlyWhileAttachedAndIsBounded()
    {
        LinkTap tap(3);
        int wakes = 0;
        tap.record(requests(0, 1).first());
        QVERIFY(!tap.listening());
        QVERIFY(tap.take().isEmpty());

        tap.attach([&wakes] { ++wakes; });
        QVERIFY(tap.listening());
        for (const LinkEvent &e : requests(10, 5))
            tap.record(e);
        QCOMPARE(wakes, 1);
        quint64 dropped = 0;
        const QVector<LinkEvent> got = tap.take(&dropped);
        QCOMPARE(got.size(), 3);
        QCOMPARE(int(got.first().sequence), 12);
        QCOMPARE(int(got.last().sequence), 14);
        QCOMPARE(dropped, quint64(2));
        tap.record(requests(20, 1).first());
        QCOMPARE(wakes, 2);

        tap.detach();
        QVERIFY(!tap.listening());
        tap.record(requests(30, 1).first());
        QCOMPARE(wakes, 2);
        QVERIFY(tap.take(&dropped).isEmpty());
        QCOMPARE(dropped, quint64(0));
    }

    // What each kind of event looks like, password frames included: they
    // show their length only, whichever way they go.
    void cells_data()
    {
        QTest::addColumn<LinkEvent>("event");
        QTest::addColumn<QStringList>("cells"); // direction, command, sequence, data, result
        using namespace cmd;
        QTest::newRow("request")
            << ev(Kind::Sent, Control, control::SetMute, 6, QByteArray::fromHex("03"))
            << QStringList{"发送", "1/0x04 set mute", "6", "03", ""};
        QTest::newRow("answer, success")
            << ev(Kind::Received, Algorithm, algo::ReadChannelCount, 7, QByteArray::fromHex("0010"))
            << QStringList{"接收", "2/0x01 read WDRC channel count", "7", "10", "00 成功"};
        QTest::newRow("answer, general refusal")
            << ev(Kind::Received, Algorithm, algo::WriteNr, 9, QByteArray::fromHex("06"))
            << QStringList{"接收", "2/0x20 write NR", "9", "", "06 参数超出范围"};
        QTest::newRow("answer, refusal of that command")
            << ev(Kind::Received, Control, control::VolumeUp, 11, QByteArray::fromHex("F0"))
            << QStringList{"接收", "1/0x00 volume up", "11", "", "F0 在本次调节之前已经达到最大值"};
        QTest::newRow("time-out")
            << ev(Kind::Timeout, Config, cfg::ReadKnob, 12)
            << QStringList{"—", "0/0x05 read knob settings", "12", "", "设备无响应"};
        QTest::newRow("damaged answer")
            << ev(Kind::ChecksumError, Config, cfg::ReadKnob, 13, QByteArray::fromHex("00C801"))
            << QStringList{"接收", "0/0x05 read knob settings", "13", "C8 01", "校验错误，已丢弃"};
        QTest::newRow("answer out of turn")
            << ev(Kind::WrongSequence, Config, cfg::ReadKnob, 17, QByteArray::fromHex("00C801"), 15)
            << QStringList{"接收", "0/0x05 read knob settings", "17", "C8 01", "id不符（应为序号15）"};
        QTest::newRow("late answer")
            << ev(Kind::LateAnswer, Config, cfg::ReadKnob, 13, QByteArray::fromHex("00"))
            << QStringList{"接收", "0/0x05 read knob settings", "13", "", "超时后到达，已忽略"};
        QTest::newRow("unknown command")
            << ev(Kind::Received, 7, 0x77, 3, QByteArray::fromHex("05"))
            << QStringList{"接收", "7/0x77 unknown command", "3", "", "05 不支持此命令"};
        QTest::newRow("obtain permission request")
            << ev(Kind::Sent, Update, update::ObtainPermission, 20, QByteArray("Abc12345\x01", 9))
            << QStringList{"发送", "3/0x00 obtain permission", "20", "[9字节，不显示]", ""};
        QTest::newRow("change password request")
            << ev(Kind::Sent, Update, update::ChangePassword, 22, QByteArray(17, 'x'))
            << QStringList{"发送", "3/0x01 change password", "22", "[17字节，不显示]", ""};
        QTest::newRow("password answer that echoes bytes")
            << ev(Kind::Received, Update, update::SetInitialPassword, 23, QByteArray("\x00secret", 7))
            << QStringList{"接收", "3/0x03 set initial password", "23", "[6字节，不显示]", "00 成功"};
        QTest::newRow("damaged password answer")
            << ev(Kind::ChecksumError, Update, update::ClearPassword, 25, QByteArray("\x00secret", 7))
            << QStringList{"接收", "3/0x02 clear password", "25", "[6字节，不显示]", "校验错误，已丢弃"};
    }
    void cells()
    {
        QFETCH(LinkEvent, event);
        QFETCH(QStringList, cells);
        LinkTraceModel m;
        m.append({event});
        QStringList shown;
        for (int c = LinkTraceModel::DirectionColumn; c < LinkTraceModel::ColumnCount; ++c)
            shown.append(m.index(0, c).data().toString());
        QCOMPARE(shown, cells);
        QCOMPARE(m.index(0, LinkTraceModel::TimeColumn).data().toString(), QStringLiteral("07:08:09.010"));
        const bool fault = event.kind != Kind::Sent && event.kind != Kind::Received;
        QCOMPARE(m.index(0, LinkTraceModel::DirectionColumn).data(Qt::ForegroundRole).isValid(), fault);
    }

    // A payload longer than the table shows is cut there, and whole in the
    // tool tip and the export.
    void longPayloadIsCutInTheTableOnly()
    {
        QByteArray chunk(520, '\0');
        for (int i = 0; i < chunk.size(); ++i)
            chunk[i] = char(i);
        LinkTraceModel m;
        m.append({ev(Kind::Sent, cmd::Update, update::ModeFileData, 40, chunk)});
        const QString shown = m.index(0, LinkTraceModel::PayloadColumn).data().toString();
        QVERIFY2(shown.startsWith(QStringLiteral("00 01 02")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("2F …（共520字节）")), qPrintable(shown));
        const QString whole = QString::fromLatin1(chunk.toHex(' ').toUpper());
        QCOMPARE(m.index(0, LinkTraceModel::PayloadColumn).data(Qt::ToolTipRole).toString(), whole);
        QCOMPARE(m.text(0, LinkTraceModel::PayloadColumn, true), whole);
    }

    // ---- the panel: filter and export ----------------------------------------

    // The export writes the rows shown (the filter applies) with every byte
    // and the date, through the save dialog; a file that cannot be written
    // is said in red and nothing appears.
    void exportWritesTheRowsShown()
    {
        guitest::DialogRecorder dialogs;
        DeviceSession session;
        LinkTracePanel panel(&session, nullptr);
        panel.show();
        QWidget *w = panel.window();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(panel.listening());
        QVERIFY(session.worker()->linkTap()->listening());

        using namespace cmd;
        panel.model()->append({ev(Kind::Sent, Control, control::ReadVolume, 2),
                               ev(Kind::Received, Control, control::ReadVolume, 3, QByteArray::fromHex("00FAFC")),
                               ev(Kind::Sent, Algorithm, algo::ReadNr, 4),
                               ev(Kind::Timeout, Algorithm, algo::ReadNr, 4),
                               ev(Kind::Sent, Update, update::ObtainPermission, 6, QByteArray("Abc12345\x00", 9))});
        auto *filterBox = guitest::child<QComboBox>(w, "linkTraceFilterBox");
        QCOMPARE(filterBox->count(), cmdnames::all().size() + 1);
        filterBox->setCurrentIndex(filterBox->findText(QStringLiteral("1/0x03 read volume")));
        auto *tableView = guitest::child<QTableView>(w, "linkTraceView");
        QCOMPARE(tableView->model()->rowCount(), 2);

        QString target = path("trace.csv");
        dialogs.answerWith([&target](const Dialogs::Request &r) -> QVariant {
            return r.kind == Dialogs::Kind::SaveFile ? QVariant(target) : QVariant(int(QMessageBox::Ok));
        });
        guitest::click(guitest::child<QPushButton>(w, "linkTraceExportBtn"));
        QCOMPARE(dialogs.last().kind, Dialogs::Kind::SaveFile);
        QCOMPARE(readFile(target),
                 QByteArray("\xEF\xBB\xBF") + QStringLiteral("时间,方向,命令,序号,数据,结果\r\n"
                                                            "2024-05-06 07:08:09.010,发送,1/0x03 read volume,2,,\r\n"
                                                            "2024-05-06 07:08:09.010,接收,1/0x03 read volume,3,FA FC,00 成功\r\n")
                                                 .toUtf8());
        auto *status = guitest::child<QLabel>(w, "linkTraceStatusLabel");
        QCOMPARE(status->text(), QStringLiteral("已导出2行：%1").arg(QDir::toNativeSeparators(target)));
        QCOMPARE(status->styleSheet(), QStringLiteral("color:green;"));

        // Every command again: the password frame shows its length only.
        filterBox->setCurrentIndex(0);
        QCOMPARE(tableView->model()->rowCount(), 5);
        guitest::click(guitest::child<QPushButton>(w, "linkTraceExportBtn"));
        const QString all = QString::fromUtf8(readFile(target));
        QCOMPARE(all.count(QStringLiteral("\r\n")), 6);
        QVERIFY(all.contains(QStringLiteral("3/0x00 obtain permission,6,[9字节，不显示],")));
        QVERIFY(!all.contains(QStringLiteral("Abc12345")) && !all.contains(QStringLiteral("41 62 63")));

        target = path("no-such-folder/trace.csv");
        guitest::click(guitest::child<QPushButton>(w, "linkTraceExportBtn"));
        QCOMPARE(status->styleSheet(), QStringLiteral("color:red;"));
        QCOMPARE(status->text(), pfile::writeFailedMessage(target));
        QVERIFY(!QFile::exists(target));

        w->close();
        QVERIFY(!panel.listening());
        QVERIFY(!session.worker()->linkTap()->listening());
    }

    // ---- the window against the virtual hearing aid ---------------------------

    // A line that damages, loses and misnumbers answers: every frame is a
    // row, each fault is counted as the simulator says it put it on the
    // line, and the rows around a fault tell which request it hit.
    void faultsOnTheLine()
    {
        Sim sim;
        QString why;
        // Answers 4 and 8 damaged, 6 out of turn, 7 lost.
        QVERIFY2(sim.start(path("faults.json"),
                           {"--corrupt-crc-every", "4", "--wrong-seq-every", "6", "--drop-every", "7"}, &why),
                 qPrintable(why));
        Console c;
        QVERIFY(c.build(sim.path()));
        // Closed, the trace listens to nothing.
        QVERIFY(!c.window->worker()->linkTap()->listening());
        QTest::keyClick(c.window.get(), Qt::Key_L, Qt::ControlModifier);
        QWidget *trace = c.child("linkTraceWindow");
        QVERIFY(QTest::qWaitForWindowExposed(trace));
        QVERIFY(c.window->worker()->linkTap()->listening());

        // The start-up reads stop at the fourth answer, which never passes
        // its checksum: the console waits for it in vain.
        QVERIFY(c.clickOpen());
        QVERIFY2(c.waitStatus(guitest::kNoAnswer, kNoAnswerTimeoutMs), qPrintable(c.status()));
        const QStringList outcomes{kSuccess, QStringLiteral("id不符"), guitest::kNoAnswer, guitest::kNoAnswer};
        for (const QString &outcome : outcomes) {
            c.markStatus();
            c.click("NRARGReadBtn");
            QVERIFY2(c.waitStatus(outcome, kNoAnswerTimeoutMs), qPrintable(c.status()));
        }

        // Every request and every fault the simulator noted is in the trace.
        QTRY_COMPARE(model(c)->counters().timeouts, quint64(3));
        const LinkTraceModel::Counters &n = model(c)->counters();
        QCOMPARE(n.checksumErrors, quint64(sim.lineCount("fault: checksum corrupted")));
        QCOMPARE(n.checksumErrors, quint64(2));
        QCOMPARE(n.wrongSequences, quint64(sim.lineCount("fault: sequence number changed")));
        QCOMPARE(n.wrongSequences, quint64(1));
        QCOMPARE(n.timeouts, quint64(sim.lineCount("fault: answer dropped") + n.checksumErrors));
        const QString counters = c.child<QLabel>("linkTraceCountersLabel")->text();
        QVERIFY2(counters.startsWith(QStringLiteral("超时：3　校验错误：2　序号错误：1")), qPrintable(counters));

        // Request, then what became of it, row after row.
        const QVector<LinkEvent> rows = events(c);
        QStringList sent;
        QStringList shape;
        for (int i = 0; i < rows.size(); ++i) {
            const LinkEvent &e = rows.at(i);
            if (e.kind == Kind::Sent) {
                sent.append(cmdnames::code(e.group, e.subCmd));
                continue;
            }
            // Every outcome follows the request it belongs to.
            QVERIFY(i > 0);
            const LinkEvent &request = rows.at(i - 1);
            QCOMPARE(e.group, request.group);
            QCOMPARE(e.subCmd, request.subCmd);
            switch (e.kind) {
            case Kind::Received:
                QCOMPARE(int(e.sequence), request.sequence + 1);
                shape.append(QStringLiteral("ok"));
                break;
            case Kind::Timeout:
                QCOMPARE(e.sequence, request.sequence);
                shape.append(QStringLiteral("timeout"));
                break;
            case Kind::ChecksumError:
                shape.append(QStringLiteral("checksum"));
                // Its time-out is the next row.
                QVERIFY(i + 1 < rows.size());
                QCOMPARE(rows.at(i + 1).kind, Kind::Timeout);
                QCOMPARE(rows.at(i + 1).sequence, request.sequence);
                ++i;
                shape.append(QStringLiteral("timeout"));
                break;
            case Kind::WrongSequence:
                QCOMPARE(int(e.expectedSequence), request.sequence + 1);
                QCOMPARE(int(e.sequence), request.sequence + 3);
                shape.append(QStringLiteral("wrong"));
                break;
            default:
                QFAIL("no late answers on this line");
            }
        }
        QTRY_COMPARE(sim.requests(), sent);
        QCOMPARE(shape, (QStringList{"ok", "ok", "ok", "checksum", "timeout", "ok", "wrong", "timeout", "checksum",
                                     "timeout"}));

        // The filter shows one command's rows only.
        auto *filterBox = c.child<QComboBox>("linkTraceFilterBox");
        filterBox->setCurrentIndex(filterBox->findText(QStringLiteral("2/0x21 read NR")));
        const QStringList nrRows = shownRows(view(c)->model());
        QCOMPARE(nrRows.size(), 9);
        for (const QString &row : nrRows)
            QVERIFY2(row.contains(QStringLiteral(" | 2/0x21 read NR | ")), qPrintable(row));

        // Closed, the window stops listening, and what happens meanwhile is
        // not recorded; the button opens it again.
        trace->close();
        QVERIFY(!c.window->worker()->linkTap()->listening());
        const int before = model(c)->rowCount();
        c.markStatus();
        c.click("NRARGReadBtn");
        QVERIFY2(c.waitStatus(kSuccess), qPrintable(c.status()));
        QCOMPARE(model(c)->rowCount(), before);
        c.showTab("tab_9");
        c.click("linkTraceBtn");
        QVERIFY(QTest::qWaitForWindowExposed(trace));
        QVERIFY(c.window->worker()->linkTap()->listening());
        c.markStatus();
        c.click("NRARGReadBtn");
        QVERIFY2(c.waitStatus(kSuccess), qPrintable(c.status()));
        QTRY_COMPARE(model(c)->rowCount(), before + 2);
        c.destroyWindow();
        QVERIFY(sim.stop());
    }

    // A password typed on "权限控制" reaches the device but neither the
    // trace nor its export: they show how many bytes it took.
    void passwordsShowOnlyTheirLength()
    {
        Sim sim;
        QString why;
        QVERIFY2(sim.start(path("passwords.json"), {}, &why), qPrintable(why));
        Console c;
        QVERIFY(c.build(sim.path()));
        QVERIFY2(c.open(), qPrintable(c.status()));
        c.showTab("tab_9");
        c.click("linkTraceBtn");
        QVERIFY(QTest::qWaitForWindowExposed(c.child("linkTraceWindow")));

        const QString secret = QStringLiteral("Qx7Rz9Kp");
        c.type(c.child<QLineEdit>("permPasswdLE"), secret);
        c.markStatus();
        c.click("getPermissionBt");
        // The device has no password for the level: it says so, by code.
        QVERIFY2(c.waitStatus(resultMessage(cmd::Update, update::ObtainPermission, 0xF1)), qPrintable(c.status()));
        QTRY_COMPARE(model(c)->rowCount(), 2);
        const QStringList rows = shownRows(view(c)->model());
        QVERIFY2(rows.at(0).contains(QStringLiteral("| 3/0x00 obtain permission | ")), qPrintable(rows.at(0)));
        QVERIFY2(rows.at(0).contains(QStringLiteral(" | [9字节，不显示] | ")), qPrintable(rows.at(0)));
        QVERIFY2(rows.at(1).endsWith(QStringLiteral("F1 目标权限未设置密码")), qPrintable(rows.at(1)));
        const QString hex = QString::fromLatin1(secret.toLatin1().toHex(' ').toUpper());

        const QString target = path("passwords.csv");
        c.dialogs.answerWith([&target](const Dialogs::Request &r) -> QVariant {
            return r.kind == Dialogs::Kind::SaveFile ? QVariant(target) : QVariant(int(QMessageBox::Ok));
        });
        c.click("linkTraceExportBtn");
        const QString csv = QString::fromUtf8(readFile(target));
        QVERIFY(csv.contains(QStringLiteral("[9字节，不显示]")));
        for (const QString &text : {rows.join(QLatin1Char('\n')), csv}) {
            QVERIFY(!text.contains(secret));
            QVERIFY(!text.contains(hex.left(11)));
        }
        c.destroyWindow();
        QVERIFY(sim.stop());
    }
};

QTEST_MAIN(TestLinkTrace)
#include "tst_linktrace.moc"
