#pragma once

#include "records/record.h"
#include "records/target.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>
#include <QWaitCondition>

class QThread;

namespace records {

class WriterWorker;

// Writes records from a thread of its own, so that neither the window nor a
// transfer ever waits for a database. With a PostgreSQL target, a record the
// server cannot take (it is down, the network is gone) goes into a local
// SQLite spool; the spool is forwarded, oldest first, as soon as the server
// answers again, before any newer record, and each record keeps its station
// made id, so one forwarded twice (a crash between sending and clearing) is
// still stored once. Queries for the records window run on the same thread.
class Writer : public QObject
{
    Q_OBJECT
public:
    struct Options {
        Target target;
        QString spoolPath;    // empty: spoolPath() of the user's data folder
        int retryMs = 5000;   // how often an unreachable server is tried again
    };

    explicit Writer(const Options &options, QObject *parent = nullptr);
    // Waits for what was handed in (at most a few seconds: what is left
    // then is in the spool or was already said lost), then ends the thread.
    ~Writer() override;

    const Target &target() const { return m_options.target; }
    bool enabled() const { return m_options.target.kind != Target::Off; }

    // Hands the record to the thread; returns at once.
    void write(const Record &r);
    // Blocks until every record handed in so far is stored or spooled, for
    // at most `ms`; true when nothing is left. For the station tool's exit,
    // never for the window.
    bool flush(int ms);
    // Forwards the spool now instead of at the next retry.
    void retryNow();

    // Runs the query on the writer's thread; the answer comes as queried()
    // with the returned ticket.
    int query(const Filter &filter);

signals:
    // A record is in the target database (spooled = false) or in the spool.
    void written(const QString &id, bool spooled);
    // `count` records went from the spool to the server; `left` remain.
    void forwarded(int count, int left);
    // Something went wrong: the server cannot be reached, a record could
    // not be stored. Never holds a password.
    void problem(const QString &message);
    void queried(int ticket, const QVector<records::Record> &records, const QMap<QString, int> &counts,
                 const QString &error);

private:
    friend class WriterWorker;
    void handled(); // one record is done with, from the worker's thread

    Options m_options;
    QThread *m_thread;
    WriterWorker *m_worker;
    int m_nextTicket = 1;
    QMutex m_pendingLock;
    QWaitCondition m_pendingDone;
    int m_pending = 0;
};

} // namespace records
