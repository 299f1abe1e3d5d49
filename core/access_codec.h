#pragma once

#include <QByteArray>
#include <QString>

// Password operations of command group 3. A password is exactly 8 letters or
// digits and travels as its 8 ASCII bytes, followed by the permission level
// byte. Nothing here logs: passwords and their frames must never reach the
// log file.
namespace update::access {

enum class Operation { ObtainPermission, ChangePassword, ClearPassword, SetInitialPassword };

constexpr int kPasswordLength = 8;

// Input rules of every password field.
QString passwordPattern();     // "[a-zA-Z0-9]+$"
QString passwordPlaceholder(); // "请输入8位密码"

uchar subCommand(Operation op);

// The status-strip message shown when a password of `op` is not 8 characters.
QString lengthMessage(Operation op);
QString mismatchMessage(); // new password and confirmation differ
// A text with anything but ASCII letters and digits (only code can put one
// there; the field's validator refuses it).
QString invalidCharMessage();

// A level selector's text read as a decimal number; its low byte is sent.
uchar levelByte(const QString &levelText);

// Either a payload ready to send, or the message that refuses it.
struct Request
{
    QString error;
    QByteArray payload;
    bool ok() const { return error.isEmpty(); }
};

// Obtain permission, clear password, set initial password: password + level.
Request singlePasswordRequest(Operation op, const QString &password, const QString &levelText);

// Change password: old + new + level. The three lengths are checked first
// (in the order old, new, confirmation), then new against confirmation,
// case-sensitively.
Request changePasswordRequest(const QString &oldPassword, const QString &newPassword,
                              const QString &confirmation, const QString &levelText);

// Permission display of the status strip.
QString noPermissionText();      // "无", before any level was obtained
QString clearedPermissionText(); // "—", after a password was cleared

// signalFlashData kinds that concern the permission display.
constexpr int kObtainedKind = 0;
constexpr int kClearedKind = 1;

} // namespace update::access
