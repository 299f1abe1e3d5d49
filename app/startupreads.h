#pragma once

#include <QVector>
#include <QtGlobal>

namespace startup {

struct Read
{
    uchar cmd;
    uchar subCmd;
};

// The configuration read-all, as the start-up reads issue it: volume
// operation, key and knob settings, pickup, playback, component models,
// parameter-set count, audio compensation.
QVector<Read> configReadAll();

} // namespace startup
