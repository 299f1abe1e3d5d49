// Command group 2: WDRC, NR, NLI and EQ of the active parameter set.
#include "device.h"

#include "payload_bytes.h"

#include "core/eq_codec.h"
#include "core/nrnli_codec.h"
#include "core/wdrc_codec.h"

using namespace cmd;
using namespace sim;

int VirtualHearingAid::measuredNoiseLevel()
{
    // Nothing is measured while the stage is off or bypassed.
    const bool nliRunning = (m_state.stageB & 0x10) && (m_state.stageA & 0x02) && !(m_state.stageA & 0x01);
    // A room that drifts between 38 and 70 dB SPL, a couple of dB per look.
    m_noiseState = m_noiseState * 1664525u + 1013904223u;
    // (m_noiseState >> 24) % 5 gives 0 to 4, so drift runs from -2 to +2.
    const int drift = int((m_noiseState >> 24) % 5) - 2;
    // From 69, a drift of +2 is clipped to 70.
    m_ambient = qBound(38, m_ambient + drift, 70);
    // The ambient level drifts on every call, even when nothing is reported, so the room keeps
    // changing while the stage is off.
    if (!nliRunning)
        return 0;
    // The mean of the two calibration values is added: ambient 50 with left 4 and right -2 reports
    // 51, bounded to a signed byte.
    const AlgorithmSet &set = m_state.active();
    // The calibration values trim what the microphones report.
    return qBound(-128, m_ambient + (set.nliLeft + set.nliRight) / 2, 127);
}

QByteArray VirtualHearingAid::handleAlgorithm(uchar sub, const QByteArray &p)
{
    AlgorithmSet &set = m_state.active();
    const int n = m_state.channels;
    // Read answers cover only the first n channels, the channel count the device runs with.
    const QVector<algo::WdrcChannel> inUse = set.wdrc.mid(0, n);

    // Shared by the CT, gain and MPO writes: every decoded value is checked before any is stored,
    // so one bad value leaves all channels unchanged.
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
    case algo::ReadChannelCount:
        // A device running the full channel count answers 0 instead of the count.
        return ok(code(uchar(n == algo::kMaxWdrcChannels ? 0 : n)));
    case algo::WriteWdrcAll: {
        const std::optional<algo::WdrcBlock> b = algo::decodeWdrcAllBlock(p);
        // A block that fails to decode, or times out of range, refuses the whole write before any
        // channel is checked.
        if (!b || !timesInRange(b->times))
            return code(result::OutOfRange);
        // Channels past the count are padding and not looked at.
        for (int k = 0; k < n; ++k) {
            if (!wdrcChannelInRange(b->channels[k]))
                return code(result::OutOfRange);
        }
        // Written only after all n channels pass, so a refusal leaves the set as it was.
        for (int k = 0; k < n; ++k)
            set.wdrc[k] = b->channels[k];
        set.times = b->times;
        touch();
        return ok();
    }
    case algo::ReadWdrcAll:
        return ok(algo::buildWdrcAllBlock(inUse, set.times));
    case algo::WriteWdrcCt:
        return setBytes(&algo::WdrcChannel::ct, algo::kCtRange);
    case algo::ReadWdrcCt:
        return ok(algo::buildWdrcCtPayload(inUse));
    case algo::WriteWdrcGain:
        return setBytes(&algo::WdrcChannel::gain, algo::kGainRange);
    case algo::ReadWdrcGain:
        return ok(algo::buildWdrcGainPayload(inUse));
    case algo::WriteWdrcMpo:
        return setBytes(&algo::WdrcChannel::mpo, algo::kMpoRange);
    case algo::ReadWdrcMpo:
        return ok(algo::buildWdrcMpoPayload(inUse));
    case algo::WriteWdrcCr: {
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
    case algo::ReadWdrcCr:
        return ok(algo::buildWdrcCrPayload(inUse));
    case algo::WriteWdrcTimes: {
        const std::optional<algo::WdrcTimes> t = algo::decodeWdrcTimesPayload(p);
        if (!t || !timesInRange(*t))
            return code(result::OutOfRange);
        set.times = *t;
        touch();
        return ok();
    }
    case algo::ReadWdrcTimes:
        return ok(algo::buildWdrcTimesPayload(set.times));
    case algo::WriteNr: {
        // A payload that does not decode falls back to 1, which is then checked against the NR
        // range like a sent value.
        const int v = algo::decodeNrPayload(p).value_or(1);
        if (v < algo::kNrMin || v > algo::kNrMax)
            return code(result::OutOfRange);
        set.nr = v;
        touch();
        return ok();
    }
    case algo::ReadNr:
        // The signed NR value is answered as one byte.
        return ok(code(uchar(qint8(set.nr))));
    case algo::WriteNli: {
        const std::optional<algo::NliValues> v = algo::decodeNliPayload(p);
        if (!v)
            return code(result::OutOfRange);
        // Byte 0 is where the device reports its level; what is sent there is ignored.
        set.nliLeft = v->left;
        set.nliRight = v->right;
        touch();
        return ok();
    }
    case algo::ReadNli: {
        QByteArray a = algo::buildNliPayload(set.nliLeft, set.nliRight);
        // Byte 0 is overwritten with the measured level, and each read also advances the room
        // drift.
        a[0] = char(qint8(measuredNoiseLevel()));
        return ok(a);
    }
    case algo::WriteEq: {
        // Up to kMaxEqBands gains are taken, and all are checked before any band is stored.
        const QVector<int> bands = algo::decodeEqPayload(p, algo::kMaxEqBands);
        for (int g : bands) {
            if (g < algo::kEqMin || g > algo::kEqMax)
                return code(result::OutOfRange);
        }
        for (int i = 0; i < bands.size(); ++i)
            set.eq[i] = bands[i];
        touch();
        return ok();
    }
    case algo::ReadEq:
        return ok(algo::buildEqPayload(set.eq));
    }
    // Any sub-command not listed is answered Unsupported.
    return code(result::Unsupported);
}
