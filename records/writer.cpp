#include "writer.h"

#include "records/writer_worker.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QThread>
#include <QTimer>

namespace records {

namespace {

// Spooled records go to the server this many at a time, each batch in one
// transaction on both sides.
constexpr int kForwardBatch = 200;
// What the writer's destructor waits for records still on their way.
constexpr int kFinishMs = 5000;

} // namespace

Writer::Writer(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_thread(new QThread(this))
{
    qRegisterMetaType<records::Record>();
    qRegisterMetaType<QVector<records::Record>>();
    qRegisterMetaType<QMap<QString, int>>();
    if (m_options.spoolPath.isEmpty() && m_options.target.kind == Target::PostgreSQL)
        m_options.spoolPath = spoolPath();
    m_thread->setObjectName(QStringLiteral("records"));
    m_worker = new WriterWorker(this, m_options);
    m_worker->moveToThread(m_thread);
    m_thread->start();
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->start(); }, Qt::QueuedConnection);
}

Writer::~Writer()
{
    flush(kFinishMs);
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
}

void Writer::write(const Record &r)
{
    if (!enabled())
        return;
    {
        QMutexLocker lock(&m_pendingLock);
        ++m_pending;
    }
    QMetaObject::invokeMethod(m_worker, [w = m_worker, r] { w->write(r); }, Qt::QueuedConnection);
}

void Writer::handled()
{
    QMutexLocker lock(&m_pendingLock);
    --m_pending;
    m_pendingDone.wakeAll();
}

bool Writer::flush(int ms)
{
    QDeadlineTimer deadline(ms);
    QMutexLocker lock(&m_pendingLock);
    while (m_pending > 0) {
        if (!m_pendingDone.wait(&m_pendingLock, deadline))
            break;
    }
    return m_pending == 0;
}

void Writer::retryNow()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->forward(); }, Qt::QueuedConnection);
}

int Writer::query(const Filter &filter)
{
    const int ticket = m_nextTicket++;
    QMetaObject::invokeMethod(m_worker, [w = m_worker, ticket, filter] { w->query(ticket, filter); },
                              Qt::QueuedConnection);
    return ticket;
}

WriterWorker::WriterWorker(Writer *owner, const Writer::Options &options)
    : m_owner(owner)
    , m_options(options)
    , m_retry(new QTimer(this))
{
    m_retry->setInterval(qMax(10, options.retryMs));
    connect(m_retry, &QTimer::timeout, this, [this] { forward(); });
}

WriterWorker::~WriterWorker() = default;

void WriterWorker::tell(const QString &message)
{
    // Once per new trouble: a server that stays away is said when it goes,
    // not at every retry.
    if (message == m_lastProblem)
        return;
    m_lastProblem = message;
    Writer *owner = m_owner;
    QMetaObject::invokeMethod(owner, [owner, message] { emit owner->problem(message); }, Qt::QueuedConnection);
}

void WriterWorker::start()
{
    // Connected and the schema checked before the first record comes, so
    // that writing it costs only its insert.
    if (m_options.target.kind == Target::SQLite)
        ensurePrimary();
    if (m_options.target.kind != Target::PostgreSQL)
        return;
    // A spool left by an earlier run (of this or another program on the
    // station) goes first.
    if (QFileInfo::exists(m_options.spoolPath) && ensureSpool()) {
        m_spooled = m_spool->count();
        if (m_spooled > 0 && !forward())
            return;
    }
    if (!ensurePrimary())
        goOffline(m_primary ? m_primary->error() : QString());
}

bool WriterWorker::ensurePrimary()
{
    if (m_primary && m_primary->isOpen())
        return true;
    if (!m_primary)
        m_primary = std::make_unique<Store>(m_options.target);
    // The caller says what failed, in its own terms.
    return m_primary->open();
}

bool WriterWorker::ensureSpool()
{
    if (m_spool && m_spool->isOpen())
        return true;
    Target t;
    t.kind = Target::SQLite;
    t.path = m_options.spoolPath;
    if (!m_spool)
        m_spool = std::make_unique<Store>(t);
    if (m_spool->open())
        return true;
    tell(QStringLiteral("records spool: %1").arg(m_spool->error()));
    return false;
}

void WriterWorker::goOffline(const QString &why)
{
    if (!m_offline && !why.isEmpty())
        tell(QStringLiteral("records server unreachable, keeping records in the spool %1: %2")
                 .arg(m_options.spoolPath, why));
    m_offline = true;
    if (m_primary)
        m_primary->close();
    if (!m_retry->isActive())
        m_retry->start();
}

