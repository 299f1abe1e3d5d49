// Prints how long a first fit takes for 32 channels, with everything the
// audiogram tab draws after it: the fit itself, the predicted response for
// soft, average and loud speech and the tone output over the whole band,
// the dashed target line, and the per-channel predictions of the fit table.
// The goal is well under 5 ms, so that "生成首配" and every edit of the rows
// redraw without a pause; the figure is printed with its ratio to that.
#include "core/audiogram.h"
#include "core/fitting.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kChannels = 32;
    constexpr double kGoalMs = 5.0;

    QString why;
    const std::optional<QVector<fit::ChannelBand>> bands = fit::readChannelBands(kChannels, &why);
    const algo::RangeFile eqFile = algo::readEqChannelRange();
    if (!bands || !eqFile.ok()) {
        std::printf("fit: range files beside the program could not be read: %s\n", qPrintable(why));
        return 1;
    }
    fit::EqCurve eq;
    eq.hz = fit::eqBandFrequencies(eqFile.texts);
    eq.gains = QVector<int>(eq.hz.size(), 0);

    // A sloping loss with UCLs, so that every part of the fit does its work.
    fit::Audiogram a;
    a.right.tested = true;
    const int thresholds[] = {20, 25, 30, 35, 40, 50, 60, 65, 70, 75};
    const int ucl[] = {95, 95, 100, 100, 100, 105, 105, 110, 110, 110};
    for (int i = 0; i < fit::kAudiogramFrequencyCount; ++i) {
        a.right.thresholds[size_t(i)] = thresholds[i];
        a.right.ucl[size_t(i)] = ucl[i];
    }
    const QVector<algo::WdrcChannel> current(kChannels);

    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    std::vector<double> whole, fitOnly, responseOnly;
    double sink = 0;
    for (int i = 0; i < rounds; ++i) {
        fit::FitOptions options;
        options.cr = 1.5 + (i % 20) * 0.1; // not the same work every round
        QElapsedTimer t;
        t.start();
        const fit::FitResult r = fit::firstFit(a, options, *bands, current, eq);
        const qint64 fitted = t.nsecsElapsed();
        QVector<algo::WdrcChannel> rows;
        rows.reserve(r.channels.size());
        for (const fit::ChannelFit &c : r.channels)
            rows.append(c.row);
        const fit::Response response = fit::predictResponse(rows, *bands, eq);
        const QVector<double> target = fit::targetCurve(options.rule, a.right.thresholds, response.hz);
        double table = 0;
        for (int k = 0; k < rows.size(); ++k)
            table += fit::predictChannel(rows.at(k), bands->at(k), eq).gain65;
        const qint64 all = t.nsecsElapsed();
        whole.push_back(all / 1e6);
        fitOnly.push_back(fitted / 1e6);
        responseOnly.push_back((all - fitted) / 1e6);
        if (!r.ok() || response.hz.isEmpty()) {
            std::printf("fit: failed: %s\n", qPrintable(r.error));
            return 1;
        }
        sink += response.gain65.at(i % response.gain65.size()) + target.last() + table;
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const auto worst = [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); };
    // The worst round on a shared machine is mostly someone else's time
    // slice; the 99th percentile says more about the code.
    const auto p99 = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() * 99 / 100];
    };
    std::printf("first fit, %d channels (%d rounds): fit + response + targets + table median %.3f ms, 99th "
                "percentile %.3f ms, worst %.3f ms (median %.1f%% of the %.0f ms goal); fit alone median %.3f ms, "
                "response and targets %.3f ms (%.1f)\n",
                kChannels, rounds, median(whole), p99(whole), worst(whole), 100 * median(whole) / kGoalMs, kGoalMs,
                median(fitOnly), median(responseOnly), sink);
    return 0;
}
