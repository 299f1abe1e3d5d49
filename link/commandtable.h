#pragma once

#include "routing.h"

#include <QVector>
#include <QtGlobal>

// Every command the console speaks, once: its name in traces, whether it
// reads data and where the fixed answer signals route it. Names, routing and
// both traces take what they know of a command from here, so a new command
// is one entry (plus its constant in commands.h, its codec and the handler
// of the request that sends it).
namespace cmdtable {

struct Command
{
    uchar group = 0;
    uchar subCmd = 0;
    const char *name = nullptr; // in traces: "read EQ"
    bool reads = false;         // the answer carries data
    routing::Route route;       // the fixed answer signals
};

// The entry of (group, subCmd), or nullptr for a command the console does
// not speak.
const Command *find(uchar group, uchar subCmd);
// Every entry, in the order of commands.h.
const QVector<Command> &all();

} // namespace cmdtable
