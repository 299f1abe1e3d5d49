/*
 * Turns production records into their text forms and back: outcome names by enum index, the
 * station tool's JSON object and the CSV export. The name table is indexed by the Outcome value,
 * so outcomeName, outcomeFromName and outcomeNames all rely on its order matching the enum.
 * makeRecord fills the fields every record needs (id, time, station, operation, outcome) and
 * leaves the rest to the caller. Negative numbers mean "none" throughout: JSON writes them as
 * null, CSV as empty fields.
 */
#include "record.h"

#include "core/csv.h"
#include "core/param_files.h"

#include <QSysInfo>
#include <QUuid>

namespace records {

namespace {

// Indexed by int(Outcome), so the entries must keep the enum's order; these strings are the stored
// form, and Store's fromRow reads a name it does not find here as no-answer.
const char *const kOutcomeNames[kOutcomeCount] = {"ok",         "device-refused", "no-answer",      "out-of-turn",
                                                  "port-lost",  "file-refused",   "verify-mismatch"};

// Only negatives are "none": -1 gives "" while 0 gives "0", so a result code or verify offset of 0
// stays visible.
QString numberOrEmpty(qint64 n)
{
    return n < 0 ? QString() : QString::number(n);
}

} // namespace

QString outcomeName(Outcome outcome)
{
    // A value outside 0..kOutcomeCount-1, which only a cast can make, gives an empty string
    // instead of reading past the table.
    const int i = int(outcome);
    return i >= 0 && i < kOutcomeCount ? QString::fromLatin1(kOutcomeNames[i]) : QString();
}

std::optional<Outcome> outcomeFromName(const QString &name)
{
    // Exact, case-sensitive match against the table; "OK" or a name with surrounding spaces gives
    // nullopt.
    for (int i = 0; i < kOutcomeCount; ++i) {
        if (name == QLatin1String(kOutcomeNames[i]))
            return Outcome(i);
    }
    return std::nullopt;
}

QStringList outcomeNames()
{
    QStringList names;
    for (const char *n : kOutcomeNames)
        names.append(QString::fromLatin1(n));
    return names;
}

QStringList operationNames()
{
    // Every op:: constant in the header's order; a new operation constant appears in this list
    // only once it is added here.
    return {op::DownloadConfig, op::DownloadMode,  op::DownloadFirmware, op::ReadBackConfig, op::ReadBackMode,
            op::Verify,         op::VersionQuery,  op::WriteWdrc,        op::WriteEq,        op::WriteNr,
            op::WriteNli,       op::WriteConfig,   op::FirstFit,         op::PasswordSet,    op::PasswordObtain,
            op::PasswordChange, op::PasswordClear, op::FlashWrite,       op::FlashErase,     op::FlashCopy,
            op::Summary};
}

bool Record::operator==(const Record &o) const
{
    // Every field is compared, id and time included, so two separately made records of the same
    // operation are never equal.
    return id == o.id && timeMs == o.timeMs && station == o.station && operatorName == o.operatorName
        && unit == o.unit && port == o.port && firmware == o.firmware && channels == o.channels
        && operation == o.operation && outcome == o.outcome && resultCode == o.resultCode && message == o.message
        && durationMs == o.durationMs && fileKind == o.fileKind && fileCode == o.fileCode
        && fileVersion == o.fileVersion && fileSize == o.fileSize && fileCrc == o.fileCrc
        && verifyOffset == o.verifyOffset;
}

QString stationName()
{
    // Trimmed, so a variable holding only spaces counts as unset and the host name is used.
    const QString chosen = qEnvironmentVariable("HAC_STATION").trimmed();
    return chosen.isEmpty() ? QSysInfo::machineHostName() : chosen;
}

QString newId()
{
    // The 36-character hyphenated form, with no surrounding braces.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Record makeRecord(const QString &operation, Outcome outcome)
{
    Record r;
    r.id = newId();
    r.timeMs = QDateTime::currentMSecsSinceEpoch();
    r.station = stationName();
    r.operation = operation;
    r.outcome = outcome;
    return r;
}

QString noUnitText()
{
    return QStringLiteral("(no serial given)");
}

QString unitText(const Record &r)
{
    return r.unit.isEmpty() ? noUnitText() : r.unit;
}

QString timeText(qint64 timeMs)
{
    // Always UTC with a Z suffix and milliseconds, whatever the machine's time zone; e.g. 0 gives
    // "1970-01-01T00:00:00.000Z".
    return QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ"));
}

QString crcText(int crc)
{
    if (crc < 0)
        return QString();
    // Uppercase hex padded to four digits: 0x1A gives "0x001A"; rightJustified does not truncate,
    // so a value above 0xFFFF shows more digits.
    return QStringLiteral("0x") + QString::number(crc, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QJsonObject toJson(const Record &r)
{
    // Negatives become JSON null; other numbers are written as doubles, the only number type
    // QJsonValue holds.
    const auto orNull = [](qint64 n) { return n < 0 ? QJsonValue() : QJsonValue(double(n)); };
    // channels uses 0, not a negative, as "unknown", so it has its own test; unit keeps the empty
    // serial and unitGiven says whether one was given.
    return {{QStringLiteral("id"), r.id},
            {QStringLiteral("time"), timeText(r.timeMs)},
            {QStringLiteral("station"), r.station},
            {QStringLiteral("operator"), r.operatorName},
            {QStringLiteral("unit"), r.unit},
            {QStringLiteral("unitGiven"), !r.unit.isEmpty()},
            {QStringLiteral("port"), r.port},
            {QStringLiteral("firmware"), r.firmware},
            {QStringLiteral("channels"), r.channels > 0 ? QJsonValue(r.channels) : QJsonValue()},
            {QStringLiteral("operation"), r.operation},
            {QStringLiteral("outcome"), outcomeName(r.outcome)},
            {QStringLiteral("resultCode"), orNull(r.resultCode)},
            {QStringLiteral("message"), r.message},
            {QStringLiteral("durationMs"), double(r.durationMs)},
            {QStringLiteral("fileKind"), r.fileKind},
            {QStringLiteral("fileCode"), r.fileCode},
            {QStringLiteral("fileVersion"), r.fileVersion},
            {QStringLiteral("fileSize"), orNull(r.fileSize)},
            {QStringLiteral("fileCrc"), r.fileCrc < 0 ? QJsonValue() : QJsonValue(crcText(r.fileCrc))},
            {QStringLiteral("verifyOffset"), orNull(r.verifyOffset)}};
}

QByteArray toCsv(const QVector<Record> &list)
{
    QString csv;
    // Each field is quoted as needed by csv::field before joining, and every line, the title line
    // included, ends in CR LF.
    const auto line = [&csv](const QStringList &fields) {
        QStringList quoted;
        for (const QString &f : fields)
            quoted.append(csv::field(f));
        csv += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    line({QStringLiteral("id"), QStringLiteral("time"), QStringLiteral("station"), QStringLiteral("operator"),
          QStringLiteral("unit"), QStringLiteral("port"), QStringLiteral("firmware"), QStringLiteral("channels"),
          QStringLiteral("operation"), QStringLiteral("outcome"), QStringLiteral("resultCode"),
          QStringLiteral("message"), QStringLiteral("durationMs"), QStringLiteral("fileKind"),
          QStringLiteral("fileCode"), QStringLiteral("fileVersion"), QStringLiteral("fileSize"),
          QStringLiteral("fileCrc"), QStringLiteral("verifyOffset")});
    for (const Record &r : list) {
        // Same column order as the title line; unlike the JSON, the unit column shows noUnitText()
        // for an empty serial.
        line({r.id, timeText(r.timeMs), r.station, r.operatorName, unitText(r), r.port, r.firmware,
              r.channels > 0 ? QString::number(r.channels) : QString(), r.operation, outcomeName(r.outcome),
              numberOrEmpty(r.resultCode), r.message, QString::number(r.durationMs), r.fileKind, r.fileCode,
              r.fileVersion, numberOrEmpty(r.fileSize), crcText(r.fileCrc), numberOrEmpty(r.verifyOffset)});
    }
    // With a byte order mark, so that spreadsheet programs read Chinese
    // messages as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + csv.toUtf8();
}

bool saveCsv(const QString &path, const QVector<Record> &list, QString *error)
{
    // `error` is written only on failure and only when a pointer is given; on success it is left
    // as it was.
    if (pfile::saveWholeFile(path, toCsv(list)))
        return true;
    if (error)
        *error = pfile::writeFailedMessage(path);
    return false;
}

} // namespace records
