#pragma once

#include <QByteArray>
#include <QMutex>
#include <QVector>
#include <QtGlobal>

#include <atomic>
#include <deque>
#include <functional>

// One event on the line, as the serial worker saw it.
struct LinkEvent
{
    enum class Kind : uchar {
        Sent,          // a request went out
        Received,      // an answer was accepted
        Timeout,       // the frame on the line got no answer in time
        ChecksumError, // a frame arrived whole but failed its checksum; dropped
        WrongSequence, // an answer with another number or command than due ("id不符")
        LateAnswer,    // the answer to a frame already given up on; ignored
    };

    qint64 msecs = 0; // wall clock, milliseconds since the epoch
    Kind kind = Kind::Sent;
    uchar group = 0;
    uchar subCmd = 0;
    quint16 sequence = 0;
    // WrongSequence: the number that was due.
    quint16 expectedSequence = 0;
    // Sent: the request payload; answers: the whole payload, result code first.
    QByteArray payload;
};

// Where the serial worker reports every frame while somebody listens: the
// worker records from its own thread, a reader takes what piled up from its
// own. With no reader attached, recording is one atomic load per frame and
// nothing else. What waits to be taken is bounded: when the reader falls
// behind by more than `capacity` events, the oldest go and are counted.
class LinkTap
{
public:
    static constexpr int kDefaultCapacity = 10000;

    explicit LinkTap(int capacity = kDefaultCapacity);
    LinkTap(const LinkTap &) = delete;
    LinkTap &operator=(const LinkTap &) = delete;

    // The worker asks this before it builds an event.
    bool listening() const { return m_listening.load(std::memory_order_acquire); }

    // Starts recording. `wake` runs in the worker's thread whenever an event
    // lands while nothing waits to be taken, so a reader hears of a burst
    // once and takes it whole; it must only post (it is called under the
    // tap's lock). Replaces an earlier reader.
    void attach(std::function<void()> wake);
    // Stops recording and drops what was not taken. Once it returns, `wake`
    // is not running and will not run again.
    void detach();

    void record(LinkEvent event);

    // Everything recorded since the last take, oldest first; `dropped` gets
    // the number of events lost to the bound since then.
    QVector<LinkEvent> take(quint64 *dropped = nullptr);

    int capacity() const { return m_capacity; }

private:
    const int m_capacity;
    std::atomic<bool> m_listening{false};
    QMutex m_mutex; // guards the rest
    std::function<void()> m_wake;
    std::deque<LinkEvent> m_pending;
    quint64 m_dropped = 0;
};
