#include "app/mainwindow.h"
#include "ui_chearingaidvmainwindow.h"

#include "link/serialwork.h"

// Connections and input rules of the device-operation panels (volume, mute,
// listening mode, algorithm switches, parameter sets, passwords, pure tone).
// Called once from the window's constructor, after the worker exists.
void CHearingAidvMainWindow::setupOpsPanels()
{
    connect(m_worker, &SerialWork::signalShowVolumeCurrNum, this,
            &CHearingAidvMainWindow::slotShowReadCurrCtrlCMDNum);
    connect(m_worker, &SerialWork::signalFlashData, this, &CHearingAidvMainWindow::slotFlashDataUpdata);

    setupVolumePanel();
    setupAlgSwitchPanel();
    setupAccessPanel();
    setupPureTonePanel();
}
