// test-links: hacore halink
#include "core/file_header.h"

#include "link/crc16.h"

#include <QtTest>

namespace {

// Spaces only make the literals readable and are removed before decoding, so "02 00" gives the two
// bytes 0x02 and 0x00.
QByteArray hex(const char *s)
{
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

// Byte i is (i*13+1) cut to a char, so values wrap: index 0 gives 1, index 20 gives 261-256 = 5.
QByteArray sampleBody(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(i * 13 + 1);
    return b;
}

} // namespace

// Registered so Check values can stand in a data column.
Q_DECLARE_METATYPE(filehead::Check)

class TestFileHeader : public QObject
{
    Q_OBJECT

private slots:
    void layout()
    {
        const QByteArray body = sampleBody(512);
        const QByteArray h = filehead::build(filehead::KindConfig, QStringLiteral("ABC1234"), QStringLiteral("1.02.03"), body);
        const quint16 crc = crc16Modbus(body);
        // The 64 bytes are laid out as follows: magic at 0 to 5, kind at 6 with a zero byte at 7,
        // code at 8 to 15, version at 16 to 23, the body length in four little-endian bytes at 24
        // (512 is 00 02 00 00), the body CRC low byte first at 28 and 29, and 34 zero bytes to the
        // end: 6+2+8+8+4+2+34 = 64.
        QByteArray expected = QByteArray("KORVEX") + hex("02 00") + QByteArray("ABC1234") + hex("00")
                              + QByteArray("1.02.03") + hex("00") + hex("00 02 00 00");
        expected.append(char(crc & 0xFF));
        expected.append(char(crc >> 8));
        expected.append(QByteArray(34, '\0'));
        // Compared as hex so a failure shows which byte differs.
        QCOMPARE(h.toHex(), expected.toHex());

        QVERIFY(filehead::hasMagic(h));
        QCOMPARE(filehead::kind(h), uchar(filehead::KindConfig));
        QCOMPARE(filehead::code(h), QStringLiteral("ABC1234"));
        QCOMPARE(filehead::version(h), QStringLiteral("1.02.03"));
        QCOMPARE(filehead::bodyLength(h), 512u);
        QCOMPARE(filehead::bodyCrc(h), crc);
    }

    void emptyBodyStoresTheInitialCrc()
    {
        const QByteArray h = filehead::build(filehead::KindMode, "X", "Y", QByteArray());
        // With no bytes to process, the CRC-16/MODBUS register keeps its start value of 0xFFFF,
        // and that value is stored.
        QCOMPARE(filehead::bodyCrc(h), quint16(0xFFFF));
        QCOMPARE(filehead::bodyLength(h), 0u);
    }

