/*
 * Tests the reading of the channel range files: the per-count WDRC band edge files, the single EQ
 * band file, the labels built from WDRC edges, the user messages for each failure, and the paths
 * the files are looked for at. Files under test are written into a fresh temporary folder with a
 * JsonFile subfolder before each test function, and each reader is called with that folder as its
 * base. Two tests instead read the files installed beside the test program, found by the default
 * path. The reader returns a RangeFile with an error, a flag for whether the expected array was
 * found, and the array's texts.
 */
#include "core/alg_limits.h"
#include "core/channelrange.h"

#include <QtTest>

#include <memory>

using namespace algo;

// The two enums are declared as metatypes so messages_data can use them directly as column types.
Q_DECLARE_METATYPE(algo::RangeFileError)
Q_DECLARE_METATYPE(algo::RangeFileUse)

namespace {

// Band edges and EQ labels are frequencies in Hz written as whole numbers.
QVector<int> frequencies(const QStringList &texts, bool *ok)
{
    // Returns every text as an integer and reports through ok whether all parsed; an empty list
    // gives an empty vector with ok true.
    QVector<int> out;
    *ok = true;
    for (const QString &t : texts) {
        bool good = false;
        // toInt returns 0 on failure and the 0 is still appended, so positions in the result line
        // up with the texts.
        const int f = t.toInt(&good);
        *ok = *ok && good;
        out << f;
    }
    return out;
}

// True for empty and single-element vectors; any equal neighbours count as not increasing, so 125,
// 125 fails.
bool strictlyIncreasing(const QVector<int> &v)
{
    for (int i = 1; i < v.size(); ++i) {
        if (v[i] <= v[i - 1])
            return false;
    }
    return true;
}

} // namespace

// Each test function sees its own empty temporary folder, because init runs again before each one.
class TestChannelRangeFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void shippedWdrcFiles_data();
    void shippedWdrcFiles();
    void shippedEqFile();
    void readErrors_data();
    void readErrors();
    void contents_data();
    void contents();
    void eqBandLimit_data();
    void eqBandLimit();
    void labels_data();
    void labels();
    void messages_data();
    void messages();
    void paths();
    void directoryCannotBeOpened();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    // Held by pointer so init can replace it; reset destroys the previous folder, which
    // QTemporaryDir removes with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Creates the JsonFile subfolder that every reader appends to its base path.
void TestChannelRangeFiles::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("JsonFile")));
}

// Returns the written file's path, or an empty string if the file could not be opened or not every
// byte was written, which callers check with isEmpty.
QString TestChannelRangeFiles::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->path() + QStringLiteral("/JsonFile/") + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// One row for each channel count listed in kWdrcChannelCounts, named after the count.
void TestChannelRangeFiles::shippedWdrcFiles_data()
{
    QTest::addColumn<int>("n");
    for (int n : kWdrcChannelCounts)
        QTest::addRow("%d channels", n) << n;
}

// Reads the installed WDRC file for n channels and expects n + 1 numeric, strictly increasing
// edges, starting between 50 and 250 Hz and ending between 6000 and 10000 Hz.
void TestChannelRangeFiles::shippedWdrcFiles()
{
    QFETCH(int, n);
    // The files installed beside the program, found the way the panel finds them.
    const RangeFile r = readWdrcChannelRange(n);
    // On failure the message names the path looked at, so a missing installed file is easy to
    // find.
    QVERIFY2(r.ok(), qPrintable(wdrcChannelRangePath(n)));
    QVERIFY(r.hasArray);
    QCOMPARE(r.texts.size(), n + 1);
    bool numeric = false;
    const QVector<int> edges = frequencies(r.texts, &numeric);
    QVERIFY2(numeric, qPrintable(r.texts.join(QLatin1Char(' '))));
    QVERIFY2(strictlyIncreasing(edges), qPrintable(r.texts.join(QLatin1Char(' '))));
    QVERIFY(edges.first() >= 50 && edges.first() <= 250);
    QVERIFY(edges.last() >= 6000 && edges.last() <= 10000);
    const QStringList labels = wdrcChannelLabels(r.texts, n);
    // Each label joins two neighbouring edges with a dash: the first uses edges 0 and 1, the last
    // edges n - 1 and n.
    QCOMPARE(labels.first(), r.texts[0] + QLatin1Char('-') + r.texts[1]);
    QCOMPARE(labels.last(), r.texts[n - 1] + QLatin1Char('-') + r.texts[n]);
}

