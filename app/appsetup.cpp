#include "appsetup.h"

#include "stylesheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QWidget>

QString consoleWindowTitle()
{
    return QCoreApplication::translate("Console", "Korvex助听器控制台_v%1").arg(QStringLiteral(HAC_VERSION));
}

void applyConsoleAppearance(QWidget *mainWindow)
{
    loadStyleSheet(QStringLiteral("CustomStyle.qss"));
    QFont font;
    font.setPixelSize(12);
    QApplication::setFont(font);
    mainWindow->setWindowTitle(consoleWindowTitle());
    mainWindow->setWindowIcon(QIcon(QStringLiteral(":/Resource/icon/logo.png")));
}
