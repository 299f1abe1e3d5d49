// test-links: halink
#include "link/commands.h"
#include "link/commandnames.h"
#include "link/commandtable.h"
#include "link/frame.h"
#include "link/resulttexts.h"
#include "link/routing.h"

#include <QtTest>

using routing::Target;

namespace {

// The command table: every command the console sends, and whether it reads
// data from the device (its answer carries that data) or writes something
// (its answer is a result code, perhaps a transfer acknowledgement).
struct Command
{
    // Group and sub-command bytes as the command table holds them; read is the table's reads flag.
    uchar group;
    uchar sub;
    bool read;
};

// Flattens cmdtable::all() into the three fields the routing checks need, so the tests judge
// routing against the same table the console uses.
QVector<Command> index()
{
    QVector<Command> out;
    for (const cmdtable::Command &c : cmdtable::all())
        out.append({c.group, c.subCmd, c.reads});
    return out;
}

// Group in the high byte and sub in the low one, e.g. group 3, sub 0x13 gives 0x313; distinct for
// any pair of bytes.
int key(int group, int sub) { return group << 8 | sub; }

// Routes that hand answer data to a panel (as opposed to a progress step
// or the permission notices, which carry none).
bool isDataRoute(const routing::Route &r)
{
    switch (r.target) {
    case Target::CfgRead:
    case Target::CtrlRead:
    case Target::AlgRead:
    case Target::UpdateRead:
        return true;
    case Target::Flash:
        return r.kind >= 2; // read data (2, 3) and verify (4); 0 and 1 are notices
    case Target::None:
    case Target::WriteAck:
        return false;
    }
    return false;
}

// The one command group whose answers each signal may carry; the three update targets share
// cmd::Update, and None gets -1, which the caller never compares because it skips None.
int groupOf(Target t)
{
    switch (t) {
    case Target::CfgRead: return cmd::Config;
    case Target::CtrlRead: return cmd::Control;
    case Target::AlgRead: return cmd::Algorithm;
    case Target::UpdateRead:
    case Target::WriteAck:
    case Target::Flash: return cmd::Update;
    case Target::None: break;
    }
    return -1;
}

} // namespace

class TestRouting : public QObject
{
    Q_OBJECT
private slots:
    // Run once before the tests; decision() compares messages built from the result texts filled
    // here.
    void initTestCase() { fillResultTexts(); }

    // Invariants of the one routing table, checked against the command
    // index: what each command is for, not which signal it lands on.
    void everyReadRoutedNoWrite()
    {
        for (const Command &c : index()) {
            const routing::Route r = routing::routeFor(c.group, c.sub);
            // Names the command in failure messages, e.g. group 1, sub 3 gives "1/0x03".
            const QString where = QStringLiteral("%1/0x%2").arg(c.group).arg(c.sub, 2, 16, QLatin1Char('0'));
            if (c.read) {
                QVERIFY2(isDataRoute(r), qPrintable(where + QStringLiteral(": read answer not routed to a panel")));
            } else {
                // A write's answer carries no data for a panel: at most a
                // progress step (transfer chunks) or a permission notice.
                QVERIFY2(!isDataRoute(r), qPrintable(where + QStringLiteral(": write answer routed as data")));
            }
            // Each signal serves one command group.
            if (r.target != Target::None)
                QVERIFY2(groupOf(r.target) == c.group, qPrintable(where + QStringLiteral(": signal of another group")));
            // Read-back progress only with read-back data.
            QVERIFY2(!r.readBackProgress || (c.read && r.target == Target::UpdateRead), qPrintable(where));
        }
    }

    void everyRouteOnce()
    {
        // The index itself names each command once ...
        QSet<int> seen;
        for (const Command &c : index()) {
            // A repeated pair is reported by its packed key in hex, e.g. "313".
            QVERIFY2(!seen.contains(key(c.group, c.sub)), qPrintable(QString::number(key(c.group, c.sub), 16)));
            seen.insert(key(c.group, c.sub));
        }
        // ... and no two commands share a signal and kind, so a panel that
        // dispatches by kind can tell every answer apart.
        QMap<QPair<int, int>, int> owner;
        for (const Command &c : index()) {
            const routing::Route r = routing::routeFor(c.group, c.sub);
            // Neither target is checked for distinct kinds: None carries nothing and WriteAck
            // carries no data for a panel.
            if (r.target == Target::None || r.target == Target::WriteAck)
                continue;
            // Each (signal, kind) pair remembers the first command that took it, so a clash names
            // both commands in hex.
            const QPair<int, int> slot(int(r.target), r.kind);
            QVERIFY2(!owner.contains(slot),
                     qPrintable(QStringLiteral("0x%1 and 0x%2 share kind %3")
                                    .arg(owner.value(slot), 0, 16)
                                    .arg(key(c.group, c.sub), 0, 16)
                                    .arg(r.kind)));
            owner.insert(slot, key(c.group, c.sub));
        }
    }

