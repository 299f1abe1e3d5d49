// Every decoder of what the device sends: the configuration, control,
// algorithm, model, header, read-back and flash answers as the console takes
// them, and the request payloads as the device model takes them.
//
// Input: one byte choosing the area (top three bits) and the decoder in it,
// one parameter byte (channel or band count, file kind), then the answer.
//
// Beyond not crashing, a decoder must keep what it promises: sizes it states,
// and for layouts with an encoder, decode(encode(decode(x))) == decode(x).
#include "fuzzcheck.h"

#include "core/alg_bytes.h"
#include "core/alg_limits.h"
#include "core/calibration.h"
#include "core/config_codec.h"
#include "core/eq_codec.h"
#include "core/file_header.h"
#include "core/firmware.h"
#include "core/flash_codec.h"
#include "core/nrnli_codec.h"
#include "core/param_files.h"
#include "core/transfer.h"
#include "core/wdrc_codec.h"
#include "link/commandtable.h"
#include "link/crc16.h"
#include "link/resulttexts.h"
#include "link/routing.h"

#include <cmath>

namespace {

// Copies the bytes into the QVector<uchar> form that the console-side answer decoders take.
QVector<uchar> asVector(const QByteArray &b)
{
    return QVector<uchar>(reinterpret_cast<const uchar *>(b.constData()),
                          reinterpret_cast<const uchar *>(b.constData()) + b.size());
}

// Inputs the decoder refuses prove nothing and are skipped. Values are compared rather than bytes,
// so reserved bits or padding that the encoder writes differently do not count as a failure.
template <typename T, typename Decode, typename Encode>
void roundTrip(const QVector<uchar> &answer, Decode decode, Encode encode)
{
    const std::optional<T> first = decode(answer);
    if (!first)
        return;
    const std::optional<T> again = decode(asVector(encode(*first)));
    FUZZ_CHECK(again && *again == *first);
}

void configAnswers(uchar which, const QVector<uchar> &a)
{
    using namespace cfg;
    // which is 0 to 31, so each of the eight cases is reached by four selector values.
    switch (which % 8) {
    case 0: roundTrip<bool>(a, decodeVolumeOperationAnswer, volumeOperationAnswer); break;
    case 1: roundTrip<VolumeKey>(a, decodeVolumeKeyAnswer, volumeKeyAnswer); break;
    case 2: roundTrip<Knob>(a, decodeKnobAnswer, knobAnswer); break;
    case 3: roundTrip<Pickup>(a, decodePickupAnswer, pickupAnswer); break;
    case 4: roundTrip<Playback>(a, decodePlaybackAnswer, playbackAnswer); break;
    case 5: roundTrip<int>(a, decodeParamSetCountAnswer, paramSetCountAnswer); break;
    case 6: roundTrip<AudioCompensation>(a, decodeAudioCompensationAnswer, audioCompensationAnswer); break;
    default: {
        // The model answer must be accepted exactly when it holds a result byte plus a whole model
        // block, and every table must come out full size. When the builder accepts the records,
        // the rebuilt block must be exactly block-sized and decode to the same records.
        const std::optional<calib::Records> r = calib::decodeModelAnswer(a);
        FUZZ_CHECK(r.has_value() == (a.size() >= 1 + calib::kModelBlockSize));
        if (!r)
            break;
        for (const calib::Record &rec : *r)
            FUZZ_CHECK(rec.table.size() == calib::kTableSize);
        const calib::Block block = calib::buildModelBlock(*r);
        if (block.ok()) {
            FUZZ_CHECK(block.bytes.size() == calib::kModelBlockSize);
            FUZZ_CHECK(calib::decodeModelBlock(block.bytes) == r);
        }
        break;
    }
    }
}

// The device side reads the same layouts, stricter.
void configPayloads(uchar which, const QByteArray &p)
{
    using namespace cfg;
    switch (which % 8) {
    case 0: {
        const auto v = decodeVolumeOperationPayload(p);
        if (v)
            FUZZ_CHECK(decodeVolumeOperationPayload(volumeOperationPayload(*v)) == v);
        break;
    }
    case 1: {
        const auto v = decodeVolumeKeyPayload(p);
        if (v)
            FUZZ_CHECK(decodeVolumeKeyPayload(volumeKeyPayload(*v)) == v);
        break;
    }
    case 2: {
        const auto v = decodeKnobPayload(p);
        if (v)
            FUZZ_CHECK(decodeKnobPayload(knobPayload(*v)) == v);
        break;
    }
    case 3: {
        const auto v = decodeVolumeBlockStrict(p);
        if (v)
            FUZZ_CHECK(decodeVolumeBlockStrict(volumeBlock(*v)) == v);
        // The lax volume decoder must accept anything at least a block long, whatever the values.
        const auto lax = decodeVolumeBlock(p);
        FUZZ_CHECK(lax.has_value() == (p.size() >= kVolumeBlockSize));
        break;
    }
    case 4: {
        const auto v = decodeAudioCompensationBlockStrict(p);
        if (v)
            FUZZ_CHECK(decodeAudioCompensationBlockStrict(audioCompensationBlock(*v)) == v);
        // The lax audio decoder must also round-trip by itself, not only the strict one.
        const auto lax = decodeAudioCompensationBlock(p);
        if (lax)
            FUZZ_CHECK(decodeAudioCompensationBlock(audioCompensationBlock(*lax)) == lax);
        break;
    }
    case 5: {
        const auto v = decodePickupBlock(p);
        if (v)
            FUZZ_CHECK(decodePickupBlock(pickupBlock(*v)) == v);
        const auto w = decodePlaybackBlock(p);
        if (w)
            FUZZ_CHECK(decodePlaybackBlock(playbackBlock(*w)) == w);
        break;
    }
    case 6: {
        const auto n = decodeParamSetCountBlock(p);
        if (n)
            FUZZ_CHECK(decodeParamSetCountBlock(paramSetCountBlock(*n)) == n);
        break;
    }
    default: {
        // The split must succeed exactly when the body reaches kConfigUsedSize, and each block
        // then has its fixed size, which applyConfigBody relies on.
        const std::optional<pfile::ConfigBlocks> b = pfile::splitConfigBody(p);
        FUZZ_CHECK(b.has_value() == (p.size() >= pfile::kConfigUsedSize));
        if (b) {
            FUZZ_CHECK(b->volume.size() == kVolumeBlockSize && b->pickup.size() == kPickupBlockSize);
            FUZZ_CHECK(b->playback.size() == kPlaybackBlockSize && b->models.size() == calib::kModelBlockSize);
            FUZZ_CHECK(b->setCount.size() == kParamSetCountBlockSize);
            FUZZ_CHECK(b->audio.size() == kAudioCompensationBlockSize);
        }
        break;
    }
    }
}

void controlAnswers(uchar sub, const QVector<uchar> &a)
{
    // ctrlValues is run only to catch crashes, since its result is not checked.
    const routing::CtrlValues v = routing::ctrlValues(sub, a);
    (void)v;
    // The result byte is not part of either hex form. A 5-byte answer has 4 data bytes, giving 12
    // spaced and 8 compact characters.
    const int data = qMax(0, a.size() - 1);
    FUZZ_CHECK(routing::spacedHex(a).size() == 3 * data);
    FUZZ_CHECK(routing::compactReversedHex(a).size() == 2 * data);
    // The top two bits of the parameter byte serve as the group. A route naming a target and kind
    // must map back to some sub-command, though not necessarily this one.
    const routing::Route r = routing::routeFor(sub >> 6, sub);
    if (r.target != routing::Target::None && r.kind >= 0) {
        const std::optional<uchar> back = routing::subCommandOf(r.target, r.kind);
        FUZZ_CHECK(back.has_value());
    }
    const QByteArray frameBytes(reinterpret_cast<const char *>(a.constData()), a.size());
    FUZZ_CHECK(routing::ackedDataBytes(frameBytes) >= 0);
    if (!a.isEmpty()) {
        // The last argument tells whether a second byte exists and is nonzero. Whenever
        // decideAnswer stops, its message must be the result code's own text and must not be
        // empty.
        const AnswerDecision d = decideAnswer(sub >> 6, sub, a.at(0), a.size() > 1 && a.at(1));
        // A stop always says why, with the code's text.
        FUZZ_CHECK(d.goOn || d.message == resultMessage(sub >> 6, sub, a.at(0)));
        FUZZ_CHECK(d.goOn || !d.message.isEmpty());
    }
}

// The lengths of the command table: `param` names the command (group in
// the top two bits), the bytes serve as its request and its answer's data.
// The session refuses a read answer shorter than answerBytes() and cuts a
// longer one to it.
void lengthRules(uchar param, const QByteArray &raw)
{
    using Rule = cmdtable::Length::Rule;
    // The top two bits give the group and the low six the command. A parameter byte that names no
    // table entry is skipped.
    const cmdtable::Command *c = cmdtable::find(param >> 6, param & 0x3F);
    if (!c)
        return;
    // Each rule is tried at zero channels, at the start count and at the maximum, so per-channel
    // lengths meet both edges.
    for (int channels : {0, algo::kWdrcStartChannelCount, algo::kMaxWdrcChannels}) {
        const int need = cmdtable::answerBytes(*c, raw, channels);
        switch (c->answer.rule) {
        case Rule::None: FUZZ_CHECK(need == 0 && !c->reads); break;
        case Rule::Fixed: FUZZ_CHECK(need == c->answer.bytes && need > 0); break;
        case Rule::PerChannel: FUZZ_CHECK(need == c->answer.bytes * channels); break;
        case Rule::Asked:
            FUZZ_CHECK(cmdtable::answerLengthMeaningful(*c));
            // The asked length comes from the request's chunk header: -1 when the request is
            // shorter than that header, otherwise a value that fits in 16 bits.
            FUZZ_CHECK(raw.size() < xfer::kChunkHeaderSize ? need == -1 : need >= 0 && need <= 0xFFFF);
            break;
        case Rule::UpTo:
        case Rule::Chunk: FUZZ_CHECK(false); break; // no answer is laid out so
        }
        // Each request rule must accept exactly the sizes it describes. An UpTo request refuses an
        // empty payload, and a Chunk request is accepted exactly when decodeDataPayload accepts
        // it.
        const bool taken = cmdtable::requestLengthOk(*c, raw, channels);
        switch (c->request.rule) {
        case Rule::None: FUZZ_CHECK(taken == raw.isEmpty()); break;
        case Rule::Fixed: FUZZ_CHECK(taken == (raw.size() == c->request.bytes)); break;
        case Rule::PerChannel: FUZZ_CHECK(taken == (raw.size() == c->request.bytes * channels)); break;
        case Rule::UpTo: FUZZ_CHECK(taken == (!raw.isEmpty() && raw.size() <= c->request.bytes)); break;
        case Rule::Chunk: FUZZ_CHECK(taken == xfer::decodeDataPayload(raw).has_value()); break;
        case Rule::Asked: FUZZ_CHECK(false); break; // no request is laid out so
        }
    }
}

void algorithmAnswers(uchar which, uchar param, const QByteArray &body)
{
    // Area 3 feeds these decoders the answer body and area 4 the raw bytes, so each decoder meets
    // both shapes.
    switch (which % 7) {
    case 0: {
        const auto b = algo::decodeWdrcAllBlock(body);
        FUZZ_CHECK(b.has_value() == (body.size() >= algo::kWdrcBlockSize));
        if (b) {
            FUZZ_CHECK(b->channels.size() == algo::kMaxWdrcChannels);
            for (const algo::WdrcChannel &ch : b->channels) {
                // crForEditor may refuse a raw ratio, but any value it does give must lie within
                // kCrMin to kCrMax.
                const std::optional<double> cr = algo::crForEditor(ch.cr);
                FUZZ_CHECK(!cr || (*cr >= algo::kCrMin && *cr <= algo::kCrMax));
            }
        }
        break;
    }
    case 1: {
        // n runs one past the channel maximum, so the clamp is exercised. The byte decoders must
        // return min(n, maximum, available) values; for n = maximum+1 and a 10-byte body that is
        // min(maximum, 10).
        const int n = param % (algo::kMaxWdrcChannels + 2);
        const int most = qMin(n, algo::kMaxWdrcChannels);
        FUZZ_CHECK(algo::decodeWdrcBytePayload(body, n).size() == qMin(most, body.size()));
        FUZZ_CHECK(algo::decodeWdrcCrPayload(body, n).size() == qMin(most, body.size() / algo::kWdrcCrSize));
        break;
    }
    case 2: {
        const auto t = algo::decodeWdrcTimesPayload(body);
        FUZZ_CHECK(t.has_value() == (body.size() >= algo::kWdrcTimesPayloadSize));
        if (t)
            FUZZ_CHECK(algo::decodeWdrcTimesPayload(algo::buildWdrcTimesPayload(*t)) == t);
        const auto n = algo::decodeWdrcChannelCount(body);
        // Any nonempty body must give a count, and the count must lie from 1 to 255.
        FUZZ_CHECK(n.has_value() == !body.isEmpty());
        if (n)
            FUZZ_CHECK(*n >= 1 && *n <= 255);
        break;
    }
    case 3: {
        const auto nr = algo::decodeNrPayload(body);
        FUZZ_CHECK(nr.has_value() == !body.isEmpty());
        if (nr)
            FUZZ_CHECK(algo::decodeNrPayload(algo::buildNrPayload(*nr)) == nr);
        const auto nli = algo::decodeNliPayload(body);
        FUZZ_CHECK(nli.has_value() == (body.size() >= algo::kNliPayloadSize));
        if (nli) {
            const auto again = algo::decodeNliPayload(algo::buildNliPayload(nli->left, nli->right));
            FUZZ_CHECK(again && again->left == nli->left && again->right == nli->right);
        }
        break;
    }
    case 4: {
        // The gains taken are the smaller of the band count and the body size, and building then
        // decoding them must give the same gains.
        const int bands = param % (algo::kMaxEqBands + 2);
        const QVector<int> eq = algo::decodeEqPayload(body, bands);
        FUZZ_CHECK(eq.size() == qMin(bands, body.size()));
        FUZZ_CHECK(algo::decodeEqPayload(algo::buildEqPayload(eq), bands) == eq);
        break;
    }
    case 5: {
        // A mode body holds at most 64 bands; a caller asking for more gets those.
        const int bands = param % (algo::kMaxEqBands + 2);
        const std::optional<pfile::ModeContent> m = pfile::decodeModeBody(body, bands);
        // Asking for more than kMaxEqBands bands needs no more bytes than asking for exactly
        // kMaxEqBands.
        FUZZ_CHECK(m.has_value() == (body.size() >= pfile::kModeEqOffset + qMin(bands, algo::kMaxEqBands)));
        if (m) {
            FUZZ_CHECK(m->eq.size() == qMin(bands, algo::kMaxEqBands));
            FUZZ_CHECK(m->channels.size() == algo::kMaxWdrcChannels);
        }
        break;
    }
    default: {
        // A file marked for 32 channels goes to a device running 32.
        (void)xfer::modeChannelCheck(body, param);
        QByteArray header = filehead::build(filehead::KindMode, QStringLiteral("HA10001"),
                                            QStringLiteral("1.00.00"), body);
        QByteArray marked = body;
        xfer::markModeFor32Channels(header, marked);
        FUZZ_CHECK(filehead::bodyLength(header) == quint32(marked.size()));
        FUZZ_CHECK(filehead::bodyCrc(header) == crc16Modbus(marked));
        FUZZ_CHECK(marked.size() > pfile::kModeChannelCountOffset);
        FUZZ_CHECK(uchar(marked.at(pfile::kModeChannelCountOffset)) == 32);
        FUZZ_CHECK(xfer::modeChannelCheck(marked, 32) == xfer::ChannelCheck::Go);
        break;
    }
    }
}

void updateAnswers(uchar which, uchar param, const QVector<uchar> &a, const QByteArray &raw)
{
    switch (which % 6) {
    case 0: {
        const fw::HeaderAnswer h = fw::parseHeaderAnswer(a);
        if (h.ok) {
            FUZZ_CHECK(h.header.size() == filehead::kHeaderSize && filehead::hasMagic(h.header));
            FUZZ_CHECK(h.timeStamp.size() <= filehead::kTimeStampSize);
        } else {
            // A refused header answer must leave code, version and time stamp all empty.
            FUZZ_CHECK(h.code.isEmpty() && h.version.isEmpty() && h.timeStamp.isEmpty());
        }
        const QString shown = fw::displayTime(h.timeStamp);
        // Whatever time stamp the parser lets through must display as empty, 10 or 19 characters.
        // The raw bytes are fed in too, only to catch crashes.
        FUZZ_CHECK(shown.isEmpty() || shown.size() == 10 || shown.size() == 19);
        (void)fw::displayTime(raw);
        break;
    }
    case 1: {
        // Kinds 0 to 3 are asked for. An accepted start must carry the asked kind, and total is
        // the header's body length in its low 24 bits.
        const uchar kind = param % 4;
        const xfer::ReadBackStart s = xfer::decodeReadBackStart(a, kind);
        if (s.ok) {
            FUZZ_CHECK(s.header.size() == filehead::kHeaderSize && filehead::hasMagic(s.header));
            FUZZ_CHECK(filehead::kind(s.header) == kind);
            FUZZ_CHECK(s.total == (filehead::bodyLength(s.header) & 0xFFFFFF));
            FUZZ_CHECK(s.timeStamp.size() <= filehead::kTimeStampSize);
        }
        break;
    }
    case 2: {
        // A read-back answer by answer: a header, then chunks cut from the rest.
        fuzz::Input in(reinterpret_cast<const uint8_t *>(raw.constData()), size_t(raw.size()));
        const QByteArray header = in.bytes(filehead::kHeaderSize);
        // total stays below 4096 and chunks are cut at random sizes up to 599. add's return must
        // always be the opposite of broken.
        const quint32 total = in.u16() % 4096;
        xfer::ReadBackBody body(total);
        FUZZ_CHECK(body.expectedChunks() == xfer::chunkCount(total));
        while (!body.finished() && !in.atEnd()) {
            const QByteArray chunk = in.bytes(in.u16() % 600);
            const bool taken = body.add(chunk);
            FUZZ_CHECK(taken != body.broken());
        }
        const xfer::ReadBackVerdict v = body.verdict(header);
        // A Complete verdict needs exactly total bytes and must agree with readBackVerdict on the
        // same bytes. Whatever the verdict, the body never grows past total.
        if (v == xfer::ReadBackVerdict::Complete) {
            FUZZ_CHECK(!body.broken() && body.bytes().size() == int(total));
            FUZZ_CHECK(xfer::readBackVerdict(header, total, body.bytes()) == v);
        }
        FUZZ_CHECK(body.bytes().size() <= int(total));
        break;
    }
    case 3: {
        // Each payload must decode exactly when it reaches its fixed size. A decoded read-back
        // request must come back with the same index and length after being built again.
        const auto start = xfer::decodeDownloadStartPayload(raw);
        FUZZ_CHECK(start.has_value() == (raw.size() >= xfer::kStartPayloadSize));
        if (start) {
            FUZZ_CHECK(start->header.size() == filehead::kHeaderSize);
            FUZZ_CHECK(start->timeStamp.size() == filehead::kTimeStampSize);
        }
        const auto req = xfer::decodeReadBackRequestPayload(raw);
        FUZZ_CHECK(req.has_value() == (raw.size() >= xfer::kReadBackRequestSize));
        if (req) {
            const auto again = xfer::decodeReadBackRequestPayload(xfer::readBackRequestPayload(req->index, req->length));
            FUZZ_CHECK(again && again->index == req->index && again->length == req->length);
        }
        break;
    }
    case 4: {
        const auto chunk = xfer::decodeDataPayload(raw);
        if (chunk) {
            FUZZ_CHECK(chunk->data.size() == int(chunk->length));
            FUZZ_CHECK(raw.size() == xfer::kChunkHeaderSize + chunk->data.size());
        }
        // The header and time stamp are cut at an arbitrary point, yet the answer must always be
        // one result byte plus a full header and time stamp. So the builder pads or cuts both to
        // size.
        const QByteArray answer = xfer::readBackStartAnswer(raw.left(param), raw.mid(param));
        FUZZ_CHECK(answer.size() == 1 + filehead::kHeaderSize + filehead::kTimeStampSize);
        break;
    }
    default: {
        // Flash read and verify answers.
        (void)flash::verifyResultText(a);
        // Any bytes turned into spaced hex must parse back to the same bytes.
        const QString hex = flash::spacedHex(raw);
        FUZZ_CHECK(flash::bytesOfSpacedHex(hex) == raw);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The result texts are filled once, on the first input, through the static initializer, before
    // decideAnswer's messages are compared with resultMessage.
    static const bool texts = (fillResultTexts(), true);
    (void)texts;
    fuzz::Input in(data, size);
    const uchar selector = in.byte();
    const uchar param = in.byte();
    const QByteArray raw = in.rest();
    const QVector<uchar> answer = asVector(raw);
    // Top three bits: the area; low five: the decoder within it.
    const uchar which = selector & 0x1F;
    // selector >> 5 is 0 to 7, and areas 5, 6 and 7 all go to updateAnswers, so the update
    // decoders get three eighths of the inputs.
    switch (selector >> 5) {
    case 0: configAnswers(which, answer); break;
    case 1: configPayloads(which, raw); break;
    case 2:
        // Area 2 passes the whole parameter byte rather than which, so every group and command
        // value can be reached.
        controlAnswers(param, answer);
        lengthRules(param, raw);
        break;
    case 3: algorithmAnswers(which, param, algo::answerBody(answer)); break;
    case 4: algorithmAnswers(which, param, raw); break;
    default: updateAnswers(which, param, answer, raw); break;
    }
    return 0;
}
