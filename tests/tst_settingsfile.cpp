// The settings file: its reader and writer, and the window that mirrors its
// fields into it on close and takes them back when built.

#include "panels/settings_file.h"
#include "support/windowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every key of the file, the widget it mirrors (empty for the remembered
// directories, which no widget shows), and a value a technician could have
// typed or picked that differs from the built one.
struct Key
{
    // Top-level object of the file that holds the key; the tests read a value back as
    // value(group).toObject().value(key), so each group becomes one nested JSON object.
    const char *group;
    const char *key;
    // Object name that guitest::child looks up; an empty string marks the remembered directories,
    // and the loops skip them by testing *k.widget.
    const char *widget;
    // Its JSON type also tells shown() how to read a combo box: a string is compared with
    // currentText, a number with currentIndex.
    QJsonValue value;
};

// build passes both paths as one colon-joined list; the table's SerialName holds the entry for B,
// and build waits until that entry is listed.
const char kPortA[] = "/tmp/settings-port-a";
const char kPortB[] = "/tmp/settings-port-b";

// Thirty-nine keys in nine groups: FlashData, PureToneData, PassWordData, WDRCData, NRNLIData,
// fileDialogDirData, audiogram, serialPortData and otaModelFilePath, which is why a saved file
// must have exactly 9 top-level keys.
QVector<Key> allKeys()
{
    return {
        {"FlashData", "ReadAdd", "FlashReadAddressLE", "00 00 10 00"},
        {"FlashData", "ReadLen", "FlashReadLenthLE", "1300"},
        {"FlashData", "WriteAdd", "FlashFromAddressLE", "00 01 00 00"},
        {"FlashData", "WriteLen", "FlashFromLenthLE", "256"},
        {"FlashData", "EraseAdd", "FlashEraseAddressLE", "00 02 00 00"},
        {"FlashData", "EraseType", "FlashEraseCombox", 1},
        {"FlashData", "CheckAdd", "FlashVerifyAddressLE", "00 03 00 00"},
        {"FlashData", "CheckLen", "FlashVerifyLenthLE", "4096"},
        {"FlashData", "BackSrceAdd", "FLashCopySrcAddressLE", "00 04 00 00"},
        {"FlashData", "BackDesAdd", "FlashCopyDestAddrLE", "00 05 00 00"},
        {"FlashData", "BackLen", "FlashCopyLenthLE", "512"},
        {"PureToneData", "SPL", "soundPresLE", "75"},
        {"PureToneData", "Frequency", "soundFrequencyLE", "1500"},
        {"PureToneData", "Cycle", "soundCycleLE", "800"},
        {"PureToneData", "Sound", "soundContinueLE", "300"},
        {"PureToneData", "SoundNum", "soundNumsLE", "12"},
        {"PassWordData", "InitPerm", "InitPasswordLevelCombox", 1},
        {"PassWordData", "InputPerm", "getPermLevelCombox", 1},
        {"PassWordData", "ModifyPerm", "changePaswdLevelCombox", 1},
        {"PassWordData", "ClearPerm", "clearPaswdLevelCombox", 1},
        {"WDRCData", "AT", "WDRCATLineEdit", "25"},
        {"WDRCData", "RT", "WDRCRTLineEdit", "300"},
        {"WDRCData", "ChannelCount", "WDRCChannelCounBox", "8"},
        {"NRNLIData", "LeftValue", "NRNLICalibrationLeftLineEdit", "-12"},
        {"NRNLIData", "RightValue", "NRNLICalibrationRightLineEdit", "7"},
        {"fileDialogDirData", "FlashReadDir", "", "/srv/flash-dumps"},
        {"fileDialogDirData", "FlashWriteDir", "", "/srv/flash-images"},
        {"fileDialogDirData", "OtaModelDir", "", "/srv/parameter-files"},
        {"audiogram", "clientDir", "", "/srv/clients"},
        {"serialPortData", "SerialName", "SerialNameBox", guitest::portEntry(kPortB)},
        {"serialPortData", "SerialFre", "FreLabel", "256000"},
        {"otaModelFilePath", "firmwareFilePath", "firmwareUpdataFilePathlineEdit", "/srv/fw/app.bin"},
        {"otaModelFilePath", "cfgFilePath", "configFilePathEdit", "/srv/cfg/left.bin"},
        {"otaModelFilePath", "alg1FilePath", "AlgArgUpdataFilePathlineEdit_1", "/srv/mode/1.bin"},
        {"otaModelFilePath", "alg2FilePath", "AlgArgUpdataFilePathlineEdit_2", "/srv/mode/2.bin"},
        {"otaModelFilePath", "alg3FilePath", "AlgArgUpdataFilePathlineEdit_3", "/srv/mode/3.bin"},
        {"otaModelFilePath", "alg4FilePath", "AlgArgUpdataFilePathlineEdit_4", "/srv/mode/4.bin"},
        {"otaModelFilePath", "algFileCount", "exportArgCountBox", 2},
        {"otaModelFilePath", "verifyAfterDownload", "verifyAfterDownloadBox", true},
    };
}

