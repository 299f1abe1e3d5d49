#pragma once

#include <QByteArray>
#include <QString>

// The pure tone request (1/0x20): level, frequency, period, beep time and
// count as the five fields of the "纯音控制" tab hold them.
namespace control::tone {

struct Fields
{
    QString level;     // dB SPL, 0..140
    QString frequency; // Hz, 20..20000
    QString period;    // ms, 0..65535
    QString beep;      // ms, 0..65535, not longer than the period
    QString count;     // 0..255
};

// Input rules of the fields (maximum length, validator pattern, placeholder).
struct FieldRule
{
    int maxLength;
    QString pattern;
    QString placeholder;
};
FieldRule levelRule();
FieldRule frequencyRule();
FieldRule durationRule(); // period and beep time
FieldRule countRule();

// Either the 8-byte payload or the refusal message:
//   "请输入正确的纯音参数"          a field is empty or not a number in its range
//   "纯音频率值范围是[20-20000]"    frequency outside 20..20000
//   "纯音周期时长需大于等于嘀声时长" period shorter than the beep time
struct Request
{
    QString error;
    QByteArray payload;
    bool ok() const { return error.isEmpty(); }
};
Request buildRequest(const Fields &f);

constexpr int kPayloadSize = 8;

} // namespace control::tone
