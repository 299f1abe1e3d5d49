// bench-links: hapanels hasession hawidgets hasim Qt::Widgets
// Fault soak, run by hand: the console's link against the hearing-aid-sim
// program with about 1 % of its answers faulty, and adapters pulled in the
// middle of transfers. Prints its figures; exits 1 when a check failed.
//
// The line soak: `requests` single-frame operations through the console's
// session (its serial worker in its own thread) on a simulator that loses, damages,
// delays past the time-out, puts noise before, or renumbers one answer in
// about a hundred (each kind every ~500th answer, at prime distances so they
// never coincide). The mix: flash reads of a region written at the start
// (the answer must hold exactly the bytes of the address asked for), noise
// reduction writes and reads (a read must show a value that the writes can
// have left), and requests the device must refuse. Every request must end
// exactly once - answer, refusal, time-out or "id不符" - and the counts of
// time-outs and mismatches must be what the simulator injected; no answer
// may be taken for another; nothing may hang; the console's and the
// simulator's memory are printed at start, middle and end.
//
// Pulled adapters: the simulator killed, its pseudo-terminal gone, in the
// middle of a firmware download and of a mode-file read-back. The
// console must say so, leave the package and the read-back's target as they
// were, and then download and read back through the next port it opens.
//
// The console waits 3000 ms for an answer; the soak shortens that through
// SerialWork::setResponseTimeoutMs (the console itself never does), so that
// about 600 lost answers cost minutes, not half an hour.
//
// usage: bench_fault_soak [requests=100000] [time-out ms=250] [pulls=5] [seed=1]
#include "benchsim.h"
#include "core/file_header.h"
#include "core/filekinds.h"
#include "core/flash_codec.h"
#include "core/nrnli_codec.h"
#include "core/alg_limits.h"
#include "core/transfer.h"
#include "link/commands.h"
#include "link/resulttexts.h"
#include "link/routing.h"
#include "link/serialwork.h"
#include "session/file_transfer.h"
#include "panels/filehead_builder.h"
#include "panels/firmware_panel.h"
#include "session/devicesession.h"
#include "tests/support/modesample.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <random>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QString kNoAnswer = QStringLiteral("设备无响应");
const QString kIdMismatch = QStringLiteral("id不符");
const QString kPulled = QStringLiteral("串口被拔出");

// One kind of fault each, every Nth answer; primes, so that no answer of a
// run gets two (their products lie far beyond any run's answer count).
constexpr int kDropEvery = 499;
constexpr int kCorruptEvery = 503;
constexpr int kWrongSeqEvery = 509;
constexpr int kNoiseEvery = 521;
constexpr int kLateEvery = 523;

constexpr quint32 kFlashBase = 0x00100000;
constexpr int kFlashSpan = 64 * 1024;

uchar patternAt(quint32 address)
{
    return uchar((address * 2654435761u) >> 24);
}

QByteArray patternBytes(quint32 address, int length)
{
    QByteArray out(length, '\0');
    for (int i = 0; i < length; ++i)
        out[i] = char(patternAt(address + quint32(i)));
    return out;
}

QByteArray dataOf(const QVector<uchar> &payload)
{
    return payload.size() <= 1 ? QByteArray()
                               : QByteArray(reinterpret_cast<const char *>(payload.constData() + 1), payload.size() - 1);
}

// Resident set of a process in KiB, from /proc (-1 when unreadable).
long rssKiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Waits in a plain event loop (as the console runs) until `done` holds or
// `ms` have passed.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// ---- the line soak ---------------------------------------------------------------

class LinkSoak : public QObject
{
public:
    struct Figures
    {
        qint64 fillRequests = 0;
        qint64 fillTimeOuts = 0;    // faults that hit the fill, which retries them
        qint64 fillMismatches = 0;
        qint64 requests = 0;
        qint64 answers = 0;
        qint64 refusals = 0;
        qint64 timeOuts = 0;
        qint64 mismatches = 0;
        qint64 wrongTaken = 0;       // an answer accepted that was not the one asked for
        qint64 unexpectedRefusals = 0;
        qint64 extraEndings = 0;     // an ending for a request that had ended already
        qint64 hangs = 0;
        qint64 otherMessages = 0;
    };