// The installed EQ file must hold exactly kMaxEqBands numeric, strictly increasing bands within 50
// to 10000 Hz.
void TestChannelRangeFiles::shippedEqFile()
{
    const RangeFile r = readEqChannelRange();
    QVERIFY2(r.ok(), qPrintable(eqChannelRangePath()));
    QVERIFY(r.hasArray);
    QCOMPARE(r.texts.size(), kMaxEqBands);
    bool numeric = false;
    const QVector<int> bands = frequencies(r.texts, &numeric);
    QVERIFY(numeric);
    QVERIFY(strictlyIncreasing(bands));
    QVERIFY(bands.first() >= 50 && bands.last() <= 10000);
}

// Each row makes one kind of unreadable WDRC file for 8 channels and names the error it must give.
void TestChannelRangeFiles::readErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // null: do not create
    QTest::addColumn<int>("error");
    // A null QByteArray means no file is written, so the reader finds nothing.
    QTest::newRow("missing") << "ChannelRange_8.json" << QByteArray() << int(RangeFileError::Missing);
    // QByteArray("") is empty but not null, so an empty file is created and must give Empty, not
    // Missing.
    QTest::newRow("empty") << "ChannelRange_8.json" << QByteArray("") << int(RangeFileError::Empty);
    QTest::newRow("not JSON") << "ChannelRange_8.json" << QByteArray("{\"WDRC Channel Range\": [")
                              << int(RangeFileError::Malformed);
    // Four NUL bytes are not an empty file, yet hold no JSON, so they give Malformed.
    QTest::newRow("only NUL bytes") << "ChannelRange_8.json" << QByteArray(4, '\0') << int(RangeFileError::Malformed);
    // Valid JSON that is not an object is also Malformed.
    QTest::newRow("bare number") << "ChannelRange_8.json" << QByteArray("42") << int(RangeFileError::Malformed);
}

// On every read error the result holds no array and no texts.
void TestChannelRangeFiles::readErrors()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    if (!bytes.isNull())
        QVERIFY(!writeFile(name, bytes).isEmpty());
    // The file is named ChannelRange_8.json to match the count passed here.
    const RangeFile r = readWdrcChannelRange(8, m_dir->path());
    QCOMPARE(int(r.error), error);
    QVERIFY(!r.hasArray);
    QVERIFY(r.texts.isEmpty());
}

// Each row is a readable file, so the error is always None; what varies is whether the WDRC key
// held an array and what texts it gave.
void TestChannelRangeFiles::contents_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasArray");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("plain") << QByteArray(R"({"WDRC Channel Range": ["125", "1000", "8000"]})") << true
                           << QStringList{"125", "1000", "8000"};
    // Reading stops at the first NUL byte, so the trailing text after it is never parsed.
    QTest::newRow("stops at first NUL")
        << QByteArray(R"({"WDRC Channel Range": ["1", "2"]})").append('\0').append("garbage") << true
        << QStringList{"1", "2"};
    // Elements that are not strings are kept as empty texts, so positions stay aligned: 2 and null
    // both become empty.
    QTest::newRow("non-string element gives empty text")
        << QByteArray(R"({"WDRC Channel Range": ["1", 2, null, "4"]})") << true
        << QStringList{"1", "", "", "4"};
    QTest::newRow("UTF-8 text") << QByteArray(R"({"WDRC Channel Range": ["低", "高"]})") << true
                                << QStringList{QString::fromUtf8("低"), QString::fromUtf8("高")};
    // Only the WDRC key is read; other keys of any type are ignored.
    QTest::newRow("other keys ignored")
        << QByteArray(R"({"x": 1, "WDRC Channel Range": ["5"], "y": []})") << true << QStringList{"5"};
    // A missing key, a string in place of the array, or a top-level array are not errors but leave
    // hasArray false.
    QTest::newRow("key missing") << QByteArray(R"({"EQ Channel Range": ["1"]})") << false << QStringList{};
    QTest::newRow("not an array") << QByteArray(R"({"WDRC Channel Range": "125-8000"})") << false
                                  << QStringList{};
    QTest::newRow("top level array") << QByteArray(R"(["125", "8000"])") << false << QStringList{};
    // An empty array is still an array: hasArray true with no texts.
    QTest::newRow("empty array") << QByteArray(R"({"WDRC Channel Range": []})") << true << QStringList{};
}

