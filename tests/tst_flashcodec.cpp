// test-links: hacore halink
#include "core/flash_codec.h"

#include <QRegularExpression>
#include <QtTest>

using namespace flash;

namespace {

// Decodes hex written with blanks between bytes, such as "0A 1B" into the bytes 0x0A and 0x1B. The
// blanks are removed before decoding.
QByteArray hex(const QString &spaced)
{
    return QByteArray::fromHex(spaced.toLatin1().replace(' ', ""));
}

// Writes each payload as upper-case hex with a blank between bytes, so the rows can list frames in
// the same "00 10 00 00" form the address fields use. An empty vector gives an empty list.
QStringList spaced(const QVector<QByteArray> &payloads)
{
    QStringList out;
    for (const QByteArray &p : payloads)
        out << QString::fromLatin1(p.toHex(' ')).toUpper();
    return out;
}

// Fills n bytes with i*7+3 taken mod 256: 03, 0A, 11, 18 and so on. Because 7 is odd, any 256
// bytes in a row hold each byte value exactly once, which the round trip in texts() relies on.
QByteArray counting(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(i * 7 + 3);
    return b;
}

} // namespace

class TestFlashCodec : public QObject
{
    Q_OBJECT

private slots:
    // ---- fields --------------------------------------------------------------------

