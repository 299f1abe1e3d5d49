/*
 * Checks the four password commands against one SHA-256 digest per level. handle validates the
 * level byte and the password text, then runs the command's own checks against the stored digest
 * and answers a result code. hasPassword and permitted read the same digests, and the obtained
 * level only rises until endConnection.
 */
#include "access_control.h"

#include "core/access_codec.h"
#include "link/commands.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QString>

namespace sim {

namespace {

// The same rule the console's password fields apply.
bool isPasswordText(const QByteArray &password)
{
    // Compiled once and anchored, so the whole password must match the rule, not just part of it.
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(update::access::passwordPattern()));
    return password.size() == update::access::kPasswordLength
           && rule.match(QString::fromLatin1(password)).hasMatch();
}

QByteArray hashPassword(const QByteArray &password)
{
    return QCryptographicHash::hash(password, QCryptographicHash::Sha256);
}

} // namespace

bool AccessControl::hasPassword(int level) const
{
    return level >= 0 && level < kLevels && !m_digest[level].isEmpty();
}

bool AccessControl::permitted(int level) const
{
    // A negative level, or one without a stored digest, is open; otherwise the obtained level must
    // reach it.
    if (level < 0 || m_digest[level].isEmpty())
        return true;
    return m_obtainedLevel >= level;
}

uchar AccessControl::handle(uchar sub, const QByteArray &p, bool flashProtected, bool *changed)
{
    using namespace cmd;
    constexpr int n = update::access::kPasswordLength;
    *changed = false;
    // The last payload byte names the level, while the password starts at byte 0.
    const int level = uchar(p.at(p.size() - 1));
    if (level >= kLevels)
        return result::OutOfRange;
    const QByteArray first = p.left(n);
    // Password text that fails the rule is refused with OutOfRange before the sub-command is
    // looked at.
    if (!isPasswordText(first))
        return result::OutOfRange;
    QByteArray &stored = m_digest[level];

    switch (sub) {
    case update::SetInitialPassword:
        if (flashProtected)
            return result::SpecificF0;
        if (!stored.isEmpty())
            return result::SpecificF2;
        stored = hashPassword(first);
        *changed = true;
        return result::Ok;
    case update::ObtainPermission:
        if (stored.isEmpty())
            return result::SpecificF1;
        if (stored != hashPassword(first))
            return result::SpecificF0;
        // qMax keeps a higher level already held: holding 1 and obtaining 0 still leaves 1.
        m_obtainedLevel = qMax(m_obtainedLevel, level);
        return result::Ok;
    case update::ChangePassword: {
        // The new password follows the current one in the payload and is checked before the stored
        // digest is compared.
        const QByteArray next = p.mid(n, n);
        if (!isPasswordText(next))
            return result::OutOfRange;
        if (stored.isEmpty())
            return result::SpecificF1;
        if (stored != hashPassword(first))
            return result::SpecificF0;
        stored = hashPassword(next);
        *changed = true;
        return result::Ok;
    }
    case update::ClearPassword:
        if (stored.isEmpty())
            return result::SpecificF1;
        if (stored != hashPassword(first))
            return result::SpecificF0;
        stored.clear();
        *changed = true;
        return result::Ok;
    }
    return result::Unsupported;
}

} // namespace sim
