// The flash page against the virtual hearing aid program, with the page kept
// in the window (HAC_FLASH_TAB=1): the write protection refuses a write and
// is switched off, an image is written from a file, read back into a .bin
// and a .txt file, verified against its CRC-32, copied, erased; every step
// by clicks and keys only.

#include "core/flash_codec.h"
#include "support/simconsole.h"
#include "widgets/hexview.h"

#include <QDir>
#include <QtTest>

using namespace e2e;

namespace {

// CRC-32 as zip computes it, written out here so the device's answer is
// checked against something that is not the simulator's own code.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QString crcText(const QByteArray &data)
{
    return QStringLiteral("结果： 0x") + QStringLiteral("%1").arg(crc32(data), 8, 16, QLatin1Char('0')).toUpper();
}

// 1300 bytes no two 512-byte chunks of which are alike, with bits set and
// cleared (a write can only clear bits of erased flash).
QByteArray image()
{
    QByteArray b(1300, '\0');
    quint32 x = 0x2545F491u;
    for (int i = 0; i < b.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x & 0xFF);
    }
    return b;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

} // namespace

class TestE2eFlash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fillTables();
        qputenv("HAC_FLASH_TAB", "1");
    }
    void cleanupTestCase() { qunsetenv("HAC_FLASH_TAB"); }

    void writeReadVerifyCopyErase();
};

void TestE2eFlash::writeReadVerifyCopyErase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Sim sim;
    QString why;
    QVERIFY2(sim.start(dir.filePath(QStringLiteral("device.json")), {}, &why), qPrintable(why));
    Console c;
    QString fileAnswer;
    c.dialogs.answerWith([&](const Dialogs::Request &r) {
        if (r.kind == Dialogs::Kind::SaveFile || r.kind == Dialogs::Kind::OpenFile)
            return QVariant(fileAnswer);
        return QVariant(int(QMessageBox::Ok));
    });
    QVERIFY(c.build(sim.path()));
    QVERIFY2(c.open(), qPrintable(c.status()));
    const auto field = [&c](const char *name) { return c.child<QLineEdit>(name); };

    const QByteArray data = image();
    const QString source = dir.filePath(QStringLiteral("image.BIN"));
    QVERIFY(writeFile(source, data));

    // Protection on: the write is refused and stops at its first chunk.
    QVERIFY(c.clickAndSucceed("flashSwitchBtn"));
    QVERIFY(c.switchOn("flashSwitchBtn"));
    fileAnswer = source;
    c.click("flashOpenFIleBt");
    QCOMPARE(field("FlashFromFileNameLE")->text(), source);
    c.click("IsFileFullSizecheckBox");
    c.type(field("FlashFromAddressLE"), QStringLiteral("00001000"));
    int before = sim.requestCount();
    c.markStatus();
    c.click("FlashFromFileBt");
    QVERIFY(c.waitStatus(QStringLiteral("返回码：F0 未解除写保护")));
    QCOMPARE(sim.requests().mid(before), QStringList{"3/0x21"});

    // Protection off; the write goes through, three chunks.
    QVERIFY(c.clickAndSucceed("flashSwitchBtn"));
    QVERIFY(!c.switchOn("flashSwitchBtn"));
    before = sim.requestCount();
    QVERIFY(c.clickAndSucceed("FlashFromFileBt"));
    QCOMPARE(sim.requests().mid(before), (QStringList{"3/0x21", "3/0x21", "3/0x21"}));

    // Read back into a .bin and a .txt file.
    c.type(field("FlashReadAddressLE"), QStringLiteral("00001000"));
    c.type(field("FlashReadLenthLE"), QStringLiteral("1300"));
    const QString bin = dir.filePath(QStringLiteral("back.bin"));
    const QString txt = dir.filePath(QStringLiteral("back.txt"));
    fileAnswer = bin;
    QVERIFY(c.clickAndSucceed("FlashReadToFileBt"));
    QCOMPARE(readFile(bin), data);
    fileAnswer = txt;
    QVERIFY(c.clickAndSucceed("FlashReadToFileBt"));
    QCOMPARE(readFile(txt), flash::spacedHex(data).toLatin1());

    // Verify: the device's CRC-32 of the range, most significant digit first.
    c.type(field("FlashVerifyAddressLE"), QStringLiteral("00001000"));
    c.type(field("FlashVerifyLenthLE"), QStringLiteral("1300"));
    QVERIFY(c.clickAndSucceed("FlashVerifyBt"));
    QCOMPARE(c.child<QLabel>("flashVerifyResultLb")->text(), crcText(data));

    // Copy to erased flash at 00 02 00 00, then read the copy into the window.
    c.type(field("FLashCopySrcAddressLE"), QStringLiteral("00001000"));
    c.type(field("FlashCopyDestAddrLE"), QStringLiteral("00020000"));
    c.type(field("FlashCopyLenthLE"), QStringLiteral("1300"));
    QVERIFY(c.clickAndSucceed("FlashCopyBt"));
    c.type(field("FlashReadAddressLE"), QStringLiteral("00020000"));
    QVERIFY(c.clickAndSucceed("FlashReadToUiBt"));
    QTRY_COMPARE(c.child<HexView>("FlashReadTE")->text(), flash::dumpLines(0x20000, data));

    // The .txt dump written back elsewhere is the same image again.
    fileAnswer = txt;
    c.click("flashOpenFIleBt");
    c.type(field("FlashFromAddressLE"), QStringLiteral("00030000"));
    QVERIFY(c.clickAndSucceed("FlashFromFileBt"));
    c.type(field("FlashVerifyAddressLE"), QStringLiteral("00030000"));
    QVERIFY(c.clickAndSucceed("FlashVerifyBt"));
    QCOMPARE(c.child<QLabel>("flashVerifyResultLb")->text(), crcText(data));

    // Erasing the sector of the original leaves it erased; the copy stays.
    c.child<QComboBox>("FlashEraseCombox")->setCurrentIndex(2);
    c.type(field("FlashEraseAddressLE"), QStringLiteral("00001000"));
    QVERIFY(c.clickAndSucceed("FlashEraseBt"));
    c.type(field("FlashVerifyAddressLE"), QStringLiteral("00001000"));
    QVERIFY(c.clickAndSucceed("FlashVerifyBt"));
    QCOMPARE(c.child<QLabel>("flashVerifyResultLb")->text(), crcText(QByteArray(1300, '\xFF')));
    c.type(field("FlashVerifyAddressLE"), QStringLiteral("00020000"));
    QVERIFY(c.clickAndSucceed("FlashVerifyBt"));
    QCOMPARE(c.child<QLabel>("flashVerifyResultLb")->text(), crcText(data));

    // Only the files the test asked for are in the folder.
    QStringList files = QDir(dir.path()).entryList({"*.bin", "*.txt", "*.BIN"}, QDir::Files);
    files.sort();
    QCOMPARE(files, (QStringList{"back.bin", "back.txt", "image.BIN"}));
    // And nothing but file dialogs was asked.
    for (const Dialogs::Request &r : qAsConst(c.dialogs))
        QVERIFY2(r.kind == Dialogs::Kind::SaveFile || r.kind == Dialogs::Kind::OpenFile, qPrintable(r.text));
    QVERIFY(sim.stop());
}

QTEST_MAIN(TestE2eFlash)
#include "tst_e2e_flash.moc"
