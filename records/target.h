#pragma once

#include <QString>

#include <optional>

// Where records go: an SQLite file on this station (the default), a
// PostgreSQL server shared by a line, or nowhere.
namespace records {

struct Target {
    enum Kind { Off, SQLite, PostgreSQL };
    Kind kind = SQLite;
    QString path; // SQLite: the database file
    // PostgreSQL
    QString host;
    int port = 5432;
    QString user;
    QString password; // never logged, printed or recorded: see describe() and scrub()
    QString database;
    QString sslMode;  // "?sslmode=..." of the URL, empty: libpq's default

    // What the target is, for messages and logs, without the password:
    // "postgresql://line@db.local:5432/records", "sqlite:/path", "off".
    QString describe() const;
    // `text` with the password, wherever it appears, replaced by "***".
    QString scrub(const QString &text) const;
};

// The environment variable naming the target.
inline constexpr char kRecordsVariable[] = "HAC_RECORDS";
// And the one naming the spool file (records kept while the server is away).
inline constexpr char kSpoolVariable[] = "HAC_RECORDS_SPOOL";

// Reads a target:
//   ""                                        the default SQLite file
//   "off"                                     no records
//   "postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE[?sslmode=MODE]"
//                                             ("postgres://" too; PORT 5432 by default)
//   "sqlite:PATH", or a path                  that SQLite file
// Nothing on failure, and in `error` what is wrong; neither the error nor
// anything else repeats a password given in the text.
std::optional<Target> parseTarget(const QString &text, QString *error);

// The target of HAC_RECORDS.
std::optional<Target> targetFromEnvironment(QString *error);

// `text` with the password of a URL in it ("scheme://user:PASSWORD@...")
// replaced by "***", for texts that did not parse.
QString redactUrl(const QString &text);

// The user's data folder shared by the console and the station tool
// (~/.local/share/hearing-aid-console), made when missing.
QString dataFolder();
// records.sqlite and records-spool.sqlite there; the spool path may be
// chosen with HAC_RECORDS_SPOOL.
QString defaultDatabasePath();
QString spoolPath();

} // namespace records
