#pragma once

#include "session/devicesession.h"

#include <QJsonObject>
#include <QObject>

class DeviceSession;
class QComboBox;
class QLabel;
class QLineEdit;

// The "权限" page: initial password, permission, change and clear, and the
// permission level shown in the status strip. Nothing here may log: the
// payloads carry passwords.
class AccessPanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QLineEdit *initPassword = nullptr;   // InitPasswordEdit
        QComboBox *initLevel = nullptr;      // InitPasswordLevelCombox
        QLabel *initError = nullptr;         // InitPasswordErrorShow
        QLineEdit *permPassword = nullptr;   // permPasswdLE
        QComboBox *permLevel = nullptr;      // getPermLevelCombox
        QLabel *permError = nullptr;         // SetPasswdErrorShow
        QLineEdit *oldPassword = nullptr;    // changeOldpaswdLE
        QLineEdit *newPassword = nullptr;    // changeNewpaswdLE
        QLineEdit *confirmPassword = nullptr; // changeConfirmPaswdLE
        QComboBox *changeLevel = nullptr;    // changePaswdLevelCombox
        QLabel *changeError = nullptr;       // ModifyPasswdErrorShow
        QLineEdit *clearPassword = nullptr;  // clearPaswdLE
        QComboBox *clearLevel = nullptr;     // clearPaswdLevelCombox
        QLabel *clearError = nullptr;        // ClearPasswdErrorShow
        QLabel *permissionStatus = nullptr;  // statusBarShowIsPermissionsLabel
    };

    AccessPanel(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);

    // The panel's part of the settings file.
    void saveTo(QJsonObject &root) const;
    void restoreFrom(const QJsonObject &root);

    void setInitialPassword();
    void obtainPermission();
    void changePassword();
    void clearPassword();

    // Text edits make the last outcome shown beside a field stale.
    void initPasswordEdited();
    void permPasswordEdited();
    void changePasswordEdited();
    void clearPasswordEdited();

    // Permission obtained (kind 0) or cleared (kind 1).
    void showPermissionResult(int kind);

private:
    void sendSingle(int operation, const QString &password, const QString &levelText);

    DeviceSession *m_session;
    // The handlers of the reads this panel sends.
    AnswerHandlers m_answers{this};
    Widgets m_w;
};
