/*
 * Drives RubberScrollArea with real window-level mouse events over eight check boxes placed by
 * hand in a scrolled content widget. init builds a fresh window before each test and cleanup
 * deletes it, so no check state, scroll position or rubber band carries over between tests. The
 * press, move and release helpers take content or window points and map them at the moment of the
 * call, so a scroll between two calls changes where the same content point lands. The tests
 * compare checked boxes as a bitmask, count signalSelectAllcheckbox emissions and check the scroll
 * bar's value against a proportional formula.
 */
#include <QtTest>

#include <QCheckBox>
#include <QRubberBand>
#include <QScrollBar>
#include <QWindow>

#include "widgets/rubberscrollarea.h"

// Eight check boxes stacked in a content widget taller than the area, placed
// by hand so the test knows their rectangles: box i is 20 x 20 at (20, 10 + 40 i)
// in content coordinates.
static const int kBoxes = 8;
// Rows are 40 apart with 20-pixel gaps, so a band can take whole boxes, e.g. box 1 is (20, 50) to
// (39, 69) inclusive.
static QRect boxRect(int i)
{
    return QRect(20, 10 + 40 * i, 20, 20);
}

class TestRubberScrollArea : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bandSelectsBoxesWhollyInside_data();
    void bandSelectsBoxesWhollyInside();
    void clickOnEmptySpotKeepsSelection();
    void originStaysOnContentWhileScrolling();
    void autoScroll_data();
    void autoScroll();
    void bandShownOnlyWhileDragging();

private:
    // Window-level mouse events, so the implicit grab and propagation from the
    // content widget to the viewport happen as for a user.
    QPoint inWindow(const QPoint &contentPos) const;
    void press(const QPoint &contentPos);
    void moveTo(const QPoint &windowPos);
    void release(const QPoint &contentPos);
    // Bit i is set when box i is checked, e.g. boxes 1, 2 and 3 give 0b00001110.
    int checkedMask() const;

    QWidget *m_window = nullptr;
    RubberScrollArea *m_area = nullptr;
    QWidget *m_content = nullptr;
    QList<QCheckBox *> m_boxes;
};

void TestRubberScrollArea::init()
{
    m_window = new QWidget;
    m_window->resize(400, 700);
    m_area = new RubberScrollArea(m_window);
    // A 400-high area over 800-high content gives the vertical scroll bar a positive maximum,
    // which init checks and which the scrolling tests need.
    m_area->setGeometry(0, 0, 300, 400);
    m_content = new QWidget;
    m_content->setFixedSize(260, 800);
    m_boxes.clear();
    for (int i = 0; i < kBoxes; ++i) {
        auto *box = new QCheckBox(m_content);
        box->setGeometry(boxRect(i));
        m_boxes << box;
    }
    // A box that is not in the list never changes.
    auto *stranger = new QCheckBox(m_content);
    stranger->setObjectName("stranger");
    // It sits in row 0 beside box 0, inside most bands, but is left out of checkBoxList, so
    // bandSelectsBoxesWhollyInside expects it to stay unchecked.
    stranger->setGeometry(60, 10, 20, 20);
    m_area->setWidget(m_content);
    // Only the boxes in this list are judged against the band.
    m_area->checkBoxList = m_boxes;

    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(m_area->verticalScrollBar()->maximum() > 0);
}

void TestRubberScrollArea::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

QPoint TestRubberScrollArea::inWindow(const QPoint &contentPos) const
{
    // Goes through the content's current position in the viewport, so after a scroll the same
    // content point maps to a different window point.
    return m_content->mapTo(m_window, contentPos);
}

void TestRubberScrollArea::press(const QPoint &contentPos)
{
    QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow(contentPos));
}

void TestRubberScrollArea::moveTo(const QPoint &windowPos)
{
    QTest::mouseMove(m_window->windowHandle(), windowPos);
}

void TestRubberScrollArea::release(const QPoint &contentPos)
{
    QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow(contentPos));
}

int TestRubberScrollArea::checkedMask() const
{
    int mask = 0;
    for (int i = 0; i < m_boxes.size(); ++i)
        if (m_boxes.at(i)->isChecked())
            mask |= 1 << i;
    return mask;
}

