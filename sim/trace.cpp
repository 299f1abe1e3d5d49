/*
 * Formats one trace line per exchange. A request shows its command code, sequence number, name and
 * hex payload. An answer shows the next sequence number, its result byte, and the hex of the data
 * after that byte.
 */
#include "trace.h"

#include "link/commandnames.h"

namespace simtrace {

QString hexBytes(const QByteArray &bytes, int limit)
{
    if (bytes.isEmpty())
        return QStringLiteral("-");
    QString s = QString::fromLatin1(bytes.left(limit).toHex(' '));
    // The note gives the whole size, not the number of bytes left out.
    if (bytes.size() > limit)
        s += QStringLiteral(" ... (%1 bytes)").arg(bytes.size());
    return s;
}

namespace {

QString head(const VirtualHearingAid::Exchange &e, quint16 seq)
{
    return QStringLiteral("%1 seq %2 %3")
        .arg(cmdnames::code(e.cmd, e.subCmd))
        .arg(seq)
        .arg(cmdnames::name(e.cmd, e.subCmd));
}

} // namespace

QString request(const VirtualHearingAid::Exchange &e)
{
    const QString payload = cmdnames::carriesPassword(e.cmd, e.subCmd)
                                ? QStringLiteral("[%1 bytes, not shown]").arg(e.request.size())
                                : hexBytes(e.request);
    return QStringLiteral("-> %1: %2").arg(head(e, e.sequence), payload);
}

QString answer(const VirtualHearingAid::Exchange &e)
{
    // An empty answer has no result byte and shows as 0xff, which cannot be told apart from a real
    // 0xff.
    const uchar result = e.answer.isEmpty() ? 0xFF : uchar(e.answer.at(0));
    return QStringLiteral("<- %1: result 0x%2, data %3")
        .arg(head(e, quint16(e.sequence + 1)))
        .arg(result, 2, 16, QLatin1Char('0'))
        .arg(hexBytes(e.answer.mid(1)));
}

} // namespace simtrace
