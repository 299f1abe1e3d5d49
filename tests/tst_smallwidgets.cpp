/*
 * Tests for five small custom widgets: a password line edit with a show/hide eye action, a line
 * edit whose tooltip refreshes when the mouse enters, a combo box that signals a left press before
 * its popup opens, a Tab-key event filter that redirects focus, and a tab style that draws
 * fixed-size coloured tabs. Each slot builds its own widgets. Most slots show a real window and
 * drive it with QTest mouse and key events sent to the window handle, then check state, signals or
 * grabbed pixels. The two static helpers are shared: iconImage makes icons comparable by what they
 * draw, and clickIn routes clicks through the top-level window.
 */
#include <QtTest>

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWindow>

#include "widgets/changetaborder.h"
#include "widgets/comboboxcustom.h"
#include "widgets/customtabstyle.h"
#include "widgets/lineeditpassword.h"
#include "widgets/lineedittooltip.h"

// Renders the icon at 16x16 and converts it to ARGB32, so two icons can be compared by the pixels
// they draw, using QImage equality on images of the same format.
static QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Sends the click to the top-level QWindow at w's point mapped into window coordinates, so Qt's
// own hit testing picks the receiver as it would for a user. The window must already be shown, or
// windowHandle() has nothing to click on.
static void clickIn(QWidget *w, Qt::MouseButton button, const QPoint &pos)
{
    QTest::mouseClick(w->window()->windowHandle(), button, Qt::NoModifier, w->mapTo(w->window(), pos));
}

class TestSmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    void passwordEyeTogglesEchoAndIcon();
    void passwordEyeLeavesOtherEchoModes();
    void toolTipFollowsTextOnEnter();
    void comboReportsLeftPressBeforeOpening();
    void comboIgnoresOtherButtons_data();
    void comboIgnoresOtherButtons();
    void tabClosesFocusCycle();
    void tabWithoutTargetIsSwallowed();
    void tabsAreAllTheSameSize();
    void hoveredTabTurnsGrey();
    void tabFill_data();
    void tabFill();
    void tabTextStartsAfterIndent();
};

void TestSmallWidgets::passwordEyeTogglesEchoAndIcon()
{
    const QIcon shown(":/Resource/icon/password_show.png");
    const QIcon hidden(":/Resource/icon/password_hide.png");
    // Both resources must load; two null icons would render alike and make every icon check below
    // pass without testing anything.
    QVERIFY(!shown.isNull() && !hidden.isNull());
    // The two pictures must differ, or the icon checks could not tell the two states apart.
    QVERIFY(iconImage(shown) != iconImage(hidden));

    QWidget window;
    auto *edit = new LineEditPassword(&window);
    edit->resize(200, 28);
    edit->setText("secret");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    // The action carries only an icon, no caption.
    QVERIFY(edit->showHideAction()->text().isEmpty());
    QCOMPARE(iconImage(edit->showHideAction()->icon()), iconImage(hidden));

    // The eye is the tool button the line edit makes for its trailing action.
    auto *eye = edit->findChild<QToolButton *>();
    QVERIFY(eye);
    QVERIFY(eye->isVisible());
    // In a 200-pixel-wide edit the eye must sit past x = 100, i.e. on the trailing side.
    QVERIFY(eye->x() > edit->width() / 2);

    // The first click reveals the text and swaps to the "shown" icon; the second click restores
    // both.
    clickIn(eye, Qt::LeftButton, eye->rect().center());
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    QCOMPARE(iconImage(edit->showHideAction()->icon()), iconImage(shown));

    clickIn(eye, Qt::LeftButton, eye->rect().center());
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QCOMPARE(iconImage(edit->showHideAction()->icon()), iconImage(hidden));
    // Switching echo mode back and forth must not touch the text.
    QCOMPARE(edit->text(), QStringLiteral("secret"));
}

