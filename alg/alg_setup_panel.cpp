#include "app/mainwindow.h"

// The algorithm panels (WDRC rows and curve chart, EQ bands, NR, NLI) hook in
// here: this is called once from the window's constructor, after the worker
// signals are connected and before the focus cycles are installed.
void CHearingAidvMainWindow::setupAlgPanels()
{
}

// Called with channel 0 after the start-up reads have been queued; the curve
// chart is drawn here once it exists.
void CHearingAidvMainWindow::redrawWdrcChart(int channel)
{
    Q_UNUSED(channel)
}
