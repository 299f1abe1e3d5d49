// test-links: hacore halink
// The first fit: the audiogram file, the prescription rules against values
// worked out by hand from their formulas, the speech spectrum split into the
// channels of every range file, the fitted rows against their targets on the
// device's own curve, the predicted response, and the mode file a fit goes
// into.

#include "core/audiogram.h"
#include "core/file_header.h"
#include "core/fit_modefile.h"
#include "core/fitting.h"
#include "core/prescription.h"
#include "core/wdrc_curve.h"

#include "support/modesample.h"

#include <QJsonDocument>
#include <QtTest>

#include <cmath>

using namespace fit;

namespace {

using Levels = QVector<QVariant>; // ints, or an invalid QVariant for "no response"

EarLevels earLevels(const Levels &v)
{
    EarLevels out{};
    for (int i = 0; i < kAudiogramFrequencyCount && i < v.size(); ++i) {
        if (v.at(i).isValid())
            out[size_t(i)] = v.at(i).toInt();
    }
    return out;
}

EarLevels flat(int hl)
{
    EarLevels out{};
    out.fill(hl);
    return out;
}

const EarLevels kSloping = earLevels({20, 25, 30, 35, 40, 50, 60, 65, 70, 70});

Audiogram oneEar(const EarLevels &thresholds, const EarLevels &ucl = EarLevels{}, Ear ear = Ear::Right)
{
    Audiogram a;
    a.ear(ear).tested = true;
    a.ear(ear).thresholds = thresholds;
    a.ear(ear).ucl = ucl;
    return a;
}

double powerSum(const QVector<double> &levels)
{
    double p = 0;
    for (double l : levels)
        p += std::pow(10.0, l / 10);
    return 10 * std::log10(p);
}

QVector<ChannelBand> bandsOf(int channels)
{
    QString why;
    const std::optional<QVector<ChannelBand>> b = readChannelBands(channels, &why);
    return b ? *b : QVector<ChannelBand>();
}

} // namespace

Q_DECLARE_METATYPE(fit::EarLevels)
Q_DECLARE_METATYPE(fit::Rule)

class TestPrescription : public QObject
{
    Q_OBJECT
private slots:
    // --- the rules ---
    void rule_data()
    {
        QTest::addColumn<EarLevels>("thresholds");
        QTest::addColumn<Rule>("rule");
        // Expected insertion gain at 250, 500, 750, 1000, 1500, 2000, 3000,
        // 4000, 6000 and 8000 Hz, worked out from the formula:
        // 0.31 H + 0.15 3FA + k (+ 0.2 (3FA - 60)) (+ severe-loss row).
        QTest::addColumn<QVector<double>>("expected");

        // 3FA 40: 0.31*40 + 6 = 18.4, plus k; at 750 Hz k lies between -8 and
        // +1 at log2(1.5) of the octave: -8 + 9 * 0.58496 = -2.7354.
        QTest::newRow("flat 40, NAL-RP") << flat(40) << Rule::NalRp
                                         << QVector<double>{1.4, 10.4, 15.6646, 19.4, 19.4, 17.4, 16.4, 16.4, 16.4, 16.4};
        QTest::newRow("flat 40, half-gain") << flat(40) << Rule::HalfGain << QVector<double>(10, 20.0);
        // 3FA (25 + 35 + 50) / 3 = 36.67, 0.15 * 3FA = 5.5; 250 Hz comes out
        // at -5.3 and is held at 0. 750 Hz: 0.31*30 + 5.5 - 2.7354.
        QTest::newRow("sloping 20 to 70, NAL-RP")
            << kSloping << Rule::NalRp
            << QVector<double>{0, 5.25, 12.0646, 17.35, 18.9, 20.0, 22.1, 23.65, 25.2, 25.2};
        QTest::newRow("sloping 20 to 70, half-gain")
            << kSloping << Rule::HalfGain << QVector<double>{10, 12.5, 15, 17.5, 20, 25, 30, 32.5, 35, 35};
        // 3FA 80: 24.8 + 12 + 0.2 * 20 = 40.8, plus k; H(2000) below 95.
        QTest::newRow("3FA above 60") << flat(80) << Rule::NalRp
                                      << QVector<double>{23.8, 32.8, 38.0646, 41.8, 41.8, 39.8, 38.8, 38.8, 38.8, 38.8};
        // 3FA 100: 31 + 15 + 8 = 54, plus k, plus the H(2000) = 100 row
        // {6 4 0 -2 -3 -3 -3 -3}; 750 Hz: k -2.7354 and 4 - 4 * 0.58496.
        QTest::newRow("H(2000) of 100") << flat(100) << Rule::NalRp
                                        << QVector<double>{43, 50, 52.9248, 55, 53, 50, 49, 49, 49, 49};
        // No response at 2000 Hz counts as 120: 3FA (60 + 60 + 120) / 3 = 80,
        // 0.15 * 80 + 0.2 * 20 = 16, and the H(2000) = 120 row
        // {15 9 0 -5 -9 -9 -9 -9}; 750 Hz: k -2.7354, row 9 - 9 * 0.58496.
        QTest::newRow("no response at 2000 Hz")
            << earLevels({60, 60, 60, 60, 60, QVariant(), 60, 60, 60, 60}) << Rule::NalRp
            << QVector<double>{32.6, 35.6, 35.6, 35.6, 30.6, 43.2, 23.6, 23.6, 23.6, 23.6};
    }

