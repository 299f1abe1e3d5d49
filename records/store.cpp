/*
 * Keeps production records in an SQLite file or on a PostgreSQL server through Qt SQL, under a
 * named connection the Store owns. open() adds that connection and sets the driver options, then
 * migrate() brings the schema to the asked version inside an exclusive transaction; the other
 * calls expect open() to have succeeded. Failures pass through setError, which keeps a scrubbed
 * message and, on PostgreSQL, probes whether the connection was lost. Records go in keyed by id
 * with duplicates ignored, and queries build one WHERE clause from a Filter and read rows in
 * kColumns order.
 */
#include "store.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace records {

namespace {

// How long an SQLite writer waits for another process's transaction before
// it gives up: several station tools on one machine take turns.
constexpr int kSqliteBusyMs = 10000;
// How long a station waits for the line's server before spooling.
constexpr int kConnectTimeoutS = 3;
// Any number, the same on every station: it serialises the migration of a
// shared server.
constexpr qint64 kMigrationLock = 0x48414352; // "HACR"

// The order here fixes both the indices in fromRow (value(9) is outcome) and the order of insert's
// bound values.
const QString kColumns = QStringLiteral(
    "id, time_ms, station, operator, unit, port, firmware, channels, operation, outcome, result_code, message, "
    "duration_ms, file_kind, file_code, file_version, file_size, file_crc, verify_offset");

QVariant nullNumber()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // A typed null: bound, it stores SQL NULL in a BIGINT column; Qt 5 and Qt 6 spell the
    // constructor differently, hence the two branches.
    return QVariant(QMetaType::fromType<qlonglong>());
#else
    return QVariant(QVariant::LongLong);
#endif
}

QVariant numberOrNull(qint64 n)
{
    // Only negatives become NULL, so a verify offset of 0 (the first byte differs) stays distinct
    // from "no verify".
    return n < 0 ? nullNumber() : QVariant(qlonglong(n));
}

// The drivers bind a null QString as SQL NULL; the text columns hold ''
// for "none".
QString text(const QString &s)
{
    // Needed because every text column is NOT NULL: one default-constructed QString field would
    // otherwise make the whole insert fail.
    return s.isNull() ? QStringLiteral("") : s;
}

qint64 numberOr(const QVariant &v, qint64 none)
{
    // The reverse of numberOrNull: a NULL column gives `none`, which every caller here passes as
    // -1.
    return v.isNull() ? none : v.toLongLong();
}

Record fromRow(const QSqlQuery &q)
{
    Record r;
    // Indices follow kColumns; reordering that list means renumbering every read here.
    r.id = q.value(0).toString();
    r.timeMs = q.value(1).toLongLong();
    r.station = q.value(2).toString();
    r.operatorName = q.value(3).toString();
    r.unit = q.value(4).toString();
    r.port = q.value(5).toString();
    r.firmware = q.value(6).toString();
    // channels is NOT NULL, so 0 here means unknown, as it does in Record.
    r.channels = q.value(7).toInt();
    r.operation = q.value(8).toString();
    // An outcome this program does not know (a newer station's) shows as a
    // failure to answer rather than as ok.
    r.outcome = outcomeFromName(q.value(9).toString()).value_or(Outcome::NoAnswer);
    r.resultCode = int(numberOr(q.value(10), -1));
    r.message = q.value(11).toString();
    r.durationMs = q.value(12).toLongLong();
    r.fileKind = q.value(13).toString();
    r.fileCode = q.value(14).toString();
    r.fileVersion = q.value(15).toString();
    r.fileSize = numberOr(q.value(16), -1);
    r.fileCrc = int(numberOr(q.value(17), -1));
    r.verifyOffset = numberOr(q.value(18), -1);
    return r;
}

