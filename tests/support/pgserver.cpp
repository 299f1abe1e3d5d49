#include "pgserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pgtest {

namespace {

constexpr char kUser[] = "hac";
// The server refuses root; under root it runs as this user.
constexpr char kServerUser[] = "nobody";

bool chownTree(const QString &path, uid_t uid, gid_t gid)
{
    if (::chown(QFile::encodeName(path).constData(), uid, gid) != 0)
        return false;
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink())
        return true;
    const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return std::all_of(entries.begin(), entries.end(),
                       [&](const QString &e) { return chownTree(path + QLatin1Char('/') + e, uid, gid); });
}

} // namespace

Server::Server()
    : Server(Options())
{
}

Server::Server(const Options &options)
    : m_options(options)
    // Under root the server's user must be able to reach its folder: not
    // inside a TMPDIR that only root may enter.
    , m_dir(::geteuid() == 0 ? QStringLiteral("/tmp/hac-pg-XXXXXX") : QDir::tempPath() + QStringLiteral("/hac-pg-XXXXXX"))
{
}

Server::~Server()
{
    if (m_running)
        stop(true);
}

QString Server::binFolder()
{
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toDouble() > b.toDouble(); });
    for (const QString &v : versions) {
        const QString bin = lib.filePath(v + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable()
            && QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable())
            return bin;
    }
    const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    if (!initdb.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("pg_ctl")).isEmpty())
        return QFileInfo(initdb).absolutePath();
    return QString();
}

QString Server::missing()
{
    if (binFolder().isEmpty())
        return QStringLiteral("PostgreSQL server programs (initdb, pg_ctl) not found under /usr/lib/postgresql/*/bin "
                              "or on PATH: scripts/install-deps installs them");
    if (::geteuid() == 0 && !::getpwnam(kServerUser))
        return QStringLiteral("running as root and there is no user \"%1\" to run the server as")
            .arg(QLatin1String(kServerUser));
    return QString();
}

int Server::freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

bool Server::run(const QString &program, const QStringList &args, bool asServerUser, QString *output,
                 int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(m_dir.path());
    const QString path = binFolder() + QLatin1Char('/') + program;
    if (asServerUser && ::geteuid() == 0) {
        const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"),
                                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (!runuser.isEmpty())
            p.start(runuser, QStringList{QStringLiteral("-u"), QLatin1String(kServerUser), QStringLiteral("--"), path}
                                 + args);
        else
            p.start(QStringLiteral("setpriv"),
                    QStringList{QStringLiteral("--reuid=%1").arg(QLatin1String(kServerUser)),
                                QStringLiteral("--regid=%1").arg(::getpwnam(kServerUser)->pw_gid),
                                QStringLiteral("--clear-groups"), path}
                        + args);
    } else {
        p.start(path, args);
    }
    const bool finished = p.waitForFinished(timeoutMs);
    const QString said = QString::fromLocal8Bit(p.readAll());
    if (output)
        *output = said;
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("%1 %2 failed (%3): %4")
                      .arg(program, args.join(QLatin1Char(' ')), finished ? QString::number(p.exitCode())
                                                                          : QStringLiteral("no end"),
                           said.trimmed());
        return false;
    }
    return true;
}

bool Server::start()
{
    if (m_running)
        return true;
    if (const QString why = missing(); !why.isEmpty()) {
        m_error = why;
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    m_data = m_dir.filePath(QStringLiteral("data"));
    if (!m_initialised) {
        const QString pwfile = m_dir.filePath(QStringLiteral("pw"));
        QFile pw(pwfile);
        if (!pw.open(QIODevice::WriteOnly) || pw.write(m_options.password.toUtf8() + '\n') < 0) {
            m_error = QStringLiteral("cannot write %1").arg(pwfile);
            return false;
        }
        pw.close();
        if (::geteuid() == 0) {
            const passwd *user = ::getpwnam(kServerUser);
            if (!chownTree(m_dir.path(), user->pw_uid, user->pw_gid)) {
                m_error = QStringLiteral("cannot hand %1 to %2").arg(m_dir.path(), QLatin1String(kServerUser));
                return false;
            }
        }
        // Local socket trusted (the test's own psql), TCP with a password
        // (the stations).
        if (!run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), m_data, QStringLiteral("-U"), QLatin1String(kUser),
                  QStringLiteral("--pwfile=") + pwfile, QStringLiteral("--auth-local=trust"),
                  QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
                 true))
            return false;
        QFile::remove(pwfile);
        m_initialised = true;
        m_port = freePort();
    }
    QString options = QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -k %2").arg(m_port).arg(m_dir.path());
    if (!m_options.fsync)
        options += QStringLiteral(" -c fsync=off -c synchronous_commit=off -c full_page_writes=off");
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), m_data, QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")),
              QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("30"),
              QStringLiteral("start")},
             true))
        return false;
    m_running = true;
    return true;
}

bool Server::stop(bool immediate)
{
    if (!m_running)
        return true;
    const bool ok = run(QStringLiteral("pg_ctl"),
                        {QStringLiteral("-D"), m_data, QStringLiteral("-m"),
                         immediate ? QStringLiteral("immediate") : QStringLiteral("fast"), QStringLiteral("-w"),
                         QStringLiteral("stop")},
                        true);
    m_running = !ok;
    return ok;
}

QString Server::url(const QString &database, bool withPassword) const
{
    const QString user = withPassword ? QStringLiteral("%1:%2").arg(QLatin1String(kUser), m_options.password)
                                      : QLatin1String(kUser);
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(user).arg(m_port).arg(database);
}

QString Server::psql(const QString &sql, const QString &database)
{
    QString out;
    if (!run(QStringLiteral("psql"),
             {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
              QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), m_dir.path(),
              QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"), QLatin1String(kUser),
              QStringLiteral("-d"), database, QStringLiteral("-c"), sql},
             false, &out))
        return QString();
    return out.trimmed();
}

bool Server::createDatabase(const QString &name)
{
    QString out;
    return run(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-h"), m_dir.path(), QStringLiteral("-p"), QString::number(m_port),
                QStringLiteral("-U"), QLatin1String(kUser), QStringLiteral("-d"), QStringLiteral("postgres"),
                QStringLiteral("-c"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name)},
               false, &out);
}

QString Server::log() const
{
    QFile f(m_dir.filePath(QStringLiteral("log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

} // namespace pgtest