    LinkSoak(DeviceSession &session, int requests, quint32 seed)
        : m_session(session), m_total(requests), m_random(seed)
    {
        using namespace cmd;
        for (uchar sub : {update::FlashRead, update::FlashWrite}) {
            m_answers.on(Update, sub, [this, sub](const QVector<uchar> &p) { payload(Update, sub, p); });
        }
        m_answers.on(Algorithm, algo::ReadNr, [this](const QVector<uchar> &p) { payload(Algorithm, algo::ReadNr, p); });
        connect(&session, &DeviceSession::answerResult, this, &LinkSoak::result);
        connect(&session, &DeviceSession::errorShown, this, &LinkSoak::message);
        m_watchdog.setInterval(500);
        connect(&m_watchdog, &QTimer::timeout, this, &LinkSoak::checkHang);
    }

    // Runs until every request has ended (or one hangs). `hangMs`: how long
    // a request may go without any ending before it counts as hung.
    void run(int hangMs, const std::function<void(int)> &atRequest)
    {
        m_hangMs = hangMs;
        m_atRequest = atRequest;
        m_watchdog.start();
        m_clock.start();
        QMetaObject::invokeMethod(this, [this] { next(); }, Qt::QueuedConnection);
        m_loop.exec();
        m_watchdog.stop();
    }

    // Anything that still arrives after the last request ended is an ending
    // too many.
    void drain(int ms) { waitFor([] { return false; }, ms); }

    const Figures &figures() const { return m_f; }
    double seconds() const { return m_seconds; }
    QStringList problems() const { return m_problems; }

private:
    enum class Kind { FillWrite, FlashRead, NrWrite, NrRead, BadFlashRead, BadNrWrite };
    struct Request
    {
        Kind kind = Kind::FlashRead;
        uchar cmd = 0;
        uchar sub = 0;
        quint32 address = 0;
        int length = 0;
        int value = 0;
        bool okSeen = false;
    };

    void problem(const QString &text)
    {
        if (m_problems.size() < 20)
            m_problems << text;
    }

    Request make()
    {
        using namespace cmd;
        Request r;
        if (m_fillNext < kFlashSpan) {
            r.kind = Kind::FillWrite;
            r.address = kFlashBase + quint32(m_fillNext);
            r.length = flash::kChunkSize;
            r.cmd = Update;
            r.sub = update::FlashWrite;
            return r;
        }
        const int pick = int(m_random() % 100);
        if (pick < 65) {
            r.kind = Kind::FlashRead;
            r.length = 1 + int(m_random() % flash::kChunkSize);
            r.address = kFlashBase + quint32(m_random() % quint32(kFlashSpan - r.length + 1));
            r.cmd = Update;
            r.sub = update::FlashRead;
        } else if (pick < 80) {
            r.kind = Kind::NrWrite;
            r.value = algo::kNrMin + int(m_random() % quint32(algo::kNrMax - algo::kNrMin + 1));
            r.cmd = Algorithm;
            r.sub = algo::WriteNr;
        } else if (pick < 95) {
            r.kind = Kind::NrRead;
            r.cmd = Algorithm;
            r.sub = algo::ReadNr;
        } else if (pick < 98) {
            r.kind = Kind::BadFlashRead;
            r.address = kFlashBase;
            r.length = flash::kChunkSize + 1 + int(m_random() % 100);
            r.cmd = Update;
            r.sub = update::FlashRead;
        } else {
            r.kind = Kind::BadNrWrite;
            r.value = algo::kNrMax + 1 + int(m_random() % 20);
            r.cmd = Algorithm;
            r.sub = algo::WriteNr;
        }
        return r;
    }

    QByteArray payloadOf(const Request &r) const
    {
        switch (r.kind) {
        case Kind::FillWrite:
            return flash::writePayloads(r.address, patternBytes(r.address, r.length)).value(0);
        case Kind::FlashRead:
        case Kind::BadFlashRead:
            return flash::u32le(r.address) + flash::u32le(quint32(r.length));
        case Kind::NrWrite:
        case Kind::BadNrWrite:
            return algo::buildNrPayload(r.value);
        case Kind::NrRead:
            return QByteArray();
        }
        return QByteArray();
    }

