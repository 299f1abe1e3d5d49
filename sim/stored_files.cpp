#include "stored_files.h"

#include "device_state.h"
#include "payload_bytes.h"

#include "core/device_limits.h"
#include "core/eq_codec.h"
#include "core/file_header.h"
#include "core/nrnli_codec.h"
#include "core/wdrc_codec.h"
#include "link/crc16.h"

namespace sim {

using namespace cmd;

namespace {

// Sections of a mode body.
constexpr int kModeWdrcOffset = 0;
constexpr int kModeChannelCountOffset = 511;
constexpr int kModeNrOffset = 512;
constexpr int kModeNliOffset = 576;
constexpr int kModeEqOffset = 640;
constexpr int kModeMinBody = kModeEqOffset + algo::kMaxEqBands;

// Sections of a configuration body.
constexpr int kCfgVolumeOffset = 0;
constexpr int kCfgPickupOffset = 6;
constexpr int kCfgPlaybackOffset = 10;
constexpr int kCfgModelsOffset = 12;
constexpr int kCfgCountOffset = 332;
constexpr int kCfgAudioOffset = 333;
constexpr int kCfgMinBody = kCfgAudioOffset + kAudioBlockSize;

// What the factory image would show as its size and checksum.
constexpr quint32 kFactoryFirmwareLength = 0x2E400;
constexpr quint16 kFactoryFirmwareCrc = 0x5A3C;

} // namespace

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
    m_readBackMode = -1;
    m_configReadBackStarted = false;
}

StoredFiles::File *StoredFiles::mutableSlot(uchar kind, int index)
{
    switch (kind) {
    case filehead::KindFirmware: return index == 0 ? &m_firmware : nullptr;
    case filehead::KindConfig: return index == 0 ? &m_configFile : nullptr;
    case filehead::KindMode: return (index >= 0 && index < int(m_modeFiles.size())) ? &m_modeFiles[index] : nullptr;
    }
    return nullptr;
}

const StoredFiles::File *StoredFiles::slot(uchar kind, int index) const
{
    return const_cast<StoredFiles *>(this)->mutableSlot(kind, index);
}

void StoredFiles::restore(uchar kind, int index, const File &file)
{
    File *f = mutableSlot(kind, index);
    Q_ASSERT(f);
    *f = file;
    if (kind == filehead::KindFirmware)
        m_firmwareDownloaded = true;
}

QByteArray StoredFiles::firmwareHeader(const QByteArray &p) const
{
    if (u8At(p, 0) != 0)
        return code(result::OutOfRange);
    return ok(m_firmware.header + m_firmware.timeStamp);
}

QByteArray StoredFiles::downloadStart(uchar kind, const QByteArray &p, bool *changed)
{
    *changed = false;
    // Whatever was under way is abandoned; the stored file stays until a new
    // one has arrived whole and correct.
    m_transfer = Transfer();
    const int index = u8At(p, 0);
    if (!mutableSlot(kind, index))
        return code(result::OutOfRange);
    const QByteArray header = p.mid(1, filehead::kHeaderSize);
    if (!filehead::hasMagic(header) || filehead::kind(header) != kind)
        return code(result::OutOfRange);
    const quint32 length = filehead::bodyLength(header);
    const quint32 limit = kind == filehead::KindFirmware ? devlimits::kMaxFirmwareBody : devlimits::kMaxParamFileBody;
    if (length > limit)
        return code(result::OutOfRange);

    // An empty body is complete at once; it can only be a firmware header.
    if (length == 0 && kind != filehead::KindFirmware)
        return code(result::OutOfRange);
    m_transfer.active = true;
    m_transfer.kind = kind;
    m_transfer.index = index;
    m_transfer.file.header = header;
    m_transfer.file.timeStamp = p.mid(1 + filehead::kHeaderSize, filehead::kTimeStampSize);
    m_transfer.expectedLength = length;
    m_transfer.nextChunk = 0;
    if (length == 0) {
        m_firmware = m_transfer.file;
        m_firmwareDownloaded = true;
        m_transfer = Transfer();
        *changed = true;
    }
    return ok();
}

