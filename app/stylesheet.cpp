/*
 * Applies one style sheet from the resources to the whole application.
 */
#include "stylesheet.h"

#include <QApplication>
#include <QFile>

void loadStyleSheet(const QString &name)
{
    QFile file(QStringLiteral(":/Resource/qss/%1").arg(name));
    QString sheet;
    if (file.open(QIODevice::ReadOnly))
        sheet = QString::fromLatin1(file.readAll());
    // Applied even when the open failed, so a missing file clears any earlier sheet.
    qApp->setStyleSheet(sheet);
}
