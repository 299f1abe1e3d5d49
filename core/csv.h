#pragma once

#include <QString>

namespace csv {

// One CSV field: as it is, or quoted (quotes doubled) when it holds a
// separator, a quote or a line break.
QString field(const QString &text);

} // namespace csv
