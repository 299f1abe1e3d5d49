#include "app/mainwindow.h"

// Connections and input rules of the device-operation panels (volume, mute,
// listening mode, algorithm switches, parameter sets, passwords, pure tone).
// Called once from the window's constructor.
void CHearingAidvMainWindow::setupOpsPanels()
{
}
