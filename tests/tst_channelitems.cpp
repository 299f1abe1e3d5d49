/*
 * Tests the two per-channel row widgets: the WDRC row with its gain, CT and MPO combo boxes, its
 * ratio spin box, its optional header and its select-all box, and the EQ row with its vertical
 * slider, value label and select-all caption. Each test builds a fresh item, sometimes inside a
 * shown parent panel, because visibility and real mouse clicks only work on an exposed window. The
 * widgets are found by object name through findChild, so these names are part of what is under
 * test. Clicks and keys go through the window, so the widgets' own event handling decides the
 * outcome.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QWindow>

#include "widgets/ceqitemwidget.h"
#include "widgets/cwdrcitemwidget.h"

// Clicks go through the window, as a user's do.
static void clickAt(QWidget *w, const QPoint &pos)
{
    // QTest wants window coordinates for a QWindow target, so the widget-local point is mapped up
    // to the top-level widget first; sending the event to the window lets Qt route it to whichever
    // child is under the point, so hit testing is exercised too.
    QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(w->window(), pos));
}

// Returns the centre of the check box's indicator in the box's own coordinates, which is where a
// click toggles the box whatever the style puts beside it.
static QPoint indicatorCentre(QCheckBox *box)
{
    QStyleOptionButton opt;
    opt.initFrom(box);
    // initFrom fills rect, state, direction and palette from the box, and that is all the style
    // needs to place the indicator.
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box).center();
}

// Builds the same style option QSlider builds for painting, so that the handle rectangle asked of
// the style matches the one drawn and hit-tested; a field left at its default, such as the range
// or position, would place the handle elsewhere.
static QPoint sliderHandleCentre(QSlider *slider)
{
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.orientation = slider->orientation();
    opt.minimum = slider->minimum();
    opt.maximum = slider->maximum();
    opt.sliderPosition = slider->sliderPosition();
    opt.sliderValue = slider->value();
    opt.singleStep = slider->singleStep();
    opt.pageStep = slider->pageStep();
    opt.tickPosition = slider->tickPosition();
    opt.tickInterval = slider->tickInterval();
    // Qt's own slider option flips the meaning of inverted appearance for vertical sliders, since
    // their value grows upward; the same rule is copied here, or the handle would be looked for at
    // the mirrored end.
    opt.upsideDown = slider->orientation() == Qt::Horizontal ? slider->invertedAppearance()
                                                             : !slider->invertedAppearance();
    // With only the handle asked for, subControlRect still expects the full set of sub-controls,
    // as a painted slider has.
    opt.subControls = QStyle::SC_All;
    return slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider).center();
}

// Each slot is a separate Qt Test function; the ones with a _data twin run once per row added
// there.
class TestChannelItems : public QObject
{
    Q_OBJECT

private slots:
    void wdrcComboItems_data();
    void wdrcComboItems();
    void wdrcRatioBox();
    void wdrcNamesAndAccessors();
    void wdrcHeaderShownOnlyOnRequest();
    void wdrcSelectAllClick();
    void wdrcSelectAllSetProgrammatically();

    void eqSliderAndDefaults();
    void eqSliderSignalCarriesOldNewAndName();
    void eqProgrammaticChangeUsesLastCapturedName();
    void eqSelectAllCaption_data();
    void eqSelectAllCaption();
    void eqSelectAllClickAndSlot();
    void eqVisibilitySetters();
};

// Each row gives the combo's item count, first and last texts and default; for example gain runs
// 60, 59, down to 0, which is 60 - 0 + 1 = 61 items, with 30 preselected, and CT runs 120 to 40,
// 81 items.
void TestChannelItems::wdrcComboItems_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("current");

    QTest::newRow("gain") << "gain" << 61 << "60" << "0" << "30";
    QTest::newRow("ct") << "ct" << 81 << "120" << "40" << "60";
    QTest::newRow("mpo") << "mpo" << 71 << "140" << "70" << "100";
}

void TestChannelItems::wdrcComboItems()
{
    QFETCH(QString, which);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, current);

    CWDRCItemWidget item;
    const CWDRCItemWidget::Editors e = item.editors();
    // The row name picks which of the three combos from the editors struct is checked.
    QComboBox *box = which == "gain" ? e.gain : which == "ct" ? e.ct : e.mpo;
    QVERIFY(box);

    QCOMPARE(box->count(), count);
    QCOMPARE(box->itemText(0), first);
    QCOMPARE(box->itemText(count - 1), last);
    // Every neighbouring pair must differ by exactly one, so the list is complete and descending
    // with no gaps between the first and last texts.
    for (int i = 1; i < count; ++i)
        QCOMPARE(box->itemText(i).toInt(), box->itemText(i - 1).toInt() - 1);
    QCOMPARE(box->currentText(), current);
    // The fixed 70 by 24 size is checked on the widget and on both hints, so a layout cannot
    // stretch or shrink the combo to fit its longest text.
    QCOMPARE(box->size(), QSize(70, 24));
    // Laid out at that size without measuring its items for a hint.
    QCOMPARE(box->sizeHint(), QSize(70, 24));
    QCOMPARE(box->minimumSizeHint(), QSize(70, 24));
}

// The ratio box spans 1.0 to 4.0 in steps of 0.1, shows one decimal and starts at 1.0.
void TestChannelItems::wdrcRatioBox()
{
    CWDRCItemWidget item;
    QDoubleSpinBox *cr = item.editors().cr;
    QVERIFY(cr);
    QCOMPARE(cr->minimum(), 1.0);
    QCOMPARE(cr->maximum(), 4.0);
    QCOMPARE(cr->decimals(), 1);
    QCOMPARE(cr->singleStep(), 0.1);
    QCOMPARE(cr->value(), 1.0);
    QCOMPARE(cr->size(), QSize(70, 24));

    // QDoubleSpinBox clamps out-of-range values to its maximum, so 4.7 reads back as 4.0.
    cr->setValue(4.7);
    QCOMPARE(cr->value(), 4.0);
    // With one decimal, 2.345 is rounded and shown as 2.3.
    cr->setValue(2.345);
    QCOMPARE(cr->text(), QStringLiteral("2.3"));
}

// The item is parented to a panel so that findChild on the panel proves the editors are real
// descendants reachable by their indexed names.
void TestChannelItems::wdrcNamesAndAccessors()
{
    QWidget panel;
    auto *item = new CWDRCItemWidget(&panel);
    // setItemIndex appends the index to each editor's object name, so with 17 the gain combo
    // becomes GainComBox_17; other names, like CHCheckBox, keep no index.
    item->setItemIndex(17);

    const CWDRCItemWidget::Editors e = item->editors();
    QCOMPARE(panel.findChild<QComboBox *>("GainComBox_17"), e.gain);
    QCOMPARE(panel.findChild<QComboBox *>("CTComBox_17"), e.ct);
    QCOMPARE(panel.findChild<QComboBox *>("MPOComBox_17"), e.mpo);
    QCOMPARE(panel.findChild<QDoubleSpinBox *>("CRSpinBox_17"), e.cr);
    // Three distinct pointers, so no accessor returns another's combo.
    QVERIFY(e.gain != e.ct && e.ct != e.mpo && e.gain != e.mpo);

    QCheckBox *channel = item->channelCheckBox();
    QVERIFY(channel);
    QCOMPARE(channel->objectName(), QStringLiteral("CHCheckBox"));
    // The channel box carries no text and takes no focus; its caption lives in a separate label
    // that setChannelText fills.
    QVERIFY(channel->text().isEmpty());
    QCOMPARE(channel->focusPolicy(), Qt::NoFocus);

    // The label text is stored exactly as passed, here a band written as low-high in Hz.
    item->setChannelText("160-320");
    QCOMPARE(item->findChild<QLabel *>("checkbox_label")->text(), QStringLiteral("160-320"));
}

// The header is a container named widget plus five column labels; they start hidden and follow
// setHeaderVisible both ways.
void TestChannelItems::wdrcHeaderShownOnlyOnRequest()
{
    QWidget panel;
    auto *item = new CWDRCItemWidget(&panel);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // Index 0 is the container, which has no text, so the text check starts at index 1 and pairs
    // header[i] with texts[i - 1].
    const QStringList header = {"widget", "label_CH", "label_Gain", "label_CT", "label_CR", "label_MPO"};
    const QStringList texts = {"CH(Hz)", "GAIN(dB)", "CT(dB)", "CR(Ratio)", "MPO(dB)"};
    for (int i = 1; i < header.size(); ++i)
        QCOMPARE(item->findChild<QLabel *>(header.at(i))->text(), texts.at(i - 1));

    // isVisible is only true when every ancestor is shown, which is why the panel is shown and
    // exposed before any visibility check.
    for (const QString &name : header)
        QVERIFY2(!item->findChild<QWidget *>(name)->isVisible(), qPrintable(name));
    item->setHeaderVisible(true);
    for (const QString &name : header)
        QVERIFY2(item->findChild<QWidget *>(name)->isVisible(), qPrintable(name));
    item->setHeaderVisible(false);
    for (const QString &name : header)
        QVERIFY2(!item->findChild<QWidget *>(name)->isVisible(), qPrintable(name));
}

// A real click on the select-all box must both emit the select-all signal with the new state and
// switch its caption; the header is shown first because the select-all box is only clickable when
// visible.
void TestChannelItems::wdrcSelectAllClick()
{
    QWidget panel;
    auto *item = new CWDRCItemWidget(&panel);
    item->setHeaderVisible(true);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    auto *selectAll = item->findChild<QCheckBox *>("ChannelSelectcheckBox");
    QVERIFY(selectAll);
    QCOMPARE(selectAll->text(), QStringLiteral("全选"));
    // The spy is attached before the first click so it records exactly the two toggles below.
    QSignalSpy spy(item, &CWDRCItemWidget::signal_isSelectAllCheckBox);

    // The click lands on the indicator's centre, so the box toggles regardless of how wide its
    // caption makes it.
    clickAt(selectAll, indicatorCentre(selectAll));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(selectAll->text(), QStringLiteral("取消全选"));

    // A second click unchecks it: the second signal carries false and the first caption returns.
    clickAt(selectAll, indicatorCentre(selectAll));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QCOMPARE(selectAll->text(), QStringLiteral("全选"));
}

// Setting the state through the slot changes the box and its caption but must not emit the
// select-all signal, which would otherwise echo back to whoever called the slot.
void TestChannelItems::wdrcSelectAllSetProgrammatically()
{
    CWDRCItemWidget item;
    auto *selectAll = item.findChild<QCheckBox *>("ChannelSelectcheckBox");
    QSignalSpy spy(&item, &CWDRCItemWidget::signal_isSelectAllCheckBox);

    // The item is never shown here; caption changes follow the check state, not painting.
    item.slotSetisSelectAllCheckBox(true);
    QVERIFY(selectAll->isChecked());
    QCOMPARE(selectAll->text(), QStringLiteral("取消全选"));
    // A partial state leaves the caption alone.
    selectAll->setTristate(true);
    selectAll->setCheckState(Qt::PartiallyChecked);
    QCOMPARE(selectAll->text(), QStringLiteral("取消全选"));
    item.slotSetisSelectAllCheckBox(false);
    QCOMPARE(selectAll->text(), QStringLiteral("全选"));
    // None of the three state changes, the partial one included, emitted the signal.
    QCOMPARE(spy.count(), 0);
}

// The EQ slider is vertical, runs from -20 to 0 in single steps with ticks on the left, and starts
// at 0, which the value label also shows.
void TestChannelItems::eqSliderAndDefaults()
{
    CEQItemWidget item;
    QSlider *slider = item.slider();
    QVERIFY(slider);
    QCOMPARE(slider->orientation(), Qt::Vertical);
    QCOMPARE(slider->minimum(), -20);
    QCOMPARE(slider->maximum(), 0);
    QCOMPARE(slider->singleStep(), 1);
    QCOMPARE(slider->pageStep(), 1);
    QCOMPARE(slider->tickPosition(), QSlider::TicksLeft);
    QCOMPARE(slider->value(), 0);

    // The widgets struct must hand out the same pointers as the single accessors.
    const CEQItemWidget::Widgets w = item.widgets();
    QCOMPARE(w.slider, slider);
    QCOMPARE(w.channelCheckBox, item.channelCheckBox());
    QCOMPARE(w.valueLabel->objectName(), QStringLiteral("EQVerticalSliderValueLabel"));
    QCOMPARE(w.valueLabel->text(), QStringLiteral("0"));
    QCOMPARE(item.channelCheckBox()->objectName(), QStringLiteral("EQChannelCheckBox"));

    // As with the WDRC item, the index is appended to the slider's name, so 5 gives EQSlider_5.
    item.setSliderIndex(5);
    QCOMPARE(slider->objectName(), QStringLiteral("EQSlider_5"));
    item.setFrequencyText("1250");
    QCOMPARE(item.findChild<QLabel *>("EQChannelNumLabel")->text(), QStringLiteral("1250"));
    // setValueText takes a number and shows it as decimal text, minus sign included.
    item.setValueText(-7);
    QCOMPARE(w.valueLabel->text(), QStringLiteral("-7"));
}

// The slider signal carries three values: the value before, the value after and the slider's name,
// which the item captures when the handle is pressed.
void TestChannelItems::eqSliderSignalCarriesOldNewAndName()
{
    QWidget panel;
    auto *item = new CEQItemWidget(&panel);
    // The index is set before the press so the captured name already carries it.
    item->setSliderIndex(3);
    QSlider *slider = item->slider();
    // Set before the spy exists, so this change is not counted, and it puts the handle at -12
    // before its position is computed.
    slider->setValue(-12);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Key events only reach the slider in an active window, so the test waits for activation
    // before pressing keys.
    panel.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&panel));

    QSignalSpy spy(item, &CEQItemWidget::signalSliderValue);
    // The press on the handle captures the slider's name; the arrow key moves it.
    QTest::mousePress(panel.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      slider->mapTo(&panel, sliderHandleCentre(slider)));
    QTest::mouseRelease(panel.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        slider->mapTo(&panel, sliderHandleCentre(slider)));
    // Pressing and releasing on the handle's centre without moving leaves the value at -12.
    QCOMPARE(slider->value(), -12);
    slider->setFocus();
    // For a vertical slider that is not inverted, Key_Down subtracts one single step, so -12
    // becomes -13.
    QTest::keyClick(slider, Qt::Key_Down);

    QCOMPARE(slider->value(), -13);
    QCOMPARE(spy.count(), 1);
    // takeFirst removes the recorded signal, so the next key press is again the spy's only entry.
    const QList<QVariant> first = spy.takeFirst();
    QCOMPARE(first.at(0).toInt(), -12);
    QCOMPARE(first.at(1).toInt(), -13);
    QCOMPARE(first.at(2).toString(), QStringLiteral("EQSlider_3"));
    QCOMPARE(item->widgets().valueLabel->text(), QStringLiteral("-13"));

    // The next change starts from the value the item last reported.
    QTest::keyClick(slider, Qt::Key_Down);
    // The second press starts from -13, the value the item last reported, not from -12; the
    // captured name persists.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), -13);
    QCOMPARE(spy.at(0).at(1).toInt(), -14);
    QCOMPARE(spy.at(0).at(2).toString(), QStringLiteral("EQSlider_3"));
    QCOMPARE(item->widgets().valueLabel->text(), QStringLiteral("-14"));
}

// Without any press on the handle no name has been captured, so programmatic changes report an
// empty name, and the first one reports the starting value 0 as its old value.
void TestChannelItems::eqProgrammaticChangeUsesLastCapturedName()
{
    CEQItemWidget item;
    item.setSliderIndex(9);
    QSignalSpy spy(&item, &CEQItemWidget::signalSliderValue);

    item.slider()->setValue(-12);
    item.slider()->setValue(-13);
    QCOMPARE(spy.count(), 2);
    // The old value of each signal is the previous new value: 0 to -12, then -12 to -13.
    QCOMPARE(spy.at(0), (QList<QVariant>{0, -12, QString()}));
    QCOMPARE(spy.at(1), (QList<QVariant>{-12, -13, QString()}));
    QCOMPARE(item.widgets().valueLabel->text(), QStringLiteral("-13"));
}

// The EQ caption is stacked vertically with one character per line, and a partial state keeps
// whatever caption was last set.
void TestChannelItems::eqSelectAllCaption_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("caption");

    QTest::newRow("checked") << int(Qt::Checked) << QStringLiteral("取\n消\n全\n选");
    QTest::newRow("unchecked") << int(Qt::Unchecked) << QStringLiteral("全\n选");
    QTest::newRow("partial keeps the caption") << int(Qt::PartiallyChecked) << QStringLiteral("取\n消\n全\n选");
}

// The label starts with the unchecked caption; the box is then checked and moved to the row's
// state, so the partial row starts from the checked caption and must keep it.
void TestChannelItems::eqSelectAllCaption()
{
    QFETCH(int, state);
    QFETCH(QString, caption);

    CEQItemWidget item;
    auto *selectAll = item.findChild<QCheckBox *>("EQAllChannelSelectCheckBox");
    auto *label = item.findChild<QLabel *>("labelAll");
    QCOMPARE(label->text(), QStringLiteral("全\n选"));
    // Tristate must be on, or setCheckState would treat PartiallyChecked as checked.
    selectAll->setTristate(true);
    selectAll->setCheckState(Qt::Checked);
    selectAll->setCheckState(Qt::CheckState(state));
    QCOMPARE(label->text(), caption);
}

// A click on the EQ select-all box emits its signal once with true; the slot then unchecks it
// silently, restoring the unchecked caption.
void TestChannelItems::eqSelectAllClickAndSlot()
{
    QWidget panel;
    auto *item = new CEQItemWidget(&panel);
    // The select-all area is hidden by default and cannot be clicked until shown.
    item->setSelectAllVisible(true);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    auto *selectAll = item->findChild<QCheckBox *>("EQAllChannelSelectCheckBox");
    QSignalSpy spy(item, &CEQItemWidget::signalIsSelectAllCheckBox);
    clickAt(selectAll, indicatorCentre(selectAll));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);

    item->slotSetEQIsSelectAllCheckBox(false);
    QVERIFY(!selectAll->isChecked());
    QCOMPARE(item->findChild<QLabel *>("labelAll")->text(), QStringLiteral("全\n选"));
    // Still one: the slot did not emit.
    QCOMPARE(spy.count(), 1);
}

// The unit labels and the select-all area start hidden and have independent setters, while the
// slider and its value label are visible from the start.
void TestChannelItems::eqVisibilitySetters()
{
    QWidget panel;
    auto *item = new CEQItemWidget(&panel);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // Looks a child up by object name and asks whether it is visible, which also needs every
    // ancestor shown.
    auto visible = [item](const char *name) { return item->findChild<QWidget *>(name)->isVisible(); };
    QVERIFY(!visible("HzLabel") && !visible("dBLabel"));
    QVERIFY(!visible("labelAll") && !visible("widgetAllCheckBoxWidget"));
    QVERIFY(visible("EQVerticalSlider") && visible("EQVerticalSliderValueLabel"));

    item->setUnitLabelsVisible(true);
    QVERIFY(visible("HzLabel") && visible("dBLabel"));
    // Showing the unit labels leaves the select-all caption hidden, so the two setters do not
    // share state.
    QVERIFY(!visible("labelAll"));
    item->setSelectAllVisible(true);
    QVERIFY(visible("labelAll") && visible("widgetAllCheckBoxWidget"));
    item->setUnitLabelsVisible(false);
    item->setSelectAllVisible(false);
    QVERIFY(!visible("HzLabel") && !visible("dBLabel"));
    QVERIFY(!visible("labelAll") && !visible("widgetAllCheckBoxWidget"));
}

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot in declaration
// order.
QTEST_MAIN(TestChannelItems)
#include "tst_channelitems.moc"
