// hearing-aid-sim: a virtual hearing aid on a pseudo-terminal, for training
// and for the console's end-to-end tests. Prints the serial device to open on
// its first line and serves until SIGINT or SIGTERM.

#include "device.h"
#include "faults.h"
#include "pty_server.h"
#include "device_link.h"
#include "state_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connected socket pair: the handler writes one byte to end 1, and the event loop's notifier
// reads it from end 0.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char b = 1;
    // Nothing else is safe in a handler; the event loop does the rest.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &b, 1);
}

bool installSignalHandlers()
{
    // Close-on-exec keeps the pair out of any child process.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return false;
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls the signal interrupts resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &sa, nullptr) == 0 && ::sigaction(SIGTERM, &sa, nullptr) == 0;
}

void printError(const QString &text)
{
    std::fprintf(stderr, "hearing-aid-sim: %s\n", qPrintable(text));
    std::fflush(stderr);
}

// A positive count for the "every Nth" options; 0 when the option is absent.
bool countOption(const QCommandLineParser &p, const QCommandLineOption &o, int *out)
{
    *out = 0;
    // An absent option leaves *out at 0 and succeeds, which in the plan means the fault is off.
    if (!p.isSet(o))
        return true;
    bool ok = false;
    const int v = p.value(o).toInt(&ok);
    if (!ok || v < 1) {
        printError(QStringLiteral("--%1 needs a whole number of at least 1").arg(o.names().first()));
        return false;
    }
    *out = v;
    return true;
}