    void rule()
    {
        QFETCH(EarLevels, thresholds);
        QFETCH(Rule, rule);
        QFETCH(QVector<double>, expected);
        for (int i = 0; i < kAudiogramFrequencyCount; ++i) {
            const int hz = kAudiogramFrequencies[size_t(i)];
            const double got = insertionGain(rule, thresholds, hz);
            QVERIFY2(std::abs(got - expected.at(i)) < 1e-3,
                     qPrintable(QStringLiteral("%1 Hz: %2, expected %3").arg(hz).arg(got).arg(expected.at(i))));
        }
    }

    // Between audiometric frequencies the thresholds follow a straight line
    // over log frequency; outside them they are held.
    void thresholdInterpolation()
    {
        QCOMPARE(thresholdAt(kSloping, 125), 20.0);
        QCOMPARE(thresholdAt(kSloping, 10000), 70.0);
        QVERIFY(std::abs(thresholdAt(kSloping, std::sqrt(1000.0 * 1500.0)) - 37.5) < 1e-9);
        QVERIFY(std::abs(thresholdAt(kSloping, 2000 * std::sqrt(1.5)) - 55) < 1e-9);
        QCOMPARE(threeFrequencyAverage(kSloping), 110.0 / 3);
    }

    // --- speech per channel ---
    void speechSpectrum()
    {
        // The tabulated bands sum to the standard's 62.35 dB SPL within the
        // table's rounding.
        QVERIFY2(std::abs(speechSpectrumOverall() - 62.35) < 0.06, qPrintable(QString::number(speechSpectrumOverall())));
        // Speech of a chosen level holds that level over the whole table.
        QVERIFY(std::abs(speechLevelInBand(65, 100, 9500) - 65) < 1e-9);
        QVERIFY(std::abs(speechLevelInBand(65, 0, 20000) - 65) < 1e-9);
        // The first band as tabulated: 31.44 dB/Hz over 100 Hz.
        QVERIFY(std::abs(speechLevelInBand(speechSpectrumOverall(), 100, 200) - (31.44 + 20)) < 1e-9);
        // Half of that band holds half its power; 10 dB more speech, 10 dB more.
        QVERIFY(std::abs(speechLevelInBand(speechSpectrumOverall(), 150, 200) - (31.44 + 10 * std::log10(50.0))) < 1e-9);
        QVERIFY(std::abs(speechLevelInBand(75, 300, 4000) - speechLevelInBand(65, 300, 4000) - 10) < 1e-9);
        QVERIFY(std::isinf(speechLevelInBand(65, 1000, 1000)));
    }

    void channelLevelsSumToSpeech_data()
    {
        QTest::addColumn<int>("channels");
        for (int n : algo::kWdrcChannelCounts)
            QTest::addRow("%d channels", n) << n;
    }