// One put per table entry, so the result holds every key of the table under its group with the
// table's value.
QJsonObject documentOf(const QVector<Key> &keys)
{
    QJsonObject root;
    for (const Key &k : keys)
        settingsfile::put(root, k.group, k.key, k.value);
    return root;
}

// What a widget of the table shows, in the file's own type.
QJsonValue shown(QWidget *window, const Key &k)
{
    // Tries a line edit, a label and a check box in that order, and treats any other widget as a
    // combo box.
    QWidget *w = guitest::child<QWidget>(window, QString::fromLatin1(k.widget));
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<QCheckBox *>(w))
        return b->isChecked();
    auto *box = qobject_cast<QComboBox *>(w);
    // For example, WDRCChannelCounBox is checked by its text "8", while FlashEraseCombox is
    // checked by its index 1.
    if (k.value.isString())
        return box->currentText();
    return box->currentIndex();
}

// True only when the file opens and every byte is written; the tests also use it to put a plain
// file where a folder is needed.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An open failure gives an empty object, and so do bytes that are not a JSON object, so later
// comparisons fail key by key.
QJsonObject readDocument(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

// Covers the settingsfile reader and writer on their own, then a real window that loads the file
// when it is built and writes it on close.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so each test starts without a window.
    void init();

    void readerTakesOnlyWellTypedValues();
    void readerRefusesWhatIsNotAnObject_data();
    void readerRefusesWhatIsNotAnObject();
    void writerCreatesTheFolderAndRefusesWhatItCannotWrite();

    void everyKeyRoundTripsThroughTheWindow();
    void brokenOrPartialFilesKeepFieldsAsBuilt_data();
    void brokenOrPartialFilesKeepFieldsAsBuilt();
    void hugeRefusedValueIsLoggedCut();
    void passwordsNeverReachTheFile();
    void closingWhereNothingCanBeWrittenSaysSoInTheLog();

private:
    // The window of this test with the settings file `path`.
    // The port list is filled once the window shows, so this waits for it.
    bool build(const QString &path)
    {
        // Set before fx.build so that the window built next uses this settings path.
        qputenv("HAC_SETTINGS_FILE", path.toLocal8Bit());
        if (!fx.build(QStringLiteral("%1:%2").arg(kPortA, kPortB)))
            return false;
        auto *ports = fx.child<QComboBox>("SerialNameBox");
        // The port list fills in only after the window shows; waiting up to 5 s for B's entry
        // keeps tests from reading a half-filled list or a SerialName selection not yet applied.
        return QTest::qWaitFor([&] { return ports->findText(guitest::portEntry(kPortB)) >= 0; }, 5000);
    }

    // One temporary folder for the whole test object; each test function uses its own file or
    // subfolder inside it.
    QTemporaryDir m_dir;
    guitest::WindowFixture<> fx;
};

void TestSettingsFile::init()
{
    fx.destroyWindow();
}