// The steps from one schema version to the next; step v makes version v.
QStringList migrationStep(int v, bool postgres)
{
    switch (v) {
    case 1:
        // seq is BIGSERIAL on PostgreSQL and AUTOINCREMENT on SQLite; either way it only grows, so
        // it orders records whose time_ms are equal.
        return {QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
                QStringLiteral("CREATE TABLE records ("
                               "seq %1,"
                               " id TEXT NOT NULL UNIQUE,"
                               " time_ms BIGINT NOT NULL,"
                               " station TEXT NOT NULL,"
                               " operator TEXT NOT NULL,"
                               " unit TEXT NOT NULL,"
                               " port TEXT NOT NULL,"
                               " firmware TEXT NOT NULL,"
                               " channels INTEGER NOT NULL,"
                               " operation TEXT NOT NULL,"
                               " outcome TEXT NOT NULL,"
                               " result_code INTEGER,"
                               " message TEXT NOT NULL,"
                               " duration_ms BIGINT NOT NULL,"
                               " file_kind TEXT NOT NULL,"
                               " file_code TEXT NOT NULL,"
                               " file_version TEXT NOT NULL,"
                               " file_size BIGINT,"
                               " file_crc INTEGER)")
                    .arg(postgres ? QStringLiteral("BIGSERIAL PRIMARY KEY")
                                  : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"))};
    case 2:
        // verify_offset is nullable, so rows written before version 2 read back as -1; the indexes
        // serve the unit and time terms of whereClause.
        return {QStringLiteral("ALTER TABLE records ADD COLUMN verify_offset BIGINT"),
                QStringLiteral("CREATE INDEX records_unit_time ON records (unit, time_ms)"),
                QStringLiteral("CREATE INDEX records_time ON records (time_ms)")};
    }
    return {};
}

QString uniqueName()
{
    // Atomic so that Stores made on different threads get distinct names; Qt keys connections by
    // name, and two Stores under one name would share and close each other's connection.
    static QAtomicInt counter;
    return QStringLiteral("hac-records-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

Store::Store(const Target &target, const QString &connectionName)
    : m_target(target)
    , m_name(connectionName.isEmpty() ? uniqueName() : connectionName)
{
}

Store::~Store()
{
    // Removes the named connection, so the name can be reused afterwards.
    close();
}

QSqlDatabase Store::database() const
{
    // With open set to false, fetching the handle never tries to open or reconnect it.
    return QSqlDatabase::database(m_name, false);
}

bool Store::isOpen() const
{
    // contains is checked first because database() on an unknown name gives an invalid handle.
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

void Store::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // The handle lives in its own scope so that it is destroyed before removeDatabase;
        // otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = database();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool Store::setError(const QString &what, const QSqlError &e)
{
    // Always returns false, so callers can write `return setError(...)`.
    m_error = m_target.scrub(QStringLiteral("%1: %2").arg(what, e.text().trimmed()));
    m_connectionLost = false;
    if (m_target.kind == Target::PostgreSQL) {
        // A statement that failed because the server went away leaves the
        // connection looking open; a probe tells the two apart.
        QSqlDatabase db = database();
        QSqlQuery probe(db);
        // The probe runs after the failure: m_connectionLost ends true when the server no longer
        // answers SELECT 1.
        m_connectionLost = !db.isOpen() || !probe.exec(QStringLiteral("SELECT 1"));
    }
    return false;
}

bool Store::exec(const QString &sql)
{
    QSqlQuery q(database());
    if (!q.exec(sql))
        return setError(sql.section(QLatin1Char(' '), 0, 2), q.lastError());
    return true;
}

bool Store::open(int version)
{
    // Closing first lets open() be called again under the same name, for instance after a lost
    // connection.
    close();
    m_error.clear();
    m_connectionLost = false;
    if (m_target.kind == Target::Off) {
        m_error = QStringLiteral("records are off");
        return false;
    }
    const bool postgres = m_target.kind == Target::PostgreSQL;
    const QString driver = postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    // Checked before addDatabase, so a missing plugin gets its own message instead of a failed
    // open.
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        m_error = QStringLiteral("the Qt SQL driver %1 is not installed (scripts/install-deps installs it)").arg(driver);
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_name);
        if (postgres) {
            db.setHostName(m_target.host);
            db.setPort(m_target.port);
            db.setUserName(m_target.user);
            db.setPassword(m_target.password);
            db.setDatabaseName(m_target.database);
            // connect_timeout bounds how long an unreachable server blocks, 3 s here; QPSQL takes
            // further options after a ';'.
            QString options = QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutS);
            if (!m_target.sslMode.isEmpty())
                options += QStringLiteral(";sslmode=") + m_target.sslMode;
            db.setConnectOptions(options);
        } else {
            const QFileInfo file(m_target.path);
            // SQLite creates the file but not its folders; mkpath's result is not checked, and a
            // failure surfaces as db.open() failing.
            QDir().mkpath(file.absolutePath());
            db.setDatabaseName(m_target.path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kSqliteBusyMs));
        }
        if (!db.open()) {
            setError(QStringLiteral("cannot open the records database %1").arg(m_target.describe()), db.lastError());
            // Any failed PostgreSQL open counts as a lost connection, whatever the probe found; a
            // failed SQLite open never does.
            m_connectionLost = postgres;
            return false;
        }
    }
    // Write-ahead logging: readers never wait for a writer, and several
    // writers on one machine take turns on the file's lock instead of
    // failing. It holds for the file once set, but costs nothing to repeat.
    if (!postgres && !exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return false;
    return migrate(version);
}

int Store::schemaVersion()
{
    // Three cases: neither table gives 0 (a new database, migrated from step 1); records without
    // schema_version gives -1, refused rather than built over; otherwise MAX(version), where an
    // empty table reads as NULL and so 0.
    const QStringList tables = database().tables();
    if (!tables.contains(QStringLiteral("schema_version"))) {
        if (tables.contains(QStringLiteral("records"))) {
            m_error = QStringLiteral("the records database %1 has a records table but no schema version")
                          .arg(m_target.describe());
            return -1;
        }
        return 0;
    }
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version"))) {
        setError(QStringLiteral("reading the schema version"), q.lastError());
        return -1;
    }
    return q.next() ? q.value(0).toInt() : 0;
}

bool Store::migrate(int to)
{
    // Almost always the schema is current: a look without the lock lets
    // stations that open at the same time go on without queueing for it.
    if (schemaVersion() == to)
        return true;
    m_error.clear();
    // BEGIN IMMEDIATE on SQLite, an advisory lock on PostgreSQL: one process migrates at a time,
    // and the next one re-reads the version after the first commits and finds it current.
    if (!beginExclusive())
        return false;
    // Read again under the lock, since another station may have migrated between the unlocked look
    // and now; a -1 from the first look also lands here and is reported.
    const int found = schemaVersion();
    if (found < 0) {
        rollback();
        return false;
    }
    // A version between `to` and kLatest passes: no step runs, the stored version is kept and the
    // commit succeeds.
    if (found > schema::kLatest) {
        rollback();
        m_error = QStringLiteral("the records database %1 is at schema version %2, newer than this program's %3")
                      .arg(m_target.describe())
                      .arg(found)
                      .arg(schema::kLatest);
        return false;
    }
    const bool postgres = m_target.kind == Target::PostgreSQL;
    for (int v = found + 1; v <= to; ++v) {
        for (const QString &sql : migrationStep(v, postgres)) {
            if (!exec(sql)) {
                // Wraps exec's message with the version, e.g. "migrating the records database to
                // version 2: ALTER TABLE records: ...".
                m_error = QStringLiteral("migrating the records database to version %1: %2").arg(v).arg(m_error);
                rollback();
                return false;
            }
        }
    }
    // The version row is rewritten only when a step ran; DELETE then INSERT keeps a single row.
    // From 0 to 2, steps 1 and 2 and the new row share one transaction, so a failure rolls back to
    // the old schema.
    if (found < to
        && (!exec(QStringLiteral("DELETE FROM schema_version"))
            || !exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(to)))) {
        rollback();
        return false;
    }
    return commit();
}

