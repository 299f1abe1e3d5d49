// The simulator's device model fed whole exchanges: arbitrary bytes on the
// line, well-formed requests with arbitrary commands and payloads, whole file
// downloads with arbitrary bodies, the line closing, and its state saved and
// restored.
//
// Input: one byte choosing the channel count and firmware generation, then
// operations, each a byte choosing its kind and what follows it.
//
// Every well-formed request on a clean line gets exactly one answer frame
// that the console's receiver takes: the same command, the sequence number
// + 1, a result code first. A successful read answer must be one the
// console's decoders accept. A saved state restores to the same state.
#include "fuzzcheck.h"

#include "sim/device.h"

#include "core/alg_bytes.h"
#include "core/calibration.h"
#include "core/config_codec.h"
#include "core/file_header.h"
#include "core/firmware.h"
#include "core/nrnli_codec.h"
#include "core/transfer.h"
#include "core/wdrc_codec.h"
#include "link/commands.h"
#include "link/commandtable.h"
#include "link/frame.h"

#include <QDateTime>
#include <QJsonDocument>

namespace {

using namespace cmd;

// Lengths the commands take, so that a length byte reaches them directly.
constexpr int kLengths[] = {232, 320, 128, 520, 16, 17, 12, 9, 8, 64, 96, 128, 24, 32, 4, 2};

QVector<uchar> asVector(const QByteArray &b)
{
    return QVector<uchar>(reinterpret_cast<const uchar *>(b.constData()),
                          reinterpret_cast<const uchar *>(b.constData()) + b.size());
}

void putU32(QByteArray &p, int offset, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[offset + i] = char((v >> (8 * i)) & 0xFF);
}

// The console must be able to read what the device answers successfully.
void checkReadable(uchar c, uchar sub, const QByteArray &answer, int channels)
{
    if (answer.isEmpty() || answer.at(0) != 0)
        return;
    const QVector<uchar> a = asVector(answer);
    const QByteArray body = algo::answerBody(a);
    switch (c) {
    case Config:
        switch (sub) {
        case cfg::ReadVolumeOperation: FUZZ_CHECK(cfg::decodeVolumeOperationAnswer(a)); break;
        case cfg::ReadVolumeKey: FUZZ_CHECK(cfg::decodeVolumeKeyAnswer(a)); break;
        case cfg::ReadKnob: FUZZ_CHECK(cfg::decodeKnobAnswer(a)); break;
        case cfg::ReadPickup: FUZZ_CHECK(cfg::decodePickupAnswer(a)); break;
        case cfg::ReadPlayback: FUZZ_CHECK(cfg::decodePlaybackAnswer(a)); break;
        case cfg::ReadDeviceModel: FUZZ_CHECK(calib::decodeModelAnswer(a)); break;
        case cfg::ReadParamSetCount: FUZZ_CHECK(cfg::decodeParamSetCountAnswer(a)); break;
        case cfg::ReadAudioCompensation: FUZZ_CHECK(cfg::decodeAudioCompensationAnswer(a)); break;
        }
        break;
    case Algorithm:
        switch (sub) {
        case algo::ReadChannelCount: {
            const std::optional<int> n = algo::decodeWdrcChannelCount(body);
            FUZZ_CHECK(n && *n == channels);
            break;
        }
        case algo::ReadWdrcAll: FUZZ_CHECK(algo::decodeWdrcAllBlock(body)); break;
        case algo::ReadWdrcCt:
        case algo::ReadWdrcGain:
        case algo::ReadWdrcMpo: FUZZ_CHECK(algo::decodeWdrcBytePayload(body, channels).size() == channels); break;
        case algo::ReadWdrcCr: FUZZ_CHECK(algo::decodeWdrcCrPayload(body, channels).size() == channels); break;
        case algo::ReadWdrcTimes: FUZZ_CHECK(algo::decodeWdrcTimesPayload(body)); break;
        case algo::ReadNr: FUZZ_CHECK(algo::decodeNrPayload(body)); break;
        case algo::ReadNli: FUZZ_CHECK(algo::decodeNliPayload(body)); break;
        case algo::ReadEq: FUZZ_CHECK(body.size() == VirtualHearingAid::kEqBands); break;
        }
        break;
    case Update:
        switch (sub) {
        case update::ReadFirmwareHeader: FUZZ_CHECK(fw::parseHeaderAnswer(a).ok); break;
        case update::ConfigReadBackStart:
        case update::ModeReadBackStart: {
            // Either no file (no magic) or a header the console reads back from.
            const uchar kind = sub == update::ConfigReadBackStart ? filehead::KindConfig : filehead::KindMode;
            const xfer::ReadBackStart s = xfer::decodeReadBackStart(a, kind);
            FUZZ_CHECK(answer.size() == 1 + filehead::kHeaderSize + filehead::kTimeStampSize);
            FUZZ_CHECK(s.ok == filehead::hasMagic(answer.mid(1, filehead::kHeaderSize)));
            break;
        }
        }
        break;
    }
}

class Line
{
public:
    Line(VirtualHearingAid &device) : m_device(device) {}

