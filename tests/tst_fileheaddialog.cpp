// test-links: hapanels hasession hacore halink hawidgets
// The header dialog and the header builder: what the dialog accepts, what it
// offers from FileHeadInfo.json, what it stores there, and the header bytes.
#include "core/file_header.h"
#include "core/filekinds.h"
#include "core/transfer.h"
#include "link/commands.h"
#include "panels/filehead_builder.h"
#include "panels/fileheadinfodialog.h"
#include "session/devicesession.h"
#include "widgets/dialogs.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Looks a widget of the dialog up by object name; this and the three helpers below return null
// when no child of that name and type exists, so every test here depends on those four object
// names.
QLineEdit *codeEdit(QDialog *d) { return d->findChild<QLineEdit *>(QStringLiteral("FileIdentificationCodeLineEdit")); }
QLineEdit *versionEdit(QDialog *d) { return d->findChild<QLineEdit *>(QStringLiteral("FileVersionLineEdit")); }
QLabel *errorLabel(QDialog *d) { return d->findChild<QLabel *>(QStringLiteral("errorShowLabel")); }
QPushButton *confirm(QDialog *d) { return d->findChild<QPushButton *>(QStringLiteral("ConfirmBtn")); }

// Byte i is (i*5+3) cut to a char, so values wrap past 255: index 0 gives 3, index 1 gives 8,
// index 51 gives 258-256 = 2.
QByteArray sampleBody(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(i * 5 + 3);
    return b;
}

// A file that cannot be opened and text that is not a JSON object both give an empty object, so
// lookups on it yield empty strings instead of failing.
QJsonObject stored(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Truncate drops whatever an earlier row or step left in the file. A failed QVERIFY here returns
// from this helper only, and the calling test goes on.
void writeJson(const QString &path, const QJsonObject &root)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(root).toJson());
}

// Holds one version and one code per kind under "fileHeadInfo": Cfg pairs with the configuration
// kind, Alg with the mode kind and Fir with the firmware kind, as the defaults rows show. The
// firmware version stored here is never offered, since that field takes the device's version
// instead.
QJsonObject sixValues()
{
    return QJsonObject{{QStringLiteral("fileHeadInfo"),
                        QJsonObject{{QStringLiteral("CfgFileVersion"), QStringLiteral("2.00.01")},
                                    {QStringLiteral("CfgFileCode"), QStringLiteral("CFG0001")},
                                    {QStringLiteral("AlgFileVersion"), QStringLiteral("3.10.02")},
                                    {QStringLiteral("AlgFileCode"), QStringLiteral("ALG0002")},
                                    {QStringLiteral("FirFileVersion"), QStringLiteral("9.99.99")},
                                    {QStringLiteral("FirFileCode"), QStringLiteral("FIR0003")}}}};
}

} // namespace

// Each dialog the builder brings up goes through the Dialogs handler installed in initTestCase,
// which records the fields and lets m_work drive the dialog, so no test blocks on a real modal
// window.
class TestFileHeadDialog : public QObject
{
    Q_OBJECT

private:
    // Every JSON path of every row lives under this folder, which is removed with its contents
    // when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_json;
    std::unique_ptr<DeviceSession> m_session;
    QStringList m_shown; // what the dialog showed when it came up: version, code
    // Runs on the dialog after its fields are recorded. Left null, nothing confirms the dialog and
    // buildFileHead gives no header.
    std::function<void(QDialog *)> m_work;

