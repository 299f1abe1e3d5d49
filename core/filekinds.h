#pragma once

#include <QMap>
#include <QString>

// Names used in file messages: by file kind, and for mode files by mode index.
// Filled once at start-up with the source texts; a missing key yields an
// empty string.
extern QMap<uchar, QString> fileKindNames;
extern QMap<uchar, QString> modeFileNames;

void fillFileKindNames();

// One file the device holds: its kind (filehead::KindFirmware, KindMode,
// KindConfig) and, for a mode file, its mode number. Modes are numbered 1 ...
// 4 everywhere in the program, as the technician sees them; only the index
// byte on the wire (xfer::Route::index) counts from 0.
struct DeviceFile {
    int kind = 0;
    int mode = 0; // 1 ... 4 for a mode file, 0 for the others
};

// The name of a file of `kind` (for a mode file, of mode `mode`, 1 ... 4) as
// messages show it, in the interface's language: "配置", "模式2" ...
QString fileKindText(int kind, int mode = 0);
inline QString fileKindText(const DeviceFile &file) { return fileKindText(file.kind, file.mode); }
