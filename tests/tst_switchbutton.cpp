#include <QtTest>

#include <QWindow>

#include "widgets/switchbutton.h"

// Pixels of the 44 x 20 switch that are always track, whatever the state
// (above the caption, clear of the knob), and the knob centres at both ends.
static const QPoint kTrackPixel(22, 1);
static const QPoint kKnobLeft(10, 10);
static const QPoint kKnobRight(34, 10);

static const QColor kOffTrack(190, 190, 190);
static const QColor kOnTrack(55, 144, 250);

class TestSwitchButton : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsOffWithKnobLeft();
    void clickTogglesAndSlidesKnob();
    void doubleClickTogglesOnce();
    void clickDuringAnimationIsIgnored();
    void setCheckedEmitsNothing_data();
    void setCheckedEmitsNothing();
    void checkedIsAQtProperty();
    void disabledTrackIsTranslucent_data();
    void disabledTrackIsTranslucent();
    void disabledSwitchTakesNoClicks();
    void resizePutsKnobAtItsEnd();
    void narrowSwitchStillFinishesItsSlide();

private:
    QImage image() const;
    QColor pixel(const QPoint &p) const { return image().pixelColor(p); }
    void click();
    bool knobAtRight() const;
    bool knobAtLeft() const;

    QWidget *m_window = nullptr;
    SwitchButton *m_switch = nullptr;
};

static bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

static QByteArray describe(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()).toLatin1();
}

void TestSwitchButton::init()
{
    m_window = new QWidget;
    m_window->resize(120, 60);
    m_switch = new SwitchButton(m_window);
    m_switch->move(30, 20);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestSwitchButton::cleanup()
{
    delete m_window;
    m_window = nullptr;
    m_switch = nullptr;
}

QImage TestSwitchButton::image() const
{
    return m_switch->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// A real click through the window system path, like a user's.
void TestSwitchButton::click()
{
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      m_switch->mapTo(m_window, QPoint(22, 10)));
}

// The knob is at an end and has stopped there (the animation timer, a child
// of the switch, has run out), so the next click counts.
bool TestSwitchButton::knobAtRight() const
{
    const QImage img = image();
    return img.pixelColor(kKnobRight) == QColor(Qt::white) && img.pixelColor(kKnobLeft) != QColor(Qt::white)
        && !m_switch->findChild<QTimer *>()->isActive();
}

bool TestSwitchButton::knobAtLeft() const
{
    const QImage img = image();
    return img.pixelColor(kKnobLeft) == QColor(Qt::white) && img.pixelColor(kKnobRight) != QColor(Qt::white)
        && !m_switch->findChild<QTimer *>()->isActive();
}

void TestSwitchButton::startsOffWithKnobLeft()
{
    QCOMPARE(m_switch->size(), QSize(44, 20));
    QVERIFY(!m_switch->isChecked());
    QVERIFY2(near(pixel(kTrackPixel), kOffTrack), describe(pixel(kTrackPixel)));
    QVERIFY(knobAtLeft());
}

void TestSwitchButton::clickTogglesAndSlidesKnob()
{
    QSignalSpy spy(m_switch, &SwitchButton::checkedChanged);

    click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QVERIFY(m_switch->isChecked());
    // Colour and caption change at once; the knob only gets there by sliding.
    QVERIFY2(near(pixel(kTrackPixel), kOnTrack), describe(pixel(kTrackPixel)));
    QVERIFY(!knobAtRight());
    QTRY_VERIFY(knobAtRight());

    click();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QVERIFY2(near(pixel(kTrackPixel), kOffTrack), describe(pixel(kTrackPixel)));
    QTRY_VERIFY(knobAtLeft());
}

void TestSwitchButton::doubleClickTogglesOnce()
{
    QSignalSpy spy(m_switch, &SwitchButton::checkedChanged);

    // press, release, press (delivered as a double click), release
    QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       m_switch->mapTo(m_window, QPoint(22, 10)));

    QCOMPARE(spy.count(), 1);
    QVERIFY(m_switch->isChecked());
    QTRY_VERIFY(knobAtRight());
    QCOMPARE(spy.count(), 1);
}

void TestSwitchButton::clickDuringAnimationIsIgnored()
{
    QSignalSpy spy(m_switch, &SwitchButton::checkedChanged);

    click();
    click();
    QCOMPARE(spy.count(), 1);
    QVERIFY(m_switch->isChecked());

    // Once the knob has arrived, clicks count again.
    QTRY_VERIFY(knobAtRight());
    click();
    QCOMPARE(spy.count(), 2);
    QVERIFY(!m_switch->isChecked());
}

