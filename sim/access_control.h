#pragma once

#include <QByteArray>

#include <array>

namespace sim {

// Passwords and permission levels. One password per level (0: fitting,
// 1: installation); holding level 1 also opens level 0. Only SHA-256 digests
// of the passwords are kept. What was obtained lasts for one connection.
class AccessControl
{
public:
    static constexpr int kLevels = 2;

    bool hasPassword(int level) const;
    int obtainedLevel() const { return m_obtainedLevel; }
    // A level without a password is open; -1 stands for "no level needed".
    bool permitted(int level) const;
    // The console closed the line: what it obtained is gone.
    void endConnection() { m_obtainedLevel = -1; }

    // One of the four password commands (obtain, change, clear, set initial):
    // the payload as sent, the result code as answered. `flashProtected`
    // blocks setting an initial password. *changed tells whether a stored
    // digest changed.
    uchar handle(uchar sub, const QByteArray &payload, bool flashProtected, bool *changed);

    // Digest of a level's password, empty when it has none.
    QByteArray digest(int level) const { return m_digest[level]; }
    void setDigest(int level, const QByteArray &digest) { m_digest[level] = digest; }
    static constexpr int kDigestSize = 32;

private:
    std::array<QByteArray, kLevels> m_digest;
    int m_obtainedLevel = -1; // on this connection
};

} // namespace sim
