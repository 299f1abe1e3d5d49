#pragma once

#include <QString>

class QWidget;

// The product's title, including its version.
QString consoleWindowTitle();

// The application font, 12 px. Called once the application object exists and
// before the first widget is made, so that every widget starts with it.
void applyConsoleFont();

// Style sheets on the widgets that take them (widgets/stylesheet.h), the
// font size of the tab captions and the curve chart, window title and icon:
// what start-up applies once the main window exists.
void applyConsoleAppearance(QWidget *mainWindow);
