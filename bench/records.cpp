// bench-links: harecords Qt::Sql Qt::Test
// What production records cost a line of stations. Two parts, each against
// one PostgreSQL server (started here, in a temporary folder, with its real
// durability: fsync on) and against one SQLite file:
//
// 1. Writers: 8 processes at once (this program again, as children), 100
//    records each through the records writer, one after the other as a
//    station writes them; per record the time from handing it over to its
//    being stored. Records per second over the whole run, p50/p99 write
//    latency, and what the database holds afterwards: 0 lost, 0 duplicated.
// 2. Station tools: 8 hearing-aid-sim programs with --pace (the real line's
//    speed) and on each a station running `hearing-aid-cli download --mode 1`
//    RUNS times, with records off, to SQLite and to PostgreSQL: the wall time
//    of the 8 x RUNS downloads, the cost of recording against "off", and the
//    records found afterwards.
//
//   bench_records [--runs N] [--stations N] [--skip-tools]   (100 runs, 8 stations by default)

#include "tests/support/modesample.h"
#include "tests/support/pgserver.h"
#include "tests/support/simprocess.h"

#include "records/record.h"
#include "records/store.h"
#include "records/target.h"
#include "records/writer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace records;

namespace {

// Set by --stations before any part runs; writers, stationTools and the totals they print all read
// it.
int kStations = 8; // --stations N
// When this variable is set, main runs child with its value as the record count instead of the
// bench.
constexpr char kChildVariable[] = "BENCH_RECORDS_CHILD"; // records to write

// The child: writes its records one after the other, each waited for, and
// prints each one's latency in microseconds.
int child(int count)
{
    QString error;
    const std::optional<Target> target = targetFromEnvironment(&error);
    if (!target) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    // One Writer per child process, reused for every record.
    Writer writer({*target, QString(), 1000});
    QStringList problems;
    // Problems are only collected here and printed to stderr after all records, and any problem
    // makes the exit code 1.
    QObject::connect(&writer, &Writer::problem, [&](const QString &m) { problems.append(m); });
    QString waitingFor;
    QEventLoop loop;
    // written arrives for any record; the loop quits only for the one whose id was stored in
    // waitingFor before the write.
    QObject::connect(&writer, &Writer::written, &loop, [&](const QString &id, bool) {
        if (id == waitingFor)
            loop.quit();
    });
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        Record r = makeRecord(op::DownloadMode);
        r.unit = QStringLiteral("BENCH-%1-%2").arg(QCoreApplication::applicationPid()).arg(i);
        r.port = QStringLiteral("/dev/ttyUSB%1").arg(i % 4);
        r.fileKind = QStringLiteral("mode 1");
        r.fileCode = QStringLiteral("MODE016");
        r.fileVersion = QStringLiteral("3.00.01");
        r.fileSize = 1408;
        r.fileCrc = 0x1234;
        r.durationMs = 140;
        waitingFor = r.id;
        clock.start();
        writer.write(r);
        // Caps each wait at 30 s, so a record that never reports written still lets the child go
        // on.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        // One line per record in microseconds, in write order; the parent treats the first line as
        // the record that also paid for connecting.
        std::printf("%lld\n", clock.nsecsElapsed() / 1000);
    }
    std::fflush(stdout);
    for (const QString &p : problems)
        std::fprintf(stderr, "%s\n", qPrintable(p));
    return problems.isEmpty() ? 0 : 1;
}

// Nearest rank after sorting: for 700 values and p 0.99 the index is 0.99 * 699 + 0.5 = 692.51,
// truncated to 692; p 1.0 gives the last element, and an empty vector gives 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// What a database holds after a run: records, distinct ids.
bool tally(const Target &t, int *rows, int *distinct)
{
    // Callers start rows and distinct at 0 and ignore the result, so a store that cannot be opened
    // shows up as every record lost.
    Store store(t);
    if (!store.open()) {
        std::fprintf(stderr, "  cannot read back: %s\n", qPrintable(store.error()));
        return false;
    }
    const QVector<Record> all = store.all();
    QSet<QString> ids;
    for (const Record &r : all)
        ids.insert(r.id);
    *rows = all.size();
    *distinct = ids.size();
    return true;
}