// A number of milliseconds, 0 or more; `out` keeps its value when the option
// is absent.
bool millisecondsOption(const QCommandLineParser &p, const QCommandLineOption &o, int *out)
{
    // Unlike countOption, 0 is accepted, and an absent option keeps the value already there, such
    // as lateMs's default of 4000.
    if (!p.isSet(o))
        return true;
    bool ok = false;
    const int v = p.value(o).toInt(&ok);
    if (!ok || v < 0) {
        printError(QStringLiteral("--%1 needs a number of milliseconds").arg(o.names().first()));
        return false;
    }
    *out = v;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hearing-aid-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HAC_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Virtual hearing aid on a pseudo-terminal. Prints the serial device to open on its first line."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption channelsOpt(QStringLiteral("channels"),
        QStringLiteral("WDRC channel count: 4, 8, 9, 12, 16, 24 or 32 (default 16, or the state file's)."),
        QStringLiteral("N"));
    const QCommandLineOption stateOpt(QStringLiteral("state"),
        QStringLiteral("Load the device from FILE (JSON) and keep it there."), QStringLiteral("FILE"));
    const QCommandLineOption linkOpt(QStringLiteral("link"),
        QStringLiteral("Also make a symbolic link PATH to the serial device (removed on exit)."),
        QStringLiteral("PATH"));
    const QCommandLineOption paceOpt(QStringLiteral("pace"),
        QStringLiteral("Answer no faster than the real line (256000 baud, 8N2)."));
    const QCommandLineOption traceOpt(QStringLiteral("trace"),
        QStringLiteral("Print one line per request and answer on stderr."));
    const QCommandLineOption oldFwOpt(QStringLiteral("old-firmware"),
        QStringLiteral("Behave like older firmware without audio compensation (answers 0x05)."));
    const QCommandLineOption fwVersionOpt(QStringLiteral("firmware-version"),
        QStringLiteral("Version of the running firmware, d.dd.dd (default 1.02.03)."),
        QStringLiteral("VERSION"));
    const QCommandLineOption dropOpt(QStringLiteral("drop-every"),
        QStringLiteral("Do not send every Nth answer."), QStringLiteral("N"));
    const QCommandLineOption crcOpt(QStringLiteral("corrupt-crc-every"),
        QStringLiteral("Damage the checksum of every Nth answer."), QStringLiteral("N"));
    const QCommandLineOption seqOpt(QStringLiteral("wrong-seq-every"),
        QStringLiteral("Give every Nth answer a wrong sequence number."), QStringLiteral("N"));
    const QCommandLineOption garbageOpt(QStringLiteral("garbage-every"),
        QStringLiteral("Send noise bytes before every Nth answer."), QStringLiteral("N"));
    const QCommandLineOption lateOpt(QStringLiteral("late-every"),
        QStringLiteral("Hold every Nth answer back (see --late-ms)."), QStringLiteral("N"));
    const QCommandLineOption lateMsOpt(QStringLiteral("late-ms"),
        QStringLiteral("How much later --late-every answers come (default 4000, past the console's time-out)."),
        QStringLiteral("MS"));
    const QCommandLineOption delayOpt(QStringLiteral("delay"),
        QStringLiteral("Hold every answer back MS milliseconds more."), QStringLiteral("MS"));
    const QCommandLineOption failOpt(QStringLiteral("fail-cmd"),
        QStringLiteral("Answer command G:S with result CODE and do nothing, e.g. 2:0x11=0x06 (repeatable)."),
        QStringLiteral("G:S=CODE"));
    const QCommandLineOption loseOpt(QStringLiteral("lose-download-every"),
        QStringLiteral("Acknowledge every Nth file download that arrives whole, but keep the file before."),
        QStringLiteral("N"));
    const QCommandLineOption repeatOpt(QStringLiteral("repeat-every"),
        QStringLiteral("Send every Nth answer twice, back to back."), QStringLiteral("N"));
    const QCommandLineOption cutOpt(QStringLiteral("cut-answer"),
        QStringLiteral("Cut the successful answers of command G:S to N data bytes, e.g. 3:0x11=40 (repeatable)."),
        QStringLiteral("G:S=N"));
    const QCommandLineOption padOpt(QStringLiteral("pad-answer"),
        QStringLiteral("Add N zero bytes to the successful answers of command G:S (repeatable)."),
        QStringLiteral("G:S=N"));
    parser.addOptions({channelsOpt, stateOpt, linkOpt, paceOpt, traceOpt, oldFwOpt, fwVersionOpt, dropOpt, crcOpt,
                       seqOpt, garbageOpt, lateOpt, lateMsOpt, delayOpt, failOpt, loseOpt, repeatOpt, cutOpt,
                       padOpt});
    // process exits by itself on --help, --version or an unknown option, so only stray positional
    // arguments are left to check.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        printError(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
        // Exit code 2 marks a problem with the command line or the state file; 1 marks a failure
        // while setting up signals, the line or the link.
        return 2;
    }

    VirtualHearingAid::Options options;
    options.oldFirmware = parser.isSet(oldFwOpt);
    // loseDownloadEvery goes to the device options, not the FaultPlan, because the device rather
    // than the line acts on it.
    if (!countOption(parser, loseOpt, &options.loseDownloadEvery))
        return 2;
    if (parser.isSet(fwVersionOpt)) {
        const QString v = parser.value(fwVersionOpt);
        if (!VirtualHearingAid::isFirmwareVersion(v)) {
            printError(QStringLiteral("--firmware-version must look like 1.02.03"));
            return 2;
        }
        options.firmwareVersion = v;
    }
    int channels = 0;
    if (parser.isSet(channelsOpt)) {
        bool ok = false;
        channels = parser.value(channelsOpt).toInt(&ok);
        if (!ok || !VirtualHearingAid::isSupportedChannelCount(channels)) {
            printError(QStringLiteral("--channels must be 4, 8, 9, 12, 16, 24 or 32"));
            return 2;
        }
        options.channels = channels;
    }

    PtyServer::Settings settings;
    settings.pace = parser.isSet(paceOpt);
    settings.trace = parser.isSet(traceOpt);
    FaultPlan &faults = settings.faults;
    // Each helper prints its own message, so a failure here only exits; evaluation stops at the
    // first bad option.
    if (!countOption(parser, dropOpt, &faults.dropEvery) || !countOption(parser, crcOpt, &faults.corruptCrcEvery)
        || !countOption(parser, seqOpt, &faults.wrongSequenceEvery)
        || !countOption(parser, garbageOpt, &faults.garbageEvery)
        || !countOption(parser, lateOpt, &faults.lateEvery)
        || !countOption(parser, repeatOpt, &faults.repeatEvery))
        return 2;
    if (!millisecondsOption(parser, delayOpt, &faults.extraDelayMs)
        || !millisecondsOption(parser, lateMsOpt, &faults.lateMs))
        return 2;
    for (const QString &f : parser.values(failOpt)) {
        const auto forced = parseForcedResult(f);
        if (!forced) {
            printError(QStringLiteral("--fail-cmd \"%1\" is not of the form G:S=CODE (e.g. 2:0x11=0x06)").arg(f));
            return 2;
        }
        faults.forced.append(*forced);
    }
    // --cut-answer and --pad-answer share one loop; each pair ties an option to the list its
    // entries go into.
    for (const auto &[opt, list] : {std::pair{&cutOpt, &faults.cut}, std::pair{&padOpt, &faults.padded}}) {
        for (const QString &f : parser.values(*opt)) {
            const auto resized = parseResizedAnswer(f);
            if (!resized) {
                printError(QStringLiteral("--%1 \"%2\" is not of the form G:S=N (e.g. 3:0x11=40)")
                               .arg(opt->names().constFirst(), f));
                return 2;
            }
            list->append(*resized);
        }
    }

    VirtualHearingAid device(options);
    const QString statePath = parser.value(stateOpt);
    if (!statePath.isEmpty()) {
        QString error;
        if (!loadStateFile(statePath, device, &error)) {
            // Refuse rather than overwrite a file that may hold a device worth keeping.
            printError(QStringLiteral("cannot use state file %1: %2").arg(statePath, error));
            return 2;
        }
        // The state file can carry its own channel count, so setting it again after loading lets
        // an explicit --channels win.
        if (channels)
            device.setChannels(channels);
    }

    // Installed before the server opens. A signal during setup leaves its byte in the pair, and
    // the loop quits as soon as it starts.
    if (!installSignalHandlers()) {
        printError(QStringLiteral("cannot install signal handlers"));
        return 1;
    }

    PtyServer server(device, settings);
    QString error;
    if (!server.open(&error)) {
        printError(error);
        return 1;
    }

    const QString linkPath = parser.value(linkOpt);
    if (!linkPath.isEmpty()) {
        // Made only after the server is open, because the link points at the slave path that
        // opening creates.
        if (!makeDeviceLink(linkPath, server.slavePath(), &error)) {
            printError(error);
            return 1;
        }
    }

    // Saves follow changes a moment later, so a burst of writes (a file
    // download, a flash image) costs one save rather than hundreds.
    QTimer saveTimer;
    saveTimer.setSingleShot(true);
    saveTimer.setInterval(300);
    // Does nothing without a state file; a failed save is reported, and the simulator keeps
    // serving.
    auto save = [&]() {
        QString saveError;
        if (!statePath.isEmpty() && !saveStateFile(statePath, device, &saveError))
            printError(QStringLiteral("cannot save state to %1: %2").arg(statePath, saveError));
    };
    QObject::connect(&saveTimer, &QTimer::timeout, save);
    if (!statePath.isEmpty())
        QObject::connect(&server, &PtyServer::deviceChanged, &saveTimer, qOverload<>(&QTimer::start));

    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&]() {
        char b;
        // Reads the byte off so the notifier does not keep firing for it before quit takes effect.
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &b, 1);
        QCoreApplication::quit();
    });

    // Printed only once the link is in place, so whoever reads this first line can open either
    // path at once. The flush matters when stdout is a pipe and would otherwise hold the line
    // back.
    std::printf("%s\n", qPrintable(server.slavePath()));
    std::fflush(stdout);

    const int rc = app.exec();
    // The pending timed save is dropped and replaced by one direct save, so changes from the last
    // 300 ms still reach the file.
    saveTimer.stop();
    if (!statePath.isEmpty())
        save();
    if (!linkPath.isEmpty())
        removeDeviceLink(linkPath, server.slavePath());
    return rc;
}
