#include "device.h"

#include "crc32.h"
#include "core/file_header.h"
#include "link/commands.h"
#include "link/crc16.h"

#include "core/alg_limits.h"
#include "core/eq_codec.h"
#include "core/nrnli_codec.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QtEndian>

#include <cmath>
#include <cstring>

using namespace cmd;

namespace {

constexpr uchar kOk = result::Ok;

QByteArray code(uchar c)
{
    return QByteArray(1, char(c));
}

QByteArray ok(const QByteArray &data = QByteArray())
{
    return code(kOk) + data;
}

quint32 u32At(const QByteArray &p, int offset)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(p.constData() + offset));
}

QByteArray u32Le(quint32 v)
{
    uchar b[4];
    qToLittleEndian<quint32>(v, b);
    return QByteArray(reinterpret_cast<const char *>(b), 4);
}

qint8 s8At(const QByteArray &p, int i)
{
    return qint8(p.at(i));
}

uchar u8At(const QByteArray &p, int i)
{
    return uchar(p.at(i));
}

// A quantity of the mode file body that is checked against the editor ranges.
constexpr int kModeWdrcOffset = 0;
constexpr int kModeChannelCountOffset = 511;
constexpr int kModeNrOffset = 512;
constexpr int kModeNliOffset = 576;
constexpr int kModeEqOffset = 640;
constexpr int kModeMinBody = kModeEqOffset + VirtualHearingAid::kEqBands;

constexpr int kCfgVolumeOffset = 0;
constexpr int kCfgPickupOffset = 6;
constexpr int kCfgPlaybackOffset = 10;
constexpr int kCfgModelsOffset = 12;
constexpr int kCfgCountOffset = 332;
constexpr int kCfgAudioOffset = 333;
constexpr int kCfgMinBody = kCfgAudioOffset + 16;

constexpr int kDeviceModelSize = 320;
constexpr int kAudioBlockSize = 16;
constexpr int kDownloadStartSize = 128;
constexpr int kPasswordSize = 8;

bool isPreGain(uchar v)
{
    return v <= 30 && v % 6 == 0;
}

bool crInRange(float cr)
{
    // The editor holds one decimal; allow for the float rounding of x.x.
    return std::isfinite(cr) && cr >= float(algo::kCrMin) - 1e-4f && cr <= float(algo::kCrMax) + 1e-4f;
}

