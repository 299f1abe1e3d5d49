/*
 * Turns a finished device command into production records, writes them to the target named by the
 * environment, and serves the `records` command that reads them back. recordsOfRun reads the
 * failure class and the JSON fields that Station put in the Report, and builds one record per
 * operation: a version query, a read-back, or a download with an optional verify that takes the
 * time the download left over. RunRecorder makes its writer at construction unless the target is
 * off or wrong, and write() hands the records over and waits a bounded time. listRecords checks
 * the query into a Filter, opens the Store, and prints CSV, text lines with per-outcome counts, or
 * JSON fields.
 */
#include "recording.h"

#include "core/file_header.h"
#include "core/firmware.h"
#include "core/regular_file.h"
#include "records/store.h"
#include "records/target.h"
#include "records/writer.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <cstdio>

namespace cli {

using records::Outcome;
using records::Record;

namespace {

// How long the tool waits at its end for its records to be stored or
// spooled.
constexpr int kRecordsFlushMs = 15000;

// A record's file kind label. A mode file carries its number, so mode 2 gives "mode 2". An unknown
// kind gives an empty string, and listRecords then prints no file facts for the record.
QString fileKindOf(int kind, int mode)
{
    switch (kind) {
    case filehead::KindFirmware: return QStringLiteral("firmware");
    case filehead::KindConfig: return QStringLiteral("config");
    case filehead::KindMode: return QStringLiteral("mode %1").arg(mode);
    }
    return QString();
}

// Code, version, size and body CRC of the file as it is on disk. Read as
// the transfer reads it: a FIFO or a device node named as the file must not
// hang the record after the command has refused it.
void fileFacts(Record &r, const QString &path)
{
    if (path.isEmpty())
        return;
    // The read is capped at the largest package size. When it fails, the record keeps no file
    // facts at all.
    const regfile::Read file = regfile::read(path, fw::kMaxPackageFileSize);
    if (!file.ok())
        return;
    const QByteArray header = file.bytes.left(filehead::kHeaderSize);
    // The size is set before the length check, so a file shorter than a header still records its
    // size but no code, version or CRC.
    r.fileSize = file.bytes.size();
    if (header.size() < filehead::kHeaderSize)
        return;
    r.fileCode = filehead::code(header);
    r.fileVersion = filehead::version(header);
    r.fileCrc = filehead::bodyCrc(header);
}

// Flushed at once, so the message is not held back behind output that comes later.
void say(const QString &text)
{
    std::fputs(QStringLiteral("hearing-aid-cli: records: %1\n").arg(text).toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// "2026-12-17" or "2026-12-17T08:30[:00]" in local time, or with "Z" or an
// offset; a bare date ends at its last millisecond when it is an upper bound.
qint64 parseWhen(const QString &text, bool endOfDay, bool *ok)
{
    *ok = true;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // The length check lets only a bare date take this branch; a date that carries a time falls
    // through to the date-and-time parse below.
    if (date.isValid() && text.size() == 10) {
        const QDateTime start = date.startOfDay();
        // addDays keeps local midnight, so an upper bound is the next local midnight less 1 ms,
        // even on a day with a clock change. A lower bound is this day's local midnight.
        return endOfDay ? start.addDays(1).toMSecsSinceEpoch() - 1 : start.toMSecsSinceEpoch();
    }
    // Anything else must parse as an ISO date and time, with or without milliseconds. Without a
    // zone it is taken as local time.
    const QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (when.isValid())
        return when.toMSecsSinceEpoch();
    *ok = false;
    // Callers look at `ok`, not at this value.
    return -1;
}

} // namespace

// Usage and Interrupted also record as no answer, because the record outcomes have no class of
// their own for them.
Outcome outcomeOf(Exit code)
{
    switch (code) {
    case Ok: return Outcome::Ok;
    case FileRefused: return Outcome::FileRefused;
    case DeviceRefused: return Outcome::DeviceRefused;
    case VerifyMismatch: return Outcome::VerifyMismatch;
    case Usage:
    case NoAnswer:
    case Interrupted: break;
    }
    // The station tool's exit codes put a lost port and an answer out of
    // turn under "no answer" as well.
    return Outcome::NoAnswer;
}

// The field names read here ("files", "deviceChannels", "seconds", "updatedFile") are the ones
// Station's versions and download insert.
QVector<Record> recordsOfRun(const RunCommand &command, const RunIdentity &who, const Report &report,
                             qint64 startMs, qint64 durationMs)
{
    const QJsonObject &f = report.fieldsView();
    const Exit failed = report.failed();
    // Every record of the run shares its start time, identity, device duration and channel count.
    // The count is 0 when "deviceChannels" is absent, as it is for anything but a mode download.
    // Only a failed outcome carries the report's first failure message.
    const auto base = [&](const QString &operation, Outcome outcome) {
        Record r = records::makeRecord(operation, outcome);
        r.timeMs = startMs;
        r.unit = who.unit;
        r.operatorName = who.operatorName;
        r.port = who.port;
        r.durationMs = durationMs;
        r.channels = f.value(QStringLiteral("deviceChannels")).toInt();
        if (outcome != Outcome::Ok)
            r.message = report.message();
        return r;
    };

    // The firmware version comes from the firmware entry, whether or not that file is present.
    // Each present file adds "label code version" to the held list.
    if (command.command == QLatin1String("versions")) {
        Record r = base(records::op::VersionQuery, outcomeOf(failed));
        QStringList held;
        for (const QJsonValue &v : f.value(QStringLiteral("files")).toArray()) {
            const QJsonObject file = v.toObject();
            const QString kind = file.value(QStringLiteral("kind")).toString();
            if (kind == QLatin1String("firmware"))
                r.firmware = file.value(QStringLiteral("version")).toString();
            if (file.value(QStringLiteral("present")).toBool()) {
                const QString label = kind == QLatin1String("mode")
                    ? QStringLiteral("mode %1").arg(file.value(QStringLiteral("mode")).toInt())
                    : kind;
                held.append(QStringLiteral("%1 %2 %3").arg(label, file.value(QStringLiteral("code")).toString(),
                                                           file.value(QStringLiteral("version")).toString()));
            }
        }
        // On success the message lists the held files joined by "; ". On failure it keeps the
        // failure message from base.
        if (failed == Ok)
            r.message = held.join(QStringLiteral("; "));
        return {r};
    }

    // Picks the mode operation name both for a read-back and for a download.
    const bool mode = command.kind == filehead::KindMode;
    if (command.command == QLatin1String("read-back")) {
        Record r = base(mode ? records::op::ReadBackMode : records::op::ReadBackConfig, outcomeOf(failed));
        r.fileKind = fileKindOf(command.kind, command.mode);
        // File facts are read only after a successful read-back, when command.file is the file
        // that was written.
        if (failed == Ok)
            fileFacts(r, command.file);
        return {r};
    }

    // A download, and its verify when asked for. The download's own part
    // went through when the report has its time.
    const QString operation = mode                                       ? records::op::DownloadMode
                              : command.kind == filehead::KindFirmware ? records::op::DownloadFirmware
                                                                         : records::op::DownloadConfig;
    // Station inserts "seconds" only after the download itself succeeded. Its presence therefore
    // marks the download as Ok even when the verify after it failed.
    const bool downloaded = f.contains(QStringLiteral("seconds"));
    // The value is truncated to whole ms, so 2.3456 s gives 2345 ms. Without it, the download
    // spans the whole device time.
    const qint64 downloadMs = downloaded ? qint64(f.value(QStringLiteral("seconds")).toDouble() * 1000) : durationMs;
    Record d = base(operation, downloaded ? Outcome::Ok : outcomeOf(failed));
    d.fileKind = fileKindOf(command.kind, command.mode);
    const QString updated = f.value(QStringLiteral("updatedFile")).toString();
    // When the mode file was rewritten for 32 channels, the facts describe the rewritten file,
    // which is the one that was sent.
    fileFacts(d, updated.isEmpty() ? command.file : updated);
    d.durationMs = downloadMs;
    // base gave a failed run its failure message. When only the verify failed, the successful
    // download must not carry that message.
    if (downloaded)
        d.message.clear();
    // There is a verify record only when one was asked for and the download went through.
    if (!command.verify || !downloaded)
        return {d};
    Record v = base(records::op::Verify, outcomeOf(failed));
    // The verify starts where the download ended and takes the rest of the run. A 10000 ms run
    // with a 7500 ms download gives a verify at start+7500 lasting 2500 ms. When the download's
    // own time exceeds the run's, the verify gets 0 rather than a negative span.
    v.timeMs = startMs + downloadMs;
    v.durationMs = qMax<qint64>(0, durationMs - downloadMs);
    // The verify checks the same file, so it copies the download's file facts.
    v.fileKind = d.fileKind;
    v.fileCode = d.fileCode;
    v.fileVersion = d.fileVersion;
    v.fileSize = d.fileSize;
    v.fileCrc = d.fileCrc;
    return {d, v};
}

// A wrong target is reported and leaves no writer, as does an off target. write() then does
// nothing, and the command still runs.
RunRecorder::RunRecorder()
{
    QString error;
    const std::optional<records::Target> target = records::targetFromEnvironment(&error);
    if (!target) {
        say(error);
        return;
    }
    if (target->kind == records::Target::Off)
        return;
    m_writer = std::make_unique<records::Writer>(records::Writer::Options{*target, QString(), 5000});
    // The writer's problems go to standard error and never change the exit code.
    QObject::connect(m_writer.get(), &records::Writer::problem, [](const QString &m) { say(m); });
}

RunRecorder::~RunRecorder() = default;

void RunRecorder::write(const QVector<Record> &list)
{
    // Without a writer or records, it returns at once without waiting.
    if (!m_writer || list.isEmpty())
        return;
    for (const Record &r : list)
        m_writer->write(r);
    // Waits at most kRecordsFlushMs. A timeout is only reported.
    if (!m_writer->flush(kRecordsFlushMs))
        say(QStringLiteral("not every record was stored within %1 s").arg(kRecordsFlushMs / 1000));
    // The writer's reports arrive through this thread's event queue.
    QCoreApplication::processEvents();
}

// Fills the filter option by option and stops at the first bad one. The options before it are
// already set in the filter. The message names the option and what it accepts.
QString checkQuery(const RecordsQuery &q, records::Filter *filter)
{
    filter->unit = q.unit;
    filter->station = q.station;
    bool ok = true;
    if (!q.since.isEmpty()) {
        // --since takes a bare date from the day's start, --until takes it to the day's last
        // millisecond.
        filter->fromMs = parseWhen(q.since, false, &ok);
        if (!ok)
            return QStringLiteral("--since \"%1\" is not a date (2026-12-17 or 2026-12-17T08:30)").arg(q.since);
    }
    if (!q.until.isEmpty()) {
        filter->toMs = parseWhen(q.until, true, &ok);
        if (!ok)
            return QStringLiteral("--until \"%1\" is not a date (2026-12-17 or 2026-12-17T08:30)").arg(q.until);
    }
    if (!q.outcome.isEmpty()) {
        filter->outcome = records::outcomeFromName(q.outcome);
        if (!filter->outcome)
            return QStringLiteral("--outcome \"%1\" is none of %2")
                .arg(q.outcome, records::outcomeNames().join(QStringLiteral(", ")));
    }
    if (!q.operation.isEmpty()) {
        if (!records::operationNames().contains(q.operation))
            return QStringLiteral("--operation \"%1\" is none of %2")
                .arg(q.operation, records::operationNames().join(QStringLiteral(", ")));
        filter->operation = q.operation;
    }
    if (!q.limit.isEmpty()) {
        // "0", "-3" and "abc" are all refused.
        filter->limit = q.limit.toInt(&ok);
        if (!ok || filter->limit <= 0)
            return QStringLiteral("--limit takes a number of records above 0");
    }
    return QString();
}

// A bad query, a wrong target or an off target is a usage failure. A store that does not open, or
// a select or count that fails, is a no-answer failure with the store's error.
Exit listRecords(Report &report, const RecordsQuery &q)
{
    records::Filter filter;
    if (const QString wrong = checkQuery(q, &filter); !wrong.isEmpty())
        return report.fail(Usage, wrong);
    QString error;
    const std::optional<records::Target> target = records::targetFromEnvironment(&error);
    if (!target)
        return report.fail(Usage, error);
    if (target->kind == records::Target::Off)
        return report.fail(Usage, QStringLiteral("records are off (%1=off)").arg(QLatin1String(records::kRecordsVariable)));
    records::Store store(*target);
    if (!store.open())
        return report.fail(NoAnswer, store.error());
    bool ok = false;
    const QVector<Record> found = store.select(filter, &ok);
    // Counts are fetched only when the select worked. `ok` is shared, so either query failing ends
    // in the same failure.
    const QMap<QString, int> counts = ok ? store.countByOutcome(filter, &ok) : QMap<QString, int>();
    if (!ok)
        return report.fail(NoAnswer, store.error());

    if (q.csv) {
        // The CSV goes straight to standard output past the Report. With --csv there are no text
        // lines, counts or JSON fields, even in JSON mode.
        const QByteArray csv = records::toCsv(found).mid(3); // no byte order mark in a pipe
        std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
        std::fflush(stdout);
        return Ok;
    }
    QJsonArray list;
    // Each record goes into the JSON list and also into a text line. Report::line prints the line
    // only in text mode.
    for (const Record &r : found) {
        list.append(records::toJson(r));
        QString line = QStringLiteral("%1  %2  %3  %4  %5")
                           .arg(records::timeText(r.timeMs), r.station, records::unitText(r), r.operation,
                                records::outcomeName(r.outcome));
        if (!r.fileKind.isEmpty())
            line += QStringLiteral("  %1 %2 %3").arg(r.fileKind, r.fileCode, r.fileVersion);
        if (!r.message.isEmpty())
            line += QStringLiteral("  %1").arg(r.message);
        report.line(line);
    }
    QJsonObject perOutcome;
    QStringList countText;
    // Outcomes follow the order of outcomeNames. The JSON holds every outcome, zeros included,
    // while the text names only the non-zero ones.
    for (const QString &name : records::outcomeNames()) {
        perOutcome.insert(name, counts.value(name));
        if (counts.value(name) > 0)
            countText.append(QStringLiteral("%1 %2").arg(name).arg(counts.value(name)));
    }
    // With no non-zero count the line is just "N records", with no colon.
    report.line(QStringLiteral("%1 records%2%3")
                    .arg(found.size())
                    .arg(countText.isEmpty() ? QString() : QStringLiteral(": "), countText.join(QStringLiteral(", "))));
    report.fields().insert(QStringLiteral("records"), list);
    report.fields().insert(QStringLiteral("counts"), perOutcome);
    report.fields().insert(QStringLiteral("database"), target->describe());
    return Ok;
}

} // namespace cli
