#pragma once

#include "routing.h"

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// Every command the console speaks, once: its name in traces, whether it
// reads data, where the fixed answer signals route it, and the lengths of its
// request and answer payloads. Names, routing, both traces, the session's
// answer check and the simulator's request check take what they know of a
// command from here, so a new command is one entry (plus its constant in
// commands.h, its codec and the handler of the request that sends it).
namespace cmdtable {

// How long a payload is by its layout. For a request: the whole payload; for
// an answer: the bytes after the result code. The numbers are the layouts of
// the codecs in core/ (which this library cannot include);
// tst_commandtable holds each one against its codec's constant.
struct Length
{
    enum class Rule : uchar {
        None,       // request: no data; answer: the result code alone
        Fixed,      // exactly `bytes`
        PerChannel, // `bytes` for every WDRC channel the device runs
        UpTo,       // 1 to `bytes` (the EQ write: the first bands)
        Chunk,      // 8 header bytes (index or address, then a u32 length at
                    // offset 4, little-endian) and exactly that many bytes
        Asked,      // answer: as many bytes as its request's u32 at offset 4
                    // asks for (a read-back or flash chunk)
    };
    Rule rule = Rule::None;
    int bytes = 0;
};

struct Command
{
    uchar group = 0;
    uchar subCmd = 0;
    const char *name = nullptr; // in traces: "read EQ"
    bool reads = false;         // the answer carries data
    routing::Route route;       // the fixed answer signals
    Length request;             // what the device takes
    Length answer;              // what a successful answer carries
};

// Answer bytes after the result code that the layout of `c`'s answer holds,
// for the request payload `request` sent to a device running `channels` WDRC
// channels; -1 when the request does not say (shorter than its chunk header).
int answerBytes(const Command &c, const QByteArray &request, int channels);
// Whether a request payload has the length `c` takes.
bool requestLengthOk(const Command &c, const QByteArray &payload, int channels);
// Whether the answer's length itself carries meaning (a chunk of a file or of
// the flash): there any other length is wrong, and its reader judges it.
inline bool answerLengthMeaningful(const Command &c) { return c.answer.rule == Length::Rule::Asked; }

// The entry of (group, subCmd), or nullptr for a command the console does
// not speak.
const Command *find(uchar group, uchar subCmd);
// Every entry, in the order of commands.h.
const QVector<Command> &all();

} // namespace cmdtable
