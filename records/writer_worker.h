#pragma once

#include "records/store.h"
#include "records/writer.h"

#include <QObject>

#include <memory>

class QTimer;

namespace records {

// The writer's half on its own thread: owns the database connections (Qt
// SQL connections belong to the thread that made them), the spool and the
// retry timer.
class WriterWorker : public QObject
{
    Q_OBJECT
public:
    WriterWorker(Writer *owner, const Writer::Options &options);
    ~WriterWorker() override;

    void start();
    void write(const Record &r);
    // Sends the spool to the server, oldest first; false when the server
    // could not take all of it (the rest stays for the next retry).
    bool forward();
    void query(int ticket, const Filter &filter);
    void shutdown();

private:
    bool ensurePrimary();
    bool ensureSpool();
    void spool(const Record &r);
    void goOffline(const QString &why);
    void tell(const QString &message);

    Writer *m_owner;
    Writer::Options m_options;
    std::unique_ptr<Store> m_primary;
    std::unique_ptr<Store> m_spool;
    QTimer *m_retry;
    int m_spooled = 0;      // records known to wait in the spool
    bool m_offline = false; // the server failed; only the retry timer tries it again
    QString m_lastProblem;
};

} // namespace records