    // A request frame; on a clean line exactly one answer must come back.
    void request(uchar c, uchar sub, const QByteArray &payload)
    {
        m_seq = frame::nextSequence(m_seq);
        const QVector<VirtualHearingAid::Exchange> ex = m_device.feed(frame::build(c, sub, m_seq, payload));
        if (m_clean) {
            FUZZ_CHECK(ex.size() == 1);
            FUZZ_CHECK(ex[0].cmd == c && ex[0].subCmd == sub && ex[0].sequence == m_seq);
            FUZZ_CHECK(ex[0].request == payload);
        }
        check(ex);
    }

    void raw(const QByteArray &bytes)
    {
        check(m_device.feed(bytes));
        // Half a frame may be left in the receiver: what comes next is no
        // longer known to be answered one for one.
        m_clean = false;
    }

    void close()
    {
        m_device.endConnection();
        m_clean = true;
    }

private:
    void check(const QVector<VirtualHearingAid::Exchange> &ex)
    {
        // FUZZ_TRACE=1 shows what the device answered, to see what a seed reaches.
        static const bool trace = qEnvironmentVariableIsSet("FUZZ_TRACE");
        for (const VirtualHearingAid::Exchange &e : ex) {
            FUZZ_CHECK(!e.answer.isEmpty());
            if (trace)
                std::fprintf(stderr, "%u/%02x %d bytes -> result %02x, %d bytes\n", e.cmd, e.subCmd,
                             int(e.request.size()), uchar(e.answer.at(0)), int(e.answer.size()));
            FrameReceiver console(12, FrameReceiver::EndByte::SkipJunk);
            int got = 0;
            console.setHandler([&](const ReceivedFrame &f, quint16 seq) {
                ++got;
                FUZZ_CHECK(f.cmd == e.cmd && f.subCmd == e.subCmd);
                FUZZ_CHECK(seq == quint16(e.sequence + 1));
                FUZZ_CHECK(QByteArray(reinterpret_cast<const char *>(f.payload.constData()), f.payload.size())
                           == e.answer);
            });
            console.feed(e.frame);
            FUZZ_CHECK(got == 1 && console.state() == 0);
            checkReadable(e.cmd, e.subCmd, e.answer, m_device.channels());
            // A successful read carries exactly what the command table says,
            // the length the console holds every answer to.
            const cmdtable::Command *c = cmdtable::find(e.cmd, e.subCmd);
            if (c && c->reads && e.answer.at(0) == 0)
                FUZZ_CHECK(e.answer.size() - 1 == cmdtable::answerBytes(*c, e.request, m_device.channels()));
        }
    }

