/*
 * Turns a group and subcommand into trace text by looking the pair up in cmdtable, lists every
 * table entry as a bare pair, and flags the password commands of the Update group.
 */
#include "commandnames.h"

#include "commands.h"
#include "commandtable.h"

namespace cmdnames {

QString name(uchar group, uchar subCmd)
{
    if (const cmdtable::Command *c = cmdtable::find(group, subCmd))
        return QString::fromLatin1(c->name);
    return QStringLiteral("unknown command");
}

QVector<Command> all()
{
    QVector<Command> out;
    out.reserve(cmdtable::all().size());
    for (const cmdtable::Command &c : cmdtable::all())
        out.append({c.group, c.subCmd});
    return out;
}

QString code(uchar group, uchar subCmd)
{
    return QStringLiteral("%1/0x%2").arg(group).arg(subCmd, 2, 16, QLatin1Char('0'));
}

bool carriesPassword(uchar group, uchar subCmd)
{
    // Relies on the password subcommands being 0x00 to 0x03, the lowest numbers in the Update
    // group.
    return group == cmd::Update && subCmd <= update::SetInitialPassword;
}

} // namespace cmdnames
