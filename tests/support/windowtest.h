#pragma once

// The console's main window built for a test: its port list offers the
// pseudo-terminals the test names (HAC_EXTRA_PORTS), it is shown offscreen
// until exposed, its dialogs are recorded, and the test works it with the
// clicks and keys of support/guitest.h.

#include "support/guitest.h"

#include "app/mainwindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSize>
#include <QSlider>
#include <QTest>

#include <memory>

class CWDRCItemWidget;

namespace guitest {

// How the port list names a port offered through HAC_EXTRA_PORTS.
QString portEntry(const QString &path);
// The ports (':'-separated) the next window built will list after the system's.
void offerPorts(const QString &ports);
// Shows `w`, at `size` unless that is empty, and waits until it is exposed.
bool expose(QWidget *w, const QSize &size);

// Picks "虚拟助听器(<path>)" in the port list (waiting for it to be listed:
// the window fills the list only once shown) and presses the open button;
// true once the port is open (the start-up reads are then under way). The
// serial page is not brought to the front: callers that want that say so.
bool pressOpen(CHearingAidvMainWindow *w, const QString &path, int timeoutMs);
// Presses the close button; true once the port is closed.
bool pressClose(CHearingAidvMainWindow *w, int timeoutMs);

// The 32 WDRC rows in channel order, and the ones in use.
QList<CWDRCItemWidget *> wdrcRows(const QWidget *window);
QList<CWDRCItemWidget *> wdrcRowsInUse(const QWidget *window);
// The value shown beside EQ band `band`, and the number of bands built.
QString eqValueText(const QWidget *window, int band);
int eqBandCount(const QWidget *window);

// One window of type W (the console's, or a subclass that shows a test some
// of its state) and the dialogs it raised. Derived fixtures that own the far
// end of the port must let the window go first (destroyWindow()).
template<class W = CHearingAidvMainWindow>
class WindowFixture
{
public:
    static constexpr int kCloseTimeoutMs = 5000;

    // A new window whose port list offers `ports`, shown and exposed.
    bool build(const QString &ports, const QSize &size = QSize(1280, 800))
    {
        window.reset();
        offerPorts(ports);
        window = std::make_unique<W>();
        return expose(window.get(), size);
    }
    void destroyWindow() { window.reset(); }

    bool pressOpen(const QString &path, int timeoutMs = 10000) const
    {
        return guitest::pressOpen(window.get(), path, timeoutMs);
    }
    bool pressClose(int timeoutMs = kCloseTimeoutMs) const { return guitest::pressClose(window.get(), timeoutMs); }

    template<typename T = QWidget>
    T *child(const QString &name) const
    {
        return guitest::child<T>(window.get(), name);
    }
    template<typename T = QWidget>
    T *child(const char *name) const
    {
        return guitest::child<T>(window.get(), name);
    }

    void showPageOf(QWidget *w) const { guitest::showPageOf(w); }
    void showTab(const char *page) const { guitest::showPageOf(child(page)); }
    void click(QWidget *w) const { guitest::click(w); }
    void click(const char *name) const { guitest::click(child(name)); }
    void keys(QWidget *w, Qt::Key key, int times = 1) const { guitest::keys(w, key, times); }
    void type(QLineEdit *field, const QString &text) const { guitest::type(field, text); }

    // The status strip.
    QString status() const { return strip::result(window.get()); }
    QString statusStyle() const { return strip::resultStyle(window.get()); }
    QString deviceStatus() const { return strip::deviceStatus(window.get()); }
    QString lamp() const { return strip::lamp(window.get()); }
    QString progress() const { return strip::progress(window.get()); }
    QString permission() const { return strip::permission(window.get()); }
    void markStatus() const { strip::clearResult(window.get()); }
    bool waitStatus(const QString &text, int timeoutMs = 10000) const
    {
        return QTest::qWaitFor([&] { return status() == text; }, timeoutMs);
    }

    QStringList dialogTexts() const { return dialogs.texts(); }

    // WDRC rows and EQ bands by the names the panels give their editors.
    QList<CWDRCItemWidget *> rows() const { return wdrcRows(window.get()); }
    QList<CWDRCItemWidget *> rowsInUse() const { return wdrcRowsInUse(window.get()); }
    QComboBox *gain(int k) const { return child<QComboBox>(QStringLiteral("GainComBox_%1").arg(k)); }
    QComboBox *ct(int k) const { return child<QComboBox>(QStringLiteral("CTComBox_%1").arg(k)); }
    QComboBox *mpo(int k) const { return child<QComboBox>(QStringLiteral("MPOComBox_%1").arg(k)); }
    QDoubleSpinBox *cr(int k) const { return child<QDoubleSpinBox>(QStringLiteral("CRSpinBox_%1").arg(k)); }
    QSlider *eqSlider(int b) const { return child<QSlider>(QStringLiteral("EQSlider_%1").arg(b)); }
    QString eqLabel(int b) const { return eqValueText(window.get(), b); }
    int eqBandCount() const { return guitest::eqBandCount(window.get()); }

    // Declared first, so that it still answers while the window goes.
    DialogRecorder dialogs;
    std::unique_ptr<W> window;
};

} // namespace guitest
