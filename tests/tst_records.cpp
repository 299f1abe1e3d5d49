// test-links: harecords hacore
// Production records on an SQLite file: the names the window and the station
// tool share, where HAC_RECORDS sends records (and that a password in it is
// never repeated), the schema made from nothing and migrated from the
// previous version, idempotent inserts, the queries and counts of the
// records window, the CSV export, and several processes writing one file at
// once (this program started again as its own child).

#include "records/record.h"
#include "records/store.h"
#include "records/target.h"
#include "records/writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace records;

namespace {

constexpr char kChildVariable[] = "TST_RECORDS_CHILD"; // "TAG COUNT": write COUNT records tagged TAG

Target sqliteAt(const QString &path)
{
    Target t;
    t.kind = Target::SQLite;
    t.path = path;
    return t;
}

Record sample(const QString &unit, const QString &operation, Outcome outcome, qint64 timeMs)
{
    Record r = makeRecord(operation, outcome);
    r.timeMs = timeMs;
    r.unit = unit;
    return r;
}

QStringList idsOf(const QVector<Record> &list)
{
    QStringList ids;
    for (const Record &r : list)
        ids.append(r.id);
    return ids;
}

// The child: `job` is "TAG COUNT"; it writes COUNT records through a
// Writer and exits 0 when every one was stored.
int childMain(const QString &job)
{
    const QString tag = job.section(QLatin1Char(' '), 0, 0);
    const int count = job.section(QLatin1Char(' '), 1, 1).toInt();
    QString error;
    const std::optional<Target> target = targetFromEnvironment(&error);
    if (!target) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    int stored = 0;
    QStringList problems;
    {
        Writer writer({*target, QString(), 100});
        QObject::connect(&writer, &Writer::written, [&](const QString &, bool spooled) { stored += spooled ? 0 : 1; });
        QObject::connect(&writer, &Writer::problem, [&](const QString &m) { problems.append(m); });
        for (int i = 0; i < count; ++i) {
            Record r = makeRecord(op::DownloadMode);
            r.unit = tag;
            r.message = QStringLiteral("%1 #%2").arg(tag).arg(i);
            writer.write(r);
        }
        if (!writer.flush(60000))
            problems.append(QStringLiteral("not flushed"));
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    for (const QString &p : problems)
        std::fprintf(stderr, "%s\n", qPrintable(p));
    return stored == count && problems.isEmpty() ? 0 : 1;
}

} // namespace

class TstRecords : public QObject
{
    Q_OBJECT

private slots:
    void outcomeNames_data();
    void outcomeNames();
    void targets_data();
    void targets();
    void schemaFromEmpty();
    void schemaFromPreviousVersion();
    void newerSchemaRefused();
    void insertKeepsEveryFieldAndIsIdempotent();
    void queries_data();
    void queries();
    void countsPerOutcome();
    void csvExport();
    void writerStoresOffTheCallersThread();
    void concurrentWritersFromSeveralProcesses();

private:
    QTemporaryDir m_dir;
};

void TstRecords::outcomeNames_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("name");
    QTest::newRow("ok") << int(Outcome::Ok) << "ok";
    QTest::newRow("device refused") << int(Outcome::DeviceRefused) << "device-refused";
    QTest::newRow("no answer") << int(Outcome::NoAnswer) << "no-answer";
    QTest::newRow("out of turn") << int(Outcome::OutOfTurn) << "out-of-turn";
    QTest::newRow("port lost") << int(Outcome::PortLost) << "port-lost";
    QTest::newRow("file refused") << int(Outcome::FileRefused) << "file-refused";
    QTest::newRow("verify mismatch") << int(Outcome::VerifyMismatch) << "verify-mismatch";
}

