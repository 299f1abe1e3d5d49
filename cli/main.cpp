// hearing-aid-cli: the station tool. One run per unit and port: it reads the
// versions the device holds, downloads or reads back parameter files and
// firmware packages, builds OTA images and shows file headers, with the
// console's own checks and messages, and says how it went in its exit code.

#include "core/stop_signals.h"
#include "cli/files.h"
#include "cli/fit.h"
#include "cli/recording.h"
#include "cli/report.h"
#include "cli/station.h"

#include "core/file_header.h"
#include "core/filekinds.h"
#include "link/resulttexts.h"
#include "records/target.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>

using namespace cli;

namespace {

// Printed as it stands on --help. The options, checks and codes it describes live in kAllowed,
// checkArgs and the command code, so a change there needs a matching change here.
const char *const kHelp = R"(Usage: hearing-aid-cli [--json] [--port PATH] [--unit SN] [--operator NAME] COMMAND ...

Station tool for the hearing aid: the service console's checks and messages
on a command line, without a window. Run it once per unit and port.

Commands:
  --port PATH versions
        The firmware, configuration and mode files the device holds: code,
        version and download time of each (as many modes as it has sets).
  --port PATH download --config FILE
  --port PATH download --mode N FILE
  --port PATH download --firmware FILE
        Download a configuration file, the file of mode N (1-4), or a
        firmware production package. The file is checked first as in the
        console; a firmware image without a header is refused (make the
        production package in the console). A mode file is checked against
        the device's channel count; one that does not state its count, for a
        32-channel device, is refused unless --update-channel-count OUT,
        which writes the file for 32 channels to OUT and downloads that.
        --verify  reads the configuration or mode file back afterwards and
                  compares header and body byte for byte.
  --port PATH read-back --config OUT
  --port PATH read-back --mode N OUT
        Read the device's file into OUT. OUT is written only when the file
        came whole and matches its header's CRC.
  build-ota --firmware FILE --config FILE --mode FILE [--mode FILE]... OUT
        Build the OTA image from the fixed images in OTAData beside the
        program, the firmware package, one to four mode files (--mode once
        per mode, in order) and the configuration file.
  inspect FILE
        The header of a parameter file or firmware package, or the headers
        inside an OTA image. A body that does not match its CRC fails (3).
  fit --audiogram FILE [--ear left|right] [--rule nal-rp|half-gain]
      [--cr X] [--ct LEVEL] [--channels N] [--mode-out OUT --template MODEFILE]
        A first fit: the WDRC values per channel that give the rule's
        insertion gain for 65 dB SPL speech, with the targets and the gains
        predicted for 50, 65 and 80 dB SPL speech. The audiogram file is JSON:
        {"right": {"250": 20, ...}, "left": {...}, "ucl": {"right": {...}}},
        dB HL per frequency (250 ... 8000 Hz), null for no response.
        --ear     the ear to fit (default: right when the file has it)
        --rule    NAL-RP (default) or half-gain
        --cr      compression ratio 1.0 ... 4.0 (default 2.0)
        --ct      overall speech level where compression starts, dB SPL
                  (default 45)
        --channels  4, 8, 9, 12, 16, 24 or 32 (default: the template's,
                  else 16); the bands come from JsonFile beside the program
        --mode-out OUT --template MODEFILE
                  write OUT: the template mode file with the fit in its
                  WDRC block (times, NR, NLI, EQ, code and version kept).
        MPO comes from the UCL where the file has one, else from the
        template's row (else 100). A channel whose target a value range
        makes unreachable is marked (JSON "clamped": true).
  records [--unit SN] [--since DATE] [--until DATE] [--station NAME]
          [--operation OP] [--outcome OUTCOME] [--limit N] [--json|--csv]
        The production records, oldest first, and how many ended in each
        outcome. DATE: 2026-12-17 or 2026-12-17T08:30 in local time (or
        with Z or an offset); --limit N shows the newest N. --json puts them
        in "records" (id, time, station, operator, unit, port, operation,
        fileKind, fileCode, fileVersion, fileCrc, outcome, message,
        durationMs, ...) and "counts"; --csv prints them as CSV.
        OUTCOME: ok, device-refused, no-answer, out-of-turn, port-lost,
        file-refused, verify-mismatch. A database that cannot be reached
        fails with 5.

Options:
  --json       One JSON object on standard output instead of text lines:
               "command", "ok", "exitCode", "error" {"class", "message"}
               on failure, and the command's own fields.
  --unit SN    The unit's serial, kept in its records ("no serial given"
               when left out).
  --operator NAME
               Who works at the station, kept in the records.
  --help       This text.   --version   The version.