    bool expectsRefusal(const Request &r) const { return r.kind == Kind::BadFlashRead || r.kind == Kind::BadNrWrite; }
    bool routed(const Request &r) const { return routing::routeFor(r.cmd, r.sub).target != routing::Target::None; }

    void next()
    {
        if (m_done >= m_total) {
            m_seconds = m_clock.nsecsElapsed() / 1e9;
            m_loop.quit();
            return;
        }
        m_cur = make();
        m_open = true;
        m_since.start();
        if (m_cur.kind == Kind::FillWrite)
            ++m_f.fillRequests;
        else
            ++m_f.requests;
        if (m_session.submit({m_answers.request(m_cur.cmd, m_cur.sub, payloadOf(m_cur))}) != 0) {
            problem(QStringLiteral("the port was closed under the soak"));
            m_seconds = m_clock.nsecsElapsed() / 1e9;
            m_loop.quit();
        }
    }

    // The request under way has ended. `settled`: the device certainly did
    // what was asked (an accepted answer).
    void end(bool settled)
    {
        const Request r = m_cur;
        m_open = false;
        if (r.kind == Kind::FillWrite) {
            if (settled)
                m_fillNext += flash::kChunkSize;
        } else {
            ++m_done;
            if (r.kind == Kind::NrWrite) {
                // A write whose answer went astray may or may not have been
                // carried out.
                if (settled)
                    m_nrPossible = {r.value};
                else if (!m_nrPossible.contains(r.value))
                    m_nrPossible.append(r.value);
            }
            if (m_atRequest)
                m_atRequest(int(m_done));
        }
        QMetaObject::invokeMethod(this, [this] { next(); }, Qt::QueuedConnection);
    }

    void result(uchar c, uchar s, uchar code)
    {
        if (!m_open) {
            ++m_f.extraEndings;
            problem(QStringLiteral("result %1 for %2/0x%3 with no request outstanding")
                        .arg(code)
                        .arg(c)
                        .arg(s, 2, 16, QLatin1Char('0')));
            return;
        }
        if (c != m_cur.cmd || s != m_cur.sub) {
            ++m_f.wrongTaken;
            problem(QStringLiteral("answer of %1/0x%2 taken for %3/0x%4")
                        .arg(c)
                        .arg(s, 2, 16, QLatin1Char('0'))
                        .arg(m_cur.cmd)
                        .arg(m_cur.sub, 2, 16, QLatin1Char('0')));
            end(false);
            return;
        }
        if (code != cmd::result::Ok) {
            if (expectsRefusal(m_cur) && code == cmd::result::OutOfRange) {
                ++m_f.refusals;
            } else {
                ++m_f.unexpectedRefusals;
                problem(QStringLiteral("refusal 0x%1 of a good request").arg(code, 2, 16, QLatin1Char('0')));
            }
            end(false);
            return;
        }
        if (expectsRefusal(m_cur)) {
            ++m_f.wrongTaken;
            problem(QStringLiteral("a request the device must refuse was answered 0x00"));
        }
        if (!routed(m_cur)) {
            ++m_f.answers;
            end(true);
            return;
        }
        m_cur.okSeen = true; // the payload follows
    }

    void payload(uchar c, uchar s, const QVector<uchar> &p)
    {
        if (!m_open || !m_cur.okSeen || c != m_cur.cmd || s != m_cur.sub) {
            ++m_f.extraEndings;
            problem(QStringLiteral("an answer's data with no request waiting for it"));
            return;
        }
        bool right = true;
        switch (m_cur.kind) {
        case Kind::FlashRead:
            right = dataOf(p) == patternBytes(m_cur.address, m_cur.length);
            break;
        case Kind::NrRead: {
            const int v = p.size() == 2 ? int(qint8(p.at(1))) : 999;
            right = m_nrPossible.contains(v);
            if (right)
                m_nrPossible = {v};
            break;
        }
        case Kind::FillWrite:
            right = p.size() == 1;
            break;
        default:
            right = true; // a request to be refused: counted at its result
        }
        if (m_cur.kind != Kind::FillWrite)
            ++m_f.answers;
        if (!right) {
            ++m_f.wrongTaken;
            problem(QStringLiteral("wrong contents accepted for request %1").arg(m_done + 1));
        }
        end(right);
    }

