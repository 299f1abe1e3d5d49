/*
 * Wires up the password panel. Each of the six password fields gets the codec's length limit,
 * pattern validator and placeholder, and its input is masked. Each of the four buttons turns its
 * fields and level combo into one Update-group command. The access codec checks the input and
 * builds the payload; a failed check shows its error in a message box and sends nothing. Editing a
 * field clears its panel's error label. slotFlashDataUpdata turns the worker's flash-data reports
 * into the permission status text.
 */
#include "app/mainwindow.h"
#include "ui_chearingaidvmainwindow.h"

#include "link/commands.h"
#include "link/serialwork.h"
#include "core/access_codec.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

// Nothing in this file may log: the payloads carry passwords.

using ops::access::Operation;

namespace {
void clearIfShowing(QLabel *label)
{
    // A label is cleared only when it shows something; an empty label is left untouched.
    if (!label->text().isEmpty())
        label->clear();
}
} // namespace

void CHearingAidvMainWindow::setupAccessPanel()
{
    const QList<QLineEdit *> fields = {ui->InitPasswordEdit, ui->permPasswdLE,         ui->changeOldpaswdLE,
                                       ui->changeNewpaswdLE, ui->changeConfirmPaswdLE, ui->clearPaswdLE};
    const QRegularExpression pattern(ops::access::passwordPattern());
    for (QLineEdit *f : fields) {
        f->setMaxLength(ops::access::kPasswordLength);
        f->setPlaceholderText(ops::access::passwordPlaceholder());
        // Each field gets its own validator, parented to the field so it is deleted with it; the
        // one QRegularExpression is only the pattern they are built from.
        f->setValidator(new QRegularExpressionValidator(pattern, f));
        f->setEchoMode(QLineEdit::Password);
    }
    // Editing the new password also makes the last outcome stale; the
    // confirmation deliberately does not.
    connect(ui->changeNewpaswdLE, &QLineEdit::textChanged, this,
            &CHearingAidvMainWindow::on_changeOldpaswdLE_textChanged);
    // The status bar shows the codec's no-permission text until an answer reports a permission.
    ui->statusBarShowIsPermissionsLabel->setText(ops::access::noPermissionText());
}

// The initial, obtain and clear buttons all use this. The operation, an Operation value passed as
// int, picks both the payload layout and the Update subcommand.
void CHearingAidvMainWindow::sendPasswordRequest(int operation, const QString &password, const QString &levelText)
{
    const auto op = Operation(operation);
    const auto request = ops::access::singlePasswordRequest(op, password, levelText);
    if (!request.ok()) {
        slotShowMsgBox(request.error);
        return;
    }
    // The sendCmd result is not checked: on a closed port sendCmd returns -1 after the worker has
    // shown its own dialog, so nothing is left to report here.
    m_worker->sendCmd(cmd::Update, ops::access::subCommand(op), request.payload);
}

void CHearingAidvMainWindow::on_getInitPasswordBt_clicked()
{
    sendPasswordRequest(int(Operation::SetInitialPassword), ui->InitPasswordEdit->text(),
                        ui->InitPasswordLevelCombox->currentText());
}

void CHearingAidvMainWindow::on_getPermissionBt_clicked()
{
    sendPasswordRequest(int(Operation::ObtainPermission), ui->permPasswdLE->text(),
                        ui->getPermLevelCombox->currentText());
}

void CHearingAidvMainWindow::on_clearPasswdBt_clicked()
{
    sendPasswordRequest(int(Operation::ClearPassword), ui->clearPaswdLE->text(),
                        ui->clearPaswdLevelCombox->currentText());
}

void CHearingAidvMainWindow::on_changePasswdBt_clicked()
{
    const auto request =
        ops::access::changePasswordRequest(ui->changeOldpaswdLE->text(), ui->changeNewpaswdLE->text(),
                                           ui->changeConfirmPaswdLE->text(), ui->changePaswdLevelCombox->currentText());
    if (!request.ok()) {
        slotShowMsgBox(request.error);
        return;
    }
    // The change request uses the fixed ChangePassword subcommand; the codec checks the old
    // password, the new one and its confirmation together before anything is built.
    m_worker->sendCmd(cmd::Update, cmd::update::ChangePassword, request.payload);
}

void CHearingAidvMainWindow::on_InitPasswordEdit_textChanged(const QString &)
{
    clearIfShowing(ui->InitPasswordErrorShow);
}

void CHearingAidvMainWindow::on_permPasswdLE_textChanged(const QString &)
{
    clearIfShowing(ui->SetPasswdErrorShow);
}

void CHearingAidvMainWindow::on_changeOldpaswdLE_textChanged(const QString &)
{
    clearIfShowing(ui->ModifyPasswdErrorShow);
}

void CHearingAidvMainWindow::on_clearPaswdLE_textChanged(const QString &)
{
    clearIfShowing(ui->ClearPasswdErrorShow);
}

void CHearingAidvMainWindow::slotFlashDataUpdata(const QString &text, int type)
{
    switch (type) {
    // Only the obtained and cleared kinds change the status label.
    case ops::access::kObtainedKind:
        // The level as selected when the answer arrives, as the device has
        // no way to say which level it granted.
        ui->statusBarShowIsPermissionsLabel->setText(ui->getPermLevelCombox->currentText());
        break;
    case ops::access::kClearedKind:
        ui->statusBarShowIsPermissionsLabel->setText(ops::access::clearedPermissionText());
        break;
    default:
        // Kinds 2 to 4 carry flash read and verify results for the flash
        // panel, whose tab is removed from the window; nothing shows them.
        Q_UNUSED(text);
        break;
    }
}
