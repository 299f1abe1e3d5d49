#pragma once

#include <QMap>
#include <QString>

// Names used in file messages: by file kind, and for mode files by mode index.
// Filled once at start-up with the source texts; a missing key yields an
// empty string.
extern QMap<uchar, QString> fileKindNames;
extern QMap<uchar, QString> modeFileNames;

void fillFileKindNames();

// The name of a file of `kind` (for a mode file, of mode `modeIndex`, 0-based)
// as messages show it, in the interface's language.
QString fileKindText(int kind, int modeIndex = 0);
