// bench-links: hagui haresources Qt::Widgets
// Prints how long the console takes to start: from the top of main() through
// the application object, the window's construction, its look and show,
// until the event loop first has nothing left to do (offscreen), beside the
// same figure for an empty main window built the same way, and their ratio.
// Every start is a fresh process (this program runs itself again), since a
// second window in one process would find fonts, styles and plugins warm;
// the figures are medians over the runs.
//
//   bench_startup [RUNS]      RUNS starts of each (default 9)
//   bench_startup --grab DIR  saves every page of the window as DIR/<n>.png,
//                             for comparing the look before and after a change
#include "app/appsetup.h"
#include "app/logging.h"
#include "app/mainwindow.h"
#include "core/filekinds.h"
#include "link/resulttexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QProcess>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// The loop is watched by a tick every kTickMs: a tick that comes late by
// kLateMs or more ends a busy stretch. The window has started once the loop
// has kept its ticks on time for kQuietMs; the figure is the end of the last
// busy stretch (ms since the top of main()).
constexpr int kTickMs = 1;
constexpr double kLateMs = 2.0;
constexpr double kQuietMs = 50.0;

QElapsedTimer &sinceMain()
{
    static QElapsedTimer t;
    return t;
}

// Processor time of the whole process (every thread) so far.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double nowMs()
{
    return sinceMain().nsecsElapsed() / 1e6;
}

// Runs the loop until it has been idle, as above, and `ready` (when given)
// holds; the moment `ready` first holds counts as busy too.
double runUntilIdle(const std::function<bool()> &ready)
{
    double lastTick = nowMs();
    double lastBusy = lastTick;
    bool wasReady = !ready || ready();
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const double now = nowMs();
        if (now - lastTick >= kTickMs + kLateMs)
            lastBusy = now;
        lastTick = now;
        if (!wasReady && ready()) {
            wasReady = true;
            lastBusy = now;
        }
        if (wasReady && now - lastBusy >= kQuietMs)
            loop.quit();
    });
    tick.start(kTickMs);
    loop.exec();
    return lastBusy;
}

int child(const QByteArray &kind, int argc, char **argv)
{
    // What main() does before the window, so both figures include it.
    applog::install();
    fillResultTexts();
    fillFileKindNames();
    QApplication app(argc, argv);
    applyConsoleFont();

    double ms = 0;
    if (kind == "empty") {
        QMainWindow w;
        w.resize(1280, 800); // the console's own size
        applyConsoleAppearance(&w);
        w.show();
        ms = runUntilIdle({});
    } else {
        CHearingAidvMainWindow w;
        applyConsoleAppearance(&w);
        w.show();
        // The port list is part of a started window.
        auto *ports = w.findChild<QComboBox *>(QStringLiteral("SerialNameBox"));
        ms = runUntilIdle([ports] { return ports && ports->count() > 0; });
    }
    std::printf("%.3f %.3f\n", ms, cpuMs());
    return 0;
}

int grab(const QString &dir, int argc, char **argv)
{
    applog::install();
    fillResultTexts();
    fillFileKindNames();
    QApplication app(argc, argv);
    applyConsoleFont();
    CHearingAidvMainWindow w;
    applyConsoleAppearance(&w);
    w.show();
    runUntilIdle({});
    auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    if (!tabs || !QDir().mkpath(dir))
        return 1;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        runUntilIdle({});
        const QString file = QDir(dir).filePath(QStringLiteral("%1.png").arg(i));
        if (!w.grab().save(file)) {
            std::printf("could not write %s\n", qPrintable(file));
            return 1;
        }
    }
    std::printf("%d pages saved in %s\n", int(tabs->count()), qPrintable(dir));
    return 0;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    const int n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Figures
{
    double wallMs = -1;
    double cpuMs = -1;
};

// One fresh process of `kind`; its figures, negative when it failed.
Figures runChild(const QString &kind)
{
    QProcess p;
    p.setProgram(QCoreApplication::applicationFilePath());
    p.setArguments({QStringLiteral("--child"), kind});
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start();
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QStringList words = QString::fromLocal8Bit(p.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (words.size() != 2)
        return {};
    return {words.at(0).toDouble(), words.at(1).toDouble()};
}

} // namespace

int main(int argc, char **argv)
{
    sinceMain().start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2 && QByteArray(argv[1]) == "--child")
        return child(argv[2], argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--grab")
        return grab(QString::fromLocal8Bit(argv[2]), argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 9;
    QVector<double> empty, window, emptyCpu, windowCpu;
    for (int r = 0; r < runs; ++r) {
        // Interleaved, so that a busy moment of the machine hits both alike.
        const Figures e = runChild(QStringLiteral("empty"));
        const Figures w = runChild(QStringLiteral("window"));
        if (e.wallMs < 0 || w.wallMs < 0) {
            std::printf("start-up: a run failed\n");
            return 1;
        }
        empty.append(e.wallMs);
        window.append(w.wallMs);
        emptyCpu.append(e.cpuMs);
        windowCpu.append(w.cpuMs);
    }
    const auto line = [](const char *what, const QVector<double> &wall, const QVector<double> &cpu) {
        std::printf("  %-18s %7.1f ms (%.1f .. %.1f), processor time %.1f ms\n", what, median(wall),
                    *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()),
                    median(cpu));
    };
    std::printf("start-up until the event loop is idle (offscreen), median of %d fresh processes:\n", runs);
    line("empty main window:", empty, emptyCpu);
    line("console window:", window, windowCpu);
    std::printf("  ratio: %.2f (processor time %.2f); aim: the window idle within 300 ms\n",
                median(window) / median(empty), median(windowCpu) / median(emptyCpu));
    return 0;
}
