// Command group 1: volume, mute, listening mode, parameter set, algorithm
// switches and the pure tone.
#include "device.h"

#include "payload_bytes.h"

using namespace cmd;
using namespace sim;

// Bits 0 and 1 of the mask pick the ears; a zero mask or any other bit is refused. Volumes run
// from volumeFloor() up to 0. New values are built in a copy and committed only after every
// selected ear has been checked, so a refused step changes neither ear. Example with step 2 and
// floor -40: volume -1 stepped up gives v = 1, past 0, so with wrap it becomes -40 and without it
// the command answers SpecificF0.
uchar VirtualHearingAid::stepVolume(uchar mask, int direction)
{
    if (mask == 0 || (mask & ~0x03))
        return result::OutOfRange;
    const int step = m_state.config.volume.key.step;
    const int floor = m_state.volumeFloor();
    const bool wrap = m_state.config.volume.key.wrapIndex != 0;
    std::array<int, 2> next = m_state.volume;
    for (int ear = 0; ear < 2; ++ear) {
        if (!(mask & (1 << ear)))
            continue;
        int v = m_state.volume[ear] + direction * step;
        if (v > 0 || v < floor) {
            // Already at the end before this step: without wrap-around the
            // whole step is refused, so both ears stay in step with each other.
            if (!wrap)
                return result::SpecificF0;
            v = direction > 0 ? floor : 0;
        }
        next[ear] = v;
    }
    m_state.volume = next;
    return result::Ok;
}

// Volume, mute, listening mode and the pure tone do not call touch(), so they leave the revision
// unchanged; parameter-set selection and the algorithm switches raise it.
QByteArray VirtualHearingAid::handleControl(uchar sub, const QByteArray &p)
{
    DeviceState &s = m_state;
    switch (sub) {
    case control::VolumeUp:
        return code(stepVolume(u8At(p, 0), +1));
    case control::VolumeDown:
        return code(stepVolume(u8At(p, 0), -1));
    case control::ReadVolume:
        return ok(QByteArray() + char(qint8(s.volume[0])) + char(qint8(s.volume[1])));
    case control::SetMute:
        if (u8At(p, 0) & ~0x03)
            return code(result::OutOfRange);
        s.mute = u8At(p, 0);
        return ok();
    case control::ReadMute:
        return ok(code(s.mute));
    case control::SelectParamSet:
        // The index is checked against the configured count, not against the number of sets held.
        if (u8At(p, 0) >= s.config.parameterSetCount)
            return code(result::OutOfRange);
        s.activeSet = u8At(p, 0);
        touch();
        return ok();
    case control::ReadParamSet:
        return ok(code(s.activeSet));
    case control::SetListeningMode:
        if (u8At(p, 0) >= control::kModeCount)
            return code(result::OutOfRange);
        s.listeningMode = u8At(p, 0);
        return ok();
    case control::ReadListeningMode:
        return ok(code(s.listeningMode));
    case control::SetAlgSwitches:
        s.stageA = u8At(p, 0);
        s.stageB = u8At(p, 1);
        touch();
        return ok();
    case control::ReadAlgSwitches:
        return ok(QByteArray() + char(s.stageA) + char(s.stageB));
    case control::PlayPureTone: {
        const uchar level = u8At(p, 0);
        // Bytes 1–2, 3–4 and 5–6 are 16-bit fields, low byte first: frequency, period and beep
        // length; the bytes 0xE8 0x03 give 1000. No tone is produced; the whole payload is kept in
        // lastTone.
        const quint16 freq = quint16(u8At(p, 1) | (u8At(p, 2) << 8));
        const quint16 period = quint16(u8At(p, 3) | (u8At(p, 4) << 8));
        const quint16 beep = quint16(u8At(p, 5) | (u8At(p, 6) << 8));
        if (level > 140 || freq < 20 || freq > 20000 || period < beep)
            return code(result::OutOfRange);
        s.lastTone = p;
        return ok();
    }
    }
    return code(result::Unsupported);
}