void TstRecords::outcomeNames()
{
    QFETCH(int, outcome);
    QFETCH(QString, name);
    QCOMPARE(outcomeName(Outcome(outcome)), name);
    QCOMPARE(outcomeFromName(name), std::optional<Outcome>(Outcome(outcome)));
    QCOMPARE(records::outcomeNames().at(outcome), name);
    QVERIFY(!outcomeFromName(name.toUpper()));
    QVERIFY(!outcomeFromName(QString()));
}

void TstRecords::targets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind"); // -1: refused
    QTest::addColumn<QString>("described"); // or the error's start
    QTest::addColumn<QString>("password");

    QTest::newRow("off") << "off" << int(Target::Off) << "off" << "";
    QTest::newRow("plain path") << "/var/lib/line/records.sqlite" << int(Target::SQLite)
                                << "sqlite:/var/lib/line/records.sqlite" << "";
    QTest::newRow("sqlite scheme") << "sqlite:/tmp/r.db" << int(Target::SQLite) << "sqlite:/tmp/r.db" << "";
    QTest::newRow("sqlite url") << "sqlite:///tmp/r.db" << int(Target::SQLite) << "sqlite:/tmp/r.db" << "";
    QTest::newRow("postgresql, default port") << "postgresql://line@db.local/records" << int(Target::PostgreSQL)
                                              << "postgresql://line@db.local:5432/records" << "";
    QTest::newRow("postgres, port") << "postgres://line@10.0.0.5:6543/records" << int(Target::PostgreSQL)
                                    << "postgresql://line@10.0.0.5:6543/records" << "";
    QTest::newRow("password") << "postgresql://line:Zq9%40secret@db.local:5432/records" << int(Target::PostgreSQL)
                              << "postgresql://line@db.local:5432/records" << "Zq9@secret";
    QTest::newRow("sslmode") << "postgresql://line@db.local/records?sslmode=require" << int(Target::PostgreSQL)
                             << "postgresql://line@db.local:5432/records?sslmode=require" << "";
    QTest::newRow("no database, password") << "postgresql://line:Hidden77@db.local:5432/" << -1
                                           << "records target \"postgresql://line:***@db.local:5432/\" names no database"
                                           << "Hidden77";
    QTest::newRow("no host") << "postgresql://line:Hidden77@:5432/records" << -1
                             << "records target \"postgresql://line:***@:5432/records\"" << "Hidden77";
    QTest::newRow("bad port") << "postgresql://line:Hidden77@db:99999/records" << -1
                              << "records target \"postgresql://line:***@db:99999/records\"" << "Hidden77";
    QTest::newRow("unknown option") << "postgresql://line:Hidden77@db/records?password=x" << -1
                                    << "records target \"postgresql://line:***@db/records?password=x\": unknown option"
                                    << "Hidden77";
    QTest::newRow("unknown scheme") << "mysql://line:Hidden77@db/records" << -1
                                    << "records target \"mysql://line:***@db/records\": unknown scheme" << "Hidden77";
    QTest::newRow("sqlite without a file") << "sqlite:" << -1 << "records target \"sqlite:\" names no file" << "";
}

void TstRecords::targets()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, described);
    QFETCH(QString, password);
    QString error;
    const std::optional<Target> t = parseTarget(text, &error);
    if (kind < 0) {
        QVERIFY(!t);
        QVERIFY2(error.startsWith(described), qPrintable(error));
        if (!password.isEmpty())
            QVERIFY2(!error.contains(password), qPrintable(error));
        return;
    }
    QVERIFY2(t, qPrintable(error));
    QCOMPARE(int(t->kind), kind);
    QCOMPARE(t->describe(), described);
    QCOMPARE(t->password, password);
    if (!password.isEmpty()) {
        // A driver's message that quotes the connection string loses the
        // password too, typed plainly or percent-encoded.
        const QString said = t->scrub(QStringLiteral("could not connect with %1 (%2)").arg(text, password));
        QVERIFY2(!said.contains(password) && !said.contains(QStringLiteral("Zq9%40secret")), qPrintable(said));
        QVERIFY(said.contains(QStringLiteral("***")));
    }
}