Records: every versions, download (and its verify) and read-back leaves a
record: time, station (host name, or HAC_STATION), operator, unit, port,
operation, outcome, message, duration, and the file's kind, code, version,
size and CRC. They go to an SQLite file in ~/.local/share/hearing-aid-console/
unless HAC_RECORDS says otherwise: postgresql://USER@HOST:PORT/DATABASE (a
line's server; records it cannot take wait in a local spool and are sent
when it answers again), sqlite:PATH, or off.

Progress goes to standard error when it is a terminal; failures always do.

Exit codes:
  0  success
  2  usage: the command line is wrong
  3  file refused: a file fails the checks (missing, empty, no header, wrong
     kind, tampered, channel count) or cannot be written
  4  device refused: the device answered with a result code other than 0,
     or holds no such file, or sent back one that is incomplete or fails
     its CRC (read-back)
  5  no answer: the port does not open, or the device did not answer within
     3 s, answered out of turn, or the port went away
  6  verify mismatch: what was read back after a download differs from what
     was downloaded, or could not be read back whole
  7  interrupted: SIGINT (Ctrl+C) or SIGTERM ended the command before it
     finished; what the device holds is then unknown
)";

// Everything taken from the command line. main fills it before checkArgs runs, and the command
// functions read it afterwards.
struct Args {
    // The first positional word, empty when there was none.
    QString command;
    // The positional arguments after the command word.
    QStringList positional;
    QString port;
    bool json = false;
    bool verify = false;
    QString config;
    // Every --mode value in order: a single mode number for download and read-back, one to four
    // file paths for build-ota.
    QStringList modes;
    QString firmware;
    // The OUT path of --update-channel-count, empty when it is not given.
    QString updateChannelCount;
    FitArgs fit;
    RunIdentity who;
    // The filters for records; main copies its unit from who.
    RecordsQuery query;
    QStringList given; // the options on the command line, by name

    // Tells whether an option was given at all, not its value, so --config with an empty value
    // still counts.
    bool has(const QString &option) const { return given.contains(option); }
};

// What may go with each command, beyond --json.
const QMap<QString, QStringList> kAllowed = {
    {QStringLiteral("versions"), {QStringLiteral("port")}},
    {QStringLiteral("download"),
     {QStringLiteral("port"), QStringLiteral("config"), QStringLiteral("mode"), QStringLiteral("firmware"),
      QStringLiteral("verify"), QStringLiteral("update-channel-count")}},
    {QStringLiteral("read-back"), {QStringLiteral("port"), QStringLiteral("config"), QStringLiteral("mode")}},
    {QStringLiteral("build-ota"), {QStringLiteral("firmware"), QStringLiteral("config"), QStringLiteral("mode")}},
    {QStringLiteral("inspect"), {}},
    {QStringLiteral("fit"),
     {QStringLiteral("audiogram"), QStringLiteral("ear"), QStringLiteral("rule"), QStringLiteral("cr"),
      QStringLiteral("ct"), QStringLiteral("channels"), QStringLiteral("mode-out"), QStringLiteral("template")}},
    {QStringLiteral("records"),
     {QStringLiteral("since"), QStringLiteral("until"), QStringLiteral("station"), QStringLiteral("operation"),
      QStringLiteral("outcome"), QStringLiteral("limit"), QStringLiteral("csv")}},
};
// What goes with every command: the output form and who the run is about.
const QStringList kGlobal = {QStringLiteral("json"), QStringLiteral("unit"), QStringLiteral("operator")};

// The mode number of --mode N, 0 when it is not 1 ... 4.
int modeNumber(const Args &a)
{
    // Two or more --mode values also give 0, which checkArgs refuses for the device commands.
    if (a.modes.size() != 1)
        return 0;
    bool ok = false;
    const int n = a.modes.first().toInt(&ok);
    // For example, "3" gives 3, while "5" and "x" give 0.
    return ok && n >= 1 && n <= 4 ? n : 0;
}

