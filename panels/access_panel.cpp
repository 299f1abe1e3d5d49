/*
 * Drives the password page. The constructor gives every password field the same length limit,
 * pattern validator and hidden echo, and it registers answer handlers for permission obtained and
 * password cleared. Setting the initial password, obtaining permission and clearing a password all
 * go through sendSingle, which builds a request and submits it through m_answers. changePassword
 * sends its payload directly. The permission status label changes only on those answers and resets
 * whenever the session's port closes. saveTo and restoreFrom keep only the four level combo boxes.
 */
#include "access_panel.h"

#include "panels/panel_settings.h"

#include "core/access_codec.h"
#include "link/commands.h"
#include "session/devicesession.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

using update::access::Operation;

namespace {
// Clears the label only when it has text, so typing into a field whose outcome label is already
// empty leaves the label alone.
void clearIfShowing(QLabel *label)
{
    if (!label->text().isEmpty())
        label->clear();
}
} // namespace

AccessPanel::AccessPanel(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
{
    // All six password editors get the same setup; a field left out here would accept any length
    // and characters and show its text.
    const QList<QLineEdit *> fields = {m_w.initPassword, m_w.permPassword,    m_w.oldPassword,
                                       m_w.newPassword,  m_w.confirmPassword, m_w.clearPassword};
    const QRegularExpression pattern(update::access::passwordPattern());
    for (QLineEdit *f : fields) {
        f->setMaxLength(update::access::kPasswordLength);
        f->setPlaceholderText(update::access::passwordPlaceholder());
        // Each validator is parented to its field, so Qt deletes it with the field.
        f->setValidator(new QRegularExpressionValidator(pattern, f));
        f->setEchoMode(QLineEdit::Password);
    }
    // Editing the new password also makes the last outcome stale; the
    // confirmation deliberately does not.
    connect(m_w.newPassword, &QLineEdit::textChanged, this, &AccessPanel::changePasswordEdited);
    // Until an answer arrives, the status says that no permission is held.
    m_w.permissionStatus->setText(update::access::noPermissionText());

    // Neither handler reads the answer payload: the answer's arrival for that sub-command is what
    // updates the status.
    m_answers.on(cmd::Update, update::ObtainPermission, [this](const QVector<uchar> &) { showPermissionResult(update::access::kObtainedKind); });
    m_answers.on(cmd::Update, update::ClearPassword, [this](const QVector<uchar> &) { showPermissionResult(update::access::kClearedKind); });
    // The device drops a permission with the connection that obtained it.
    connect(session, &DeviceSession::portStateChanged, this, [this](bool open) {
        // Only a close resets the status; opening the port leaves it as it is until an answer
        // arrives.
        if (!open)
            m_w.permissionStatus->setText(update::access::noPermissionText());
    });
}

// The operation arrives as an int and is cast back to Operation. If singlePasswordRequest rejects
// the password or level text, its error is shown and nothing is sent. Otherwise the request is
// tracked by m_answers, so its answer reaches whichever handler the constructor registered for
// that sub-command.
void AccessPanel::sendSingle(int operation, const QString &password, const QString &levelText)
{
    const auto op = Operation(operation);
    const auto request = update::access::singlePasswordRequest(op, password, levelText);
    if (!request.ok()) {
        m_session->showError(request.error);
        return;
    }
    m_session->submit({m_answers.request(cmd::Update, update::access::subCommand(op), request.payload)});
}

void AccessPanel::setInitialPassword()
{
    // The level is passed as the combo box's text, not its index.
    sendSingle(int(Operation::SetInitialPassword), m_w.initPassword->text(), m_w.initLevel->currentText());
}

void AccessPanel::obtainPermission()
{
    sendSingle(int(Operation::ObtainPermission), m_w.permPassword->text(), m_w.permLevel->currentText());
}

void AccessPanel::clearPassword()
{
    sendSingle(int(Operation::ClearPassword), m_w.clearPassword->text(), m_w.clearLevel->currentText());
}

void AccessPanel::changePassword()
{
    // All four values are checked together. Any rejection shows its error and sends nothing.
    const auto request = update::access::changePasswordRequest(m_w.oldPassword->text(), m_w.newPassword->text(),
                                                            m_w.confirmPassword->text(),
                                                            m_w.changeLevel->currentText());
    if (!request.ok()) {
        m_session->showError(request.error);
        return;
    }
    // This goes through send, not m_answers, so no handler here sees the answer and the permission
    // status stays as it was.
    m_session->send(cmd::Update, update::ChangePassword, request.payload);
}

void AccessPanel::initPasswordEdited()
{
    clearIfShowing(m_w.initError);
}

void AccessPanel::permPasswordEdited()
{
    clearIfShowing(m_w.permError);
}

void AccessPanel::changePasswordEdited()
{
    // Also connected in the constructor to the new-password field's textChanged.
    clearIfShowing(m_w.changeError);
}

void AccessPanel::clearPasswordEdited()
{
    clearIfShowing(m_w.clearError);
}

void AccessPanel::showPermissionResult(int kind)
{
    // Kinds other than obtained and cleared change nothing.
    if (kind == update::access::kObtainedKind) {
        // The level as selected when the answer arrives, as the device has
        // no way to say which level it granted.
        m_w.permissionStatus->setText(m_w.permLevel->currentText());
    } else if (kind == update::access::kClearedKind) {
        m_w.permissionStatus->setText(update::access::clearedPermissionText());
    }
}

namespace {
// The panel's fields in the settings file.
QVector<settingsfile::Field> settingsFields(const AccessPanel::Widgets &w)
{
    // Each key pairs a settings name with one level combo box. Password fields are not listed.
    return {
        {"InitPerm", w.initLevel},
        {"InputPerm", w.permLevel},
        {"ModifyPerm", w.changeLevel},
        {"ClearPerm", w.clearLevel},
    };
}
} // namespace

// Only the permission levels are remembered: a password never leaves its
// field.
void AccessPanel::saveTo(QJsonObject &root) const
{
    // Saving and restoring use the same key list under the same group, so every level saved here
    // is the one restored.
    settingsfile::putFields(root, "PassWordData", settingsFields(m_w));
}

void AccessPanel::restoreFrom(const QJsonObject &root)
{
    settingsfile::applyFields(root, "PassWordData", settingsFields(m_w));
}
