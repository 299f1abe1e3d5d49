/*
 * Keeps the result-code texts in three tables and turns a response's result code into a message
 * and a verdict. fillResultTexts fills the tables, and resultText looks in the general table first
 * and in the group's table only if that gives nothing, then translates. resultMessage prefixes the
 * hex code, and decideAnswer says whether the queue goes on, building a message only when it
 * stops.
 */
#include "resulttexts.h"

#include "commands.h"

#include <QCoreApplication>

QMap<uchar, QString> resultCodeTexts;
QMap<uchar, QMap<uchar, QString>> updateCmdResultTexts;
QMap<uchar, QMap<uchar, QString>> ctrlCmdResultTexts;

namespace {
// The tables keep the Chinese source texts; resultMessage() translates them.
QString source(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

void fillResultTexts()
{
    // Each table is assigned whole, so a second call rebuilds the same content instead of adding
    // to it. QT_TRANSLATE_NOOP only marks the literal for extraction under the context
    // ResultTexts, the same context resultText translates with.
    resultCodeTexts = {
        {0x01, source(QT_TRANSLATE_NOOP("ResultTexts", "暂未定义"))},
        {0x02, source(QT_TRANSLATE_NOOP("ResultTexts", "暂未定义"))},
        {0x03, source(QT_TRANSLATE_NOOP("ResultTexts", "校验错误"))},
        {0x04, source(QT_TRANSLATE_NOOP("ResultTexts", "超时错误"))},
        {0x05, source(QT_TRANSLATE_NOOP("ResultTexts", "不支持此命令"))},
        {0x06, source(QT_TRANSLATE_NOOP("ResultTexts", "参数超出范围"))},
        {0x07, source(QT_TRANSLATE_NOOP("ResultTexts", "无相应权限"))},
        {0x08, source(QT_TRANSLATE_NOOP("ResultTexts", "命令帧数据载荷长度异常"))},
    };
    const QString wrongPassword = source(QT_TRANSLATE_NOOP("ResultTexts", "密码错误"));
    const QString noPassword = source(QT_TRANSLATE_NOOP("ResultTexts", "目标权限未设置密码"));
    const QString writeProtected = source(QT_TRANSLATE_NOOP("ResultTexts", "未解除写保护"));
    using namespace cmd;
    updateCmdResultTexts = {
        {update::ObtainPermission, {{0xF0, wrongPassword}, {0xF1, noPassword}}},
        {update::ChangePassword, {{0xF0, source(QT_TRANSLATE_NOOP("ResultTexts", "旧密码错误"))}}},
        {update::ClearPassword, {{0xF1, noPassword}}},
        {update::SetInitialPassword,
         {{0xF0, writeProtected}, {0xF2, source(QT_TRANSLATE_NOOP("ResultTexts", "目标权限已设置初始密码"))}}},
        {update::FlashErase, {{0xF0, writeProtected}}},
        {update::FlashWrite, {{0xF0, writeProtected}}},
        {update::FlashCopy, {{0xF0, writeProtected}}},
    };
    ctrlCmdResultTexts = {
        {control::VolumeUp, {{0xF0, source(QT_TRANSLATE_NOOP("ResultTexts", "在本次调节之前已经达到最大值"))}}},
        {control::VolumeDown, {{0xF0, source(QT_TRANSLATE_NOOP("ResultTexts", "在本次调节之前已经达到最小值"))}}},
        {0x02, {{0xF0, source(QT_TRANSLATE_NOOP("ResultTexts", "指定的音量值超出配置范围"))}}},
    };
}

QString resultText(uchar cmdGroup, uchar subCmd, uchar result)
{
    // A code in the general table wins for every group: 0x03 gives the general text even for an
    // Update command. 0xF0 is not in it and falls through to the group's table keyed by
    // subcommand, where a missing subcommand or code yields an empty string.
    QString text = resultCodeTexts.value(result);
    if (text.isEmpty()) {
        if (cmdGroup == cmd::Update)
            text = updateCmdResultTexts.value(subCmd).value(result);
        else if (cmdGroup == cmd::Control)
            text = ctrlCmdResultTexts.value(subCmd).value(result);
    }
    // The worker thread calls this too; translate() is thread-safe.
    if (!text.isEmpty())
        text = QCoreApplication::translate("ResultTexts", text.toUtf8().constData());
    return text;
}

QString resultMessage(uchar cmdGroup, uchar subCmd, uchar result)
{
    const QString text = resultText(cmdGroup, subCmd, result);
    // Two upper-case hex digits, zero-padded: result 10 gives 0A.
    const QString code = QStringLiteral("%1").arg(uint(result), 2, 16, QLatin1Char('0')).toUpper();
    return QCoreApplication::translate("ResultTexts", "返回码：%1 ").arg(code) + text;
}

AnswerDecision decideAnswer(uchar cmdGroup, uchar subCmd, uchar result, bool reportCfgAllUnsupported)
{
    // The channel-count read goes on whatever its result. The audio-compensation read and write go
    // on past Unsupported only while reportCfgAllUnsupported is false. Every other command stops
    // unless the result is Ok.
    const bool goOn = result == cmd::result::Ok
        || (cmdGroup == cmd::Algorithm && subCmd == algo::ReadChannelCount)
        || (cmdGroup == cmd::Config && result == cmd::result::Unsupported
            && (subCmd == cfg::WriteAudioCompensation || subCmd == cfg::ReadAudioCompensation)
            && !reportCfgAllUnsupported);
    if (goOn)
        return {true, QString()};
    return {false, resultMessage(cmdGroup, subCmd, result)};
}
