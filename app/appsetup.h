#pragma once

#include <QString>

class QWidget;

// The product's title, including its version.
QString consoleWindowTitle();

// Style sheet, application font, window title and icon: what start-up applies
// once the application object and the main window exist.
void applyConsoleAppearance(QWidget *mainWindow);