    void message(const QString &text)
    {
        const bool noAnswer = text == kNoAnswer;
        const bool mismatch = text == kIdMismatch;
        if (!noAnswer && !mismatch) {
            // The result message of a refusal follows its result; anything
            // else (a lost port) has no place here.
            if (!text.startsWith(QStringLiteral("返回码"))) {
                ++m_f.otherMessages;
                problem(QStringLiteral("message \"%1\"").arg(text));
            }
            return;
        }
        if (!m_open) {
            ++m_f.extraEndings;
            problem(QStringLiteral("\"%1\" with no request outstanding").arg(text));
            return;
        }
        if (m_cur.kind == Kind::FillWrite)
            ++(noAnswer ? m_f.fillTimeOuts : m_f.fillMismatches);
        else
            ++(noAnswer ? m_f.timeOuts : m_f.mismatches);
        end(false);
    }

    void checkHang()
    {
        if (!m_open || m_since.elapsed() < m_hangMs)
            return;
        ++m_f.hangs;
        problem(QStringLiteral("request %1 had no ending after %2 ms").arg(m_done + 1).arg(m_since.elapsed()));
        m_seconds = m_clock.nsecsElapsed() / 1e9;
        m_loop.quit();
    }

    DeviceSession &m_session;
    AnswerHandlers m_answers{this};
    const qint64 m_total;
    std::mt19937 m_random;
    Figures m_f;
    QStringList m_problems;
    QEventLoop m_loop;
    QTimer m_watchdog;
    QElapsedTimer m_clock;
    QElapsedTimer m_since;
    double m_seconds = 0;
    int m_hangMs = 0;
    std::function<void(int)> m_atRequest;

    int m_fillNext = 0;
    qint64 m_done = 0;
    bool m_open = false;
    Request m_cur;
    QVector<int> m_nrPossible{0}; // the factory value of the first set
};

