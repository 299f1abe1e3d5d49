#pragma once

#include <QString>

// The --link symlink that gives the pseudo-terminal a fixed name. An existing
// symlink (left by a simulator that was killed) is replaced; anything else at
// that path is left alone and reported.
bool makeDeviceLink(const QString &linkPath, const QString &target, QString *error);
// Removes the link only if it still points at `target`: another simulator may
// have taken the name over meanwhile.
void removeDeviceLink(const QString &linkPath, const QString &target);
