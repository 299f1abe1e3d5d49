#pragma once

// Mode files for the tests: values no factory preset has, different per
// channel and band, inside the ranges a device takes.

#include "core/file_header.h"
#include "core/param_files.h"
#include "core/wdrc_codec.h"

namespace modesample {

inline pfile::ModeContent content(int channels, int seed)
{
    pfile::ModeContent m;
    for (int k = 0; k < algo::kMaxWdrcChannels; ++k) {
        algo::WdrcChannel c;
        if (k < channels) {
            c.gain = (seed + 3 * k) % 61;
            c.ct = 40 + (seed + 5 * k) % 81;
            c.mpo = 70 + (seed + 7 * k) % 71;
            c.cr = float(1.0 + 0.1 * ((seed + k) % 31));
        } else {
            c = algo::WdrcChannel{0, 0, 0.0f, 0}; // padding
        }
        m.channels.append(c);
    }
    m.times = {quint32(100 + seed), quint32(2000 + seed)};
    m.channelCount = channels;
    m.nr = -((seed % 30) + 1);
    m.nli = {0, 5 - seed % 9, -7 + seed % 5};
    for (int b = 0; b < algo::kMaxEqBands; ++b)
        m.eq.append(-((b + seed) % 21));
    return m;
}

inline QByteArray file(const pfile::ModeContent &m)
{
    const QByteArray body = *pfile::buildModeBody(m);
    return filehead::build(filehead::KindMode, "ABC1234", "1.02.03", body) + body;
}

} // namespace modesample