// Empty when the arguments fit the command, else what is wrong.
QString checkArgs(const Args &a)
{
    // The checks run in a fixed order and the first failure is returned, so an unknown command is
    // named before any misplaced option.
    if (a.command.isEmpty())
        return QStringLiteral("no command given (see --help)");
    if (!kAllowed.contains(a.command))
        return QStringLiteral("unknown command \"%1\" (see --help)").arg(a.command);
    const QStringList allowed = kAllowed.value(a.command);
    // Any option that is neither global nor listed for the command is refused, e.g. --verify with
    // read-back.
    for (const QString &o : a.given) {
        if (!kGlobal.contains(o) && !allowed.contains(o))
            return QStringLiteral("--%1 does not go with %2").arg(o, a.command);
    }
    // Every command whose list has port talks to the device and needs a port value.
    if (allowed.contains(QStringLiteral("port")) && a.port.isEmpty())
        return QStringLiteral("%1 needs --port PATH").arg(a.command);
    // Counts how many of the three file options were given, since download and read-back need
    // exactly one.
    const int files = int(a.has(QStringLiteral("config"))) + int(a.has(QStringLiteral("mode")))
                      + int(a.has(QStringLiteral("firmware")));

    if (a.command == QLatin1String("versions")) {
        if (!a.positional.isEmpty())
            return QStringLiteral("versions takes no arguments");
    } else if (a.command == QLatin1String("download") || a.command == QLatin1String("read-back")) {
        if (files != 1)
            return QStringLiteral("%1 needs one of --config, --mode N%2")
                .arg(a.command, a.command == QLatin1String("download") ? QStringLiteral(", --firmware") : QString());
        if (a.has(QStringLiteral("mode"))) {
            if (modeNumber(a) == 0)
                return QStringLiteral("--mode takes a mode number from 1 to 4");
            // For a mode the file is positional because --mode carries the number, whereas
            // --config and --firmware take their file as the option's value.
            if (a.positional.size() != 1)
                return QStringLiteral("%1 --mode N takes one file").arg(a.command);
        } else if (!a.positional.isEmpty()) {
            return QStringLiteral("unexpected argument \"%1\"").arg(a.positional.first());
        }
        if (a.verify && a.has(QStringLiteral("firmware")))
            return QStringLiteral("--verify: firmware cannot be read back");
        if (a.has(QStringLiteral("update-channel-count")) && !a.has(QStringLiteral("mode")))
            return QStringLiteral("--update-channel-count goes with --mode only");
    } else if (a.command == QLatin1String("build-ota")) {
        // Unlike the device commands, build-ota needs both --firmware and --config, plus the
        // modes.
        if (a.firmware.isEmpty() || a.config.isEmpty())
            return QStringLiteral("build-ota needs --firmware FILE and --config FILE");
        // An image without a mode is refused by inspect and by the
        // console's preview alike, as the console's mode count starts at 1.
        if (a.modes.isEmpty())
            return QStringLiteral("build-ota needs at least one --mode FILE");
        if (a.modes.size() > 4)
            return QStringLiteral("build-ota takes at most four --mode files");
        // The single positional argument is the output path.
        if (a.positional.size() != 1)
            return QStringLiteral("build-ota takes one output file (--mode once per mode file)");
    } else if (a.command == QLatin1String("inspect")) {
        if (a.positional.size() != 1)
            return QStringLiteral("inspect takes one file");
    } else if (a.command == QLatin1String("fit")) {
        if (!a.positional.isEmpty())
            return QStringLiteral("unexpected argument \"%1\"").arg(a.positional.first());
        // fit returns its own check's verdict here. Its option list has no port, so it would skip
        // the records target check anyway.
        return checkFitArgs(a.fit);
    } else if (a.command == QLatin1String("records")) {
        if (!a.positional.isEmpty())
            return QStringLiteral("unexpected argument \"%1\"").arg(a.positional.first());
        // Both flags choose the output form, so only one may be set.
        if (a.json && a.query.csv)
            return QStringLiteral("--json and --csv do not go together");
    }
    // Where the records of a device command go must be right before the
    // device is touched.
    if (allowed.contains(QStringLiteral("port"))) {
        QString wrong;
        // wrong receives the reason when the records setting in the environment cannot be used,
        // and it is reported as a usage error.
        if (!records::targetFromEnvironment(&wrong))
            return wrong;
    }
    return QString();
}