void writers(const QString &label, const QString &recordsTarget, const Target &readBack, int each)
{
    // All children are started before any is waited for, so the writers run at once and the wall
    // clock includes their start-up.
    std::vector<std::unique_ptr<QProcess>> children;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < kStations; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChildVariable), QString::number(each));
        env.insert(QLatin1String(kRecordsVariable), recordsTarget);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(), QStringList());
        children.push_back(std::move(p));
    }
    std::vector<double> latencies;
    std::vector<double> firsts; // each writer's first record waits for its connection too
    int failed = 0;
    // Children are waited for in start order, up to 300 s each, and their output is read only
    // after they finish.
    for (auto &p : children) {
        p->waitForFinished(300000);
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            ++failed;
            std::fprintf(stderr, "  child failed: %s\n", p->readAllStandardError().constData());
        }
        bool first = true;
        for (const QByteArray &line : p->readAllStandardOutput().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            (first ? firsts : latencies).push_back(line.toDouble() / 1000.0);
            first = false;
        }
    }
    const double seconds = wall.nsecsElapsed() / 1e9;
    int rows = 0;
    int distinct = 0;
    tally(readBack, &rows, &distinct);
    // Lost is expected minus distinct ids and duplicated is rows minus distinct ids; 8 x 100 gives
    // 800, and a store holding 801 rows with 799 ids reports 1 lost and 2 duplicated.
    const int expected = kStations * each;
    std::printf("%-11s %d writers x %d records: %.1f s, %.0f records/s; write latency p50 %.2f ms, p99 %.2f ms, "
                "max %.2f ms (first record, with connecting: p50 %.1f ms, max %.1f ms); stored %d, lost %d, "
                "duplicated %d%s\n",
                qPrintable(label), kStations, each, seconds, expected / seconds, percentile(latencies, 0.50),
                percentile(latencies, 0.99), percentile(latencies, 1.0), percentile(firsts, 0.5),
                percentile(firsts, 1.0), rows, expected - distinct, rows - distinct, failed ? " (children failed)" : "");
}

// One station: RUNS downloads of the mode file on its own simulator, one
// after the other, each starting once the simulator has seen the previous
// run close the port.
class Station : public QObject
{
public:
    Station(e2e::Sim *sim, const QString &cli, const QString &file, const QString &records, int runs)
        : m_sim(sim)
        , m_cli(cli)
        , m_file(file)
        , m_records(records)
        , m_left(runs)
    {
        // Polls every millisecond for a new close on the simulator, counted against the total
        // saved when the last run started.
        m_poll.setInterval(1);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_sim->closesSeen() > m_closes) {
                m_poll.stop();
                next();
            }
        });
    }
    // With no runs left the station only marks itself done; otherwise it saves the close count
    // before starting the download, so that close is recognised.
    void next()
    {
        if (m_left == 0) {
            m_done = true;
            return;
        }
        --m_left;
        m_closes = m_sim->closesSeen();
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kRecordsVariable), m_records);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A finished download does not start the next one directly; it starts the poll, which
        // waits for the simulator to report the port closed.
        connect(p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
                [this, p](int code, QProcess::ExitStatus status) {
                    if (status != QProcess::NormalExit || code != 0)
                        ++m_failed;
                    p->deleteLater();
                    m_poll.start();
                });
        p->start(m_cli, {QStringLiteral("--port"), m_sim->path(), QStringLiteral("--unit"),
                         QStringLiteral("BENCH"), QStringLiteral("download"), QStringLiteral("--mode"),
                         QStringLiteral("1"), m_file});
    }
    bool done() const { return m_done; }
    int failed() const { return m_failed; }

private:
    // Not owned: the simulators live in the vector main keeps for all three rounds.
    e2e::Sim *m_sim;
    QString m_cli;
    QString m_file;
    QString m_records;
    int m_left;
    int m_closes = 0;
    int m_failed = 0;
    bool m_done = false;
    QTimer m_poll;
};

