// bench-links: hagui haresources Qt::Widgets Qt::Test
// Prints what a raw flash read of 1 MiB and of 4 MiB costs the console's
// window against the hearing-aid-sim program: read into the window (the hex
// view) and into a .bin file, each from the click to the end of the
// operation ("操作成功") and, for the window, until the view holds every line.
// Per run: the seconds it took, the longest stretch the GUI thread was busy
// in one piece (a 1 ms tick in the GUI thread, see bench/guiwatch.h; aim: at
// most 16 ms), the GUI thread's processor time, the growth of the resident
// memory; then the ratio window/file (aim: within 2).
//
//   bench_flash_read [--paced] [--sizes KIB,KIB...]
//       --paced: the simulator answers no faster than the real line
//       (256000 baud), about 23 ms per 512-byte chunk, so 1 MiB takes some
//       50 s per run; default unpaced. --sizes: read lengths in KiB
//       (default 1024,4096; paced 1024, as a watch gives up after 120 s).
#include "app/appsetup.h"
#include "app/mainwindow.h"
#include "bench/benchsim.h"
#include "bench/guiwatch.h"
#include "core/filekinds.h"
#include "link/resulttexts.h"
#include "session/devicesession.h"
#include "widgets/dialogs.h"
#include "widgets/hexview.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using guiwatch::Stalls;
using guiwatch::child;
using guiwatch::watch;

namespace {

const QString kSuccess = QStringLiteral("操作成功");

// Resident memory of this process, MiB.
double residentMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

struct Run
{
    Stalls stalls;
    double grownMiB = 0;
};

void print(const char *what, const Run &r)
{
    std::printf("    %-7s %8.2f s  busy longest %6.1f ms (%3d over 16 ms), gap longest %6.1f ms, GUI thread %8.1f ms, "
                "resident +%6.1f MiB\n",
                what, r.stalls.seconds, r.stalls.longestCpuMs, r.stalls.over16, r.stalls.longestMs, r.stalls.cpuMs,
                r.grownMiB);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HAC_FLASH_TAB", "1");
    fillResultTexts();
    fillFileKindNames();
    QApplication app(argc, argv);
    applyConsoleFont();
    const QStringList args = QCoreApplication::arguments().mid(1);
    const bool paced = args.contains(QStringLiteral("--paced"));
    // Paced, 4 MiB takes over three minutes: longer than a watch lasts.
    QVector<int> sizesKiB = paced ? QVector<int>{1024} : QVector<int>{1024, 4096};
    const int sizesAt = args.indexOf(QStringLiteral("--sizes"));
    if (sizesAt >= 0) {
        sizesKiB.clear();
        for (const QString &n : args.value(sizesAt + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            sizesKiB.append(qMax(1, n.toInt()));
    }

    QTemporaryDir dir;
    BenchSim sim;
    const QString port = sim.start(paced ? QStringList{QStringLiteral("--pace")} : QStringList());
    if (!dir.isValid() || port.isEmpty()) {
        std::printf("flash read: the simulator did not start\n");
        return 1;
    }
    qputenv("HAC_EXTRA_PORTS", port.toLocal8Bit());
    const QString dumpPath = dir.filePath(QStringLiteral("dump.bin"));
    Dialogs::setHandler([&](const Dialogs::Request &r) -> QVariant {
        if (r.kind == Dialogs::Kind::SaveFile)
            return dumpPath;
        if (r.kind == Dialogs::Kind::OpenFile || r.kind == Dialogs::Kind::Directory)
            return QString();
        return int(QMessageBox::Ok);
    });

    std::printf("flash read against the %s simulator; busy = processor time the GUI thread spent between two "
                "ticks (aim: at most 16 ms), gap = wall time between them:\n",
                paced ? "paced (256000 baud)" : "unpaced");
    int failed = 0;
    {
        CHearingAidvMainWindow w;
        applyConsoleAppearance(&w);
        w.resize(1280, 800);
        w.show();
        auto *status = child<QLabel>(&w, "errorMsgShowLabel");
        auto *ports = child<QComboBox>(&w, "SerialNameBox");
        auto *view = child<HexView>(&w, "FlashReadTE");
        auto *tabs = child<QTabWidget>(&w, "tabWidget");
        const QString entry = QStringLiteral("虚拟助听器(%1)").arg(port);
        if (!watch([] {}, [&] { return ports->findText(entry) >= 0; }).ok) {
            std::printf("flash read: the port list never showed %s\n", qPrintable(entry));
            return 1;
        }
        ports->setCurrentIndex(ports->findText(entry));
        bool finished = false;
        QObject::connect(w.session(), &DeviceSession::operationFinished, [&finished] { finished = true; });
        if (!watch([&] { child<QPushButton>(&w, "SerialPortOpenBtn")->click(); }, [&] { return finished; }).ok) {
            std::printf("flash read: the port did not open\n");
            return 1;
        }
        // The page shown, as a technician would have it.
        tabs->setCurrentIndex(tabs->indexOf(child(&w, "tab_Flash")));
        child<QLineEdit>(&w, "FlashReadAddressLE")->setText(QStringLiteral("00 00 00 00"));

        const auto run = [&](const char *button, int lines) {
            // What the previous run left settles first.
            watch([] {}, [] { return true; });
            status->clear();
            finished = false;
            const double before = residentMiB();
            Run r;
            r.stalls = watch([&] { child<QPushButton>(&w, button)->click(); },
                             [&] { return finished && (lines == 0 || view->lineCount() >= lines); });
            r.stalls.ok = r.stalls.ok && status->text() == kSuccess;
            r.grownMiB = residentMiB() - before;
            return r;
        };

        for (int kib : qAsConst(sizesKiB)) {
            const int bytes = kib * 1024;
            child<QLineEdit>(&w, "FlashReadLenthLE")->setText(QString::number(bytes));
            view->clear();
            const Run toFile = run("FlashReadToFileBt", 0);
            const bool fileWhole = QFileInfo(dumpPath).size() == bytes;
            const Run toWindow = run("FlashReadToUiBt", (bytes + 15) / 16);
            std::printf("  %d KiB (%d chunks):\n", kib, (bytes + 511) / 512);
            print("file", toFile);
            print("window", toWindow);
            std::printf("    window/file: time %.2f, GUI thread %.2f\n", toWindow.stalls.seconds / toFile.stalls.seconds,
                        toWindow.stalls.cpuMs / qMax(0.001, toFile.stalls.cpuMs));
            if (!toFile.stalls.ok || !fileWhole || !toWindow.stalls.ok) {
                std::printf("    did not succeed: status \"%s\", file %lld bytes, view %d lines\n",
                            qPrintable(status->text()), QFileInfo(dumpPath).size(), view->lineCount());
                ++failed;
            }
            std::fflush(stdout);
        }
    }
    Dialogs::setHandler({});
    return failed ? 1 : 0;
}
