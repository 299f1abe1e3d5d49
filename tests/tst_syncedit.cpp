/*
 * Table-driven tests for the pure functions that spread one channel's edit to the other selected
 * channels: combo box indices, one-decimal CR values and EQ slider positions. Each function takes
 * the previous values, the edited index, its new value and the selected indices, and returns the
 * whole new vector. The selected channels move by the same step as the edited one and are clamped
 * to their range. The two sequence tests feed each result back in as the next previous vector, as
 * successive edits would.
 */
#include "panels/syncedit.h"

#include <QtTest>

using namespace algo;

class TestSyncEdit : public QObject {
    Q_OBJECT
private slots:
    void combo_data();
    void combo();
    void cr_data();
    void cr();
    void eq_data();
    void eq();
    void eqDragSequence();
    void crRepeatedStepsDoNotDrift();
};

// Combo indices: items run downward, so for Gain index = 60 - dB.
void TestSyncEdit::combo_data()
{
    QTest::addColumn<QVector<int>>("previous");
    QTest::addColumn<int>("edited");
    QTest::addColumn<int>("newIndex");
    QTest::addColumn<QVector<int>>("selected");
    QTest::addColumn<int>("itemCount");
    QTest::addColumn<QVector<int>>("expected");

    // Taken from kGainRange so the rows follow the gain item list.
    const int gainItems = kGainRange.itemCount();
    // Gain 30, 12, 10, 0 dB; channel 0 chooses "25": channel 2 to 5 dB, channel 3 stays at 0.
    QTest::newRow("gain step down, clamp at last item")
        << QVector<int>{30, 48, 50, 60} << 0 << 35 << QVector<int>{0, 2, 3} << gainItems
        << QVector<int>{35, 48, 55, 60};
    // Channel 0 goes from 30 to 25, a step of -5. Channel 3 goes from 20 to 15, channel 1 from 2
    // to -3 and is clamped to 0, and unselected channel 2 keeps 10.
    QTest::newRow("gain step up, clamp at first item")
        << QVector<int>{30, 2, 10, 20} << 0 << 25 << QVector<int>{3, 1, 0} << gainItems
        << QVector<int>{25, 0, 10, 15};
    // The edited channel is not in the selection, so only it moves, even though channels 0 and 2
    // are selected.
    QTest::newRow("edited channel not selected changes alone")
        << QVector<int>{30, 30, 30, 30} << 1 << 40 << QVector<int>{0, 2} << gainItems
        << QVector<int>{30, 40, 30, 30};
    QTest::newRow("nothing selected")
        << QVector<int>{30, 30} << 0 << 31 << QVector<int>{} << gainItems << QVector<int>{31, 30};
    // Channel 2 goes from 1 to 0, a step of -1, so channel 0 goes from 60 to 59 and channel 1 from
    // 79 to 78.
    QTest::newRow("CT item list (81 items)")
        << QVector<int>{60, 79, 1} << 2 << 0 << QVector<int>{0, 1, 2} << kCtRange.itemCount()
        << QVector<int>{59, 78, 0};
    // Channel 0 goes from 40 to 45 (+5), so channel 1 would reach 73; the row expects it clamped
    // to 70.
    QTest::newRow("MPO item list, upper clamp 70")
        << QVector<int>{40, 68} << 0 << 45 << QVector<int>{0, 1} << kMpoRange.itemCount()
        << QVector<int>{45, 70};
    // A channel listed twice in the selection still moves only once: 10 becomes 12, not 14.
    QTest::newRow("listed twice steps once")
        << QVector<int>{10, 10} << 0 << 12 << QVector<int>{0, 1, 1} << gainItems << QVector<int>{12, 12};
    // Selected indices 5 and -1 are outside the two rows and are skipped without error.
    QTest::newRow("selection outside the rows ignored")
        << QVector<int>{10, 10} << 0 << 12 << QVector<int>{0, 5, -1} << gainItems << QVector<int>{12, 10};
    // An edited index of 7 matches no row, so the previous values come back unchanged.
    QTest::newRow("edited index outside the rows changes nothing")
        << QVector<int>{10, 10} << 7 << 12 << QVector<int>{0, 1, 7} << gainItems << QVector<int>{10, 10};
}

void TestSyncEdit::combo()
{
    QFETCH(QVector<int>, previous);
    QFETCH(int, edited);
    QFETCH(int, newIndex);
    QFETCH(QVector<int>, selected);
    QFETCH(int, itemCount);
    QFETCH(QVector<int>, expected);
    QCOMPARE(syncComboIndices(previous, edited, newIndex, selected, itemCount), expected);
}

