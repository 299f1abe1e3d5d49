#include "core/filekinds.h"

QMap<uchar, QString> fileKindNames;
QMap<uchar, QString> modeFileNames;

void fillFileKindNames()
{
    fileKindNames = {
        {0, QStringLiteral("固件")},
        {1, QStringLiteral("模式")},
        {2, QStringLiteral("配置")},
        {3, QStringLiteral("记忆")},
    };
    modeFileNames = {
        {0, QStringLiteral("模式1")},
        {1, QStringLiteral("模式2")},
        {2, QStringLiteral("模式3")},
        {3, QStringLiteral("模式4")},
    };
}
