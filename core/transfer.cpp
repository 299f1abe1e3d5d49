/*
 * Builds and parses the payloads of the parameter file transfers, for both the console and the
 * device side. A route maps a file to its command numbers. A download is a start payload followed
 * by dataPayloads in chunk order. A read-back decodes the start answer with decodeReadBackStart,
 * sends readBackRequests, and feeds each answer into a ReadBackBody until verdict() checks the
 * length and CRC against the header. chunkCount, chunkLength and chunkOffset serve both
 * directions, so sender and receiver split a body the same way.
 */
#include "core/transfer.h"

#include "core/file_header.h"
#include "core/param_files.h"
#include "link/commands.h"
#include "link/crc16.h"

#include <QCoreApplication>

namespace xfer {

namespace {

void appendLe32(QByteArray &out, quint32 v)
{
    // Least significant byte first: 0x01020304 appends 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putLe32(QByteArray &out, int offset, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

quint32 le32At(const QByteArray &in, int offset)
{
    quint32 v = 0;
    // Walks from the highest byte down, so bytes 04 03 02 01 give back 0x01020304.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uchar>(in.at(offset + i));
    return v;
}

// `bytes` cut or zero-padded to exactly `size`.
QByteArray fitted(const QByteArray &bytes, int size)
{
    return bytes.left(size).leftJustified(size, '\0');
}

} // namespace

Route configRoute()
{
    using namespace update;
    return {0, ConfigFileStart, ConfigFileData, true, ConfigReadBackStart, ConfigReadBackData};
}

Route firmwareRoute()
{
    using namespace update;
    return {0, FirmwareStart, FirmwareData, false, 0, 0};
}

std::optional<Route> modeRoute(int modeNumber)
{
    using namespace update;
    if (modeNumber < 1 || modeNumber > 4)
        return std::nullopt;
    // Modes 1 to 4 become index bytes 0 to 3; all modes share one set of commands and are told
    // apart by this byte.
    return Route{uchar(modeNumber - 1), ModeFileStart, ModeFileData, true, ModeReadBackStart, ModeReadBackData};
}

std::optional<Route> routeOf(const DeviceFile &file)
{
    switch (file.kind) {
    case filehead::KindConfig: return configRoute();
    case filehead::KindFirmware: return firmwareRoute();
    case filehead::KindMode: return modeRoute(file.mode);
    }
    return std::nullopt;
}

QByteArray downloadStartPayload(uchar index, const QByteArray &header, const QDateTime &when)
{
    QByteArray out(kStartPayloadSize, '\0');
    out[0] = static_cast<char>(index);
    // At most kHeaderSize bytes are copied into a zero-filled buffer. A short header therefore
    // leaves a zero gap, and a long one cannot spill into the time stamp at kStartTimeOffset.
    out.replace(kStartHeaderOffset, qMin(header.size(), filehead::kHeaderSize), header.left(filehead::kHeaderSize));
    out.replace(kStartTimeOffset, filehead::kTimeStampSize, filehead::timeStamp(when));
    return out;
}

int chunkCount(qint64 bodySize)
{
    if (bodySize <= 0)
        return 0;
    // Rounds up: a 1025-byte body gives (1025 + 511) / 512 = 3 chunks.
    return int((bodySize + kChunkSize - 1) / kChunkSize);
}

int chunkLength(qint64 bodySize, int k)
{
    if (k < 0 || k >= chunkCount(bodySize))
        return 0;
    // For 1025 bytes and k = 2, rest is 1025 - 1024 = 1, so the last chunk is 1 byte; earlier
    // chunks are capped at kChunkSize.
    const qint64 rest = bodySize - qint64(k) * kChunkSize;
    return int(qMin<qint64>(rest, kChunkSize));
}

qint64 chunkOffset(quint32 k)
{
    return qint64(k) * kChunkSize;
}

QByteArray dataPayload(const QByteArray &body, int k)
{
    const int length = chunkLength(body.size(), k);
    // An index out of range yields an empty payload rather than a chunk header with length 0.
    if (length == 0)
        return QByteArray();
    QByteArray out;
    out.reserve(kChunkHeaderSize + length);
    appendLe32(out, quint32(k));
    appendLe32(out, quint32(length));
    out.append(body.mid(int(chunkOffset(quint32(k))), length));
    return out;
}

QVector<QByteArray> dataPayloads(const QByteArray &body)
{
    QVector<QByteArray> out;
    const int n = chunkCount(body.size());
    out.reserve(n);
    for (int k = 0; k < n; ++k)
        out.append(dataPayload(body, k));
    return out;
}

QByteArray readBackStartPayload(uchar index)
{
    return QByteArray(1, static_cast<char>(index));
}

QByteArray readBackRequestPayload(quint32 k, quint32 length)
{
    QByteArray out;
    appendLe32(out, k);
    appendLe32(out, length);
    return out;
}

QVector<QByteArray> readBackRequests(quint32 total)
{
    QVector<QByteArray> out;
    const int n = chunkCount(total);
    out.reserve(n);
    for (int k = 0; k < n; ++k)
        out.append(readBackRequestPayload(quint32(k), quint32(chunkLength(total, k))));
    return out;
}

ReadBackStart decodeReadBackStart(const QVector<uchar> &answer, uchar kind)
{
    ReadBackStart r;
    // The answer carries the result code at byte 0, so a whole header needs one byte more than
    // kHeaderSize.
    if (answer.size() < 1 + filehead::kHeaderSize)
        return r;
    const QByteArray payload(reinterpret_cast<const char *>(answer.constData() + 1), answer.size() - 1);
    QByteArray header = payload.left(filehead::kHeaderSize);
    if (!filehead::hasMagic(header))
        return r;
    r.ok = true;
    // Bodies of 16 MiB and more are beyond this protocol: the top byte is not used.
    r.total = filehead::bodyLength(header) & 0xFFFFFF;
    // The kind byte is overwritten with the caller's kind, whatever the device reported there.
    header[filehead::kKindOffset] = static_cast<char>(kind);
    r.header = header;
    r.timeStamp = payload.mid(filehead::kHeaderSize, filehead::kTimeStampSize);
    return r;
}

QString noHeaderMessage()
{
    return QCoreApplication::translate("Transfer", "未找到文件头标识");
}

ReadBackBody::ReadBackBody(quint32 total)
    : m_total(total)
    , m_expected(chunkCount(total))
{
    // The reservation is capped at 16 MiB, so even a large total reserves no more than that up
    // front.
    m_bytes.reserve(int(qMin<quint32>(total, 1u << 24)));
}

bool ReadBackBody::add(const QByteArray &data)
{
    if (m_broken)
        return false;
    // Chunks must arrive in order and at exactly the expected length. For a total of 1025, the
    // first two adds need 512 bytes and the third needs 1 byte. A fourth add breaks the body,
    // since m_received has reached m_expected.
    if (m_received >= m_expected || data.size() != chunkLength(m_total, m_received)) {
        m_broken = true;
        return false;
    }
    m_bytes.append(data);
    ++m_received;
    return true;
}

ReadBackVerdict ReadBackBody::verdict(const QByteArray &header) const
{
    return m_broken ? ReadBackVerdict::Incomplete : readBackVerdict(header, m_total, m_bytes);
}

ReadBackVerdict readBackVerdict(const QByteArray &header, quint32 total, const QByteArray &body)
{
    // The length is judged before the CRC, so a short body reads as Incomplete rather than
    // CrcMismatch.
    if (quint32(body.size()) != total)
        return ReadBackVerdict::Incomplete;
    if (crc16Modbus(body) != filehead::bodyCrc(header))
        return ReadBackVerdict::CrcMismatch;
    return ReadBackVerdict::Complete;
}

QString readBackIncompleteMessage(const QString &name)
{
    return QCoreApplication::translate("Transfer", "%1文件回读不完整，未写入文件").arg(name);
}

QString readBackCrcMessage(const QString &name)
{
    return QCoreApplication::translate("Transfer", "%1文件回读数据与文件头校验不符，未写入文件").arg(name);
}

QString transferBusyMessage()
{
    return QCoreApplication::translate("Transfer", "文件传输尚未完成，请稍后再试");
}

qint64 firstDifference(const QByteArray &sent, const QByteArray &readBack)
{
    if (sent == readBack)
        return -1;
    const int common = qMin(sent.size(), readBack.size());
    int at = 0;
    // Scans the common prefix: for sent ABC and readBack ABD the result is 2, and for ABC against
    // AB it is also 2, the shorter length.
    while (at < common && sent.at(at) == readBack.at(at))
        ++at;
    return at;
}

QString verifyMismatch(const QString &name, const QByteArray &sent, const QByteArray &readBack)
{
    if (sent == readBack)
        return QString();
    const QString lead = QCoreApplication::translate("Transfer", "%1文件回读校验不符：").arg(name);
    const int common = qMin(sent.size(), readBack.size());
    const int at = int(firstDifference(sent, readBack));
    // firstDifference equals the common length only when one array is a prefix of the other, since
    // equal arrays returned earlier.
    if (at == common) {
        // One is the other cut short.
        const int sentBody = qMax(0, sent.size() - filehead::kHeaderSize);
        const int readBody = qMax(0, readBack.size() - filehead::kHeaderSize);
        return lead + QCoreApplication::translate("Transfer", "数据长度不同（下载%1字节，回读%2字节）").arg(sentBody).arg(readBody);
    }
    // Offsets are reported relative to the part they fall in: with a 64-byte header, a difference
    // at byte 70 is shown as data offset 6.
    const bool inHeader = at < filehead::kHeaderSize;
    const auto hex = [](char c) { return QStringLiteral("%1").arg(uchar(c), 2, 16, QLatin1Char('0')).toUpper(); };
    return lead + QCoreApplication::translate("Transfer", "%1偏移%2处不同（下载0x%3，回读0x%4）")
                      .arg(inHeader ? QCoreApplication::translate("Transfer", "文件头") : QCoreApplication::translate("Transfer", "数据"))
                      .arg(inHeader ? at : at - filehead::kHeaderSize)
                      .arg(hex(sent.at(at)), hex(readBack.at(at)));
}

QString verifyMatchMessage(const QString &name)
{
    return QCoreApplication::translate("Transfer", "%1文件回读校验一致").arg(name);
}

std::optional<DownloadStart> decodeDownloadStartPayload(const QByteArray &payload)
{
    if (payload.size() < kStartPayloadSize)
        return std::nullopt;
    DownloadStart s;
    s.index = static_cast<uchar>(payload.at(0));
    s.header = payload.mid(kStartHeaderOffset, filehead::kHeaderSize);
    s.timeStamp = payload.mid(kStartTimeOffset, filehead::kTimeStampSize);
    return s;
}

std::optional<Chunk> decodeDataPayload(const QByteArray &payload)
{
    if (payload.size() < kChunkHeaderSize)
        return std::nullopt;
    Chunk c;
    c.index = le32At(payload, 0);
    c.length = le32At(payload, 4);
    if (quint64(payload.size() - kChunkHeaderSize) != quint64(c.length))
        return std::nullopt;
    c.data = payload.mid(kChunkHeaderSize);
    return c;
}

std::optional<ChunkRequest> decodeReadBackRequestPayload(const QByteArray &payload)
{
    if (payload.size() < kReadBackRequestSize)
        return std::nullopt;
    return ChunkRequest{le32At(payload, 0), le32At(payload, 4)};
}

QByteArray readBackStartAnswer(const QByteArray &header, const QByteArray &timeStamp)
{
    // fitted pads or cuts each part, so the answer always has the fixed 1 + 64 + 14 layout that
    // decodeReadBackStart reads.
    return QByteArray(1, static_cast<char>(cmd::result::Ok)) + fitted(header, filehead::kHeaderSize)
           + fitted(timeStamp, filehead::kTimeStampSize);
}

ChannelCheck modeChannelCheck(const QByteArray &body, int deviceChannels)
{
    // A body too short to hold the channel count byte counts as stating no count.
    const int stated = body.size() > pfile::kModeChannelCountOffset
                           ? static_cast<uchar>(body.at(pfile::kModeChannelCountOffset))
                           : 0;
    // A stated count must match the device exactly; only an unstated count falls through to the
    // device-based cases below.
    if (stated != 0)
        return stated == deviceChannels ? ChannelCheck::Go : ChannelCheck::Mismatch;
    if (deviceChannels == 32)
        return ChannelCheck::AskUpdate;
    if (deviceChannels == 0)
        return ChannelCheck::Go;
    return ChannelCheck::Mismatch;
}

void markModeFor32Channels(QByteArray &header, QByteArray &body)
{
    const int minSize = pfile::kModeChannelCountOffset + 1;
    // Pads with zeros up to the channel count byte so the write below stays in range.
    if (body.size() < minSize)
        body.append(QByteArray(minSize - body.size(), '\0'));
    body[pfile::kModeChannelCountOffset] = 32;
    if (header.size() < filehead::kHeaderSize)
        header.append(QByteArray(filehead::kHeaderSize - header.size(), '\0'));
    // The length and CRC are written after the body is final, so the header describes the body as
    // modified here.
    putLe32(header, filehead::kBodyLengthOffset, quint32(body.size()));
    filehead::setBodyCrc(header, crc16Modbus(body));
}

QString channelMismatchMessage(const QString &name)
{
    return QCoreApplication::translate("Transfer", "%1文件通道数量不匹配，请重新选择").arg(name);
}

QString channelUpdateQuestion(const QString &name)
{
    return QCoreApplication::translate("Transfer", "%1文件通道数量不匹配，是否更新文件").arg(name);
}

QString channelUpdateRefused(const QString &name)
{
    return QCoreApplication::translate("Transfer", "%1文件通道数量不匹配，已停止导入").arg(name);
}

} // namespace xfer
