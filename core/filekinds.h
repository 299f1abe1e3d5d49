#pragma once

#include <QMap>
#include <QString>

// Names used in file messages: by file kind, and for mode files by mode index.
// Filled once at start-up; a missing key yields an empty string.
extern QMap<uchar, QString> fileKindNames;
extern QMap<uchar, QString> modeFileNames;

void fillFileKindNames();