void TstRecords::schemaFromEmpty()
{
    const QString path = m_dir.filePath(QStringLiteral("empty.sqlite"));
    Store store(sqliteAt(path));
    QVERIFY2(store.open(), qPrintable(store.error()));
    QCOMPARE(store.schemaVersion(), schema::kLatest);
    QSqlQuery q(store.database());
    QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    QVERIFY(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'records_%'")));
    QStringList indexes;
    while (q.next())
        indexes.append(q.value(0).toString());
    indexes.sort();
    QCOMPARE(indexes, (QStringList{QStringLiteral("records_time"), QStringLiteral("records_unit_time")}));
    // Opening again finds it current and changes nothing.
    store.close();
    QVERIFY(store.open());
    QCOMPARE(store.schemaVersion(), schema::kLatest);
    QSqlQuery rows(store.database());
    QVERIFY(rows.exec(QStringLiteral("SELECT COUNT(*) FROM schema_version")) && rows.next());
    QCOMPARE(rows.value(0).toInt(), 1);
}

void TstRecords::schemaFromPreviousVersion()
{
    const QString path = m_dir.filePath(QStringLiteral("v1.sqlite"));
    {
        Store v1(sqliteAt(path));
        QVERIFY2(v1.open(1), qPrintable(v1.error()));
        QCOMPARE(v1.schemaVersion(), 1);
        QSqlQuery q(v1.database());
        // A record as the first version stored it: no verify offset column.
        QVERIFY2(q.exec(QStringLiteral(
                     "INSERT INTO records (id, time_ms, station, operator, unit, port, firmware, channels, operation,"
                     " outcome, result_code, message, duration_ms, file_kind, file_code, file_version, file_size,"
                     " file_crc) VALUES ('old-1', 1700000000000, 'st-1', 'li', 'SN-OLD', '/dev/ttyUSB0', '1.00.00', 16,"
                     " 'verify', 'verify-mismatch', NULL, 'old', 812, 'mode 1', 'MODE001', '1.00.00', 1280, 4660)")),
                 qPrintable(q.lastError().text()));
        QVERIFY(!q.exec(QStringLiteral("SELECT verify_offset FROM records")));
    }
    Store store(sqliteAt(path));
    QVERIFY2(store.open(), qPrintable(store.error()));
    QCOMPARE(store.schemaVersion(), 2);
    const QVector<Record> kept = store.all();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].id, QStringLiteral("old-1"));
    QCOMPARE(kept[0].unit, QStringLiteral("SN-OLD"));
    QCOMPARE(kept[0].outcome, Outcome::VerifyMismatch);
    QCOMPARE(kept[0].fileCrc, 0x1234);
    QCOMPARE(kept[0].verifyOffset, qint64(-1));
    Record r = sample(QStringLiteral("SN-OLD"), op::Verify, Outcome::VerifyMismatch, 1700000001000);
    r.verifyOffset = 14;
    QCOMPARE(store.insert(r), Store::Insert::Added);
    Filter f;
    f.unit = QStringLiteral("SN-OLD");
    const QVector<Record> history = store.select(f);
    QCOMPARE(idsOf(history), (QStringList{QStringLiteral("old-1"), r.id}));
    QCOMPARE(history[1].verifyOffset, qint64(14));
}

void TstRecords::newerSchemaRefused()
{
    const QString path = m_dir.filePath(QStringLiteral("newer.sqlite"));
    {
        Store store(sqliteAt(path));
        QVERIFY(store.open());
        QVERIFY(QSqlQuery(store.database()).exec(QStringLiteral("UPDATE schema_version SET version = 3")));
    }
    Store store(sqliteAt(path));
    QVERIFY(!store.open());
    QVERIFY2(store.error().contains(QStringLiteral("schema version 3, newer than this program's 2")),
             qPrintable(store.error()));
}