// No window is needed: trigger() fires the action directly. With NoEcho set, the toggle must leave
// both the echo mode and the icon as they were.
void TestSmallWidgets::passwordEyeLeavesOtherEchoModes()
{
    LineEditPassword edit;
    const QImage before = iconImage(edit.showHideAction()->icon());
    edit.setEchoMode(QLineEdit::NoEcho);
    edit.showHideAction()->trigger();
    QCOMPARE(edit.echoMode(), QLineEdit::NoEcho);
    QCOMPARE(iconImage(edit.showHideAction()->icon()), before);
}

void TestSmallWidgets::toolTipFollowsTextOnEnter()
{
    QWidget window;
    window.resize(300, 100);
    auto *edit = new LineEditToolTip(&window);
    edit->setGeometry(10, 10, 120, 24);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QString longPath = "/home/tech/parameters/mode files/left ear/very/long/path/mode_1.bin";
    edit->setText(longPath);
    // Setting text alone does not set the tooltip.
    QVERIFY(edit->toolTip().isEmpty());

    // Moving to (250, 80) first puts the pointer outside the edit, which spans 10..130 by 10..34,
    // so the next move is a real entry.
    QTest::mouseMove(window.windowHandle(), QPoint(250, 80));
    QTest::mouseMove(window.windowHandle(), edit->geometry().center());
    QCOMPARE(edit->toolTip(), longPath);

    edit->setText("/tmp/other.bin");
    QCOMPARE(edit->toolTip(), longPath); // only entering refreshes it
    // Leaving and entering again picks up the new text.
    QTest::mouseMove(window.windowHandle(), QPoint(250, 80));
    QTest::mouseMove(window.windowHandle(), edit->geometry().center());
    QCOMPARE(edit->toolTip(), QStringLiteral("/tmp/other.bin"));
}

