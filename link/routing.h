#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

// Where an accepted, successful response goes: which worker signal carries
// it and with which kind number. Pure table lookups, so they can be checked
// row by row without a port.
namespace routing {

enum class Target {
    None,       // result only
    CfgRead,    // signalShowCfgCmdReadData(kind)
    CtrlRead,   // signalShowVolumeCurrNum(left, right, kind)
    AlgRead,    // signalShowAlgCmdReadData(kind)
    UpdateRead, // signalShowUpdateCmdReadData(kind) [+ read-back progress]
    WriteAck,   // signalCMDWriteFinshed(data bytes of the acked frame, 1)
    Flash,      // signalFlashData(...)
};

struct Route
{
    Target target = Target::None;
    int kind = -1;
    bool readBackProgress = false; // also signalCMDWriteFinshed(payload - 1, 0)
};

Route routeFor(uchar cmd, uchar subCmd);

// The subcommand of the group a target serves that is routed with `kind`
// (the reverse of routeFor), or nothing.
std::optional<uchar> subCommandOf(Target target, int kind);

struct CtrlValues
{
    uchar left = 0;
    uchar right = 0;
};
// Left/right values of a command group 1 read; missing bytes read as 0.
CtrlValues ctrlValues(uchar subCmd, const QVector<uchar> &payload);

// Data bytes carried by an acknowledged transfer frame: its length less the
// 11 frame bytes and the 8 chunk-header bytes (never negative).
int ackedDataBytes(const QByteArray &frame);

// Payload bytes 1.. as "AB CD " (upper case, a blank after every byte).
QString spacedHex(const QVector<uchar> &payload);
// Payload bytes 1.. reversed, "DDCCBBAA".
QString compactReversedHex(const QVector<uchar> &payload);

} // namespace routing
