#pragma once

#include <QString>

// Where the console keeps what it writes (logs, the settings file, the file
// header defaults) and where it reads what it ships (range files, the
// calibration library, OTAData, the user guide). Shipped data is always read
// from beside the program. Written files go beside the program as well when
// that folder is writable (a build folder, a portable copy); an installed
// program in a read-only folder writes into the user's data folder instead.
namespace datapaths {

QString programFolder();
QString writableFolder();

// The choice itself, for a program folder that is or is not writable.
QString chooseWritableFolder(const QString &programFolder, bool programFolderWritable, const QString &userFolder);

// Says in the log where written files go when that is not beside the program.
void announce();

} // namespace datapaths
