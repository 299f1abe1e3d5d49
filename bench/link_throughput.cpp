// Prints how fast the link layer is: receiver + CRC throughput, and request/
// answer round trips per second against the real hearing-aid-sim program on
// its pseudo-terminal, for SerialWork (in its own thread, with a receiver of
// its signals in this thread as the window would be) and for a minimal
// blocking client that shares no code with the console (its own framing and
// CRC) and writes a frame and reads its answer with plain POSIX calls. Both
// rates, CPU time per round trip, their ratio, and with --pace the ratio to what the line
// itself allows.
//
// usage: bench_link_throughput [round trips unpaced] [round trips paced] [turns]
#include "benchsim.h"
#include "link/commands.h"
#include "link/crc16.h"
#include "link/frame.h"
#include "link/serialwork.h"
#include "tests/support/linkharness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr double kBaud = 256000.0;
constexpr double kBitsPerByte = 11.0; // start, 8 data, 2 stop

void receiverThroughput()
{
    // A realistic mix: small answers and 512-byte read-back chunks.
    QByteArray stream;
    for (int i = 0; i < 2000; ++i) {
        stream += frame::build(1, 3, quint16(2 * i + 1), QByteArray::fromHex("000507"));
        stream += frame::build(3, 0x1B, quint16(2 * i + 1), QByteArray(513, char(i)));
    }
    FrameReceiver rx;
    quint64 frames = 0;
    rx.setHandler([&](const ReceivedFrame &, quint16) { ++frames; });
    QElapsedTimer t;
    t.start();
    qint64 bytes = 0;
    while (t.elapsed() < 1000) {
        rx.feed(stream);
        bytes += stream.size();
    }
    const double secs = t.nsecsElapsed() / 1e9;
    std::printf("receiver+CRC: %.1f MB/s (%llu frames accepted)\n", bytes / secs / 1e6,
                static_cast<unsigned long long>(frames));

    QByteArray block(1 << 20, 'a');
    t.restart();
    int rounds = 0;
    quint16 sink = 0;
    while (t.elapsed() < 500) {
        sink ^= crc16Modbus(block);
        ++rounds;
    }
    std::printf("CRC-16 alone: %.1f MB/s (%04x)\n", rounds * double(block.size()) / (t.nsecsElapsed() / 1e9) / 1e6,
                sink);
}

struct Run
{
    int done = 0;
    double secs = 0;
    int requestBytes = 0;
    int answerBytes = 0;
    QString error;
    double cpuSecs = 0; // this process's processor time over the run, every thread
    double rate() const { return secs > 0 ? done / secs : 0; }
    double cpuUsPerTrip() const { return done > 0 ? cpuSecs * 1e6 / done : 0; }
};

double processCpuSecs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The baseline: a minimal blocking client written from the protocol alone,
// sharing no code with the console (its own CRC and framing): one frame
// written, its answer read whole by its length field, the next frame.
namespace minimal {

// CRC-16/MODBUS (polynomial 0xA001 reflected, initial 0xFFFF), bit by bit as
// the protocol describes it.
unsigned crc16(const unsigned char *p, size_t n)
{
    unsigned crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// 0x2A, length (whole frame, little-endian), flag 0, group, subcommand,
// sequence, payload (none here), CRC over all before it, 0x23.
size_t request(unsigned char *out, unsigned group, unsigned sub, unsigned seq)
{
    const size_t len = 11;
    out[0] = 0x2A;
    out[1] = len & 0xFF;
    out[2] = len >> 8;
    out[3] = 0;
    out[4] = group;
    out[5] = sub;
    out[6] = seq & 0xFF;
    out[7] = seq >> 8;
    const unsigned crc = crc16(out, 8);
    out[8] = crc & 0xFF;
    out[9] = crc >> 8;
    out[10] = 0x23;
    return len;
}

bool readAll(int fd, unsigned char *p, size_t n)
{
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

} // namespace minimal

Run blockingClient(const QString &path, int count)
{
    Run run;
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        run.error = QStringLiteral("open: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return run;
    }
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD | CSTOPB;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &tio);

    const auto fail = [&](const QString &why) {
        run.error = why;
        ::close(fd);
        return run;
    };
    unsigned seq = 0;
    unsigned char req[16];
    unsigned char ans[1 << 16];
    const double cpu0 = processCpuSecs();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        const size_t n = minimal::request(req, 1, 3, seq); // control group, read volume
        run.requestBytes = int(n);
        for (size_t off = 0; off < n;) {
            const ssize_t w = ::write(fd, req + off, n - off);
            if (w < 0 && errno != EINTR)
                return fail(QStringLiteral("write: %1").arg(QString::fromLocal8Bit(strerror(errno))));
            off += size_t(qMax<ssize_t>(w, 0));
        }
        // Start byte, then the length field, then the rest of the frame.
        do {
            if (!minimal::readAll(fd, ans, 1))
                return fail(QStringLiteral("read ended after %1 answers").arg(run.done));
        } while (ans[0] != 0x2A);
        if (!minimal::readAll(fd, ans + 1, 2))
            return fail(QStringLiteral("read ended after %1 answers").arg(run.done));
        const size_t len = ans[1] | (ans[2] << 8);
        if (len < 12 || !minimal::readAll(fd, ans + 3, len - 3))
            return fail(QStringLiteral("bad answer after %1 answers").arg(run.done));
        const unsigned crc = minimal::crc16(ans, len - 3);
        const unsigned ansSeq = ans[6] | (ans[7] << 8);
        if (ans[len - 1] != 0x23 || crc != unsigned(ans[len - 3] | (ans[len - 2] << 8)) || ansSeq != seq + 1
            || ans[4] != 1 || ans[5] != 3)
            return fail(QStringLiteral("wrong answer after %1 answers").arg(run.done));
        run.answerBytes = int(len);
        seq = seq == 0xFFFE ? 0 : seq + 2;
        ++run.done;
    }
    run.secs = t.nsecsElapsed() / 1e9;
    run.cpuSecs = processCpuSecs() - cpu0;
    ::close(fd);
    return run;
}

