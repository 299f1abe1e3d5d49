#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

// What the commands of commands.h are called in traces, shared by the
// console's link trace and the simulator's, and the one rule for frames
// whose payload must never be shown.
namespace cmdnames {

struct Command
{
    uchar group = 0;
    uchar subCmd = 0;
};

// "volume up", "read EQ" ...; "unknown command" for anything else.
QString name(uchar group, uchar subCmd);

// Every command that has a name, in the order of commands.h.
QVector<Command> all();

// "1/0x00": group, then subcommand in hex.
QString code(uchar group, uchar subCmd);

// Frames of the password commands (3/0x00 ... 0x03) carry what a technician
// typed: a trace or a log shows only how many bytes they hold, in either
// direction.
bool carriesPassword(uchar group, uchar subCmd);

} // namespace cmdnames