bool Store::beginExclusive()
{
    if (m_target.kind == Target::PostgreSQL) {
        QSqlDatabase db = database();
        if (!db.transaction())
            return setError(QStringLiteral("BEGIN"), db.lastError());
        QSqlQuery lock(db);
        // The transaction-scoped lock waits for any holder and is released by commit or rollback,
        // so no explicit unlock is needed.
        if (!lock.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kMigrationLock))) {
            setError(QStringLiteral("taking the records lock"), lock.lastError());
            db.rollback();
            return false;
        }
        return true;
    }
    // IMMEDIATE takes the write lock at once, waiting up to the busy timeout, so two stations
    // cannot both read version 0 and both create tables.
    return exec(QStringLiteral("BEGIN IMMEDIATE"));
}

bool Store::commit()
{
    if (m_target.kind == Target::PostgreSQL) {
        QSqlDatabase db = database();
        // setError runs only when the commit fails, and its false becomes the result.
        return db.commit() || setError(QStringLiteral("COMMIT"), db.lastError());
    }
    return exec(QStringLiteral("COMMIT"));
}

void Store::rollback()
{
    // The rollback's own results are ignored, and the message and lost flag of the step that
    // failed are restored afterwards so a failing rollback cannot overwrite them.
    const QString kept = m_error;
    const bool lost = m_connectionLost;
    if (m_target.kind == Target::PostgreSQL)
        database().rollback();
    else
        QSqlQuery(database()).exec(QStringLiteral("ROLLBACK"));
    m_error = kept;
    m_connectionLost = lost;
}

Store::Insert Store::insert(const Record &r)
{
    QSqlQuery q(database());
    // With id UNIQUE, a record forwarded twice is skipped instead of failing; both SQLite and
    // PostgreSQL accept this conflict clause.
    q.prepare(QStringLiteral("INSERT INTO records (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                             " ON CONFLICT (id) DO NOTHING")
                  .arg(kColumns));
    // Nineteen values for the nineteen placeholders, in kColumns order.
    const QVariantList values = {text(r.id),
                                 qlonglong(r.timeMs),
                                 text(r.station),
                                 text(r.operatorName),
                                 text(r.unit),
                                 text(r.port),
                                 text(r.firmware),
                                 r.channels,
                                 text(r.operation),
                                 outcomeName(r.outcome),
                                 numberOrNull(r.resultCode),
                                 text(r.message),
                                 qlonglong(r.durationMs),
                                 text(r.fileKind),
                                 text(r.fileCode),
                                 text(r.fileVersion),
                                 numberOrNull(r.fileSize),
                                 numberOrNull(r.fileCrc),
                                 numberOrNull(r.verifyOffset)};
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        setError(QStringLiteral("writing record %1").arg(r.id), q.lastError());
        return Insert::Failed;
    }
    // Zero affected rows means the conflict clause skipped an existing id.
    return q.numRowsAffected() > 0 ? Insert::Added : Insert::AlreadyThere;
}

