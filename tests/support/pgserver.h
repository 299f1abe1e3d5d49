#pragma once

// A real PostgreSQL server for tests and benchmarks: initdb into a temporary
// folder, pg_ctl start on a free port of 127.0.0.1, stopped (and the folder
// removed) at the end. Password authentication over TCP, as a line's server
// would have it; the superuser is "hac". The server refuses to run as root,
// so under root (CI) it runs as the unprivileged user "nobody".

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace pgtest {

class Server
{
public:
    struct Options {
        QString password = QStringLiteral("line-secret");
        // Off for tests (nothing survives them anyway); a benchmark keeps
        // the server's real durability.
        bool fsync = false;
    };

    Server();
    explicit Server(const Options &options);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // The folder of initdb and pg_ctl (the newest under
    // /usr/lib/postgresql/*/bin, or PATH), empty when they are missing.
    static QString binFolder();
    // Why the server cannot be had here, empty when it can: for a skip that
    // says what is missing, which CI (env CI set) never accepts.
    static QString missing();

    // initdb (once) and start; false with the reason in error().
    bool start();
    // pg_ctl stop; fast (open connections are cut) or immediate.
    bool stop(bool immediate = false);
    bool running() const { return m_running; }

    int port() const { return m_port; }
    QString password() const { return m_options.password; }
    // postgresql://hac:PASSWORD@127.0.0.1:PORT/DATABASE (or without the
    // password).
    QString url(const QString &database = QStringLiteral("postgres"), bool withPassword = true) const;
    // Runs SQL through psql on the server's socket; its output, or an empty
    // string and error() on failure.
    QString psql(const QString &sql, const QString &database = QStringLiteral("postgres"));
    bool createDatabase(const QString &name);

    QString error() const { return m_error; }
    // The server's log so far.
    QString log() const;

private:
    bool run(const QString &program, const QStringList &args, bool asServerUser, QString *output = nullptr,
             int timeoutMs = 60000);
    static int freePort();

    Options m_options;
    QTemporaryDir m_dir;
    QString m_data;
    int m_port = 0;
    bool m_initialised = false;
    bool m_running = false;
    QString m_error;
};

} // namespace pgtest
