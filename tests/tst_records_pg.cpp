// test-links: harecords hacore
// Production records on a real PostgreSQL server, started by the test in a
// temporary folder on a free local port (initdb, pg_ctl) and stopped at the
// end: the schema made from nothing and migrated from the previous version,
// a wrong password refused without being repeated, and the spool: the
// server stopped in the middle of a run, records kept locally, the server
// back, every record forwarded once and in order. Nothing the program says
// or stores holds the line's password. Skipped only where the server
// programs are missing, never in CI.

#include "support/pgserver.h"

#include "records/record.h"
#include "records/store.h"
#include "records/target.h"
#include "records/writer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace records;

namespace {

// Everything Qt's message handlers see while the test runs.
QStringList g_logged;
QtMessageHandler g_previous = nullptr;

void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_logged.append(message);
    if (g_previous)
        g_previous(type, context, message);
}

Target targetOf(const QString &url)
{
    QString error;
    const std::optional<Target> t = parseTarget(url, &error);
    if (!t)
        qFatal("%s", qPrintable(error));
    return *t;
}

Record numbered(int i)
{
    Record r = makeRecord(op::DownloadMode, i % 3 == 0 ? Outcome::VerifyMismatch : Outcome::Ok);
    r.unit = QStringLiteral("SN-%1").arg(i / 4);
    r.operatorName = QStringLiteral("li");
    r.message = QString::number(i);
    r.fileKind = QStringLiteral("mode 1");
    r.fileSize = 1280;
    r.fileCrc = 0x4242;
    return r;
}

} // namespace

class TstRecordsPg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void schemaFromEmpty();
    void schemaFromPreviousVersion();
    void wrongPasswordRefusedWithoutRepeatingIt();
    void serverStoppedMidRunRecordsSpooledThenForwardedOnceInOrder();
    void spoolLeftByAnEarlierRunForwardedWithoutDuplicates();

private:
    pgtest::Server m_server;
    QTemporaryDir m_dir;
    QStringList m_problems; // every problem a writer said
};

void TstRecordsPg::initTestCase()
{
    const QString missing = pgtest::Server::missing();
    if (!missing.isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL(qPrintable(QStringLiteral("CI must have a PostgreSQL server: %1").arg(missing)));
        QSKIP(qPrintable(missing));
    }
    g_previous = qInstallMessageHandler(keepMessage);
    QVERIFY2(m_server.start(), qPrintable(m_server.error() + m_server.log()));
}

void TstRecordsPg::cleanupTestCase()
{
    QVERIFY2(m_server.stop(), qPrintable(m_server.error()));
    qInstallMessageHandler(g_previous);
    const QString password = m_server.password();
    for (const QString &line : qAsConst(g_logged))
        QVERIFY2(!line.contains(password), qPrintable(line));
    for (const QString &line : qAsConst(m_problems))
        QVERIFY2(!line.contains(password), qPrintable(line));
}

void TstRecordsPg::schemaFromEmpty()
{
    QVERIFY2(m_server.createDatabase(QStringLiteral("fresh")), qPrintable(m_server.error()));
    Store store(targetOf(m_server.url(QStringLiteral("fresh"))));
    QVERIFY2(store.open(), qPrintable(store.error()));
    QCOMPARE(store.schemaVersion(), schema::kLatest);
    QCOMPARE(m_server.psql(QStringLiteral("SELECT version FROM schema_version"), QStringLiteral("fresh")),
             QStringLiteral("2"));
    // The unique id is what keeps a record forwarded twice from being
    // stored twice.
    QCOMPARE(m_server.psql(QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = 'records' ORDER BY 1"),
                           QStringLiteral("fresh")),
             QStringLiteral("records_id_key\nrecords_pkey\nrecords_time\nrecords_unit_time"));
    // A second station opening the same database finds it current.
    Store second(targetOf(m_server.url(QStringLiteral("fresh"))));
    QVERIFY2(second.open(), qPrintable(second.error()));
    QCOMPARE(m_server.psql(QStringLiteral("SELECT COUNT(*) FROM schema_version"), QStringLiteral("fresh")),
             QStringLiteral("1"));
}

void TstRecordsPg::schemaFromPreviousVersion()
{
    QVERIFY(m_server.createDatabase(QStringLiteral("old")));
    {
        Store v1(targetOf(m_server.url(QStringLiteral("old"))));
        QVERIFY2(v1.open(1), qPrintable(v1.error()));
    }
    QVERIFY2(!m_server
                  .psql(QStringLiteral("INSERT INTO records (id, time_ms, station, operator, unit, port, firmware,"
                                       " channels, operation, outcome, result_code, message, duration_ms, file_kind,"
                                       " file_code, file_version, file_size, file_crc) VALUES ('old-1', 1700000000000,"
                                       " 'st-1', '', 'SN-OLD', '/dev/ttyUSB0', '', 0, 'verify', 'ok', NULL, '', 5,"
                                       " 'config', 'CFG0001', '1.00.00', 320, 17); SELECT 'in'"),
                        QStringLiteral("old"))
                  .isEmpty(),
             qPrintable(m_server.error()));
    Store store(targetOf(m_server.url(QStringLiteral("old"))));
    QVERIFY2(store.open(), qPrintable(store.error()));
    QCOMPARE(store.schemaVersion(), 2);
    Record r = makeRecord(op::Verify, Outcome::VerifyMismatch);
    r.unit = QStringLiteral("SN-OLD");
    r.timeMs = 1700000001000;
    r.verifyOffset = 300;
    QCOMPARE(store.insert(r), Store::Insert::Added);
    Filter f;
    f.unit = QStringLiteral("SN-OLD");
    const QVector<Record> history = store.select(f);
    QCOMPARE(history.size(), 2);
    QCOMPARE(history[0].id, QStringLiteral("old-1"));
    QCOMPARE(history[0].verifyOffset, qint64(-1));
    QCOMPARE(history[0].fileCrc, 17);
    QCOMPARE(history[1], r);
}