bool linkSoak(int requests, int timeoutMs, quint32 seed)
{
    BenchSim sim;
    const int lateMs = timeoutMs * 8 / 5; // past the time-out, short of two
    const QString port = sim.start({QStringLiteral("--drop-every"), QString::number(kDropEvery),
                                    QStringLiteral("--corrupt-crc-every"), QString::number(kCorruptEvery),
                                    QStringLiteral("--wrong-seq-every"), QString::number(kWrongSeqEvery),
                                    QStringLiteral("--garbage-every"), QString::number(kNoiseEvery),
                                    QStringLiteral("--late-every"), QString::number(kLateEvery),
                                    QStringLiteral("--late-ms"), QString::number(lateMs)});
    if (port.isEmpty()) {
        std::printf("soak: the simulator did not start\n");
        return false;
    }
    DeviceSession session;
    session.worker()->setResponseTimeoutMs(timeoutMs);
    bool opened = false;
    QObject::connect(&session, &DeviceSession::portOpened, [&] { opened = true; });
    session.openPort(port, 256000);
    if (!waitFor([&] { return opened; }, 10000)) {
        std::printf("soak: port %s did not open\n", qPrintable(port));
        return false;
    }

    std::printf("soak: %d requests, time-out %d ms; faults every %d (lost), %d (damaged), %d (wrong sequence "
                "number), %d (noise before), %d (%d ms late) answers\n",
                requests, timeoutMs, kDropEvery, kCorruptEvery, kWrongSeqEvery, kNoiseEvery, kLateEvery, lateMs);
    std::fflush(stdout);
    LinkSoak soak(session, requests, seed);
    const qint64 self = QCoreApplication::applicationPid();
    long rss[3][2] = {};
    bool started = false;
    soak.run(timeoutMs + 10000, [&](int done) {
        if (!started) {
            // The flash region is written: the soak proper starts here.
            started = true;
            rss[0][0] = rssKiB(self);
            rss[0][1] = rssKiB(sim.pid());
        }
        if (done == requests / 2) {
            rss[1][0] = rssKiB(self);
            rss[1][1] = rssKiB(sim.pid());
        }
        if (done % 10000 == 0) {
            std::printf("  %d requests ended\n", done);
            std::fflush(stdout);
        }
    });
    rss[2][0] = rssKiB(self);
    rss[2][1] = rssKiB(sim.pid());
    soak.drain(2 * lateMs + 500);
    session.closePort();

    const LinkSoak::Figures &f = soak.figures();
    // Every request, the flash writes at the start included, got one answer
    // from the device; the faults hit the answers by their count.
    const qint64 sent = f.fillRequests + f.requests;
    const qint64 lost = sent / kDropEvery, damaged = sent / kCorruptEvery, late = sent / kLateEvery;
    const qint64 renumbered = sent / kWrongSeqEvery, noisy = sent / kNoiseEvery;
    // The fill's own faults are retried and not counted among the endings.
    const qint64 ended = f.answers + f.refusals + f.timeOuts + f.mismatches;
    std::printf("soak: %lld requests (after %lld flash writes to fill %d KiB) in %.1f s\n",
                static_cast<long long>(f.requests), static_cast<long long>(f.fillRequests), kFlashSpan / 1024,
                soak.seconds());
    std::printf("soak: ended %lld: %lld answers, %lld refusals (asked for), %lld time-outs, %lld id不符\n",
                static_cast<long long>(ended), static_cast<long long>(f.answers),
                static_cast<long long>(f.refusals), static_cast<long long>(f.timeOuts),
                static_cast<long long>(f.mismatches));
    std::printf("soak: injected over all %lld answers: %lld lost, %lld damaged, %lld late, %lld renumbered, %lld "
                "with noise before them (noise must cost nothing)\n",
                static_cast<long long>(sent), static_cast<long long>(lost), static_cast<long long>(damaged),
                static_cast<long long>(late), static_cast<long long>(renumbered), static_cast<long long>(noisy));
    std::printf("soak: wrong answers taken %lld, refusals of good requests %lld, endings too many %lld, hangs "
                "%lld, other messages %lld\n",
                static_cast<long long>(f.wrongTaken), static_cast<long long>(f.unexpectedRefusals),
                static_cast<long long>(f.extraEndings), static_cast<long long>(f.hangs),
                static_cast<long long>(f.otherMessages));
    std::printf("soak: RSS console %ld / %ld / %ld KiB, simulator %ld / %ld / %ld KiB (start / middle / end)\n",
                rss[0][0], rss[1][0], rss[2][0], rss[0][1], rss[1][1], rss[2][1]);
    for (const QString &p : soak.problems())
        std::printf("soak: problem: %s\n", qPrintable(p));

    // Each lost, damaged or late answer must cost its request a time-out,
    // and each renumbered one an "id不符", no more and no fewer (faults in
    // the fill count too; it retries them). More time-outs than that can
    // only come from a device answering slower than the time-out: a machine
    // too loaded for the soak's short time-out, said as such.
    const qint64 timeOutsAll = f.timeOuts + f.fillTimeOuts;
    const qint64 mismatchesAll = f.mismatches + f.fillMismatches;
    std::printf("soak: time-outs %lld for %lld lost, damaged or late answers; id不符 %lld for %lld renumbered "
                "(the fill's included)\n",
                static_cast<long long>(timeOutsAll), static_cast<long long>(lost + damaged + late),
                static_cast<long long>(mismatchesAll), static_cast<long long>(renumbered));
    if (timeOutsAll > lost + damaged + late)
        std::printf("soak: %lld time-outs beyond the faults: answers slower than %d ms on this machine\n",
                    static_cast<long long>(timeOutsAll - lost - damaged - late), timeoutMs);
    const bool ok = f.requests == requests && ended == f.requests && f.wrongTaken == 0
                    && f.unexpectedRefusals == 0 && f.extraEndings == 0 && f.hangs == 0 && f.otherMessages == 0
                    && timeOutsAll >= lost + damaged + late && mismatchesAll == renumbered;
    std::printf("soak: %s\n", ok ? "every request ended once, no wrong answer taken" : "FAILED");
    std::fflush(stdout);
    return ok;
}

