#pragma once

#include <QMap>
#include <QString>

// Result-code texts (the Chinese sources; resultMessage translates them),
// filled once at start-up (fillResultTexts) before the window exists and never
// changed afterwards, so both threads may read them.
extern QMap<uchar, QString> resultCodeTexts;
extern QMap<uchar, QMap<uchar, QString>> updateCmdResultTexts; // command group 3
extern QMap<uchar, QMap<uchar, QString>> ctrlCmdResultTexts;   // command group 1

void fillResultTexts();

// What the window does with one result code: go on with the queue, or stop
// and show `message` ("返回码：XX " + text).
struct AnswerDecision
{
    bool goOn = false;
    QString message;
};

AnswerDecision decideAnswer(uchar cmd, uchar subCmd, uchar result, bool reportCfgAllUnsupported);

// The general text of a result code, else the command-specific one, in the
// interface's language; empty when neither table has it (0x00 among them).
QString resultText(uchar cmd, uchar subCmd, uchar result);
// "返回码：%1 " + resultText.
QString resultMessage(uchar cmd, uchar subCmd, uchar result);
