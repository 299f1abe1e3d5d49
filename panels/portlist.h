#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// Entries of the port list of the serial-port panel. Kept free of widgets so
// that the naming rules can be checked on their own.
namespace portlist {

struct Entry
{
    QString text;     // what the list shows
    QString portName; // what is handed to the worker when the entry is opened
};

// "description(port)": a port COM3 described as USB Serial Port becomes
// "USB Serial Port(COM3)"; without a description just "(COM3)".
QString entryText(const QString &description, const QString &portName);

// A pseudo-terminal or other device path that the system does not list as a
// serial port, e.g. a virtual hearing aid: "虚拟助听器(/dev/pts/3)".
QString virtualEntryText(const QString &path);

// The paths named in HAC_EXTRA_PORTS: separated by ':', empty pieces skipped.
QStringList extraPortPaths(const QString &envValue);

// The port name inside an entry's text: the text within the last pair of
// parentheses, so that a description which itself holds parentheses still
// yields the port. Empty when there is none.
QString portNameFromEntry(const QString &text);

// System ports (description, port name) in the order the system lists them,
// then one entry per extra path.
QVector<Entry> buildEntries(const QVector<QPair<QString, QString>> &systemPorts,
                            const QStringList &extraPaths);

} // namespace portlist