void TestSettingsFile::readerTakesOnlyWellTypedValues()
{
    // One value of each JSON type, plus 1e12, which lies far past the int maximum of 2147483647.
    const auto root = settingsfile::parse(R"({"G": {"t": "x", "n": 3, "f": 2.5, "s": "3", "big": 1e12,
                                                 "neg": -1, "yes": true, "no": false}, "H": 4})");
    QVERIFY(root);
    // A string is a text and a whole number within int is an index, including -1.
    QCOMPARE(settingsfile::text(*root, "G", "t"), std::optional<QString>("x"));
    QCOMPARE(settingsfile::index(*root, "G", "n"), std::optional<int>(3));
    QCOMPARE(settingsfile::index(*root, "G", "neg"), std::optional<int>(-1));
    // A number is not a text, a text is not an index, a fraction or a number
    // past int is no index, and a group that is not an object has no keys.
    QVERIFY(!settingsfile::text(*root, "G", "n"));
    QVERIFY(!settingsfile::index(*root, "G", "s"));
    QVERIFY(!settingsfile::index(*root, "G", "f"));
    QVERIFY(!settingsfile::index(*root, "G", "big"));
    // "H" holds the number 4, not an object, so no key can be found under it.
    QVERIFY(!settingsfile::index(*root, "H", "n"));
    QVERIFY(!settingsfile::text(*root, "Missing", "t"));
    // Only JSON true and false are flags: no number or text stands in.
    QCOMPARE(settingsfile::flag(*root, "G", "yes"), std::optional<bool>(true));
    QCOMPARE(settingsfile::flag(*root, "G", "no"), std::optional<bool>(false));
    QVERIFY(!settingsfile::flag(*root, "G", "n"));
    QVERIFY(!settingsfile::flag(*root, "G", "s"));
    QVERIFY(!settingsfile::index(*root, "G", "yes"));
}

void TestSettingsFile::readerRefusesWhatIsNotAnObject_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each row must make parse fail and also give a non-empty error text.
    QTest::newRow("truncated") << QByteArray(R"({"WDRCData": {"AT": "2)");
    QTest::newRow("array") << QByteArray("[1, 2]");
    QTest::newRow("empty") << QByteArray();
    // The length is given because the literal starts with a NUL, which would otherwise end it at
    // zero bytes.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
}

void TestSettingsFile::readerRefusesWhatIsNotAnObject()
{
    QFETCH(QByteArray, bytes);
    QString error;
    QVERIFY(!settingsfile::parse(bytes, &error));
    QVERIFY(!error.isEmpty());
}

