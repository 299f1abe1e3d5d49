// test-links: hacore halink
#include "core/calibration.h"

#include <QtTest>

using namespace calib;

namespace {

// 64 distinct values covering both signed and unsigned writing.
QVector<int> sampleValues()
{
    QVector<int> v;
    // Odd indices give -1, -3 … -63 and even ones give 3i+60, from 60 at i = 0 to 246 at i = 62.
    // The negatives exercise signed writing, the values above 127 exercise unsigned writing, and
    // no two values are equal.
    for (int i = 0; i < kTableSize; ++i)
        v << (i % 2 ? -i : 3 * i + 60); // -63 ... 249
    return v;
}

QByteArray bytesOf(const QVector<int> &v)
{
    QByteArray b;
    // Masking with 0xFF turns a negative into its two's-complement byte (-1 → 0xFF, -63 → 0xC1)
    // and leaves 0…255 as they are. This gives the bytes a correct parse must produce from the
    // text of sampleValues().
    for (int x : v)
        b.append(static_cast<char>(static_cast<uchar>(x & 0xFF)));
    return b;
}

// Values written `perLine` to a line, joined with `sep`, lines ended by `eol`.
QByteArray textOf(const QVector<int> &v, int perLine, const QByteArray &sep = " ", const QByteArray &eol = "\n")
{
    QByteArray out;
    for (int i = 0; i < v.size(); ++i) {
        out += QByteArray::number(v[i]);
        // The line end follows every perLine-th value and also the last value, so the text always
        // ends with eol. For 64 values at 8 a line that is eight lines; the "no newline at the
        // end" row relies on this when it chops one byte.
        out += ((i + 1) % perLine == 0 || i + 1 == v.size()) ? eol : sep;
    }
    return out;
}

// Fills 64 bytes with seed, seed+1, … wrapping past 255 through uchar, so tables built from
// different seeds differ in every byte.
QByteArray table(uchar seed)
{
    QByteArray b(kTableSize, '\0');
    for (int i = 0; i < kTableSize; ++i)
        b[i] = char(uchar(seed + i));
    return b;
}

// A failing QVERIFY or QCOMPARE here marks the test failed but returns only from this helper; the
// calling test goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), qint64(content.size()));
}

// Builds a device answer: the result code byte first, then the block, which is the shape
// decodeModelAnswer takes apart.
QVector<uchar> answerOf(const QByteArray &block, uchar result = 0)
{
    QVector<uchar> a{result};
    for (char c : block)
        a << uchar(c);
    return a;
}

} // namespace

// Covers the calibration code end to end: parsing a 64-value text table, listing model files in a
// folder, looking one up by model name, packing and unpacking the four-record model block, and
// checking a device's read-back against the library.
class TestCalibration : public QObject
{
    Q_OBJECT

private slots:
    // Files a technician may have written by hand: all give the same table.
    void acceptedLayouts_data()
    {
        // Every row holds the same 64 values from sampleValues() with only the whitespace and line
        // layout changed, so all of them must parse to one byte table.
        QTest::addColumn<QByteArray>("content");
        const QVector<int> v = sampleValues();
        QTest::newRow("eight lines of eight") << textOf(v, 8);
        QTest::newRow("all on one line") << textOf(v, 64);
        QTest::newRow("one per line") << textOf(v, 1);
        // chopped(1) drops the single final "\n" that textOf always writes.
        QTest::newRow("no newline at the end") << textOf(v, 8).chopped(1);
        QTest::newRow("trailing space on every line") << textOf(v, 8, " ", " \n");
        QTest::newRow("empty last lines") << textOf(v, 8) + "\n\n";
        // Two halves of 32 values, each written as four lines of eight, with a line of spaces
        // alone between them.
        QTest::newRow("blank line in the middle") << textOf(v.mid(0, 32), 8) + "\n   \n" + textOf(v.mid(32), 8);
        QTest::newRow("CR-LF line ends") << textOf(v, 8, " ", "\r\n");
        QTest::newRow("tabs and double spaces") << textOf(v, 8, "\t  ");
        // With "\n " as the line end, every line after the first begins with a blank; the prefix
        // covers the first line.
        QTest::newRow("leading blanks") << "  " + textOf(v, 8, " ", "\n ");
        // The three bytes are the UTF-8 byte-order mark placed before the first value.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + textOf(v, 8);
    }
    void acceptedLayouts()
    {
        QFETCH(QByteArray, content);
        const Table t = parseTable(content, "Mic/X.txt");
        QVERIFY2(t.ok(), qPrintable(t.error));
        // Comparing hex text with spaces makes a failure show which byte differs.
        QCOMPARE(t.values.toHex(' '), bytesOf(sampleValues()).toHex(' '));
    }

