#pragma once

#include "cli/report.h"

#include <QString>
#include <QStringList>

// The station tool's commands that only read and write files.
namespace cli {

// The OTA image of the fixed images beside the program and the given files,
// written to `out` whole or not at all.
Exit buildOta(Report &report, const QString &firmware, const QString &config, const QStringList &modes,
              const QString &out);

// The header of a parameter file or firmware package, or the headers inside
// an OTA image.
Exit inspect(Report &report, const QString &path);

} // namespace cli