void TestSmallWidgets::comboReportsLeftPressBeforeOpening()
{
    QWidget window;
    window.resize(300, 200);
    auto *combo = new ComboBoxCustom(&window);
    combo->setGeometry(10, 10, 150, 26);
    combo->addItem("COM1");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The owner refills the list on the signal; the popup must not be open yet.
    bool popupOpenAtSignal = true;
    int signals_ = 0;
    // The lambda records whether the popup was already visible when the signal arrived and
    // replaces the items, the way an owner refilling a port list would.
    connect(combo, &ComboBoxCustom::signalComboBoxClicked, this, [&] {
        ++signals_;
        popupOpenAtSignal = combo->view()->isVisible();
        combo->clear();
        combo->addItems({"ttyUSB0", "ttyUSB1"});
    });

    // A press alone is enough; the combo reacts to the press, not the release.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, combo->geometry().center());
    QCOMPARE(signals_, 1);
    QVERIFY(!popupOpenAtSignal);
    // QTRY because the popup may appear only after further event processing.
    QTRY_VERIFY(combo->view()->isVisible());
    // Two rows prove the popup shows the list refilled in the signal, not the old single item.
    QCOMPARE(combo->view()->model()->rowCount(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("ttyUSB0"));
    // Closes the popup so it does not outlive the window at the end of the test.
    combo->hidePopup();
}

void TestSmallWidgets::comboIgnoresOtherButtons_data()
{
    QTest::addColumn<int>("button");
    // Buttons are stored as int and cast back to Qt::MouseButton in the test.
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

void TestSmallWidgets::comboIgnoresOtherButtons()
{
    QFETCH(int, button);

    QWidget window;
    auto *combo = new ComboBoxCustom(&window);
    combo->setGeometry(10, 10, 150, 26);
    combo->addItem("COM1");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy spy(combo, &ComboBoxCustom::signalComboBoxClicked);

    // A non-left click must not emit; the left click that follows must emit, which shows the combo
    // was reachable at that point all along.
    clickIn(combo, Qt::MouseButton(button), combo->rect().center());
    QCOMPARE(spy.count(), 0);
    clickIn(combo, Qt::LeftButton, combo->rect().center());
    QCOMPARE(spy.count(), 1);
    combo->hidePopup();
}

void TestSmallWidgets::tabClosesFocusCycle()
{
    QWidget window;
    auto *first = new QLineEdit(&window);
    auto *middle = new QLineEdit(&window);
    auto *last = new QLineEdit(&window);
    auto *after = new QLineEdit(&window); // where Tab would go without the filter
    QWidget::setTabOrder(first, middle);
    QWidget::setTabOrder(middle, last);
    QWidget::setTabOrder(last, after);
    // The filter gets first as its Tab target and is installed only on last, so only Tab pressed
    // in last is redirected.
    ChangeTabOrder filter(first);
    last->installEventFilter(&filter);
    QCOMPARE(filter.target(), first);

    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    last->setFocus();
    QTRY_VERIFY(last->hasFocus());

    // Ordinary keys pass through the filter: typing and Backspace still edit the text, and focus
    // stays put.
    QTest::keyClicks(last, "abc");
    QTest::keyClick(last, Qt::Key_Backspace);
    QVERIFY(last->text().isEmpty());
    QVERIFY(last->hasFocus());

    // Tab from last must land on first, not on after, which is next in the chain.
    QTest::keyClick(last, Qt::Key_Tab);
    QTRY_VERIFY(first->hasFocus());
    QVERIFY(!after->hasFocus());

    // The rest of the chain is untouched.
    QTest::keyClicks(first, "x");
    QCOMPARE(first->text(), QStringLiteral("x"));
    // The filter is not installed on first, so Tab there follows the normal chain to middle.
    QTest::keyClick(first, Qt::Key_Tab);
    QTRY_VERIFY(middle->hasFocus());
}

void TestSmallWidgets::tabWithoutTargetIsSwallowed()
{
    QWidget window;
    auto *last = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    QWidget::setTabOrder(last, other);
    QWidget *gone = new QLineEdit(&window);
    // target() must report null once the widget it was given is deleted.
    ChangeTabOrder filter(gone);
    delete gone; // a target that went away is simply no target
    QVERIFY(!filter.target());
    last->installEventFilter(&filter);

    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    last->setFocus();
    QTRY_VERIFY(last->hasFocus());
    // With no target, Tab is swallowed: focus stays on last instead of moving to other.
    QTest::keyClick(last, Qt::Key_Tab);
    QVERIFY(last->hasFocus());
}

void TestSmallWidgets::tabsAreAllTheSameSize()
{
    CustomTabStyle style; // outlives the tab bar that uses it
    QTabWidget tabs;
    tabs.setTabPosition(QTabWidget::West);
    tabs.tabBar()->setStyle(&style);
    // Captions of very different lengths and scripts; every tab must still come out 90x30.
    const QStringList captions = {"串口配置", "WDRC", "EQ", "NR", "NLI", "权限控制", "纯音控制", "OTA", "配置"};
    for (const QString &caption : captions)
        tabs.addTab(new QWidget, caption);
    tabs.resize(600, 400);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));

    // The size comes from the style, not from the caption width.
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(tabs.tabBar()->tabRect(i).size(), QSize(90, 30));
    // Stacked down the left side.
    QCOMPARE(tabs.tabBar()->tabRect(1).top(), tabs.tabBar()->tabRect(0).bottom() + 1);
}

void TestSmallWidgets::hoveredTabTurnsGrey()
{
    CustomTabStyle style; // outlives the tab bar that uses it
    QTabWidget tabs;
    tabs.setTabPosition(QTabWidget::West);
    tabs.tabBar()->setStyle(&style);
    for (const char *caption : {"WDRC", "EQ", "NR"})
        tabs.addTab(new QWidget, caption);
    tabs.resize(400, 300);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    QTabBar *bar = tabs.tabBar();

    // A spot of each tab clear of its caption.
    auto fillOf = [bar](int i) {
        // Offset (10, 15) from the tab's top-left corner is inside the tab but away from its text.
        const QPoint spot = bar->tabRect(i).topLeft() + QPoint(10, 15);
        return bar->grab().toImage().pixelColor(spot);
    };
    // Tab 0 is current after the tabs are added, so it shows the selected blue; the others show
    // the plain white fill.
    QCOMPARE(fillOf(0), QColor(0, 174, 255));
    QCOMPARE(fillOf(1), QColor(Qt::white));
    QCOMPARE(fillOf(2), QColor(Qt::white));

    // Moving away first makes the second move a real entry onto tab 2, mapped from bar to window
    // coordinates.
    QTest::mouseMove(tabs.windowHandle(), QPoint(300, 250));
    QTest::mouseMove(tabs.windowHandle(), bar->mapTo(&tabs, bar->tabRect(2).center()));
    // QTRY because the hover repaint happens only after the move is processed.
    QTRY_COMPARE(fillOf(2), QColor(190, 190, 190));
    QCOMPARE(fillOf(1), QColor(Qt::white));
    QCOMPARE(fillOf(0), QColor(0, 174, 255)); // selected stays blue
}

