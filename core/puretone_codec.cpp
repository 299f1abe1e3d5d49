/*
 * Turns the five text fields of the pure tone tab into the 8-byte request payload, and gives the
 * input rules those fields use while typing. buildRequest stops at the first failed check, in this
 * order: an empty field, frequency, the other four fields, then period against beep time. Each
 * failure sets only the error text. The payload is filled only when every check passes.
 */
#include "core/puretone_codec.h"

#include <optional>

#include <QCoreApplication>

namespace control::tone {

FieldRule levelRule()
{
    return {3, QStringLiteral("^(0|[1-9][0-9]?|1[0-3][0-9]|140)$"),
            QCoreApplication::translate("PureToneCodec", "请输入[0,140]之间的数")};
}

FieldRule frequencyRule()
{
    return {5, QStringLiteral("^(20000|[2-9][0-9]{1,3}|1[0-9]{1,4})$"),
            QCoreApplication::translate("PureToneCodec", "请输入[20,20000]之间的数")};
}

FieldRule durationRule()
{
    return {6,
            QStringLiteral("^(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])$"),
            QCoreApplication::translate("PureToneCodec", "请输入[0,65535]之间的数")};
}

FieldRule countRule()
{
    return {3, QStringLiteral("^0|[1-9][01]?|^[1-9]{2}$|^[1][0-9]{2}$|^[2][0-4][0-9]$|^[2][5][0-5]$"),
            QCoreApplication::translate("PureToneCodec", "请输入[0,255]之间的数")};
}

namespace {
QString text(const char *source)
{
    return QCoreApplication::translate("PureToneCodec", source);
}
QString paramsMessage() { return text(QT_TRANSLATE_NOOP("PureToneCodec", "请输入正确的纯音参数")); }
QString frequencyMessage() { return text(QT_TRANSLATE_NOOP("PureToneCodec", "纯音频率值范围是[20-20000]")); }
QString periodMessage() { return text(QT_TRANSLATE_NOOP("PureToneCodec", "纯音周期时长需大于等于嘀声时长")); }

// A decimal number of at most `max`. The validators keep the fields in range
// while typing, but the fields are also restored from the settings file,
// which a user may have edited: a value that would be truncated to some
// other number on the wire is refused instead of sent.
std::optional<int> decimal(const QString &text, int max)
{
    // At most six characters, so toInt below cannot overflow. The loop then refuses a sign, a
    // space inside or any other non-digit.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 6)
        return std::nullopt;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int v = t.toInt();
    if (v > max)
        return std::nullopt;
    return v;
}

// Low byte first: 1000 (0x03E8) goes out as 0xE8, 0x03.
void appendLe16(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
} // namespace

Request buildRequest(const Fields &f)
{
    Request r;
    if (f.beep.isEmpty() || f.period.isEmpty() || f.frequency.isEmpty() || f.count.isEmpty() || f.level.isEmpty()) {
        r.error = paramsMessage();
        return r;
    }
    // The cap of 99999 lets a numeric but out-of-range value through to the range check below. So
    // "25000" gets the frequency message, not the generic one.
    const auto frequency = decimal(f.frequency, 99999);
    if (!frequency) {
        r.error = paramsMessage();
        return r;
    }
    if (*frequency < 20 || *frequency > 20000) {
        r.error = frequencyMessage();
        return r;
    }
    const auto level = decimal(f.level, 140);
    const auto count = decimal(f.count, 255);
    const auto period = decimal(f.period, 0xFFFF);
    const auto beep = decimal(f.beep, 0xFFFF);
    if (!level || !count || !period || !beep) {
        r.error = paramsMessage();
        return r;
    }
    // A period equal to the beep time is accepted.
    if (*period < *beep) {
        r.error = periodMessage();
        return r;
    }
    // Byte 0 is the level, bytes 1-2 the frequency, 3-4 the period, 5-6 the beep time and 7 the
    // count, giving kPayloadSize bytes.
    r.payload.append(char(*level));
    appendLe16(r.payload, *frequency);
    appendLe16(r.payload, *period);
    appendLe16(r.payload, *beep);
    r.payload.append(char(*count));
    return r;
}

} // namespace control::tone
