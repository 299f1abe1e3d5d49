/*
 * Password field that starts masked, with an action at its trailing end whose trigger switches the
 * echo mode between Password and Normal. The action's icon is swapped to match each state.
 */
#include "lineeditpassword.h"

#include <QAction>
#include <QIcon>

namespace {
const char *const kIconHidden = ":/Resource/icon/password_hide.png";
const char *const kIconShown = ":/Resource/icon/password_show.png";
} // namespace

LineEditPassword::LineEditPassword(QWidget *parent)
    : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    setStyleSheet(QStringLiteral("QLineEdit{lineedit-password-character: 42 }"));

    m_pwdIsShowAct = new QAction(this);
    m_pwdIsShowAct->setIcon(QIcon(QString::fromLatin1(kIconHidden)));
    addAction(m_pwdIsShowAct, QLineEdit::TrailingPosition);
    connect(m_pwdIsShowAct, &QAction::triggered, this, &LineEditPassword::slotPwdIsShowActTriggered);
}

QAction *LineEditPassword::showHideAction() const
{
    return m_pwdIsShowAct;
}

void LineEditPassword::slotPwdIsShowActTriggered(bool)
{
    // Only the Password and Normal echo modes toggle; any other mode set by a caller is left as it
    // is.
    if (echoMode() == QLineEdit::Password) {
        setEchoMode(QLineEdit::Normal);
        m_pwdIsShowAct->setIcon(QIcon(QString::fromLatin1(kIconShown)));
    } else if (echoMode() == QLineEdit::Normal) {
        setEchoMode(QLineEdit::Password);
        m_pwdIsShowAct->setIcon(QIcon(QString::fromLatin1(kIconHidden)));
    }
}
