// Prints how fast the link layer is: receiver + CRC throughput, and request/
// response round trips per second between SerialWork (in its own thread) and
// an instantly answering peer on a pseudo-terminal.
#include "link/commands.h"
#include "link/crc16.h"
#include "link/frame.h"
#include "link/serialwork.h"
#include "tests/support/linkharness.h"
#include "tests/support/ptypeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <cstdio>

static void receiverThroughput()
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

static void roundTrips(int count)
{
    PtyPeer peer;
    LinkHarness link;
    if (!peer.isValid() || !link.open(peer.slavePath())) {
        std::printf("round trips: could not open a pseudo-terminal\n");
        return;
    }
    peer.setResponder([](const PtyPeer::Request &r) { return PtyPeer::ok(r, QByteArray::fromHex("0507")); });
    QSignalSpy done(link.worker(), &SerialWork::signalCMDAllFinshed);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i)
        link.worker()->sendCmd(cmd::Control, cmd::control::ReadVolume);
    done.wait(120000);
    const double secs = t.nsecsElapsed() / 1e9;
    std::printf("round trips: %d in %.2f s = %.0f per second (answers seen: %d, errors: %d)\n",
                int(peer.requests().size()), secs, peer.requests().size() / secs, int(peer.requests().size()),
                int(link.statusMessages.size()));
    // The line itself: 256000 baud, 8N2 = 11 bits a byte, 11-byte request and
    // 14-byte answer.
    std::printf("line limit for these frames: %.0f per second\n", 256000.0 / 11 / (11 + 14));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    receiverThroughput();
    roundTrips(count);
    return 0;
}
