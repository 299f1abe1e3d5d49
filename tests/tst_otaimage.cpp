// test-links: hacore halink
#include "core/ota_image.h"

#include "core/file_header.h"
#include "core/filekinds.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ota;

namespace {

// Makes n bytes from seed: each is the low byte of seed + 7*i with bit 0 set, so seed 1 gives 1,
// 9, 15, 23 and so on. Every byte is odd, which lets allZero tell a slot's zero fill apart from
// copied data.
QByteArray filled(int n, uchar seed)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(uchar(seed + i * 7) | 1); // never zero, so zero fill shows
    return b;
}

// Pairs a built parameter header with its body. The version "1.02.03" is what preview expects to
// read back.
File fileOf(uchar kind, const QString &code, const QByteArray &body)
{
    return {filehead::build(kind, code, "1.02.03", body), body};
}

// kStamp is kWhen written as year, month, day, hour, minute and second digits, 14 bytes. The tests
// expect these bytes right after each 64-byte header.
const QDateTime kWhen(QDate(2024, 3, 5), QTime(17, 8, 9));
const QByteArray kStamp("20240305170809");

// Builds one valid set of pieces with the given number of mode files (0 to 4 here). Each piece
// gets its own seed, so a misplaced piece would not compare equal. imgBase stays empty, so callers
// that need a background set it themselves.
Pieces samplePieces(int modes)
{
    Pieces p;
    p.dummy = filled(100, 1);
    p.ram1 = filled(0xC00, 2); // exactly its slot
    p.bootloader = filled(5000, 3);
    p.firmware = fileOf(filehead::KindFirmware, "FW00001", filled(10000, 4));
    for (int n = 1; n <= modes; ++n)
        p.modes << fileOf(filehead::KindMode, QStringLiteral("MOD000%1").arg(n), filled(1024, uchar(10 + n)));
    p.config = fileOf(filehead::KindConfig, "CFG0001", filled(512, 5));
    p.when = kWhen;
    return p;
}

// True for an empty array too, since count and size are both zero; a mid() that starts at or past
// the end also yields an empty array and passes.
bool allZero(const QByteArray &b)
{
    return b.count('\0') == b.size();
}

} // namespace

class TestOtaImage : public QObject
{
    Q_OBJECT

private slots:
    // Walks the whole image and checks every region: copied pieces, their zero tails and the blank
    // 4 KiB blocks between them.
    void layout()
    {
        Pieces p = samplePieces(4);
        p.imgBase = filled(kImageSize, 9);
        const Image img = buildImage(p);
        QVERIFY2(img.ok(), qPrintable(img.error));
        const QByteArray &b = img.bytes;
        // Pins kImageSize to 0xD2000 (860160) bytes.
        QCOMPARE(b.size(), 0xD2000);

        QCOMPARE(b.mid(0, 100), p.dummy);
        // The dummy slot runs from 0 to 0x400; the 100 copied bytes are followed by 0x400 - 100 =
        // 924 zero bytes.
        QVERIFY(allZero(b.mid(100, 0x400 - 100)));
        QCOMPARE(b.mid(0x400, 0xC00), p.ram1);
        QCOMPARE(b.mid(0x1000, 5000), p.bootloader);
        // The bootloader slot is 0x1000..0x8000 (0x7000 bytes), and 0x8000..0x9000 is a blank
        // block.
        QVERIFY(allZero(b.mid(0x1000 + 5000, 0x8000 - 0x1000 - 5000)));
        QVERIFY(allZero(b.mid(0x8000, 0x1000)));

        // Three firmware copies, each a 4 KiB header block followed by a body slot of 0x3F000
        // bytes; the third body ends at 0x91000 + 0x3F000 = 0xD0000.
        for (int copy = 0; copy < 3; ++copy) {
            const int h = QVector<int>{0x9000, 0x49000, 0x90000}[copy];
            const int i = QVector<int>{0xA000, 0x4A000, 0x91000}[copy];
            QCOMPARE(b.mid(h, 64), p.firmware.header);
            QCOMPARE(b.mid(h + 64, 14), kStamp); // one time stamp in all copies
            // Header 64 + stamp 14 = 78 bytes used; the rest of the 4 KiB header block stays zero.
            QVERIFY(allZero(b.mid(h + 78, 0x1000 - 78)));
            QCOMPARE(b.mid(i, 10000), p.firmware.body);
            QVERIFY(allZero(b.mid(i + 10000, 0x3F000 - 10000)));
        }
        // Blank block from the end of the second firmware body (0x4A000 + 0x3F000 = 0x89000) up to
        // the first mode.
        QVERIFY(allZero(b.mid(0x89000, 0x1000)));

        // Four 4 KiB mode blocks from 0x8A000: header at 0, stamp at 64, zeros up to 128, body at
        // 128. That leaves 0x1000 - 128 = 3968 bytes of body room.
        for (int n = 0; n < 4; ++n) {
            const int m = 0x8A000 + n * 0x1000;
            QCOMPARE(b.mid(m, 64), p.modes[n].header);
            QCOMPARE(b.mid(m + 64, 14), kStamp);
            QVERIFY(allZero(b.mid(m + 78, 50)));
            QCOMPARE(b.mid(m + 128, 1024), p.modes[n].body);
            QVERIFY(allZero(b.mid(m + 128 + 1024, 0x1000 - 128 - 1024)));
        }
        // The configuration block at 0x8E000 uses the same inner layout as a mode block: 0x8E040
        // is the header end, 0x8E04E the stamp end and 0x8E080 the body start.
        QCOMPARE(b.mid(0x8E000, 64), p.config.header);
        QCOMPARE(b.mid(0x8E040, 14), kStamp);
        QVERIFY(allZero(b.mid(0x8E04E, 128 - 78)));
        QCOMPARE(b.mid(0x8E080, 512), p.config.body);
        QVERIFY(allZero(b.mid(0x8E080 + 512, 0x1000 - 128 - 512)));
        // 0x8F000 is blank before the third firmware copy at 0x90000, and 0xD0000 is blank after
        // its body.
        QVERIFY(allZero(b.mid(0x8F000, 0x1000)));
        QVERIFY(allZero(b.mid(0xD0000, 0x1000)));
        // Only the last 4 KiB of the background image show through.
        QCOMPARE(b.mid(0xD1000), p.imgBase.mid(0xD1000));
    }