QString Store::whereClause(const Filter &f, QVariantList &binds) const
{
    QStringList terms;
    // An empty string adds no term and so matches everything; values are always bound, never
    // pasted into the SQL.
    const auto equal = [&](const char *column, const QString &value) {
        if (value.isEmpty())
            return;
        terms.append(QStringLiteral("%1 = ?").arg(QLatin1String(column)));
        binds.append(value);
    };
    equal("unit", f.unit);
    equal("station", f.station);
    equal("operation", f.operation);
    if (f.outcome)
        equal("outcome", outcomeName(*f.outcome));
    if (f.fromMs >= 0) {
        terms.append(QStringLiteral("time_ms >= ?"));
        binds.append(qlonglong(f.fromMs));
    }
    if (f.toMs >= 0) {
        terms.append(QStringLiteral("time_ms <= ?"));
        binds.append(qlonglong(f.toMs));
    }
    // E.g. unit "A1" and fromMs 1000 give " WHERE unit = ? AND time_ms >= ?" with binds "A1",
    // 1000; an empty Filter gives "".
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

QVector<Record> Store::select(const Filter &filter, bool *ok)
{
    QVariantList binds;
    QString sql = QStringLiteral("SELECT %1 FROM records").arg(kColumns) + whereClause(filter, binds);
    // A limit takes the newest rows by ordering descending, then the list is reversed after
    // reading: limit 2 over times 1, 2, 3 reads 3, 2 and returns 2, 3.
    if (filter.limit > 0)
        sql += QStringLiteral(" ORDER BY time_ms DESC, seq DESC LIMIT %1").arg(filter.limit);
    else
        sql += QStringLiteral(" ORDER BY time_ms, seq");
    QSqlQuery q(database());
    // Rows are read once, in order, so the driver need not keep them for scrolling back.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    QVector<Record> out;
    const bool done = q.exec();
    if (!done)
        setError(QStringLiteral("reading records"), q.lastError());
    // On failure the loop never runs and the list is empty; only `ok` tells that apart from no
    // matches.
    while (done && q.next())
        out.append(fromRow(q));
    if (filter.limit > 0)
        std::reverse(out.begin(), out.end());
    if (ok)
        *ok = done;
    return out;
}

QMap<QString, int> Store::countByOutcome(const Filter &filter, bool *ok)
{
    QVariantList binds;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT outcome, COUNT(*) FROM records") + whereClause(filter, binds)
              + QStringLiteral(" GROUP BY outcome"));
    for (const QVariant &b : binds)
        q.addBindValue(b);
    QMap<QString, int> counts;
    const bool done = q.exec();
    if (!done)
        setError(QStringLiteral("counting records"), q.lastError());
    while (done && q.next())
        counts.insert(q.value(0).toString(), q.value(1).toInt());
    if (ok)
        *ok = done;
    return counts;
}

QVector<Record> Store::all(int limit, bool *ok)
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // Ordered by seq, the insertion order on this database, not by time as select orders.
    QString sql = QStringLiteral("SELECT %1 FROM records ORDER BY seq").arg(kColumns);
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    QVector<Record> out;
    const bool done = q.exec(sql);
    if (!done)
        setError(QStringLiteral("reading records"), q.lastError());
    while (done && q.next())
        out.append(fromRow(q));
    if (ok)
        *ok = done;
    return out;
}

int Store::count(bool *ok)
{
    QSqlQuery q(database());
    // 0 comes back both for an empty table and for a failure; only `ok` tells them apart.
    const bool done = q.exec(QStringLiteral("SELECT COUNT(*) FROM records")) && q.next();
    if (!done)
        setError(QStringLiteral("counting records"), q.lastError());
    if (ok)
        *ok = done;
    return done ? q.value(0).toInt() : 0;
}

bool Store::remove(const QStringList &ids)
{
    QSqlQuery q(database());
    // An id that matches nothing is not an error; the loop stops at the first failing delete, and
    // since remove opens no transaction, ids before it stay deleted.
    q.prepare(QStringLiteral("DELETE FROM records WHERE id = ?"));
    for (const QString &id : ids) {
        q.addBindValue(id);
        if (!q.exec())
            return setError(QStringLiteral("removing record %1").arg(id), q.lastError());
    }
    return true;
}

} // namespace records
