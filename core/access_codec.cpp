/*
 * Turns the password forms of command group 3 into payloads or refusal messages, with no state
 * kept between calls. Each request first checks its passwords, length before characters. Only when
 * every check passes does it append their bytes and a level byte; otherwise the first failing
 * check's translated message is returned and the payload stays empty. subCommand and the message
 * helpers map an Operation to its wire code and its status text.
 */
#include "core/access_codec.h"

#include "link/commands.h"

#include <QCoreApplication>

namespace update::access {

namespace {
// Only the ASCII ranges count, so a non-ASCII letter such as an accented one fails.
bool isPasswordChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// The field's validator already keeps everything else out, but a text can
// also be put there by code; never let more or other than 8 ASCII bytes out.
bool wellFormed(const QString &password)
{
    if (password.size() != kPasswordLength)
        return false;
    for (const QChar c : password) {
        if (!isPasswordChar(c))
            return false;
    }
    return true;
}

QByteArray passwordBytes(const QString &password)
{
    return password.trimmed().toUtf8();
}
} // namespace

QString passwordPattern()
{
    return QStringLiteral("[a-zA-Z0-9]+$");
}

QString passwordPlaceholder()
{
    return QCoreApplication::translate("AccessCodec", "请输入8位密码");
}

uchar subCommand(Operation op)
{
    switch (op) {
    case Operation::ObtainPermission:
        return update::ObtainPermission;
    case Operation::ChangePassword:
        return update::ChangePassword;
    case Operation::ClearPassword:
        return update::ClearPassword;
    case Operation::SetInitialPassword:
        return update::SetInitialPassword;
    }
    // Reached only for a value outside the four enumerators, which then gets the obtain-permission
    // code.
    return update::ObtainPermission;
}

QString lengthMessage(Operation op)
{
    switch (op) {
    case Operation::ObtainPermission:
        return QCoreApplication::translate("AccessCodec", "获取密码不得少于8位");
    case Operation::ChangePassword:
        return QCoreApplication::translate("AccessCodec", "更改密码不得少于8位");
    case Operation::ClearPassword:
        return QCoreApplication::translate("AccessCodec", "清除密码不得少于8位");
    case Operation::SetInitialPassword:
        return QCoreApplication::translate("AccessCodec", "初始化密码不得少于8位");
    }
    return QString();
}

QString mismatchMessage()
{
    return QCoreApplication::translate("AccessCodec", "新密码和确认密码不一致");
}

QString invalidCharMessage()
{
    return QCoreApplication::translate("AccessCodec", "密码只能由字母和数字组成");
}

uchar levelByte(const QString &levelText)
{
    // Text that is not a decimal number gives 0, and larger values keep only their low byte: "300"
    // gives 300 & 0xFF = 44, and "-1" gives 255.
    return uchar(levelText.toInt(nullptr, 10) & 0xFF);
}

namespace {
// Length first (the message users know), then the alphabet.
QString checkPassword(Operation op, const QString &password)
{
    if (password.size() != kPasswordLength)
        return lengthMessage(op);
    if (!wellFormed(password))
        return invalidCharMessage();
    return QString();
}
} // namespace

Request singlePasswordRequest(Operation op, const QString &password, const QString &levelText)
{
    Request r;
    r.error = checkPassword(op, password);
    if (!r.ok())
        return r;
    // The payload is 9 bytes: the 8 password bytes, then the level byte.
    r.payload = passwordBytes(password);
    r.payload.append(char(levelByte(levelText)));
    return r;
}

Request changePasswordRequest(const QString &oldPassword, const QString &newPassword,
                              const QString &confirmation, const QString &levelText)
{
    Request r;
    // Any wrong length stops here with the same change-password message, whichever of the three
    // fields it is.
    for (const QString *p : {&oldPassword, &newPassword, &confirmation}) {
        if (p->size() != kPasswordLength) {
            r.error = lengthMessage(Operation::ChangePassword);
            return r;
        }
    }
    if (newPassword != confirmation) {
        r.error = mismatchMessage();
        return r;
    }
    // The confirmation is not checked here, because after the comparison above it equals the new
    // password.
    for (const QString *p : {&oldPassword, &newPassword}) {
        if (!wellFormed(*p)) {
            r.error = invalidCharMessage();
            return r;
        }
    }
    // The payload is 17 bytes: old password, new password, then the level byte; the confirmation
    // is not sent.
    r.payload = passwordBytes(oldPassword);
    r.payload.append(passwordBytes(newPassword));
    r.payload.append(char(levelByte(levelText)));
    return r;
}

QString noPermissionText()
{
    return QCoreApplication::translate("AccessCodec", "无");
}

QString clearedPermissionText()
{
    return QStringLiteral("—");
}

} // namespace update::access
