#pragma once

#include "link/commands.h"

#include <QByteArray>
#include <QtEndian>

// Small readers and writers for request and answer payloads. Callers have
// checked the payload length before they read a field.
namespace sim {

// An answer that is a result code and nothing else.
inline QByteArray code(uchar c)
{
    return QByteArray(1, char(c));
}

// A successful answer: result code 0x00, then the data.
inline QByteArray ok(const QByteArray &data = QByteArray())
{
    return code(cmd::result::Ok) + data;
}

inline uchar u8At(const QByteArray &p, int i)
{
    return uchar(p.at(i));
}

inline quint32 u32At(const QByteArray &p, int offset)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(p.constData() + offset));
}

inline QByteArray u32Le(quint32 v)
{
    uchar b[4];
    qToLittleEndian<quint32>(v, b);
    return QByteArray(reinterpret_cast<const char *>(b), 4);
}

// One key per command, for tables indexed by command.
inline quint16 commandKey(uchar group, uchar sub)
{
    return quint16((group << 8) | sub);
}

} // namespace sim
