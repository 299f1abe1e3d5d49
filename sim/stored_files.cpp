/*
 * Holds the device's stored files and runs the group-3 download and read-back exchanges over them.
 * downloadStart validates the header and arms m_transfer. downloadData then appends chunks
 * strictly in order; on the last chunk it checks the CRC, applies a parameter body to DeviceState,
 * and only then replaces the slot. A read-back needs readBackStart first, which remembers which
 * slot was opened; readBackData then serves chunks from that slot's body. Any chunk out of order
 * or of the wrong length drops the whole transfer.
 */
#include "stored_files.h"

#include "device_state.h"
#include "payload_bytes.h"

#include "core/config_codec.h"
#include "core/device_limits.h"
#include "core/file_header.h"
#include "core/param_files.h"
#include "core/transfer.h"
#include "link/crc16.h"

namespace sim {

using namespace cmd;

namespace {

// What the factory image would show as its size and checksum.
constexpr quint32 kFactoryFirmwareLength = 0x2E400;
constexpr quint16 kFactoryFirmwareCrc = 0x5A3C;

} // namespace

// The factory header is built for an empty body, then its length and CRC fields are overwritten,
// so it reports the factory values rather than those of an empty body. All parameter slots, the
// transfer and the read-back state return to empty.
void StoredFiles::reset(const QString &firmwareCode, const QString &firmwareVersion)
{
    m_firmware = File();
    m_firmware.header = filehead::build(filehead::KindFirmware, firmwareCode, firmwareVersion, QByteArray());
    m_firmware.header.replace(filehead::kBodyLengthOffset, 4, u32Le(kFactoryFirmwareLength));
    filehead::setBodyCrc(m_firmware.header, kFactoryFirmwareCrc);
    m_firmware.timeStamp = QByteArrayLiteral("20240301120000");
    m_firmwareDownloaded = false;
    m_configFile = File();
    m_modeFiles = {};
    m_transfer = Transfer();
    m_wholeDownloads = 0;
    m_readBackMode = -1;
    m_configReadBackStarted = false;
}

// Firmware and config have only index 0, and mode slots run from 0 to m_modeFiles.size()-1. An
// unknown kind or index gives nullptr, which every caller uses as its OutOfRange test.
StoredFiles::File *StoredFiles::mutableSlot(uchar kind, int index)
{
    switch (kind) {
    case filehead::KindFirmware: return index == 0 ? &m_firmware : nullptr;
    case filehead::KindConfig: return index == 0 ? &m_configFile : nullptr;
    case filehead::KindMode: return (index >= 0 && index < int(m_modeFiles.size())) ? &m_modeFiles[index] : nullptr;
    }
    return nullptr;
}

// The const overload reuses mutableSlot, which only looks up a pointer and writes nothing.
const StoredFiles::File *StoredFiles::slot(uchar kind, int index) const
{
    return const_cast<StoredFiles *>(this)->mutableSlot(kind, index);
}

// Restoring firmware sets the downloaded flag just as a real download would, so the header is no
// longer taken for the factory one.
void StoredFiles::restore(uchar kind, int index, const File &file)
{
    File *f = mutableSlot(kind, index);
    Q_ASSERT(f);
    *f = file;
    if (kind == filehead::KindFirmware)
        m_firmwareDownloaded = true;
}

// Only index byte 0 is accepted. The answer is the stored header followed directly by its time
// stamp.
QByteArray StoredFiles::firmwareHeader(const QByteArray &p) const
{
    if (u8At(p, 0) != 0)
        return code(result::OutOfRange);
    return ok(m_firmware.header + m_firmware.timeStamp);
}

// Checks run in this order: the payload decodes and names an existing slot, the header has magic
// and its kind matches the command, and the announced length is nonzero and within the limit for
// that kind. Any refusal leaves m_transfer inactive, so the data chunks that follow are refused
// too.
QByteArray StoredFiles::downloadStart(uchar kind, const QByteArray &p, bool *changed)
{
    *changed = false;
    // Whatever was under way is abandoned; the stored file stays until a new
    // one has arrived whole and correct.
    m_transfer = Transfer();
    const std::optional<xfer::DownloadStart> start = xfer::decodeDownloadStartPayload(p);
    if (!start || !mutableSlot(kind, start->index))
        return code(result::OutOfRange);
    const QByteArray &header = start->header;
    if (!filehead::hasMagic(header) || filehead::kind(header) != kind)
        return code(result::OutOfRange);
    const quint32 length = filehead::bodyLength(header);
    const quint32 limit = kind == filehead::KindFirmware ? devlimits::kMaxFirmwareBody : devlimits::kMaxParamFileBody;
    if (length > limit)
        return code(result::OutOfRange);

    // No file of any kind is empty: a header announcing no body (a package
    // cut after its header, a length field of 0) is no firmware to replace
    // the running one with.
    if (length == 0)
        return code(result::OutOfRange);
    m_transfer.active = true;
    m_transfer.kind = kind;
    m_transfer.index = start->index;
    m_transfer.file.header = header;
    m_transfer.file.timeStamp = start->timeStamp;
    m_transfer.expectedLength = length;
    m_transfer.nextChunk = 0;
    return ok();
}

QByteArray StoredFiles::downloadData(uchar kind, const QByteArray &p, DeviceState &state, bool oldFirmware,
                                     int loseEvery, bool *changed)
{
    *changed = false;
    Transfer &t = m_transfer;
    const std::optional<xfer::Chunk> chunk = xfer::decodeDataPayload(p);
    // A chunk is taken only when it is the next one, for the active kind, with exactly the length
    // chunkLength gives for that position. Any mismatch cancels the transfer, so the console must
    // start again from downloadStart.
    if (!t.active || t.kind != kind || !chunk || chunk->index != t.nextChunk
        || chunk->length != quint32(xfer::chunkLength(t.expectedLength, int(t.nextChunk)))) {
        m_transfer = Transfer();
        return code(result::OutOfRange);
    }
    t.file.body.append(chunk->data);
    ++t.nextChunk;
    if (quint32(t.file.body.size()) < t.expectedLength)
        return ok();

    // Last chunk: the body must be what the header promised.
    Transfer finished = t;
    m_transfer = Transfer();
    if (crc16Modbus(finished.file.body) != filehead::bodyCrc(finished.file.header))
        return code(result::CrcError);
    // The counter only advances when loseEvery > 0, and it only counts downloads that passed the
    // CRC. With loseEvery 3, the 3rd, 6th and 9th whole downloads answer Ok but are neither stored
    // nor applied.
    if (loseEvery > 0 && ++m_wholeDownloads % quint64(loseEvery) == 0)
        return ok();

    // Parameter bodies are applied before the slot is written, so a body the settings refuse is
    // never stored. Firmware has nothing to apply and goes straight on.
    uchar r = result::Ok;
    if (kind == filehead::KindMode)
        r = applyModeBody(state, finished.index, finished.file.body);
    else if (kind == filehead::KindConfig)
        r = applyConfigBody(state, finished.file.body, oldFirmware);
    if (r != result::Ok)
        return code(r);

    if (kind == filehead::KindFirmware) {
        // The image itself is not kept: the device runs it and reports its header.
        finished.file.body.clear();
        m_firmwareDownloaded = true;
    }
    *mutableSlot(kind, finished.index) = finished.file;
    *changed = true;
    return ok();
}

// The slot is checked but may be empty. A mode start remembers its index for readBackData; any
// other kind sets the config read-back flag.
QByteArray StoredFiles::readBackStart(uchar kind, const QByteArray &p)
{
    const int index = u8At(p, 0);
    const File *f = slot(kind, index);
    if (!f)
        return code(result::OutOfRange);
    if (kind == filehead::KindMode)
        m_readBackMode = index;
    else
        m_configReadBackStarted = true;
    // With nothing stored, the empty header tells the console so.
    return f->present() ? xfer::readBackStartAnswer(f->header, f->timeStamp)
                        : xfer::readBackStartAnswer(QByteArray(), QByteArray());
}

// Data is served only from a mode slot after a mode start, or from the config slot after a config
// start. The request must lie wholly inside the stored body: a length from 1 to kChunkSize, and
// chunkOffset(index) plus that length no larger than the body size.
QByteArray StoredFiles::readBackData(uchar kind, const QByteArray &p) const
{
    const File *f = nullptr;
    if (kind == filehead::KindMode && m_readBackMode >= 0)
        f = slot(kind, m_readBackMode);
    else if (kind == filehead::KindConfig && m_configReadBackStarted)
        f = slot(kind, 0);
    const std::optional<xfer::ChunkRequest> request = xfer::decodeReadBackRequestPayload(p);
    if (!f || !f->present() || !request)
        return code(result::OutOfRange);
    const qint64 from = xfer::chunkOffset(request->index);
    const qint64 len = request->length;
    if (len < 1 || len > xfer::kChunkSize || from + len > f->body.size())
        return code(result::OutOfRange);
    return ok(f->body.mid(int(from), int(len)));
}

// Every part is checked before the set changes: the set index, a body decoded with all kMaxEqBands
// bands, the channel count marker, the times, each of the device's n WDRC channels, NR and each EQ
// gain. Only the first n channels of the file are checked and copied.
uchar StoredFiles::applyModeBody(DeviceState &state, int setIndex, const QByteArray &body)
{
    if (setIndex < 0 || setIndex >= int(state.sets.size()))
        return result::OutOfRange;
    // The device holds every EQ band, so the body must too.
    const std::optional<pfile::ModeContent> m = pfile::decodeModeBody(body, algo::kMaxEqBands);
    if (!m)
        return result::OutOfRange;
    const int n = state.channels;
    // The file says which channel count it was made for (0: it does not say).
    if (m->channelCount != 0 && m->channelCount != n)
        return result::OutOfRange;
    if (!timesInRange(m->times))
        return result::OutOfRange;
    for (int k = 0; k < n; ++k) {
        if (!wdrcChannelInRange(m->channels[k]))
            return result::OutOfRange;
    }
    if (m->nr < algo::kNrMin || m->nr > algo::kNrMax)
        return result::OutOfRange;
    for (int g : m->eq) {
        if (g < algo::kEqMin || g > algo::kEqMax)
            return result::OutOfRange;
    }

    AlgorithmSet &set = state.sets[setIndex];
    for (int k = 0; k < n; ++k)
        set.wdrc[k] = m->channels[k];
    set.times = m->times;
    set.nr = m->nr;
    set.nliLeft = m->nli.left;
    set.nliRight = m->nli.right;
    set.eq = m->eq;
    return result::Ok;
}

// Every block is decoded and range-checked before ConfigState changes, and the set count must lie
// between 1 and state.sets.size(). With oldFirmware the audio block is never read, and the stored
// audio compensation stays as it was.
uchar StoredFiles::applyConfigBody(DeviceState &state, const QByteArray &body, bool oldFirmware)
{
    const std::optional<pfile::ConfigBlocks> b = pfile::splitConfigBody(body);
    if (!b)
        return result::OutOfRange;
    const std::optional<cfg::Volume> volume = cfg::decodeVolumeBlockStrict(b->volume);
    const std::optional<cfg::Pickup> pickup = cfg::decodePickupBlock(b->pickup);
    const std::optional<cfg::Playback> playback = cfg::decodePlaybackBlock(b->playback);
    const std::optional<int> count = cfg::decodeParamSetCountBlock(b->setCount);
    if (!volume || !volumeInRange(*volume) || !pickup || !playback)
        return result::OutOfRange;
    if (!count || *count < 1 || *count > int(state.sets.size()))
        return result::OutOfRange;
    // Older firmware has no audio compensation and skips that block.
    std::optional<cfg::AudioCompensation> audio;
    if (!oldFirmware) {
        audio = cfg::decodeAudioCompensationBlockStrict(b->audio);
        if (!audio || !audioInRange(*audio))
            return result::OutOfRange;
    }

    ConfigState &cf = state.config;
    cf.volume = *volume;
    cf.pickup = *pickup;
    cf.playback = *playback;
    cf.deviceModels = b->models;
    cf.parameterSetCount = *count;
    if (audio)
        cf.audio = *audio;
    // These run after the new values are in place, so both see the new set count and volume
    // settings.
    state.clampActiveSet();
    state.clampVolumes();
    return result::Ok;
}

} // namespace sim