void TestSwitchButton::setCheckedEmitsNothing_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");

    QTest::newRow("off -> on") << false << true;
    QTest::newRow("on -> off") << true << false;
    QTest::newRow("on -> on") << true << true;
    QTest::newRow("off -> off") << false << false;
}

void TestSwitchButton::setCheckedEmitsNothing()
{
    QFETCH(bool, before);
    QFETCH(bool, after);

    m_switch->setChecked(before);
    QTRY_VERIFY(before ? knobAtRight() : knobAtLeft());

    QSignalSpy spy(m_switch, &SwitchButton::checkedChanged);
    m_switch->setChecked(after);
    QCOMPARE(m_switch->isChecked(), after);
    const QColor track = pixel(kTrackPixel);
    QVERIFY2(near(track, after ? kOnTrack : kOffTrack), describe(track));

    QTRY_VERIFY(after ? knobAtRight() : knobAtLeft());
    QTest::qWait(30); // let any stray timer tick run before checking for signals
    QVERIFY(after ? knobAtRight() : knobAtLeft());
    QCOMPARE(spy.count(), 0);
}

void TestSwitchButton::checkedIsAQtProperty()
{
    // Designer forms set promoted widgets through the property system.
    QVERIFY(m_switch->setProperty("checked", true));
    QVERIFY(m_switch->isChecked());
    QCOMPARE(m_switch->property("checked").toBool(), true);
    m_switch->setChecked(false);
    QCOMPARE(m_switch->property("checked").toBool(), false);
}

void TestSwitchButton::disabledTrackIsTranslucent_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("off") << false << kOffTrack;
    QTest::newRow("on") << true << kOnTrack;
}

void TestSwitchButton::disabledTrackIsTranslucent()
{
    QFETCH(bool, checked);
    QFETCH(QColor, colour);

    m_switch->setChecked(checked);
    m_switch->setEnabled(false);

    // The grab shows the track over the window background: alpha 50 of the
    // state colour blended onto it.
    const QColor bg = m_window->palette().color(QPalette::Window);
    auto blend = [](int under, int over) { return (under * (255 - 50) + over * 50 + 127) / 255; };
    const QColor expected(blend(bg.red(), colour.red()), blend(bg.green(), colour.green()),
                          blend(bg.blue(), colour.blue()));
    QVERIFY(!near(expected, colour, 10)); // the check below can tell translucent from opaque
    const QColor track = pixel(kTrackPixel);
    QVERIFY2(near(track, expected, 2), describe(track) + " expected " + describe(expected));

    m_switch->setEnabled(true);
    QVERIFY2(near(pixel(kTrackPixel), colour), describe(pixel(kTrackPixel)));
}

void TestSwitchButton::disabledSwitchTakesNoClicks()
{
    QSignalSpy spy(m_switch, &SwitchButton::checkedChanged);
    m_switch->setEnabled(false);
    click();
    QCOMPARE(spy.count(), 0);
    QVERIFY(!m_switch->isChecked());
}

void TestSwitchButton::resizePutsKnobAtItsEnd()
{
    m_switch->setChecked(true);
    QTRY_VERIFY(knobAtRight());

    // Wider: the knob goes straight to the new right end, without sliding.
    m_switch->setFixedSize(84, 20);
    const QImage img = image();
    QCOMPARE(img.pixelColor(74, 10), QColor(Qt::white));
    QVERIFY(img.pixelColor(kKnobRight) != QColor(Qt::white));
    QVERIFY(!m_switch->findChild<QTimer *>()->isActive());

    // A click still slides it home to the left (two pixels a tick at this width).
    QSignalSpy spy(m_switch, &SwitchButton::checkedChanged);
    click();
    QCOMPARE(spy.count(), 1);
    QTRY_VERIFY(knobAtLeft());
}

void TestSwitchButton::narrowSwitchStillFinishesItsSlide()
{
    // Under 40 px the step would round to nothing; the knob must still arrive
    // and the switch must keep taking clicks.
    m_switch->setFixedSize(30, 20);
    QSignalSpy spy(m_switch, &SwitchButton::checkedChanged);
    click();
    QCOMPARE(spy.count(), 1);
    QTRY_VERIFY(!m_switch->findChild<QTimer *>()->isActive());
    QCOMPARE(image().pixelColor(20, 10), QColor(Qt::white)); // knob at 10 + 4 .. 10 + 16
    click();
    QCOMPARE(spy.count(), 2);
    QVERIFY(!m_switch->isChecked());
}

QTEST_MAIN(TestSwitchButton)
#include "tst_switchbutton.moc"
