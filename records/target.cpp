#include "target.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace records {

namespace {

QString fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return QString();
}

} // namespace

QString Target::describe() const
{
    switch (kind) {
    case Off: return QStringLiteral("off");
    case SQLite: return QStringLiteral("sqlite:%1").arg(path);
    case PostgreSQL: {
        QString text = QStringLiteral("postgresql://");
        if (!user.isEmpty())
            text += user + QLatin1Char('@');
        text += host + QLatin1Char(':') + QString::number(port) + QLatin1Char('/') + database;
        if (!sslMode.isEmpty())
            text += QStringLiteral("?sslmode=") + sslMode;
        return text;
    }
    }
    return QString();
}

QString Target::scrub(const QString &text) const
{
    QString out = redactUrl(text);
    if (!password.isEmpty()) {
        out.replace(password, QStringLiteral("***"));
        // Percent-encoded in a URL, as the user may have typed it.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(password));
        if (encoded != password)
            out.replace(encoded, QStringLiteral("***"));
    }
    return out;
}

QString redactUrl(const QString &text)
{
    // scheme://user:secret@host -> scheme://user:***@host. The password runs
    // to the last '@' before the path, so that one holding an unencoded '@'
    // is hidden whole.
    static const QRegularExpression url(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^/:@\\s]*):[^/\\s]*@"));
    QString out = text;
    out.replace(url, QStringLiteral("\\1:***@"));
    return out;
}

std::optional<Target> parseTarget(const QString &given, QString *error)
{
    const QString text = given.trimmed();
    Target t;
    if (text.isEmpty()) {
        t.kind = Target::SQLite;
        t.path = defaultDatabasePath();
        return t;
    }
    if (text.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
        t.kind = Target::Off;
        return t;
    }
    if (text.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        QString path = text.mid(7);
        if (path.startsWith(QLatin1String("//")))
            path = path.mid(2);
        if (path.isEmpty()) {
            fail(error, QStringLiteral("records target \"sqlite:\" names no file"));
            return std::nullopt;
        }
        t.kind = Target::SQLite;
        t.path = path;
        return t;
    }
    const int colon = text.indexOf(QLatin1String("://"));
    if (colon < 0) {
        t.kind = Target::SQLite;
        t.path = text;
        return t;
    }
    const QString scheme = text.left(colon).toLower();
    const QString shown = redactUrl(text);
    if (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres")) {
        fail(error, QStringLiteral("records target \"%1\": unknown scheme \"%2\" (postgresql://USER@HOST:PORT/DATABASE, "
                                   "sqlite:PATH or off)")
                        .arg(shown, scheme));
        return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        fail(error, QStringLiteral("records target \"%1\" is not a valid URL").arg(shown));
        return std::nullopt;
    }
    t.kind = Target::PostgreSQL;
    t.host = url.host();
    t.user = url.userName(QUrl::FullyDecoded);
    t.password = url.password(QUrl::FullyDecoded);
    t.port = url.port(5432);
    t.database = url.path(QUrl::FullyDecoded);
    if (t.database.startsWith(QLatin1Char('/')))
        t.database = t.database.mid(1);
    if (t.host.isEmpty()) {
        fail(error, QStringLiteral("records target \"%1\" names no server (postgresql://USER@HOST:PORT/DATABASE)")
                        .arg(shown));
        return std::nullopt;
    }
    if (t.port <= 0 || t.port > 65535) {
        fail(error, QStringLiteral("records target \"%1\": port out of range").arg(shown));
        return std::nullopt;
    }
    if (t.database.isEmpty() || t.database.contains(QLatin1Char('/'))) {
        fail(error, QStringLiteral("records target \"%1\" names no database (postgresql://USER@HOST:PORT/DATABASE)")
                        .arg(shown));
        return std::nullopt;
    }
    if (url.hasFragment()) {
        fail(error, QStringLiteral("records target \"%1\": unexpected \"#\" part").arg(shown));
        return std::nullopt;
    }
    const QUrlQuery query(url);
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        static const QStringList modes = {QStringLiteral("disable"), QStringLiteral("allow"),
                                          QStringLiteral("prefer"),  QStringLiteral("require"),
                                          QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
        if (item.first == QLatin1String("sslmode") && modes.contains(item.second)) {
            t.sslMode = item.second;
            continue;
        }
        fail(error, QStringLiteral("records target \"%1\": unknown option \"%2\" (only sslmode=%3)")
                        .arg(shown, item.first, modes.join(QLatin1Char('|'))));
        return std::nullopt;
    }
    return t;
}

std::optional<Target> targetFromEnvironment(QString *error)
{
    const std::optional<Target> t = parseTarget(qEnvironmentVariable(kRecordsVariable), error);
    if (!t && error)
        *error = QStringLiteral("%1: %2").arg(QLatin1String(kRecordsVariable), *error);
    return t;
}

QString dataFolder()
{
    // The console's own data folder (its AppDataLocation), whichever program
    // asks: the station tool's records land beside the window's.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/hearing-aid-console");
    QDir().mkpath(folder);
    return folder;
}

QString defaultDatabasePath()
{
    return dataFolder() + QStringLiteral("/records.sqlite");
}

QString spoolPath()
{
    const QString chosen = qEnvironmentVariable(kSpoolVariable);
    return chosen.isEmpty() ? dataFolder() + QStringLiteral("/records-spool.sqlite") : chosen;
}

} // namespace records