    // Counts below four; "none" leaves all four mode blocks blank.
    void modesBeyondTheCountAreBlank_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("three") << 3;
        QTest::newRow("none") << 0;
    }
    void modesBeyondTheCountAreBlank()
    {
        QFETCH(int, count);
        Pieces p = samplePieces(count);
        p.imgBase = filled(kImageSize, 9);
        const Image img = buildImage(p);
        QVERIFY2(img.ok(), qPrintable(img.error));
        for (int n = 0; n < count; ++n)
            QCOMPARE(img.bytes.mid(0x8A000 + n * 0x1000, 64), p.modes[n].header);
        // With count 2, the blank run is 0x8C000 up to the configuration at 0x8E000, which is
        // 0x2000 bytes; with count 0 it is 0x4000 bytes.
        const int blankFrom = 0x8A000 + count * 0x1000;
        QVERIFY(allZero(img.bytes.mid(blankFrom, 0x8E000 - blankFrom)));
        QCOMPARE(img.bytes.mid(0x8E000, 64), p.config.header);
    }

    // Background sizes around the last block. A base of 0xD1800 bytes reaches 0x800 bytes into the
    // block that starts at 0xD1000, and the rest of that block must stay zero.
    void background_data()
    {
        QTest::addColumn<int>("baseSize");
        QTest::addColumn<int>("tailBytes"); // bytes of img_base in the last 4 KiB
        QTest::newRow("absent") << 0 << 0;
        QTest::newRow("shorter than the last block") << 0xD1000 << 0;
        QTest::newRow("half the last block") << 0xD1800 << 0x800;
        QTest::newRow("whole") << 0xD2000 << 0x1000;
    }
    void background()
    {
        QFETCH(int, baseSize);
        QFETCH(int, tailBytes);
        Pieces p = samplePieces(4);
        // filled(0, 9) is an empty array, which is the "absent" row.
        p.imgBase = filled(baseSize, 9);
        const Image img = buildImage(p);
        QVERIFY2(img.ok(), qPrintable(img.error));
        QCOMPARE(img.bytes.size(), kImageSize);
        // For "absent", both mid() calls are empty, so only the zero check below does any work.
        QCOMPARE(img.bytes.mid(0xD1000, tailBytes), p.imgBase.mid(0xD1000, tailBytes));
        QVERIFY(allZero(img.bytes.mid(0xD1000 + tailBytes)));
        // The background never shows in a blank block or a slot's zero fill.
        QVERIFY(allZero(img.bytes.mid(0x8000, 0x1000)));
        // Still inside the dummy slot's zero tail (100..0x400).
        QVERIFY(allZero(img.bytes.mid(100, 0x300)));
    }

    // Each oversized row is one byte past its room, and rows at exactly the room expect an empty
    // error. The limits in the messages are the slot sizes: 1024 = 0x400, 3072 = 0xC00, 28672 =
    // 0x7000, 258048 = 0x3F000, 3968 = 0x1000 - 128 and 860160 = 0xD2000. Headers must be exactly
    // 64 bytes, so 63, 65 and 0 all fail.
    void piecesThatDoNotFit_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("error");
        QTest::newRow("dummy at its slot") << "dummy" << 0x400 << QString();
        QTest::newRow("dummy one byte long") << "dummy" << 0x401 << "dummy.bin超出其位置：1025字节，最多1024字节";
        QTest::newRow("ram1 one byte long") << "ram1" << 0xC01 << "ram1.bin超出其位置：3073字节，最多3072字节";
        QTest::newRow("bootloader at its slot") << "bootloader" << 0x7000 << QString();
        QTest::newRow("bootloader one byte long") << "bootloader" << 0x7001 << "bootloader.bin超出其位置：28673字节，最多28672字节";
        QTest::newRow("firmware at its slot") << "firmware" << 0x3F000 << QString();
        QTest::newRow("firmware one byte long") << "firmware" << 0x3F001 << "固件超出其位置：258049字节，最多258048字节";
        QTest::newRow("mode 3 body at its room") << "mode3" << 3968 << QString();
        QTest::newRow("mode 3 body one byte long") << "mode3" << 3969 << "模式3超出其位置：3969字节，最多3968字节";
        QTest::newRow("configuration one byte long") << "config" << 3969 << "配置超出其位置：3969字节，最多3968字节";
        QTest::newRow("img_base one byte long") << "img_base" << 0xD2001 << "img_base.bin超出其位置：860161字节，最多860160字节";
        QTest::newRow("firmware header short") << "firmwareHeader" << 63 << "固件的文件头有63字节，应为64字节";
        QTest::newRow("mode 1 header long") << "mode1Header" << 65 << "模式1的文件头有65字节，应为64字节";
        QTest::newRow("configuration header missing") << "configHeader" << 0 << "配置的文件头有0字节，应为64字节";
    }
    void piecesThatDoNotFit()
    {
        QFETCH(QString, piece);
        QFETCH(int, size);
        QFETCH(QString, error);
        Pieces p = samplePieces(4);
        // Seed 7 gives no zero bytes; only the named piece of an otherwise valid set is replaced.
        const QByteArray bytes = filled(size, 7);
        if (piece == "dummy")
            p.dummy = bytes;
        else if (piece == "ram1")
            p.ram1 = bytes;
        else if (piece == "bootloader")
            p.bootloader = bytes;
        else if (piece == "firmware")
            p.firmware.body = bytes;
        else if (piece == "mode3")
            p.modes[2].body = bytes;
        else if (piece == "config")
            p.config.body = bytes;
        else if (piece == "img_base")
            p.imgBase = bytes;
        else if (piece == "firmwareHeader")
            p.firmware.header = bytes;
        else if (piece == "mode1Header")
            p.modes[0].header = bytes;
        else if (piece == "configHeader")
            p.config.header = bytes;
        else
            QFAIL("unknown piece");
        // On failure buildImage gives error text and empty bytes; on success it gives the full
        // image size.
        const Image img = buildImage(p);
        QCOMPARE(img.error, error);
        if (error.isEmpty())
            QCOMPARE(img.bytes.size(), kImageSize);
        else
            QVERIFY(img.bytes.isEmpty());
    }

    // Five modes exceed the four mode blocks. The fifth is a copy of the first, so only the count
    // can cause the refusal.
    void moreThanFourModes()
    {
        Pieces p = samplePieces(4);
        p.modes << p.modes.first();
        const Image img = buildImage(p);
        QCOMPARE(img.error, QStringLiteral("模式文件有5个，最多4个"));
        QVERIFY(img.bytes.isEmpty());
    }

    void preview()
    {
        // Round trip with two modes and no background: parseImage reads the header fields back out
        // of the built bytes.
        const Image img = buildImage(samplePieces(2));
        QVERIFY(img.ok());
        const auto p = parseImage(img.bytes);
        QVERIFY(p);
        QCOMPARE(p->firmware.code, QStringLiteral("FW00001"));
        QCOMPARE(p->firmware.version, QStringLiteral("1.02.03"));
        QCOMPARE(p->firmware.timeStamp, kStamp);
        QCOMPARE(p->modes[0].code, QStringLiteral("MOD0001"));
        QCOMPARE(p->modes[1].code, QStringLiteral("MOD0002"));
        QCOMPARE(p->modes[1].timeStamp, kStamp);
        // Modes past the count are blank: empty fields.
        QCOMPARE(p->modes[2].code, QString());
        QCOMPARE(p->modes[3].version, QString());
        // The time stamp is not converted: a blank block yields its 14 raw zero bytes, not an
        // empty array.
        QCOMPARE(p->modes[3].timeStamp, QByteArray(14, '\0'));
        QCOMPARE(p->config.code, QStringLiteral("CFG0001"));
        QCOMPARE(p->config.timeStamp, kStamp);
    }

    // Table of what parseImage accepts. Truncating at 0x8E04E (end of the configuration stamp)
    // still passes and one byte less fails, so the parser needs bytes up to there but nothing
    // beyond.
    void previewRefusals_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("ok");
        const QByteArray good = buildImage(samplePieces(4)).bytes;
        // Copy of the good image with one byte changed. Offset 6 into a 64-byte header is the byte
        // these rows treat as the kind.
        auto withByte = [&](int offset, char value) {
            QByteArray b = good;
            b[offset] = value;
            return b;
        };
        const File cfg = fileOf(filehead::KindConfig, "CFG0001", filled(512, 5));
        QTest::newRow("whole image") << good << true;
        QTest::newRow("up to the configuration time stamp") << good.left(0x8E04E) << true;
        QTest::newRow("one byte short of it") << good.left(0x8E04D) << false;
        // A bare configuration file (64 + 512 bytes) is far shorter than 0x8E04E.
        QTest::newRow("configuration file") << cfg.header + cfg.body << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("firmware kind wrong") << withByte(0x9006, 1) << false;
        QTest::newRow("configuration kind wrong") << withByte(0x8E006, 1) << false;
        QTest::newRow("mode 1 kind wrong") << withByte(0x8A006, 2) << false;
        // These are not looked at.
        QTest::newRow("mode 2 kind wrong") << withByte(0x8B006, 2) << true;
        QTest::newRow("no magic") << withByte(0x9000, 'k') << true;
        // Only the copy at 0x9000 is read, so the one at 0x49000 may differ.
        QTest::newRow("second firmware copy differs") << withByte(0x49006, 7) << true;
        // Full length alone is not enough: an all-zero image is refused.
        QTest::newRow("zeros") << QByteArray(kImageSize, '\0') << false;
    }
    void previewRefusals()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, ok);
        QCOMPARE(parseImage(file).has_value(), ok);
        // wrongImageMessage takes no input, so it is checked on every row whatever the parse
        // result.
        QCOMPARE(wrongImageMessage(), QStringLiteral("请选择一个正确的镜像文件"));
    }

    // The placeholders shipped in OTAData fit their slots and build an image.
    void shippedFixedImages()
    {
        // With an explicit base, the path is base + "/OTAData/" + name + ".bin".
        QCOMPARE(fixedImagePath("dummy", "/app"), QStringLiteral("/app/OTAData/dummy.bin"));
        Pieces p = samplePieces(1);
        const struct {
            const char *name;
            QByteArray *into;
            int slot;
        } fixed[] = {{"dummy", &p.dummy, kDummySize}, {"ram1", &p.ram1, kRam1Size}, {"bootloader", &p.bootloader, kBootloaderSize}};
        for (const auto &f : fixed) {
            QFile file(fixedImagePath(f.name));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            *f.into = file.readAll();
            QVERIFY(!f.into->isEmpty());
            // Smaller than the slot is allowed; buildImage zero-fills the rest.
            QVERIFY(f.into->size() <= f.slot);
            // Raw images: no parameter file header.
            QVERIFY(!filehead::hasMagic(*f.into));
        }
        // No img_base placeholder is shipped, so the built image's last block must be all zero, as
        // checked below.
        QVERIFY(!QFile::exists(fixedImagePath("img_base")));
        const Image img = buildImage(p);
        QVERIFY2(img.ok(), qPrintable(img.error));
        QCOMPARE(img.bytes.mid(0x400, p.ram1.size()), p.ram1);
        QVERIFY(allZero(img.bytes.mid(0xD1000)));
    }

    // Which part of a file the check for an image looks at, and what it says.
    void readFile_data()
    {
        // kind selects how the file is checked; 99 is treated as raw, with no header. modeIndex is
        // zero-based and appears in messages as index + 1 (0 as 1, 3 as 4).
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("modeIndex");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("status"); // "" = valid
        // Expected value of r.boxed; in these rows it is true only for a changed body and a wrong
        // kind.
        QTest::addColumn<bool>("box");
        const QByteArray body = filled(300, 9);
        const QByteArray mode = filehead::build(filehead::KindMode, "ABC1234", "1.02.03", body) + body;
        const QByteArray config = filehead::build(filehead::KindConfig, "ABC1234", "1.02.03", body) + body;
        QByteArray unprotected = mode;
        // XOR with 0x5A changes bytes 8, 16, 24, 27, 30 and 63, yet the row still expects a valid
        // file, so readFile's check does not cover those header bytes.
        for (int at : {8, 16, 24, 27, 30, 63}) // code, version, length field, reserved
            unprotected[at] = char(unprotected[at] ^ 0x5A);
        QByteArray tampered = mode;
        // Flips the lowest bit of the last body byte (offset 363 of 364), which must be detected.
        tampered[64 + 299] = char(tampered[64 + 299] ^ 1);
        QTest::newRow("valid mode file") << 1 << 2 << mode << "" << false;
        QTest::newRow("header fields not protected") << 1 << 2 << unprotected << "" << false;
        QTest::newRow("body changed") << 1 << 0 << tampered << "模式1文件已篡改，请重新选择" << true;
        QTest::newRow("configuration file as mode 1") << 1 << 0 << config << "模式1文件不合法，请重新选择" << true;
        QTest::newRow("mode file as configuration") << 2 << 0 << mode << "配置文件不合法，请重新选择" << true;
        // Replaces only the first six bytes, so the magic check fails while the rest of the file
        // is unchanged.
        QTest::newRow("no magic") << 2 << 0 << QByteArray("KORVEx") + config.mid(6) << "配置文件不含文件头，请重新选择" << false;
        // 63 bytes cannot hold the 64-byte header.
        QTest::newRow("shorter than a header") << 0 << 0 << mode.left(63) << "固件文件不含文件头，请重新选择" << false;
        QTest::newRow("empty") << 2 << 0 << QByteArray() << "配置文件为空" << false;
        QTest::newRow("raw: anything") << 99 << 0 << QByteArray("xyz") << "" << false;
        QTest::newRow("raw, empty: no name") << 99 << 0 << QByteArray() << "文件为空" << false;
    }
    void readFile()
    {
        QFETCH(int, kind);
        QFETCH(int, modeIndex);
        QFETCH(QByteArray, file);
        QFETCH(QString, status);
        QFETCH(bool, box);
        // Called before each readFile here; the expected status texts name the file kind.
        fillFileKindNames();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("check.bin"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
        f.close();
        // Valid headered files split into the first 64 bytes and the rest. Raw files give the
        // whole file as body and an empty header, and any error leaves both empty.
        const FileRead r = ota::readFile(path, uchar(kind), uchar(modeIndex));
        QCOMPARE(r.error, status);
        QCOMPARE(r.boxed, box);
        if (status.isEmpty()) {
            QCOMPARE(r.body, kind == 99 ? file : file.mid(64));
            QCOMPARE(r.header, kind == 99 ? QByteArray() : file.left(64));
        } else {
            QVERIFY(r.header.isEmpty() && r.body.isEmpty());
        }
    }

    void readFileOfAMissingFile()
    {
        fillFileKindNames();
        // A missing file gets its own message, with mode index 3 shown as 4.
        QCOMPARE(ota::readFile(QStringLiteral("/nonexistent/nothing.bin"), 1, 3).error, QStringLiteral("模式4文件不存在"));
    }
};

// Runs the tests with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestOtaImage)
#include "tst_otaimage.moc"
