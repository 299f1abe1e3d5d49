#pragma once

#include <QString>

// Reads ":/Resource/qss/<name>" and applies it to the application; a missing
// file yields an empty style sheet.
void loadStyleSheet(const QString &name);
