// bench-links: hagui haresources hasim Qt::Widgets Qt::Test
// Prints the longest time the console's GUI thread stays busy, in one piece,
// while the window works against the hearing-aid-sim program answering at
// once (no --pace): the start-up reads after "打开串口", a mode-file download
// and its read-back, a firmware download of a 258,048-byte image, a flash
// read of 1 MiB into the window and the first two seconds of a read of the
// longest length the field takes (4 GiB, asked for as it goes); then
// the firmware download again against a simulator that keeps the line's
// real pace (--pace), where the window sees the link's reports spread over
// ten seconds instead of bunched. A 1 ms
// tick in the GUI thread measures it: the most processor time the thread
// spent between two ticks is the longest stretch it could not react (to a
// click, a repaint) - aim: at most 16 ms, one frame at 60 Hz. The wall-clock
// gap between ticks is printed beside it; on a loaded machine it also holds
// the time the scheduler gave to other programs.
//
//   bench_gui_stalls [ROUNDS] [--grab DIR]
//       each scenario ROUNDS times (default 3); the figures are the worst and
//       the median round. With --grab, every page of the window is saved as
//       DIR/<n>.png after the last round (connected, values read, progress
//       full), for comparing the look before and after a change.
#include "app/appsetup.h"
#include "app/logging.h"
#include "app/mainwindow.h"
#include "bench/guiwatch.h"
#include "core/file_header.h"
#include "core/filekinds.h"
#include "link/resulttexts.h"
#include "session/devicesession.h"
#include "sim/device.h"
#include "tests/support/modesample.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using guiwatch::Stalls;
using guiwatch::child;
using guiwatch::watch;

namespace {

constexpr int kImageSize = 258048;
const QString kSuccess = QStringLiteral("操作成功");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every page of the window's tab widget as DIR/<n>.png.
bool grabPages(QWidget *w, const QString &dir)
{
    auto *tabs = child<QTabWidget>(w, "tabWidget");
    if (!QDir().mkpath(dir))
        return false;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // Long enough for the pages' paints and the switches' slides.
        QEventLoop loop;
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
        if (!w->grab().save(QDir(dir).filePath(QStringLiteral("%1.png").arg(i)))) {
            std::printf("gui stalls: could not save into %s\n", qPrintable(dir));
            return false;
        }
    }
    tabs->setCurrentIndex(0);
    return true;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    const int n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the console: its log lines go to the hourly file.
    applog::install();
    fillResultTexts();
    fillFileKindNames();
    QApplication app(argc, argv);
    applyConsoleFont();
    const QStringList args = QCoreApplication::arguments().mid(1);
    const int grabAt = args.indexOf(QStringLiteral("--grab"));
    const QString grabDir = grabAt >= 0 ? args.value(grabAt + 1) : QString();
    const int rounds = !args.isEmpty() && grabAt != 0 ? qMax(1, args.first().toInt()) : 3;

    QTemporaryDir dir;
    const int channels = VirtualHearingAid::Options{}.channels;
    const QString modePath = dir.filePath(QStringLiteral("mode.bin"));
    const QString backPath = dir.filePath(QStringLiteral("mode-back.bin"));
    const QString packagePath = dir.filePath(QStringLiteral("package.bin"));
    QByteArray image(kImageSize, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7 + (i >> 8));
    if (!dir.isValid() || !writeFile(modePath, modesample::file(modesample::content(channels, 3)))
        || !writeFile(packagePath, filehead::build(filehead::KindFirmware, "BENCH01", "1.02.03", image) + image)) {
        std::printf("gui stalls: the files could not be written\n");
        return 1;
    }

    // Two simulators: one answering at once, one at the line's pace.
    QProcess sims[2];
    QString simPorts[2];
    for (int i = 0; i < 2; ++i) {
        QProcess &sim = sims[i];
        sim.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/hearing-aid-sim"));
        QStringList simArgs{QStringLiteral("--state"), dir.filePath(QStringLiteral("state%1.json").arg(i))};
        if (i == 1)
            simArgs << QStringLiteral("--pace");
        sim.setArguments(simArgs);
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start();
        QElapsedTimer started;
        started.start();
        while (sim.waitForStarted(10000) && !sim.canReadLine() && started.elapsed() < 15000)
            sim.waitForReadyRead(100);
        if (!sim.canReadLine()) {
            std::printf("gui stalls: %s did not start\n", qPrintable(sim.program()));
            return 1;
        }
        simPorts[i] = QString::fromLocal8Bit(sim.readLine()).trimmed();
    }
    const QString port = simPorts[0];
    qputenv("HAC_EXTRA_PORTS", (simPorts[0] + QLatin1Char(':') + simPorts[1]).toLocal8Bit());

    Dialogs::setHandler([&](const Dialogs::Request &r) -> QVariant {
        if (r.kind == Dialogs::Kind::SaveFile)
            return backPath;
        if (r.kind == Dialogs::Kind::OpenFile || r.kind == Dialogs::Kind::Directory)
            return QString();
        return int(QMessageBox::Ok);
    });

