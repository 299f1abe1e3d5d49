#pragma once

// The main window opened for real on a pseudo-terminal whose far end answers
// like a hearing aid (the simulator's device model), for the tests of the
// algorithm panels. Header-only, because it needs the window and the widget
// libraries, which the shared test-support library does not link.
//
// A test may script single answers (PtyPeer::answer frames) through
// Peer::script; everything it leaves alone is answered by the device model,
// whose state the test can prepare before the window opens the port.

#include "widgets/dialogs.h"
#include "app/mainwindow.h"
#include "session/devicesession.h"
#include "core/filekinds.h"
#include "link/commands.h"
#include "link/frame.h"
#include "link/resulttexts.h"
#include "sim/device.h"
#include "support/ptypeer.h"
#include "widgets/ceqitemwidget.h"
#include "widgets/cwdrcitemwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <functional>
#include <memory>

namespace algtest {

// The window with the one piece of shared state the tests look at.
class Window : public CHearingAidvMainWindow
{
public:
    int deviceChannelCount() const { return session()->channelCount(); }
};

using Script = std::function<QByteArray(const PtyPeer::Request &)>;

class Peer
{
public:
    explicit Peer(int channels)
        : device(options(channels))
    {
        pty.setResponder([this](const PtyPeer::Request &r) {
            if (script) {
                const QByteArray raw = script(r);
                if (!raw.isEmpty())
                    return raw;
            }
            return frame::build(r.cmd, r.subCmd, quint16(r.seq + 1),
                                device.handle(r.cmd, r.subCmd, r.payload));
        });
    }

    // (group << 8 | subcommand) of every request since the last clear.
    QVector<int> commands() const
    {
        QVector<int> out;
        for (const PtyPeer::Request &r : pty.requests())
            out.append(r.cmd << 8 | r.subCmd);
        return out;
    }
    QList<PtyPeer::Request> requestsFor(uchar cmd, uchar sub) const
    {
        QList<PtyPeer::Request> out;
        for (const PtyPeer::Request &r : pty.requests()) {
            if (r.cmd == cmd && r.subCmd == sub)
                out.append(r);
        }
        return out;
    }

    PtyPeer pty;
    VirtualHearingAid device;
    Script script;

private:
    static VirtualHearingAid::Options options(int channels)
    {
        VirtualHearingAid::Options o;
        o.channels = channels;
        return o;
    }
};

inline int command(int cmd, int sub) { return cmd << 8 | sub; }

class Fixture
{
public:
    Fixture()
    {
        Dialogs::setHandler([this](const Dialogs::Request &r) {
            dialogs.append(r);
            return QVariant(int(QMessageBox::Ok));
        });
    }
    ~Fixture()
    {
        window.reset();
        Dialogs::setHandler({});
    }

    // Builds the window with the peer's port listed, opens it with a click on
    // the open button and waits until the start-up reads have all been
    // answered. `prepare` may set up the device first.
    bool open(int channels, const std::function<void(Peer &)> &prepare = {})
    {
        peer = std::make_unique<Peer>(channels);
        if (!peer->pty.isValid())
            return false;
        if (prepare)
            prepare(*peer);
        qputenv("HAC_EXTRA_PORTS", peer->pty.slavePath().toLocal8Bit());
        window = std::make_unique<Window>();
        window->resize(1280, 800);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        auto *ports = child<QComboBox>("SerialNameBox");
        const int idx = ports->findText(QStringLiteral("虚拟助听器(%1)").arg(peer->pty.slavePath()));
        if (idx < 0)
            return false;
        ports->setCurrentIndex(idx);
        QTest::mouseClick(child<QPushButton>("SerialPortOpenBtn"), Qt::LeftButton);
        const bool done = QTest::qWaitFor(
            [this] {
                return !peer->requestsFor(cmd::Config, cmd::config::ReadAudioCompensation).isEmpty()
                    && status() == QStringLiteral("操作成功");
            },
            10000);
        dialogs.clear();
        return done;
    }

    // Waits until the queue has run empty after the last sent command.
    bool waitDone(int timeout = 5000)
    {
        return QTest::qWaitFor([this] { return status() == QStringLiteral("操作成功"); }, timeout);
    }

    // Closes the port with the close button and waits until it is closed.
    bool closePort()
    {
        QTest::mouseClick(child<QPushButton>("SerialPortCloseBtn"), Qt::LeftButton);
        return QTest::qWaitFor([this] { return !window->isPortOpen(); }, 5000);
    }

    void showTab(const char *page)
    {
        auto *tabs = child<QTabWidget>("tabWidget");
        tabs->setCurrentWidget(child(page));
    }

    template<typename T = QWidget>
    T *child(const QString &name) const
    {
        T *c = window->findChild<T *>(name);
        if (!c)
            qWarning("no widget %s", qPrintable(name));
        return c;
    }
    template<typename T = QWidget>
    T *child(const char *name) const
    {
        return child<T>(QString::fromLatin1(name));
    }

    QString status() const { return window->findChild<QLabel *>(QStringLiteral("errorMsgShowLabel"))->text(); }
    QStringList dialogTexts() const
    {
        QStringList out;
        for (const Dialogs::Request &r : dialogs)
            out.append(r.text);
        return out;
    }

    // --- WDRC rows ----------------------------------------------------------

    // All 32 rows in channel order.
    QList<CWDRCItemWidget *> rows() const
    {
        return child("scrollAreaWidgetContents")
            ->findChildren<CWDRCItemWidget *>(QString(), Qt::FindDirectChildrenOnly);
    }
    QList<CWDRCItemWidget *> rowsInUse() const
    {
        QList<CWDRCItemWidget *> out;
        for (CWDRCItemWidget *r : rows()) {
            if (r->objectName() == QLatin1String("enableWidget"))
                out.append(r);
        }
        return out;
    }
    QComboBox *gain(int k) const { return child<QComboBox>(QStringLiteral("GainComBox_%1").arg(k)); }
    QComboBox *ct(int k) const { return child<QComboBox>(QStringLiteral("CTComBox_%1").arg(k)); }
    QComboBox *mpo(int k) const { return child<QComboBox>(QStringLiteral("MPOComBox_%1").arg(k)); }
    QDoubleSpinBox *cr(int k) const { return child<QDoubleSpinBox>(QStringLiteral("CRSpinBox_%1").arg(k)); }
    QCheckBox *rowBox(int k) const { return rows().at(k)->channelCheckBox(); }

    // The drawn WDRC curve.
    QVector<QPointF> curve() const
    {
        auto *view = child<QtCharts::QChartView>("graphicsViewFirst");
        const auto series = view->chart()->series();
        if (series.isEmpty())
            return {};
        return static_cast<QtCharts::QLineSeries *>(series.first())->pointsVector();
    }

    // --- EQ bands -------------------------------------------------------------

    QList<CEQItemWidget *> bands() const
    {
        return child("EQScrollAreaWidgetContents")->findChildren<CEQItemWidget *>();
    }
    QSlider *eqSlider(int i) const { return child<QSlider>(QStringLiteral("EQSlider_%1").arg(i)); }
    QString eqLabel(int i) const { return bands().at(i)->widgets().valueLabel->text(); }

    std::unique_ptr<Peer> peer;
    std::unique_ptr<Window> window;
    QList<Dialogs::Request> dialogs;
};

// Presses a key `times` times on a widget (a combo box, slider or spin box
// takes the arrow keys as a user's step).
inline void press(QWidget *w, Qt::Key key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(w, key);
}

inline QByteArray hex(const char *s)
{
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

} // namespace algtest