void TstRecords::insertKeepsEveryFieldAndIsIdempotent()
{
    Store store(sqliteAt(m_dir.filePath(QStringLiteral("fields.sqlite"))));
    QVERIFY(store.open());
    Record full = makeRecord(op::DownloadMode, Outcome::DeviceRefused);
    full.operatorName = QStringLiteral("王工");
    full.unit = QStringLiteral("KX-2026-000123");
    full.port = QStringLiteral("/dev/ttyUSB3");
    full.firmware = QStringLiteral("1.02.03");
    full.channels = 16;
    full.resultCode = 0x05;
    full.message = QStringLiteral("返回码：05 \"quoted\", with comma\nand a second line");
    full.durationMs = 2345;
    full.fileKind = QStringLiteral("mode 2");
    full.fileCode = QStringLiteral("MODE002");
    full.fileVersion = QStringLiteral("1.00.02");
    full.fileSize = 1344;
    full.fileCrc = 0xBEEF;
    full.verifyOffset = 77;
    Record bare = makeRecord(op::VersionQuery, Outcome::NoAnswer);
    QCOMPARE(store.insert(full), Store::Insert::Added);
    QCOMPARE(store.insert(bare), Store::Insert::Added);
    // The same record again (a spool forwarded twice): kept once.
    QCOMPARE(store.insert(full), Store::Insert::AlreadyThere);
    const QVector<Record> all = store.all();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0], full);
    QCOMPARE(all[1], bare);
    QCOMPARE(all[1].unit, QString());
    QCOMPARE(unitText(all[1]), noUnitText());
    QCOMPARE(all[1].fileSize, qint64(-1));
    QCOMPARE(all[1].resultCode, -1);
}

void TstRecords::queries_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<qint64>("fromMs");
    QTest::addColumn<qint64>("toMs");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected"); // message numbers, in order

    QTest::newRow("everything, oldest first") << "" << "" << "" << "" << qint64(-1) << qint64(-1) << 0 << "0 1 2 3 4 5";
    QTest::newRow("one unit's history") << "SN-A" << "" << "" << "" << qint64(-1) << qint64(-1) << 0 << "0 2 5";
    QTest::newRow("station") << "" << "st-2" << "" << "" << qint64(-1) << qint64(-1) << 0 << "3 4";
    QTest::newRow("operation") << "" << "" << "verify" << "" << qint64(-1) << qint64(-1) << 0 << "2 4";
    QTest::newRow("outcome") << "" << "" << "" << "verify-mismatch" << qint64(-1) << qint64(-1) << 0 << "2 5";
    QTest::newRow("date range, bounds included") << "" << "" << "" << "" << qint64(2000) << qint64(4000) << 0
                                                 << "2 3 4";
    QTest::newRow("from only") << "" << "" << "" << "" << qint64(5000) << qint64(-1) << 0 << "5";
    QTest::newRow("unit and operation") << "SN-A" << "" << "download-config" << "" << qint64(-1) << qint64(-1) << 0
                                        << "0";
    QTest::newRow("nothing matches") << "SN-Z" << "" << "" << "" << qint64(-1) << qint64(-1) << 0 << "";
    QTest::newRow("newest three, still oldest first") << "" << "" << "" << "" << qint64(-1) << qint64(-1) << 3
                                                      << "3 4 5";
    QTest::newRow("same time keeps the order written") << "SN-B" << "" << "" << "" << qint64(1000) << qint64(1000)
                                                       << 0 << "1";
}