void TestSyncEdit::cr_data()
{
    QTest::addColumn<QVector<double>>("previous");
    QTest::addColumn<int>("edited");
    QTest::addColumn<double>("newValue");
    QTest::addColumn<QVector<int>>("selected");
    QTest::addColumn<QVector<double>>("expected");

    // 2.0 becomes 2.5, a step of +0.5, so channel 3 would reach 4.3 and is clamped to 4.0.
    QTest::newRow("clamped at 4.0")
        << QVector<double>{2.0, 1.5, 1.0, 3.8} << 0 << 2.5 << QVector<int>{0, 3}
        << QVector<double>{2.5, 1.5, 1.0, 4.0};
    // Channel 2 goes from 3.0 to 2.5 (-0.5), so channel 1 would drop from 1.2 to 0.7 and is
    // clamped to 1.0.
    QTest::newRow("clamped at 1.0")
        << QVector<double>{2.0, 1.2, 3.0} << 2 << 2.5 << QVector<int>{0, 1, 2}
        << QVector<double>{1.5, 1.0, 2.5};
    // The step 1.4 - 1.1 is not exactly 0.3 in binary; channel 1 must still come out as exactly
    // the double for 1.3.
    QTest::newRow("one decimal despite binary noise")
        << QVector<double>{1.1, 1.0} << 0 << 1.4 << QVector<int>{0, 1} << QVector<double>{1.4, 1.3};
    QTest::newRow("not selected")
        << QVector<double>{2.0, 3.0} << 1 << 3.1 << QVector<int>{0} << QVector<double>{2.0, 3.1};
}

void TestSyncEdit::cr()
{
    QFETCH(QVector<double>, previous);
    QFETCH(int, edited);
    QFETCH(double, newValue);
    QFETCH(QVector<int>, selected);
    QFETCH(QVector<double>, expected);
    const QVector<double> got = syncCrValues(previous, edited, newValue, selected);
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        // Exactly the double the spin box would hold for that one-decimal text
        // (QCOMPARE on doubles would forgive binary noise).
        QVERIFY2(got[i] == expected[i], qPrintable(QString::number(got[i], 'g', 17)));
    }
}

void TestSyncEdit::eq_data()
{
    QTest::addColumn<QVector<int>>("previous");
    QTest::addColumn<int>("edited");
    QTest::addColumn<int>("newValue");
    QTest::addColumn<QVector<int>>("selected");
    QTest::addColumn<QVector<int>>("expected");

    // The step is -3, so band 2 would reach -21 and is clamped to -20.
    QTest::newRow("clamped at -20")
        << QVector<int>{0, -5, -18} << 1 << -8 << QVector<int>{1, 2} << QVector<int>{0, -8, -20};
    // The step is +5, so band 0 (-1) and band 2 (-3) would go above 0 and are both clamped to 0.
    QTest::newRow("clamped at 0")
        << QVector<int>{-1, -10, -3} << 1 << -5 << QVector<int>{0, 1, 2} << QVector<int>{0, -5, 0};
    QTest::newRow("unselected band moves alone")
        << QVector<int>{-4, -5, -6} << 0 << -9 << QVector<int>{1, 2} << QVector<int>{-9, -5, -6};
    // Editing to the same value is a zero step, and nothing changes.
    QTest::newRow("zero step")
        << QVector<int>{-4, -5} << 0 << -4 << QVector<int>{0, 1} << QVector<int>{-4, -5};
}

void TestSyncEdit::eq()
{
    QFETCH(QVector<int>, previous);
    QFETCH(int, edited);
    QFETCH(int, newValue);
    QFETCH(QVector<int>, selected);
    QFETCH(QVector<int>, expected);
    QCOMPARE(syncEqPositions(previous, edited, newValue, selected), expected);
}

void TestSyncEdit::eqDragSequence()
{
    // Bands 3 and 7 at -5 and -18: band 3 to -8 pins band 7 at -20; back to -5
    // moves band 7 to -17 because its previous position is now -20.
    QVector<int> prev(kMaxEqBands, 0);
    prev[3] = -5;
    prev[7] = -18;
    const QVector<int> sel{3, 7};
    prev = syncEqPositions(prev, 3, -8, sel);
    QCOMPARE(prev[3], -8);
    QCOMPARE(prev[7], -20);
    prev = syncEqPositions(prev, 3, -5, sel);
    QCOMPARE(prev[3], -5);
    QCOMPARE(prev[7], -17);
    // Every band outside the selection is still at 0.
    QCOMPARE(prev.count(0), kMaxEqBands - 2);
}

void TestSyncEdit::crRepeatedStepsDoNotDrift()
{
    // Twenty-seven 0.1 steps up and back down must land exactly where they began.
    QVector<double> prev{1.0, 1.3};
    const QVector<int> sel{0, 1};
    // Each new value is computed afresh as 1.0 + i/10.0 rather than accumulated, so the only
    // rounding is inside syncCrValues. At i = 27 channel 1 has gone from 1.3 to 4.0.
    for (int i = 1; i <= 27; ++i)
        prev = syncCrValues(prev, 0, 1.0 + i / 10.0, sel);
    QCOMPARE(prev[1], 4.0);
    // Stepping back down from 3.7 to 1.0 must return channel 1 exactly to 1.3.
    for (int i = 26; i >= 0; --i)
        prev = syncCrValues(prev, 0, 1.0 + i / 10.0, sel);
    QCOMPARE(prev[0], 1.0);
    QCOMPARE(prev[1], 1.3);
    // clampCr rounds to one decimal: 2.449999 becomes 2.4 and 2.45000001 becomes 2.5.
    QCOMPARE(clampCr(2.449999), 2.4);
    QCOMPARE(clampCr(2.45000001), 2.5);
}

// No widgets are involved, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestSyncEdit)
#include "tst_syncedit.moc"