// The console's link: the worker in its thread, this thread receiving every
// signal the window connects for these reads (doing nothing with most of
// them), one operation of `count` reads.
Run serialWork(const QString &path, int count)
{
    Run run;
    LinkHarness link;
    SerialWork *w = link.worker();
    QObject sink;
    QObject::connect(w, &SerialWork::signalShowNoOper, &sink, [] {});
    QObject::connect(w, &SerialWork::signaleStartTimer, &sink, [] {}, Qt::DirectConnection);
    QObject::connect(w, &SerialWork::signaleStopTimer, &sink, [] {}, Qt::DirectConnection);
    QObject::connect(w, &SerialWork::signalShowVolumeCurrNum, &sink, [](uchar, uchar, int) {});
    if (!link.open(path)) {
        run.error = QStringLiteral("could not open %1").arg(path);
        return run;
    }
    QSignalSpy done(w, &SerialWork::signalCMDAllFinshed);
    QSignalSpy answers(w, &SerialWork::signalShowVolumeCurrNum);
    const QVector<SerialWork::Request> op(count, {cmd::Control, control::ReadVolume, QByteArray()});
    const double cpu0 = processCpuSecs();
    QElapsedTimer t;
    t.start();
    w->submit(op);
    if (!done.wait(600000)) {
        run.error = QStringLiteral("no end of the operation");
        return run;
    }
    run.secs = t.nsecsElapsed() / 1e9;
    run.cpuSecs = processCpuSecs() - cpu0;
    QCoreApplication::processEvents();
    run.done = answers.size();
    if (run.done != count || !link.statusMessages.isEmpty())
        run.error = QStringLiteral("%1 of %2 answered, messages: %3")
                        .arg(run.done)
                        .arg(count)
                        .arg(link.statusMessages.join(QStringLiteral(", ")));
    return run;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Each measurement gets a simulator of its own, so that no connection
// inherits anything from the one before. The two clients take turns, and
// which goes first alternates from turn to turn, so that a change in the
// machine's load (or a warm cache) favours neither; other load only ever
// slows a run down, so the best run of each is the figure least disturbed
// by it, and the median of the per-turn ratios the typical one.
void compare(const char *title, const QStringList &simArgs, int count, int repeats)
{
    QVector<double> base, link, ratios, baseCpu, linkCpu;
    int reqBytes = 0, ansBytes = 0;
    for (int rep = 0; rep < repeats; ++rep) {
        const auto measure = [&](bool console) {
            BenchSim sim;
            const QString path = sim.start(simArgs);
            if (path.isEmpty())
                return Run{0, 0, 0, 0, QStringLiteral("simulator did not start")};
            return console ? serialWork(path, count) : blockingClient(path, count);
        };
        const bool consoleFirst = rep % 2 == 1;
        Run b, l;
        if (consoleFirst) {
            l = measure(true);
            b = measure(false);
        } else {
            b = measure(false);
            l = measure(true);
        }
        if (!b.error.isEmpty() || !l.error.isEmpty()) {
            std::printf("%s: failed: %s %s\n", title, qPrintable(b.error), qPrintable(l.error));
            return;
        }
        std::printf("  %s turn %d (%s first): minimal client %.0f/s %.1f us CPU each, SerialWork %.0f/s %.1f us CPU each\n",
                    title, rep + 1, consoleFirst ? "SerialWork" : "minimal client", b.rate(), b.cpuUsPerTrip(),
                    l.rate(), l.cpuUsPerTrip());
        std::fflush(stdout);
        base.append(b.rate());
        link.append(l.rate());
        ratios.append(l.rate() / b.rate());
        baseCpu.append(b.cpuUsPerTrip());
        linkCpu.append(l.cpuUsPerTrip());
        reqBytes = b.requestBytes;
        ansBytes = b.answerBytes;
    }
    const double bb = *std::max_element(base.begin(), base.end());
    const double bl = *std::max_element(link.begin(), link.end());
    const bool paced = simArgs.contains(QStringLiteral("--pace"));
    std::printf("%s, %d round trips, %d turns: best minimal client %.0f/s, best SerialWork %.0f/s, ratio %.2f; "
                "median ratio per turn %.2f%s\n",
                title, count, repeats, bb, bl, bl / bb, median(ratios), paced ? "" : " (aim: 0.9 or more)");
    std::printf("%s: CPU per round trip, median: minimal client %.1f us, SerialWork %.1f us, ratio %.2f "
                "(aim: 2 or less)\n",
                title, median(baseCpu), median(linkCpu), median(linkCpu) / median(baseCpu));
    if (paced) {
        const double ideal = kBaud / kBitsPerByte / double(reqBytes + ansBytes);
        std::printf("%s: line ideal %.0f/s (%d + %d bytes a round trip at 256000 baud, 11 bits a byte): "
                    "best minimal client %.2f, best SerialWork %.2f of it\n",
                    title, ideal, reqBytes, ansBytes, bb / ideal, bl / ideal);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int unpaced = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 3000;
    const int paced = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 1000;
    const int repeats = argc > 3 ? qMax(1, QByteArray(argv[3]).toInt()) : 7;
    receiverThroughput();
    compare("unpaced", {}, unpaced, repeats);
    compare("paced", {QStringLiteral("--pace")}, paced, repeats);
    return 0;
}
