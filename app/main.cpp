#include "app/logging.h"
#include "app/mainwindow.h"
#include "app/stylesheet.h"
#include "files/filekinds.h"
#include "link/resulttexts.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

int main(int argc, char *argv[])
{
    applog::install();
    fillResultTexts();
    fillFileKindNames();

    QApplication app(argc, argv);
    CHearingAidvMainWindow w;
    loadStyleSheet(QStringLiteral("CustomStyle.qss"));
    QFont font;
    font.setPixelSize(12);
    QApplication::setFont(font);
    w.setWindowTitle(QStringLiteral("Korvex助听器控制台_v%1").arg(QStringLiteral("0.0.31")));
    w.setWindowIcon(QIcon(QStringLiteral(":/Resource/icon/logo.png")));
    w.show();
    return app.exec();
}
