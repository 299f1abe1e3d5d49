#pragma once

// The main window opened for real on a pseudo-terminal whose far end answers
// like a hearing aid (the simulator's device model), for the tests of the
// algorithm panels. The window, its dialogs, lookups and clicks come from the
// GUI test-support library (support/windowtest.h); this adds the device.
//
// A test may script single answers (PtyPeer::answer frames) through
// Peer::script; everything it leaves alone is answered by the device model,
// whose state the test can prepare before the window opens the port.

#include "support/windowtest.h"

#include "panels/qtchartview.h"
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
#include <QtCharts/QLineSeries>

#include <functional>
#include <memory>

namespace algtest {

// The window with the one piece of shared state the tests look at.
class Window : public CHearingAidvMainWindow
{
public:
    int deviceChannelCount() const { return session()->device()->channelCount(); }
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

class Fixture : public guitest::WindowFixture<Window>
{
public:
    // The window goes before the peer whose terminal it holds open.
    ~Fixture() { destroyWindow(); }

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
        if (!build(peer->pty.slavePath()) || !pressOpen(peer->pty.slavePath()))
            return false;
        const bool done = QTest::qWaitFor(
            [this] {
                return !peer->requestsFor(cmd::Config, cfg::ReadAudioCompensation).isEmpty()
                    && status() == guitest::kSuccess;
            },
            10000);
        dialogs.clear();
        return done;
    }

    // Waits until the queue has run empty after the last sent command.
    bool waitDone(int timeout = 5000) { return waitStatus(guitest::kSuccess, timeout); }
    // Waits until the operation under way has ended with `text` in red.
    bool waitFailed(const QString &text, int timeout = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                return status() == text && statusStyle().contains(QLatin1String("red"))
                       && !window->session()->worker()->isBusy();
            },
            timeout);
    }

    // Closes the port with the close button (the page shown stays) and
    // waits until it is closed.
    bool closePort() { return pressClose(); }

    // --- WDRC rows ----------------------------------------------------------

    QCheckBox *rowBox(int k) const { return rows().at(k)->channelCheckBox(); }

    // The drawn WDRC curve.
    QVector<QPointF> curve() const
    {
        auto *view = child<QChartView>("graphicsViewFirst");
        const auto series = view->chart()->series();
        if (series.isEmpty())
            return {};
        // points() is the one accessor both Qt 5 and Qt 6 have.
        const QList<QPointF> points = static_cast<QLineSeries *>(series.first())->points();
        return QVector<QPointF>(points.cbegin(), points.cend());
    }

    // --- EQ bands -------------------------------------------------------------

    QList<CEQItemWidget *> bands() const
    {
        return child("EQScrollAreaWidgetContents")->findChildren<CEQItemWidget *>();
    }

    std::unique_ptr<Peer> peer;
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