QByteArray StoredFiles::downloadData(uchar kind, const QByteArray &p, DeviceState &state, bool oldFirmware,
                                     bool *changed)
{
    *changed = false;
    Transfer &t = m_transfer;
    const quint32 chunk = u32At(p, 0);
    const quint32 len = u32At(p, 4);
    const quint32 done = quint32(t.file.body.size());
    const quint32 expectedLen = qMin<quint32>(devlimits::kMaxTransferChunk, t.expectedLength - done);
    if (!t.active || t.kind != kind || chunk != t.nextChunk || len != expectedLen) {
        m_transfer = Transfer();
        return code(result::OutOfRange);
    }
    t.file.body.append(p.mid(8));
    ++t.nextChunk;
    if (quint32(t.file.body.size()) < t.expectedLength)
        return ok();

    // Last chunk: the body must be what the header promised.
    Transfer finished = t;
    m_transfer = Transfer();
    if (crc16Modbus(finished.file.body) != filehead::bodyCrc(finished.file.header))
        return code(result::CrcError);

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
    if (!f->present()) {
        // Nothing stored: a header without the magic tells the console so.
        return ok(QByteArray(filehead::kHeaderSize + filehead::kTimeStampSize, '\0'));
    }
    return ok(f->header + f->timeStamp.leftJustified(filehead::kTimeStampSize, '\0', true));
}

QByteArray StoredFiles::readBackData(uchar kind, const QByteArray &p) const
{
    const File *f = nullptr;
    if (kind == filehead::KindMode && m_readBackMode >= 0)
        f = slot(kind, m_readBackMode);
    else if (kind == filehead::KindConfig && m_configReadBackStarted)
        f = slot(kind, 0);
    if (!f || !f->present())
        return code(result::OutOfRange);
    const quint64 chunk = u32At(p, 0);
    const quint64 len = u32At(p, 4);
    const quint64 from = chunk * devlimits::kMaxTransferChunk;
    if (len < 1 || len > devlimits::kMaxTransferChunk || from + len > quint64(f->body.size()))
        return code(result::OutOfRange);
    return ok(f->body.mid(int(from), int(len)));
}

uchar StoredFiles::applyModeBody(DeviceState &state, int setIndex, const QByteArray &body)
{
    if (body.size() < kModeMinBody || setIndex < 0 || setIndex >= int(state.sets.size()))
        return result::OutOfRange;
    const int n = state.channels;
    // The file says which channel count it was made for (0: it does not say).
    const int made = u8At(body, kModeChannelCountOffset);
    if (made != 0 && made != n)
        return result::OutOfRange;

    const std::optional<algo::WdrcBlock> b =
        algo::decodeWdrcAllBlock(body.mid(kModeWdrcOffset, algo::kWdrcBlockSize));
    if (!b || !timesInRange(b->times))
        return result::OutOfRange;
    for (int k = 0; k < n; ++k) {
        if (!wdrcChannelInRange(b->channels[k]))
            return result::OutOfRange;
    }
    const int nr = s8At(body, kModeNrOffset);
    if (nr < algo::kNrMin || nr > algo::kNrMax)
        return result::OutOfRange;
    const std::optional<algo::NliValues> nli =
        algo::decodeNliPayload(body.mid(kModeNliOffset, algo::kNliPayloadSize));
    const QVector<int> eq = algo::decodeEqPayload(body.mid(kModeEqOffset, algo::kMaxEqBands), algo::kMaxEqBands);
    for (int g : eq) {
        if (g < algo::kEqMin || g > algo::kEqMax)
            return result::OutOfRange;
    }

    AlgorithmSet &set = state.sets[setIndex];
    for (int k = 0; k < n; ++k)
        set.wdrc[k] = b->channels[k];
    set.times = b->times;
    set.nr = nr;
    set.nliLeft = nli->left;
    set.nliRight = nli->right;
    set.eq = eq;
    return result::Ok;
}

uchar StoredFiles::applyConfigBody(DeviceState &state, const QByteArray &body, bool oldFirmware)
{
    if (body.size() < kCfgMinBody)
        return result::OutOfRange;
    const QByteArray vol = body.mid(kCfgVolumeOffset, kVolumeBlockSize);
    const uchar count = u8At(body, kCfgCountOffset);
    const QByteArray audio = body.mid(kCfgAudioOffset, kAudioBlockSize);
    if (!volumeBlockInRange(vol))
        return result::OutOfRange;
    if (count < 1 || count > int(state.sets.size()))
        return result::OutOfRange;
    // Older firmware has no audio compensation and skips that block.
    if (!oldFirmware && !audioBlockInRange(audio))
        return result::OutOfRange;

    ConfigState &cf = state.config;
    cf.setVolumeBlock(vol);
    cf.pickup = body.mid(kCfgPickupOffset, kPickupSize);
    cf.playback = body.mid(kCfgPlaybackOffset, kPlaybackSize);
    cf.deviceModels = body.mid(kCfgModelsOffset, kDeviceModelSize);
    cf.parameterSetCount = count;
    if (!oldFirmware)
        cf.audioCompensation = ConfigState::storedAudioBlock(audio);
    state.clampActiveSet();
    state.clampVolumes();
    return result::Ok;
}

} // namespace sim