void TestSettingsFile::writerCreatesTheFolderAndRefusesWhatItCannotWrite()
{
    // Neither "fresh" nor "JsonFile" exists yet, so save must make both folders before it writes.
    const QString path = m_dir.filePath(QStringLiteral("fresh/JsonFile/cfgFile.json"));
    QJsonObject root;
    settingsfile::put(root, "WDRCData", "AT", "25");
    QVERIFY(settingsfile::save(path, root));
    bool missing = true;
    // After a save the file exists, so load must return the same object and clear the missing
    // flag.
    QCOMPARE(settingsfile::load(path, &missing), std::optional<QJsonObject>(root));
    QVERIFY(!missing);

    // A folder that cannot be made (a file stands in its place): refused, with
    // a reason, and nothing appears.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("blocked")), "x"));
    const QString blocked = m_dir.filePath(QStringLiteral("blocked/JsonFile/cfgFile.json"));
    QString error;
    QVERIFY(!settingsfile::save(blocked, root, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(blocked));
}

void TestSettingsFile::everyKeyRoundTripsThroughTheWindow()
{
    const QString path = m_dir.filePath(QStringLiteral("roundtrip/cfgFile.json"));
    // The table's values differ from the built ones, so a field that does not load its key fails
    // the comparison below.
    QVERIFY(settingsfile::save(path, documentOf(allKeys())));

    QVERIFY(build(path));
    for (const Key &k : allKeys()) {
        // Keys without a widget cannot be read back from the window; they are checked only in the
        // saved file below.
        if (*k.widget)
            QVERIFY2(shown(fx.window.get(), k) == k.value, k.key);
    }
    // The rows in use follow the loaded ChannelCount of "8".
    QCOMPARE(fx.rowsInUse().size(), 8);
    // Blanks around a value do not travel into the file.
    fx.child<QLineEdit>("configFilePathEdit")->setText(QStringLiteral("  /srv/cfg/right.bin "));

    // Removing the file first means that whatever is read afterwards can only be what closing the
    // window wrote.
    QVERIFY(QFile::remove(path));
    fx.window->close();
    QJsonObject expected = documentOf(allKeys());
    // The expected path has no surrounding blanks, because the field's text is trimmed on the way
    // into the file.
    settingsfile::put(expected, "otaModelFilePath", "cfgFilePath", "/srv/cfg/right.bin");
    const QJsonObject saved = readDocument(path);
    // The directory keys are compared as well: with no widget to hold them, the window must carry
    // them from the file it loaded into the file it writes.
    for (const Key &k : allKeys()) {
        const QJsonValue want = expected.value(k.group).toObject().value(k.key);
        QVERIFY2(saved.value(k.group).toObject().value(k.key) == want, k.key);
    }
    // Nine groups, one for each group of the table, and no others.
    QCOMPARE(saved.keys().size(), 9);

    // And what was saved comes back in the next window.
    QVERIFY(build(path));
    // The trimmed path shows that the second window loaded the file the first window wrote, not
    // the file saved at the start.
    QCOMPARE(fx.child<QLineEdit>("configFilePathEdit")->text(), QStringLiteral("/srv/cfg/right.bin"));
    QCOMPARE(fx.child<QLineEdit>("soundFrequencyLE")->text(), QStringLiteral("1500"));
}

void TestSettingsFile::brokenOrPartialFilesKeepFieldsAsBuilt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("keptKeys"); // keys whose fields stay as built; "*" for all

    const QJsonObject full = documentOf(allKeys());
    // Both of the first rows make the whole file unusable, so every field keeps its built value.
    QTest::newRow("malformed") << QByteArray(R"({"PureToneData": {"SPL": "75")") << QStringList{"*"};
    QTest::newRow("not an object") << QByteArray("[]") << QStringList{"*"};

    QJsonObject noTone = full;
    noTone.remove(QStringLiteral("PureToneData"));
    // Only the five PureToneData fields stay as built; every other field takes its value from the
    // table.
    QTest::newRow("group missing") << QJsonDocument(noTone).toJson()
                                   << QStringList{"SPL", "Frequency", "Cycle", "Sound", "SoundNum"};

    QJsonObject noCount = full;
    QJsonObject wdrc = noCount.value(QStringLiteral("WDRCData")).toObject();
    wdrc.remove(QStringLiteral("ChannelCount"));
    noCount.insert(QStringLiteral("WDRCData"), wdrc);
    QTest::newRow("key missing") << QJsonDocument(noCount).toJson() << QStringList{"ChannelCount"};

    // Values typing could not have produced, indices the lists lack, values of
    // another type, and a port that is not plugged in.
    QJsonObject edited = full;
    settingsfile::put(edited, "PureToneData", "SPL", "999");
    // 4294967296 is 2^32, one past the largest unsigned 32-bit value; the ReadAdd value below has
    // six bytes where the table's addresses have four.
    settingsfile::put(edited, "FlashData", "ReadLen", "4294967296");
    settingsfile::put(edited, "FlashData", "ReadAdd", "00 00 10 00 00 00");
    settingsfile::put(edited, "WDRCData", "AT", "fast");
    settingsfile::put(edited, "NRNLIData", "LeftValue", "-129");
    settingsfile::put(edited, "WDRCData", "ChannelCount", "7");
    settingsfile::put(edited, "FlashData", "EraseType", 99);
    // Each of these values has a type the reader refuses: text for an index, a fraction for an
    // index, an array for a text, and a number for a flag.
    settingsfile::put(edited, "PassWordData", "InitPerm", "1");
    settingsfile::put(edited, "otaModelFilePath", "algFileCount", 1.5);
    settingsfile::put(edited, "otaModelFilePath", "cfgFilePath", QJsonArray{1});
    // A port that is not among the fixture's two, so the list has no entry to select.
    settingsfile::put(edited, "serialPortData", "SerialName", "USB(ttyUSB9)");
    settingsfile::put(edited, "otaModelFilePath", "verifyAfterDownload", 1);
    QTest::newRow("values refused") << QJsonDocument(edited).toJson()
                                    << QStringList{"SPL",          "ReadLen",  "ReadAdd",      "AT",
                                                   "LeftValue",    "ChannelCount", "EraseType", "InitPerm",
                                                   "algFileCount", "cfgFilePath",  "SerialName",
                                                   "verifyAfterDownload"};
}