void WriterWorker::spool(const Record &r)
{
    Writer *owner = m_owner;
    if (ensureSpool() && m_spool->insert(r) != Store::Insert::Failed) {
        ++m_spooled;
        const QString id = r.id;
        QMetaObject::invokeMethod(owner, [owner, id] { emit owner->written(id, true); }, Qt::QueuedConnection);
        return;
    }
    tell(QStringLiteral("record %1 lost: neither the server nor the spool took it (%2)")
             .arg(r.id, m_spool ? m_spool->error() : QString()));
}

void WriterWorker::write(const Record &r)
{
    Writer *owner = m_owner;
    const QString id = r.id;
    const auto done = [&](bool spooled) {
        QMetaObject::invokeMethod(owner, [owner, id, spooled] { emit owner->written(id, spooled); },
                                  Qt::QueuedConnection);
    };
    if (m_options.target.kind == Target::SQLite) {
        // A local file: a failure is a full disk or a broken file, said at
        // once; one new connection gets a second chance.
        bool stored = false;
        for (int attempt = 0; attempt < 2 && !stored; ++attempt) {
            if (attempt > 0 && m_primary)
                m_primary->close();
            stored = ensurePrimary() && m_primary->insert(r) != Store::Insert::Failed;
        }
        if (stored)
            done(false);
        else
            tell(QStringLiteral("record %1 not stored: %2").arg(id, m_primary ? m_primary->error() : QString()));
    } else if (m_options.target.kind == Target::PostgreSQL) {
        // Newer records never overtake spooled ones: while the spool holds
        // any, this one joins it and the spool goes first.
        if (m_offline || m_spooled > 0) {
            spool(r);
            if (!m_offline)
                forward();
        } else if (ensurePrimary() && m_primary->insert(r) != Store::Insert::Failed) {
            done(false);
        } else {
            const QString why = m_primary ? m_primary->error() : QString();
            spool(r);
            goOffline(why);
        }
    }
    m_owner->handled();
}

bool WriterWorker::forward()
{
    if (m_options.target.kind != Target::PostgreSQL)
        return true;
    if (!ensurePrimary()) {
        goOffline(m_primary ? m_primary->error() : QString());
        return false;
    }
    m_offline = false;
    if (!QFileInfo::exists(m_options.spoolPath)) {
        m_retry->stop();
        m_spooled = 0;
        return true;
    }
    if (!ensureSpool())
        return false;
    int sent = 0;
    for (;;) {
        // The spool's write lock keeps a second program on this station
        // from forwarding the same records at the same time.
        if (!m_spool->beginExclusive()) {
            tell(QStringLiteral("records spool: %1").arg(m_spool->error()));
            return false;
        }
        bool ok = false;
        const QVector<Record> batch = m_spool->all(kForwardBatch, &ok);
        if (!ok || batch.isEmpty()) {
            m_spool->commit();
            break;
        }
        QSqlDatabase server = m_primary->database();
        bool stored = server.transaction();
        QStringList ids;
        for (const Record &r : batch) {
            if (!stored)
                break;
            stored = m_primary->insert(r) != Store::Insert::Failed;
            ids.append(r.id);
        }
        if (stored)
            stored = m_primary->commit();
        if (!stored) {
            const QString why = m_primary->error();
            server.rollback();
            m_spool->rollback();
            goOffline(why);
            m_spooled = qMax(m_spooled, batch.size());
            return false;
        }
        // Stored on the server: clearing them from the spool may still fail
        // (or the program die here); sending them again later is harmless,
        // the server keeps one record per id.
        if (!m_spool->remove(ids) || !m_spool->commit()) {
            m_spool->rollback();
            tell(QStringLiteral("records spool: %1").arg(m_spool->error()));
            return false;
        }
        sent += batch.size();
    }
    m_spooled = 0;
    m_retry->stop();
    m_lastProblem.clear();
    if (sent > 0) {
        Writer *owner = m_owner;
        QMetaObject::invokeMethod(owner, [owner, sent] { emit owner->forwarded(sent, 0); }, Qt::QueuedConnection);
    }
    return true;
}

void WriterWorker::query(int ticket, const Filter &filter)
{
    QVector<Record> found;
    QMap<QString, int> counts;
    QString error;
    if (m_options.target.kind == Target::Off) {
        error = QStringLiteral("records are off");
    } else if (!ensurePrimary()) {
        error = m_primary ? m_primary->error() : QString();
        if (m_options.target.kind == Target::PostgreSQL)
            goOffline(error);
    } else {
        bool ok = false;
        found = m_primary->select(filter, &ok);
        if (ok)
            counts = m_primary->countByOutcome(filter, &ok);
        if (!ok)
            error = m_primary->error();
    }
    Writer *owner = m_owner;
    QMetaObject::invokeMethod(
        owner, [owner, ticket, found, counts, error] { emit owner->queried(ticket, found, counts, error); },
        Qt::QueuedConnection);
}

void WriterWorker::shutdown()
{
    m_retry->stop();
    m_primary.reset();
    m_spool.reset();
}

} // namespace records
