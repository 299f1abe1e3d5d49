#pragma once

#include <QVector>
#include <QtGlobal>

// The reads the window queues once the port is open, grouped by the panel
// action that issues them. A frame refused by the worker (port closed again
// meanwhile) ends the whole sequence.
namespace startup {

struct Read
{
    uchar cmd;
    uchar subCmd;
};

struct Action
{
    const char *what; // for the log
    QVector<Read> frames;
    // The configuration read-all; running it ends the report of "not
    // supported" for the audio compensation (see decideAnswer).
    bool configReadAll = false;
};

// The configuration read-all: volume operation, key and knob settings, pickup,
// playback, component models, parameter-set count, audio compensation.
QVector<Read> configReadAll();

// Channel count, listening mode, algorithm switches, volume, mute, NLI,
// parameter set (+ channel count), WDRC, NR, EQ, configuration read-all.
QVector<Action> startupActions();

// All frames of startupActions() in the order they go on the line.
QVector<Read> startupFrames();

} // namespace startup