void TestSettingsFile::brokenOrPartialFilesKeepFieldsAsBuilt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, keptKeys);

    // The fields as built, from a window without a file.
    QVERIFY(build(m_dir.filePath(QStringLiteral("absent.json"))));
    QHash<QString, QJsonValue> built;
    for (const Key &k : allKeys())
        if (*k.widget)
            built.insert(QString::fromLatin1(k.key), shown(fx.window.get(), k));
    // The number of rows as built; it is compared again only when ChannelCount is one of the kept
    // keys.
    const int rowsBuilt = fx.rowsInUse().size();

    const QString path = m_dir.filePath(QStringLiteral("partial.json"));
    QVERIFY(writeBytes(path, bytes));
    // Expected only for the whole-file cases; QTest fails the test if the "not used" message is
    // then not logged.
    if (keptKeys == QStringList{"*"})
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("settings file .* not used")));
    QVERIFY(build(path));
    const bool keepAll = keptKeys == QStringList{"*"};
    for (const Key &k : allKeys()) {
        if (!*k.widget || QByteArray(k.key) == "SerialFre")
            continue;
        const QString name = QString::fromLatin1(k.key);
        // A kept key must still show the built value, and every other key must show the table's
        // value from the file.
        const QJsonValue want = keepAll || keptKeys.contains(name) ? built.value(name) : k.value;
        QVERIFY2(shown(fx.window.get(), k) == want, k.key);
    }
    // When ChannelCount was refused or missing, the rows in use must not change from the built
    // count.
    if (keepAll || keptKeys.contains(QStringLiteral("ChannelCount")))
        QCOMPARE(fx.rowsInUse().size(), rowsBuilt);
}

void TestSettingsFile::hugeRefusedValueIsLoggedCut()
{
    // A value the field refuses is named in the log, but a settings file can
    // hold anything: 100,000 characters must not become a log line of that
    // size.
    QJsonObject edited = documentOf(allKeys());
    // A 100000-character text that the AT field refuses.
    settingsfile::put(edited, "WDRCData", "AT", QString(100000, QLatin1Char('x')));
    const QString path = m_dir.filePath(QStringLiteral("huge.json"));
    QVERIFY(writeBytes(path, QJsonDocument(edited).toJson()));
    // The log line must hold only the first 80 characters, then "...", then the full length of
    // 100000.
    QTest::ignoreMessage(QtInfoMsg,
                         QRegularExpression(QStringLiteral(R"re(AT holds "x{80}\.\.\. \(100000 characters\)")re")));
    QVERIFY(build(path));
}

void TestSettingsFile::passwordsNeverReachTheFile()
{
    const QString path = m_dir.filePath(QStringLiteral("passwords/cfgFile.json"));
    QVERIFY(build(path));
    const QString secret = QStringLiteral("735184");
    // The same text goes into all six fields, so a single search of the file finds it if any field
    // was written.
    for (const char *name : {"InitPasswordEdit", "permPasswdLE", "changeOldpaswdLE", "changeNewpaswdLE",
                             "changeConfirmPaswdLE", "clearPaswdLE"})
        fx.type(fx.child<QLineEdit>(name), secret);
    fx.window->close();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The group is still written, so the check below runs on a real file that holds PassWordData.
    QVERIFY(text.contains("PassWordData"));
    QVERIFY(!text.contains(secret.toLatin1()));
}

void TestSettingsFile::closingWhereNothingCanBeWrittenSaysSoInTheLog()
{
    // A plain file stands where the folder must go, so the file can never be written.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("readonly")), "not a folder"));
    const QString path = m_dir.filePath(QStringLiteral("readonly/JsonFile/cfgFile.json"));
    QVERIFY(build(path));
    // Closing must still log that the file was not written, and the checks below require the
    // window to close and no file to appear.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("settings file .* not written")));
    fx.window->close();
    QVERIFY(!fx.window->isVisible());
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
