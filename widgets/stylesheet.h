#pragma once

#include <QString>

class QWidget;

// The text of ":/Resource/qss/<name>"; empty when there is no such file.
QString styleSheetText(const QString &name);

// Puts the console's style sheet (CustomStyle.qss) on the widgets of `root`
// (root included) that take it: every group box, for itself and all it
// holds, and the push buttons, radio buttons and progress bars outside group
// boxes. A widget that carries a style sheet of its own keeps it.
//
// The sheet is not set on the application: a style sheet there restyles
// every widget, some 2,700 in the main window, which cost about 140 ms of
// start-up. Group boxes take it whole because the style sheet engine draws a
// group box itself once a rule gives it a font (its title set off from the
// frame); elsewhere the platform style draws what the sheet would.
void applyConsoleStyleSheet(QWidget *root);
