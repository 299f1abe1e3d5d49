#pragma once

#include "core/device_limits.h"
#include "core/filekinds.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

// Payloads of the parameter file transfers (command group 3): the download
// start frame, the body in numbered chunks, and the read-back requests. All
// multi-byte numbers are little-endian.
namespace xfer {

constexpr int kChunkSize = devlimits::kMaxTransferChunk;
constexpr int kChunkHeaderSize = 8; // chunk index, chunk length: u32 each
// A read-back data request is a chunk header without data.
constexpr int kReadBackRequestSize = kChunkHeaderSize;
constexpr int kStartPayloadSize = 128;
constexpr int kStartHeaderOffset = 1;
constexpr int kStartTimeOffset = 65;

// The command numbers of one file's transfers (group 3).
struct Route {
    uchar index = 0;        // the byte naming the file in start payloads
    uchar start = 0;        // download start
    uchar data = 0;         // download data
    bool readBack = false;  // firmware cannot be read back
    uchar readStart = 0;    // read-back start
    uchar readData = 0;     // read-back data
};
Route configRoute();
Route firmwareRoute();
// Mode 1 ... 4; nullopt for any other number.
std::optional<Route> modeRoute(int modeNumber);
// The route of a file on the device; nullopt for a mode number out of range
// or an unknown kind.
std::optional<Route> routeOf(const DeviceFile &file);

// --- download -------------------------------------------------------------------

// Index byte, the 64-byte header, the time stamp "yyyyMMddhhmmss" of `when`,
// zeros to 128 bytes. A header of another length is cut or zero-padded to 64
// so that the time stamp always sits at byte 65.
QByteArray downloadStartPayload(uchar index, const QByteArray &header, const QDateTime &when);

// Chunks of a body of `bodySize` bytes: 512 bytes each, the last one holding
// the remainder when there is one. An empty body has no chunks.
int chunkCount(qint64 bodySize);
// Length of chunk k, 0 when there is no such chunk.
int chunkLength(qint64 bodySize, int k);
// Where chunk k starts in the body, whether or not the body reaches there.
qint64 chunkOffset(quint32 k);

// Chunk k of `body`: k and its length (u32 each), then its bytes. Empty when
// there is no chunk k.
QByteArray dataPayload(const QByteArray &body, int k);
QVector<QByteArray> dataPayloads(const QByteArray &body);

// --- read-back ------------------------------------------------------------------

QByteArray readBackStartPayload(uchar index);
// Chunk index and length, u32 each, no data.
QByteArray readBackRequestPayload(quint32 k, quint32 length);
// One request per chunk of a body of `total` bytes, in chunk order.
QVector<QByteArray> readBackRequests(quint32 total);

// What the answer to a read-back start says.
struct ReadBackStart {
    bool ok = false;      // false: no header (status "未找到文件头标识"), nothing to request
    QByteArray header;    // 64 bytes, byte 6 forced to the kind being read back
    QByteArray timeStamp; // as sent by the device (up to 14 bytes)
    quint32 total = 0;    // body bytes to request: the low 24 bits of the length field
};
// `answer` is the whole payload, result code first. An answer that does not
// hold a whole header with the magic is refused.
ReadBackStart decodeReadBackStart(const QVector<uchar> &answer, uchar kind);
QString noHeaderMessage(); // "未找到文件头标识"

enum class ReadBackVerdict {
    Complete,    // the announced length, and the header's CRC matches
    Incomplete,  // fewer (or other) bytes than the header announced
    CrcMismatch, // all bytes came, but they are not the body the header names
};
// `header` is the one the device announced (64 bytes), `total` the length it
// announced, `body` what arrived.
ReadBackVerdict readBackVerdict(const QByteArray &header, quint32 total, const QByteArray &body);

// The body of a read-back, gathered in memory answer by answer, so that the
// file is written only when it is whole: one chunk per request, each exactly
// as long as asked for.
class ReadBackBody
{
public:
    explicit ReadBackBody(quint32 total = 0);

