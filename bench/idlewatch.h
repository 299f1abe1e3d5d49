#pragma once

// When a starting program is done: the event loop is watched by a tick every
// kTickMs; a tick that comes late by kLateMs or more ends a busy stretch. The
// program has started once the loop has kept its ticks on time for kQuietMs;
// the figure is the end of the last busy stretch, on the system's monotonic
// clock, so that a parent that noted the clock before exec can subtract.

#include <QEventLoop>
#include <QTimer>

#include <ctime>
#include <functional>

namespace idlewatch {

constexpr int kTickMs = 1;
constexpr double kLateMs = 2.0;
constexpr double kQuietMs = 50.0;

// CLOCK_MONOTONIC in ms: the same clock in every process of the machine.
inline double monotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Processor time of the whole process (every thread) since its exec.
inline double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs the loop until it has been idle, as above, and `ready` (when given)
// holds; the moment `ready` first holds counts as busy too. Returns the
// monotonic time of the end of the last busy stretch.
inline double runUntilIdle(const std::function<bool()> &ready = {})
{
    double lastTick = monotonicMs();
    double lastBusy = lastTick;
    bool wasReady = !ready || ready();
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const double now = monotonicMs();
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

} // namespace idlewatch