    void channelLevelsSumToSpeech()
    {
        QFETCH(int, channels);
        QString why;
        const std::optional<QVector<ChannelBand>> bands = readChannelBands(channels, &why);
        QVERIFY2(bands, qPrintable(why));
        QCOMPARE(bands->size(), channels);
        for (double overall : {50.0, 65.0, 80.0}) {
            QVector<double> levels;
            for (const ChannelBand &b : *bands)
                levels.append(speechLevelInBand(overall, b.lowHz, b.highHz));
            const double whole = speechLevelInBand(overall, bands->first().lowHz, bands->last().highHz);
            QVERIFY2(std::abs(powerSum(levels) - whole) < 1e-6,
                     qPrintable(QStringLiteral("%1 dB: channels %2, range %3").arg(overall).arg(powerSum(levels)).arg(whole)));
            // 125 ... 8000 Hz leaves out only the spectrum's outer edges.
            QVERIFY(whole < overall && whole > overall - 1);
        }
    }

    void channelBandsRefused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("too few edges") << QByteArray(R"({"WDRC Channel Range": ["125", "500", "8000"]})");
        QTest::newRow("not a number") << QByteArray(R"({"WDRC Channel Range": ["125", "5k", "1500", "8000"]})");
        QTest::newRow("falling") << QByteArray(R"({"WDRC Channel Range": ["125", "1500", "500", "8000"]})");
        QTest::newRow("not JSON") << QByteArray("WDRC");
    }

    void channelBandsRefused()
    {
        QFETCH(QByteArray, file);
        QString why;
        QVERIFY(!channelBands(algo::parseRangeFile(file, QLatin1String(algo::kWdrcRangeKey)), 3, &why));
        QVERIFY(!why.isEmpty());
    }

    // --- the device's curve ---
    void channelCurve_data()
    {
        QTest::addColumn<int>("gain");
        QTest::addColumn<int>("ct");
        QTest::addColumn<double>("cr");
        QTest::addColumn<int>("mpo");
        QTest::addColumn<double>("input");
        QTest::addColumn<double>("output");
        // Knee at input 60 - 20 = 40, limit reached at (100 - 60) * 2 + 40 = 120.
        QTest::newRow("linear below the first point") << 20 << 60 << 2.0 << 100 << 10.0 << 30.0;
        QTest::newRow("linear below the knee") << 20 << 60 << 2.0 << 100 << 30.0 << 50.0;
        QTest::newRow("compressed") << 20 << 60 << 2.0 << 100 << 60.0 << 70.0;
        QTest::newRow("at the limit") << 20 << 60 << 2.0 << 100 << 120.0 << 100.0;
        QTest::newRow("beyond the limit") << 20 << 60 << 2.0 << 100 << 130.0 << 100.0;
        QTest::newRow("threshold above MPO: linear to it") << 30 << 110 << 2.0 << 90 << 50.0 << 80.0;
        QTest::newRow("threshold above MPO: held") << 30 << 110 << 2.0 << 90 << 80.0 << 90.0;
        QTest::newRow("compression past 120 dB input") << 0 << 40 << 4.0 << 140 << 200.0 << 80.0;
    }

    void channelCurve()
    {
        QFETCH(int, gain);
        QFETCH(int, ct);
        QFETCH(double, cr);
        QFETCH(int, mpo);
        QFETCH(double, input);
        QFETCH(double, output);
        const algo::WdrcChannel row{gain, ct, float(cr), mpo};
        QCOMPARE(channelOutputAt(row, input), output);
        QCOMPARE(channelGainAt(row, input), output - input);
    }

    // --- fitting ---
    void fitReachesTargets_data()
    {
        QTest::addColumn<EarLevels>("thresholds");
        QTest::addColumn<Rule>("rule");
        QTest::addColumn<double>("cr");
        QTest::addColumn<double>("ctLevel");
        QTest::addColumn<int>("channels");
        for (int n : algo::kWdrcChannelCounts) {
            QTest::addRow("flat 40, NAL-RP, CR 2, %d ch", n) << flat(40) << Rule::NalRp << 2.0 << 45.0 << n;
            QTest::addRow("sloping, NAL-RP, CR 2.7, %d ch", n) << kSloping << Rule::NalRp << 2.7 << 45.0 << n;
            QTest::addRow("sloping, half-gain, CR 1.3, CT 55, %d ch", n) << kSloping << Rule::HalfGain << 1.3 << 55.0 << n;
            QTest::addRow("flat 80, NAL-RP, CR 3, CT 30, %d ch", n) << flat(80) << Rule::NalRp << 3.0 << 30.0 << n;
            QTest::addRow("flat 100, NAL-RP, CR 1, %d ch", n) << flat(100) << Rule::NalRp << 1.0 << 45.0 << n;
            QTest::addRow("mild, CR 4, CT 70, %d ch", n) << flat(10) << Rule::HalfGain << 4.0 << 70.0 << n;
        }
    }

    // Every row is inside the editors' ranges; wherever no limit is reported
    // the device's curve gives the target at the channel's share of 65 dB
    // speech within half a dB (the whole-dB Gain and CT), and a channel that
    // misses it says so and names a limit.
    void fitReachesTargets()
    {
        QFETCH(EarLevels, thresholds);
        QFETCH(Rule, rule);
        QFETCH(double, cr);
        QFETCH(double, ctLevel);
        QFETCH(int, channels);
        const QVector<ChannelBand> bands = bandsOf(channels);
        QCOMPARE(bands.size(), channels);
        const FitResult r = firstFit(oneEar(thresholds), {rule, Ear::Right, cr, ctLevel}, bands, {});
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.channels.size(), channels);
        for (int k = 0; k < channels; ++k) {
            const ChannelFit &c = r.channels.at(k);
            const QString where = QStringLiteral("channel %1 (%2-%3 Hz): G %4 CT %5 CR %6 MPO %7, target %8")
                                      .arg(k + 1).arg(c.band.lowHz).arg(c.band.highHz)
                                      .arg(c.row.gain).arg(c.row.ct).arg(c.row.cr).arg(c.row.mpo).arg(c.target65);
            QVERIFY2(algo::kGainRange.contains(c.row.gain) && algo::kCtRange.contains(c.row.ct)
                         && algo::kMpoRange.contains(c.row.mpo) && c.row.cr >= 1.0f && c.row.cr <= 4.0f,
                     qPrintable(where));
            QCOMPARE(c.row.cr, algo::crToWire(cr));
            QCOMPARE(c.target65, insertionGain(rule, thresholds, std::sqrt(c.band.lowHz * c.band.highHz)));
            const double speech = speechLevelInBand(65, c.band.lowHz, c.band.highHz);
            const double got = channelGainAt(c.row, speech);
            QCOMPARE(c.predicted.gain65, got); // flat EQ
            if (!c.clamped)
                QVERIFY2(std::abs(got - c.target65) <= 0.5 + 1e-9, qPrintable(where + QStringLiteral(": %1").arg(got)));
            else
                QVERIFY2(c.limits != LimitNone && std::abs(got - c.target65) > 0.5, qPrintable(where));
            // Soft speech gets at least as much gain as loud speech.
            QVERIFY2(c.predicted.gain50 >= c.predicted.gain65 - 1e-9 && c.predicted.gain65 >= c.predicted.gain80 - 1e-9,
                     qPrintable(where));
        }
    }

    void fitReportsLimits_data()
    {
        QTest::addColumn<EarLevels>("thresholds");
        QTest::addColumn<EarLevels>("ucl");
        QTest::addColumn<Rule>("rule");
        QTest::addColumn<double>("cr");
        QTest::addColumn<unsigned>("limit");
        // 120 dB HL everywhere: NAL-RP asks for 0.31 * 120 + 0.15 * 120 +
        // 0.2 * 60 = 67.2 dB before k and the severe-loss row, more than the
        // 60 dB of Gain a channel can give.
        QTest::newRow("gain above 60") << flat(120) << EarLevels{} << Rule::NalRp << 2.0 << unsigned(LimitGain);
        // UCL 50 dB HL gives an MPO below 70: held at 70, and average speech
        // with 40 dB of gain would need more output than that.
        QTest::newRow("MPO from a low UCL") << flat(80) << flat(50) << Rule::NalRp << 2.0 << unsigned(LimitMpo);
    }

    void fitReportsLimits()
    {
        QFETCH(EarLevels, thresholds);
        QFETCH(EarLevels, ucl);
        QFETCH(Rule, rule);
        QFETCH(double, cr);
        QFETCH(unsigned, limit);
        const FitResult r = firstFit(oneEar(thresholds, ucl), {rule, Ear::Right, cr, 45}, bandsOf(8), {});
        QVERIFY(r.ok());
        int missed = 0;
        for (const ChannelFit &c : r.channels) {
            if (!c.clamped)
                continue;
            ++missed;
            QVERIFY2(c.limits & limit, qPrintable(limitNames(c.limits).join(',')));
            QVERIFY(!limitNames(c.limits).isEmpty());
        }
        QVERIFY(missed > 0);
    }

    // MPO: the UCL in dB SPL where the ear has one, else the row's own value.
    void fitMpo()
    {
        const QVector<ChannelBand> bands = bandsOf(4);
        QVector<algo::WdrcChannel> rows(4);
        for (int k = 0; k < 4; ++k)
            rows[k].mpo = 111 + k;
        FitResult r = firstFit(oneEar(flat(40)), {}, bands, rows);
        for (int k = 0; k < 4; ++k)
            QCOMPARE(r.channels.at(k).row.mpo, 111 + k);
        // UCL 100 dB HL at every frequency: 1000 Hz has a reference threshold
        // of 0 dB SPL, 250 Hz one of 14 dB.
        // Padding rows of a block (all zero) leave the editor's default.
        r = firstFit(oneEar(flat(40)), {}, bands, QVector<algo::WdrcChannel>(4, algo::WdrcChannel{0, 0, 0.0f, 0}));
        for (const ChannelFit &c : r.channels) {
            QCOMPARE(c.row.mpo, algo::kMpoRange.defaultValue);
            QVERIFY(!(c.limits & LimitMpo));
        }
        r = firstFit(oneEar(flat(40), flat(100)), {}, bands, rows);
        for (const ChannelFit &c : r.channels)
            QCOMPARE(c.row.mpo, int(std::lround(100 + referenceThresholdSpl(c.band.centreHz()))));
        QCOMPARE(referenceThresholdSpl(1000), 0.0);
        QCOMPARE(referenceThresholdSpl(250), 14.0);
        QCOMPARE(referenceThresholdSpl(100), 14.0);
        // One UCL only: held across the frequencies.
        EarLevels one{};
        one[size_t(audiogramFrequencyIndex(2000))] = 95;
        QCOMPARE(*uclSplAt(one, 500), 95 + referenceThresholdSpl(500));
        QVERIFY(!uclSplAt(EarLevels{}, 500));
    }

    void fitNeedsTheEar()
    {
        const FitResult r = firstFit(oneEar(flat(40)), {Rule::NalRp, Ear::Left, 2, 45}, bandsOf(4), {});
        QVERIFY(!r.ok());
        QVERIFY(r.channels.isEmpty());
        QVERIFY(!r.error.isEmpty());
    }

    // --- predicted response ---
    void response()
    {
        const QVector<ChannelBand> bands = bandsOf(8);
        const FitResult fit = firstFit(oneEar(kSloping), {}, bands, {});
        QVector<algo::WdrcChannel> rows;
        for (const ChannelFit &c : fit.channels)
            rows.append(c.row);

        const Response flatEq = predictResponse(rows, bands, EqCurve());
        QCOMPARE(flatEq.hz.first(), 125.0);
        QCOMPARE(flatEq.hz.last(), 8000.0);
        QCOMPARE(flatEq.hz.size(), 6 * kResponsePointsPerOctave + 1);
        // Each point shows the gain of the channel it falls in.
        for (int i = 0; i < flatEq.hz.size(); ++i) {
            const double hz = flatEq.hz.at(i);
            int k = 0;
            while (k < bands.size() - 1 && hz > bands.at(k).highHz)
                ++k;
            const ChannelPrediction p = predictChannel(rows.at(k), bands.at(k), EqCurve());
            QCOMPARE(flatEq.gain65.at(i), p.gain65);
            QCOMPARE(flatEq.gain50.at(i), p.gain50);
            QCOMPARE(flatEq.gain80.at(i), p.gain80);
            QVERIFY(flatEq.output90.at(i) <= rows.at(k).mpo);
        }

        // An EQ cut of 6 dB from 2000 Hz up lowers exactly those points.
        EqCurve eq;
        eq.hz = eqBandFrequencies({"125", "1875", "2000", "8000"});
        eq.gains = {0, 0, -6, -6};
        QCOMPARE(eq.gainAt(1937.5), -3.0);
        QCOMPARE(eq.gainAt(100), 0.0);
        QCOMPARE(eq.gainAt(9000), -6.0);
        const Response cut = predictResponse(rows, bands, eq);
        for (int i = 0; i < cut.hz.size(); ++i)
            QCOMPARE(cut.gain65.at(i), flatEq.gain65.at(i) + eq.gainAt(cut.hz.at(i)));

        const QVector<double> target = targetCurve(Rule::NalRp, kSloping, {250, 1000});
        QCOMPARE(target, (QVector<double>{insertionGain(Rule::NalRp, kSloping, 250), insertionGain(Rule::NalRp, kSloping, 1000)}));
    }

    // --- the audiogram file ---
    void audiogramRoundTrip()
    {
        const QByteArray client = R"({
            "client": {"name": "A. Person", "id": "K-0042", "date": "2026-12-01"},
            "right": {"250": 20, "500": 25, "750": 30, "1000": 35, "1500": 40, "2000": 50,
                      "3000": 60, "4000": 65, "6000": 70, "8000": null, "125": 15},
            "ucl": {"right": {"500": 95, "2000": 100}}
        })";
        const AudiogramRead first = parseAudiogram(client);
        QVERIFY2(first.audiogram, qPrintable(first.error));
        const Audiogram &a = *first.audiogram;
        QVERIFY(a.right.tested);
        QVERIFY(!a.left.tested);
        QCOMPARE(a.right.thresholds[0], std::optional<int>(20));
        QVERIFY(!a.right.thresholds[9].has_value());
        QCOMPARE(a.right.ucl[1], std::optional<int>(95));
        QVERIFY(!a.right.ucl[0].has_value());
        QVERIFY(!a.left.hasUcl());

        // Written back: the same audiogram, every other key as it was.
        const QByteArray bytes = audiogramFileBytes(a, first.object);
        const AudiogramRead second = parseAudiogram(bytes);
        QVERIFY2(second.audiogram, qPrintable(second.error));
        QCOMPARE(*second.audiogram, a);
        QCOMPARE(second.object, first.object);

        // Changed values go in; an ear added, a UCL removed.
        Audiogram b = a;
        b.right.thresholds[2] = 45;
        b.right.ucl = EarLevels{};
        b.left.tested = true;
        b.left.thresholds = flat(-10);
        b.left.ucl[4] = 120;
        const QJsonObject o = audiogramToJson(b, first.object);
        QCOMPARE(o.value("client"), first.object.value("client"));
        QCOMPARE(o.value("right").toObject().value("125").toInt(), 15);
        QCOMPARE(o.value("right").toObject().value("750").toInt(), 45);
        QVERIFY(o.value("right").toObject().value("8000").isNull());
        QVERIFY(!o.value("ucl").toObject().contains("right"));
        QCOMPARE(o.value("ucl").toObject().value("left").toObject().value("1500").toInt(), 120);
        QCOMPARE(*parseAudiogram(QJsonDocument(o).toJson()).audiogram, b);
    }

    void audiogramRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("names"); // a part of the message that says where
        const QByteArray rest = R"("500": 25, "750": 30, "1000": 35, "1500": 40, "2000": 50, "3000": 60, "4000": 65, "6000": 70, "8000": 70)";
        const auto right = [&](const QByteArray &first) { return "{\"right\": {" + first + ", " + rest + "}}"; };
        QTest::newRow("not JSON") << QByteArray("250: 20") << "JSON";
        QTest::newRow("cut short") << QByteArray(R"({"right": {"250": 20)") << "JSON";
        QTest::newRow("an array") << QByteArray("[20, 25]") << "JSON";
        QTest::newRow("no ear") << QByteArray(R"({"client": {}})") << "";
        QTest::newRow("ear not an object") << QByteArray(R"({"left": [20]})") << "左耳";
        QTest::newRow("missing frequency") << QByteArray("{\"right\": {" + rest + "}}") << "250 Hz";
        QTest::newRow("above 120") << right(R"("250": 125)") << "250 Hz";
        QTest::newRow("below -10") << right(R"("250": -15)") << "250 Hz";
        QTest::newRow("not a 5 dB step") << right(R"("250": 22)") << "250 Hz";
        QTest::newRow("not whole") << right(R"("250": 20.5)") << "250 Hz";
        QTest::newRow("a string") << right(R"("250": "20")") << "250 Hz";
        QTest::newRow("true") << right(R"("250": true)") << "250 Hz";
        QTest::newRow("UCL out of range")
            << QByteArray("{\"right\": {\"250\": 20, " + rest + R"(}, "ucl": {"right": {"4000": 130}}})") << "4000 Hz";
        QTest::newRow("UCL not an object")
            << QByteArray("{\"right\": {\"250\": 20, " + rest + R"(}, "ucl": 100})") << "ucl";
    }

    void audiogramRefused()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, names);
        const AudiogramRead r = parseAudiogram(json);
        QVERIFY(!r.audiogram);
        QVERIFY(!r.error.isEmpty());
        QVERIFY2(r.error.contains(names), qPrintable(r.error));
    }

    void dial()
    {
        QVERIFY(isDialLevel(-10) && isDialLevel(0) && isDialLevel(120));
        QVERIFY(!isDialLevel(-15) && !isDialLevel(125) && !isDialLevel(22));
        QCOMPARE(snapToDial(22.4), 20);
        QCOMPARE(snapToDial(22.6), 25);
        QCOMPARE(snapToDial(-30), -10);
        QCOMPARE(snapToDial(200), 120);
    }

    // --- the mode file a fit goes into ---
    void fittedModeFile()
    {
        const pfile::ModeContent base = modesample::content(16, 5);
        const QByteArray templateFile = modesample::file(base);
        QString why;
        const std::optional<ModeTemplate> t = readModeTemplate(templateFile, algo::kMaxEqBands, &why);
        QVERIFY2(t, qPrintable(why));

        const FitResult fit = firstFit(oneEar(kSloping), {}, bandsOf(8), t->preview.content.channels);
        QVector<algo::WdrcChannel> rows;
        for (const ChannelFit &c : fit.channels)
            rows.append(c.row);
        const std::optional<QByteArray> file = fit::fittedModeFile(*t, rows, 8, &why);
        QVERIFY2(file, qPrintable(why));

        QByteArray header, body;
        QCOMPARE(filehead::check(*file, filehead::KindMode, &header, &body), filehead::Check::Ok);
        QCOMPARE(filehead::code(header), QStringLiteral("ABC1234"));
        QCOMPARE(filehead::version(header), QStringLiteral("1.02.03"));
        const std::optional<pfile::ModeContent> got = pfile::decodeModeBody(body, algo::kMaxEqBands);
        QVERIFY(got);
        QCOMPARE(got->channels.mid(0, 8), rows);
        for (int k = 8; k < algo::kMaxWdrcChannels; ++k)
            QCOMPARE(got->channels.at(k), (algo::WdrcChannel{0, 0, 0.0f, 0}));
        QCOMPARE(got->channelCount, 8);
        QCOMPARE(got->times, base.times);
        QCOMPARE(got->nr, base.nr);
        QCOMPARE(got->eq, base.eq);
        QCOMPARE(got->nli.left, base.nli.left);
        QCOMPARE(got->nli.right, base.nli.right);
        // The rest of the body is the template's, byte for byte.
        QCOMPARE(body.mid(pfile::kModeNrOffset), templateFile.mid(filehead::kHeaderSize + pfile::kModeNrOffset));
    }

    void modeTemplateRefused_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray good = modesample::file(modesample::content(8, 1));
        QByteArray tampered = good;
        tampered[100] = char(tampered.at(100) ^ 1);
        const QByteArray body = good.mid(filehead::kHeaderSize);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no header") << body;
        QTest::newRow("configuration file") << filehead::build(filehead::KindConfig, "C", "1.00.00", body) + body;
        QTest::newRow("tampered") << tampered;
        QTest::newRow("short") << good.left(300);
    }

    void modeTemplateRefused()
    {
        QFETCH(QByteArray, file);
        QString why;
        QVERIFY(!readModeTemplate(file, algo::kMaxEqBands, &why));
        QVERIFY(!why.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPrescription)
#include "tst_prescription.moc"
