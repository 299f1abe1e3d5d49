// test-links: hacore halink
// The answer to a header query, the image a production package is made of,
// and the time stamps as the version dialog shows them.
#include "core/file_header.h"
#include "core/firmware.h"

#include <QtTest>

namespace {

// Builds a device answer in the form parseHeaderAnswer takes. The result code comes first, then
// the payload bytes, each cast to uchar so bytes above 0x7F keep their value. Every test here
// leaves the result at 0.
QVector<uchar> answerOf(const QByteArray &payload, uchar result = 0)
{
    QVector<uchar> a{result};
    for (const char c : payload)
        a.append(uchar(c));
    return a;
}

// A firmware header with code HA10001 and version 1.02.03. The rows append a time stamp to it or
// cut it short. When the parse succeeds, they expect the payload's first 64 bytes back as the
// header.
const QByteArray kHeader = filehead::build(filehead::KindFirmware, "HA10001", "1.02.03", QByteArray(300, 'x'));

} // namespace

class TestFirmware : public QObject
{
    Q_OBJECT

private slots:
    void headerAnswer_data()
    {
        QTest::addColumn<QByteArray>("payload"); // after the result code
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("stamp");
        // Whatever follows the header comes back as the stamp without any check. Fourteen digits,
        // four digits or nothing all still parse.
        QTest::newRow("header and stamp") << kHeader + "20240301120000" << true << "HA10001" << "1.02.03"
                                          << QByteArray("20240301120000");
        QTest::newRow("stamp cut short") << kHeader + "2024" << true << "HA10001" << "1.02.03" << QByteArray("2024");
        QTest::newRow("no stamp") << kHeader << true << "HA10001" << "1.02.03" << QByteArray();
        // A device that never stored the file answers zeros.
        QTest::newRow("nothing stored") << QByteArray(78, '\0') << false << "" << "" << QByteArray();
        // One byte short of the 64 the header takes, so the parse fails instead of reading a
        // partial header.
        QTest::newRow("header cut short") << kHeader.left(63) << false << "" << "" << QByteArray();
        // The answer holds the result code alone, with no payload at all.
        QTest::newRow("result code only") << QByteArray() << false << "" << "" << QByteArray();
        // Replacing the first six bytes with the magic in lower case makes the parse fail even
        // with a valid stamp behind it, so the magic is compared case for case.
        QByteArray lower = kHeader + "20240301120000";
        lower.replace(0, 6, "korvex");
        QTest::newRow("magic in the wrong case") << lower << false << "" << "" << QByteArray();
        // Full 8-byte fields: no zero to end them.
        QTest::newRow("fields without zero") << filehead::build(1, "ABCDEFGH", "12345678", {}) + "20240301120000"
                                             << true << "ABCDEFGH" << "12345678" << QByteArray("20240301120000");
    }
    void headerAnswer()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, ok);
        QFETCH(QString, code);
        QFETCH(QString, version);
        QFETCH(QByteArray, stamp);
        const fw::HeaderAnswer a = fw::parseHeaderAnswer(answerOf(payload));
        QCOMPARE(a.ok, ok);
        QCOMPARE(a.code, code);
        QCOMPARE(a.version, version);
        QCOMPARE(a.timeStamp, stamp);
        // A failed parse leaves the header empty. A good one keeps exactly the first 64 payload
        // bytes, whatever stamp follows.
        QCOMPARE(a.header, ok ? payload.left(64) : QByteArray());
    }

    // A file that starts with KORVEX loses its first 64 bytes, and one too short for that leaves
    // no image. Any other file is its own image, even with the magic further in.
    void packageImage_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("image");
        const QByteArray raw(1000, 'r');
        QTest::newRow("raw image") << raw << raw;
        // Six plus 40 bytes is shorter than a header, so nothing is left to be the image.
        QTest::newRow("magic at offset 0, short file")
            << QByteArray("KORVEX") + QByteArray(40, 'h') << QByteArray();
        // Six plus 58 makes exactly the 64 header bytes, so the image is the raw bytes after them.
        QTest::newRow("magic at offset 0")
            << QByteArray("KORVEX") + QByteArray(58, 'h') + raw << raw;
        // The magic further on is part of the image, before or after a zero.
        const QByteArray inside = QByteArray("abc") + "KORVEX" + QByteArray(55, 'h') + raw;
        QTest::newRow("magic at offset 3") << inside << inside;
        const QByteArray afterZero = QByteArray("ab") + '\0' + "KORVEX" + QByteArray(55, 'h') + raw;
        QTest::newRow("magic after a zero") << afterZero << afterZero;
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void packageImage()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, image);
        QCOMPARE(fw::packageImage(file), image);
    }

    // A stamp of 14 digits, YYYYMMDDhhmmss, is shown as date and time on two lines. Eight digits
    // give the date alone. Anything else shows as an empty string.
    void displayTime_data()
    {
        QTest::addColumn<QByteArray>("stamp");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date and time keep their zeros") << QByteArray("20240102030405")
                                                        << "2024/01/02\n03:04:05";
        QTest::newRow("afternoon") << QByteArray("19991231235959") << "1999/12/31\n23:59:59";
        QTest::newRow("date only") << QByteArray("20240709") << "2024/07/09";
        // Trailing zero bytes are dropped before the length check, so 8 digits padded to 14 count
        // as a date alone.
        QTest::newRow("zero padded") << QByteArray("20240709") + QByteArray(6, '\0') << "2024/07/09";
        QTest::newRow("never stored") << QByteArray(14, '\0') << "";
        // Fields are range checked, not just read as digits: month 13 and hour 24 both fail.
        QTest::newRow("month 13") << QByteArray("20241301120000") << "";
        QTest::newRow("hour 24") << QByteArray("20240101240000") << "";
        QTest::newRow("not digits") << QByteArray("2024-01-02 03:") << "";
        // Seven and fifteen characters, one either side of the two accepted lengths.
        QTest::newRow("too short") << QByteArray("2024010") << "";
        QTest::newRow("too long") << QByteArray("202401020304050") << "";
    }
    void displayTime()
    {
        QFETCH(QByteArray, stamp);
        QFETCH(QString, shown);
        QCOMPARE(fw::displayTime(stamp), shown);
    }
};

QTEST_GUILESS_MAIN(TestFirmware)
#include "tst_firmware.moc"