void TestChannelRangeFiles::contents()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasArray);
    QFETCH(QStringList, texts);
    // All rows use the four-channel file name, so a count of 4 is passed to the reader.
    QVERIFY(!writeFile(QStringLiteral("ChannelRange_4.json"), bytes).isEmpty());
    const RangeFile r = readWdrcChannelRange(4, m_dir->path());
    QCOMPARE(int(r.error), int(RangeFileError::None));
    QCOMPARE(r.hasArray, hasArray);
    QCOMPARE(r.texts, texts);
}

// The EQ file may hold up to 64 bands; 65 is refused, and 1 is enough.
void TestChannelRangeFiles::eqBandLimit_data()
{
    QTest::addColumn<int>("bands");
    QTest::addColumn<int>("error");
    QTest::newRow("64 bands") << 64 << int(RangeFileError::None);
    QTest::newRow("65 bands") << 65 << int(RangeFileError::TooManyBands);
    QTest::newRow("1 band") << 1 << int(RangeFileError::None);
}

void TestChannelRangeFiles::eqBandLimit()
{
    QFETCH(int, bands);
    QFETCH(int, error);
    QStringList items;
    // Bands are written as the texts 100, 200 and so on, i times 100 for the i-th band.
    for (int i = 1; i <= bands; ++i)
        items << QStringLiteral("\"%1\"").arg(i * 100);
    const QByteArray json = "{\"EQ Channel Range\": [" + items.join(QLatin1Char(',')).toUtf8() + "]}";
    QVERIFY(!writeFile(QStringLiteral("EQChannelRange.json"), json).isEmpty());
    const RangeFile r = readEqChannelRange(m_dir->path());
    QCOMPARE(int(r.error), error);
    // A refused file keeps none of its texts, so the expected size is 0 when the read failed.
    QCOMPARE(r.texts.size(), r.ok() ? bands : 0);
    // The WDRC files have no such limit.
    QVERIFY(!writeFile(QStringLiteral("ChannelRange_4.json"),
                       QByteArray(json).replace("EQ Channel Range", "WDRC Channel Range")).isEmpty());
    // The same array under the WDRC key is read in full, 65 texts included.
    QCOMPARE(readWdrcChannelRange(4, m_dir->path()).texts.size(), bands);
}

// Labels are built for n channels from whatever edges are present; a missing edge reads as empty
// text.
void TestChannelRangeFiles::labels_data()
{
    QTest::addColumn<QStringList>("edges");
    QTest::addColumn<int>("n");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("n + 1 edges") << QStringList{"125", "500", "2000"} << 2 << QStringList{"125-500", "500-2000"};
    // With n = 3 and two edges, channel 2 lacks its upper edge and channel 3 both, giving 500- and
    // a lone dash.
    QTest::newRow("edges missing at the end")
        << QStringList{"125", "500"} << 3 << QStringList{"125-500", "500-", "-"};
    QTest::newRow("non-string edge read as empty") << QStringList{"125", "", "2000"} << 2
                                                   << QStringList{"125-", "-2000"};
    // No edges at all still gives one label per channel, each a lone dash.
    QTest::newRow("no edges") << QStringList{} << 1 << QStringList{"-"};
}

