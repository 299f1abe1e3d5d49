#include "app/mainwindow.h"
#include "ui_chearingaidvmainwindow.h"

#include "core/wdrc_codec.h"
#include "link/serialwork.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

// The algorithm panels (WDRC rows and curve chart, EQ bands, NR, NLI) hook in
// here: this is called once from the window's constructor, after the worker
// signals are connected and before the focus cycles are installed, which walk
// the rows and bands built here.
void CHearingAidvMainWindow::setupAlgPanels()
{
    connect(m_worker, &SerialWork::signalShowAlgCmdReadData, this,
            &CHearingAidvMainWindow::slotShowAlgeriaCmdReadData);
    connect(m_worker, &SerialWork::signalShowChannelCountDefault, this,
            &CHearingAidvMainWindow::slotShowChannelCountDefault);

    setupWdrcChart();
    setupWdrcRows();
    setupEqBands();
    setupNrNliPanels();

    const QRegularExpression time(QString::fromLatin1(algo::kTimeFieldPattern));
    ui->WDRCATLineEdit->setValidator(new QRegularExpressionValidator(time, this));
    ui->WDRCRTLineEdit->setValidator(new QRegularExpressionValidator(time, this));
    // The attack field's slot is connected by name; the release field shares it.
    connect(ui->WDRCRTLineEdit, &QLineEdit::textChanged, this,
            &CHearingAidvMainWindow::on_WDRCATLineEdit_textChanged);
}
