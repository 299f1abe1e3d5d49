#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// One production record: an operation that changed or checked a unit, at
// which station, by whom, on which port, and how it ended. The window and the
// station tool fill the same fields with the same operation and outcome
// names, so that one query shows a unit's whole history whichever wrote it.
namespace records {

// How an operation ended. The names (outcomeName) are what the database, the
// CSV export and the station tool's JSON hold.
enum class Outcome {
    Ok,             // "ok"
    DeviceRefused,  // "device-refused": the device answered with a result code other than 0
    NoAnswer,       // "no-answer": nothing came back in time, or the port did not open
    OutOfTurn,      // "out-of-turn": an answer to another request came back
    PortLost,       // "port-lost": the port went away during the operation
    FileRefused,    // "file-refused": a file failed the checks or could not be written
    VerifyMismatch, // "verify-mismatch": what was read back differs from what was sent
};
constexpr int kOutcomeCount = 7;

QString outcomeName(Outcome outcome);
std::optional<Outcome> outcomeFromName(const QString &name);
// Every outcome name, in the order of the enum.
QStringList outcomeNames();

// Operation names. A download or read-back names its file in fileKind
// ("config", "firmware", "mode 1" ... "mode 4").
namespace op {
inline const QString DownloadConfig = QStringLiteral("download-config");
inline const QString DownloadMode = QStringLiteral("download-mode");
inline const QString DownloadFirmware = QStringLiteral("download-firmware");
inline const QString ReadBackConfig = QStringLiteral("read-back-config");
inline const QString ReadBackMode = QStringLiteral("read-back-mode");
inline const QString Verify = QStringLiteral("verify");
inline const QString VersionQuery = QStringLiteral("version-query");
inline const QString WriteWdrc = QStringLiteral("write-wdrc");
inline const QString WriteEq = QStringLiteral("write-eq");
inline const QString WriteNr = QStringLiteral("write-nr");
inline const QString WriteNli = QStringLiteral("write-nli");
inline const QString WriteConfig = QStringLiteral("write-config"); // the configuration tab's "试听"
inline const QString FirstFit = QStringLiteral("first-fit");
// Password operations record the fact and the level only.
inline const QString PasswordSet = QStringLiteral("password-set");
inline const QString PasswordObtain = QStringLiteral("password-obtain");
inline const QString PasswordChange = QStringLiteral("password-change");
inline const QString PasswordClear = QStringLiteral("password-clear");
inline const QString FlashWrite = QStringLiteral("flash-write");
inline const QString FlashErase = QStringLiteral("flash-erase");
inline const QString FlashCopy = QStringLiteral("flash-copy");
// One per station run (a recipe, a command of the station tool): the outcome
// of its first failing step, or ok.
inline const QString Summary = QStringLiteral("summary");
} // namespace op
QStringList operationNames();

struct Record {
    QString id;      // made on the station (a UUID): a record forwarded twice is stored once
    qint64 timeMs = 0; // start of the operation, UTC, ms since 1970
    QString station; // host name, or HAC_STATION
    QString operatorName;
    QString unit;    // the unit's serial; empty: none was given
    QString port;
    QString firmware; // the device's firmware version, when known
    int channels = 0; // the device's channel count, 0 when not known
    QString operation;
    Outcome outcome = Outcome::Ok;
    int resultCode = -1; // the device's result code when it refused, else -1
    QString message;
    qint64 durationMs = 0;
    QString fileKind; // "config", "firmware", "mode N"; empty when no file
    QString fileCode;
    QString fileVersion;
    qint64 fileSize = -1; // bytes, -1 when no file
    int fileCrc = -1;     // the header's body CRC-16, -1 when no file
    qint64 verifyOffset = -1; // first differing byte of a verify, -1 when none

    bool operator==(const Record &o) const;
    bool operator!=(const Record &o) const { return !(*this == o); }
};

// A record with a new id, the current time, this station and the given
// operation; the rest is the caller's.
Record makeRecord(const QString &operation, Outcome outcome = Outcome::Ok);
// HAC_STATION when set, else the host name.
QString stationName();
QString newId();

// What the records say when no serial was given.
QString noUnitText();
// The unit as shown: the serial, or noUnitText().
QString unitText(const Record &r);
// "2026-12-17T05:43:35.123Z"
QString timeText(qint64 timeMs);
// "0x1A2B", or "" when there is no CRC.
QString crcText(int crc);

// The station tool's JSON form: id, time, station, operator, unit, port,
// firmware, channels, operation, outcome, resultCode, message, durationMs,
// fileKind, fileCode, fileVersion, fileSize, fileCrc, verifyOffset.
QJsonObject toJson(const Record &r);
// Column titles and one line per record, UTF-8 with a byte order mark, lines
// ending in CR LF, fields quoted where needed.
QByteArray toCsv(const QVector<Record> &list);
// Writes toCsv(list) through a temporary file that replaces `path` only when
// whole. False (with a message in `error`) when it could not.
bool saveCsv(const QString &path, const QVector<Record> &list, QString *error);

// Which records a query returns. Empty fields match everything.
struct Filter {
    QString unit;
    QString station;
    QString operation;
    std::optional<Outcome> outcome;
    qint64 fromMs = -1; // inclusive, -1: no lower bound
    qint64 toMs = -1;   // inclusive, -1: no upper bound
    int limit = 0;      // the newest `limit` records (still oldest first); 0: all
};

} // namespace records

Q_DECLARE_METATYPE(records::Record)