void TstRecords::queries()
{
    QFETCH(QString, unit);
    QFETCH(QString, station);
    QFETCH(QString, operation);
    QFETCH(QString, outcome);
    QFETCH(qint64, fromMs);
    QFETCH(qint64, toMs);
    QFETCH(int, limit);
    QFETCH(QString, expected);

    Store store(sqliteAt(m_dir.filePath(QStringLiteral("queries-%1.sqlite").arg(QTest::currentDataTag()))));
    QVERIFY(store.open());
    struct Row {
        const char *unit;
        const char *station;
        QString operation;
        Outcome outcome;
        qint64 time;
    };
    // Written out of time order on purpose: the query orders by time.
    const Row rows[] = {{"SN-A", "st-1", op::DownloadConfig, Outcome::Ok, 0},
                        {"SN-B", "st-1", op::DownloadConfig, Outcome::Ok, 1000},
                        {"SN-A", "st-1", op::Verify, Outcome::VerifyMismatch, 2000},
                        {"SN-B", "st-2", op::DownloadMode, Outcome::NoAnswer, 3000},
                        {"SN-C", "st-2", op::Verify, Outcome::Ok, 4000},
                        {"SN-A", "st-1", op::Summary, Outcome::VerifyMismatch, 5000}};
    const int order[] = {5, 0, 3, 1, 2, 4};
    for (int i : order) {
        Record r = sample(QLatin1String(rows[i].unit), rows[i].operation, rows[i].outcome, rows[i].time);
        r.station = QLatin1String(rows[i].station);
        r.message = QString::number(i);
        QCOMPARE(store.insert(r), Store::Insert::Added);
    }
    Filter f;
    f.unit = unit;
    f.station = station;
    f.operation = operation;
    if (!outcome.isEmpty())
        f.outcome = outcomeFromName(outcome);
    f.fromMs = fromMs;
    f.toMs = toMs;
    f.limit = limit;
    bool ok = false;
    QStringList got;
    for (const Record &r : store.select(f, &ok))
        got.append(r.message);
    QVERIFY2(ok, qPrintable(store.error()));
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
}

void TstRecords::countsPerOutcome()
{
    Store store(sqliteAt(m_dir.filePath(QStringLiteral("counts.sqlite"))));
    QVERIFY(store.open());
    const Outcome outcomes[] = {Outcome::Ok, Outcome::Ok, Outcome::Ok, Outcome::VerifyMismatch, Outcome::PortLost};
    qint64 t = 0;
    for (Outcome o : outcomes)
        store.insert(sample(QStringLiteral("SN-1"), op::DownloadMode, o, t++));
    store.insert(sample(QStringLiteral("SN-2"), op::DownloadMode, Outcome::OutOfTurn, t++));
    QMap<QString, int> all = store.countByOutcome(Filter());
    QCOMPARE(all, (QMap<QString, int>{{QStringLiteral("ok"), 3},
                                      {QStringLiteral("verify-mismatch"), 1},
                                      {QStringLiteral("port-lost"), 1},
                                      {QStringLiteral("out-of-turn"), 1}}));
    Filter one;
    one.unit = QStringLiteral("SN-2");
    QCOMPARE(store.countByOutcome(one), (QMap<QString, int>{{QStringLiteral("out-of-turn"), 1}}));
}

void TstRecords::csvExport()
{
    Record r = sample(QString(), op::Verify, Outcome::VerifyMismatch, 1766000000123);
    r.id = QStringLiteral("id-1");
    r.station = QStringLiteral("st-1");
    r.message = QStringLiteral("文件头偏移14处不同, \"下载0x37\"");
    r.fileCrc = 0x1A2;
    r.verifyOffset = 14;
    const QByteArray csv = toCsv({r});
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[2], QString());
    QVERIFY(lines[0].startsWith(QStringLiteral("id,time,station,operator,unit,")));
    QCOMPARE(lines[1],
             QStringLiteral("id-1,2025-12-17T19:33:20.123Z,st-1,,%1,,,,verify,verify-mismatch,,"
                            "\"文件头偏移14处不同, \"\"下载0x37\"\"\",0,,,,,0x01A2,14")
                 .arg(noUnitText()));

    // Written whole over an old file; into a folder that is not there,
    // nothing and a message.
    const QString path = m_dir.filePath(QStringLiteral("export.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old content that is longer than nothing") > 0);
    old.close();
    QString error;
    QVERIFY(saveCsv(path, {r}, &error));
    QFile back(path);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), csv);
    const QString nowhere = m_dir.filePath(QStringLiteral("missing/export.csv"));
    QVERIFY(!saveCsv(nowhere, {r}, &error));
    QVERIFY(error.contains(nowhere));
    QVERIFY(!QFile::exists(nowhere));
}