    void regroup_data()
    {
        // The cursor is a position in the typed text. The expected cursor is the position after
        // the same number of hex digits in the regrouped text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCursor");
        // Eight digits take three separators, all of them before the cursor, so the cursor moves
        // from 8 to 11.
        QTest::newRow("digits 1 to 8") << "12345678" << 8 << "12 34 56 78" << 11;
        QTest::newRow("third digit typed") << "123" << 3 << "12 3" << 4;
        // Letters are upper-cased, and the odd last digit stands alone after a blank.
        QTest::newRow("lower case, odd count") << "abc" << 3 << "AB C" << 4;
        QTest::newRow("one digit") << "1" << 1 << "1" << 1;
        QTest::newRow("empty") << "" << 0 << "" << 0;
        // The digits 1, 2 and 3 lie before cursor 7, so it lands after the third digit of "12 3",
        // at 4.
        QTest::newRow("blanks and tabs dropped") << " 1\t2  3 " << 7 << "12 3" << 4;
        // A digit typed in the middle stays in front of the cursor.
        QTest::newRow("typed in the middle") << "12 934 56" << 4 << "12 93 45 6" << 4;
        // Deleting a separator only brings it back; the cursor stays behind
        // the digit it followed.
        QTest::newRow("separator deleted") << "1234 56" << 2 << "12 34 56" << 2;
        // With no digit before it, the cursor stays at 0.
        QTest::newRow("cursor at the start") << "1 2 3 4" << 0 << "12 34" << 0;
    }
    void regroup()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QString, expected);
        QFETCH(int, expectedCursor);
        const Regrouped r = regroupAddress(text, cursor);
        QCOMPARE(r.text, expected);
        QCOMPARE(r.cursor, expectedCursor);
        // Regrouping what it made changes nothing.
        QCOMPARE(regroupAddress(r.text, r.cursor).text, r.text);
    }

    // An address field must be exactly four blank-separated hex pairs. They are read most
    // significant pair first into an unsigned 32-bit value.
    void address_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<uint>("value");
        QTest::newRow("most significant first") << "12 34 56 78" << true << 0x12345678u;
        QTest::newRow("zero") << "00 00 00 00" << true << 0u;
        // Handled as signed 32-bit, these would not convert and go out as 0.
        QTest::newRow("above 7F FF FF FF") << "80 00 00 00" << true << 0x80000000u;
        QTest::newRow("top") << "FF FF FF FF" << true << 0xFFFFFFFFu;
        QTest::newRow("lower case") << "ab cd ef 01" << true << 0xABCDEF01u;
        // Each failing row breaks the four-pair form in a different way. For these rows the value
        // is not looked at.
        QTest::newRow("three pairs") << "00 00 10" << false << 0u;
        QTest::newRow("three pairs and a digit") << "00 00 10 0" << false << 0u;
        QTest::newRow("empty") << "" << false << 0u;
        // Eleven characters, as many as a valid field, but grouped wrongly: the length alone does
        // not make a field valid.
        QTest::newRow("eleven characters, wrong grouping") << "0000 1000 0" << false << 0u;
        QTest::newRow("not hex") << "00 00 10 0G" << false << 0u;
        QTest::newRow("sign") << "+1 00 00 00" << false << 0u;
        QTest::newRow("five pairs") << "00 00 00 00 00" << false << 0u;
    }
    void address()
    {
        QFETCH(QString, field);
        QFETCH(bool, valid);
        QFETCH(uint, value);
        // parseAddress gives an optional value, empty when the field is rejected.
        const auto a = parseAddress(field);
        QCOMPARE(bool(a), valid);
        if (valid)
            QCOMPARE(uint(*a), value);
    }

    // A length field is decimal and must lie between 1 and 4294967295, the unsigned 32-bit range
    // without zero.
    void length_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<uint>("value");
        QTest::newRow("one") << "1" << true << 1u;
        QTest::newRow("512") << "512" << true << 512u;
        QTest::newRow("beyond signed 32-bit") << "2147483648" << true << 2147483648u;
        QTest::newRow("largest") << "4294967295" << true << 4294967295u;
        // parseLength accepts leading zeros, although lengthPattern below rejects "01" and "0512".
        QTest::newRow("leading zeros still convert") << "0012" << true << 12u;
        QTest::newRow("empty") << "" << false << 0u;
        // Zero is refused as a length.
        QTest::newRow("zero") << "0" << false << 0u;
        // 2^32, one past the largest length, fails to convert instead of wrapping to 0.
        QTest::newRow("one too many") << "4294967296" << false << 0u;
        QTest::newRow("eleven digits") << "10000000000" << false << 0u;
        QTest::newRow("letters") << "12a" << false << 0u;
        QTest::newRow("sign") << "-1" << false << 0u;
        // A leading blank is not skipped.
        QTest::newRow("blank") << " 12" << false << 0u;
    }
    void length()
    {
        QFETCH(QString, field);
        QFETCH(bool, valid);
        QFETCH(uint, value);
        const auto n = parseLength(field);
        QCOMPARE(bool(n), valid);
        if (valid)
            QCOMPARE(uint(*n), value);
    }

    // The length fields' pattern admits exactly 1 ... 4294967295 written
    // without leading zeros: checked at every digit's boundary of the maximum.
    void lengthPatternMatchesTheRange()
    {
        // anchoredPattern requires the whole text to match, so a valid prefix with more digits
        // after it does not count.
        const QRegularExpression re(QRegularExpression::anchoredPattern(lengthPattern()));
        QVERIFY(re.isValid());
        const quint64 max = 4294967295ull;
        QList<quint64> probes{0, 1, 9, 10, 99, 100};
        quint64 p = 1;
        // For each power of ten p from 1 to 10^10, probes go on both sides of p, of max − p and of
        // max + p. For p = 1000 these are 999, 1000, 1001, 4294966295, 4294966296, 4294968295 and
        // 4294968294.
        for (int k = 0; k <= 10; ++k, p *= 10) {
            for (quint64 v : {p - 1, p, p + 1, max - p, max - p + 1, max + p, max + p - 1})
                probes << v;
        }
        // Every digit of the maximum one higher, the rest kept.
        const QString maxText = QString::number(max);
        // A digit that is 9 has no higher digit, so it is skipped.
        for (int i = 0; i < maxText.size(); ++i) {
            if (maxText.at(i) == QLatin1Char('9'))
                continue;
            // At index 0 this gives "5294967295", the maximum with its first digit raised.
            QString t = maxText;
            t[i] = QChar(maxText.at(i).unicode() + 1);
            probes << t.toULongLong();
            // Next comes the same digit raised with zeros after it. At index 1 this gives
            // "4300000000", the smallest number above the maximum that starts with 43.
            t = maxText.left(i + 1) + QString(maxText.size() - i - 1, QLatin1Char('0'));
            t[i] = QChar(maxText.at(i).unicode() + 1);
            probes << t.toULongLong();
        }
        // QString::number writes no leading zeros, so these probes test the range alone. The texts
        // below test the form.
        for (quint64 v : probes) {
            const QString text = QString::number(v);
            QVERIFY2(re.match(text).hasMatch() == (v >= 1 && v <= max), qPrintable(text));
        }
        for (const char *text : {"01", "0512", "", " 1", "1 ", "+1", "1e3"})
            QVERIFY2(!re.match(QLatin1String(text)).hasMatch(), text);
    }

    // The address pattern admits hex digits and blanks in any grouping. "F" and "0 0" match here
    // although parseAddress rejects them, so the pattern limits only characters and parseAddress
    // checks the four pairs.
    void addressPatternAdmitsHexAndBlanks()
    {
        const QRegularExpression re(QRegularExpression::anchoredPattern(addressPattern()));
        for (const char *text : {"12 34 56 78", "abcdef", "0 0", "F"})
            QVERIFY2(re.match(QLatin1String(text)).hasMatch(), text);
        for (const char *text : {"12:34", "0x12", "G0", "-1"})
            QVERIFY2(!re.match(QLatin1String(text)).hasMatch(), text);
    }

    // ---- operations ----------------------------------------------------------------

    void read_data()
    {
        // A read goes out as frames of at most 512 bytes. Each frame holds the chunk's address and
        // then its length, both as 4 bytes little-endian.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QStringList>("payloads");
        QTest::addColumn<QString>("error");
        // 1300 bytes split into 512, 512 and 276, at 0x1000, 0x1200 and 0x1400. 276 is 0x114,
        // written 14 01 00 00.
        QTest::newRow("2*512 + 276 from 00 00 10 00")
            << "00 00 10 00" << "1300"
            << QStringList{"00 10 00 00 00 02 00 00", "00 12 00 00 00 02 00 00", "00 14 00 00 14 01 00 00"}
            << QString();
        QTest::newRow("exactly 1024")
            << "00 00 00 00" << "1024" << QStringList{"00 00 00 00 00 02 00 00", "00 02 00 00 00 02 00 00"}
            << QString();
        QTest::newRow("one byte") << "12 34 56 78" << "1" << QStringList{"78 56 34 12 01 00 00 00"} << QString();
        // 0x80000000 goes out as 00 00 00 80, so the address is taken unsigned.
        QTest::newRow("above 7F FF FF FF") << "80 00 00 00" << "2" << QStringList{"00 00 00 80 02 00 00 00"}
                                         << QString();
        QTest::newRow("last byte of the address space")
            << "FF FF FF FF" << "1" << QStringList{"FF FF FF FF 01 00 00 00"} << QString();
        // 0xFFFFFC00 + 1024 is exactly 2^32. The last chunk ends on the last byte, which is
        // allowed.
        QTest::newRow("chunks up to the end of the address space")
            << "FF FF FC 00" << "1024" << QStringList{"00 FC FF FF 00 02 00 00", "00 FE FF FF 00 02 00 00"}
            << QString();
        // 0xFFFFFFFF + 2 runs one byte beyond the 32-bit address space.
        QTest::newRow("past 0xFFFFFFFF") << "FF FF FF FF" << "2" << QStringList() << readRangeMessage();
        // 2 + 4294967295 also passes 2^32. The row expects this to be caught, not wrapped.
        QTest::newRow("largest length from 2") << "00 00 00 02" << "4294967295" << QStringList() << readRangeMessage();
        // Each field has its own message, apart from the range message.
        QTest::newRow("three pairs") << "00 00 10" << "512" << QStringList() << addressMessage();
        QTest::newRow("empty length") << "00 00 10 00" << "" << QStringList() << readLengthMessage();
        QTest::newRow("length 0") << "00 00 10 00" << "0" << QStringList() << readLengthMessage();
        QTest::newRow("length that does not convert")
            << "00 00 10 00" << "4294967296" << QStringList() << readLengthMessage();
    }
    void read()
    {
        QFETCH(QString, address);
        QFETCH(QString, length);
        QFETCH(QStringList, payloads);
        QFETCH(QString, error);
        const Operation op = readOperation(address, length);
        QCOMPARE(op.error, error);
        QCOMPARE(spaced(op.payloads), payloads);
        // On success, total is the requested length. Any error leaves total at 0 and sends no
        // frames.
        QCOMPARE(op.total, error.isEmpty() ? quint64(length.toULongLong()) : quint64(0));
    }

    // The range of a read against a flash of 16 MiB: the field checks as
    // above, then the end of the flash.
    void readRangeChecked_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("error");
        // 16 MiB is 16777216 bytes, 0x01000000, so the flash's last byte is 00 FF FF FF.
        const quint64 size = 16 * 1024 * 1024;
        QTest::newRow("the whole flash") << "00 00 00 00" << "16777216" << QString();
        // 0xFFFFFD + 3 ends on 0xFFFFFF, the last byte, so the read still fits.
        QTest::newRow("up to its last byte") << "00 FF FF FD" << "3" << QString();
        // The message names the start and the last byte read, 0xFFFFFE + 3 − 1 = 0x01000000. It
        // then names the length and the flash's last byte.
        QTest::newRow("one byte past its end")
            << "00 FF FF FE" << "3" << QStringLiteral("Flash读取范围00 FF FF FE – 01 00 00 00（3字节）超出设备的Flash，Flash只到00 FF FF FF");
        QTest::newRow("one byte more than the flash") << "00 00 00 00" << "16777217"
                                                      << beyondFlashMessage(0, 16777217, size);
        QTest::newRow("above the flash") << "80 00 00 00" << "2" << beyondFlashMessage(0x80000000u, 2, size);
        // The largest length passes the field checks and then fails against the flash.
        QTest::newRow("the longest length the field takes")
            << "00 00 00 00" << "4294967295" << beyondFlashMessage(0, 4294967295u, size);
        // The field checks come first.
        QTest::newRow("past 0xFFFFFFFF") << "FF FF FF FF" << "2" << readRangeMessage();
        QTest::newRow("three pairs") << "00 00 10" << "512" << addressMessage();
        QTest::newRow("empty length") << "00 00 10 00" << "" << readLengthMessage();
    }
    void readRangeChecked()
    {
        QFETCH(QString, address);
        QFETCH(QString, length);
        QFETCH(QString, error);
        const ReadRange range = readRange(address, length, 16 * 1024 * 1024);
        QCOMPARE(range.error, error);
        if (error.isEmpty()) {
            // On success, the range carries the parsed address and length unchanged.
            QCOMPARE(range.address, *parseAddress(address));
            QCOMPARE(range.length, *parseLength(length));
        }
    }

    // A read's frames built one at a time are the frames built all at once.
    void readPayloadOneAtATime_data()
    {
        QTest::addColumn<uint>("address");
        QTest::addColumn<uint>("length");
        QTest::newRow("2*512 + 276") << 0x1000u << 1300u;
        QTest::newRow("one byte") << 0x12345678u << 1u;
        QTest::newRow("exactly 1024") << 0u << 1024u;
        QTest::newRow("up to the end of the address space") << 0xFFFFFC00u << 1024u;
    }
    void readPayloadOneAtATime()
    {
        QFETCH(uint, address);
        QFETCH(uint, length);
        // chunkCount gives the number of frames for a length; 1300 needs 3.
        const QVector<QByteArray> all = readPayloads(address, length);
        QCOMPARE(all.size(), chunkCount(length));
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(readPayload(address, length, i), all.at(i));
    }

    void erase_data()
    {
        // Per the row names, type 0 erases the chip, 1 a block and 2 a sector. The frame is the
        // type byte, then the address as 4 bytes little-endian.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("error");
        // A chip erase sends address 0, whatever the field holds.
        QTest::newRow("chip ignores the address") << 0 << "12 34 56 78" << "00 00 00 00 00" << QString();
        QTest::newRow("sector 00 01 00 00") << 2 << "00 01 00 00" << "02 00 00 01 00" << QString();
        QTest::newRow("block") << 1 << "00 02 00 00" << "01 00 00 02 00" << QString();
        // The field is still checked, so three pairs fail even for a chip erase.
        QTest::newRow("chip, three pairs") << 0 << "00 00 10" << QString() << addressMessage();
        QTest::newRow("sector, three pairs") << 2 << "00 01 00" << QString() << addressMessage();
        // With no type chosen (-1), the address message comes back as well.
        QTest::newRow("no type chosen") << -1 << "00 01 00 00" << QString() << addressMessage();
    }
    void erase()
    {
        QFETCH(int, type);
        QFETCH(QString, address);
        QFETCH(QString, payload);
        QFETCH(QString, error);
        const Operation op = eraseOperation(type, address);
        QCOMPARE(op.error, error);
        // Erase, verify and copy each send one frame, or none on error.
        QCOMPARE(spaced(op.payloads), payload.isEmpty() ? QStringList() : QStringList{payload});
    }

    // A verify is one frame of address and length, 4 bytes little-endian each, however long the
    // range is. It is not split into chunks.
    void verify_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("error");
        QTest::newRow("range") << "00 00 10 00" << "9" << "00 10 00 00 09 00 00 00" << QString();
        // 16777216 is 0x01000000, written 00 00 00 01.
        QTest::newRow("the whole device, one frame") << "00 00 00 00" << "16777216" << "00 00 00 00 00 00 00 01"
                                                     << QString();
        // 0xFFFFFFF0 + 16 = 2^32, which ends on the last byte. 17 bytes would pass it.
        QTest::newRow("up to the end") << "FF FF FF F0" << "16" << "F0 FF FF FF 10 00 00 00" << QString();
        QTest::newRow("past the end") << "FF FF FF F0" << "17" << QString() << verifyRangeMessage();
        // Verify reports through its own messages, not through the read's.
        QTest::newRow("three pairs") << "00 00 10" << "9" << QString() << verifyAddressMessage();
        QTest::newRow("no length") << "00 00 10 00" << "" << QString() << verifyLengthMessage();
        QTest::newRow("length 0") << "00 00 10 00" << "0" << QString() << verifyLengthMessage();
    }
    void verify()
    {
        QFETCH(QString, address);
        QFETCH(QString, length);
        QFETCH(QString, payload);
        QFETCH(QString, error);
        const Operation op = verifyOperation(address, length);
        QCOMPARE(op.error, error);
        QCOMPARE(spaced(op.payloads), payload.isEmpty() ? QStringList() : QStringList{payload});
    }

    void copy_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("error");
        // A copy frame is source, destination and length, 4 bytes little-endian each: 12 bytes in
        // all.
        QTest::newRow("start texts, 3 bytes") << "00 00 00 00" << "00 00 00 01" << "3"
                                              << "00 00 00 00 01 00 00 00 03 00 00 00" << QString();
        QTest::newRow("destination three pairs") << "00 00 00 00" << "00 00 01" << "3" << QString()
                                                 << copyAddressMessage();
        QTest::newRow("source three pairs") << "00 00 00" << "00 00 00 01" << "3" << QString()
                                            << copyAddressMessage();
        QTest::newRow("no length") << "00 00 00 00" << "00 00 00 01" << "" << QString() << copyLengthMessage();
        // Both ranges are checked. 0xFFFFFFFE + 3 runs past 2^32 whether it is the source or the
        // destination.
        QTest::newRow("destination runs past the end")
            << "00 00 00 00" << "FF FF FF FE" << "3" << QString() << copyRangeMessage();
        QTest::newRow("source runs past the end")
            << "FF FF FF FE" << "00 00 00 00" << "3" << QString() << copyRangeMessage();
    }
    void copy()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(QString, length);
        QFETCH(QString, payload);
        QFETCH(QString, error);
        const Operation op = copyOperation(source, destination, length);
        QCOMPARE(op.error, error);
        QCOMPARE(spaced(op.payloads), payload.isEmpty() ? QStringList() : QStringList{payload});
    }

    // The data text is blank-separated pieces of exactly two hex digits. The frame carries
    // address, length and bytes, as many as the smaller of the length field and the number of
    // pairs.
    void windowWrite_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("payloads");
        QTest::addColumn<QString>("error");
        // A piece that is not two hex digits is named in the error, here the lone "2".
        QTest::newRow("0A 1B 2") << "00 00 00 00" << "3" << "0A 1B 2" << QStringList() << pieceMessage("2");
        // Length 2 takes the first two of three pairs, so 0A 1B are sent and 2C is dropped.
        QTest::newRow("length 2 over three pairs")
            << "00 00 00 00" << "2" << "0A 1B 2C" << QStringList{"00 00 00 00 02 00 00 00 0A 1B"} << QString();
        // Length 512 over two pairs writes the two bytes, and the frame's length reads 02.
        QTest::newRow("length above the pairs")
            << "00 00 10 00" << "512" << "0a 1b" << QStringList{"00 10 00 00 02 00 00 00 0A 1B"} << QString();
        // Two blanks in a row leave an empty piece between them. It is reported with an empty
        // text.
        QTest::newRow("two blanks: an empty piece") << "00 00 00 00" << "3" << "01  02" << QStringList()
                                                    << pieceMessage(QString());
        QTest::newRow("two characters, not hex") << "00 00 00 00" << "3" << "01 0G" << QStringList()
                                                 << pieceMessage("0G");
        QTest::newRow("three pairs of address") << "00 00 10" << "2" << "0A 1B" << QStringList() << addressMessage();
        QTest::newRow("no length") << "00 00 00 00" << "" << "0A 1B" << QStringList() << writeLengthMessage();
        QTest::newRow("no data") << "00 00 00 00" << "2" << "" << QStringList() << writeDataMessage();
        // Blanks alone count as no data, not as empty pieces.
        QTest::newRow("blanks only") << "00 00 00 00" << "2" << "   " << QStringList() << writeDataMessage();
        QTest::newRow("past 0xFFFFFFFF") << "FF FF FF FF" << "2" << "0A 1B" << QStringList() << writeRangeMessage();
    }
    void windowWrite()
    {
        QFETCH(QString, address);
        QFETCH(QString, length);
        QFETCH(QString, text);
        QFETCH(QStringList, payloads);
        QFETCH(QString, error);
        const Operation op = windowWriteOperation(address, length, text);
        QCOMPARE(op.error, error);
        QCOMPARE(spaced(op.payloads), payloads);
    }

    // 1300 bytes from 00 00 10 00: two full chunks and the rest, each at its
    // own address, together the data in order.
    void writeChunks()
    {
        const QByteArray data = counting(1300);
        const QVector<QByteArray> p = writePayloads(0x1000, data);
        // 1300 bytes make chunks of 512, 512 and 276.
        QCOMPARE(p.size(), 3);
        const int sizes[] = {512, 512, 276};
        QByteArray joined;
        for (int i = 0; i < 3; ++i) {
            // Each frame starts with its address, advancing by 512, then its own size, 4 bytes
            // little-endian each. The data follows at offset 8.
            QCOMPARE(p.at(i).left(8), u32le(quint32(0x1000 + 512 * i)) + u32le(quint32(sizes[i])));
            QCOMPARE(p.at(i).size(), 8 + sizes[i]);
            joined += p.at(i).mid(8);
        }
        QCOMPARE(joined, data);
        // 1024 bytes are exactly two chunks, with no empty third frame. Empty data gives no
        // frames.
        QCOMPARE(writePayloads(0, counting(1024)).size(), 2);
        QVERIFY(writePayloads(0, QByteArray()).isEmpty());
    }

    // With whole set, the length field is ignored, even when empty. Otherwise the length caps the
    // bytes written, and a length past the file writes the whole file.
    void fileWrite_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("length");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("error");
        QTest::newRow("whole file ignores the length") << "00 00 10 00" << 1300 << true << "" << 1300 << QString();
        QTest::newRow("length cuts") << "00 00 10 00" << 1300 << false << "600" << 600 << QString();
        QTest::newRow("length beyond the file") << "00 00 10 00" << 100 << false << "600" << 100 << QString();
        // Without whole, an empty length is an error.
        QTest::newRow("no length") << "00 00 10 00" << 100 << false << "" << 0 << writeLengthMessage();
        QTest::newRow("empty data") << "00 00 10 00" << 0 << true << "" << 0 << emptyFileMessage();
        QTest::newRow("three pairs") << "00 00 10" << 100 << true << "" << 0 << addressMessage();
        // 0xFFFFFF00 + 257 passes 2^32 by one byte. 256 bytes end exactly on the last byte.
        QTest::newRow("runs past the end") << "FF FF FF 00" << 257 << true << "" << 0 << writeRangeMessage();
        QTest::newRow("ends at the end") << "FF FF FF 00" << 256 << true << "" << 256 << QString();
    }
    void fileWrite()
    {
        QFETCH(QString, address);
        QFETCH(int, size);
        QFETCH(bool, whole);
        QFETCH(QString, length);
        QFETCH(int, written);
        QFETCH(QString, error);
        const QByteArray data = counting(size);
        const Operation op = fileWriteOperation(address, data, whole, length);
        QCOMPARE(op.error, error);
        // total counts the bytes written, 0 on error.
        QCOMPARE(op.total, quint64(written));
        QByteArray joined;
        for (const QByteArray &p : op.payloads)
            joined += p.mid(8);
        QCOMPARE(joined, data.left(written));
    }

    void protectPayload()
    {
        // Protection on is sent as 00, and off as 01.
        QCOMPARE(writeProtectPayload(true), hex("00"));
        QCOMPARE(writeProtectPayload(false), hex("01"));
    }

    // ---- texts ---------------------------------------------------------------------

    void texts()
    {
        // Every byte is followed by a blank, the last one too. No bytes give an empty text.
        QCOMPARE(spacedHex(hex("0A 1B")), QStringLiteral("0A 1B "));
        QCOMPARE(spacedHex(QByteArray()), QString());
        const QByteArray all = counting(256);
        // All 256 byte values survive the round trip through the spaced text.
        QCOMPARE(bytesOfSpacedHex(spacedHex(all)), std::optional<QByteArray>(all));
        // A half byte makes the whole text fail.
        QVERIFY(!bytesOfSpacedHex(QStringLiteral("0A 1")));

        // The bytes after the first are read little-endian as the result. 12 34 gives 0x3412, and
        // 26 39 F4 CB gives 0xCBF43926.
        QCOMPARE(verifyResultText({0x00, 0x12, 0x34}), QStringLiteral("结果： 0x3412"));
        QCOMPARE(verifyResultText({0x00, 0x26, 0x39, 0xF4, 0xCB}), QStringLiteral("结果： 0xCBF43926"));

        // Pieces are counted between single blanks. A double blank adds an empty piece, so "01
        // 02" counts 3, while blanks alone count none.
        QCOMPARE(pieceCount(QStringLiteral("AB C")), 2);
        QCOMPARE(pieceCount(QStringLiteral("01  02")), 3);
        QCOMPARE(pieceCount(QStringLiteral("  ")), 0);
        QCOMPARE(pieceCount(QString()), 0);
    }

    void hexView_data()
    {
        // Each line is the 8-digit upper-case address of its first byte, two blanks and up to 16
        // bytes. Lines are joined with '\n', and none follows the last.
        QTest::addColumn<uint>("address");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("lines");
        QTest::newRow("nothing") << 0x1000u << QByteArray() << QString();
        QTest::newRow("one byte") << 0xABCDEF01u << hex("0A") << "ABCDEF01  0A";
        QTest::newRow("a short line") << 0x1000u << hex("0A 1B 2C") << "00001000  0A 1B 2C";
        QTest::newRow("one whole line, no break after it")
            << 0x10u << counting(16) << "00000010  03 0A 11 18 1F 26 2D 34 3B 42 49 50 57 5E 65 6C";
        QTest::newRow("a second line with the rest")
            << 0x20u << counting(18)
            << "00000020  03 0A 11 18 1F 26 2D 34 3B 42 49 50 57 5E 65 6C\n00000030  73 7A";
        // Lines step by 16 from the first byte, not from a multiple of 16: 0x1005, then 0x1015.
        QTest::newRow("lines count from the first byte, aligned or not")
            << 0x1005u << counting(17)
            << "00001005  03 0A 11 18 1F 26 2D 34 3B 42 49 50 57 5E 65 6C\n00001015  73";
        // 0xFFFFFFF8 + 16 wraps to 0x00000008 in 32 bits.
        QTest::newRow("addresses wrap past FFFFFFFF")
            << 0xFFFFFFF8u << hex("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10")
            << "FFFFFFF8  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n00000008  10";
    }
    void hexView()
    {
        QFETCH(uint, address);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, lines);
        QCOMPARE(dumpLines(address, bytes), lines);
    }

    // A whole chunk is 32 lines: chunk after chunk gives the lines of the
    // bytes at once.
    void hexViewOfChunks()
    {
        // Three whole chunks and 100 bytes over, so the last dump is of a chunk that is not full.
        const QByteArray data = counting(3 * kChunkSize + 100);
        QStringList parts;
        for (int i = 0; i * kChunkSize < data.size(); ++i)
            parts << dumpLines(0x2000u + quint32(i * kChunkSize), data.mid(i * kChunkSize, kChunkSize));
        // This holds only while a chunk is a whole number of 16-byte lines, so that no line of the
        // full dump spans two chunks.
        QCOMPARE(parts.join(QLatin1Char('\n')), dumpLines(0x2000u, data));
        // (n + 15) / 16 rounds up, so the count includes the last, partial line.
        QCOMPARE(dumpLines(0x2000u, data).count(QLatin1Char('\n')) + 1, (data.size() + 15) / 16);
    }

    void fileFormat_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("format");      // of a read into the file
        QTest::addColumn<int>("writeFormat"); // of the file as a write source
        const int bin = int(FileFormat::Binary);
        const int txt = int(FileFormat::Text);
        const int none = int(FileFormat::Unsupported);
        // For a read, only a last suffix of bin or txt, in any case, gives a format. For a write
        // source, txt alone means text and everything else is binary.
        QTest::newRow("bin") << "/tmp/dump.bin" << bin << bin;
        QTest::newRow("BIN") << "/tmp/dump.BIN" << bin << bin;
        QTest::newRow("Txt") << "dump.Txt" << txt << txt;
        QTest::newRow("no suffix") << "/tmp/dump" << none << bin;
        QTest::newRow("hex") << "/tmp/dump.hex" << none << bin;
        // The suffix is taken from the file name alone, so a folder named a.bin does not count.
        QTest::newRow("bin folder") << "/tmp/a.bin/dump" << none << bin;
        QTest::newRow("txt folder") << "/tmp/a.txt/dump" << none << bin;
        // Only the last suffix matters, so .bin.gz is neither format.
        QTest::newRow("compressed") << "/tmp/dump.bin.gz" << none << bin;
        QTest::newRow("compressed text") << "/tmp/dump.txt.gz" << none << bin;
    }
    void fileFormat()
    {
        QFETCH(QString, path);
        QFETCH(int, format);
        QFETCH(int, writeFormat);
        QCOMPARE(int(formatOf(path)), format);
        QCOMPARE(int(writeSourceFormatOf(path)), writeFormat);
    }

    void textFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // Blanks, tabs, CR and LF all separate pieces, and lower case is accepted.
        QTest::newRow("as the console saves it") << QByteArray("0A 1B FF ") << hex("0A 1B FF") << QString();
        QTest::newRow("lines, tabs, CRLF, lower case")
            << QByteArray("0a 1b\r\n\tff  00\r\n\r\n") << hex("0A 1B FF 00") << QString();
        // A leading UTF-8 byte order mark is skipped.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF" "01 02") << hex("01 02") << QString();
        // An empty file gives no bytes and no error.
        QTest::newRow("empty") << QByteArray() << QByteArray() << QString();
        // Errors name the 1-based line and the offending piece. The bytes are then empty.
        QTest::newRow("single digit on line 2")
            << QByteArray("0A 1B\n2C 3 4D") << QByteArray()
            << QStringLiteral("Flash文件第2行的数据不是两位十六进制数：3");
        QTest::newRow("0x prefix") << QByteArray("0x1F") << QByteArray()
                                   << QStringLiteral("Flash文件第1行的数据不是两位十六进制数：0x1F");
        QTest::newRow("pairs run together") << QByteArray("01\n\nABCD") << QByteArray()
                                            << QStringLiteral("Flash文件第3行的数据不是两位十六进制数：ABCD");
        QTest::newRow("not hex") << QByteArray("01 G2") << QByteArray()
                                 << QStringLiteral("Flash文件第1行的数据不是两位十六进制数：G2");
    }
    void textFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const TextParse t = parseTextFile(content);
        QCOMPARE(t.error, error);
        QCOMPARE(t.bytes, bytes);
    }

    void interruptedMessage()
    {
        // A reason is put in parentheses. The bytes read over the total and the unsaved path
        // follow it.
        QCOMPARE(readInterruptedMessage("/tmp/d.bin", 512, 1300, QStringLiteral("设备无响应")),
                 QStringLiteral("Flash读取中断（设备无响应）：已读512/1300字节，文件/tmp/d.bin未保存"));
        // An empty reason drops the parentheses.
        QCOMPARE(readInterruptedMessage("/tmp/d.bin", 0, 2, QString()),
                 QStringLiteral("Flash读取中断：已读0/2字节，文件/tmp/d.bin未保存"));
    }
};

QTEST_GUILESS_MAIN(TestFlashCodec)
#include "tst_flashcodec.moc"