// Opens the port, then runs the one device command. If the open fails, the code the Report already
// holds is returned.
int runDeviceCommand(const Args &a, Report &report, const Target &target)
{
    Station station(report);
    if (station.open(a.port) != Ok)
        return report.failed();
    // After versions and download, only read-back is left among the device commands checkArgs lets
    // through.
    if (a.command == QLatin1String("versions"))
        return station.versions();
    if (a.command == QLatin1String("download")) {
        // The file to download is the positional argument for a mode, else the value of --firmware
        // or --config.
        const QString file = target.kind == filehead::KindMode       ? a.positional.first()
                             : target.kind == filehead::KindFirmware ? a.firmware
                                                                     : a.config;
        return station.download(target, file, {a.verify, a.updateChannelCount});
    }
    // For read-back, OUT is the positional argument for a mode, else the value of --config.
    const QString out = target.kind == filehead::KindMode ? a.positional.first() : a.config;
    return station.readBack(target, out);
}

// The file-only commands and records run directly and leave no run record. Only the device
// commands below are recorded.
int runCommand(const Args &a, Report &report)
{
    if (a.command == QLatin1String("build-ota"))
        return buildOta(report, a.firmware, a.config, a.modes, a.positional.first());
    if (a.command == QLatin1String("inspect"))
        return inspect(report, a.positional.first());
    if (a.command == QLatin1String("records"))
        return listRecords(report, a.query);
    if (a.command == QLatin1String("fit"))
        return runFit(report, a.fit);

    // The target kind follows the file option given. versions, which has none, falls through to
    // the config kind.
    Target target;
    if (a.has(QStringLiteral("mode"))) {
        target.kind = filehead::KindMode;
        target.mode = modeNumber(a);
    } else if (a.has(QStringLiteral("firmware"))) {
        target.kind = filehead::KindFirmware;
    } else {
        target.kind = filehead::KindConfig;
    }
    RunRecorder recorder;
    // The wall-clock start goes into the record, while the monotonic QElapsedTimer gives the
    // duration, so a clock change during the run does not distort it.
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    QElapsedTimer clock;
    clock.start();
    // The record is written after the command returns, whatever the outcome, from what the Report
    // collected during the run.
    const int rc = runDeviceCommand(a, report, target);
    RunCommand what;
    what.command = a.command;
    what.kind = target.kind;
    what.mode = target.mode;
    // The same choice of file that runDeviceCommand made, so the record names the file that was
    // used.
    what.file = target.kind == filehead::KindMode       ? a.positional.value(0)
                : target.kind == filehead::KindFirmware ? a.firmware
                                                        : a.config;
    what.verify = a.verify;
    recorder.write(recordsOfRun(what, a.who, report, startMs, clock.elapsed()));
    return rc;
}

} // namespace