bool isPasswordText(const QByteArray &pw)
{
    if (pw.size() != kPasswordSize)
        return false;
    for (const char c : pw) {
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

quint16 key(uchar cmdGroup, uchar sub)
{
    return quint16((cmdGroup << 8) | sub);
}

} // namespace

// ---------------------------------------------------------------------------

VirtualHearingAid::VirtualHearingAid() : VirtualHearingAid(Options()) {}

VirtualHearingAid::VirtualHearingAid(const Options &options) : m_options(options)
{
    m_channels = isSupportedChannelCount(options.channels) ? options.channels : 16;
    m_noiseState = options.noiseSeed ? options.noiseSeed : 1;
    resetToFactory();
}

bool VirtualHearingAid::isSupportedChannelCount(int n)
{
    return algo::isWdrcChannelCount(n);
}

bool VirtualHearingAid::isFirmwareVersion(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\d\\.\\d\\d\\.\\d\\d$"));
    return re.match(text).hasMatch() && text.size() == 7;
}

bool VirtualHearingAid::setChannels(int n)
{
    if (!isSupportedChannelCount(n))
        return false;
    if (n != m_channels) {
        m_channels = n;
        touch();
    }
    return true;
}

void VirtualHearingAid::resetToFactory()
{
    m_volume = {{-6, -6}};
    m_mute = 0;
    m_listeningMode = 0;
    m_activeSet = 0;
    m_stageA = 0x02;
    m_stageB = 0x1F;

    m_config = ConfigState();
    m_config.pickup = QByteArray::fromHex("000c000c"); // digital 0 dB, analogue 12 dB, both ears
    m_config.playback = QByteArray(2, '\0');
    m_config.deviceModels = QByteArray(kDeviceModelSize, '\0');
    m_config.audioCompensation = QByteArray(kAudioBlockSize, '\0');

    // Four factory presets that differ audibly in gain and noise reduction,
    // so switching parameter sets shows on every panel.
    for (int s = 0; s < kParameterSets; ++s) {
        AlgorithmSet &set = m_sets[s];
        set.wdrc = QVector<algo::WdrcChannel>(algo::kMaxWdrcChannels);
        for (algo::WdrcChannel &ch : set.wdrc)
            ch.gain = algo::kGainRange.defaultValue - 4 * s;
        set.times = algo::WdrcTimes{10, 100};
        set.nr = -6 * s;
        set.nliLeft = 0;
        set.nliRight = 0;
        set.eq = QVector<int>(kEqBands, 0);
    }

    m_passwordHash = {};
    m_obtainedLevel = -1;
    m_flash = QByteArray(kFlashSize, char(0xFF));
    m_flashProtected = false;

    m_firmware = StoredFile();
    m_firmware.header = filehead::build(filehead::KindFirmware, m_options.firmwareCode,
                                        m_options.firmwareVersion, QByteArray());
    // A running image has a size and a checksum; these are what the factory
    // image would show.
    m_firmware.header.replace(filehead::kBodyLengthOffset, 4, u32Le(0x2E400));
    filehead::setBodyCrc(m_firmware.header, 0x5A3C);
    m_firmware.timeStamp = QByteArrayLiteral("20240301120000");
    m_firmwareDownloaded = false;
    m_configFile = StoredFile();
    m_modeFiles = {};
    m_transfer = Transfer();
    m_readBackMode = -1;
    m_configReadBackStarted = false;
}

// --- line side ---------------------------------------------------------------

QVector<VirtualHearingAid::Exchange> VirtualHearingAid::feed(const QByteArray &bytes)
{
    struct Got {
        ReceivedFrame frame;
        quint16 seq;
    };
    QVector<Got> got;
    m_receiver.setHandler([&got](const ReceivedFrame &f, quint16 seq) { got.append({f, seq}); });
    m_receiver.feed(bytes);
    m_receiver.setHandler(nullptr);

    QVector<Exchange> out;
    out.reserve(got.size());
    for (const Got &g : got) {
        Exchange e;
        answerFrame(g.frame, g.seq, &e);
        out.append(e);
    }
    return out;
}

QByteArray VirtualHearingAid::handleFrame(const QByteArray &requestFrame)
{
    const QVector<Exchange> ex = feed(requestFrame);
    return ex.isEmpty() ? QByteArray() : ex.first().frame;
}

quint64 VirtualHearingAid::rejectedFrames() const
{
    return m_receiver.crcErrorCount() + m_receiver.droppedCount();
}

QByteArray VirtualHearingAid::answerFrame(const ReceivedFrame &request, quint16 seq, Exchange *e)
{
    e->cmd = request.cmd;
    e->subCmd = request.subCmd;
    e->sequence = seq;
    e->request = QByteArray(reinterpret_cast<const char *>(request.payload.constData()),
                            request.payload.size());
    e->answer = handle(request.cmd, request.subCmd, e->request);
    e->frame = frame::build(request.cmd, request.subCmd, quint16(seq + 1), e->answer);
    return e->frame;
}

void VirtualHearingAid::endConnection()
{
    m_obtainedLevel = -1;
    m_receiver.reset();
}

void VirtualHearingAid::forceResult(uchar cmdGroup, uchar subCmd, uchar resultCode)
{
    m_forced.insert(key(cmdGroup, subCmd), resultCode);
}

void VirtualHearingAid::clearForcedResults()
{
    m_forced.clear();
}

// --- command side -------------------------------------------------------------

std::optional<bool> VirtualHearingAid::lengthOk(uchar c, uchar sub, const QByteArray &p) const
{
    const int n = p.size();
    const int ch = m_channels;
    switch (c) {
    case Config:
        switch (sub) {
        case config::WriteVolumeOperation: return n == 1;
        case config::WriteVolumeKey: return n == 8;
        case config::WriteKnob: return n == 8;
        case config::WritePickup: return n == 4;
        case config::WritePlayback: return n == 2;
        case config::WriteDeviceModel: return n == kDeviceModelSize;
        case config::WriteParamSetCount: return n == 1;
        case config::WriteAudioCompensation:
            if (m_options.oldFirmware)
                return std::nullopt;
            return n == kAudioBlockSize;
        case config::ReadAudioCompensation:
            if (m_options.oldFirmware)
                return std::nullopt;
            return n == 0;
        case config::ReadVolumeOperation:
        case config::ReadVolumeKey:
        case config::ReadKnob:
        case config::ReadPickup:
        case config::ReadPlayback:
        case config::ReadDeviceModel:
        case config::ReadParamSetCount:
            return n == 0;
        }
        return std::nullopt;
    case Control:
        switch (sub) {
        case control::VolumeUp:
        case control::VolumeDown:
        case control::SetMute:
        case control::SelectParamSet:
        case control::SetListeningMode:
            return n == 1;
        case control::SetAlgSwitches: return n == 2;
        case control::PlayPureTone: return n == 8;
        case control::ReadVolume:
        case control::ReadMute:
        case control::ReadParamSet:
        case control::ReadListeningMode:
        case control::ReadAlgSwitches:
            return n == 0;
        }
        return std::nullopt;
    case Algorithm:
        switch (sub) {
        case alg::WriteWdrcAll: return n == algo::kWdrcBlockSize;
        case alg::WriteWdrcCt:
        case alg::WriteWdrcGain:
        case alg::WriteWdrcMpo:
            return n == ch;
        case alg::WriteWdrcCr: return n == algo::kWdrcCrSize * ch;
        case alg::WriteWdrcTimes: return n == algo::kWdrcTimesPayloadSize;
        case alg::WriteNr: return n == algo::kNrPayloadSize;
        case alg::WriteNli: return n == algo::kNliPayloadSize;
        // The device holds 64 bands; a console with fewer bands sets the first ones.
        case alg::WriteEq: return n >= 1 && n <= kEqBands;
        case alg::ReadChannelCount:
        case alg::ReadWdrcAll:
        case alg::ReadWdrcCt:
        case alg::ReadWdrcCr:
        case alg::ReadWdrcGain:
        case alg::ReadWdrcMpo:
        case alg::ReadWdrcTimes:
        case alg::ReadNr:
        case alg::ReadNli:
        case alg::ReadEq:
            return n == 0;
        }
        return std::nullopt;
    case Update:
        switch (sub) {
        case update::ObtainPermission:
        case update::ClearPassword:
        case update::SetInitialPassword:
            return n == kPasswordSize + 1;
        case update::ChangePassword: return n == 2 * kPasswordSize + 1;
        case update::ReadFirmwareHeader:
        case update::ConfigReadBackStart:
        case update::ModeReadBackStart:
        case update::FlashWriteProtect:
            return n == 1;
        case update::FirmwareStart:
        case update::ConfigFileStart:
        case update::ModeFileStart:
            return n == kDownloadStartSize;
        case update::FirmwareData:
        case update::ConfigFileData:
        case update::ModeFileData:
        case update::FlashWrite:
            // index/address, length, then exactly that many bytes
            return n >= 8 && quint64(n) == 8 + quint64(u32At(p, 4));
        case update::ConfigReadBackData:
        case update::ModeReadBackData:
        case update::FlashRead:
        case update::FlashVerify:
            return n == 8;
        case update::FlashErase: return n == 5;
        case update::FlashCopy: return n == 12;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

int VirtualHearingAid::requiredLevel(uchar c, uchar sub) const
{
    // Configuration writes and file downloads are the installer's business
    // (level 1); algorithm writes are fitting (level 0). Reads, control and
    // the flash (which has its own write protection) need nothing.
    if (c == Config && (sub % 2) == 0)
        return 1;
    if (c == Update) {
        switch (sub) {
        case update::FirmwareStart:
        case update::FirmwareData:
        case update::ConfigFileStart:
        case update::ConfigFileData:
        case update::ModeFileStart:
        case update::ModeFileData:
            return 1;
        default:
            return -1;
        }
    }
    if (c == Algorithm && sub != alg::ReadChannelCount && (sub % 2) == 0)
        return 0;
    return -1;
}

bool VirtualHearingAid::permitted(int level) const
{
    // A level without a password is open; holding level 1 also opens level 0.
    if (level < 0 || m_passwordHash[level].isEmpty())
        return true;
    return m_obtainedLevel >= level;
}

QByteArray VirtualHearingAid::handle(uchar c, uchar sub, const QByteArray &p)
{
    const auto forced = m_forced.constFind(key(c, sub));
    if (forced != m_forced.constEnd())
        return code(forced.value());

    const std::optional<bool> lengthRule = lengthOk(c, sub, p);
    if (!lengthRule)
        return code(result::Unsupported);
    if (!*lengthRule)
        return code(result::BadLength);
    if (!permitted(requiredLevel(c, sub)))
        return code(result::NoPermission);

    switch (c) {
    case Config: return handleConfig(sub, p);
    case Control: return handleControl(sub, p);
    case Algorithm: return handleAlgorithm(sub, p);
    case Update: return handleUpdate(sub, p);
    }
    return code(result::Unsupported);
}

// --- group 0: configuration -----------------------------------------------------

QByteArray VirtualHearingAid::handleConfig(uchar sub, const QByteArray &p)
{
    ConfigState &cf = m_config;
    switch (sub) {
    case config::WriteVolumeOperation:
        if (u8At(p, 0) > 1)
            return code(result::OutOfRange);
        cf.volumeOperation = u8At(p, 0);
        touch();
        return ok();
    case config::ReadVolumeOperation:
        return ok(code(cf.volumeOperation));
    case config::WriteVolumeKey: {
        const uchar levels = u8At(p, 0), step = u8At(p, 1), wrap = u8At(p, 2);
        if (levels < 1 || levels > 32 || step < 1 || step > 16 || wrap > 1)
            return code(result::OutOfRange);
        cf.keyLevels = levels;
        cf.keyStep = step;
        cf.keyWrap = wrap;
        clampVolumes();
        touch();
        return ok();
    }
    case config::ReadVolumeKey:
        return ok(QByteArray() + char(cf.keyLevels) + char(cf.keyStep) + char(cf.keyWrap));
    case config::WriteKnob:
        if (u8At(p, 1) > 1)
            return code(result::OutOfRange);
        cf.knobRange = u8At(p, 0);
        cf.knobDirection = u8At(p, 1);
        touch();
        return ok();
    case config::ReadKnob:
        return ok(QByteArray() + char(cf.knobRange) + char(cf.knobDirection));
    case config::WritePickup:
        cf.pickup = p;
        touch();
        return ok();
    case config::ReadPickup:
        return ok(cf.pickup);
    case config::WritePlayback:
        cf.playback = p;
        touch();
        return ok();
    case config::ReadPlayback:
        return ok(cf.playback);
    case config::WriteDeviceModel:
        cf.deviceModels = p;
        touch();
        return ok();
    case config::ReadDeviceModel:
        return ok(cf.deviceModels);
    case config::WriteParamSetCount: {
        const uchar n = u8At(p, 0);
        if (n < 1 || n > kParameterSets)
            return code(result::OutOfRange);
        cf.parameterSetCount = n;
        if (m_activeSet >= n)
            m_activeSet = uchar(n - 1);
        touch();
        return ok();
    }
    case config::ReadParamSetCount:
        return ok(code(cf.parameterSetCount));
    case config::WriteAudioCompensation:
        if (!isPreGain(u8At(p, 0)) || !isPreGain(u8At(p, 1)) || u8At(p, 2) > 1)
            return code(result::OutOfRange);
        // Bytes 3..15 are reserved; stored as zeros whatever was sent.
        cf.audioCompensation = p.left(3) + QByteArray(kAudioBlockSize - 3, '\0');
        touch();
        return ok();
    case config::ReadAudioCompensation:
        return ok(cf.audioCompensation.left(3));
    }
    return code(result::Unsupported);
}

// --- group 1: control -----------------------------------------------------------

int VirtualHearingAid::volumeFloor() const
{
    return -int(m_config.keyStep) * (int(m_config.keyLevels) - 1);
}

void VirtualHearingAid::clampVolumes()
{
    // New key settings: move each ear to the nearest level that still exists.
    const int step = m_config.keyStep;
    const int floor = volumeFloor();
    for (int &v : m_volume) {
        int levelsDown = int(std::lround(double(-v) / step));
        v = qMax(floor, -levelsDown * step);
        if (v > 0)
            v = 0;
    }
}

uchar VirtualHearingAid::stepVolume(uchar mask, int direction)
{
    if (mask == 0 || (mask & ~0x03))
        return result::OutOfRange;
    const int step = m_config.keyStep;
    const int floor = volumeFloor();
    const bool wrap = m_config.keyWrap != 0;
    std::array<int, 2> next = m_volume;
    for (int ear = 0; ear < 2; ++ear) {
        if (!(mask & (1 << ear)))
            continue;
        int v = m_volume[ear] + direction * step;
        if (v > 0 || v < floor) {
            // Already at the end before this step: without wrap-around the
            // whole step is refused, so both ears stay in step with each other.
            if (!wrap)
                return result::SpecificF0;
            v = direction > 0 ? floor : 0;
        }
        next[ear] = v;
    }
    m_volume = next;
    return kOk;
}

QByteArray VirtualHearingAid::handleControl(uchar sub, const QByteArray &p)
{
    switch (sub) {
    case control::VolumeUp:
        return code(stepVolume(u8At(p, 0), +1));
    case control::VolumeDown:
        return code(stepVolume(u8At(p, 0), -1));
    case control::ReadVolume:
        return ok(QByteArray() + char(qint8(m_volume[0])) + char(qint8(m_volume[1])));
    case control::SetMute:
        if (u8At(p, 0) & ~0x03)
            return code(result::OutOfRange);
        m_mute = u8At(p, 0);
        return ok();
    case control::ReadMute:
        return ok(code(m_mute));
    case control::SelectParamSet:
        if (u8At(p, 0) >= m_config.parameterSetCount)
            return code(result::OutOfRange);
        m_activeSet = u8At(p, 0);
        touch();
        return ok();
    case control::ReadParamSet:
        return ok(code(m_activeSet));
    case control::SetListeningMode:
        if (u8At(p, 0) > 3)
            return code(result::OutOfRange);
        m_listeningMode = u8At(p, 0);
        return ok();
    case control::ReadListeningMode:
        return ok(code(m_listeningMode));
    case control::SetAlgSwitches:
        m_stageA = u8At(p, 0);
        m_stageB = u8At(p, 1);
        touch();
        return ok();
    case control::ReadAlgSwitches:
        return ok(QByteArray() + char(m_stageA) + char(m_stageB));
    case control::PlayPureTone: {
        const uchar level = u8At(p, 0);
        const quint16 freq = quint16(u8At(p, 1) | (u8At(p, 2) << 8));
        const quint16 period = quint16(u8At(p, 3) | (u8At(p, 4) << 8));
        const quint16 beep = quint16(u8At(p, 5) | (u8At(p, 6) << 8));
        if (level > 140 || freq < 20 || freq > 20000 || period < beep)
            return code(result::OutOfRange);
        m_lastTone = p;
        return ok();
    }
    }
    return code(result::Unsupported);
}

// --- group 2: algorithm -----------------------------------------------------------

bool VirtualHearingAid::wdrcChannelInRange(const algo::WdrcChannel &ch)
{
    return algo::kGainRange.contains(ch.gain) && algo::kCtRange.contains(ch.ct)
           && algo::kMpoRange.contains(ch.mpo) && crInRange(ch.cr);
}

bool VirtualHearingAid::timesInRange(const algo::WdrcTimes &t)
{
    return t.attackMs <= algo::kTimeMaxMs && t.releaseMs <= algo::kTimeMaxMs;
}

int VirtualHearingAid::measuredNoiseLevel()
{
    // Nothing is measured while the stage is off or bypassed.
    const bool nliRunning = (m_stageB & 0x10) && (m_stageA & 0x02) && !(m_stageA & 0x01);
    // A room that drifts between 38 and 70 dB SPL, a couple of dB per look.
    m_noiseState = m_noiseState * 1664525u + 1013904223u;
    const int drift = int((m_noiseState >> 24) % 5) - 2;
    m_ambient = qBound(38, m_ambient + drift, 70);
    if (!nliRunning)
        return 0;
    const AlgorithmSet &set = m_sets[m_activeSet];
    // The calibration values trim what the microphones report.
    return qBound(-128, m_ambient + (set.nliLeft + set.nliRight) / 2, 127);
}

QByteArray VirtualHearingAid::handleAlgorithm(uchar sub, const QByteArray &p)
{
    AlgorithmSet &set = m_sets[m_activeSet];
    const int n = m_channels;
    const QVector<algo::WdrcChannel> inUse = set.wdrc.mid(0, n);

    auto setBytes = [&](int algo::WdrcChannel::*field, const algo::ComboRange &range) {
        const QVector<int> v = algo::decodeWdrcBytePayload(p, n);
        for (int x : v) {
            if (!range.contains(x))
                return code(result::OutOfRange);
        }
        for (int k = 0; k < v.size(); ++k)
            set.wdrc[k].*field = v[k];
        touch();
        return ok();
    };

    switch (sub) {
    case alg::ReadChannelCount:
        return ok(code(uchar(n == algo::kMaxWdrcChannels ? 0 : n)));
    case alg::WriteWdrcAll: {
        const std::optional<algo::WdrcBlock> b = algo::decodeWdrcAllBlock(p);
        if (!b || !timesInRange(b->times))
            return code(result::OutOfRange);
        // Channels past the count are padding and not looked at.
        for (int k = 0; k < n; ++k) {
            if (!wdrcChannelInRange(b->channels[k]))
                return code(result::OutOfRange);
        }
        for (int k = 0; k < n; ++k)
            set.wdrc[k] = b->channels[k];
        set.times = b->times;
        touch();
        return ok();
    }
    case alg::ReadWdrcAll:
        return ok(algo::buildWdrcAllBlock(inUse, set.times));
    case alg::WriteWdrcCt:
        return setBytes(&algo::WdrcChannel::ct, algo::kCtRange);
    case alg::ReadWdrcCt:
        return ok(algo::buildWdrcCtPayload(inUse));
    case alg::WriteWdrcGain:
        return setBytes(&algo::WdrcChannel::gain, algo::kGainRange);
    case alg::ReadWdrcGain:
        return ok(algo::buildWdrcGainPayload(inUse));
    case alg::WriteWdrcMpo:
        return setBytes(&algo::WdrcChannel::mpo, algo::kMpoRange);
    case alg::ReadWdrcMpo:
        return ok(algo::buildWdrcMpoPayload(inUse));
    case alg::WriteWdrcCr: {
        const QVector<float> v = algo::decodeWdrcCrPayload(p, n);
        for (float x : v) {
            if (!crInRange(x))
                return code(result::OutOfRange);
        }
        for (int k = 0; k < v.size(); ++k)
            set.wdrc[k].cr = v[k];
        touch();
        return ok();
    }
    case alg::ReadWdrcCr:
        return ok(algo::buildWdrcCrPayload(inUse));
    case alg::WriteWdrcTimes: {
        const std::optional<algo::WdrcTimes> t = algo::decodeWdrcTimesPayload(p);
        if (!t || !timesInRange(*t))
            return code(result::OutOfRange);
        set.times = *t;
        touch();
        return ok();
    }
    case alg::ReadWdrcTimes:
        return ok(algo::buildWdrcTimesPayload(set.times));
    case alg::WriteNr: {
        const int v = algo::decodeNrPayload(p).value_or(1);
        if (v < algo::kNrMin || v > algo::kNrMax)
            return code(result::OutOfRange);
        set.nr = v;
        touch();
        return ok();
    }
    case alg::ReadNr:
        return ok(code(uchar(qint8(set.nr))));
    case alg::WriteNli: {
        const std::optional<algo::NliValues> v = algo::decodeNliPayload(p);
        if (!v)
            return code(result::OutOfRange);
        // Byte 0 is where the device reports its level; what is sent there is ignored.
        set.nliLeft = v->left;
        set.nliRight = v->right;
        touch();
        return ok();
    }
    case alg::ReadNli: {
        QByteArray a = algo::buildNliPayload(set.nliLeft, set.nliRight);
        a[0] = char(qint8(measuredNoiseLevel()));
        return ok(a);
    }
    case alg::WriteEq: {
        const QVector<int> bands = algo::decodeEqPayload(p, kEqBands);
        for (int g : bands) {
            if (g < algo::kEqMin || g > algo::kEqMax)
                return code(result::OutOfRange);
        }
        for (int i = 0; i < bands.size(); ++i)
            set.eq[i] = bands[i];
        touch();
        return ok();
    }
    case alg::ReadEq:
        return ok(algo::buildEqPayload(set.eq));
    }
    return code(result::Unsupported);
}

// --- group 3: access, files, flash ---------------------------------------------------

QByteArray VirtualHearingAid::hashPassword(const QByteArray &password)
{
    return QCryptographicHash::hash(password, QCryptographicHash::Sha256);
}

bool VirtualHearingAid::hasPassword(int level) const
{
    return level >= 0 && level < 2 && !m_passwordHash[level].isEmpty();
}

QByteArray VirtualHearingAid::handlePassword(uchar sub, const QByteArray &p)
{
    const int level = u8At(p, p.size() - 1);
    if (level > 1)
        return code(result::OutOfRange);
    const QByteArray first = p.left(kPasswordSize);
    if (!isPasswordText(first))
        return code(result::OutOfRange);
    QByteArray &stored = m_passwordHash[level];

    switch (sub) {
    case update::SetInitialPassword:
        if (m_flashProtected)
            return code(result::SpecificF0);
        if (!stored.isEmpty())
            return code(result::SpecificF2);
        stored = hashPassword(first);
        touch();
        return ok();
    case update::ObtainPermission:
        if (stored.isEmpty())
            return code(result::SpecificF1);
        if (stored != hashPassword(first))
            return code(result::SpecificF0);
        m_obtainedLevel = qMax(m_obtainedLevel, level);
        return ok();
    case update::ChangePassword: {
        const QByteArray next = p.mid(kPasswordSize, kPasswordSize);
        if (!isPasswordText(next))
            return code(result::OutOfRange);
        if (stored.isEmpty())
            return code(result::SpecificF1);
        if (stored != hashPassword(first))
            return code(result::SpecificF0);
        stored = hashPassword(next);
        touch();
        return ok();
    }
    case update::ClearPassword:
        if (stored.isEmpty())
            return code(result::SpecificF1);
        if (stored != hashPassword(first))
            return code(result::SpecificF0);
        stored.clear();
        touch();
        return ok();
    }
    return code(result::Unsupported);
}

QByteArray VirtualHearingAid::handleUpdate(uchar sub, const QByteArray &p)
{
    switch (sub) {
    case update::ObtainPermission:
    case update::ChangePassword:
    case update::ClearPassword:
    case update::SetInitialPassword:
        return handlePassword(sub, p);
    case update::ReadFirmwareHeader:
        if (u8At(p, 0) != 0)
            return code(result::OutOfRange);
        return ok(m_firmware.header + m_firmware.timeStamp);
    case update::FirmwareStart: return handleDownloadStart(filehead::KindFirmware, p);
    case update::FirmwareData: return handleDownloadData(filehead::KindFirmware, p);
    case update::ConfigFileStart: return handleDownloadStart(filehead::KindConfig, p);
    case update::ConfigFileData: return handleDownloadData(filehead::KindConfig, p);
    case update::ModeFileStart: return handleDownloadStart(filehead::KindMode, p);
    case update::ModeFileData: return handleDownloadData(filehead::KindMode, p);
    case update::ConfigReadBackStart: return handleReadBackStart(filehead::KindConfig, p);
    case update::ConfigReadBackData: return handleReadBackData(filehead::KindConfig, p);
    case update::ModeReadBackStart: return handleReadBackStart(filehead::KindMode, p);
    case update::ModeReadBackData: return handleReadBackData(filehead::KindMode, p);
    case update::FlashErase:
    case update::FlashWrite:
    case update::FlashRead:
    case update::FlashWriteProtect:
    case update::FlashVerify:
    case update::FlashCopy:
        return handleFlash(sub, p);
    }
    return code(result::Unsupported);
}

VirtualHearingAid::StoredFile *VirtualHearingAid::fileSlot(uchar kind, int index)
{
    switch (kind) {
    case filehead::KindFirmware: return index == 0 ? &m_firmware : nullptr;
    case filehead::KindConfig: return index == 0 ? &m_configFile : nullptr;
    case filehead::KindMode: return (index >= 0 && index < kParameterSets) ? &m_modeFiles[index] : nullptr;
    }
    return nullptr;
}

const VirtualHearingAid::StoredFile *VirtualHearingAid::fileSlot(uchar kind, int index) const
{
    return const_cast<VirtualHearingAid *>(this)->fileSlot(kind, index);
}

QByteArray VirtualHearingAid::storedHeader(uchar fileKind, int modeIndex) const
{
    const StoredFile *f = fileSlot(fileKind, modeIndex);
    return f ? f->header : QByteArray();
}

QByteArray VirtualHearingAid::handleDownloadStart(uchar kind, const QByteArray &p)
{
    // Whatever was under way is abandoned; the stored file stays until a new
    // one has arrived whole and correct.
    m_transfer = Transfer();
    const int index = u8At(p, 0);
    if (!fileSlot(kind, index))
        return code(result::OutOfRange);
    const QByteArray header = p.mid(1, filehead::kHeaderSize);
    if (!filehead::hasMagic(header) || filehead::kind(header) != kind)
        return code(result::OutOfRange);
    const quint32 length = filehead::bodyLength(header);
    const quint32 limit = kind == filehead::KindFirmware ? kMaxFirmwareBody : kMaxParamFileBody;
    if (length > limit)
        return code(result::OutOfRange);

    m_transfer.active = true;
    m_transfer.kind = kind;
    m_transfer.index = index;
    m_transfer.file.header = header;
    m_transfer.file.timeStamp = p.mid(1 + filehead::kHeaderSize, filehead::kTimeStampSize);
    m_transfer.expectedLength = length;
    m_transfer.nextChunk = 0;
    // An empty body is complete at once; it can only be a firmware header.
    if (length == 0 && kind != filehead::KindFirmware) {
        m_transfer = Transfer();
        return code(result::OutOfRange);
    }
    if (length == 0) {
        m_firmware = m_transfer.file;
        m_firmwareDownloaded = true;
        m_transfer = Transfer();
        touch();
    }
    return ok();
}

QByteArray VirtualHearingAid::handleDownloadData(uchar kind, const QByteArray &p)
{
    Transfer &t = m_transfer;
    const quint32 chunk = u32At(p, 0);
    const quint32 len = u32At(p, 4);
    const quint32 done = quint32(t.file.body.size());
    const quint32 expectedLen = qMin<quint32>(kMaxTransferChunk, t.expectedLength - done);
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

    uchar r = kOk;
    if (kind == filehead::KindMode)
        r = applyModeBody(finished.index, finished.file.body);
    else if (kind == filehead::KindConfig)
        r = applyConfigBody(finished.file.body);
    if (r != kOk)
        return code(r);

    if (kind == filehead::KindFirmware) {
        // The image itself is not kept: the device runs it and reports its header.
        finished.file.body.clear();
        m_firmwareDownloaded = true;
    }
    *fileSlot(kind, finished.index) = finished.file;
    touch();
    return ok();
}

QByteArray VirtualHearingAid::handleReadBackStart(uchar kind, const QByteArray &p)
{
    const int index = u8At(p, 0);
    const StoredFile *f = fileSlot(kind, index);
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

QByteArray VirtualHearingAid::handleReadBackData(uchar kind, const QByteArray &p)
{
    const StoredFile *f = nullptr;
    if (kind == filehead::KindMode && m_readBackMode >= 0)
        f = fileSlot(kind, m_readBackMode);
    else if (kind == filehead::KindConfig && m_configReadBackStarted)
        f = fileSlot(kind, 0);
    if (!f || !f->present())
        return code(result::OutOfRange);
    const quint64 chunk = u32At(p, 0);
    const quint64 len = u32At(p, 4);
    const quint64 from = chunk * kMaxTransferChunk;
    if (len < 1 || len > kMaxTransferChunk || from + len > quint64(f->body.size()))
        return code(result::OutOfRange);
    return ok(f->body.mid(int(from), int(len)));
}

QByteArray VirtualHearingAid::handleFlash(uchar sub, const QByteArray &p)
{
    const quint64 size = quint64(m_flash.size());
    auto inRange = [size](quint64 addr, quint64 len) { return len >= 1 && addr + len <= size; };
    // NOR flash: programming can only clear bits; erase sets them again.
    auto program = [this](quint64 addr, const QByteArray &data) {
        char *dst = m_flash.data() + addr;
        for (int i = 0; i < data.size(); ++i)
            dst[i] = char(uchar(dst[i]) & uchar(data.at(i)));
    };

    switch (sub) {
    case update::FlashErase: {
        const uchar type = u8At(p, 0);
        const quint64 addr = u32At(p, 1);
        if (type > 2 || (type != 0 && addr >= size))
            return code(result::OutOfRange);
        if (m_flashProtected)
            return code(result::SpecificF0);
        if (type == 0) {
            m_flash.fill(char(0xFF));
        } else {
            const quint64 unit = type == 1 ? kFlashBlockSize : kFlashSectorSize;
            const quint64 from = addr - addr % unit;
            std::memset(m_flash.data() + from, 0xFF, size_t(unit));
        }
        touch();
        return ok();
    }
    case update::FlashWrite: {
        const quint64 addr = u32At(p, 0);
        const quint64 len = u32At(p, 4);
        if (len > kMaxTransferChunk || !inRange(addr, len))
            return code(result::OutOfRange);
        if (m_flashProtected)
            return code(result::SpecificF0);
        program(addr, p.mid(8));
        touch();
        return ok();
    }
    case update::FlashRead: {
        const quint64 addr = u32At(p, 0);
        const quint64 len = u32At(p, 4);
        if (len > kMaxTransferChunk || !inRange(addr, len))
            return code(result::OutOfRange);
        return ok(m_flash.mid(int(addr), int(len)));
    }
    case update::FlashWriteProtect:
        // 0x00 switches the protection on, 0x01 off.
        if (u8At(p, 0) > 1)
            return code(result::OutOfRange);
        m_flashProtected = u8At(p, 0) == 0;
        touch();
        return ok();
    case update::FlashVerify: {
        const quint64 addr = u32At(p, 0);
        const quint64 len = u32At(p, 4);
        if (!inRange(addr, len))
            return code(result::OutOfRange);
        return ok(u32Le(Crc32::of(reinterpret_cast<const uchar *>(m_flash.constData()) + addr,
                                  qsizetype(len))));
    }
    case update::FlashCopy: {
        const quint64 src = u32At(p, 0);
        const quint64 dst = u32At(p, 4);
        const quint64 len = u32At(p, 8);
        if (!inRange(src, len) || !inRange(dst, len))
            return code(result::OutOfRange);
        if (m_flashProtected)
            return code(result::SpecificF0);
        // Through a copy, so overlapping ranges read the old contents.
        program(dst, m_flash.mid(int(src), int(len)));
        touch();
        return ok();
    }
    }
    return code(result::Unsupported);
}

// --- files applied to the settings ---------------------------------------------

uchar VirtualHearingAid::applyModeBody(int setIndex, const QByteArray &body)
{
    if (body.size() < kModeMinBody || setIndex < 0 || setIndex >= kParameterSets)
        return result::OutOfRange;
    const int n = m_channels;
    // The file says which channel count it was made for (0: it does not say).
    const int made = u8At(body, kModeChannelCountOffset);
    if (made != 0 && made != n)
        return result::OutOfRange;

    const std::optional<algo::WdrcBlock> b = algo::decodeWdrcAllBlock(body.mid(kModeWdrcOffset, algo::kWdrcBlockSize));
    if (!b || !timesInRange(b->times))
        return result::OutOfRange;
    for (int k = 0; k < n; ++k) {
        if (!wdrcChannelInRange(b->channels[k]))
            return result::OutOfRange;
    }
    const int nr = s8At(body, kModeNrOffset);
    if (nr < algo::kNrMin || nr > algo::kNrMax)
        return result::OutOfRange;
    const std::optional<algo::NliValues> nli = algo::decodeNliPayload(body.mid(kModeNliOffset, algo::kNliPayloadSize));
    const QVector<int> eq = algo::decodeEqPayload(body.mid(kModeEqOffset, kEqBands), kEqBands);
    for (int g : eq) {
        if (g < algo::kEqMin || g > algo::kEqMax)
            return result::OutOfRange;
    }

    AlgorithmSet &set = m_sets[setIndex];
    for (int k = 0; k < n; ++k)
        set.wdrc[k] = b->channels[k];
    set.times = b->times;
    set.nr = nr;
    set.nliLeft = nli->left;
    set.nliRight = nli->right;
    set.eq = eq;
    return kOk;
}

uchar VirtualHearingAid::applyConfigBody(const QByteArray &body)
{
    if (body.size() < kCfgMinBody)
        return result::OutOfRange;
    const QByteArray vol = body.mid(kCfgVolumeOffset, 6);
    const uchar count = u8At(body, kCfgCountOffset);
    const QByteArray audio = body.mid(kCfgAudioOffset, kAudioBlockSize);
    if (u8At(vol, 0) > 1 || u8At(vol, 1) < 1 || u8At(vol, 1) > 32 || u8At(vol, 2) < 1
        || u8At(vol, 2) > 16 || u8At(vol, 3) > 1 || u8At(vol, 5) > 1)
        return result::OutOfRange;
    if (count < 1 || count > kParameterSets)
        return result::OutOfRange;
    // Older firmware has no audio compensation and skips that block.
    if (!m_options.oldFirmware
        && (!isPreGain(u8At(audio, 0)) || !isPreGain(u8At(audio, 1)) || u8At(audio, 2) > 1))
        return result::OutOfRange;

    ConfigState &cf = m_config;
    cf.volumeOperation = u8At(vol, 0);
    cf.keyLevels = u8At(vol, 1);
    cf.keyStep = u8At(vol, 2);
    cf.keyWrap = u8At(vol, 3);
    cf.knobRange = u8At(vol, 4);
    cf.knobDirection = u8At(vol, 5);
    cf.pickup = body.mid(kCfgPickupOffset, 4);
    cf.playback = body.mid(kCfgPlaybackOffset, 2);
    cf.deviceModels = body.mid(kCfgModelsOffset, kDeviceModelSize);
    cf.parameterSetCount = count;
    if (!m_options.oldFirmware)
        cf.audioCompensation = audio.left(3) + QByteArray(kAudioBlockSize - 3, '\0');
    if (m_activeSet >= count)
        m_activeSet = uchar(count - 1);
    clampVolumes();
    return kOk;
}

// --- names for the trace -------------------------------------------------------

QString VirtualHearingAid::commandName(uchar c, uchar sub)
{
    static const QHash<quint16, const char *> names = {
        {key(Config, config::WriteVolumeOperation), "write volume operation"},
        {key(Config, config::ReadVolumeOperation), "read volume operation"},
        {key(Config, config::WriteVolumeKey), "write volume-key settings"},
        {key(Config, config::ReadVolumeKey), "read volume-key settings"},
        {key(Config, config::WriteKnob), "write knob settings"},
        {key(Config, config::ReadKnob), "read knob settings"},
        {key(Config, config::WritePickup), "write pickup gains"},
        {key(Config, config::ReadPickup), "read pickup gains"},
        {key(Config, config::WritePlayback), "write playback gains"},
        {key(Config, config::ReadPlayback), "read playback gains"},
        {key(Config, config::WriteDeviceModel), "write component models"},
        {key(Config, config::ReadDeviceModel), "read component models"},
        {key(Config, config::WriteParamSetCount), "write parameter-set count"},
        {key(Config, config::ReadParamSetCount), "read parameter-set count"},
        {key(Config, config::WriteAudioCompensation), "write audio compensation"},
        {key(Config, config::ReadAudioCompensation), "read audio compensation"},
        {key(Control, control::VolumeUp), "volume up"},
        {key(Control, control::VolumeDown), "volume down"},
        {key(Control, control::ReadVolume), "read volume"},
        {key(Control, control::SetMute), "set mute"},
        {key(Control, control::ReadMute), "read mute"},
        {key(Control, control::SelectParamSet), "select parameter set"},
        {key(Control, control::ReadParamSet), "read parameter set"},
        {key(Control, control::SetListeningMode), "set listening mode"},
        {key(Control, control::ReadListeningMode), "read listening mode"},
        {key(Control, control::SetAlgSwitches), "set algorithm switches"},
        {key(Control, control::ReadAlgSwitches), "read algorithm switches"},
        {key(Control, control::PlayPureTone), "play pure tone"},
        {key(Algorithm, alg::ReadChannelCount), "read WDRC channel count"},
        {key(Algorithm, alg::WriteWdrcAll), "write all WDRC parameters"},
        {key(Algorithm, alg::ReadWdrcAll), "read all WDRC parameters"},
        {key(Algorithm, alg::WriteWdrcCt), "write WDRC CT"},
        {key(Algorithm, alg::ReadWdrcCt), "read WDRC CT"},
        {key(Algorithm, alg::WriteWdrcCr), "write WDRC CR"},
        {key(Algorithm, alg::ReadWdrcCr), "read WDRC CR"},
        {key(Algorithm, alg::WriteWdrcGain), "write WDRC gain"},
        {key(Algorithm, alg::ReadWdrcGain), "read WDRC gain"},
        {key(Algorithm, alg::WriteWdrcMpo), "write WDRC MPO"},
        {key(Algorithm, alg::ReadWdrcMpo), "read WDRC MPO"},
        {key(Algorithm, alg::WriteWdrcTimes), "write WDRC times"},
        {key(Algorithm, alg::ReadWdrcTimes), "read WDRC times"},
        {key(Algorithm, alg::WriteNr), "write NR"},
        {key(Algorithm, alg::ReadNr), "read NR"},
        {key(Algorithm, alg::WriteNli), "write NLI calibration"},
        {key(Algorithm, alg::ReadNli), "read NLI"},
        {key(Algorithm, alg::WriteEq), "write EQ"},
        {key(Algorithm, alg::ReadEq), "read EQ"},
        {key(Update, update::ObtainPermission), "obtain permission"},
        {key(Update, update::ChangePassword), "change password"},
        {key(Update, update::ClearPassword), "clear password"},
        {key(Update, update::SetInitialPassword), "set initial password"},
        {key(Update, update::ReadFirmwareHeader), "read firmware header"},
        {key(Update, update::FirmwareStart), "firmware download start"},
        {key(Update, update::FirmwareData), "firmware download data"},
        {key(Update, update::ConfigFileStart), "configuration file download start"},
        {key(Update, update::ConfigFileData), "configuration file download data"},
        {key(Update, update::ConfigReadBackStart), "configuration file read-back start"},
        {key(Update, update::ConfigReadBackData), "configuration file read-back data"},
        {key(Update, update::ModeFileStart), "mode file download start"},
        {key(Update, update::ModeFileData), "mode file download data"},
        {key(Update, update::ModeReadBackStart), "mode file read-back start"},
        {key(Update, update::ModeReadBackData), "mode file read-back data"},
        {key(Update, update::FlashErase), "flash erase"},
        {key(Update, update::FlashWrite), "flash write"},
        {key(Update, update::FlashRead), "flash read"},
        {key(Update, update::FlashWriteProtect), "flash write protection"},
        {key(Update, update::FlashVerify), "flash verify"},
        {key(Update, update::FlashCopy), "flash copy"},
    };
    const char *n = names.value(key(c, sub), nullptr);
    return n ? QString::fromLatin1(n) : QStringLiteral("unknown command");
}

// --- persistent state -------------------------------------------------------------

namespace {

constexpr int kStateFormat = 1;

QJsonArray intArray(const QVector<int> &v)
{
    QJsonArray a;
    for (int x : v)
        a.append(x);
    return a;
}

// Reading side: every accessor reports a malformed field through `ok`
// instead of inventing a value, so a damaged state file is refused whole.
struct Reader {
    QString error;

    bool fail(const QString &what)
    {
        if (error.isEmpty())
            error = what;
        return false;
    }

    QJsonObject object(const QJsonObject &o, const char *name)
    {
        const QJsonValue v = o.value(QLatin1String(name));
        if (!v.isObject())
            fail(QStringLiteral("\"%1\" is missing or not an object").arg(QLatin1String(name)));
        return v.toObject();
    }

    int integer(const QJsonObject &o, const char *name, int lo, int hi)
    {
        const QJsonValue v = o.value(QLatin1String(name));
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || d != std::floor(d) || d < lo || d > hi) {
            fail(QStringLiteral("\"%1\" must be a whole number from %2 to %3").arg(QLatin1String(name)).arg(lo).arg(hi));
            return lo;
        }
        return int(d);
    }

    QByteArray hex(const QJsonObject &o, const char *name, int size)
    {
        const QString s = o.value(QLatin1String(name)).toString();
        const QByteArray b = QByteArray::fromHex(s.toLatin1());
        if (b.size() != size || s.size() != 2 * size) {
            fail(QStringLiteral("\"%1\" must be %2 bytes in hex").arg(QLatin1String(name)).arg(size));
            return QByteArray(size, '\0');
        }
        return b;
    }

    QByteArray base64(const QJsonObject &o, const char *name, int maxSize)
    {
        const QJsonValue v = o.value(QLatin1String(name));
        const auto r = QByteArray::fromBase64Encoding(v.toString().toLatin1());
        if (!v.isString() || !r || r.decoded.size() > maxSize) {
            fail(QStringLiteral("\"%1\" must be base64 of at most %2 bytes").arg(QLatin1String(name)).arg(maxSize));
            return QByteArray();
        }
        return r.decoded;
    }

    QVector<int> ints(const QJsonObject &o, const char *name, int count, int lo, int hi)
    {
        const QJsonArray a = o.value(QLatin1String(name)).toArray();
        QVector<int> out;
        if (a.size() != count) {
            fail(QStringLiteral("\"%1\" must list %2 values").arg(QLatin1String(name)).arg(count));
            return QVector<int>(count, lo);
        }
        for (const QJsonValue &v : a) {
            const double d = v.toDouble(std::nan(""));
            if (!v.isDouble() || d != std::floor(d) || d < lo || d > hi) {
                fail(QStringLiteral("\"%1\" holds a value outside %2 to %3").arg(QLatin1String(name)).arg(lo).arg(hi));
                return QVector<int>(count, lo);
            }
            out.append(int(d));
        }
        return out;
    }
};

} // namespace

QJsonObject VirtualHearingAid::saveState() const
{
    QJsonObject root;
    root[QStringLiteral("format")] = kStateFormat;
    root[QStringLiteral("channels")] = m_channels;

    QJsonObject control;
    control[QStringLiteral("parameterSet")] = m_activeSet;
    control[QStringLiteral("stageA")] = m_stageA;
    control[QStringLiteral("stageB")] = m_stageB;
    root[QStringLiteral("control")] = control;

    const ConfigState &cf = m_config;
    QJsonObject c;
    c[QStringLiteral("volume")] = QString::fromLatin1(
        (QByteArray() + char(cf.volumeOperation) + char(cf.keyLevels) + char(cf.keyStep)
         + char(cf.keyWrap) + char(cf.knobRange) + char(cf.knobDirection))
            .toHex());
    c[QStringLiteral("pickup")] = QString::fromLatin1(cf.pickup.toHex());
    c[QStringLiteral("playback")] = QString::fromLatin1(cf.playback.toHex());
    c[QStringLiteral("deviceModels")] = QString::fromLatin1(cf.deviceModels.toHex());
    c[QStringLiteral("parameterSetCount")] = cf.parameterSetCount;
    c[QStringLiteral("audioCompensation")] = QString::fromLatin1(cf.audioCompensation.toHex());
    root[QStringLiteral("config")] = c;

    QJsonArray sets;
    for (const AlgorithmSet &s : m_sets) {
        QJsonObject o;
        QVector<int> gain, ct, mpo;
        QJsonArray cr;
        for (const algo::WdrcChannel &ch : s.wdrc) {
            gain.append(ch.gain);
            ct.append(ch.ct);
            mpo.append(ch.mpo);
            cr.append(double(ch.cr));
        }
        o[QStringLiteral("gain")] = intArray(gain);
        o[QStringLiteral("ct")] = intArray(ct);
        o[QStringLiteral("mpo")] = intArray(mpo);
        o[QStringLiteral("cr")] = cr;
        o[QStringLiteral("attack")] = double(s.times.attackMs);
        o[QStringLiteral("release")] = double(s.times.releaseMs);
        o[QStringLiteral("nr")] = s.nr;
        o[QStringLiteral("nliLeft")] = s.nliLeft;
        o[QStringLiteral("nliRight")] = s.nliRight;
        o[QStringLiteral("eq")] = intArray(s.eq);
        sets.append(o);
    }
    root[QStringLiteral("parameterSets")] = sets;

    // Only digests of the passwords are kept, never the passwords.
    QJsonObject pw;
    for (int level = 0; level < 2; ++level)
        pw[QString::number(level)] = QString::fromLatin1(m_passwordHash[level].toHex());
    root[QStringLiteral("passwords")] = pw;

    // The flash is mostly erased: keep only the sectors that hold something.
    QJsonObject flash;
    flash[QStringLiteral("protected")] = m_flashProtected;
    QJsonObject sectors;
    const QByteArray erased(kFlashSectorSize, char(0xFF));
    for (int at = 0; at < m_flash.size(); at += kFlashSectorSize) {
        if (std::memcmp(m_flash.constData() + at, erased.constData(), kFlashSectorSize) == 0)
            continue;
        sectors[QString::number(at, 16)] =
            QString::fromLatin1(m_flash.mid(at, kFlashSectorSize).toBase64());
    }
    flash[QStringLiteral("sectors")] = sectors;
    root[QStringLiteral("flash")] = flash;

    auto fileObject = [](const StoredFile &f) {
        QJsonObject o;
        o[QStringLiteral("header")] = QString::fromLatin1(f.header.toHex());
        o[QStringLiteral("timeStamp")] = QString::fromLatin1(f.timeStamp.toHex());
        o[QStringLiteral("body")] = QString::fromLatin1(f.body.toBase64());
        return o;
    };
    QJsonObject files;
    // The factory firmware follows the options of each start; only a
    // downloaded one belongs to the device.
    if (m_firmwareDownloaded)
        files[QStringLiteral("firmware")] = fileObject(m_firmware);
    if (m_configFile.present())
        files[QStringLiteral("config")] = fileObject(m_configFile);
    QJsonArray modes;
    for (const StoredFile &f : m_modeFiles)
        modes.append(f.present() ? QJsonValue(fileObject(f)) : QJsonValue());
    files[QStringLiteral("modes")] = modes;
    root[QStringLiteral("files")] = files;
    return root;
}

bool VirtualHearingAid::restoreState(const QJsonObject &root, QString *error)
{
    Reader r;
    VirtualHearingAid next(*this);
    next.resetToFactory();

    if (root.value(QStringLiteral("format")).toInt(-1) != kStateFormat)
        r.fail(QStringLiteral("unknown state format (expected %1)").arg(kStateFormat));
    const int channels = r.integer(root, "channels", 4, 32);
    if (r.error.isEmpty() && !isSupportedChannelCount(channels))
        r.fail(QStringLiteral("\"channels\" must be 4, 8, 9, 12, 16, 24 or 32"));
    next.m_channels = channels;

    const QJsonObject control = r.object(root, "control");
    next.m_stageA = uchar(r.integer(control, "stageA", 0, 255));
    next.m_stageB = uchar(r.integer(control, "stageB", 0, 255));

    const QJsonObject c = r.object(root, "config");
    const QByteArray vol = r.hex(c, "volume", 6);
    ConfigState &cf = next.m_config;
    cf.volumeOperation = u8At(vol, 0);
    cf.keyLevels = u8At(vol, 1);
    cf.keyStep = u8At(vol, 2);
    cf.keyWrap = u8At(vol, 3);
    cf.knobRange = u8At(vol, 4);
    cf.knobDirection = u8At(vol, 5);
    if (cf.volumeOperation > 1 || cf.keyLevels < 1 || cf.keyLevels > 32 || cf.keyStep < 1
        || cf.keyStep > 16 || cf.keyWrap > 1 || cf.knobDirection > 1)
        r.fail(QStringLiteral("\"volume\" holds settings outside their ranges"));
    cf.pickup = r.hex(c, "pickup", 4);
    cf.playback = r.hex(c, "playback", 2);
    cf.deviceModels = r.hex(c, "deviceModels", kDeviceModelSize);
    cf.parameterSetCount = uchar(r.integer(c, "parameterSetCount", 1, kParameterSets));
    cf.audioCompensation = r.hex(c, "audioCompensation", kAudioBlockSize);
    next.m_activeSet = uchar(r.integer(control, "parameterSet", 0, cf.parameterSetCount - 1));

    const QJsonArray sets = root.value(QStringLiteral("parameterSets")).toArray();
    if (sets.size() != kParameterSets)
        r.fail(QStringLiteral("\"parameterSets\" must list %1 sets").arg(kParameterSets));
    for (int s = 0; s < kParameterSets && s < sets.size(); ++s) {
        const QJsonObject o = sets.at(s).toObject();
        AlgorithmSet &set = next.m_sets[s];
        // Channels past the count are not in use and may hold zeros.
        const QVector<int> gain = r.ints(o, "gain", algo::kMaxWdrcChannels, 0, 255);
        const QVector<int> ct = r.ints(o, "ct", algo::kMaxWdrcChannels, 0, 255);
        const QVector<int> mpo = r.ints(o, "mpo", algo::kMaxWdrcChannels, 0, 255);
        const QJsonArray cr = o.value(QStringLiteral("cr")).toArray();
        if (cr.size() != algo::kMaxWdrcChannels)
            r.fail(QStringLiteral("\"cr\" must list %1 values").arg(algo::kMaxWdrcChannels));
        for (int k = 0; k < algo::kMaxWdrcChannels; ++k) {
            algo::WdrcChannel &ch = set.wdrc[k];
            ch.gain = gain.value(k);
            ch.ct = ct.value(k);
            ch.mpo = mpo.value(k);
            ch.cr = float(cr.at(k).toDouble(0.0));
            if (k < channels && r.error.isEmpty() && !wdrcChannelInRange(ch))
                r.fail(QStringLiteral("parameter set %1, channel %2 is outside the editor ranges").arg(s).arg(k));
        }
        set.times.attackMs = quint32(r.integer(o, "attack", 0, int(algo::kTimeMaxMs)));
        set.times.releaseMs = quint32(r.integer(o, "release", 0, int(algo::kTimeMaxMs)));
        set.nr = r.integer(o, "nr", algo::kNrMin, algo::kNrMax);
        set.nliLeft = r.integer(o, "nliLeft", algo::kNliCalibrationMin, algo::kNliCalibrationMax);
        set.nliRight = r.integer(o, "nliRight", algo::kNliCalibrationMin, algo::kNliCalibrationMax);
        set.eq = r.ints(o, "eq", kEqBands, algo::kEqMin, algo::kEqMax);
    }

    const QJsonObject pw = r.object(root, "passwords");
    for (int level = 0; level < 2; ++level) {
        const QString h = pw.value(QString::number(level)).toString();
        const QByteArray digest = QByteArray::fromHex(h.toLatin1());
        if (!h.isEmpty() && (digest.size() != 32 || h.size() != 64))
            r.fail(QStringLiteral("password digest %1 is malformed").arg(level));
        next.m_passwordHash[level] = h.isEmpty() ? QByteArray() : digest;
    }

    const QJsonObject flash = r.object(root, "flash");
    next.m_flashProtected = flash.value(QStringLiteral("protected")).toBool(false);
    const QJsonObject sectors = flash.value(QStringLiteral("sectors")).toObject();
    for (auto it = sectors.begin(); it != sectors.end(); ++it) {
        bool okAddr = false;
        const uint at = it.key().toUInt(&okAddr, 16);
        const QByteArray data = QByteArray::fromBase64(it.value().toString().toLatin1());
        if (!okAddr || at % kFlashSectorSize || at >= uint(kFlashSize) || data.size() != kFlashSectorSize) {
            r.fail(QStringLiteral("flash sector \"%1\" is malformed").arg(it.key()));
            break;
        }
        std::memcpy(next.m_flash.data() + at, data.constData(), kFlashSectorSize);
    }

    auto readFile = [&r](const QJsonObject &o, uchar kind, int maxBody) {
        StoredFile f;
        f.header = r.hex(o, "header", filehead::kHeaderSize);
        f.timeStamp = QByteArray::fromHex(o.value(QStringLiteral("timeStamp")).toString().toLatin1());
        f.body = r.base64(o, "body", maxBody);
        if (r.error.isEmpty() && (!filehead::hasMagic(f.header) || filehead::kind(f.header) != kind))
            r.fail(QStringLiteral("a stored file has a header of the wrong kind"));
        if (f.timeStamp.size() > filehead::kTimeStampSize)
            r.fail(QStringLiteral("a stored file has an overlong time stamp"));
        return f;
    };
    const QJsonObject files = r.object(root, "files");
    if (files.contains(QStringLiteral("firmware"))) {
        next.m_firmware = readFile(files.value(QStringLiteral("firmware")).toObject(), filehead::KindFirmware, 0);
        next.m_firmwareDownloaded = true;
    }
    if (files.contains(QStringLiteral("config")))
        next.m_configFile = readFile(files.value(QStringLiteral("config")).toObject(), filehead::KindConfig, kMaxParamFileBody);
    const QJsonArray modes = files.value(QStringLiteral("modes")).toArray();
    if (modes.size() != kParameterSets)
        r.fail(QStringLiteral("\"modes\" must list %1 entries").arg(kParameterSets));
    for (int i = 0; i < kParameterSets && i < modes.size(); ++i) {
        if (!modes.at(i).isNull())
            next.m_modeFiles[i] = readFile(modes.at(i).toObject(), filehead::KindMode, kMaxParamFileBody);
    }

    if (!r.error.isEmpty()) {
        if (error)
            *error = r.error;
        return false;
    }

    // Power-on state: nothing below survives a restart of a real device.
    next.m_volume = {{-6, -6}};
    next.clampVolumes();
    next.m_mute = 0;
    next.m_listeningMode = 0;
    next.m_obtainedLevel = -1;
    next.m_receiver.reset();
    next.m_forced = m_forced;
    next.m_revision = m_revision + 1;
    *this = next;
    return true;
}
