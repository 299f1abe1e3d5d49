// Naming rules of the port list and the progress text of the status strip.

#include "panels/portlist.h"
#include "panels/statusstrip.h"

#include <QtTest>

// Table-driven checks of the port-list naming helpers and the status strip's progress text, all
// free functions called without any widget.
class TestFrameLogic : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a system description and a port name with the entry text, which is the
    // description followed by the port in parentheses; an empty description leaves just "(COM5)".
    void entryText_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("entry");
        QTest::newRow("described") << "USB Serial Port" << "COM3" << "USB Serial Port(COM3)";
        QTest::newRow("no description") << "" << "COM5" << "(COM5)";
        QTest::newRow("linux name") << "USB2.0-Serial" << "ttyUSB0" << "USB2.0-Serial(ttyUSB0)";
    }

    void entryText()
    {
        QFETCH(QString, description);
        QFETCH(QString, port);
        QFETCH(QString, entry);
        QCOMPARE(portlist::entryText(description, port), entry);
        // Whatever the system calls a port, the name comes back out.
        QCOMPARE(portlist::portNameFromEntry(entry), port);
    }

    // The expected name is the text inside the final parenthesised group, so a description with
    // parentheses of its own, as in the CH340 row, does not confuse it; an entry with no group, an
    // unclosed one or an empty one yields an empty string.
    void portNameFromEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("port");
        QTest::newRow("virtual device") << "虚拟助听器(/dev/pts/7)" << "/dev/pts/7";
        QTest::newRow("description with parentheses") << "USB-SERIAL CH340 (Prolific)(ttyUSB0)" << "ttyUSB0";
        QTest::newRow("empty list") << "" << "";
        QTest::newRow("no parentheses") << "COM1" << "";
        QTest::newRow("unclosed") << "Serial(ttyS0" << "";
        QTest::newRow("empty name") << "Serial()" << "";
    }

    void portNameFromEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, port);
        QCOMPARE(portlist::portNameFromEntry(entry), port);
    }

    // The value is split on colons and empty pieces are dropped, so leading, trailing and doubled
    // colons add no paths; an empty value gives an empty list.
    void extraPortPaths_data()
    {
        QTest::addColumn<QString>("env");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("unset") << "" << QStringList();
        QTest::newRow("one") << "/dev/pts/3" << QStringList{"/dev/pts/3"};
        QTest::newRow("empty pieces skipped") << ":/dev/pts/3::/tmp/ttyV1:" << QStringList{"/dev/pts/3", "/tmp/ttyV1"};
    }

    void extraPortPaths()
    {
        QFETCH(QString, env);
        QFETCH(QStringList, paths);
        QCOMPARE(portlist::extraPortPaths(env), paths);
    }

    // System ports keep the order they are given in, then each extra path follows with the fixed
    // description text also seen in the first portNameFromEntry row; no inputs give no entries.
    void buildEntriesKeepsSystemOrderThenExtras()
    {
        const auto entries = portlist::buildEntries({{"B port", "ttyS1"}, {"", "ttyS0"}}, {"/dev/pts/4"});
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0).text, QStringLiteral("B port(ttyS1)"));
        QCOMPARE(entries.at(0).portName, QStringLiteral("ttyS1"));
        QCOMPARE(entries.at(1).text, QStringLiteral("(ttyS0)"));
        QCOMPARE(entries.at(2).text, QStringLiteral("虚拟助听器(/dev/pts/4)"));
        QCOMPARE(entries.at(2).portName, QStringLiteral("/dev/pts/4"));
        QVERIFY(portlist::buildEntries({}, {}).isEmpty());
    }

    // The percentage is (value - minimum) / (maximum - minimum), shown with two decimals: 150 in
    // 100..300 gives 50 / 200 = 25.00%, and 1 of 3 gives 33.333, shown as 33.33%. An empty range
    // shows 0.00% rather than dividing by zero.
    void progressText_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0 << 0 << 2048 << "读/写进度为: 0.00%";
        QTest::newRow("one chunk of four") << 512 << 0 << 2048 << "读/写进度为: 25.00%";
        QTest::newRow("three eighths") << 768 << 0 << 2048 << "读/写进度为: 37.50%";
        QTest::newRow("done") << 2048 << 0 << 2048 << "读/写进度为: 100.00%";
        QTest::newRow("one third, rounded") << 1 << 0 << 3 << "读/写进度为: 33.33%";
        QTest::newRow("from a minimum") << 150 << 100 << 300 << "读/写进度为: 25.00%";
        QTest::newRow("empty range") << 0 << 0 << 0 << "读/写进度为: 0.00%";
        // 2000000000 / 2100000000 = 0.95238 gives 95.24%; multiplying the value by 100 in a 32-bit
        // int first would overflow, so this row fails such a computation.
        QTest::newRow("large totals") << 2000000000 << 0 << 2100000000 << "读/写进度为: 95.24%";
    }

    void progressText()
    {
        QFETCH(int, value);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, text);
        QCOMPARE(statusstrip::progressText(value, minimum, maximum), text);
    }
};

QTEST_GUILESS_MAIN(TestFrameLogic)
#include "tst_framelogic.moc"