    void valueEncoding_data()
    {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<int>("byte");
        // 255 and -1 both give 0xFF, and 128 and -128 both give 0x80, so both byte readings of a
        // value are taken.
        QTest::newRow("255") << QByteArray("255") << 0xFF;
        QTest::newRow("-1") << QByteArray("-1") << 0xFF;
        QTest::newRow("-128") << QByteArray("-128") << 0x80;
        QTest::newRow("128") << QByteArray("128") << 0x80;
        QTest::newRow("0") << QByteArray("0") << 0x00;
        QTest::newRow("plus sign") << QByteArray("+7") << 0x07;
        QTest::newRow("leading zeros") << QByteArray("007") << 0x07;
        QTest::newRow("-0") << QByteArray("-0") << 0x00;
    }
    void valueEncoding()
    {
        QFETCH(QByteArray, piece);
        QFETCH(int, byte);
        // The piece in the middle of an otherwise ordinary file.
        QVector<int> v(kTableSize, 1);
        QByteArray content = textOf(v.mid(0, 20), 8) + piece + "\n" + textOf(v.mid(21), 8);
        const Table t = parseTable(content, "f");
        QVERIFY2(t.ok(), qPrintable(t.error));
        // The unchanged neighbours at 19 and 21 show that the piece fills exactly one slot.
        QCOMPARE(int(uchar(t.values.at(20))), byte);
        QCOMPARE(int(uchar(t.values.at(19))), 1);
        QCOMPARE(int(uchar(t.values.at(21))), 1);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        // Each expected error is written without the "校准文件" prefix; refusals adds that prefix in
        // front, and every error begins with the file name.
        const QVector<int> v = sampleValues();
        const QString f = QStringLiteral("MicCalibrationValue/MA-1.txt");

        QTest::newRow("63 values") << textOf(v.mid(0, 63), 8) << f + "到第8行只有63个校准值，应为64个";
        // Blank lines after the values do not move the reported line; it stays 8, the last line
        // that holds a value.
        QTest::newRow("63 values, blank lines after")
            << textOf(v.mid(0, 63), 8) + "\n\n" << f + "到第8行只有63个校准值，应为64个";
        QTest::newRow("65 values, the extra one on line 9")
            << textOf(v, 8) + "5\n" << f + "第9行：校准值多于64个";
        QTest::newRow("65 values on one line") << textOf(v + QVector<int>{5}, 65) << f + "第1行：校准值多于64个";
        QTest::newRow("empty file") << QByteArray() << f + "没有校准值，应为64个";
        QTest::newRow("only blanks") << QByteArray(" \n\t\r\n") << f + "没有校准值，应为64个";
        QTest::newRow("a word on line 3")
            << textOf(v.mid(0, 16), 8) + "1 2 x 4\n" << f + "第3行：“x”不是整数";
        QTest::newRow("a decimal fraction") << QByteArray("1.5") << f + "第1行：“1.5”不是整数";
        // Hex notation is not an integer to this parser, so the whole token is quoted back.
        QTest::newRow("hex") << QByteArray("0x10") << f + "第1行：“0x10”不是整数";
        // A sign with no digits is refused as a token of its own.
        QTest::newRow("sign alone") << QByteArray("3 - 4") << f + "第1行：“-”不是整数";
        // Commas do not separate values, so "1,2,3" is one token and is refused whole.
        QTest::newRow("comma separated") << QByteArray("1,2,3") << f + "第1行：“1,2,3”不是整数";
        QTest::newRow("256") << textOf(v.mid(0, 8), 8) + "256\n" << f + "第2行：256超出-128～255";
        QTest::newRow("-129") << QByteArray("\n\n-129") << f + "第3行：-129超出-128～255";
        // Neither 300 nor x would survive as a byte; the first fault on the line is named.
        QTest::newRow("the line 300 -2 x") << textOf(v.mid(0, 8), 8) + "300 -2 x\n" << f + "第2行：300超出-128～255";
        // -2 is in range, so the fault named is the word that follows it.
        QTest::newRow("the line -2 x") << textOf(v.mid(0, 8), 8) + "-2 x\n" << f + "第2行：“x”不是整数";
        // A number too big for 64 bits is still reported as out of range, not as a non-integer.
        QTest::newRow("does not fit 64 bits") << QByteArray("99999999999999999999999")
                                              << f + "第1行：99999999999999999999999超出-128～255";
        // Line numbers count blank lines and CR-LF lines like any other.
        QTest::newRow("line count with CR-LF and blank lines")
            << QByteArray("1 2\r\n\r\n3 y\r\n") << f + "第3行：“y”不是整数";
    }
    void refusals()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        const Table t = parseTable(content, QStringLiteral("MicCalibrationValue/MA-1.txt"));
        QVERIFY(!t.ok());
        QCOMPARE(t.error, QStringLiteral("校准文件") + error);
        // A refused parse never leaves a full 64-byte table behind that could be mistaken for a
        // good one.
        QVERIFY(t.values.isEmpty() || t.values.size() != kTableSize);
    }

    void listing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray good = textOf(sampleValues(), 8);
        // Of these names only lower-case .txt files count: notes.md and c3.TXT are left out, and
        // M1.rev.txt gives the model M1.
        for (const char *name : {"B2.txt", "a1.txt", "notes.md", "M1.rev.txt", "c3.TXT"})
            writeFile(dir.filePath(name), good);
        QVERIFY(QDir(dir.path()).mkdir("d0.txt")); // a folder is not a model

        // a1 comes before B2, so the order ignores case. The folder d0.txt is not a model. A
        // missing folder and an empty path both give an empty list.
        QCOMPARE(listModels(dir.path()), (QStringList{"a1", "B2", "M1"}));
        QCOMPARE(listModels(dir.filePath("absent")), QStringList());
        QCOMPARE(listModels(QString()), QStringList());
    }

    void lookupStaysInTheListing_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("listed");
        QTest::newRow("listed") << "a1" << true;
        QTest::newRow("listed, from a dotted file name") << "M1" << true;
        QTest::newRow("other case") << "A1" << false;
        QTest::newRow("parent folder") << "../a1" << false;
        QTest::newRow("absolute path") << "/etc/passwd" << false;
        QTest::newRow("sub folder") << "x/a1" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("full file name") << "a1.txt" << false;
    }
    void lookupStaysInTheListing()
    {
        QFETCH(QString, model);
        QFETCH(bool, listed);
        const QStringList models{"a1", "B2", "M1"};
        // A path comes back only when the model matches a listed name exactly, case included;
        // anything with a slash, dots, an extension or no text gives an empty path.
        const QString path = tableFilePath("/lib/Mic", models, model);
        QCOMPARE(path, listed ? "/lib/Mic/" + model + ".txt" : QString());
        const Table t = calib::loadModelTable("/lib/Mic", models, model);
        // Every unlisted model gets the same error, naming the model; the listed rows check only
        // the path.
        if (!listed) {
            QCOMPARE(t.error, QStringLiteral("器件型号%1没有校准文件").arg(model));
        }
    }

    void loadModelTable_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        const QByteArray good = textOf(sampleValues(), 8);
        QTest::newRow("good") << "MA-410" << good << QString();
        // Sixteen bytes is the longest name accepted. The 17-byte row is refused with an error
        // naming the folder and file as "lib/<model>.txt".
        QTest::newRow("16 bytes") << "ABCDEFGHIJKLMNOP" << good << QString();
        QTest::newRow("17 bytes")
            << "ABCDEFGHIJKLMNOPQ" << good << "校准文件lib/ABCDEFGHIJKLMNOPQ.txt：型号名超过16字节";
        // 3 + 3 + 3 + 5 = 14 bytes fit; seven characters of three bytes (21) do not.
        QTest::newRow("multibyte, fits") << QString::fromUtf8("麦克风12345") << good << QString();
        // Seven characters of three UTF-8 bytes each make 21 bytes, past the 16-byte limit.
        QTest::newRow("multibyte, too long")
            << QString::fromUtf8("麦克风型号甲乙") << good
            << QString::fromUtf8("校准文件lib/麦克风型号甲乙.txt：型号名超过16字节");
        // A listed model whose contents are bad reports the parse error, prefixed with
        // "lib/MA-1.txt".
        QTest::newRow("bad contents") << "MA-1" << QByteArray("1 2 3") << "校准文件lib/MA-1.txt到第1行只有3个校准值，应为64个";
    }
    void loadModelTable()
    {
        QFETCH(QString, model);
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString folder = tmp.filePath("lib");
        QVERIFY(QDir().mkpath(folder));
        // Each row writes one file into a fresh folder, so the listing holds exactly that model.
        writeFile(folder + "/" + model + ".txt", content);
        const QStringList models = listModels(folder);
        QCOMPARE(models, QStringList{model});
        const Table t = calib::loadModelTable(folder, models, model);
        QCOMPARE(t.error, error);
        if (error.isEmpty())
            QCOMPARE(t.values, bytesOf(sampleValues()));
    }

    void missingFile()
    {
        QTemporaryDir tmp;
        const Table t = readTableFile(tmp.filePath("X9.txt"));
        QVERIFY(!t.ok());
        // The error names the file by its folder's name and file name, not by the full temporary
        // path.
        QCOMPARE(t.error, QStringLiteral("校准文件%1/X9.txt不存在").arg(QDir(tmp.path()).dirName()));
    }

    void modelBlockLayout()
    {
        // Each record is a 16-byte zero-padded name followed by its 64-byte table. Four records
        // give 4 × 80 = 320 bytes, at offsets 0, 80, 160 and 240.
        const Records r{{{"MA-410", table(0)}, {"ABCDEFGHIJKLMNOP", table(0x40)}, {QString::fromUtf8("受话器"), table(0x80)}, {"R", table(0xC0)}}};
        const Block b = buildModelBlock(r);
        QVERIFY2(b.ok(), qPrintable(b.error));
        QCOMPARE(b.bytes.size(), kModelBlockSize);
        QCOMPARE(b.bytes.mid(0, 16), QByteArray("MA-410") + QByteArray(10, '\0'));
        QCOMPARE(b.bytes.mid(16, 64), table(0));
        QCOMPARE(b.bytes.mid(80, 16), QByteArray("ABCDEFGHIJKLMNOP"));
        QCOMPARE(b.bytes.mid(96, 64), table(0x40));
        // "受话器" is 3 characters × 3 bytes = 9 bytes, padded with 7 zeros to fill its 16.
        QCOMPARE(b.bytes.mid(160, 16), QString::fromUtf8("受话器").toUtf8() + QByteArray(7, '\0'));
        QCOMPARE(b.bytes.mid(176, 64), table(0x80));
        QCOMPARE(b.bytes.mid(240, 16), QByteArray("R") + QByteArray(15, '\0'));
        QCOMPARE(b.bytes.mid(256, 64), table(0xC0));

        // The read answer carries the same block after the result code.
        QCOMPARE(decodeModelAnswer(answerOf(b.bytes)), std::optional<Records>(r));
        // decodeModelBlock takes the bare block; decodeModelAnswer takes the same block after one
        // result byte.
        QCOMPARE(decodeModelBlock(b.bytes), std::optional<Records>(r));
        // Bytes after the block are ignored.
        QCOMPARE(decodeModelAnswer(answerOf(b.bytes + "tail")), std::optional<Records>(r));
    }

    void modelBlockRefusals_data()
    {
        QTest::addColumn<int>("component");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("tableSize");
        QTest::addColumn<QString>("error");
        // Each row replaces the record at `component` with a bad name or a table of the wrong
        // size, and expects that record's own message.
        QTest::newRow("empty model") << 2 << "" << 64 << "器件型号不得为空";
        QTest::newRow("17-byte model") << 1 << "ABCDEFGHIJKLMNOPQ" << 64 << "器件型号ABCDEFGHIJKLMNOPQ超过16字节";
        QTest::newRow("63 values") << 3 << "R1" << 63 << "器件型号R1的校准值有63个，应为64个";
        QTest::newRow("65 values") << 0 << "M1" << 65 << "器件型号M1的校准值有65个，应为64个";
        QTest::newRow("no table") << 0 << "M1" << 0 << "器件型号M1的校准值有0个，应为64个";
    }
    void modelBlockRefusals()
    {
        QFETCH(int, component);
        QFETCH(QString, model);
        QFETCH(int, tableSize);
        QFETCH(QString, error);
        Records r{{{"A", table(1)}, {"B", table(2)}, {"C", table(3)}, {"D", table(4)}}};
        // The other three records stay valid, so the error can only come from the replaced one.
        r[component] = {model, QByteArray(tableSize, '\x11')};
        const Block b = buildModelBlock(r);
        QCOMPARE(b.error, error);
        // A refused block never has the full block size.
        QVERIFY(b.bytes.size() != kModelBlockSize);
    }

    void modelAnswerFields()
    {
        QByteArray block(kModelBlockSize, '\0');
        // The name field is read only up to its first zero byte, which gives "AB".
        block.replace(0, 5, QByteArray("AB\0CD", 5)); // the name ends at its first zero
        block.replace(80, 16, QByteArray(16, 'Z'));   // no terminator in a full field
        const auto r = decodeModelBlock(block);
        QVERIFY(r);
        QCOMPARE((*r)[LeftMic].model, QStringLiteral("AB"));
        QCOMPARE((*r)[RightMic].model, QString(16, 'Z'));
        // An all-zero name field reads as an empty name, and its table as 64 zeros.
        QCOMPARE((*r)[LeftReceiver].model, QString());
        QCOMPARE((*r)[RightMic].table, QByteArray(64, '\0'));

        // One byte short of the block: refused.
        QVERIFY(!decodeModelAnswer(answerOf(block.left(kModelBlockSize - 1))));
        // A result byte alone, or no bytes at all, is refused like a block that is one byte short.
        QVERIFY(!decodeModelAnswer(QVector<uchar>{0}));
        QVERIFY(!decodeModelAnswer(QVector<uchar>()));
        QVERIFY(!decodeModelBlock(block.left(kModelBlockSize - 1)));
    }

    // Device: left mic listed, right mic listed, left receiver not in the
    // library, right receiver listed. `differ` marks which listed ones the
    // library disagrees with.
    void readBackCheck_data()
    {
        QTest::addColumn<bool>("leftMicDiffers");
        QTest::addColumn<bool>("rightMicDiffers");
        QTest::addColumn<bool>("rightReceiverDiffers");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("all agree") << false << false << false << QStringList();
        QTest::newRow("left microphone") << true << false << false << QStringList{"左麦克风校验值有误!"};
        QTest::newRow("left microphone and right receiver")
            << true << false << true << QStringList{"左麦克风校验值有误!", "右受话器校验值有误!"};
        QTest::newRow("both microphones and right receiver")
            << true << true << true << QStringList{"左麦克风校验值有误!", "右麦克风校验值有误!", "右受话器校验值有误!"};
    }
    void readBackCheck()
    {
        QFETCH(bool, leftMicDiffers);
        QFETCH(bool, rightMicDiffers);
        QFETCH(bool, rightReceiverDiffers);
        QFETCH(QStringList, messages);

        const QStringList mics{"MA-410", "MA-520", "MB-630"};
        const QStringList receivers{"RA-210", "RB-420"};
        // index is the model's position in its kind's list: MB-630 is mics[2], MA-410 is mics[0],
        // RA-210 is receivers[0], and RX-999 is unlisted, so its index is -1.
        const Records device{{{"MB-630", table(1)}, {"MA-410", table(2)}, {"RX-999", table(3)}, {"RA-210", table(4)}}};
        QMap<QString, QByteArray> library{{"MB-630", table(1)}, {"MA-410", table(2)}, {"RA-210", table(4)}};
        // One byte off is enough to differ.
        if (leftMicDiffers)
            library["MB-630"][63] = char(library["MB-630"][63] ^ 1);
        // Flipping the top bit of the first byte is enough to differ.
        if (rightMicDiffers)
            library["MA-410"][0] = char(library["MA-410"][0] ^ 0x80);
        // A table one byte short also counts as differing, although its first 63 bytes agree.
        if (rightReceiverDiffers)
            library["RA-210"].chop(1);

        QStringList asked;
        // Every lookup is recorded, so the test can show the unlisted RX-999 is never loaded.
        const auto checks = checkReadBack(device, mics, receivers, [&](Component c, const QString &model) {
            asked << folderName(c) + "/" + model;
            Table t;
            t.values = library.value(model);
            return t;
        });
        QCOMPARE(checks[LeftMic].index, 2);
        QCOMPARE(checks[RightMic].index, 0);
        QCOMPARE(checks[LeftReceiver].index, -1);
        QCOMPARE(checks[RightReceiver].index, 0);
        QVERIFY(!checks[LeftReceiver].mismatch); // not in the library: not compared
        QCOMPARE(asked, (QStringList{"MicCalibrationValue/MB-630", "MicCalibrationValue/MA-410",
                                     "ReceiverCalibrationValue/RA-210"}));
        // Messages come out in component order: left mic, right mic, left receiver, right
        // receiver.
        QCOMPARE(mismatchMessages(checks), messages);
    }

    // A microphone model is looked up among microphones only, and a library
    // file that cannot be read counts as a mismatch.
    void readBackCheckKindsAndBrokenFiles()
    {
        // The left mic holds a receiver name and the left receiver a mic name; each is looked up
        // only in its own kind's list, so both give index -1.
        const Records device{{{"RA-210", table(1)}, {"MA-410", table(2)}, {"MA-410", table(3)}, {"RA-210", table(4)}}};
        const auto checks = checkReadBack(device, {"MA-410"}, {"RA-210"}, [](Component c, const QString &) {
            Table t;
            // A table carrying an error is treated as a mismatch. The right mic's loader returns
            // table(2), which matches the device, so that one passes.
            if (c == RightReceiver)
                t.error = "unreadable";
            else
                t.values = table(c == RightMic ? 2 : 9);
            return t;
        });
        QCOMPARE(checks[LeftMic].index, -1);
        QCOMPARE(checks[RightMic].index, 0);
        QVERIFY(!checks[RightMic].mismatch);
        QCOMPARE(checks[LeftReceiver].index, -1);
        QCOMPARE(checks[RightReceiver].index, 0);
        QVERIFY(checks[RightReceiver].mismatch);
        QCOMPARE(mismatchMessages(checks), QStringList{"右受话器校验值有误!"});
    }

    void folders()
    {
        // Both microphones share one folder and both receivers another; with no base given, the
        // folder sits in the application directory.
        QCOMPARE(folderPath(LeftMic, "/app"), QStringLiteral("/app/MicCalibrationValue"));
        QCOMPARE(folderPath(RightMic, "/app"), QStringLiteral("/app/MicCalibrationValue"));
        QCOMPARE(folderPath(LeftReceiver, "/app"), QStringLiteral("/app/ReceiverCalibrationValue"));
        QCOMPARE(folderPath(RightReceiver), QCoreApplication::applicationDirPath() + "/ReceiverCalibrationValue");
    }

    // The library shipped beside the program: every file must be usable as is.
    void shippedLibrary_data()
    {
        QTest::addColumn<int>("component");
        QTest::newRow("microphones") << int(LeftMic);
        QTest::newRow("receivers") << int(LeftReceiver);
    }
    void shippedLibrary()
    {
        QFETCH(int, component);
        const QString folder = folderPath(Component(component));
        const QStringList models = listModels(folder);
        // At least three models per folder must be shipped.
        QVERIFY2(models.size() >= 3, qPrintable(folder));
        // Every .txt file is a model (no two files share a base name).
        QCOMPARE(QDir(folder).entryList({"*.txt"}, QDir::Files).size(), models.size());
        // removeDuplicates returns how many entries it dropped, so 0 means no model is listed
        // twice.
        QCOMPARE(QStringList(models).removeDuplicates(), 0);
        for (const QString &m : models) {
            const Table t = calib::loadModelTable(folder, models, m);
            QVERIFY2(t.ok(), qPrintable(t.error));
            QCOMPARE(t.values.size(), kTableSize);
        }
    }

    void shippedLibraryBuildsABlock()
    {
        const QStringList mics = listModels(folderPath(LeftMic));
        const QStringList receivers = listModels(folderPath(LeftReceiver));
        QVERIFY(!mics.isEmpty() && !receivers.isEmpty());
        Records r;
        // c % models.size() gives each component a different model when its kind has enough of
        // them and wraps otherwise. With three models, LeftReceiver (2) takes models[2].
        for (const Component c : kComponents) {
            const QStringList &models = isMicrophone(c) ? mics : receivers;
            const QString model = models.at(c % models.size());
            r[c] = {model, calib::loadModelTable(folderPath(c), models, model).values};
        }
        const Block b = buildModelBlock(r);
        QVERIFY2(b.ok(), qPrintable(b.error));
        // The block built from shipped tables must decode back to the same four records.
        QCOMPARE(decodeModelBlock(b.bytes), std::optional<Records>(r));
    }
};

// This runs under QCoreApplication without a GUI; folderPath's default base is that application's
// directory.
QTEST_GUILESS_MAIN(TestCalibration)
#include "tst_calibration.moc"
