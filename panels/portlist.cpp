/*
 * Turns the system's serial ports and any extra device paths into list entries, each with a text
 * that shows the port in parentheses and data that holds the port name. It also reads the port
 * name back out of such a text.
 */
#include "panels/portlist.h"

#include <QCoreApplication>

namespace portlist {

QString entryText(const QString &description, const QString &portName)
{
    return description + QStringLiteral("(%1)").arg(portName);
}

QString virtualEntryText(const QString &path)
{
    return QCoreApplication::translate("PortList", "虚拟助听器(%1)").arg(path);
}

QStringList extraPortPaths(const QString &envValue)
{
    return envValue.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString portNameFromEntry(const QString &text)
{
    // The search starts at the end, so it picks the last "(" and then looks for ")" only after it.
    // For example "Adapter (v2)(COM3)" yields COM3.
    const int open = text.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return QString();
    const int close = text.indexOf(QLatin1Char(')'), open + 1);
    if (close < 0)
        return QString();
    return text.mid(open + 1, close - open - 1);
}

QVector<Entry> buildEntries(const QVector<QPair<QString, QString>> &systemPorts,
                            const QStringList &extraPaths)
{
    QVector<Entry> entries;
    entries.reserve(systemPorts.size() + extraPaths.size());
    for (const auto &port : systemPorts)
        entries.append({entryText(port.first, port.second), port.second});
    for (const QString &path : extraPaths)
        entries.append({virtualEntryText(path), path});
    return entries;
}

} // namespace portlist
