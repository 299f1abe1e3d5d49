/*
 * Keeps the untranslated names of file kinds and mode files in two global maps, and returns a
 * file's name translated at lookup time.
 */
#include "core/filekinds.h"

#include "core/file_header.h"

#include <QCoreApplication>

QMap<uchar, QString> fileKindNames;
QMap<uchar, QString> modeFileNames;

void fillFileKindNames()
{
    // QT_TRANSLATE_NOOP only marks the texts for the translation tools. The maps hold the source
    // texts, and fileKindText translates them on every call.
    fileKindNames = {
        {0, QString::fromUtf8(QT_TRANSLATE_NOOP("FileKinds", "固件"))},
        {1, QString::fromUtf8(QT_TRANSLATE_NOOP("FileKinds", "模式"))},
        {2, QString::fromUtf8(QT_TRANSLATE_NOOP("FileKinds", "配置"))},
        {3, QString::fromUtf8(QT_TRANSLATE_NOOP("FileKinds", "记忆"))},
    };
    modeFileNames = {
        {0, QString::fromUtf8(QT_TRANSLATE_NOOP("FileKinds", "模式1"))},
        {1, QString::fromUtf8(QT_TRANSLATE_NOOP("FileKinds", "模式2"))},
        {2, QString::fromUtf8(QT_TRANSLATE_NOOP("FileKinds", "模式3"))},
        {3, QString::fromUtf8(QT_TRANSLATE_NOOP("FileKinds", "模式4"))},
    };
}

QString fileKindText(int kind, int mode)
{
    const QString source =
        kind == filehead::KindMode ? modeFileNames.value(uchar(mode - 1)) : fileKindNames.value(uchar(kind));
    if (source.isEmpty())
        return source;
    return QCoreApplication::translate("FileKinds", source.toUtf8().constData());
}