void TstRecords::writerStoresOffTheCallersThread()
{
    const QString path = m_dir.filePath(QStringLiteral("writer.sqlite"));
    Writer writer({sqliteAt(path), QString(), 100});
    QSignalSpy written(&writer, &Writer::written);
    QSignalSpy problems(&writer, &Writer::problem);
    QStringList ids;
    for (int i = 0; i < 20; ++i) {
        Record r = sample(QStringLiteral("SN-W"), op::WriteWdrc, Outcome::Ok, 1000 + i);
        ids.append(r.id);
        writer.write(r);
    }
    QTRY_COMPARE(written.count(), 20);
    QCOMPARE(problems.count(), 0);
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(written.at(i).at(0).toString(), ids.at(i));
        QCOMPARE(written.at(i).at(1).toBool(), false);
    }
    Filter f;
    f.unit = QStringLiteral("SN-W");
    const int ticket = writer.query(f);
    QSignalSpy answered(&writer, &Writer::queried);
    QVERIFY(answered.wait(10000));
    QCOMPARE(answered.at(0).at(0).toInt(), ticket);
    QCOMPARE(idsOf(answered.at(0).at(1).value<QVector<Record>>()), ids);
    const QMap<QString, int> counts = answered.at(0).at(2).value<QMap<QString, int>>();
    QCOMPARE(counts.value(QStringLiteral("ok")), 20);
    QCOMPARE(counts.size(), 1);
    QCOMPARE(answered.at(0).at(3).toString(), QString());

    // A file that cannot be made: said, not silently dropped.
    Writer broken({sqliteAt(m_dir.filePath(QStringLiteral("writer.sqlite/inside"))), QString(), 100});
    QSignalSpy brokenSaid(&broken, &Writer::problem);
    broken.write(makeRecord(op::Verify));
    QVERIFY(brokenSaid.wait(10000));
    QVERIFY2(brokenSaid.at(0).at(0).toString().contains(QStringLiteral("not stored")),
             qPrintable(brokenSaid.at(0).at(0).toString()));
}

void TstRecords::concurrentWritersFromSeveralProcesses()
{
    // Four station tools on one machine, one SQLite file: every record of
    // each kept, none twice, each process's own in the order it wrote them.
    const QString path = m_dir.filePath(QStringLiteral("shared.sqlite"));
    constexpr int kProcesses = 4;
    constexpr int kEach = 60;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int p = 0; p < kProcesses; ++p) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChildVariable), QStringLiteral("P%1 %2").arg(p).arg(kEach));
        env.insert(QLatin1String(kRecordsVariable), QStringLiteral("sqlite:") + path);
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(), QStringList());
        children.push_back(std::move(child));
    }
    for (auto &child : children) {
        QVERIFY(child->waitForFinished(120000));
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);
    }
    Store store(sqliteAt(path));
    QVERIFY(store.open());
    const QVector<Record> all = store.all();
    QCOMPARE(all.size(), kProcesses * kEach);
    QSet<QString> ids;
    QMap<QString, int> next;
    for (const Record &r : all) {
        ids.insert(r.id);
        QCOMPARE(r.message, QStringLiteral("%1 #%2").arg(r.unit).arg(next[r.unit]++));
    }
    QCOMPARE(ids.size(), kProcesses * kEach);
    QCOMPARE(next.size(), kProcesses);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString child = qEnvironmentVariable(kChildVariable);
    if (!child.isEmpty())
        return childMain(child);
    TstRecords test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_records.moc"
