/*
 * Maps each Outcome kind to the lowercase hyphenated name shared by the window, station tool and
 * records.
 */
#include "outcome.h"

QString outcomeName(Outcome::Kind kind)
{
    switch (kind) {
    case Outcome::Kind::Ok: return QStringLiteral("ok");
    case Outcome::Kind::DeviceRefused: return QStringLiteral("device-refused");
    case Outcome::Kind::BadAnswer: return QStringLiteral("bad-answer");
    case Outcome::Kind::NoAnswer: return QStringLiteral("no-answer");
    case Outcome::Kind::OutOfTurn: return QStringLiteral("out-of-turn");
    case Outcome::Kind::PortLost: return QStringLiteral("port-lost");
    case Outcome::Kind::FileRefused: return QStringLiteral("file-refused");
    case Outcome::Kind::VerifyMismatch: return QStringLiteral("verify-mismatch");
    }
    // Reached only for a value outside the listed enumerators, which yields an empty string.
    return QString();
}
