#include "resulttexts.h"

#include "commands.h"

QMap<uchar, QString> resultCodeTexts;
QMap<uchar, QMap<uchar, QString>> updateCmdResultTexts;
QMap<uchar, QMap<uchar, QString>> ctrlCmdResultTexts;

void fillResultTexts()
{
    resultCodeTexts = {
        {0x01, QStringLiteral("暂未定义")},
        {0x02, QStringLiteral("暂未定义")},
        {0x03, QStringLiteral("校验错误")},
        {0x04, QStringLiteral("超时错误")},
        {0x05, QStringLiteral("不支持此命令")},
        {0x06, QStringLiteral("参数超出范围")},
        {0x07, QStringLiteral("无相应权限")},
        {0x08, QStringLiteral("命令帧数据载荷长度异常")},
    };
    using namespace cmd;
    updateCmdResultTexts = {
        {update::ObtainPermission, {{0xF0, QStringLiteral("密码错误")}, {0xF1, QStringLiteral("目标权限未设置密码")}}},
        {update::ChangePassword, {{0xF0, QStringLiteral("旧密码错误")}}},
        {update::ClearPassword, {{0xF1, QStringLiteral("目标权限未设置密码")}}},
        {update::SetInitialPassword,
         {{0xF0, QStringLiteral("未解除写保护")}, {0xF2, QStringLiteral("目标权限已设置初始密码")}}},
        {update::FlashErase, {{0xF0, QStringLiteral("未解除写保护")}}},
        {update::FlashWrite, {{0xF0, QStringLiteral("未解除写保护")}}},
        {update::FlashCopy, {{0xF0, QStringLiteral("未解除写保护")}}},
    };
    ctrlCmdResultTexts = {
        {control::VolumeUp, {{0xF0, QStringLiteral("在本次调节之前已经达到最大值")}}},
        {control::VolumeDown, {{0xF0, QStringLiteral("在本次调节之前已经达到最小值")}}},
        {0x02, {{0xF0, QStringLiteral("指定的音量值超出配置范围")}}},
    };
}

QString resultText(uchar cmdGroup, uchar subCmd, uchar result)
{
    QString text = resultCodeTexts.value(result);
    if (text.isEmpty()) {
        if (cmdGroup == cmd::Update)
            text = updateCmdResultTexts.value(subCmd).value(result);
        else if (cmdGroup == cmd::Control)
            text = ctrlCmdResultTexts.value(subCmd).value(result);
    }
    return text;
}

QString resultMessage(uchar cmdGroup, uchar subCmd, uchar result)
{
    const QString text = resultText(cmdGroup, subCmd, result);
    const QString code = QStringLiteral("%1").arg(uint(result), 2, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("返回码：%1 ").arg(code) + text;
}

AnswerDecision decideAnswer(uchar cmdGroup, uchar subCmd, uchar result, bool reportCfgAllUnsupported)
{
    const bool goOn = result == cmd::result::Ok
        || (cmdGroup == cmd::Algorithm && subCmd == cmd::alg::ReadChannelCount)
        || (cmdGroup == cmd::Config && result == cmd::result::Unsupported
            && (subCmd == cmd::config::WriteAudioCompensation || subCmd == cmd::config::ReadAudioCompensation)
            && !reportCfgAllUnsupported);
    if (goOn)
        return {true, QString()};
    return {false, resultMessage(cmdGroup, subCmd, result)};
}