// wdrcChannelLabels is pure, so no file is written here.
void TestChannelRangeFiles::labels()
{
    QFETCH(QStringList, edges);
    QFETCH(int, n);
    QFETCH(QStringList, expected);
    QCOMPARE(wdrcChannelLabels(edges, n), expected);
}

// Each row pairs a use of the file with an error and the exact message shown; the WDRC uses differ
// in some wording, and the EQ file gives one message for both malformed and too many bands.
void TestChannelRangeFiles::messages_data()
{
    QTest::addColumn<RangeFileUse>("use");
    QTest::addColumn<RangeFileError>("error");
    QTest::addColumn<QString>("text");
    using U = RangeFileUse;
    using E = RangeFileError;
    QTest::newRow("build missing") << U::WdrcBuild << E::Missing << QStringLiteral("WDRC频段数据文件不存在");
    QTest::newRow("build empty") << U::WdrcBuild << E::Empty << QStringLiteral("WDRC频段数据文件为空");
    QTest::newRow("build open") << U::WdrcBuild << E::CannotOpen << QStringLiteral("WDRC频段数据文件无法打开");
    QTest::newRow("build parse") << U::WdrcBuild << E::Malformed << QStringLiteral("WDRC频段配置文件错误！");
    QTest::newRow("count missing") << U::WdrcCount << E::Missing << QStringLiteral("WDRC频段文件不存在");
    QTest::newRow("count empty") << U::WdrcCount << E::Empty << QStringLiteral("WDRC频段文件为空");
    QTest::newRow("count open") << U::WdrcCount << E::CannotOpen << QStringLiteral("文件无法打开");
    QTest::newRow("count parse") << U::WdrcCount << E::Malformed << QStringLiteral("WDRC频段配置文件错误！");
    QTest::newRow("eq missing") << U::Eq << E::Missing << QStringLiteral("EQ频点数据文件不存在");
    QTest::newRow("eq empty") << U::Eq << E::Empty << QStringLiteral("EQ频点数据文件为空");
    QTest::newRow("eq open") << U::Eq << E::CannotOpen << QStringLiteral("EQ频点数据文件无法打开");
    QTest::newRow("eq parse") << U::Eq << E::Malformed << QStringLiteral("EQ频点数据文件错误");
    QTest::newRow("eq too many") << U::Eq << E::TooManyBands << QStringLiteral("EQ频点数据文件错误");
    // No error gives a null string, so callers can tell there is nothing to show.
    QTest::newRow("no error") << U::Eq << E::None << QString();
}

void TestChannelRangeFiles::messages()
{
    QFETCH(RangeFileUse, use);
    QFETCH(RangeFileError, error);
    QFETCH(QString, text);
    QCOMPARE(rangeFileMessage(use, error), text);
}

// The WDRC path appends the count to the file name, and without a base both readers look in the
// program's own folder.
void TestChannelRangeFiles::paths()
{
    QCOMPARE(wdrcChannelRangePath(24, QStringLiteral("/opt/x")), QStringLiteral("/opt/x/JsonFile/ChannelRange_24.json"));
    QCOMPARE(eqChannelRangePath(QStringLiteral("/opt/x")), QStringLiteral("/opt/x/JsonFile/EQChannelRange.json"));
    QCOMPARE(wdrcChannelRangePath(4),
             QCoreApplication::applicationDirPath() + QStringLiteral("/JsonFile/ChannelRange_4.json"));
}

// A folder at the EQ file's path exists, so the error is CannotOpen rather than Missing.
void TestChannelRangeFiles::directoryCannotBeOpened()
{
    // A path that exists but cannot be read as a file.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("JsonFile/EQChannelRange.json")));
    QCOMPARE(int(readEqChannelRange(m_dir->path()).error), int(RangeFileError::CannotOpen));
}

// QTEST_GUILESS_MAIN uses a QCoreApplication, which is enough because no widgets are created.
QTEST_GUILESS_MAIN(TestChannelRangeFiles)
#include "tst_channelrangefiles.moc"
