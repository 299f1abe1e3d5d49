// The yardstick of bench_startup: a plain Qt program that shows an empty
// QMainWindow of the console's size, and nothing else (no log, no fonts, no
// styles). Prints the monotonic time (ms) at which its event loop first went
// idle and its processor time since exec (ms). Run by bench_startup.
// bench-links: Qt::Widgets
#include "idlewatch.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMainWindow w;
    w.resize(1280, 800);
    w.show();
    const double idle = idlewatch::runUntilIdle();
    std::printf("%.3f %.3f\n", idle, idlewatch::cpuMs());
    return 0;
}