void TstRecordsPg::wrongPasswordRefusedWithoutRepeatingIt()
{
    const QString wrong = QStringLiteral("Wr0ng-Pa55");
    Target t = targetOf(m_server.url());
    t.password = wrong;
    Store store(t);
    QVERIFY(!store.open());
    QVERIFY2(store.error().contains(QStringLiteral("password authentication failed")), qPrintable(store.error()));
    QVERIFY2(!store.error().contains(wrong), qPrintable(store.error()));
    QVERIFY(store.connectionLost());

    // Without a password the server refuses as well: the URL's is the one used.
    Store none(targetOf(m_server.url(QStringLiteral("postgres"), false)));
    QVERIFY(!none.open());
}

void TstRecordsPg::serverStoppedMidRunRecordsSpooledThenForwardedOnceInOrder()
{
    QVERIFY(m_server.createDatabase(QStringLiteral("line")));
    const QString spool = m_dir.filePath(QStringLiteral("spool.sqlite"));
    Writer writer({targetOf(m_server.url(QStringLiteral("line"))), spool, 50});
    QSignalSpy written(&writer, &Writer::written);
    QSignalSpy forwarded(&writer, &Writer::forwarded);
    connect(&writer, &Writer::problem, this, [this](const QString &m) { m_problems.append(m); });
    QStringList ids;
    const auto writeSome = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const Record r = numbered(i);
            ids.append(r.id);
            writer.write(r);
        }
    };

    writeSome(0, 10);
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 10, 20000);
    for (const auto &w : qAsConst(written))
        QCOMPARE(w.at(1).toBool(), false);

    QVERIFY2(m_server.stop(), qPrintable(m_server.error()));
    const int problemsBefore = m_problems.size();
    writeSome(10, 25);
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 25, 30000);
    for (int i = 10; i < 25; ++i) {
        QCOMPARE(written.at(i).at(0).toString(), ids.at(i));
        QVERIFY2(written.at(i).at(1).toBool(), "written to a stopped server");
    }
    QTRY_VERIFY(m_problems.size() > problemsBefore);
    QVERIFY2(m_problems.last().contains(QStringLiteral("unreachable")), qPrintable(m_problems.last()));
    QCOMPARE(forwarded.count(), 0);
    {
        Target local;
        local.path = spool;
        Store spooled(local);
        QVERIFY(spooled.open());
        QCOMPARE(spooled.count(), 15);
    }

    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    QVERIFY(forwarded.wait(30000));
    QCOMPARE(forwarded.at(0).at(0).toInt(), 15);
    // Newer records after the server is back follow the forwarded ones.
    writeSome(25, 30);
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 30, 20000);
    QVERIFY(writer.flush(10000));

    const QString onServer =
        m_server.psql(QStringLiteral("SELECT id FROM records ORDER BY seq"), QStringLiteral("line"));
    QCOMPARE(onServer.split(QLatin1Char('\n')), ids);
    {
        Target local;
        local.path = spool;
        Store spooled(local);
        QVERIFY(spooled.open());
        QCOMPARE(spooled.count(), 0);
    }
    // Every field arrived as written, and the password is in none of them.
    Store store(targetOf(m_server.url(QStringLiteral("line"))));
    QVERIFY(store.open());
    const QVector<Record> all = store.all();
    QCOMPARE(all.size(), 30);
    for (int i = 0; i < all.size(); ++i) {
        QCOMPARE(all[i].message, QString::number(i));
        QCOMPARE(all[i].fileCrc, 0x4242);
    }
    const QString dump = m_server.psql(QStringLiteral("SELECT r::text FROM records r"), QStringLiteral("line"));
    QVERIFY(dump.contains(QStringLiteral("SN-")));
    QVERIFY(!dump.contains(m_server.password()));
}

void TstRecordsPg::spoolLeftByAnEarlierRunForwardedWithoutDuplicates()
{
    // A station forwarded three records and died before clearing them from
    // its spool; the next start sends them again with two newer ones.
    QVERIFY(m_server.createDatabase(QStringLiteral("again")));
    const Target server = targetOf(m_server.url(QStringLiteral("again")));
    const QString spool = m_dir.filePath(QStringLiteral("left.sqlite"));
    QStringList ids;
    {
        Store direct(server);
        QVERIFY2(direct.open(), qPrintable(direct.error()));
        Target local;
        local.path = spool;
        Store spooled(local);
        QVERIFY(spooled.open());
        for (int i = 0; i < 5; ++i) {
            const Record r = numbered(100 + i);
            ids.append(r.id);
            if (i < 3)
                QCOMPARE(direct.insert(r), Store::Insert::Added);
            QCOMPARE(spooled.insert(r), Store::Insert::Added);
        }
    }
    Writer writer({server, spool, 50});
    QSignalSpy forwarded(&writer, &Writer::forwarded);
    QVERIFY(forwarded.wait(20000));
    QCOMPARE(forwarded.at(0).at(0).toInt(), 5);
    QCOMPARE(m_server.psql(QStringLiteral("SELECT id FROM records ORDER BY seq"), QStringLiteral("again"))
                 .split(QLatin1Char('\n')),
             ids);
}

QTEST_GUILESS_MAIN(TstRecordsPg)
#include "tst_records_pg.moc"