// Starts every station, then checks every 5 ms until all are done; the wall seconds returned are
// the baseline that later calls get as offSeconds.
double stationTools(const QString &label, const QString &recordsTarget, const std::optional<Target> &readBack,
                    const std::vector<std::unique_ptr<e2e::Sim>> &sims, const QString &cli, const QString &file,
                    int runs, double offSeconds)
{
    std::vector<std::unique_ptr<Station>> stations;
    for (const auto &sim : sims)
        stations.push_back(std::make_unique<Station>(sim.get(), cli, file, recordsTarget, runs));
    QElapsedTimer wall;
    wall.start();
    for (auto &s : stations)
        s->next();
    QEventLoop loop;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (std::all_of(stations.begin(), stations.end(), [](const auto &s) { return s->done(); }))
            loop.quit();
    });
    look.start();
    loop.exec();
    const double seconds = wall.nsecsElapsed() / 1e9;
    int failed = 0;
    for (auto &s : stations)
        failed += s->failed();
    const int total = kStations * runs;
    // Per-download time is wall seconds divided by runs, since stations run side by side: 14 s
    // over 100 runs prints 140 ms.
    std::printf("%-11s %d stations x %d paced mode downloads: %.1f s, %.0f ms a download per station", qPrintable(label),
                kStations, runs, seconds, 1000.0 * seconds / runs);
    // Relative to the round with records off: 14.0 s off and 14.7 s with SQLite print +5.0 %.
    if (offSeconds > 0)
        std::printf(", recording costs %+.1f %%", 100.0 * (seconds - offSeconds) / offSeconds);
    // The round with records off has no store to read back.
    if (readBack) {
        int rows = 0;
        int distinct = 0;
        tally(*readBack, &rows, &distinct);
        std::printf("; stored %d, lost %d, duplicated %d", rows, total - distinct, rows - distinct);
    }
    std::printf("%s\n", failed ? qPrintable(QStringLiteral(" (%1 downloads failed)").arg(failed)) : "");
    std::fflush(stdout);
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A child started by writers sees the variable and does nothing but write its records.
    const QString childCount = qEnvironmentVariable(kChildVariable);
    if (!childCount.isEmpty())
        return child(childCount.toInt());

    int runs = 100;
    bool tools = true;
    const QStringList args = app.arguments();
    // Unknown arguments, and --runs or --stations without a value, are ignored; counts below 1
    // become 1.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--stations") && i + 1 < args.size())
            kStations = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--skip-tools"))
            tools = false;
    }

    const QString missing = pgtest::Server::missing();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "bench_records: %s\n", qPrintable(missing));
        return 1;
    }
    pgtest::Server::Options options;
    // fsync stays on so PostgreSQL writes cost what a durable server costs.
    options.fsync = true;
    pgtest::Server server(options);
    if (!server.start()) {
        std::fprintf(stderr, "bench_records: %s\n%s\n", qPrintable(server.error()), qPrintable(server.log()));
        return 1;
    }
    QTemporaryDir dir;
    // Creates the database and returns its URL, used both as the records setting passed to
    // children and, parsed, for reading back.
    const auto postgres = [&](const QString &db) {
        server.createDatabase(db);
        return server.url(db);
    };
    // Returns a bare path; the children's setting gets the "sqlite:" prefix added at each call,
    // while reading back parses the bare path.
    const auto sqlite = [&](const QString &name) { return dir.filePath(name); };
    const auto targetOf = [](const QString &text) { return *parseTarget(text, nullptr); };

    std::printf("Production records, %d writer processes at once (PostgreSQL with fsync on; SQLite in WAL mode)\n",
                kStations);
    const QString pgWriters = postgres(QStringLiteral("writers"));
    writers(QStringLiteral("PostgreSQL"), pgWriters, targetOf(pgWriters), runs);
    const QString liteWriters = sqlite(QStringLiteral("writers.sqlite"));
    writers(QStringLiteral("SQLite"), QStringLiteral("sqlite:") + liteWriters, targetOf(liteWriters), runs);

    if (tools) {
        const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/hearing-aid-cli");
        const QString simProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/hearing-aid-sim");
        if (!QFile::exists(cli) || !QFile::exists(simProgram)) {
            std::fprintf(stderr, "bench_records: hearing-aid-cli and hearing-aid-sim must be beside the bench\n");
            return 1;
        }
        // Set in this process before the simulators start, so it is in the environment that
        // e2e::Sim and every child process get from here on.
        qputenv("HAC_SIM", simProgram.toLocal8Bit());
        const QString mode = dir.filePath(QStringLiteral("mode1.bin"));
        QFile f(mode);
        if (!f.open(QIODevice::WriteOnly) || f.write(modesample::file(modesample::content(16, 1))) <= 0)
            return 1;
        f.close();
        std::vector<std::unique_ptr<e2e::Sim>> sims;
        for (int i = 0; i < kStations; ++i) {
            auto sim = std::make_unique<e2e::Sim>();
            QString why;
            // Each simulator has its own state file in the temporary folder and runs with --pace.
            if (!sim->start(dir.filePath(QStringLiteral("sim%1.json").arg(i)), {QStringLiteral("--pace")}, &why)) {
                std::fprintf(stderr, "bench_records: simulator: %s\n", qPrintable(why));
                return 1;
            }
            sims.push_back(std::move(sim));
        }
        std::printf("\nStation tools: %d simulators with --pace, hearing-aid-cli download --mode 1 (%lld bytes)\n",
                    kStations, QFile(mode).size());
        // Off runs first and its time is the baseline; the same simulators serve all three rounds,
        // so their close counts keep rising and each Station only compares against its own saved
        // count.
        const double off = stationTools(QStringLiteral("off"), QStringLiteral("off"), std::nullopt, sims, cli, mode,
                                        runs, 0);
        const QString liteTools = sqlite(QStringLiteral("tools.sqlite"));
        stationTools(QStringLiteral("SQLite"), QStringLiteral("sqlite:") + liteTools, targetOf(liteTools), sims, cli,
                     mode, runs, off);
        const QString pgTools = postgres(QStringLiteral("tools"));
        stationTools(QStringLiteral("PostgreSQL"), pgTools, targetOf(pgTools), sims, cli, mode, runs, off);
    }
    server.stop();
    return 0;
}
