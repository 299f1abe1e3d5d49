#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

#include <functional>

// Serial command frame, both directions:
//   0x2A | len16 | flag | cmd | subCmd | seq16 | payload | crc16 | 0x23
// len16 counts the whole frame (payload + 11); crc16 covers start..payload.
namespace frame {

constexpr uchar kStart = 0x2A;
constexpr uchar kEnd = 0x23;
constexpr int kOverhead = 11;
constexpr quint16 kFirstSequenceSeed = 0xFFFE;

// Requests carry even numbers; 0xFFFE wraps to 0.
inline quint16 nextSequence(quint16 last) { return last == 0xFFFE ? 0 : quint16(last + 2); }

QByteArray build(uchar cmd, uchar subCmd, quint16 seq, const QByteArray &payload);

// Sequence number of a built frame (bytes 6 and 7, little-endian); 0 if too short.
quint16 sequenceOf(const QByteArray &frame);

} // namespace frame

// The record the receiver fills while bytes arrive.
struct ReceivedFrame
{
    int parseState = 0;
    int payloadCount = 0;
    int checksumCount = 0;
    int lengthCount = 0;
    int extensionValue = 0;
    int extensionTarget = 0;
    int sequenceCount = 0;
    quint16 frameLength = 0;
    quint8 headerFlag = 0;
    quint8 cmd = 0;
    quint8 subCmd = 0;
    quint8 lengthBytes[2] = {0, 0};
    quint8 sequenceBytes[2] = {0, 0};
    QVector<uchar> payload;
    QVector<uchar> extensionBytes;
    quint8 checksumBytes[2] = {0, 0};
};

// Byte-wise frame reassembly. State persists between feed() calls, so frames
// split over reads and several frames in one read both work. Every rejection
// (short length, bad CRC, impossible extension block) returns to state 0 and
// waits for the next start byte, so nothing the peer sends can wedge it.
class FrameReceiver
{
public:
    using Handler = std::function<void(const ReceivedFrame &, quint16 seq)>;

    // What follows the checksum before the end byte. The console skips
    // stray bytes there and still takes the frame; a device voids the frame
    // and looks at the byte again as a possible start.
    enum class EndByte { SkipJunk, Strict };

    // minLength: smallest accepted length field. Responses always carry a
    // result code, so the console requires 12; a device accepts bare 11-byte
    // requests.
    explicit FrameReceiver(int minLength = 12, EndByte end = EndByte::SkipJunk)
        : m_minLength(minLength), m_endByte(end)
    {
    }

    void setHandler(Handler h) { m_handler = std::move(h); }
    // A frame that arrived whole but failed its checksum, as it claimed to
    // be (nothing of it can be trusted); it is dropped either way.
    void setChecksumErrorHandler(Handler h) { m_checksumErrorHandler = std::move(h); }
    void feed(const char *data, qsizetype len);
    void feed(const QByteArray &data) { feed(data.constData(), data.size()); }
    void feedByte(uchar b);
    void reset();

    int state() const { return m_frame.parseState; }
    quint64 acceptedCount() const { return m_accepted; }
    quint64 crcErrorCount() const { return m_crcErrors; }
    quint64 droppedCount() const { return m_dropped; }

private:
    void startPayloadOrChecksum();
    void finishFrame();

    ReceivedFrame m_frame;
    quint16 m_receivedSeq = 0;
    int m_minLength;
    EndByte m_endByte;
    Handler m_handler;
    Handler m_checksumErrorHandler;
    quint64 m_accepted = 0;
    quint64 m_crcErrors = 0;
    quint64 m_dropped = 0;
};