    QVector<QVector<Stalls>> results(7);
    const QStringList names{QStringLiteral("start-up reads"), QStringLiteral("mode-file download"),
                            QStringLiteral("mode-file read-back"), QStringLiteral("firmware download"),
                            QStringLiteral("flash 1 MiB, window"), QStringLiteral("flash 4 GiB, 2 s"),
                            QStringLiteral("firmware, paced")};
    // The flash page is out of reach unless service work asks for it.
    qputenv("HAC_FLASH_TAB", "1");
    {
        CHearingAidvMainWindow w;
        applyConsoleAppearance(&w);
        w.resize(1280, 800);
        w.show();
        auto *status = child<QLabel>(&w, "errorMsgShowLabel");
        auto *ports = child<QComboBox>(&w, "SerialNameBox");
        const QString entry = QStringLiteral("虚拟助听器(%1)").arg(port);
        const QString pacedEntry = QStringLiteral("虚拟助听器(%1)").arg(simPorts[1]);
        // Runs one operation from a click to the end of its queue, which
        // shows "操作成功". What the previous operation still had under way
        // settles first, so that its end is not taken for this one's.
        const auto run = [&](const char *button) {
            QEventLoop settle;
            QTimer::singleShot(100, &settle, &QEventLoop::quit);
            settle.exec();
            status->clear();
            bool finished = false;
            const QMetaObject::Connection c = QObject::connect(w.session(), &DeviceSession::operationFinished,
                                                               [&finished] { finished = true; });
            Stalls s = watch([&w, button] { child<QPushButton>(&w, button)->click(); },
                             [&] { return finished; });
            QObject::disconnect(c);
            s.ok = s.ok && status->text() == kSuccess;
            return s;
        };
        if (!watch([] {}, [&] { return ports->findText(entry) >= 0 && ports->findText(pacedEntry) >= 0; }).ok) {
            std::printf("gui stalls: the port list never showed %s\n", qPrintable(entry));
            return 1;
        }
        child<QLineEdit>(&w, "AlgArgUpdataFilePathlineEdit_1")->setText(modePath);
        child<QLineEdit>(&w, "firmwareUpdataFilePathlineEdit")->setText(packagePath);

        for (int r = 0; r < rounds; ++r) {
            ports->setCurrentIndex(ports->findText(entry));
            results[0].append(run("SerialPortOpenBtn"));
            results[1].append(run("AlgArgUpdataWriteBtn_1"));
            results[2].append(run("AlgArgUpdataReadBtn_1"));
            results[3].append(run("firmwareUpdataWriteBtn"));
            child<QLineEdit>(&w, "FlashReadAddressLE")->setText(QStringLiteral("00 00 00 00"));
            child<QLineEdit>(&w, "FlashReadLenthLE")->setText(QString::number(1 << 20));
            results[4].append(run("FlashReadToUiBt"));
            // The longest read the field takes would run for hours: two
            // seconds of it show whether asking as it goes keeps the window
            // free; the port's closing ends it.
            child<QLineEdit>(&w, "FlashReadLenthLE")->setText(QStringLiteral("4294967295"));
            {
                QEventLoop settle;
                QTimer::singleShot(100, &settle, &QEventLoop::quit);
                settle.exec();
            }
            QElapsedTimer longRead;
            Stalls huge = watch(
                [&] {
                    longRead.start();
                    child<QPushButton>(&w, "FlashReadToUiBt")->click();
                },
                [&] { return longRead.elapsed() >= 2000; });
            huge.ok = huge.ok && w.isPortOpen();
            results[5].append(huge);
            watch([&w] { child<QPushButton>(&w, "SerialPortCloseBtn")->click(); }, [&w] { return !w.isPortOpen(); });
            ports->setCurrentIndex(ports->findText(pacedEntry));
            if (!run("SerialPortOpenBtn").ok) {
                std::printf("gui stalls: the paced simulator did not open\n");
                return 1;
            }
            results[6].append(run("firmwareUpdataWriteBtn"));
            for (int k = 0; k < results.size(); ++k) {
                if (!results[k].last().ok) {
                    std::printf("gui stalls: %s did not succeed (status \"%s\" after %.2f s)\n",
                                qPrintable(names[k]), qPrintable(status->text()), results[k].last().seconds);
                    return 1;
                }
            }
            if (r == rounds - 1 && !grabDir.isEmpty() && !grabPages(&w, grabDir))
                return 1;
            watch([&w] { child<QPushButton>(&w, "SerialPortCloseBtn")->click(); }, [&w] { return !w.isPortOpen(); });
        }
    }
    Dialogs::setHandler({});
    for (QProcess &sim : sims) {
        sim.terminate();
        sim.waitForFinished(10000);
    }

    std::printf("longest GUI-thread stall against the simulator (%d channels; unpaced unless named), %d rounds; busy = "
                "processor time the thread spent between two ticks, gap = wall time between them (aim: at most "
                "16 ms):\n",
                channels, rounds);
    for (int k = 0; k < results.size(); ++k) {
        QVector<double> busy, gap, took, cpu;
        int over = 0;
        for (const Stalls &s : qAsConst(results[k])) {
            busy.append(s.longestCpuMs);
            gap.append(s.longestMs);
            took.append(s.seconds);
            cpu.append(s.cpuMs);
            over += s.over16;
        }
        std::printf("  %-20s busy: worst %5.1f ms, median %5.1f ms (%d over 16 ms); gap: worst %5.1f ms, median "
                    "%5.1f ms; %.3f s each, GUI thread busy %.1f ms of it\n",
                    qPrintable(names[k]), *std::max_element(busy.begin(), busy.end()), median(busy), over,
                    *std::max_element(gap.begin(), gap.end()), median(gap), median(took), median(cpu));
    }
    return 0;
}