    quint32 total() const { return m_total; }
    int expectedChunks() const { return m_expected; }
    int receivedChunks() const { return m_received; }
    // True once every chunk has come, or one came with the wrong length.
    bool finished() const { return m_broken || m_received >= m_expected; }
    bool broken() const { return m_broken; }
    const QByteArray &bytes() const { return m_bytes; }

    // The data of the answer to the next request (payload without the result
    // code). False when it is not the chunk asked for or none was: the body
    // is broken and stays so.
    bool add(const QByteArray &data);

    // readBackVerdict of what arrived; a broken body is incomplete.
    ReadBackVerdict verdict(const QByteArray &header) const;

private:
    quint32 m_total = 0;
    int m_expected = 0;
    int m_received = 0;
    bool m_broken = false;
    QByteArray m_bytes;
};

// `name` is the file's name in messages ("配置", "模式1" ...).
QString readBackIncompleteMessage(const QString &name);
QString readBackCrcMessage(const QString &name);
// A second transfer while the frames of one are still queued.
QString transferBusyMessage();

// A download checked by reading it back: `sent` is the header and body that
// went to the device, `readBack` the file that came back. Empty when they are
// the same byte for byte, else where they first differ ("%1文件回读校验不符：
// ..."); `name` is the file's name in messages ("配置", "模式1" ...).
QString verifyMismatch(const QString &name, const QByteArray &sent, const QByteArray &readBack);
// Where `sent` and `readBack` first differ, counted from the header's first
// byte (the shorter one's length when one is the other cut short); -1 when
// they are the same.
qint64 firstDifference(const QByteArray &sent, const QByteArray &readBack);
QString verifyMatchMessage(const QString &name); // "%1文件回读校验一致"

// --- device side ----------------------------------------------------------------

// The download start record as a device takes it. Nothing in it is judged
// here (index, magic, kind, body length are the device's to refuse).
struct DownloadStart {
    uchar index = 0;
    QByteArray header;    // filehead::kHeaderSize bytes, as sent
    QByteArray timeStamp; // filehead::kTimeStampSize bytes, as sent
};
// nullopt for a payload shorter than kStartPayloadSize; its zero tail is not
// looked at.
std::optional<DownloadStart> decodeDownloadStartPayload(const QByteArray &payload);

// A data frame: chunk index, the length its header states, and the data.
struct Chunk {
    quint32 index = 0;
    quint32 length = 0;
    QByteArray data; // exactly `length` bytes
};
// nullopt when the payload is shorter than the chunk header or the data that
// follows it is not exactly as long as the header says. Whether the chunk is
// the one due, and of the length due, is the receiver's to judge.
std::optional<Chunk> decodeDataPayload(const QByteArray &payload);

// A read-back data request: chunk index and length.
struct ChunkRequest {
    quint32 index = 0;
    quint32 length = 0;
};
// nullopt for a payload shorter than kReadBackRequestSize.
std::optional<ChunkRequest> decodeReadBackRequestPayload(const QByteArray &payload);

// The answer to a read-back start: result code 0x00, the stored header cut
// or zero-padded to 64 bytes, the time stamp cut or zero-padded to 14. With
// nothing stored, an empty header gives 78 zero bytes: a header without the
// magic, which tells the console there is no file.
QByteArray readBackStartAnswer(const QByteArray &header, const QByteArray &timeStamp);

// --- channel count of a mode file before its download ---------------------------

enum class ChannelCheck {
    Go,        // the file fits the device (or neither says)
    Mismatch,  // refuse: "%1文件通道数量不匹配，请重新选择"
    AskUpdate, // the file does not say, the device runs 32: offer to update it
};
// `body` is the mode file body, `deviceChannels` the count the device reported
// (0 when none came yet).
ChannelCheck modeChannelCheck(const QByteArray &body, int deviceChannels);
// Marks the file as made for 32 channels: a body shorter than the channel
// count's offset is zero-extended to 512 bytes, byte 511 becomes 32, and the
// header's body length and CRC are rewritten to match the new body.
void markModeFor32Channels(QByteArray &header, QByteArray &body);

// `name` is the file's name in messages ("模式1" ...).
QString channelMismatchMessage(const QString &name);
QString channelUpdateQuestion(const QString &name);
QString channelUpdateRefused(const QString &name);

} // namespace xfer
