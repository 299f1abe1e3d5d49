/*
 * Thin lookups over the command table plus formatting of response payloads. The payload helpers
 * skip byte 0, the result code, and read only the bytes after it.
 */
#include "routing.h"

#include "commands.h"
#include "commandtable.h"

namespace routing {

Route routeFor(uchar group, uchar sub)
{
    const cmdtable::Command *c = cmdtable::find(group, sub);
    // An unknown pair gets the default route: target None, kind -1.
    return c ? c->route : Route();
}

std::optional<uchar> subCommandOf(Target target, int kind)
{
    // The first row in table order that matches wins.
    for (const cmdtable::Command &c : cmdtable::all()) {
        if (c.route.target == target && c.route.kind == kind)
            return c.subCmd;
    }
    return std::nullopt;
}

CtrlValues ctrlValues(uchar sub, const QVector<uchar> &p)
{
    const uchar d1 = p.size() > 1 ? p.at(1) : 0;
    const uchar d2 = p.size() > 2 ? p.at(2) : 0;
    switch (sub) {
    case control::ReadMute:
        // Byte 1 packs both sides: 0x02 gives left 0, right 1.
        return {uchar(d1 & 0x01), uchar((d1 >> 1) & 0x01)};
    case control::ReadParamSet:
    case control::ReadListeningMode:
        return {d1, 0xFF};
    default:
        return {d1, d2};
    }
}

int ackedDataBytes(const QByteArray &frame)
{
    // A 27-byte frame gives 8; anything of 19 bytes or fewer gives 0.
    return qMax(0, frame.size() - 19);
}

QString spacedHex(const QVector<uchar> &p)
{
    QString s;
    s.reserve(p.size() * 3);
    // Payload {00, AB, CD} gives "AB CD "; a payload of one byte or none gives an empty string.
    for (int i = 1; i < p.size(); ++i)
        s += QStringLiteral("%1 ").arg(uint(p.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

QString compactReversedHex(const QVector<uchar> &p)
{
    QString s;
    for (int i = p.size() - 1; i >= 1; --i)
        s += QStringLiteral("%1").arg(uint(p.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

} // namespace routing
