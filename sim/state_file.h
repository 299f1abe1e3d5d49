#pragma once

#include <QByteArray>
#include <QString>

class VirtualHearingAid;

// The --state file: the device's persistent state as JSON. A missing file is
// a new device; a damaged one is refused, never overwritten, so a device that
// took an afternoon to set up is not lost to a typo.
bool loadStateFile(const QString &path, VirtualHearingAid &device, QString *error);
// The same for the file's content; the device is left as it was when refused.
bool loadStateText(const QByteArray &text, VirtualHearingAid &device, QString *error);
// Atomic: the old file stays whole until the new one is complete.
bool saveStateFile(const QString &path, const VirtualHearingAid &device, QString *error);