    // A fresh builder reads m_json at the time of the call, so it must be made after init() has
    // set the path for the current row.
    std::unique_ptr<FileHeadBuilder> builder()
    {
        return std::make_unique<FileHeadBuilder>(m_session.get(), FileHeadBuilder::Widgets{nullptr, m_json});
    }

private slots:
    // Kind names are filled before any dialog is made. The handler answers every Dialogs request
    // with Ok, but only requests of kind Dialog are recorded and handed to m_work.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        fillFileKindNames();
        m_session = std::make_unique<DeviceSession>();
        Dialogs::setHandler([this](const Dialogs::Request &r) {
            if (r.kind == Dialogs::Kind::Dialog) {
                m_shown = QStringList{versionEdit(r.dialog)->text(), codeEdit(r.dialog)->text()};
                if (m_work)
                    m_work(r.dialog);
            }
            return QVariant(int(QMessageBox::Ok));
        });
    }
    // The handler captures this, so it is cleared before the test object goes away; the session is
    // released here rather than at destruction.
    void cleanupTestCase()
    {
        Dialogs::setHandler({});
        m_session.reset();
    }
    // The device's answer to the firmware header query, as if it had just
    // come: a header with `firmware` as its version, or none.
    void deviceRuns(const QString &firmware)
    {
        // A single zero byte stands for no header; the check on the last line shows that this
        // answer leaves the reported firmware version empty.
        QByteArray answer(1, '\0');
        if (!firmware.isEmpty()) {
            const QByteArray header =
                filehead::build(filehead::KindFirmware, QStringLiteral("FW00001"), firmware, QByteArray(4, 'x'));
            // Only the first kHeaderSize bytes of the built header go into the answer, followed by
            // a time stamp of the current moment; the four-byte body only gives build something to
            // measure.
            answer = xfer::readBackStartAnswer(header.left(filehead::kHeaderSize),
                                               filehead::timeStamp(QDateTime::currentDateTime()));
        }
        m_session->deliverAnswer(cmd::Update, update::ReadFirmwareHeader,
                                 QVector<uchar>(answer.cbegin(), answer.cend()));
        QCOMPARE(m_session->device()->firmwareVersion(), firmware);
    }

    // Runs before every test function and every data row. The path is named after both, so no row
    // sees a file an earlier row wrote.
    void init()
    {
        // A folder that does not exist yet: saving creates it.
        m_json = m_dir.filePath(QStringLiteral("%1-%2/JsonFile/FileHeadInfo.json")
                                    .arg(QTest::currentTestFunction(), QTest::currentDataTag()));
        m_shown.clear();
        // Cleared so a callback from the previous test never confirms this test's dialogs; the
        // device is then reset to report no firmware version.
        m_work = nullptr;
        deviceRuns(QString());
    }

    void form()
    {
        FileHeadInfoDialog d(filehead::KindConfig);
        QCOMPARE(d.windowTitle(), QStringLiteral("设置生产封包参数"));
        QVERIFY(!(d.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(d.size(), QSize(207, 100));
        // The getter may append the blank character after a semicolon, so only the mask's prefix
        // is compared.
        QVERIFY(versionEdit(&d)->inputMask().startsWith(QStringLiteral("0.00.00")));
        // Before any default is applied the version reads 0.00.00; a masked version with no digits
        // reads as just its two dots, as the defaults rows show.
        QCOMPARE(versionEdit(&d)->text(), QStringLiteral("0.00.00"));
        QCOMPARE(versionEdit(&d)->placeholderText(), QStringLiteral("格式：0.00.00"));
        QCOMPARE(versionEdit(&d)->maxLength(), 7);
        QCOMPARE(codeEdit(&d)->maxLength(), 7);
        QVERIFY(versionEdit(&d)->isEnabled());
        QCOMPARE(errorLabel(&d)->styleSheet(), QStringLiteral("color:red;"));
        QCOMPARE(confirm(&d)->text(), QStringLiteral("确定"));
        QCOMPARE(confirm(&d)->size(), QSize(75, 24));

        // For the firmware kind the version cannot be edited; the defaults rows show it is taken
        // from the device instead.
        FileHeadInfoDialog firmware(filehead::KindFirmware);
        QVERIFY(!versionEdit(&firmware)->isEnabled());
    }

    // The rows pin down the order of the checks. An empty version still passes the mask as "..",
    // two characters, so it fails on length rather than emptiness; when both are short the version
    // is reported and focused first; an empty code gives its error without moving the focus; and
    // "AB 12  " is seven characters, so it passes and is emitted with its spaces.
    void confirmChecks_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("focused"); // the edit that gets the focus, if any
        QTest::newRow("both fine") << "1.02.03" << "ABC1234" << "" << "";
        QTest::newRow("code empty") << "1.02.03" << "" << "参数不得为空" << "";
        QTest::newRow("version without digits") << "" << "ABC1234" << "数据长度不可小于7" << "FileVersionLineEdit";
        QTest::newRow("version short") << "1.02" << "ABC1234" << "数据长度不可小于7" << "FileVersionLineEdit";
        QTest::newRow("code short") << "1.02.03" << "ABC123" << "数据长度不可小于7" << "FileIdentificationCodeLineEdit";
        QTest::newRow("both short: version first") << "1.0" << "AB" << "数据长度不可小于7" << "FileVersionLineEdit";
        QTest::newRow("code beyond ASCII") << "1.02.03" << "ABC123é" << "识别码只能使用ASCII字符" << "FileIdentificationCodeLineEdit";
        QTest::newRow("spaces count as characters") << "1.02.03" << "AB 12  " << "" << "";
    }
    void confirmChecks()
    {
        QFETCH(QString, version);
        QFETCH(QString, code);
        QFETCH(QString, error);
        QFETCH(QString, focused);
        // The parent host is shown first so the dialog can become the active window; without an
        // active window the focus checks below could not pass.
        QWidget host;
        FileHeadInfoDialog d(filehead::KindMode, &host);
        d.setFields(version, code);
        host.show();
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // The spy sees kind, version and code as arguments 0, 1 and 2 of the save signal, which is
        // emitted only once every check passes.
        QSignalSpy saved(&d, &FileHeadInfoDialog::signalSaveData);
        QTest::mouseClick(confirm(&d), Qt::LeftButton);
        QCOMPARE(errorLabel(&d)->text(), error);
        if (error.isEmpty()) {
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(saved.count(), 1);
            QCOMPARE(saved.at(0).at(0).toInt(), int(filehead::KindMode));
            QCOMPARE(saved.at(0).at(1).toString(), version);
            QCOMPARE(saved.at(0).at(2).toString(), code); // untrimmed
        } else {
            QVERIFY(d.isVisible());
            QCOMPARE(saved.count(), 0);
            if (!focused.isEmpty()) {
                auto *edit = d.findChild<QLineEdit *>(focused);
                // Focus moves through the event loop, so the comparison is retried until it holds
                // or times out.
                QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
                // The version's mask puts the cursor on the next blank.
                if (edit == codeEdit(&d))
                    QCOMPARE(edit->cursorPosition(), edit->text().size());
            }
        }
    }

    void typedCodeStaysAscii()
    {
        FileHeadInfoDialog d(filehead::KindMode);
        QLineEdit *code = codeEdit(&d);
        QTest::keyClicks(code, QStringLiteral("AB"));
        // A character no key of an ASCII keyboard gives, as an input method
        // would hand it over.
        QKeyEvent wide(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("中"));
        QApplication::sendEvent(code, &wide);
        // "AB" plus "C12345" is eight characters, and the seven-character limit keeps "ABC1234";
        // the non-ASCII text sent between them is dropped, so it takes no slot.
        QTest::keyClicks(code, QStringLiteral("C12345"));
        QCOMPARE(code->text(), QStringLiteral("ABC1234"));
    }

    // After empty fields fail, one key in either edit empties the error label. The second click
    // fails again because "1" reads as "1..", three characters, below the required seven.
    void editingClearsTheError()
    {
        FileHeadInfoDialog d(filehead::KindMode);
        d.setFields(QString(), QString());
        confirm(&d)->click();
        QVERIFY(!errorLabel(&d)->text().isEmpty());
        QTest::keyClicks(versionEdit(&d), QStringLiteral("1"));
        QVERIFY(errorLabel(&d)->text().isEmpty());
        confirm(&d)->click();
        QVERIFY(!errorLabel(&d)->text().isEmpty());
        QTest::keyClicks(codeEdit(&d), QStringLiteral("A"));
        QVERIFY(errorLabel(&d)->text().isEmpty());
    }

    // What the dialog comes up with, per kind, with and without the file.
    void defaults_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("firmware"); // the version the device reported
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("code");
        // Kinds are given as numbers: 2 for configuration, 1 for mode and 0 for firmware. ".." is
        // the masked version with no digits at all, and with no file the code stays empty.
        QTest::newRow("configuration") << 2 << true << "" << "2.00.01" << "CFG0001";
        QTest::newRow("mode") << 1 << true << "" << "3.10.02" << "ALG0002";
        QTest::newRow("firmware: the device's version") << 0 << true << "1.02.03" << "1.02.03" << "FIR0003";
        QTest::newRow("firmware, nothing reported") << 0 << true << "" << ".." << "FIR0003";
        QTest::newRow("no file") << 2 << false << "" << ".." << "";
        QTest::newRow("no file, firmware") << 0 << false << "1.02.03" << "1.02.03" << "";
    }
    void defaults()
    {
        QFETCH(int, kind);
        QFETCH(bool, withFile);
        QFETCH(QString, firmware);
        QFETCH(QString, version);
        QFETCH(QString, code);
        if (withFile) {
            // The folder named in init() does not exist yet, so it is made before the file is
            // written.
            QDir().mkpath(QFileInfo(m_json).absolutePath());
            writeJson(m_json, sixValues());
        }
        // Runs after init() reset the device, so the firmware version the dialog reads is this
        // row's.
        deviceRuns(firmware);
        auto b = builder();
        // m_work is null, so the handler records the fields and returns without confirming, and no
        // header comes back.
        QVERIFY(!b->buildFileHead(kind, sampleBody(10))); // nobody confirms
        QCOMPARE(m_shown, (QStringList{version, code}));
    }

    void headerOfTheConfirmedDialog()
    {
        // The callback fills both fields and clicks confirm while the builder waits on the dialog,
        // so the header is built from those values.
        m_work = [](QDialog *d) {
            versionEdit(d)->setText(QStringLiteral("1.02.03"));
            codeEdit(d)->setText(QStringLiteral("ABC1234"));
            confirm(d)->click();
        };
        const QByteArray body = sampleBody(512);
        auto b = builder();
        const auto header = b->buildFileHead(filehead::KindConfig, body);
        QVERIFY(header);
        // The builder gives the header alone, not header plus body, and it matches filehead::build
        // byte for byte: the code sits at bytes 8 to 15 and the version at 16 to 23, each padded
        // with zero bytes.
        QCOMPARE(*header, filehead::build(filehead::KindConfig, "ABC1234", "1.02.03", body));
        QCOMPARE(header->mid(8, 8), QByteArray("ABC1234\0", 8));
        QCOMPARE(header->mid(16, 8), QByteArray("1.02.03\0", 8));

        // Trimmed into the header, stored as typed.
        m_work = [](QDialog *d) {
            versionEdit(d)->setText(QStringLiteral("1.02.03"));
            codeEdit(d)->setText(QStringLiteral(" AB123 "));
            confirm(d)->click();
        };
        // The same builder is used again, and the mode kind saves under the Alg keys. " AB123 " is
        // trimmed to five bytes plus three zero bytes in the header, while the JSON keeps the text
        // as typed.
        const auto trimmed = b->buildFileHead(filehead::KindMode, body);
        QVERIFY(trimmed);
        QCOMPARE(trimmed->mid(8, 8), QByteArray("AB123\0\0\0", 8));
        QCOMPARE(stored(m_json).value("fileHeadInfo").toObject().value("AlgFileCode").toString(), QStringLiteral(" AB123 "));
    }

    void savingKeepsTheOtherKinds()
    {
        QDir().mkpath(QFileInfo(m_json).absolutePath());
        QJsonObject root = sixValues();
        // The extra top-level key shows that saving rewrites the root: afterwards only
        // "fileHeadInfo" is left.
        root.insert(QStringLiteral("somethingElse"), 5);
        writeJson(m_json, root);
        auto b = builder();
        QVERIFY(b->saveFileHeadInfo(filehead::KindMode, QStringLiteral("4.44.44"), QStringLiteral("NEW4444")));
        const QJsonObject after = stored(m_json);
        QCOMPARE(after.keys(), QStringList{QStringLiteral("fileHeadInfo")});
        // Only the mode kind's pair changes; the four values of the other kinds come through as
        // they were.
        QJsonObject expected = sixValues().value("fileHeadInfo").toObject();
        expected[QStringLiteral("AlgFileVersion")] = QStringLiteral("4.44.44");
        expected[QStringLiteral("AlgFileCode")] = QStringLiteral("NEW4444");
        QCOMPARE(after.value("fileHeadInfo").toObject(), expected);
    }

    void savingStartsAFileAndItsFolder()
    {
        // Neither the file nor its folder exists at this point. Saving makes both, writes all six
        // keys and leaves the kinds not saved as empty strings.
        QVERIFY(!QFileInfo::exists(QFileInfo(m_json).absolutePath()));
        auto b = builder();
        QVERIFY(b->saveFileHeadInfo(filehead::KindFirmware, QStringLiteral("1.02.03"), QStringLiteral("FW00001")));
        const QJsonObject info = stored(m_json).value("fileHeadInfo").toObject();
        QCOMPARE(info.size(), 6);
        QCOMPARE(info.value("FirFileCode").toString(), QStringLiteral("FW00001"));
        QCOMPARE(info.value("FirFileVersion").toString(), QStringLiteral("1.02.03"));
        QCOMPARE(info.value("CfgFileCode").toString(), QString());
    }

    void unwritableFileLeavesItAlone()
    {
        // The folder's place is taken by a file: nothing can be written, and
        // the header is still built.
        const QString folder = QFileInfo(m_json).absolutePath();
        // Only the parent of the JSON folder is made; a plain file then takes the folder's own
        // name, so neither the folder nor the JSON file can be created.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
        blocker.close();
        m_work = [](QDialog *d) {
            versionEdit(d)->setText(QStringLiteral("1.02.03"));
            codeEdit(d)->setText(QStringLiteral("ABC1234"));
            confirm(d)->click();
        };
        auto b = builder();
        // The header is still returned even though storing the confirmed values cannot succeed;
        // the explicit save below reports false, and the blocking file keeps its bytes.
        QVERIFY(b->buildFileHead(filehead::KindMode, sampleBody(4)));
        QVERIFY(!b->saveFileHeadInfo(filehead::KindMode, QStringLiteral("1.02.03"), QStringLiteral("ABC1234")));
        QFile f(folder);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("not a folder"));
    }
};

// QTEST_MAIN builds a full application object, which the dialogs and the focus checks need.
QTEST_MAIN(TestFileHeadDialog)
#include "tst_fileheaddialog.moc"
