/*
 * Builds outgoing frames and parses incoming ones byte by byte. A frame consists of a start byte,
 * a little-endian length, a header flag, command, subcommand, a little-endian sequence, the
 * payload, a CRC and an end byte. FrameReceiver keeps its state machine in m_frame.parseState,
 * counts dropped, bad-CRC and accepted frames, and hands each finished frame with its sequence to
 * one of two handlers. Incoming frames may carry an extension block after a header flag of 1, but
 * build always writes flag 0.
 */
#include "frame.h"

#include "crc16.h"

namespace frame {

QByteArray build(uchar cmd, uchar subCmd, quint16 seq, const QByteArray &payload)
{
    // len is the size of the whole frame, so the length field counts the header, CRC and end byte
    // as well as the payload.
    const int len = payload.size() + kOverhead;
    QByteArray f;
    f.reserve(len);
    f.append(char(kStart));
    f.append(char(len & 0xFF));
    f.append(char((len >> 8) & 0xFF));
    f.append(char(0x00));
    f.append(char(cmd));
    f.append(char(subCmd));
    f.append(char(seq & 0xFF));
    f.append(char((seq >> 8) & 0xFF));
    if (!payload.isNull())
        f.append(payload);
    // The CRC covers everything from the start byte through the payload and is stored low byte
    // first.
    const quint16 crc = crc16Modbus(f);
    f.append(char(crc & 0xFF));
    f.append(char((crc >> 8) & 0xFF));
    f.append(char(kEnd));
    return f;
}

// A buffer shorter than the header gives 0.
quint16 sequenceOf(const QByteArray &f)
{
    if (f.size() < 8)
        return 0;
    return quint16(uchar(f.at(6)) | (uchar(f.at(7)) << 8));
}

} // namespace frame

void FrameReceiver::reset()
{
    m_frame = ReceivedFrame();
}

void FrameReceiver::feed(const char *data, qsizetype len)
{
    for (qsizetype i = 0; i < len; ++i)
        feedByte(uchar(data[i]));
}

// The payload size is the frame length minus the extension value and the overhead. A positive size
// collects payload in state 7, zero goes straight to the checksum, and a negative size drops the
// frame.
void FrameReceiver::startPayloadOrChecksum()
{
    const int expected = int(m_frame.frameLength) - m_frame.extensionValue - frame::kOverhead;
    if (expected > 0)
        m_frame.parseState = 7;
    else if (expected == 0)
        m_frame.parseState = 8;
    else {
        ++m_dropped;
        m_frame.parseState = 0;
    }
}

void FrameReceiver::feedByte(uchar b)
{
    ReceivedFrame &r = m_frame;
    switch (r.parseState) {
    case 0:
        // Only the start byte leaves state 0, so bytes between frames are skipped. Every per-frame
        // count and buffer is cleared here.
        if (b == frame::kStart) {
            r.payloadCount = r.checksumCount = r.lengthCount = r.sequenceCount = 0;
            r.extensionValue = r.extensionTarget = 0;
            r.frameLength = 0;
            r.payload.clear();
            r.extensionBytes.clear();
            r.parseState = 1;
        }
        break;
    case 1:
        r.lengthBytes[r.lengthCount++] = b;
        if (r.lengthCount == 2) {
            r.frameLength = quint16(r.lengthBytes[0] | (r.lengthBytes[1] << 8));
            if (int(r.frameLength) >= m_minLength) {
                r.parseState = 2;
            } else {
                ++m_dropped;
                r.parseState = 0;
            }
        }
        break;
    case 2:
        r.headerFlag = b;
        // A flag other than 0 or 1 leaves the state at 2, so the next byte is read as the flag
        // again.
        if (b == 0)
            r.parseState = 4;
        else if (b == 1)
            r.parseState = 3;
        break;
    case 3: {
        r.extensionBytes.append(b);
        const int n = r.extensionBytes.size();
        r.extensionValue = r.extensionBytes[0] + (n > 1 ? 256 * r.extensionBytes[1] : 0);
        // The block ends when its value reaches the target (0). Once two bytes
        // are in, the value cannot change any more, and the block may never
        // outgrow the frame; either way it can no longer end, so drop it.
        const int room = int(r.frameLength) - frame::kOverhead;
        if (r.extensionValue == r.extensionTarget)
            r.parseState = 4;
        else if (n >= 2 || n > room) {
            ++m_dropped;
            r.parseState = 0;
        }
        break;
    }
    case 4:
        r.cmd = b;
        r.parseState = 5;
        break;
    case 5:
        r.subCmd = b;
        r.parseState = 6;
        break;
    case 6:
        r.sequenceBytes[r.sequenceCount++] = b;
        if (r.sequenceCount == 2) {
            m_receivedSeq = quint16(r.sequenceBytes[0] | (r.sequenceBytes[1] << 8));
            startPayloadOrChecksum();
        }
        break;
    case 7:
        r.payload.append(b);
        r.payloadCount = r.payload.size();
        if (r.payloadCount == int(r.frameLength) - r.extensionValue - frame::kOverhead)
            r.parseState = 8;
        break;
    case 8:
        r.checksumBytes[r.checksumCount++] = b;
        if (r.checksumCount == 2)
            r.parseState = 9;
        break;
    case 9:
        if (b == frame::kEnd) {
            finishFrame();
        } else if (m_endByte == EndByte::Strict) {
            ++m_dropped;
            r.parseState = 0;
            feedByte(b);
        }
        break;
    default:
        r.parseState = 0;
        break;
    }
}

void FrameReceiver::finishFrame()
{
    ReceivedFrame &r = m_frame;
    // The CRC is rebuilt in arrival order, chaining each call: four header bytes, the extension
    // bytes up to its value, then command, subcommand and sequence, then the payload.
    uchar head[8] = {frame::kStart, r.lengthBytes[0], r.lengthBytes[1], r.headerFlag, 0, 0, 0, 0};
    quint16 crc = crc16Modbus(head, 4);
    if (r.headerFlag == 1 && r.extensionValue > 0) {
        const int n = qMin(r.extensionValue, r.extensionBytes.size());
        crc = crc16Modbus(r.extensionBytes.constData(), n, crc);
    }
    head[4] = r.cmd;
    head[5] = r.subCmd;
    head[6] = r.sequenceBytes[0];
    head[7] = r.sequenceBytes[1];
    crc = crc16Modbus(head + 4, 4, crc);
    crc = crc16Modbus(r.payload.constData(), r.payload.size(), crc);
    const quint16 received = quint16(r.checksumBytes[0] | (r.checksumBytes[1] << 8));
    // State 0 is set before either handler runs, and r stays filled until the next start byte
    // clears it.
    r.parseState = 0;
    if (crc != received) {
        ++m_crcErrors;
        if (m_checksumErrorHandler)
            m_checksumErrorHandler(r, m_receivedSeq);
        return;
    }
    ++m_accepted;
    if (m_handler)
        m_handler(r, m_receivedSeq);
}
