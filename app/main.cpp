#include "app/appsetup.h"
#include "app/datapaths.h"
#include "app/logging.h"
#include "app/mainwindow.h"
#include "core/filekinds.h"
#include "link/resulttexts.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    applog::install();
    fillResultTexts();
    fillFileKindNames();

    QApplication app(argc, argv);
    datapaths::announce();
    CHearingAidvMainWindow w;
    applyConsoleAppearance(&w);
    w.show();
    return app.exec();
}
