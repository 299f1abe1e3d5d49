// Prints what the link trace costs: request/answer round trips per second of
// SerialWork against the real hearing-aid-sim program with the tap detached
// (the trace window closed) and attached with a reader that takes a batch
// every 50 ms into the trace's model (the window open), turn about; and how
// fast the model takes batches once its ring is full.
//
// usage: bench_link_trace [round trips] [turns]
// bench-links: hapanels
#include "benchsim.h"
#include "link/commands.h"
#include "link/linktap.h"
#include "link/serialwork.h"
#include "panels/linktrace_model.h"
#include "panels/linktrace_panel.h"
#include "tests/support/linkharness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

struct Run
{
    double rate = 0;  // round trips per second
    int rows = 0;     // rows the model holds at the end
    int batches = 0;  // batches taken
    QString error;
};

// One operation of `count` volume reads; with `traced`, a reader takes the
// tap's events every LinkTracePanel::kBatchMs into a model, as the window
// does.
Run roundTrips(int count, bool traced)
{
    Run run;
    BenchSim sim;
    const QString path = sim.start();
    if (path.isEmpty()) {
        run.error = QStringLiteral("simulator did not start");
        return run;
    }
    LinkHarness link;
    SerialWork *w = link.worker();
    if (!link.open(path)) {
        run.error = QStringLiteral("could not open %1").arg(path);
        return run;
    }
    LinkTraceModel model;
    QTimer batch;
    batch.setSingleShot(true);
    batch.setInterval(LinkTracePanel::kBatchMs);
    QObject::connect(&batch, &QTimer::timeout, [&] {
        const QVector<LinkEvent> events = w->linkTap()->take();
        if (!events.isEmpty()) {
            model.append(events);
            ++run.batches;
        }
    });
    QObject context;
    if (traced) {
        w->linkTap()->attach([&] {
            QMetaObject::invokeMethod(
                &context, [&] {
                    if (!batch.isActive())
                        batch.start();
                },
                Qt::QueuedConnection);
        });
    }
    QSignalSpy done(w, &SerialWork::signalCMDAllFinshed);
    const QVector<SerialWork::Request> op(count, {cmd::Control, control::ReadVolume, QByteArray()});
    QElapsedTimer t;
    t.start();
    w->submit(op);
    if (!done.wait(600000)) {
        run.error = QStringLiteral("no end of the operation");
        return run;
    }
    run.rate = count / (t.nsecsElapsed() / 1e9);
    if (traced) {
        QSignalSpy fired(&batch, &QTimer::timeout);
        if (batch.isActive())
            fired.wait(1000);
        w->linkTap()->detach();
    }
    run.rows = model.rowCount();
    return run;
}

void modelAppend()
{
    LinkTraceModel model;
    QVector<LinkEvent> batch(50);
    for (int i = 0; i < batch.size(); ++i) {
        batch[i].kind = i % 2 ? LinkEvent::Kind::Received : LinkEvent::Kind::Sent;
        batch[i].payload = QByteArray(520, char(i));
    }
    QElapsedTimer t;
    t.start();
    qint64 events = 0;
    while (t.elapsed() < 1000) {
        model.append(batch);
        events += batch.size();
    }
    std::printf("model: %.0f events/s appended in batches of %d into a full ring of %d rows "
                "(rows held at the end: %d, frames counted: %llu)\n",
                events / (t.nsecsElapsed() / 1e9), int(batch.size()), model.capacity(), model.rowCount(),
                static_cast<unsigned long long>(model.counters().frames));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 3000;
    const int turns = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 5;
    modelAppend();
    QVector<double> off, on;
    for (int turn = 0; turn < turns; ++turn) {
        const Run a = roundTrips(count, false);
        const Run b = roundTrips(count, true);
        if (!a.error.isEmpty() || !b.error.isEmpty()) {
            std::printf("failed: %s %s\n", qPrintable(a.error), qPrintable(b.error));
            return 1;
        }
        std::printf("  turn %d: trace closed %.0f/s, trace open %.0f/s (%d rows in %d batches)\n", turn + 1, a.rate,
                    b.rate, b.rows, b.batches);
        std::fflush(stdout);
        off.append(a.rate);
        on.append(b.rate);
    }
    const double bestOff = *std::max_element(off.begin(), off.end());
    const double bestOn = *std::max_element(on.begin(), on.end());
    std::printf("%d round trips, %d turns: best with the trace closed %.0f/s, open %.0f/s, ratio %.2f\n", count, turns,
                bestOff, bestOn, bestOn / bestOff);
    return 0;
}