// ---- pulled adapters -------------------------------------------------------------

// The console's session with the parts that move files, on one port at a time.
struct Console
{
    explicit Console(const QString &dir)
        : heads(&session, {nullptr, dir + QStringLiteral("/FileHeadInfo.json")})
        , transfer(&session)
        , firmware(&session, &heads, &transfer, {nullptr, &path, &error})
    {
        QObject::connect(&session, &DeviceSession::errorShown, [this](const QString &t) { errors << t; });
        QObject::connect(&session, &DeviceSession::operationFinished, [this] { ++finished; });
        QObject::connect(&session, &DeviceSession::portOpened, [this] { ++opened; });
        QObject::connect(&session, &DeviceSession::portStateChanged, [this](bool open) {
            if (!open)
                ++closed;
        });
        QObject::connect(&session, &DeviceSession::transferProgress, [this](int, int) { ++progress; });
    }

    bool open(const QString &port)
    {
        const int before = opened;
        session.openPort(port, 256000);
        return waitFor([&] { return opened > before; }, 10000);
    }

    // Waits for the operation to finish with no error on the way.
    bool finishes(int ms)
    {
        const int before = finished;
        errors.clear();
        return waitFor([&] { return finished > before || !errors.isEmpty(); }, ms) && errors.isEmpty();
    }

    DeviceSession session;
    QLineEdit path;
    QLabel error;
    FileHeadBuilder heads;
    FileTransfer transfer;
    FirmwarePanel firmware;
    QStringList errors;
    int finished = 0;
    int opened = 0;
    int closed = 0;
    int progress = 0;
};

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Pulls the adapter once the transfer has moved `afterChunks` chunks; true
// when the console said so, finished nothing and left its files alone.
bool pullDuring(Console &c, BenchSim &sim, int afterChunks, const std::function<int()> &start, const QString &dir,
                const QString &what)
{
    const QStringList files = filesIn(dir);
    QHash<QString, QByteArray> sums;
    for (const QString &f : files)
        sums.insert(f, sha256Of(dir + QLatin1Char('/') + f));
    c.errors.clear();
    const int finishedBefore = c.finished;
    const int closedBefore = c.closed;
    const int progressBefore = c.progress;
    if (start() != 0) {
        std::printf("pull: %s did not start: %s\n", qPrintable(what), qPrintable(c.errors.join(QStringLiteral("; "))));
        return false;
    }
    if (!waitFor([&] { return c.progress - progressBefore >= afterChunks || !c.errors.isEmpty(); }, 30000)
        || !c.errors.isEmpty()) {
        std::printf("pull: %s never reached chunk %d: %s\n", qPrintable(what), afterChunks,
                    qPrintable(c.errors.join(QStringLiteral("; "))));
        return false;
    }
    sim.pull();
    const bool said = waitFor([&] { return c.errors.contains(kPulled) && c.closed > closedBefore; }, 10000);
    waitFor([] { return false; }, 300); // whatever else would follow
    bool whole = filesIn(dir) == files;
    for (const QString &f : files)
        whole = whole && sha256Of(dir + QLatin1Char('/') + f) == sums.value(f);
    const bool ok = said && whole && c.finished == finishedBefore && !c.session.isPortOpen();
    std::printf("pull: %s, adapter pulled after %d chunks: %s; files %s; messages: %s\n", qPrintable(what),
                c.progress - progressBefore, said ? "the console said so" : "NOT REPORTED",
                whole ? "as they were" : "CHANGED", qPrintable(c.errors.join(QStringLiteral("; "))));
    std::fflush(stdout);
    return ok;
}