    // A few rows written out from the command index, so that the table
    // cannot drift from it unnoticed (a read marked as a write would lose
    // its answer's data), and its names are one per command.
    void tableRows_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("sub");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QString>("name");
        using namespace cmd;
        // Each row fixes a command's group, sub, reads flag and English name as expected from the
        // table.
        QTest::newRow("read volume") << int(Control) << int(control::ReadVolume) << true << "read volume";
        QTest::newRow("write EQ") << int(Algorithm) << int(algo::WriteEq) << false << "write EQ";
        QTest::newRow("read EQ") << int(Algorithm) << int(algo::ReadEq) << true << "read EQ";
        QTest::newRow("firmware header") << int(Update) << int(update::ReadFirmwareHeader) << true
                                         << "read firmware header";
        QTest::newRow("firmware data") << int(Update) << int(update::FirmwareData) << false
                                       << "firmware download data";
        QTest::newRow("flash verify") << int(Update) << int(update::FlashVerify) << true << "flash verify";
    }
    void tableRows()
    {
        QFETCH(int, group);
        QFETCH(int, sub);
        QFETCH(bool, reads);
        QFETCH(QString, name);
        const cmdtable::Command *c = cmdtable::find(uchar(group), uchar(sub));
        QVERIFY(c);
        QCOMPARE(c->reads, reads);
        QCOMPARE(cmdnames::name(uchar(group), uchar(sub)), name);
        // A sub of 0xEE in the same group must not be found, so find does not fall back to some
        // other entry of the group.
        QVERIFY(!cmdtable::find(uchar(group), 0xEE));
    }

    void namesAreOnePerCommand()
    {
        QSet<QString> names;
        for (const cmdtable::Command &c : cmdtable::all()) {
            // Names are stored as Latin-1; an empty name or one seen before fails and is printed.
            const QString n = QString::fromLatin1(c.name);
            QVERIFY2(!n.isEmpty() && !names.contains(n), qPrintable(n));
            names.insert(n);
        }
        // A pair absent from the table gets the fallback name instead of an empty string.
        QCOMPARE(cmdnames::name(0x7F, 0x7F), QStringLiteral("unknown command"));
    }

    void unknownCommandsOnlyReportTheirResult()
    {
        QSet<int> known;
        for (const Command &c : index())
            known.insert(key(c.group, c.sub));
        // Walks all 65536 group and sub pairs; any pair outside the index must route to None, so
        // its answer yields no panel data.
        for (int group = 0; group < 256; ++group) {
            for (int sub = 0; sub < 256; ++sub) {
                if (known.contains(key(group, sub)))
                    continue;
                const routing::Route r = routing::routeFor(uchar(group), uchar(sub));
                QVERIFY2(r.target == Target::None, qPrintable(QStringLiteral("%1/0x%2").arg(group).arg(sub, 0, 16)));
            }
        }
    }

    void ctrlValues_data()
    {
        QTest::addColumn<int>("sub");
        QTest::addColumn<QVector<uchar>>("payload");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        // The first payload byte is skipped; values come from bytes 1 and 2, e.g. volume 0xFA and
        // 0x03. For mute, bit 0 of byte 1 is left and bit 1 right, so 0x02 gives left 0, right 1.
        // Single-value commands give 0xFF on the right, and a payload of one byte reads 0 and 0.
        QTest::newRow("volume") << 0x03 << QVector<uchar>{0, 0xFA, 0x03} << 0xFA << 0x03;
        QTest::newRow("mute both") << 0x05 << QVector<uchar>{0, 0x03} << 1 << 1;
        QTest::newRow("mute right only") << 0x05 << QVector<uchar>{0, 0x02} << 0 << 1;
        QTest::newRow("param set") << 0x12 << QVector<uchar>{0, 2} << 2 << 0xFF;
        QTest::newRow("mode") << 0x14 << QVector<uchar>{0, 3} << 3 << 0xFF;
        QTest::newRow("switches") << 0x16 << QVector<uchar>{0, 0x5A, 0x01} << 0x5A << 0x01;
        QTest::newRow("short answer reads zeros") << 0x16 << QVector<uchar>{0} << 0 << 0;
    }
    void ctrlValues()
    {
        QFETCH(int, sub);
        QFETCH(QVector<uchar>, payload);
        QFETCH(int, left);
        QFETCH(int, right);
        const routing::CtrlValues v = routing::ctrlValues(uchar(sub), payload);
        QCOMPARE(int(v.left), left);
        QCOMPARE(int(v.right), right);
    }

    void hexTexts()
    {
        // Both drop the first byte; spacedHex writes the rest as upper-case pairs each followed by
        // a space, and compactReversedHex writes them last byte first without spaces.
        QCOMPARE(routing::spacedHex({0x00, 0x12, 0xAB}), QStringLiteral("12 AB "));
        QCOMPARE(routing::spacedHex({0x00}), QString());
        QCOMPARE(routing::compactReversedHex({0x00, 0x0A, 0x0B, 0x0C, 0x0D}), QStringLiteral("0D0C0B0A"));
        QCOMPARE(routing::compactReversedHex({0x00}), QString());
    }

    void ackedChunkSize()
    {
        // 8 chunk-header bytes + 512 data bytes -> a 531-byte frame -> 512
        const QByteArray f = frame::build(3, 0x13, 0, QByteArray(520, 'x'));
        // The frame adds 11 bytes to its 520-byte payload; a 12-byte array is shorter than those
        // 11 plus the 8 chunk-header bytes, so it acknowledges nothing.
        QCOMPARE(f.size(), 531);
        QCOMPARE(routing::ackedDataBytes(f), 512);
        QCOMPARE(routing::ackedDataBytes(QByteArray(12, 'x')), 0);
    }

    void decision_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("sub");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("reportUnsupported");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<QString>("message");
        // Messages read "返回码：" plus the code in two hex digits, a space and the code's text; a
        // code with no text for that command, like 0x42 or F0 on 3/0x22, leaves the text empty.
        QTest::newRow("success") << 1 << 0x03 << 0 << true << true << QString();
        QTest::newRow("range error") << 2 << 0x10 << 0x06 << true << false << QStringLiteral("返回码：06 参数超出范围");
        // The text for F0 depends on the command: 3/0x00 gives the password text, 1/0x00 and
        // 1/0x01 the maximum and minimum texts.
        QTest::newRow("password wrong") << 3 << 0x00 << 0xF0 << true << false << QStringLiteral("返回码：F0 密码错误");
        QTest::newRow("F0 on flash read has no text") << 3 << 0x22 << 0xF0 << true << false << QStringLiteral("返回码：F0 ");
        QTest::newRow("volume at max") << 1 << 0x00 << 0xF0 << true << false
                                       << QStringLiteral("返回码：F0 在本次调节之前已经达到最大值");
        QTest::newRow("volume at min") << 1 << 0x01 << 0xF0 << true << false
                                       << QStringLiteral("返回码：F0 在本次调节之前已经达到最小值");
        QTest::newRow("initial pw set") << 3 << 0x03 << 0xF2 << true << false
                                        << QStringLiteral("返回码：F2 目标权限已设置初始密码");
        QTest::newRow("unknown code") << 0 << 0x01 << 0x42 << true << false << QStringLiteral("返回码：42 ");
        QTest::newRow("audio comp unsupported at start") << 0 << 0x25 << 0x05 << true << false
                                                         << QStringLiteral("返回码：05 不支持此命令");
        // With reportUnsupported false, code 05 on 0/0x24 or 0/0x25 is silent and the sequence
        // goes on; another code on 0x25 is still shown and stops it.
        QTest::newRow("audio comp after read-all") << 0 << 0x25 << 0x05 << false << true << QString();
        QTest::newRow("audio comp write after read-all") << 0 << 0x24 << 0x05 << false << true << QString();
        QTest::newRow("other code on 0x25 still shown") << 0 << 0x25 << 0x07 << false << false
                                                        << QStringLiteral("返回码：07 无相应权限");
        // Code 07 on 2/0x01 goes on silently even with reportUnsupported true.
        QTest::newRow("channel count error goes on") << 2 << 0x01 << 0x07 << true << true << QString();
        // On 3/0x00 code 05 gets the general unsupported text, not a command-specific one.
        QTest::newRow("general text wins over specific") << 3 << 0x00 << 0x05 << true << false
                                                         << QStringLiteral("返回码：05 不支持此命令");
    }
    void decision()
    {
        QFETCH(int, group);
        QFETCH(int, sub);
        QFETCH(int, result);
        QFETCH(bool, reportUnsupported);
        QFETCH(bool, goOn);
        QFETCH(QString, message);
        const AnswerDecision d = decideAnswer(uchar(group), uchar(sub), uchar(result), reportUnsupported);
        QCOMPARE(d.goOn, goOn);
        QCOMPARE(d.message, message);
    }
};

QTEST_GUILESS_MAIN(TestRouting)
#include "tst_routing.moc"
