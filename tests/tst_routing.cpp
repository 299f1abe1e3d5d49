// test-links: halink
#include "link/commands.h"
#include "link/frame.h"
#include "link/resulttexts.h"
#include "link/routing.h"

#include <QtTest>

using routing::Target;
Q_DECLARE_METATYPE(routing::Target)

class TestRouting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { fillResultTexts(); }

    void routeTable_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("sub");
        QTest::addColumn<Target>("target");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("progress");
        struct Row { int g, s; Target t; int k; bool p; };
        const Row rows[] = {
            {0, 0x01, Target::CfgRead, 1, false}, {0, 0x03, Target::CfgRead, 2, false},
            {0, 0x05, Target::CfgRead, 3, false}, {0, 0x15, Target::CfgRead, 4, false},
            {0, 0x17, Target::CfgRead, 5, false}, {0, 0x21, Target::CfgRead, 6, false},
            {0, 0x23, Target::CfgRead, 7, false}, {0, 0x25, Target::CfgRead, 8, false},
            {0, 0x00, Target::None, -1, false},   {0, 0x24, Target::None, -1, false},
            {1, 0x03, Target::CtrlRead, 0, false}, {1, 0x05, Target::CtrlRead, 1, false},
            {1, 0x12, Target::CtrlRead, 2, false}, {1, 0x14, Target::CtrlRead, 3, false},
            {1, 0x16, Target::CtrlRead, 4, false}, {1, 0x00, Target::None, -1, false},
            {1, 0x20, Target::None, -1, false},
            {2, 0x01, Target::AlgRead, 9, false}, {2, 0x11, Target::AlgRead, 0, false},
            {2, 0x13, Target::AlgRead, 1, false}, {2, 0x15, Target::AlgRead, 2, false},
            {2, 0x17, Target::AlgRead, 3, false}, {2, 0x19, Target::AlgRead, 4, false},
            {2, 0x1B, Target::AlgRead, 5, false}, {2, 0x21, Target::AlgRead, 6, false},
            {2, 0x23, Target::AlgRead, 7, false}, {2, 0x31, Target::AlgRead, 8, false},
            {2, 0x10, Target::None, -1, false},   {2, 0x30, Target::None, -1, false},
            {3, 0x00, Target::Flash, 0, false},   {3, 0x02, Target::Flash, 1, false},
            {3, 0x01, Target::None, -1, false},   {3, 0x03, Target::None, -1, false},
            {3, 0x11, Target::UpdateRead, 10, false},
            {3, 0x13, Target::WriteAck, 1, false}, {3, 0x15, Target::WriteAck, 1, false},
            {3, 0x19, Target::WriteAck, 1, false}, {3, 0x21, Target::WriteAck, 1, false},
            {3, 0x16, Target::UpdateRead, 6, false}, {3, 0x17, Target::UpdateRead, 7, true},
            {3, 0x1A, Target::UpdateRead, 8, false}, {3, 0x1B, Target::UpdateRead, 9, true},
            {3, 0x22, Target::Flash, 2, false},   {3, 0x24, Target::Flash, 4, false},
            {3, 0x12, Target::None, -1, false},   {3, 0x25, Target::None, -1, false},
            {4, 0x01, Target::None, -1, false},
        };
        for (const Row &r : rows)
            QTest::addRow("%d/0x%02x", r.g, r.s) << r.g << r.s << r.t << r.k << r.p;
    }
    void routeTable()
    {
        QFETCH(int, group);
        QFETCH(int, sub);
        QFETCH(Target, target);
        QFETCH(int, kind);
        QFETCH(bool, progress);
        const routing::Route r = routing::routeFor(uchar(group), uchar(sub));
        QCOMPARE(r.target, target);
        if (target != Target::None)
            QCOMPARE(r.kind, kind);
        QCOMPARE(r.readBackProgress, progress);
    }

    void ctrlValues_data()
    {
        QTest::addColumn<int>("sub");
        QTest::addColumn<QVector<uchar>>("payload");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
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
        QCOMPARE(routing::spacedHex({0x00, 0x12, 0xAB}), QStringLiteral("12 AB "));
        QCOMPARE(routing::spacedHex({0x00}), QString());
        QCOMPARE(routing::compactReversedHex({0x00, 0x0A, 0x0B, 0x0C, 0x0D}), QStringLiteral("0D0C0B0A"));
        QCOMPARE(routing::compactReversedHex({0x00}), QString());
    }

    void ackedChunkSize()
    {
        // 8 chunk-header bytes + 512 data bytes -> a 531-byte frame -> 512
        const QByteArray f = frame::build(3, 0x13, 0, QByteArray(520, 'x'));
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
        QTest::newRow("success") << 1 << 0x03 << 0 << true << true << QString();
        QTest::newRow("range error") << 2 << 0x10 << 0x06 << true << false << QStringLiteral("返回码：06 参数超出范围");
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
        QTest::newRow("audio comp after read-all") << 0 << 0x25 << 0x05 << false << true << QString();
        QTest::newRow("audio comp write after read-all") << 0 << 0x24 << 0x05 << false << true << QString();
        QTest::newRow("other code on 0x25 still shown") << 0 << 0x25 << 0x07 << false << false
                                                        << QStringLiteral("返回码：07 无相应权限");
        QTest::newRow("channel count error goes on") << 2 << 0x01 << 0x07 << true << true << QString();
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
