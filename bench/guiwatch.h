#pragma once

// The GUI-thread stall meter of the window benches: a 1 ms tick in the GUI
// thread, and the most processor time the thread spent between two ticks is
// the longest stretch it could not react (to a click, a repaint).

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace guiwatch {

constexpr int kTimeoutMs = 120000;

struct Stalls
{
    double longestMs = 0;    // longest gap between ticks, less the tick
    double longestCpuMs = 0; // most processor time the thread spent between two ticks
    int over16 = 0;          // gaps in which the thread worked more than 16 ms
    double seconds = 0;   // how long the scenario took
    double cpuMs = 0;     // processor time of the GUI thread over the scenario
    bool ok = false;
};

// Processor time of the calling thread.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs the event loop, ticking every 1 ms, from `start` until `done` holds.
inline Stalls watch(const std::function<void()> &start, const std::function<bool()> &done)
{
    Stalls s;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QElapsedTimer clock;
    qint64 last = 0;
    double lastCpu = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = threadCpuMs();
        const double gapMs = (now - last) / 1e6 - 1.0;
        const double workMs = cpu - lastCpu;
        last = now;
        lastCpu = cpu;
        s.longestMs = qMax(s.longestMs, gapMs);
        s.longestCpuMs = qMax(s.longestCpuMs, workMs);
        if (workMs > 16.0)
            ++s.over16;
        if (done()) {
            s.ok = true;
            loop.quit();
        } else if (now > qint64(kTimeoutMs) * 1000000) {
            loop.quit();
        }
    });
    clock.start();
    tick.start(1);
    // Started from inside the loop, as a click would be.
    QTimer::singleShot(0, &loop, [&] {
        last = clock.nsecsElapsed();
        lastCpu = threadCpuMs();
        start();
    });
    const double cpuAtStart = threadCpuMs();
    loop.exec();
    s.seconds = clock.nsecsElapsed() / 1e9;
    s.cpuMs = threadCpuMs() - cpuAtStart;
    return s;
}

// The window's widget of that name; a bench without it has nothing to
// measure, so it says so and ends.
template<typename T = QWidget>
T *child(QWidget *w, const char *name)
{
    T *found = w->findChild<T *>(QLatin1String(name));
    if (!found) {
        std::printf("bench: the window has no %s\n", name);
        std::exit(1);
    }
    return found;
}

} // namespace guiwatch