// Sets up the application, parses and checks the command line, arms the stop signals, then runs
// the command. The exit code always comes from report.finish().
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hearing-aid-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HAC_VERSION));
    // The session's own log lines are for the console's log files; here
    // standard error carries only progress and failures.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    // The result-code and file-kind name tables are filled before any command runs, because
    // messages such as inspect's tampered-file text look names up in them.
    fillResultTexts();
    fillFileKindNames();

    // Options are declared without descriptions, since --help prints kHelp rather than the
    // parser's own text.
    QCommandLineParser parser;
    const QCommandLineOption help(QStringLiteral("help"));
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption verify(QStringLiteral("verify"));
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption config(QStringLiteral("config"), QString(), QStringLiteral("FILE"));
    // --mode takes a number for the device commands and a path for build-ota, so its value name
    // shows both.
    const QCommandLineOption mode(QStringLiteral("mode"), QString(), QStringLiteral("N|FILE"));
    const QCommandLineOption firmware(QStringLiteral("firmware"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption update(QStringLiteral("update-channel-count"), QString(), QStringLiteral("OUT"));
    const QCommandLineOption audiogram(QStringLiteral("audiogram"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption ear(QStringLiteral("ear"), QString(), QStringLiteral("EAR"));
    const QCommandLineOption rule(QStringLiteral("rule"), QString(), QStringLiteral("RULE"));
    const QCommandLineOption cr(QStringLiteral("cr"), QString(), QStringLiteral("X"));
    const QCommandLineOption ct(QStringLiteral("ct"), QString(), QStringLiteral("LEVEL"));
    const QCommandLineOption channels(QStringLiteral("channels"), QString(), QStringLiteral("N"));
    const QCommandLineOption modeOut(QStringLiteral("mode-out"), QString(), QStringLiteral("OUT"));
    const QCommandLineOption modeTemplate(QStringLiteral("template"), QString(), QStringLiteral("MODEFILE"));
    const QCommandLineOption unit(QStringLiteral("unit"), QString(), QStringLiteral("SN"));
    const QCommandLineOption operatorName(QStringLiteral("operator"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption since(QStringLiteral("since"), QString(), QStringLiteral("DATE"));
    const QCommandLineOption until(QStringLiteral("until"), QString(), QStringLiteral("DATE"));
    const QCommandLineOption station(QStringLiteral("station"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption operation(QStringLiteral("operation"), QString(), QStringLiteral("OP"));
    const QCommandLineOption outcome(QStringLiteral("outcome"), QString(), QStringLiteral("OUTCOME"));
    const QCommandLineOption limit(QStringLiteral("limit"), QString(), QStringLiteral("N"));
    const QCommandLineOption csv(QStringLiteral("csv"));
    parser.addOptions({help, version, json, verify, port, config, mode, firmware, update, audiogram, ear, rule, cr, ct,
                       channels, modeOut, modeTemplate, unit, operatorName, since, until, station, operation, outcome,
                       limit, csv});

    // parse rather than process, so a bad command line is reported through the Report, in JSON
    // when --json is set, instead of the parser exiting by itself.
    const bool parsed = parser.parse(QCoreApplication::arguments());
    // --help and --version are answered only after a clean parse, and before any command check, so
    // they work without a command.
    if (parsed && parser.isSet(help)) {
        std::fputs(kHelp, stdout);
        return Ok;
    }
    if (parsed && parser.isSet(version)) {
        std::printf("hearing-aid-cli %s\n", HAC_VERSION);
        return Ok;
    }

    Args a;
    a.positional = parser.positionalArguments();
    // The first positional word becomes the command, and the rest stay as its arguments.
    if (!a.positional.isEmpty())
        a.command = a.positional.takeFirst();
    a.json = parser.isSet(json);
    // The Report is made before the parse result is checked, so even a parse error comes out in
    // the chosen form and with the usage code.
    Report report(a.command, a.json);
    if (!parsed) {
        report.fail(Usage, parser.errorText() + QStringLiteral(" (see --help)"));
        return report.finish();
    }

    a.verify = parser.isSet(verify);
    a.port = parser.value(port);
    a.config = parser.value(config);
    a.modes = parser.values(mode);
    a.firmware = parser.value(firmware);
    a.updateChannelCount = parser.value(update);
    a.fit = {parser.value(audiogram), parser.value(ear),      parser.value(rule),    parser.value(cr),
             parser.value(ct),        parser.value(channels), parser.value(modeOut), parser.value(modeTemplate)};
    // The unit and operator are trimmed, and the port joins them as the run's identity for the
    // records.
    a.who = {parser.value(unit).trimmed(), parser.value(operatorName).trimmed(), a.port};
    // records filters by the same trimmed serial that --unit gives device commands.
    a.query.unit = a.who.unit;
    a.query.since = parser.value(since);
    a.query.until = parser.value(until);
    a.query.station = parser.value(station);
    a.query.operation = parser.value(operation);
    a.query.outcome = parser.value(outcome);
    a.query.limit = parser.value(limit);
    a.query.csv = parser.isSet(csv);
    // optionNames lists an option once per occurrence, e.g. --mode a --mode b gives mode twice.
    // given keeps each name once.
    for (const QString &name : parser.optionNames()) {
        if (!a.given.contains(name))
            a.given.append(name);
    }
    // Nothing touches the device or a file until every check has passed.
    const QString wrong = checkArgs(a);
    if (!wrong.isEmpty()) {
        report.fail(Usage, wrong);
        return report.finish();
    }
    // Ctrl+C or a kill mid-transfer: the station script still learns what
    // happened, in text and JSON, with a code of its own.
    StopSignals stop;
    // On SIGINT or SIGTERM this records an Interrupted failure and prints the report, then ends
    // the process at once with the report's code, without returning to the running command.
    QObject::connect(&stop, &StopSignals::received, [&report](int signal) {
        report.fail(Interrupted, QStringLiteral("interrupted by %1").arg(StopSignals::name(signal)));
        const int rc = report.finish();
        // std::_Exit does not flush stdio buffers or run destructors, so both streams are flushed
        // by hand before it.
        std::fflush(stdout);
        std::fflush(stderr);
        // Out of whatever wait the command is in: nothing is left half
        // written, since files are written whole or not at all.
        std::_Exit(rc);
    });
    // runCommand's own return is not used, since report.finish() gives the exit code from what the
    // Report recorded.
    runCommand(a, report);
    return report.finish();
}