    VirtualHearingAid &m_device;
    quint16 m_seq = frame::kFirstSequenceSeed;
    bool m_clean = true;
};

QByteArray payloadFrom(fuzz::Input &in, uchar sub, uchar c, uchar op)
{
    const uchar sel = in.byte();
    int len = sel;
    if (sel >= 0xF0)
        len = kLengths[sel - 0xF0];
    QByteArray p = in.bytes(size_t(len));
    p.append(QByteArray(len - p.size(), '\0'));
    if (c == Update && (op & 0x40)) {
        // Make the stated lengths agree with the payload, and keep the flash
        // ranges that cost what they cover small.
        switch (sub) {
        case update::FirmwareData:
        case update::ConfigFileData:
        case update::ModeFileData:
        case update::FlashWrite:
            if (p.size() >= 8)
                putU32(p, 4, quint32(p.size() - 8));
            break;
        case update::FlashVerify:
            if (p.size() >= 8)
                p[6] = p[7] = 0;
            break;
        case update::FlashCopy:
            if (p.size() >= 12)
                p[10] = p[11] = 0;
            break;
        }
    }
    return p;
}

// A whole download: start frame with a header for `body`, then its chunks.
void download(Line &line, fuzz::Input &in)
{
    const uchar which = in.byte();
    xfer::Route route;
    uchar kind;
    int size;
    switch (which % 3) {
    case 0:
        route = xfer::configRoute();
        kind = filehead::KindConfig;
        size = VirtualHearingAid::kConfigBodySize;
        break;
    case 1:
        route = *xfer::modeRoute(1 + (which >> 2) % 4);
        kind = filehead::KindMode;
        size = VirtualHearingAid::kModeBodySize;
        break;
    default:
        route = xfer::firmwareRoute();
        kind = filehead::KindFirmware;
        size = in.byte() + 1;
        break;
    }
    if (which & 0x80)
        size = in.u16() % (VirtualHearingAid::kMaxParamFileBody + 16);
    QByteArray body = in.bytes(size_t(size));
    body.append(QByteArray(size - body.size(), '\0'));
    QByteArray header = filehead::build(kind, QStringLiteral("HA10001"), QStringLiteral("1.00.00"), body);
    if (which & 0x40) {
        const int at = in.byte() % filehead::kHeaderSize;
        header[at] = char(in.byte());
    }
    const QDateTime when(QDate(2024, 3, 15), QTime(10, 30, 0), Qt::UTC);
    line.request(Update, route.start, xfer::downloadStartPayload(route.index, header, when));
    for (const QByteArray &chunk : xfer::dataPayloads(body))
        line.request(Update, route.data, chunk);
}

void roundTripState(VirtualHearingAid &device)
{
    const QJsonObject saved = device.saveState();
    const QByteArray text = QJsonDocument(saved).toJson(QJsonDocument::Compact);
    VirtualHearingAid copy(device.options());
    QString error;
    FUZZ_CHECK(copy.restoreState(QJsonDocument::fromJson(text).object(), &error));
    FUZZ_CHECK(copy.saveState() == saved);
    FUZZ_CHECK(copy.channels() == device.channels());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const uchar setup = in.byte();
    VirtualHearingAid::Options options;
    options.channels = algo::kWdrcChannelCounts[(setup & 0x7F) % algo::kWdrcChannelCountsSize];
    options.oldFirmware = setup & 0x80;
    // A fresh device costs a few small allocations: its flash keeps only
    // sectors that hold something.
    VirtualHearingAid device(options);
    Line line(device);
    bool roundTripped = false;

    for (int ops = 0; ops < 64 && !in.atEnd(); ++ops) {
        const uchar op = in.byte();
        switch (op & 0x0F) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: {
            const uchar c = op & 0x03;
            const uchar sub = in.byte();
            line.request(c, sub, payloadFrom(in, sub, c, op));
            break;
        }
        case 8: {
            // Any group number, also those the device does not have.
            const uchar c = in.byte();
            const uchar sub = in.byte();
            line.request(c, sub, payloadFrom(in, sub, c, op));
            break;
        }
        case 9:
        case 10:
            download(line, in);
            break;
        case 11:
            line.raw(in.bytes(in.byte()));
            break;
        case 12:
            line.close();
            break;
        case 13:
            // Costly (JSON both ways): once per input is enough to reach it.
            if (!roundTripped)
                roundTripState(device);
            roundTripped = true;
            break;
        case 14: {
            const quint64 before = device.revision();
            FUZZ_CHECK(device.setChannels(algo::kWdrcChannelCounts[in.byte() % algo::kWdrcChannelCountsSize]));
            FUZZ_CHECK(device.revision() >= before);
            break;
        }
        default: {
            // The command side alone, without a frame around it.
            const uchar sub = in.byte();
            const QByteArray payload = in.bytes(in.byte());
            FUZZ_CHECK(!device.handle(uchar(op >> 4 & 3), sub, payload).isEmpty());
            break;
        }
        }
    }
    return 0;
}
