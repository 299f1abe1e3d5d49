#pragma once

#include <QString>

// Where the console keeps what it writes (logs, the settings file, the file
// header defaults) and where it reads what it ships (range files, the
// calibration library, OTAData, the user guide). Shipped data is always read
// from beside the program. Written files go beside the program as well when
// that folder is writable (a build folder, a portable copy); an installed
// copy (its folder holds kInstalledMarker, which only the install rules put
// there) always writes into the user's data folder, even where root could
// write into the program folder, so that removing the package leaves nothing
// behind and every user keeps their own settings.
namespace datapaths {

inline constexpr char kInstalledMarker[] = "installed-copy";

QString programFolder();
QString writableFolder();

// The choice itself, for a program folder that is or is not writable and is
// or is not an installed copy.
QString chooseWritableFolder(const QString &programFolder, bool programFolderWritable, bool installedCopy,
                             const QString &userFolder);

// Says in the log where written files go when that is not beside the program.
void announce();

} // namespace datapaths