void TestRubberScrollArea::bandSelectsBoxesWhollyInside_data()
{
    QTest::addColumn<QPoint>("from"); // content coordinates
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("before"); // mask of boxes checked beforehand
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("signalled");
    QTest::addColumn<bool>("all"); // signalSelectAllcheckbox argument

    // Box i spans x 20..39, y 10+40i .. 29+40i (inclusive).
    QTest::newRow("three of eight") << QPoint(10, 45) << QPoint(50, 150) << 0b10000001 << 0b00001110 << true << false;
    // Same rectangle as the first row with the corners swapped: the band must be normalised, and
    // the earlier selection (0) is replaced by boxes 1 to 3.
    QTest::newRow("dragged up and left") << QPoint(50, 150) << QPoint(10, 45) << 0 << 0b00001110 << true << false;
    // Only when all eight end up checked does the signal carry true; the earlier check on box 1 is
    // covered by the new selection.
    QTest::newRow("all eight") << QPoint(5, 5) << QPoint(60, 320) << 0b00000010 << 0b11111111 << true << true;
    // The band (20, 50) to (39, 69) is exactly box 1's rectangle, so a box whose edges lie on the
    // band's edges counts as inside.
    QTest::newRow("edges touching count") << QPoint(20, 50) << QPoint(39, 69) << 0 << 0b00000010 << true << false;
    // y 45 to 100 holds box 1 (50..69) but only part of box 2 (90..109), so only box 1 is checked
    // and boxes 6 and 7 are cleared.
    QTest::newRow("partly covered box is outside") << QPoint(10, 45) << QPoint(50, 100) << 0b11000000 << 0b00000010 << true << false;
    // No box inside: the previous selection stays and nothing is signalled.
    QTest::newRow("one pixel short") << QPoint(20, 50) << QPoint(39, 68) << 0b00000001 << 0b00000001 << false << false;
    // x 25 to 35 is narrower than any box's 20 to 39, so nothing is wholly inside and the earlier
    // bits stay.
    QTest::newRow("too narrow for any box") << QPoint(25, 5) << QPoint(35, 320) << 0b00100100 << 0b00100100 << false << false;
}

void TestRubberScrollArea::bandSelectsBoxesWhollyInside()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(bool, signalled);
    QFETCH(bool, all);

    for (int i = 0; i < kBoxes; ++i)
        m_boxes.at(i)->setChecked(before & (1 << i));
    QSignalSpy selectAll(m_area, &RubberScrollArea::signalSelectAllcheckbox);
    int clicks = 0;
    for (QCheckBox *box : qAsConst(m_boxes))
        connect(box, &QCheckBox::clicked, this, [&clicks] { ++clicks; });

    press(from);
    // A move halfway first, so the band is updated during the drag and not only at its end.
    moveTo(inWindow((from + to) / 2));
    moveTo(inWindow(to));
    release(to);

    QCOMPARE(checkedMask(), after);
    QVERIFY(!m_content->findChild<QCheckBox *>("stranger")->isChecked());
    QCOMPARE(selectAll.count(), signalled ? 1 : 0);
    if (signalled)
        QCOMPARE(selectAll.at(0).at(0).toBool(), all);
    QCOMPARE(clicks, 0); // programmatic: the panels' click slots stay quiet
}

void TestRubberScrollArea::clickOnEmptySpotKeepsSelection()
{
    m_boxes.at(2)->setChecked(true);
    m_boxes.at(5)->setChecked(true);
    QSignalSpy selectAll(m_area, &RubberScrollArea::signalSelectAllcheckbox);

    // (150, 100) lies right of every box, so the press and release make an empty band.
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow(QPoint(150, 100)));

    QCOMPARE(checkedMask(), (1 << 2) | (1 << 5));
    QCOMPARE(selectAll.count(), 0);
}

