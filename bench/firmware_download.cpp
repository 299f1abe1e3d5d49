// bench-links: hapanels hasession hawidgets hasim Qt::Widgets
// Prints how close a firmware import comes to the line's own speed: the
// console's session and firmware row import a package with a 258,048-byte
// image into the hearing-aid-sim program running with --pace (answers no
// faster than the real line), from "导入" to the end of the queue. The ideal
// is the time every frame byte of the exchange takes both ways at 256000
// baud, 11 bits a byte; the figure is ideal / measured.
#include "core/file_header.h"
#include "core/filekinds.h"
#include "core/transfer.h"
#include "link/commands.h"
#include "link/frame.h"
#include "link/resulttexts.h"
#include "panels/filehead_builder.h"
#include "panels/firmware_panel.h"
#include "session/devicesession.h"
#include "session/file_transfer.h"
#include "sim/device.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kImageSize = 258048;
constexpr double kBaud = 256000;
constexpr double kBitsPerByte = 11;

// Bytes on the line, both ways, of the exchange an import makes: each
// request and the answer the device model gives it.
qint64 exchangeBytes(const QByteArray &header, const QByteArray &body)
{
    VirtualHearingAid dev{VirtualHearingAid::Options{}};
    qint64 total = 0;
    auto exchange = [&](uchar c, uchar s, const QByteArray &payload) {
        total += frame::kOverhead + payload.size() + frame::kOverhead + dev.handle(c, s, payload).size();
    };
    exchange(cmd::Update, update::ReadFirmwareHeader, QByteArray(1, '\0'));
    exchange(cmd::Update, update::FirmwareStart, xfer::downloadStartPayload(0, header, QDateTime::currentDateTime()));
    for (const QByteArray &chunk : xfer::dataPayloads(body))
        exchange(cmd::Update, update::FirmwareData, chunk);
    exchange(cmd::Algorithm, algo::ReadChannelCount, QByteArray());
    return total;
}

// One simulator process and a console session on its terminal; `rounds`
// imports of the package. The seconds of each, or none when one failed.
QVector<double> importRounds(const QString &packagePath, const QString &stateDir, bool paced, int rounds)
{
    QProcess sim;
    sim.setProgram(QCoreApplication::applicationDirPath() + "/hearing-aid-sim");
    sim.setArguments(QStringList{"--state", stateDir + (paced ? "/paced.json" : "/unpaced.json")}
                     + (paced ? QStringList{"--pace"} : QStringList{}));
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start();
    if (!sim.waitForStarted(10000) || !QTest::qWaitFor([&] { return sim.canReadLine(); }, 15000)) {
        std::printf("firmware download: %s did not start\n", qPrintable(sim.program()));
        return {};
    }
    const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();

    QVector<double> seconds;
    {
        DeviceSession session;
        QString lastError;
        QObject::connect(&session, &DeviceSession::errorShown, [&](const QString &t) { lastError = t; });
        bool finished = false;
        QObject::connect(&session, &DeviceSession::operationFinished, [&] { finished = true; });
        bool opened = false;
        QObject::connect(&session, &DeviceSession::portOpened, [&] { opened = true; });
        session.openPort(port, 256000);
        if (!QTest::qWaitFor([&] { return opened; }, 10000)) {
            std::printf("firmware download: port %s did not open\n", qPrintable(port));
            return {};
        }
        QLineEdit path;
        QLabel error;
        FileHeadBuilder heads(&session, {nullptr, stateDir + "/FileHeadInfo.json"});
        FileTransfer transfer(&session, {nullptr});
        FirmwarePanel panel(&session, &heads, &transfer, {nullptr, &path, &error});
        path.setText(packagePath);

        for (int r = 0; r < rounds; ++r) {
            finished = false;
            lastError.clear();
            // A plain event loop, as the console runs: QTest::qWaitFor would
            // sleep between its looks and hold up every answer.
            QEventLoop loop;
            QTimer::singleShot(120000, &loop, &QEventLoop::quit);
            QObject::connect(&session, &DeviceSession::operationFinished, &loop, &QEventLoop::quit);
            QObject::connect(&session, &DeviceSession::errorShown, &loop, &QEventLoop::quit);
            QElapsedTimer t;
            t.start();
            panel.download();
            loop.exec();
            if (!finished) {
                std::printf("firmware download: import %d failed: %s\n", r + 1, qPrintable(lastError));
                return {};
            }
            seconds.append(t.nsecsElapsed() / 1e9);
        }
        session.closePort();
    }
    sim.terminate();
    sim.waitForFinished(10000);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fillResultTexts();
    fillFileKindNames();
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 3;

    QTemporaryDir dir;
    QByteArray body(kImageSize, '\0');
    for (int i = 0; i < body.size(); ++i)
        body[i] = char(i * 7 + (i >> 8));
    const QByteArray header = filehead::build(filehead::KindFirmware, "BENCH01", "1.02.03", body);
    const QString packagePath = dir.filePath("package.bin");
    {
        QFile f(packagePath);
        if (!dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write(header + body) != 64 + body.size()) {
            std::printf("firmware download: package could not be written\n");
            return 1;
        }
    }
    const int frames = 1 + 1 + xfer::chunkCount(body.size()) + 1;

    // The device answering at once: what the console itself adds to every
    // frame (and the simulator's own handling of it).
    const QVector<double> unpaced = importRounds(packagePath, dir.path(), false, rounds);
    if (unpaced.isEmpty())
        return 1;
    const double fastest = *std::min_element(unpaced.begin(), unpaced.end());
    std::printf("firmware download, device answering at once: %d frames in %.3f s, %.3f ms a frame\n", frames,
                fastest, 1000 * fastest / frames);

    const QVector<double> paced = importRounds(packagePath, dir.path(), true, rounds);
    if (paced.isEmpty())
        return 1;
    const double idealS = exchangeBytes(header, body) * kBitsPerByte / kBaud;
    double best = 0;
    for (int r = 0; r < paced.size(); ++r) {
        const double ratio = idealS / paced[r];
        best = qMax(best, ratio);
        std::printf("firmware download %d against --pace: %d-byte image in %.3f s, line ideal %.3f s: %.1f%% of the "
                    "line (%.3f ms a frame over it)\n",
                    r + 1, kImageSize, paced[r], idealS, 100 * ratio, 1000 * (paced[r] - idealS) / frames);
    }
    std::printf("firmware download: best %.1f%% of the line's ideal time (aim: at least 95%%)\n", 100 * best);
    return 0;
}