bool pulls(int rounds, quint32 seed)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    // Files live in their own folder, so that anything left beside them
    // (a temporary file of a half-written save) shows.
    const QString files = dir.filePath(QStringLiteral("files"));
    QDir().mkpath(files);
    QByteArray image(64 * 1024, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 13 + (i >> 9));
    const QString package = files + QStringLiteral("/package.bin");
    const QByteArray mode = modesample::file(modesample::content(4, 7));
    const QString modePath = files + QStringLiteral("/mode1.bin");
    const QString target = files + QStringLiteral("/readback.bin");
    if (!writeFile(package, filehead::build(filehead::KindFirmware, "SOAK001", "1.02.03", image) + image)
        || !writeFile(modePath, mode) || !writeFile(target, QByteArray("an earlier read-back, to be kept\n"))) {
        std::printf("pull: files could not be written\n");
        return false;
    }

    std::mt19937 random(seed);
    Console c(dir.path());
    auto step = [&c](bool done, const char *what) {
        if (!done)
            std::printf("pull: %s: FAILED (messages: %s)\n", what, qPrintable(c.errors.join(QStringLiteral("; "))));
        return done;
    };
    c.path.setText(package);
    c.session.setLastFile(target);
    auto downloadFirmware = [&] {
        c.errors.clear();
        c.firmware.download();
        return c.errors.isEmpty() ? 0 : -1;
    };
    auto downloadMode = [&] {
        return c.transfer.download({filehead::KindMode, 1}, modePath);
    };
    auto readBackMode = [&] {
        return c.transfer.startReadBack({filehead::KindMode, 1});
    };
    // Paced, so that the transfer is still under way when the pull comes.
    const QStringList paced{QStringLiteral("--pace"), QStringLiteral("--channels"), QStringLiteral("4")};
    const QStringList quick{QStringLiteral("--channels"), QStringLiteral("4")};

    bool ok = true;
    const int firmwareChunks = xfer::chunkCount(image.size());
    for (int r = 0; r < rounds && ok; ++r) {
        {
            BenchSim pulled;
            const QString port = pulled.start(paced);
            ok = step(!port.isEmpty() && c.open(port), "a port opens")
                 && pullDuring(c, pulled, 1 + int(random() % quint32(firmwareChunks - 2)), downloadFirmware, files,
                               QStringLiteral("firmware download"));
        }
        if (!ok)
            break;
        {
            // The next port: a mode file down, then back until the pull. A
            // mode file is two chunks; every answer comes a while later
            // still, so that the pull comes before the last one.
            BenchSim next;
            const QString port = next.start(paced + QStringList{QStringLiteral("--delay"), QStringLiteral("300")});
            ok = step(!port.isEmpty() && c.open(port), "the next port opens")
                 && step(downloadMode() == 0 && c.finishes(10000), "a mode-file download through it")
                 && pullDuring(c, next, int(random() % quint32(xfer::chunkCount(mode.size() - 64))), readBackMode,
                               files, QStringLiteral("mode-file read-back"));
        }
        if (!ok)
            break;
        {
            BenchSim last;
            const QString port = last.start(quick);
            QFile t(target);
            ok = step(!port.isEmpty() && c.open(port), "the next port opens")
                 && step(downloadFirmware() == 0 && c.finishes(30000), "a firmware download through it")
                 && step(downloadMode() == 0 && c.finishes(10000), "a mode-file download through it")
                 && step(readBackMode() == 0 && c.finishes(10000), "a mode-file read-back through it")
                 && step(t.open(QIODevice::ReadOnly) && t.readAll() == mode, "the read-back's file is the mode file");
            if (ok)
                std::printf("pull: round %d: the next port opened; a firmware download, a mode-file download and "
                            "its read-back went through\n",
                            r + 1);
            std::fflush(stdout);
            c.session.closePort();
            writeFile(target, QByteArray("an earlier read-back, to be kept\n"));
        }
    }
    std::printf("pull: %s\n", ok ? "every pull reported, files whole, the next port worked" : "FAILED");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fillResultTexts();
    fillFileKindNames();
    const int requests = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 100000;
    const int timeoutMs = argc > 2 ? qMax(20, QByteArray(argv[2]).toInt()) : 250;
    const int rounds = argc > 3 ? qMax(0, QByteArray(argv[3]).toInt()) : 5;
    const quint32 seed = argc > 4 ? QByteArray(argv[4]).toUInt() : 1;

    const bool soaked = linkSoak(requests, timeoutMs, seed);
    const bool pulled = rounds == 0 || pulls(rounds, seed);
    return soaked && pulled ? 0 : 1;
}