    // Each text field is eight bytes: shorter text is padded with zero bytes, exactly eight leaves
    // no terminator, and longer text is cut. In the last row A, ä, ö and ü take 1+2+2+2 = 7 bytes,
    // so one zero byte fills the field.
    void textFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("seven characters") << "ABC1234" << (QByteArray("ABC1234") + '\0');
        QTest::newRow("empty") << "" << QByteArray(8, '\0');
        QTest::newRow("exactly eight") << "ABCD1234" << QByteArray("ABCD1234");
        QTest::newRow("nine are cut to eight") << "ABCD12345" << QByteArray("ABCD1234");
        // One byte and four two-byte characters: the last would straddle byte 8.
        QTest::newRow("no character is split") << QString::fromUtf8("Aäöüß") << (QString::fromUtf8("Aäöü").toUtf8() + QByteArray(1, '\0'));
    }
    void textFields()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, field);
        QCOMPARE(filehead::encodeTextField(text).toHex(), field.toHex());
        // The neighbours never move.
        const QByteArray h = filehead::build(filehead::KindMode, text, text, QByteArray("b"));
        QCOMPARE(h.size(), filehead::kHeaderSize);
        QCOMPARE(h.mid(8, 8), field);
        QCOMPARE(h.mid(16, 8), field);
        QCOMPARE(filehead::bodyLength(h), 1u);
    }

    void check_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("kind");
        QTest::addColumn<filehead::Check>("expected");

        // The CRC covers only the body, so a changed code byte or length byte still checks Ok,
        // while one flipped body bit gives Tampered. The magic must match exactly, so a lowercased
        // letter at byte 5 means no header. A header with an empty body passes, since the stored
        // 0xFFFF matches an empty body.
        const QByteArray body = sampleBody(1024);
        const QByteArray good = filehead::build(filehead::KindMode, "MODE001", "1.00.00", body) + body;
        QTest::newRow("valid mode file") << good << 1 << filehead::Check::Ok;
        QTest::newRow("offered as configuration") << good << 2 << filehead::Check::WrongKind;
        QByteArray flipped = good;
        flipped[64 + 500] = char(flipped[64 + 500] ^ 0x10);
        QTest::newRow("body byte changed") << flipped << 1 << filehead::Check::Tampered;
        QByteArray newCode = good;
        newCode[9] = 'Z';
        QTest::newRow("code changed: not protected") << newCode << 1 << filehead::Check::Ok;
        QByteArray newLength = good;
        newLength[24] = 1;
        QTest::newRow("length field changed: not compared") << newLength << 1 << filehead::Check::Ok;
        QByteArray noMagic = good;
        noMagic[5] = 'x';
        QTest::newRow("magic differs in case") << noMagic << 1 << filehead::Check::NoHeader;
        QTest::newRow("shorter than a header") << good.left(63) << 1 << filehead::Check::NoHeader;
        QTest::newRow("header only, empty body") << filehead::build(2, "C", "V", QByteArray()) << 2 << filehead::Check::Ok;
        // Kind 99 accepts a file that has no header at all.
        QTest::newRow("raw file, anything goes") << QByteArray("xyz") << 99 << filehead::Check::Ok;
        QTest::newRow("empty file") << QByteArray() << 0 << filehead::Check::NoHeader;
    }
    void check()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, kind);
        QFETCH(filehead::Check, expected);
        // Both outputs start as "untouched" to show they are written only on Ok.
        QByteArray header("untouched"), body("untouched");
        QCOMPARE(filehead::check(file, uchar(kind), &header, &body), expected);
        if (expected == filehead::Check::Ok) {
            // For the raw kind the whole file is the body and the header output is left as it was;
            // for any other kind the file is split at 64 bytes.
            if (kind == filehead::KindRaw) {
                QCOMPARE(body, file);
                QCOMPARE(header, QByteArray("untouched"));
            } else {
                QCOMPARE(header + body, file);
                QCOMPARE(header.size(), 64);
            }
        } else {
            QCOMPARE(header, QByteArray("untouched"));
            QCOMPARE(body, QByteArray("untouched"));
        }
    }

    void setBodyCrc()
    {
        QByteArray h = filehead::build(filehead::KindMode, "A", "B", sampleBody(10));
        filehead::setBodyCrc(h, 0xBEEF);
        // 0xBEEF is stored low byte first at 28 and 29, and the header keeps its 64 bytes.
        QCOMPARE(h.mid(28, 2), hex("ef be"));
        QCOMPARE(h.size(), 64);
    }

    void timeStamps_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        // A time stamp is exactly fourteen ASCII digits; thirteen digits, a letter or fourteen
        // zero bytes are rejected.
        QTest::newRow("fourteen digits") << QByteArray("20250607080910") << true;
        QTest::newRow("thirteen") << QByteArray("2025060708091") << false;
        QTest::newRow("letter") << QByteArray("2025060708091x") << false;
        QTest::newRow("zeros") << QByteArray(14, '\0') << false;
    }
    void timeStamps()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(filehead::isTimeStamp(bytes), valid);
    }

    void timeStampOfADate()
    {
        const QDateTime t(QDate(2025, 6, 7), QTime(18, 9, 10));
        // Fields run from year to second with no separators, each zero-padded, and hours use the
        // 24-hour form, so 18:09:10 ends in 180910.
        QCOMPARE(filehead::timeStamp(t), QByteArray("20250607180910"));
    }
};

// Nothing here needs widgets, so no full application object is created.
QTEST_GUILESS_MAIN(TestFileHeader)
#include "tst_fileheader.moc"
