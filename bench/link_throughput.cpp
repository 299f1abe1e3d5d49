// Prints how fast the link layer is: receiver + CRC throughput, and request/
// answer round trips per second against the real hearing-aid-sim program on
// its pseudo-terminal, for SerialWork (in its own thread, with a receiver of
// its signals in this thread as the window would be) and for a minimal
// blocking client that writes a frame and reads its answer with plain POSIX
// calls. Both rates, their ratio, and with --pace the ratio to what the line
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
    double rate() const { return secs > 0 ? done / secs : 0; }
};

// The baseline: one frame written, its answer read whole, the next frame.
// Nothing but the terminal and the frame code.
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

    FrameReceiver rx;
    bool answered = false;
    quint16 expect = 0;
    rx.setHandler([&](const ReceivedFrame &f, quint16 seq) {
        if (seq == expect && f.cmd == cmd::Control && f.subCmd == control::ReadVolume) {
            answered = true;
            run.answerBytes = f.frameLength;
        }
    });
    quint16 seq = frame::kFirstSequenceSeed;
    char buf[256];
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        seq = frame::nextSequence(seq);
        const QByteArray req = frame::build(cmd::Control, control::ReadVolume, seq, QByteArray());
        run.requestBytes = req.size();
        for (qsizetype off = 0; off < req.size();) {
            const ssize_t n = ::write(fd, req.constData() + off, size_t(req.size() - off));
            if (n < 0 && errno != EINTR) {
                run.error = QStringLiteral("write: %1").arg(QString::fromLocal8Bit(strerror(errno)));
                ::close(fd);
                return run;
            }
            off += qMax<ssize_t>(n, 0);
        }
        answered = false;
        expect = quint16(seq + 1);
        while (!answered) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                run.error = QStringLiteral("read ended after %1 answers").arg(run.done);
                ::close(fd);
                return run;
            }
            rx.feed(buf, n);
        }
        ++run.done;
    }
    run.secs = t.nsecsElapsed() / 1e9;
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
    QElapsedTimer t;
    t.start();
    w->submit(op);
    if (!done.wait(600000)) {
        run.error = QStringLiteral("no end of the operation");
        return run;
    }
    run.secs = t.nsecsElapsed() / 1e9;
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
// inherits anything from the one before. The two clients take turns, so
// that a change in the machine's load hits both alike; other load only
// ever slows a run down, so the best run of each is the figure least
// disturbed by it, and the median of the per-turn ratios the typical one.
void compare(const char *title, const QStringList &simArgs, int count, int repeats)
{
    QVector<double> base, link, ratios;
    int reqBytes = 0, ansBytes = 0;
    for (int rep = 0; rep < repeats; ++rep) {
        BenchSim simA;
        const QString pathA = simA.start(simArgs);
        const Run b = pathA.isEmpty() ? Run{0, 0, 0, 0, QStringLiteral("simulator did not start")}
                                      : blockingClient(pathA, count);
        BenchSim simB;
        const QString pathB = simB.start(simArgs);
        const Run l = pathB.isEmpty() ? Run{0, 0, 0, 0, QStringLiteral("simulator did not start")}
                                      : serialWork(pathB, count);
        if (!b.error.isEmpty() || !l.error.isEmpty()) {
            std::printf("%s: failed: %s %s\n", title, qPrintable(b.error), qPrintable(l.error));
            return;
        }
        std::printf("  %s turn %d: blocking client %.0f/s, SerialWork %.0f/s\n", title, rep + 1, b.rate(), l.rate());
        std::fflush(stdout);
        base.append(b.rate());
        link.append(l.rate());
        ratios.append(l.rate() / b.rate());
        reqBytes = b.requestBytes;
        ansBytes = b.answerBytes;
    }
    const double bb = *std::max_element(base.begin(), base.end());
    const double bl = *std::max_element(link.begin(), link.end());
    std::printf("%s, %d round trips, %d turns: best blocking client %.0f/s, best SerialWork %.0f/s, ratio %.2f; "
                "median ratio per turn %.2f\n",
                title, count, repeats, bb, bl, bl / bb, median(ratios));
    if (simArgs.contains(QStringLiteral("--pace"))) {
        const double ideal = kBaud / kBitsPerByte / double(reqBytes + ansBytes);
        std::printf("%s: line ideal %.0f/s (%d + %d bytes a round trip at 256000 baud, 11 bits a byte): "
                    "best blocking client %.2f, best SerialWork %.2f of it\n",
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
