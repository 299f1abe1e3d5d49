#include "appsetup.h"

#include "panels/qtcharts.h"
#include "widgets/stylesheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QTabBar>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QWidget>

namespace {
// The application's font before the console set its own.
QFont &platformFont()
{
    static QFont font;
    return font;
}
} // namespace

QString consoleWindowTitle()
{
    return QCoreApplication::translate("Console", "Korvex助听器控制台_v%1").arg(QStringLiteral(HAC_VERSION));
}

void applyConsoleFont()
{
    platformFont() = QApplication::font();
    QFont font;
    font.setPixelSize(12);
    QApplication::setFont(font);
}

void applyConsoleAppearance(QWidget *mainWindow)
{
    applyConsoleStyleSheet(mainWindow);
    // The tab captions and the curve chart's axes keep the platform's own
    // font size, as they always had it: only the pages' text is 12 px.
    const QFont &platform = platformFont();
    const auto platformSized = [&platform](QFont font) {
        if (platform.pointSizeF() > 0)
            font.setPointSizeF(platform.pointSizeF());
        else if (platform.pixelSize() > 0)
            font.setPixelSize(platform.pixelSize());
        return font;
    };
    for (QTabBar *bar : mainWindow->findChildren<QTabBar *>())
        bar->setFont(platformSized(bar->font()));
    for (QChartView *view : mainWindow->findChildren<QChartView *>()) {
        const auto axes = view->chart()->axes();
        for (QAbstractAxis *axis : axes) {
            axis->setLabelsFont(platformSized(axis->labelsFont()));
            axis->setTitleFont(platformSized(axis->titleFont()));
        }
    }
    mainWindow->setWindowTitle(consoleWindowTitle());
    mainWindow->setWindowIcon(QIcon(QStringLiteral(":/Resource/icon/logo.png")));
}
