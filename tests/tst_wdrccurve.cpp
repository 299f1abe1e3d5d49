/*
 * Checks wdrcCurve against a table of gain, CT, CR and MPO settings, each expected as four points:
 * the input-20 point, the knee, the point where output reaches MPO, and the input-120 point at
 * MPO. Further tests check that every coordinate is a float value, and that the WdrcChannel
 * overload gives the same curve as the four-argument call.
 */
#include "core/wdrc_curve.h"

#include <QtTest>

using namespace algo;

using Points = QVector<QPointF>;

class TestWdrcCurve : public QObject {
    Q_OBJECT
private slots:
    void curve_data();
    void curve();
    void singlePrecision();
    void channelOverload();
};

void TestWdrcCurve::curve_data()
{
    QTest::addColumn<float>("gain");
    QTest::addColumn<float>("ct");
    QTest::addColumn<float>("cr");
    QTest::addColumn<float>("mpo");
    QTest::addColumn<Points>("expected");

    // Traced: input 20 gives 20+30=50. The knee lies where output meets CT, at 60-30=30. Above the
    // knee, output rises 1 dB per 2 dB of input, so 100 is reached at 30+(100-60)*2=110.
    QTest::newRow("knee and limit")
        << 30.f << 60.f << 2.0f << 100.f << Points{{20, 50}, {30, 60}, {110, 100}, {120, 100}};
    QTest::newRow("threshold above MPO")
        << 30.f << 120.f << 2.0f << 100.f << Points{{20, 50}, {70, 100}, {120, 100}, {120, 100}};
    QTest::newRow("CR 1.0 continues the linear slope")
        << 30.f << 60.f << 1.0f << 100.f << Points{{20, 50}, {30, 60}, {70, 100}, {120, 100}};
    // Points beyond the 120 axis are kept as computed: 40+(140-40)*4 puts the limit at 440.
    QTest::newRow("far outside the axes")
        << 0.f << 40.f << 4.0f << 140.f << Points{{20, 20}, {40, 40}, {440, 140}, {120, 140}};
    QTest::newRow("MPO above 140 limited to 140")
        << 20.f << 60.f << 2.0f << 150.f << Points{{20, 40}, {40, 60}, {200, 140}, {120, 140}};
    QTest::newRow("threshold equal to MPO is not above it")
        << 10.f << 100.f << 3.0f << 100.f << Points{{20, 30}, {90, 100}, {90, 100}, {120, 100}};
    QTest::newRow("no row: all zero")
        << 0.f << 0.f << 0.0f << 0.f << Points{{20, 20}, {0, 0}, {0, 0}, {120, 0}};
}

void TestWdrcCurve::curve()
{
    QFETCH(float, gain);
    QFETCH(float, ct);
    QFETCH(float, cr);
    QFETCH(float, mpo);
    QFETCH(Points, expected);
    QCOMPARE(wdrcCurve(gain, ct, cr, mpo), expected);
}

void TestWdrcCurve::singlePrecision()
{
    // 1.1f is not 1.1: worked in double the limit point would come out at
    // 74.000000953..., which is no float. Every point must be a float value.
    const Points pts = wdrcCurve(30.f, 60.f, 1.1f, 100.f);
    QCOMPARE(pts.size(), 4);
    for (const QPointF &p : pts) {
        // Exact comparison: QCOMPARE on doubles is fuzzy.
        QVERIFY(double(float(p.x())) == p.x());
        QVERIFY(double(float(p.y())) == p.y());
    }
    QVERIFY(qAbs(pts[2].x() - 74.0) < 1e-4);
}

void TestWdrcCurve::channelOverload()
{
    QCOMPARE(wdrcCurve(WdrcChannel{30, 60, 2.0f, 100}), wdrcCurve(30.f, 60.f, 2.0f, 100.f));
    // A default WdrcChannel gives the same curve as gain 30, CT 60, CR 1.0 and MPO 100.
    QCOMPARE(wdrcCurve(WdrcChannel{}), (Points{{20, 50}, {30, 60}, {70, 100}, {120, 100}}));
}

QTEST_GUILESS_MAIN(TestWdrcCurve)
#include "tst_wdrccurve.moc"
