// bench-links: hagui haresources Qt::Widgets
// Prints how long the console takes to start: from exec of a fresh process
// (the clock is read just before it is started) through the libraries'
// loading, what main() does, the window's construction, its look and show,
// until the event loop first has nothing left to do (offscreen), and the
// processor time the process used by then; beside the same figures for a
// plain empty QMainWindow program (bench_empty_window: no log, no styles, no
// library of the console's), and their ratios. Every start is a fresh
// process, since a second window in one process would find fonts, styles and
// plugins warm; the figures are medians over the runs, which alternate.
//
//   bench_startup [RUNS]      RUNS starts of each (default 9)
//   bench_startup --grab DIR  saves every page of the window as DIR/<n>.png,
//                             for comparing the look before and after a change
#include "idlewatch.h"

#include "app/appsetup.h"
#include "app/logging.h"
#include "app/mainwindow.h"
#include "core/filekinds.h"
#include "link/resulttexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>

namespace {

// The console as its main() starts it.
int child(int argc, char **argv)
{
    applog::install();
    fillResultTexts();
    fillFileKindNames();
    QApplication app(argc, argv);
    applyConsoleFont();
    CHearingAidvMainWindow w;
    applyConsoleAppearance(&w);
    w.show();
    // The port list is part of a started window.
    auto *ports = w.findChild<QComboBox *>(QStringLiteral("SerialNameBox"));
    const double idle = idlewatch::runUntilIdle([ports] { return ports && ports->count() > 0; });
    std::printf("%.3f %.3f\n", idle, idlewatch::cpuMs());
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
    idlewatch::runUntilIdle();
    auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    if (!tabs || !QDir().mkpath(dir))
        return 1;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        idlewatch::runUntilIdle();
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

// One fresh process: this program as the console, or the empty window;
// its figures, negative when it failed.
Figures runChild(bool console)
{
    QProcess p;
    if (console) {
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments({QStringLiteral("--child")});
    } else {
        p.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_empty_window"));
    }
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double started = idlewatch::monotonicMs();
    p.start();
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QStringList words = QString::fromLocal8Bit(p.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (words.size() != 2)
        return {};
    return {words.at(0).toDouble() - started, words.at(1).toDouble()};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return child(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--grab")
        return grab(QString::fromLocal8Bit(argv[2]), argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 9;
    QVector<double> empty, window, emptyCpu, windowCpu;
    for (int r = 0; r < runs; ++r) {
        // Interleaved, and which goes first alternates, so that a busy
        // moment of the machine or a warm file cache favours neither.
        const bool consoleFirst = r % 2 == 1;
        const Figures first = runChild(consoleFirst);
        const Figures second = runChild(!consoleFirst);
        const Figures e = consoleFirst ? second : first;
        const Figures w = consoleFirst ? first : second;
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
    std::printf("start-up from exec until the event loop is idle (offscreen), median of %d fresh processes:\n", runs);
    line("empty QMainWindow:", empty, emptyCpu);
    line("console window:", window, windowCpu);
    std::printf("  ratio: %.2f (processor time %.2f; aim: 3 or less)\n",
                median(window) / median(empty), median(windowCpu) / median(emptyCpu));
    return 0;
}
