#include "statusstrip.h"

#include "app/dialogs.h"
#include "app/mainwindow.h"
#include "link/resulttexts.h"
#include "link/serialwork.h"
#include "ui_chearingaidvmainwindow.h"

#include <QDebug>

namespace statusstrip {

QString progressText(int value, int minimum, int maximum)
{
    double percent = 0.0;
    if (maximum > minimum)
        percent = (double(value) - double(minimum)) * 100.0 / (double(maximum) - double(minimum));
    return QStringLiteral("读/写进度为: %1%").arg(percent, 0, 'f', 2);
}

} // namespace statusstrip

using namespace statusstrip;

void CHearingAidvMainWindow::showResultState(ResultState state, const QString &text)
{
    const char *lamp = "gray";
    const char *colour = "black";
    switch (state) {
    case ResultState::Idle:
    case ResultState::Waiting:
        break;
    case ResultState::Success:
        lamp = colour = "green";
        break;
    case ResultState::Error:
        lamp = colour = "red";
        break;
    }
    // Restyling re-polishes the widget; every frame of a transfer reports
    // "等待结果" again, so do it only when the state really changes.
    const QString lampSheet = lampStyle(lamp);
    if (ui->isSuccessStatusShowWidget->styleSheet() != lampSheet)
        ui->isSuccessStatusShowWidget->setStyleSheet(lampSheet);
    const QString textSheet = textStyle(colour);
    if (ui->errorMsgShowLabel->styleSheet() != textSheet)
        ui->errorMsgShowLabel->setStyleSheet(textSheet);
    ui->errorMsgShowLabel->setText(text);
}

void CHearingAidvMainWindow::slotShowMsgBox(const QString &text)
{
    // Every error the technician saw ends up in the hourly log, so a failed
    // station can be diagnosed afterwards. No caller passes secrets here.
    qInfo().noquote() << "error shown:" << text;
    showResultState(ResultState::Error, text);
}

void CHearingAidvMainWindow::slotShowMsgBoxdialog(const QString &text)
{
    Dialogs::information(this, tr("提示"), text);
}

void CHearingAidvMainWindow::slotShowMsgDevStatus(const QString &text)
{
    ui->statusBarShowDeviceStatusLabel->setText(text);
}

void CHearingAidvMainWindow::slotStausBarNoOper()
{
    showResultState(ResultState::Waiting, QStringLiteral("等待结果"));
}

void CHearingAidvMainWindow::slotAllCmdFinshed()
{
    showResultState(ResultState::Success, QStringLiteral("操作成功"));
}

void CHearingAidvMainWindow::resetProgress()
{
    ui->showProcessProgressBar->setMinimum(0);
    ui->showProcessProgressBar->setValue(0);
    updateProgressText();
}

void CHearingAidvMainWindow::updateProgressText()
{
    QProgressBar *bar = ui->showProcessProgressBar;
    bar->setFormat(progressText(bar->value(), bar->minimum(), bar->maximum()));
}

void CHearingAidvMainWindow::slotCmdWriteFinshed(int size, int nBarType)
{
    int total = 0;
    if (nBarType == 1)
        total = m_downloadTotal;
    else if (nBarType == 0)
        total = m_readBackTotal;
    else
        return;
    QProgressBar *bar = ui->showProcessProgressBar;
    bar->show();
    bar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A range of 0..0 would turn the bar into a busy indicator.
    bar->setMaximum(qMax(total, bar->minimum() + 1));
    bar->setValue(bar->value() + size);
    updateProgressText();
}

void CHearingAidvMainWindow::slotShowAnswerResult(uchar cmd, uchar subCmd, uchar result)
{
    // The worker has taken the same decision and gone on or stopped by
    // itself; the window only shows why it stopped.
    const AnswerDecision d = decideAnswer(cmd, subCmd, result, reportCfgAllUnsupported);
    if (!d.goOn)
        slotShowMsgBox(d.message);
}
