#include "app/appsetup.h"
#include "app/datapaths.h"
#include "app/language.h"
#include "app/logging.h"
#include "app/mainwindow.h"
#include "core/filekinds.h"
#include "core/stop_signals.h"
#include "link/resulttexts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>

#include <cstdio>
#include <optional>

namespace {

// --version and --help answer before anything else starts: no log file, no
// window, no display needed (a package check or a station script runs them).
// Every other argument is left to QApplication (-platform, -style, ...).
std::optional<int> answerInformationOptions(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // Qt's own single-dash words (-stylesheet, -reverse) are not letter
    // groups that could spell -h or -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Korvex hearing-aid service console. Qt's own options (-platform, -style) are accepted."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Print the version and exit."));
    parser.addOptions({help, version});
    parser.parse(args);
    if (parser.isSet(version)) {
        std::printf("hearing-aid-console %s\n", HAC_VERSION);
        return 0;
    }
    if (parser.isSet(help)) {
        // The help text names the program from the application object.
        QCoreApplication core(argc, argv);
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> rc = answerInformationOptions(argc, argv))
        return *rc;

    applog::install();
    fillResultTexts();
    fillFileKindNames();

    QApplication app(argc, argv);
    datapaths::announce();
    applyConsoleFont();
    // Before the window: its forms and panels take their texts when built.
    uilanguage::installFromEnvironment();
    CHearingAidvMainWindow w;
    applyConsoleAppearance(&w);
    w.show();
    // A logout or a kill ends the program as closing the window does: the
    // settings are saved (closeEvent) before it quits.
    StopSignals stop;
    QObject::connect(&stop, &StopSignals::received, &w, [&w](int signal) {
        qInfo().noquote() << "ending on" << StopSignals::name(signal) << "as if the window were closed";
        w.close();
        QApplication::quit();
    });
    return app.exec();
}
