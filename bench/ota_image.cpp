// Prints how long one OTA image takes to build from sample files: the fixed
// images beside the program, a firmware package with a full-size image, four
// mode files and a configuration file, each read from disk and checked as
// the "生成镜像文件" button does, then laid out in memory.
#include "core/file_header.h"
#include "core/ota_image.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Fills n bytes with seed + i * 29, wrapping at 256, so seed 1 gives 1, 30, 59, 88 and so on; each
// seed yields a different, repeatable content.
QByteArray pattern(int n, uchar seed)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(seed + i * 29);
    return b;
}

// True only when the file opened for writing and every byte of the array was written.
bool save(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An unreadable file yields an empty array, which is then handed to the check like any other
// content.
QByteArray load(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The header and body land in out only through filehead::check, and the result is true only for
// Check::Ok.
bool loadFile(const QString &path, uchar kind, ota::File *out)
{
    return filehead::check(load(path), kind, &out->header, &out->body) == filehead::Check::Ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Each sample file is the header that filehead::build makes, followed by the body it
    // describes.
    const auto packaged = [](uchar kind, const QByteArray &body) {
        return filehead::build(kind, "BENCH01", "1.00.00", body) + body;
    };
    const QString fw = dir.filePath("fw.bin"), cfg = dir.filePath("cfg.bin");
    // The && chain stops at the first failed save, and a temporary folder that is not valid fails
    // before any file is written.
    bool ok = dir.isValid() && save(fw, packaged(filehead::KindFirmware, pattern(ota::kFirmwareImageSize, 1)))
              && save(cfg, packaged(filehead::KindConfig, pattern(512, 2)));
    QStringList modes;
    // One mode file per allowed mode, each with its own seed, so their contents differ.
    for (int n = 1; n <= ota::kMaxModes; ++n) {
        modes << dir.filePath(QStringLiteral("mode%1.bin").arg(n));
        ok = ok && save(modes.last(), packaged(filehead::KindMode, pattern(1024, uchar(n))));
    }
    // Only the dummy fixed image is checked for here; the other fixed images are loaded each round
    // without a check.
    if (!ok || !QFile::exists(ota::fixedImagePath("dummy"))) {
        std::printf("ota image: sample files could not be prepared (fixed images in %s?)\n",
                    qPrintable(ota::fixedImageFolder()));
        return 1;
    }

    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    std::vector<double> whole, layoutOnly;
    quint64 sink = 0;
    // t covers reading, checking and layout, while layout below covers only buildImage, so whole
    // minus layoutOnly is the disk and check share.
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        ota::Pieces p;
        p.dummy = load(ota::fixedImagePath("dummy"));
        p.ram1 = load(ota::fixedImagePath("ram1"));
        p.bootloader = load(ota::fixedImagePath("bootloader"));
        p.imgBase = load(ota::fixedImagePath("img_base"));
        // ok is reset each round, and a failed read is reported only after the build, together
        // with the image's error.
        ok = loadFile(fw, filehead::KindFirmware, &p.firmware) && loadFile(cfg, filehead::KindConfig, &p.config);
        for (const QString &m : modes) {
            ota::File f;
            ok = ok && loadFile(m, filehead::KindMode, &f);
            p.modes << f;
        }
        p.when = QDateTime::currentDateTime();
        QElapsedTimer layout;
        layout.start();
        const ota::Image img = ota::buildImage(p);
        layoutOnly.push_back(layout.nsecsElapsed() / 1e6);
        whole.push_back(t.nsecsElapsed() / 1e6);
        if (!ok || !img.ok()) {
            std::printf("ota image: build failed: %s\n", qPrintable(img.error));
            return 1;
        }
        // One byte of every built image is summed and printed, so each image is read; i % 64 moves
        // the byte across rounds.
        sink += uchar(img.bytes.at(0x9000 + (i % 64)));
    }
    // Takes a copy to sort and picks the upper middle, so 200 rounds give element 100.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const auto worst = [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); };
    std::printf("ota image (%d rounds, 0x%X bytes): read+check+layout median %.2f ms, worst %.2f ms; "
                "layout alone median %.2f ms (%llu)\n",
                rounds, ota::kImageSize, median(whole), worst(whole), median(layoutOnly),
                static_cast<unsigned long long>(sink));
    return 0;
}
