#include "app/mainwindow.h"
#include "ui_chearingaidvmainwindow.h"

#include "link/commands.h"
#include "link/serialwork.h"
#include "core/control_codec.h"
#include "widgets/switchbutton.h"

#include <QAbstractButton>

using ops::Stage;

namespace {
SwitchButton *stageSwitch(Ui::CHearingAidvMainWindow *ui, int stage)
{
    switch (Stage(stage)) {
    case Stage::Bypass:
        return ui->algBypassSwitch;
    case Stage::FFT:
        return ui->algFFTSwitchBtn;
    case Stage::HS:
        return ui->algHSSwitchBtn;
    case Stage::NR:
        return ui->algNRSwitchBtn;
    case Stage::WDRC:
        return ui->algWDRCSwitchBtn;
    case Stage::EQ:
        return ui->algEQSwitchBtn;
    case Stage::NLI:
        return ui->algNLISwitchBtn;
    }
    return nullptr;
}

QWidget *stageLabel(Ui::CHearingAidvMainWindow *ui, int stage)
{
    switch (Stage(stage)) {
    case Stage::Bypass:
        return ui->label_2;
    case Stage::FFT:
        return ui->algFFTModeLabel;
    case Stage::HS:
        return ui->algHSDescLabel;
    case Stage::NR:
        return ui->algNRDescLabel;
    case Stage::WDRC:
        return ui->algWDRCDescLabel;
    case Stage::EQ:
        return ui->algEQDescLabel;
    case Stage::NLI:
        return ui->algNliDescLabel;
    }
    return nullptr;
}
} // namespace

void CHearingAidvMainWindow::setupAlgSwitchPanel()
{
    m_algStageA = 0;
    m_algStageB = 0;
    for (int s = 0; s < ops::kStageCount; ++s) {
        SwitchButton *sw = stageSwitch(ui, s);
        sw->setChecked(false);
        sw->setEnabled(true);
        stageLabel(ui, s)->setEnabled(true);
        connect(sw, &SwitchButton::checkedChanged, this, &CHearingAidvMainWindow::slotAlgSwitchBtnClicked);
    }
    for (int n = 1; n <= ops::kParamSetCount; ++n) {
        auto *b = ui->groupBoxAlgArg->findChild<QAbstractButton *>(
            QStringLiteral("%1%2").arg(QLatin1String(ops::paramSetButtonPrefix())).arg(n));
        if (b)
            connect(b, &QAbstractButton::clicked, this, &CHearingAidvMainWindow::slotChangeAlgArgBtnClick);
    }
}

void CHearingAidvMainWindow::showStageBytes(uchar a, uchar b)
{
    m_algStageA = a;
    m_algStageB = b;
    const ops::StageBytes bytes{a, b};
    for (int s = 0; s < ops::kStageCount; ++s) {
        const bool enabled = ops::stageEnabled(bytes, Stage(s));
        stageSwitch(ui, s)->setEnabled(enabled);
        stageLabel(ui, s)->setEnabled(enabled);
        // Does not emit checkedChanged, so nothing is sent back.
        stageSwitch(ui, s)->setChecked(bytes.isOn(Stage(s)));
    }
}

void CHearingAidvMainWindow::slotAlgSwitchBtnClicked(bool checked)
{
    auto *sw = qobject_cast<SwitchButton *>(sender());
    if (!sw)
        return;
    const auto stage = ops::stageOfSwitch(sw->objectName());
    if (!stage)
        return;
    if (!isPortOpen()) {
        sw->setChecked(!checked);
        slotShowMsgBoxdialog(QStringLiteral("请先连接助听器"));
        return;
    }
    const ops::StageBytes after = ops::flipStage({m_algStageA, m_algStageB}, *stage, checked);
    SerialWork::Batch batch(m_worker);
    if (m_worker->sendCmd(cmd::Control, cmd::control::SetAlgSwitches, after.payload()) != 0) {
        // Refused (the worker has shown why): keep bytes and switch as the
        // device last had them.
        sw->setChecked(!checked);
        return;
    }
    m_worker->sendCmd(cmd::Control, cmd::control::ReadAlgSwitches);
    // Show the request at once; the read-back answer has the last word.
    showStageBytes(after.a, after.b);
}

int CHearingAidvMainWindow::sendParamSetRead()
{
    SerialWork::Batch batch(m_worker);
    if (m_worker->sendCmd(cmd::Control, cmd::control::ReadParamSet) != 0)
        return -1;
    // A set may have its own channel count.
    return m_worker->sendCmd(cmd::Algorithm, cmd::alg::ReadChannelCount);
}

int CHearingAidvMainWindow::requestAlgorithmReload()
{
    // The algorithm panels' own read actions, so that a new set is read
    // exactly as their buttons read it: WDRC (channel count, then all
    // parameters), NR, NLI, EQ. After a refusal the worker has said why, and
    // the rest is not attempted.
    SerialWork::Batch batch(m_worker);
    if (readWdrcAll() != 0 || readNr() != 0 || readNli() != 0 || readEq() != 0)
        return -1;
    return 0;
}

void CHearingAidvMainWindow::slotChangeAlgArgBtnClick()
{
    auto *b = qobject_cast<QAbstractButton *>(sender());
    if (!b)
        return;
    const auto set = ops::paramSetOfButton(b->objectName());
    if (!set)
        return;
    SerialWork::Batch batch(m_worker);
    if (m_worker->sendCmd(cmd::Control, cmd::control::SelectParamSet, QByteArray(1, char(*set))) != 0)
        return;
    // Stop at the first refusal: the worker has said why, once.
    if (sendParamSetRead() != 0 || requestAlgorithmReload() != 0 || sendParamSetRead() != 0)
        return;
    if (ops::paramSetReminderNeeded(ui->algFFTSwitchBtn->isChecked(), ui->algWDRCSwitchBtn->isChecked(),
                                    ui->algEQSwitchBtn->isChecked(), ui->algNRSwitchBtn->isChecked()))
        slotShowMsgBoxdialog(ops::paramSetReminderText());
}

void CHearingAidvMainWindow::showParamSet(uchar set)
{
    for (int n = 1; n <= ops::kParamSetCount; ++n) {
        auto *b = ui->groupBoxAlgArg->findChild<QAbstractButton *>(
            QStringLiteral("%1%2").arg(QLatin1String(ops::paramSetButtonPrefix())).arg(n));
        if (b)
            b->setStyleSheet(ops::paramSetButtonStyle(n, set));
    }
}
