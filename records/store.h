#pragma once

#include "records/record.h"
#include "records/target.h"

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// One connection to a records database, SQLite or PostgreSQL, used from the
// thread that opened it (a Qt SQL rule). Opening creates or migrates the
// schema; inserting is idempotent on the record id.
namespace records {

namespace schema {
// Version 1: the records table (no verify offset) and the version table.
// Version 2: the first differing offset of a verify, and indexes for a
// unit's history and for date ranges.
inline constexpr int kLatest = 2;
} // namespace schema

class Store
{
public:
    // `connectionName` must be unique in the process; empty: one is made.
    explicit Store(const Target &target, const QString &connectionName = QString());
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    const Target &target() const { return m_target; }

    // Connects and brings the schema to `version` (the latest unless a test
    // asks for an older one). False with a message in error() when the
    // database cannot be reached, is newer than this program, or the
    // migration failed (then it changed nothing).
    bool open(int version = schema::kLatest);
    bool isOpen() const;
    void close();
    // The schema version the database holds: 0 for an empty one, -1 when
    // it could not be read.
    int schemaVersion();

    enum class Insert { Added, AlreadyThere, Failed };
    Insert insert(const Record &r);

    // Oldest first; the newest `filter.limit` when set.
    QVector<Record> select(const Filter &filter, bool *ok = nullptr);
    // Records per outcome name, for the same filter (limit ignored).
    QMap<QString, int> countByOutcome(const Filter &filter, bool *ok = nullptr);
    // All records, in the order they were stored, and how many there are.
    QVector<Record> all(int limit = 0, bool *ok = nullptr);
    int count(bool *ok = nullptr);
    // Removes the records with these ids (the spool, once forwarded).
    bool remove(const QStringList &ids);

    // A write transaction that keeps every other writer of the file or
    // server out until commit (SQLite: BEGIN IMMEDIATE).
    bool beginExclusive();
    bool commit();
    void rollback();

    // The last error, never with the password in it.
    QString error() const { return m_error; }
    // True when the last failure was the connection's, not the statement's.
    bool connectionLost() const { return m_connectionLost; }

    QSqlDatabase database() const;

private:
    bool exec(const QString &sql);
    bool migrate(int to);
    bool setError(const QString &what, const class QSqlError &e);
    QString whereClause(const Filter &f, QVariantList &binds) const;

    Target m_target;
    QString m_name;
    QString m_error;
    bool m_connectionLost = false;
};

} // namespace records
