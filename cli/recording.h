#pragma once

#include "cli/report.h"
#include "records/record.h"

#include <QString>
#include <QVector>

#include <memory>

namespace records {
class Writer;
}

// The station tool's production records: what a device command did, as the
// records of the window name it, and the `records` command that reads them.
namespace cli {

// Who and what a run is about (--unit, --operator, --port).
struct RunIdentity {
    QString unit;
    QString operatorName;
    QString port;
};

// What a device command is, as far as its records need it.
struct RunCommand {
    QString command;  // "versions", "download", "read-back"
    int kind = 0;     // filehead::Kind... of the file
    int mode = 0;
    QString file;     // the file downloaded (or read back into)
    bool verify = false;
};

// The outcome name of a failure class.
records::Outcome outcomeOf(Exit code);

// The records of one finished run: one per operation (a download with
// --verify gives the download's and the verify's), each with the run's
// identity and the file's header facts. `startMs` is when the run began,
// `durationMs` how long the device part took.
QVector<records::Record> recordsOfRun(const RunCommand &command, const RunIdentity &who, const Report &report,
                                      qint64 startMs, qint64 durationMs);

// Writes a run's records to HAC_RECORDS's target (spooling when the server
// is away). Made before the device command, it connects and checks the
// schema meanwhile on its own thread, so that at the end the records cost
// only their inserts. Trouble is said on standard error and changes no exit
// code.
class RunRecorder
{
public:
    RunRecorder();
    ~RunRecorder();
    // Writes and waits until the records are stored or spooled.
    void write(const QVector<records::Record> &list);

private:
    std::unique_ptr<records::Writer> m_writer;
};

struct RecordsQuery {
    QString unit;
    QString since; // a date or date and time, local unless it says otherwise
    QString until;
    QString station;
    QString operation;
    QString outcome;
    QString limit;
    bool csv = false;
};

// Empty when the query's words are right, else what is wrong.
QString checkQuery(const RecordsQuery &q, records::Filter *filter);

// The `records` command.
Exit listRecords(Report &report, const RecordsQuery &q);

} // namespace cli