void TestSmallWidgets::tabFill_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("text");

    // Selection wins over hover: a selected tab under the mouse keeps blue with white text.
    QTest::newRow("selected") << int(QStyle::State_Selected) << QColor(0, 174, 255) << QColor(Qt::white);
    QTest::newRow("selected under mouse") << int(QStyle::State_Selected | QStyle::State_MouseOver)
                                          << QColor(0, 174, 255) << QColor(Qt::white);
    QTest::newRow("under mouse") << int(QStyle::State_MouseOver) << QColor(190, 190, 190) << QColor(Qt::black);
    QTest::newRow("plain") << int(QStyle::State_None) << QColor(Qt::white) << QColor(Qt::black);
}

// The style drawn on its own, state by state: fill, outline and text colour.
void TestSmallWidgets::tabFill()
{
    QFETCH(int, state);
    QFETCH(QColor, fill);
    QFETCH(QColor, text);

    CustomTabStyle style;
    QImage img(90, 30, QImage::Format_ARGB32);
    // Red background, so any pixel the style leaves unpainted shows up as red and fails the fill
    // checks.
    img.fill(Qt::red);
    QStyleOptionTab opt;
    opt.rect = QRect(0, 0, 90, 30);
    // State_Enabled is added to every row, so rows differ only in selection and hover.
    opt.state = QStyle::State(state) | QStyle::State_Enabled;
    opt.text = QStringLiteral("WDRC");
    opt.shape = QTabBar::RoundedWest;
    {
        // The painter lives in its own scope so it has finished before the image is read.
        QPainter p(&img);
        style.drawControl(QStyle::CE_TabBarTab, &opt, &p);
    }
    QCOMPARE(img.pixelColor(45, 3), fill);   // above the text
    QCOMPARE(img.pixelColor(10, 15), fill);  // left of the text
    // Selected tabs get a #3790FA outline at the corner; for the others the corner pixel is just
    // the fill.
    if (state & QStyle::State_Selected)
        QCOMPARE(img.pixelColor(0, 0), QColor("#3790FA"));
    else
        QCOMPARE(img.pixelColor(0, 0), fill);

    // The scan starts at x = 20, where tabTextStartsAfterIndent finds the text begins. An exact
    // colour match needs at least one fully covered glyph pixel.
    bool textFound = false;
    for (int y = 0; y < 30 && !textFound; ++y)
        for (int x = 20; x < 90 && !textFound; ++x)
            textFound = img.pixelColor(x, y) == text;
    QVERIFY(textFound);
}

void TestSmallWidgets::tabTextStartsAfterIndent()
{
    CustomTabStyle style;
    QImage img(90, 30, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QStyleOptionTab opt;
    opt.rect = QRect(0, 0, 90, 30);
    opt.state = QStyle::State_Enabled;
    opt.text = QStringLiteral("配置");
    {
        QPainter p(&img);
        style.drawControl(QStyle::CE_TabBarTabLabel, &opt, &p);
    }
    // Bounding box of the dark pixels (value below 128). Left starts at 90 and bottom at -1, so a
    // label that draws nothing leaves left at 90 and fails the check.
    int left = 90, top = 30, bottom = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 90; ++x)
            if (img.pixelColor(x, y).value() < 128) {
                left = qMin(left, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    // The text must start 20 to 23 pixels from the left edge.
    QVERIFY2(left >= 20 && left <= 23, QByteArray::number(left));
    // Vertically centred, within a pixel or two of font rounding.
    QVERIFY2(qAbs((top + bottom) - 29) <= 3, QByteArray::number(top) + " " + QByteArray::number(bottom));
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
