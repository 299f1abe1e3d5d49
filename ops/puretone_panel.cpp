/*
 * Sets up the pure-tone panel's five fields with the tone codec's input rules and sends a tone
 * request built from them. The codec turns the five texts into one payload or an error. On
 * success, the tone and a listening-mode read go out as one batch. Any edit in the panel clears
 * the tone error label.
 */
#include "app/mainwindow.h"
#include "ui_chearingaidvmainwindow.h"

#include "link/commands.h"
#include "link/serialwork.h"
#include "core/puretone_codec.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
void applyRule(QLineEdit *field, const ops::tone::FieldRule &rule)
{
    field->setMaxLength(rule.maxLength);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(rule.pattern), field));
    field->setPlaceholderText(rule.placeholder);
}
} // namespace

void CHearingAidvMainWindow::setupPureTonePanel()
{
    applyRule(ui->soundPresLE, ops::tone::levelRule());
    applyRule(ui->soundFrequencyLE, ops::tone::frequencyRule());
    applyRule(ui->soundCycleLE, ops::tone::durationRule());
    applyRule(ui->soundContinueLE, ops::tone::durationRule());
    applyRule(ui->soundNumsLE, ops::tone::countRule());
    // The level field is left out of this list because its on_soundPresLE_textChanged slot matches
    // it by name; the other four are tied to the same clear.
    for (QLineEdit *f : {ui->soundFrequencyLE, ui->soundCycleLE, ui->soundContinueLE, ui->soundNumsLE})
        connect(f, &QLineEdit::textChanged, this, &CHearingAidvMainWindow::on_soundPresLE_textChanged);
}

void CHearingAidvMainWindow::on_voiceCtrlBt_clicked()
{
    const auto request = ops::tone::buildRequest({ui->soundPresLE->text(), ui->soundFrequencyLE->text(),
                                                  ui->soundCycleLE->text(), ui->soundContinueLE->text(),
                                                  ui->soundNumsLE->text()});
    if (!request.ok()) {
        slotShowMsgBox(request.error);
        return;
    }
    // Playing a tone takes the device out of its listening mode; read the
    // mode back so the buttons show what the device does now.
    SerialWork::Batch batch(m_worker);
    // The read is sent only when the tone was queued (result 0). Because both are staged in one
    // batch, a device refusal of the tone drops the read too.
    if (m_worker->sendCmd(cmd::Control, cmd::control::PlayPureTone, request.payload) == 0)
        m_worker->sendCmd(cmd::Control, cmd::control::ReadListeningMode);
}

void CHearingAidvMainWindow::on_soundPresLE_textChanged(const QString &)
{
    if (!ui->ToneCtrlErrorShow->text().isEmpty())
        ui->ToneCtrlErrorShow->clear();
}