void TestRubberScrollArea::originStaysOnContentWhileScrolling()
{
    QScrollBar *bar = m_area->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    const QPoint releaseAt(60, 300); // window coordinates
    // Content y under the release point before any scroll; box 7 ends at y 309, so a release there
    // would miss it without scrolling.
    const int unscrolledY = m_content->mapFrom(m_window, releaseAt).y();
    QVERIFY(unscrolledY < boxRect(7).bottom()); // without scrolling box 7 stays out

    press(QPoint(5, 5));
    // Below the area: it scrolls, carrying the start corner with the content.
    moveTo(m_area->mapTo(m_window, QPoint(100, m_area->height() + 100)));
    QVERIFY(bar->value() > 0);
    const int scrolledY = m_content->mapFrom(m_window, releaseAt).y();
    // After scrolling, the same window point lies exactly the scroll value further down the
    // content, which now reaches box 7.
    QCOMPARE(scrolledY, unscrolledY + bar->value());
    QVERIFY(scrolledY >= boxRect(7).bottom());

    QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, releaseAt);
    QCOMPARE(checkedMask(), 0b11111111);
}

void TestRubberScrollArea::autoScroll_data()
{
    QTest::addColumn<int>("startValue");
    QTest::addColumn<int>("pointerY"); // area coordinates
    // "same", "down"/"up" by the proportional amount, or clamped to "max"/"0"
    QTest::addColumn<QString>("expected");

    QTest::newRow("inside: no scroll") << 100 << 200 << "same";
    QTest::newRow("just below") << 0 << 440 << "down";
    QTest::newRow("far below is capped at max") << 300 << 690 << "max";
    QTest::newRow("above") << 300 << -40 << "up";
    QTest::newRow("far above is floored at 0") << 100 << -1000 << "0";
}

void TestRubberScrollArea::autoScroll()
{
    QFETCH(int, startValue);
    QFETCH(int, pointerY);
    QFETCH(QString, expected);

    QScrollBar *bar = m_area->verticalScrollBar();
    const int max = bar->maximum();
    const int h = m_area->height();
    bar->setValue(startValue);
    QCOMPARE(bar->value(), startValue);

    // Content y startValue + 50 is 50 pixels into the visible area, so the press starts inside it.
    press(QPoint(100, startValue + 50));
    moveTo(m_area->mapTo(m_window, QPoint(100, pointerY)));

    int want = startValue;
    // Below the area the step is the overshoot over the area height times the maximum, e.g. from 0
    // with the pointer at 440 and height 400 it is 40 * max / 400, a tenth of the maximum; above,
    // pointerY is negative and the step goes up the same way.
    if (expected == "down")
        want = startValue + (pointerY - h) * max / h;
    else if (expected == "up")
        want = startValue + max * pointerY / h;
    else if (expected == "max")
        want = max;
    else if (expected == "0")
        want = 0;
    // The far rows overshoot by 290 and 1000 pixels, more than the remaining range, so the bar
    // stops at max or 0 instead of going past.
    QVERIFY(want >= 0 && want <= max);
    if (expected == "down" || expected == "up")
        QVERIFY(want != startValue && want != 0 && want != max); // proportional, not clamped
    QCOMPARE(bar->value(), want);

    release(QPoint(100, 100));
}

void TestRubberScrollArea::bandShownOnlyWhileDragging()
{
    // No band exists before the first press; it is created on demand.
    QVERIFY(!m_area->findChild<QRubberBand *>());
    press(QPoint(5, 5));
    auto *band = m_area->findChild<QRubberBand *>();
    QVERIFY(band);
    QVERIFY(band->isVisible());
    moveTo(inWindow(QPoint(60, 120)));
    // The band is in area coordinates and spans from the press corner to the pointer.
    QCOMPARE(band->geometry(), QRect(m_content->mapTo(m_area, QPoint(5, 5)),
                                     m_content->mapTo(m_area, QPoint(60, 120))));
    release(QPoint(60, 120));
    QVERIFY(!band->isVisible());

    // The same band is reused for the next drag.
    press(QPoint(5, 5));
    // A second press creates no second band; the hidden one is shown again.
    QCOMPARE(m_area->findChildren<QRubberBand *>().size(), 1);
    QVERIFY(band->isVisible());
    release(QPoint(5, 6));
    QVERIFY(!band->isVisible());
}

QTEST_MAIN(TestRubberScrollArea)
#include "tst_rubberscrollarea.moc"
