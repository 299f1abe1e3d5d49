/*
 * Drives one device command over a serial session as if it were synchronous. Each operation starts
 * with a completion callback, and Station blocks in a local event loop until that callback fires
 * or the session stays quiet too long. It owns the DeviceSession and the FileTransfer and
 * VersionQuery built on it, and writes results into the Report's fields and lines. open() comes
 * first. A mode download first reads the channel count and may go on to a verify, and a read-back
 * writes to the session's last file. Transfer progress feeds one Progress line labelled by the
 * current operation.
 */
#include "station.h"

#include "core/alg_bytes.h"
#include "core/config_codec.h"
#include "core/file_header.h"
#include "core/filekinds.h"
#include "core/firmware.h"
#include "core/regular_file.h"
#include "core/transfer.h"
#include "core/wdrc_codec.h"
#include "link/commands.h"
#include "link/resulttexts.h"
#include "session/devicesession.h"
#include "session/version_query.h"

#include <QFileInfo>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QTimer>

#include <optional>

namespace cli {

namespace {

constexpr int kBaudRate = 256000;
// Far beyond the worker's response timer: only a stuck operation gets here.
constexpr int kQuietMs = 4 * SerialWork::kResponseTimeoutMs;

// The JSON "kind" value. An unknown kind gives an empty string.
QString kindKey(int kind)
{
    switch (kind) {
    case filehead::KindFirmware: return QStringLiteral("firmware");
    case filehead::KindConfig: return QStringLiteral("config");
    case filehead::KindMode: return QStringLiteral("mode");
    }
    return QString();
}

// "config", "mode 1", "firmware": the file in the tool's own lines.
QString labelOf(int kind, int mode)
{
    return kind == filehead::KindMode ? QStringLiteral("mode %1").arg(mode) : kindKey(kind);
}

// A stored time stamp as "yyyy/MM/dd hh:mm:ss"; "" when it is none.
QString timeText(const QByteArray &stamp)
{
    // Any line break in the displayed time becomes a space, so a file's line stays one line.
    return fw::displayTime(stamp).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Code, version and body length of a whole file (header first).
QJsonObject headerFields(const QByteArray &file)
{
    // "bodyBytes" stops at 0 for a file shorter than a header.
    const QByteArray header = file.left(filehead::kHeaderSize);
    return {{QStringLiteral("code"), filehead::code(header)},
            {QStringLiteral("version"), filehead::version(header)},
            {QStringLiteral("bodyBytes"), qMax(0, file.size() - filehead::kHeaderSize)}};
}

void insertAll(QJsonObject &into, const QJsonObject &from)
{
    // A key that is already present is overwritten.
    for (auto it = from.begin(); it != from.end(); ++it)
        into.insert(it.key(), it.value());
}

} // namespace

Station::Station(Report &report, QObject *parent)
    : QObject(parent)
    , m_report(report)
    , m_session(new DeviceSession(this))
    , m_transfer(new FileTransfer(m_session, this))
    , m_versions(new VersionQuery(m_session, this))
{
    DeviceSession *s = m_session;
    // These flags are set by signals and read by the predicate that open() waits on.
    connect(s, &DeviceSession::portOpened, this, [this] { m_portOpened = true; });
    connect(s, &DeviceSession::openFailed, this, [this](const Outcome &o) {
        m_openError = o.message;
        m_openFailed = true;
    });
    // Kept for readBack(), which reports the bytes from here.
    connect(m_transfer, &FileTransfer::readBackEnded, this,
            [this](FileTransfer::ReadBackOutcome outcome, const QByteArray &file) {
                m_readBack = outcome;
                m_readBackFile = file;
            });

    connect(s, &DeviceSession::progressReset, this, [this] { m_progressDone = 0; });
    // Type 1 counts against the download total, and any other type against the read-back total.
    // The count stops at the total: 950 of 1000 plus 100 gives 1000.
    connect(s, &DeviceSession::transferProgress, this, [this](int size, int type) {
        const qint64 total = type == 1 ? m_session->downloadTotal() : m_session->readBackTotal();
        m_progressDone = qMin(total, m_progressDone + size);
        m_progress.show(m_progressWhat, m_progressDone, total);
    });
}

Station::~Station()
{
    m_progress.done();
}

bool Station::waitFor(const std::function<bool()> &done)
{
    // An operation that already ended needs no loop.
    if (done())
        return true;
    QEventLoop loop;
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setInterval(kQuietMs);
    bool timedOut = false;
    connect(&quiet, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // Every session signal restarts the quiet timer and checks the predicate again. Only kQuietMs
    // without any signal ends the wait with false.
    const auto look = [&] {
        quiet.start();
        if (done())
            loop.quit();
    };
    DeviceSession *s = m_session;
    connect(s, &DeviceSession::answerResult, &loop, look);
    connect(s, &DeviceSession::operationEnded, &loop, look);
    connect(s, &DeviceSession::stopped, &loop, look);
    connect(s, &DeviceSession::portOpened, &loop, look);
    connect(s, &DeviceSession::portStateChanged, &loop, look);
    // run()'s completion emits this, so the end of an operation wakes the loop even without a
    // session signal.
    connect(this, &Station::operationDone, &loop, look);
    quiet.start();
    loop.exec();
    return !timedOut;
}

// Any kind not listed counts as no answer.
Exit Station::exitOf(const Outcome &o)
{
    switch (o.kind) {
    case Outcome::Kind::Ok: return Ok;
    case Outcome::Kind::DeviceRefused:
    case Outcome::Kind::BadAnswer: return DeviceRefused;
    case Outcome::Kind::NoAnswer:
    case Outcome::Kind::OutOfTurn:
    case Outcome::Kind::PortLost: return NoAnswer;
    case Outcome::Kind::FileRefused: return FileRefused;
    case Outcome::Kind::VerifyMismatch: return VerifyMismatch;
    }
    return NoAnswer;
}

Exit Station::open(const QString &port)
{
    m_report.fields().insert(QStringLiteral("port"), port);
    m_portOpened = false;
    m_openError.clear();
    m_openFailed = false;
    // QSerialPort takes a name without a slash for a device under /dev: a
    // path given on the command line is a path, relative to where we run.
    const QString path = port.startsWith(QLatin1Char('/')) ? port : QFileInfo(port).absoluteFilePath();
    m_session->openPort(path, kBaudRate);
    // The port's closed state comes before the failure's report: wait for
    // the report, which says why.
    if (!waitFor([this] { return m_portOpened || m_openFailed; }) || !m_portOpened) {
        // The cause is judged from the path alone: missing, not readable or writable, or else busy
        // or not a serial port. The key goes into "portError".
        const QFileInfo info(path);
        QString why;
        QString key;
        if (!info.exists()) {
            why = QStringLiteral("no such port");
            key = QStringLiteral("no-such-port");
        } else if (!info.isReadable() || !info.isWritable()) {
            why = QStringLiteral("permission denied; join the dialout group (sudo usermod -aG dialout $USER, "
                                 "then log in again)");
            key = QStringLiteral("permission-denied");
        } else {
            why = QStringLiteral("busy (another program has it open) or not a serial port");
            key = QStringLiteral("busy");
        }
        m_report.fields().insert(QStringLiteral("portError"), key);
        // The message joins the session's error, the port as given and the cause.
        return m_report.fail(NoAnswer, QStringLiteral("%1: %2 (%3)").arg(m_openError, port, why));
    }
    return Ok;
}

Outcome Station::run(const std::function<int(Completion)> &start)
{
    // Reset before each operation, so a read-back result from an earlier one is never taken for
    // this one.
    m_readBack = FileTransfer::ReadBackOutcome::Abandoned;
    m_readBackFile.clear();
    std::optional<Outcome> ended;
    // The completion stores the outcome and emits operationDone, which wakes waitFor.
    start([this, &ended](const Outcome &o) {
        ended = o;
        emit operationDone();
    });
    // A refusal before anything was sent has been told already.
    if (!waitFor([&ended] { return ended.has_value(); }))
        return Outcome::noAnswer(SerialWork::noAnswerText());
    // Ends the progress line before the result's own lines are printed.
    m_progress.done();
    return *ended;
}

Exit Station::readChannelCount()
{
    const Outcome o = run([this](Completion done) {
        return m_session->submit({{cmd::Algorithm, algo::ReadChannelCount}}, std::move(done));
    });
    return o.ok() ? Ok : m_report.fail(exitOf(o), o.message, o.command);
}

Exit Station::readParamSetCount()
{
    const Outcome o = run([this](Completion done) {
        return m_session->submit({{cmd::Config, cfg::ReadParamSetCount}}, std::move(done));
    });
    return o.ok() ? Ok : m_report.fail(exitOf(o), o.message, o.command);
}

Exit Station::versions()
{
    // The failure is already in the report, so its code is returned as it stands.
    if (readParamSetCount() != Ok)
        return m_report.failed();
    QJsonArray files;
    // Called once per file while the query runs. It is disconnected right after, because the slot
    // refers to the local `files`.
    const QMetaObject::Connection listen = connect(
        m_versions, &VersionQuery::headerAnswered, this, [&](int kind, int mode, const fw::HeaderAnswer &head) {
            QJsonObject f{{QStringLiteral("kind"), kindKey(kind)}, {QStringLiteral("present"), head.ok}};
            if (kind == filehead::KindMode)
                f.insert(QStringLiteral("mode"), mode);
            // The label is left-aligned in 9 columns, and code and version in 8. trimmed() drops
            // the padding at the end of the line.
            QString text = QStringLiteral("%1").arg(labelOf(kind, mode), -9);
            if (head.ok) {
                f.insert(QStringLiteral("code"), head.code);
                f.insert(QStringLiteral("version"), head.version);
                f.insert(QStringLiteral("time"), timeText(head.timeStamp));
                f.insert(QStringLiteral("timeStamp"), QString::fromLatin1(head.timeStamp));
                text += QStringLiteral(" %1 %2 %3").arg(head.code, -8).arg(head.version, -8).arg(timeText(head.timeStamp));
            } else {
                text += QStringLiteral(" -  (%1)").arg(xfer::noHeaderMessage());
            }
            files.append(f);
            m_report.line(text.trimmed());
        });
    const Outcome o = run([this](Completion done) { return m_versions->start(std::move(done)); });
    disconnect(listen);
    // Called after the run whether it succeeded or not.
    m_versions->finish();
    m_report.fields().insert(QStringLiteral("files"), files);
    return o.ok() ? Ok : m_report.fail(exitOf(o), o.message, o.command);
}

Exit Station::download(const Target &target, const QString &path, const DownloadOptions &options)
{
    QJsonObject &f = m_report.fields();
    f.insert(QStringLiteral("kind"), kindKey(target.kind));
    if (target.kind == filehead::KindMode)
        f.insert(QStringLiteral("mode"), target.mode);
    f.insert(QStringLiteral("file"), path);

    // The channel count the mode file is checked against, as the window has
    // it from its start-up reads.
    if (target.kind == filehead::KindMode) {
        // A mode file is checked against the device's channel count, so that count is read first.
        if (readChannelCount() != Ok)
            return m_report.failed();
        f.insert(QStringLiteral("deviceChannels"), m_session->device()->channelCount());
    }

    bool asked = false;
    // The transfer calls this when a mode file needs a different channel count. With no
    // --update-channel-count it gets nullopt, and `asked` then adds a hint to the refusal. The
    // callback refers to locals, so it is cleared once the run is over.
    m_transfer->setChannelUpdateTarget([&](const QString &) -> std::optional<QString> {
        asked = true;
        if (options.updateChannelCount.isEmpty())
            return std::nullopt;
        return options.updateChannelCount;
    });
    QString updated;
    const QMetaObject::Connection listen = connect(m_transfer, &FileTransfer::modeFileUpdated, this,
                                                   [&](int, const QString &to) { updated = to; });
    m_progressWhat = QStringLiteral("download %1").arg(labelOf(target.kind, target.mode));
    QElapsedTimer clock;
    clock.start();
    const Outcome o = run([&](Completion done) { return m_transfer->download(target, path, std::move(done)); });
    // Times only the download. "seconds" is inserted only after success, and recordsOfRun takes
    // its presence to mean the download went through.
    const double seconds = clock.nsecsElapsed() / 1e9;
    disconnect(listen);
    m_transfer->setChannelUpdateTarget(nullptr);
    if (!updated.isEmpty()) {
        f.insert(QStringLiteral("updatedFile"), updated);
        m_report.line(QStringLiteral("%1 made for 32 channels: %2").arg(labelOf(target.kind, target.mode), updated));
    }
    if (o.kind == Outcome::Kind::FileRefused) {
        QString message = o.message;
        if (asked && options.updateChannelCount.isEmpty())
            message += QStringLiteral(" (--update-channel-count OUT writes the file for 32 channels to OUT and "
                                      "downloads that)");
        // Firmware is read again only to learn whether it lacks a header, and the hint about that
        // is added only then.
        const regfile::Read file = target.kind == filehead::KindFirmware
            ? regfile::read(path, fw::kMaxPackageFileSize)
            : regfile::Read();
        if (target.kind == filehead::KindFirmware && file.ok()
            && filehead::check(file.bytes, filehead::KindFirmware) == filehead::Check::NoHeader)
            message += QStringLiteral(" (an image without a header becomes a production package in the console: "
                                      "OTA tab, firmware row, 导入)");
        return m_report.fail(FileRefused, message);
    }
    if (!o.ok())
        return m_report.fail(exitOf(o), o.message, o.command);

    // The reported facts come from the bytes that were sent, which may be the rewritten mode file
    // rather than `path`.
    const QByteArray sent = m_transfer->lastDownload();
    insertAll(f, headerFields(sent));
    f.insert(QStringLiteral("seconds"), seconds);
    m_report.line(QStringLiteral("downloaded %1: %2 %3, %4 bytes in %5 s")
                      .arg(labelOf(target.kind, target.mode), filehead::code(sent), filehead::version(sent))
                      .arg(sent.size() - filehead::kHeaderSize)
                      .arg(seconds, 0, 'f', 2));
    // The verify's failure replaces Ok as the command's result.
    return options.verify ? verify(target) : Ok;
}

Exit Station::verify(const Target &target)
{
    m_progressWhat = QStringLiteral("verify %1").arg(labelOf(target.kind, target.mode));
    const Outcome o = run([this](Completion done) { return m_transfer->startVerify(std::move(done)); });
    QJsonObject &f = m_report.fields();
    switch (o.kind) {
    case Outcome::Kind::Ok:
        f.insert(QStringLiteral("verified"), true);
        m_report.line(o.message);
        return Ok;
    case Outcome::Kind::VerifyMismatch:
        f.insert(QStringLiteral("verified"), false);
        // A negative offset means no position is known, so no "firstDifference" is given.
        if (o.offset >= 0)
            f.insert(QStringLiteral("firstDifference"), o.offset);
        return m_report.fail(VerifyMismatch, o.message, o.command);
    case Outcome::Kind::BadAnswer:
        // Nothing, or nothing whole, came back of what the device took.
        f.insert(QStringLiteral("verified"), false);
        return m_report.fail(VerifyMismatch, o.message, o.command);
    default:
        return m_report.fail(exitOf(o), o.message, o.command);
    }
}

Exit Station::readBack(const Target &target, const QString &out)
{
    QJsonObject &f = m_report.fields();
    f.insert(QStringLiteral("kind"), kindKey(target.kind));
    if (target.kind == filehead::KindMode)
        f.insert(QStringLiteral("mode"), target.mode);
    f.insert(QStringLiteral("file"), out);

    // The read-back writes to the session's last file, so `out` must be set there before the run.
    m_session->setLastFile(out);
    m_progressWhat = QStringLiteral("read back %1").arg(labelOf(target.kind, target.mode));
    const Outcome o = run([&](Completion done) {
        return m_transfer->startReadBack(target, FileTransfer::ReadBackTo::LastFile, std::move(done));
    });
    if (!o.ok())
        return m_report.fail(exitOf(o), o.message, o.command);
    // The facts come from the bytes that were read back, not from the file on disk.
    insertAll(f, headerFields(m_readBackFile));
    m_report.line(QStringLiteral("read back %1 into %2: %3 %4, %5 bytes")
                      .arg(labelOf(target.kind, target.mode), out, filehead::code(m_readBackFile),
                           filehead::version(m_readBackFile))
                      .arg(m_readBackFile.size() - filehead::kHeaderSize));
    return Ok;
}

} // namespace cli
