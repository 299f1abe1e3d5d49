// The configuration file through the real window against a hearing aid on a
// pseudo-terminal: generated from the configuration tab, previewed back into
// it, downloaded (followed by the configuration read-all) and read back.

#include "support/algpanelfixture.h"

#include "core/calibration.h"
#include "core/file_header.h"
#include "core/param_files.h"
#include "link/serialwork.h"
#include "panels/paramfile_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace algtest;

namespace {

// The whole filter text a file dialog request must carry; generateThenPreview compares the save
// request's filter with it, and binFilterListsBinFiles checks pfile::binFilter split into its two
// choices.
const QString kBinFilter = QStringLiteral("Bin Files (*.bin);;All files (*)");

// Scripted replies for the window's dialogs. The handler reads these fields at the moment each
// dialog is asked, so a test may change a path or the answer between clicks.
struct Answers
{
    // When false, the header dialog is returned as it opened: no field is filled and confirm is
    // never clicked.
    bool confirmHeader = true;
    QString savePath;
    QString openPath;
    // Returned for every question box; previewRefusals sets No so that the tamper question stops
    // the preview.
    int question = QMessageBox::Yes;
};

// Installs one handler for every kind of request. It captures `a` by reference, so `a` must stay
// alive as long as the fixture can raise dialogs, and later edits to `a` take effect.
void answerWith(Fixture &f, Answers &a)
{
    f.dialogs.answerWith([&a](const Dialogs::Request &r) -> QVariant {
        switch (r.kind) {
        case Dialogs::Kind::Dialog:
            if (a.confirmHeader) {
                // The identification code and the version typed here reappear in the generated
                // header at offsets 8 and 16, each in eight bytes ending in zero, as
                // generateThenPreview checks.
                r.dialog->findChild<QLineEdit *>(QStringLiteral("FileVersionLineEdit"))->setText("1.02.03");
                r.dialog->findChild<QLineEdit *>(QStringLiteral("FileIdentificationCodeLineEdit"))->setText("CFG0001");
                r.dialog->findChild<QPushButton *>(QStringLiteral("ConfirmBtn"))->click();
            }
            return QVariant();
        case Dialogs::Kind::SaveFile:
            return a.savePath;
        case Dialogs::Kind::OpenFile:
            return a.openPath;
        case Dialogs::Kind::Question:
            return a.question;
        default:
            // Every other kind of request gets Ok.
            return int(QMessageBox::Ok);
        }
    });
}

// Empty when the file cannot be opened, so a missing file fails the size or content comparison
// that follows.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every combo box a configuration file restores; tabState reads them and scrambleTab changes them
// in this order.
const char *const kCombos[] = {"VolumeKeyStallNumComBox", "VolumeKeyStepComBox",   "VolumeKeyCyCleComBox",
                               "VolumeKnobRangeComBox",   "VolumeKnobDirectionComBox", "LeftChannelPreGainBox",
                               "RightChannelPreGainBox",  "cbCutLowFreq",          "AlgArgCountBox",
                               "DeviceModeNumLeftMicBox", "DeviceModeNumRightMicBox", "DeviceModeNumLeftReceiverBox",
                               "DeviceModeNumRightReceiverBox"};
// The six gain fields: the left pickup pair, the right pickup pair, then the two playback fields.
// fillTab's gains array is matched to them by index, so the order matters.
const char *const kEdits[] = {"pickupLeftChannelDGAEdit",  "pickupLeftChannelPGAEdit",
                              "pickupRightChannelDGAEdit", "pickupRightChannelPGAEdit",
                              "playbackArgLeftChannelDGAEdilt", "playbackArgRightChannelDGAEdilt"};

// Everything a configuration file restores, as the tab shows it.
QStringList tabState(const Fixture &f)
{
    // The radio button comes first as "keys" or "knob", then one "name=value" per widget. Two
    // states compare equal only if every widget matches.
    QStringList s;
    s << (f.child<QRadioButton>("VolumeKeyModeRadioBtn")->isChecked() ? "keys" : "knob");
    for (const char *name : kCombos)
        s << QStringLiteral("%1=%2").arg(name, f.child<QComboBox>(name)->currentText());
    for (const char *name : kEdits)
        s << QStringLiteral("%1=%2").arg(name, f.child<QLineEdit>(name)->text());
    return s;
}

// A configuration no device starts with: knob operation, range 200, pickup
// -10 (0xF6) and -128, the second models of the library, three sets.
void fillTab(Fixture &f)
{
    // Knob mode here and keys mode in scrambleTab, so the first entry of tabState always changes
    // between the two.
    f.child<QRadioButton>("VolumeKnobModeRadioBtn")->setChecked(true);
    // Items are found by their text. The non-ASCII texts are the items the form gives the wrap,
    // direction and low-cut boxes; each picks the second item of its box.
    const QPair<const char *, const char *> combos[] = {
        {"VolumeKeyStallNumComBox", "8"},      {"VolumeKeyStepComBox", "3"},     {"VolumeKeyCyCleComBox", "使能循环"},
        {"VolumeKnobRangeComBox", "200"},      {"VolumeKnobDirectionComBox", "逆时针"},
        {"LeftChannelPreGainBox", "18"},       {"RightChannelPreGainBox", "30"}, {"cbCutLowFreq", "开"},
        {"AlgArgCountBox", "3"},               {"DeviceModeNumLeftMicBox", "MA-520"},
        {"DeviceModeNumRightMicBox", "MB-630"}, {"DeviceModeNumLeftReceiverBox", "RA-315"},
        {"DeviceModeNumRightReceiverBox", "RB-420"}};
    for (const auto &c : combos) {
        auto *box = f.child<QComboBox>(c.first);
        const int i = box->findText(QString::fromUtf8(c.second));
        // A missing item records a failure and returns only from fillTab. The calling test keeps
        // running, but it is already failed.
        QVERIFY2(i >= 0, c.first);
        box->setCurrentIndex(i);
    }
    // Matched to kEdits by index: -10 and 12 on the left pickup, 0 and -128 on the right, -3 and
    // 127 for playback. As signed bytes these are f6 0c 00 80 fd 7f in the generated body.
    const int gains[] = {-10, 12, 0, -128, -3, 127};
    for (int i = 0; i < 6; ++i)
        f.child<QLineEdit>(kEdits[i])->setText(QString::number(gains[i]));
}

// Moves every widget tabState reads away from fillTab's values, so a later match with the filled
// state shows the file put them back.
void scrambleTab(Fixture &f)
{
    f.child<QRadioButton>("VolumeKeyModeRadioBtn")->setChecked(true);
    for (const char *name : kCombos) {
        auto *box = f.child<QComboBox>(name);
        // Index 0 goes to 1 and any other index goes to 0, so each combo leaves its filled index
        // whatever that index was.
        box->setCurrentIndex(box->currentIndex() == 0 ? 1 : 0);
    }
    for (const char *name : kEdits)
        f.child<QLineEdit>(name)->setText(QStringLiteral("5"));
}

} // namespace

// Drives the configuration file through the real window: generating, previewing, downloading
// followed by reading back, and the path field. Every file goes into one temporary folder for the
// whole run.
class TestConfigFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Filled once, before any fixture exists.
        fillResultTexts();
        fillFileKindNames();
    }

    // The file dialogs' filter as QFileDialog reads it: its first choice
    // lists the .bin files of a folder and nothing else, the second all.
    void binFilterListsBinFiles()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QStringList names{"config.bin", "mode1.bin", "notes.txt"};
        for (const QString &name : names) {
            QFile f(folder.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The non-native dialog builds its own widgets, which is what lets findChild reach the
        // model named qt_filesystem_model below.
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setDirectory(folder.path());
        dialog.setNameFilter(pfile::binFilter());
        QCOMPARE(dialog.nameFilters(), (QStringList{"Bin Files (*.bin)", "All files (*)"}));
        auto *model = dialog.findChild<QFileSystemModel *>(QStringLiteral("qt_filesystem_model"));
        QVERIFY(model);
        const QDir dir(folder.path());
        // Applying the model's current name filters through QDir reproduces what the dialog lists.
        // With the first choice, *.bin, notes.txt drops out.
        QCOMPARE(dir.entryList(model->nameFilters(), QDir::Files, QDir::Name),
                 (QStringList{"config.bin", "mode1.bin"}));
        // The second choice, *, lets all three files through. `names` is already in name order, so
        // it compares directly.
        dialog.selectNameFilter(dialog.nameFilters().at(1));
        QCOMPARE(dir.entryList(model->nameFilters(), QDir::Files, QDir::Name), names);
    }

    void generateThenPreview()
    {
        Fixture f;
        QVERIFY(f.open(16));
        Answers a;
        answerWith(f, a);
        fillTab(f);
        const QStringList filled = tabState(f);

        a.savePath = path("generated.bin");
        // The click first asks for the header dialog and then for the save path, so exactly these
        // two requests are recorded, in that order.
        f.click("CfgCreatFileBtn");
        QCOMPARE(f.status(), QStringLiteral("操作成功"));
        QCOMPARE(f.dialogs.size(), 2);
        QCOMPARE(f.dialogs.at(0).kind, Dialogs::Kind::Dialog);
        QCOMPARE(f.dialogs.at(1).text, QStringLiteral("生成配置文件"));
        QCOMPARE(f.dialogs.at(1).filter, kBinFilter);
        QCOMPARE(f.child<QLineEdit>("configFilePathEdit")->text(), a.savePath);

        // 576 bytes: a 64-byte header and a 512-byte body.
        const QByteArray file = readFile(a.savePath);
        QCOMPARE(file.size(), 576);
        QByteArray header, body;
        QCOMPARE(filehead::check(file, filehead::KindConfig, &header, &body), filehead::Check::Ok);
        // The identification code and the version each take eight bytes, with trailing zeros.
        QCOMPARE(header.mid(8, 16), QByteArray("CFG0001\0" "1.02.03\0", 16));
        // Worked from fillTab: 00 knob mode, 08 levels, 03 step, 01 wrap (the second item), c8 =
        // 200 knob range, 01 the second direction item.
        QCOMPARE(body.left(6).toHex(' '), QByteArray("00 08 03 01 c8 01"));
        QCOMPARE(body.mid(6, 6).toHex(' '), QByteArray("f6 0c 00 80 fd 7f"));
        // Body bytes 12 to 331 hold the 320-byte block of the four component models. The left
        // microphone's table must equal the library file next to the program.
        const auto records = calib::decodeModelBlock(body.mid(12, 320));
        QVERIFY(records);
        QCOMPARE((*records)[calib::LeftMic].model, QStringLiteral("MA-520"));
        QCOMPARE((*records)[calib::RightReceiver].model, QStringLiteral("RB-420"));
        QCOMPARE((*records)[calib::LeftMic].table,
                 calib::readTableFile(QCoreApplication::applicationDirPath() + "/MicCalibrationValue/MA-520.txt").values);
        // After the models come 03 sets, 0x12 = 18 and 0x1e = 30 pre-gains, and 01 for the second
        // low-cut item. From byte 336 to 512 the body is all zero.
        QCOMPARE(body.mid(332, 4).toHex(' '), QByteArray("03 12 1e 01"));
        QCOMPARE(body.mid(336), QByteArray(512 - 336, '\0'));

        scrambleTab(f);
        QVERIFY(tabState(f) != filled);
        // The requests the device has seen so far; the preview must add none.
        const int queuedBefore = f.peer->pty.requests().size();
        a.openPath = a.savePath;
        f.dialogs.clear();
        // The preview reads the file just generated; only the open dialog is asked.
        f.click("PreviewCfgFileBtn");
        QCOMPARE(f.dialogs.size(), 1);
        QCOMPARE(f.dialogs.at(0).text, QStringLiteral("预览配置参数"));
        QCOMPARE(f.status(), QStringLiteral("操作成功"));
        QCOMPARE(tabState(f), filled);
        QCOMPARE(f.child<QLineEdit>("pickupLeftChannelDGAEdit")->text(), QStringLiteral("-10"));
        QCOMPARE(f.child<QComboBox>("VolumeKnobRangeComBox")->currentText(), QStringLiteral("200"));
        // A preview sends nothing.
        QVERIFY(f.window->worker()->queuedCount() == 0 && !f.window->worker()->isBusy());
        QCOMPARE(f.peer->pty.requests().size(), queuedBefore);
    }

    // Columns: the file's content, the reply to the tamper question, the expected status, whether
    // the status also came as a box, and whether the file's values reached the tab.
    void previewRefusals_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("box");
        QTest::addColumn<bool>("shown");
        // Differs from fillTab in the count, 2, and the models, so a preview that was shown is
        // visible on the tab.
        cfg::Values v;
        v.volume.keys = false;
        v.volume.knob = {200, 1};
        v.pickup = {-10, 1, 2, 3};
        v.playback = {4, 5};
        v.paramSetCount = 2;
        calib::Records models;
        for (int c = 0; c < calib::kComponentCount; ++c)
            models[c] = {c < 2 ? QStringLiteral("MA-410") : QStringLiteral("RA-210"), QByteArray(calib::kTableSize, char(c))};
        const QByteArray body = *pfile::buildConfigBody(v, calib::buildModelBlock(models).bytes);
        // Built with code "C" and version "V", then the body appended: a valid configuration file.
        const QByteArray good = filehead::build(filehead::KindConfig, "C", "V", body) + body;
        QByteArray tampered = good;
        tampered[64 + 2] = char(tampered[64 + 2] ^ 1); // the step: 1 becomes 0, not on the list
        tampered[64 + 400] = 7;                        // and a byte nobody reads
        QTest::newRow("tampered, 否") << tampered << int(QMessageBox::No) << "配置文件已篡改，已停止预览" << false << false;
        QTest::newRow("tampered, 继续预览") << tampered << int(QMessageBox::Yes) << "操作成功" << false << true;
        // The same body under a mode-kind header is refused, and the refusal also comes as a box.
        QTest::newRow("mode file") << filehead::build(filehead::KindMode, "C", "V", body) + body << 0
                                   << "配置文件不合法，请重新选择" << true << false;
        // Only the first six bytes are replaced; the rest is the valid file.
        QTest::newRow("no magic") << QByteArray("KORVEZ") + good.mid(6) << 0 << "配置文件不含文件头，请重新选择" << false << false;
        // 412 bytes are still refused as incomplete. One more byte, 413, reaches the tamper
        // question and with Yes is shown, so these two rows pin the boundary.
        QTest::newRow("412 bytes") << good.left(412) << 0 << "配置文件不完整，请重新选择" << false << false;
        QTest::newRow("413 bytes") << good.left(413) << int(QMessageBox::Yes) << "操作成功" << false << true;
        // Shorter than the 64-byte header, so it is treated like a file without a header, as the
        // empty file is.
        QTest::newRow("63 bytes") << good.left(63) << 0 << "配置文件不含文件头，请重新选择" << false << false;
        QTest::newRow("empty") << QByteArray() << 0 << "配置文件不含文件头，请重新选择" << false << false;
    }
    void previewRefusals()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, answer);
        QFETCH(QString, status);
        QFETCH(bool, box);
        QFETCH(bool, shown);
        Fixture f;
        QVERIFY(f.open(4));
        Answers a;
        a.question = answer;
        answerWith(f, a);
        fillTab(f);
        const QStringList before = tabState(f);
        // One file per row, named after the data tag, so no row reads another row's file.
        a.openPath = path(QStringLiteral("preview-%1.bin").arg(QTest::currentDataTag()));
        QVERIFY(writeFile(a.openPath, file));
        f.click("PreviewCfgFileBtn");
        QCOMPARE(f.status(), status);
        QCOMPARE(f.dialogTexts().contains(status), box);
        // The tamper question must be asked exactly for the two tampered rows and the 413-byte
        // row.
        const bool asked = f.dialogTexts().contains(QStringLiteral("配置文件已篡改,是否继续预览?"));
        QCOMPARE(asked, QByteArray(QTest::currentDataTag()).startsWith("tampered")
                            || QByteArray(QTest::currentDataTag()) == "413 bytes");
        if (shown) {
            // pickupLD is -10 both in fillTab and in the file; the count 2 and the MA-410 model
            // come only from the file.
            QCOMPARE(f.child<QLineEdit>("pickupLeftChannelDGAEdit")->text(), QStringLiteral("-10"));
            QCOMPARE(f.child<QComboBox>("AlgArgCountBox")->currentText(), QStringLiteral("2"));
            QCOMPARE(f.child<QComboBox>("DeviceModeNumLeftMicBox")->currentText(), QStringLiteral("MA-410"));
        } else {
            // A refused preview leaves every widget as fillTab set it.
            QCOMPARE(tabState(f), before);
        }
    }

    // Each row empties one input the generation needs and names the status it must report.
    void generateRefusals_data()
    {
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("status");
        QTest::newRow("playback") << "playbackArgRightChannelDGAEdilt" << "请输入正确的放音参数";
        QTest::newRow("pickup") << "pickupRightChannelPGAEdit" << "请输入正确的拾音参数";
        QTest::newRow("a model") << "DeviceModeNumRightMicBox" << "器件型号不得为空";
    }
    void generateRefusals()
    {
        QFETCH(QString, emptied);
        QFETCH(QString, status);
        Fixture f;
        QVERIFY(f.open(4));
        Answers a;
        a.savePath = path("never.bin");
        answerWith(f, a);
        fillTab(f);
        // A line edit is cleared; otherwise the name is a combo box, and index -1 leaves it with
        // no selection.
        if (auto *edit = f.window->findChild<QLineEdit *>(emptied))
            edit->clear();
        else
            f.child<QComboBox>(emptied)->setCurrentIndex(-1);
        f.click("CfgCreatFileBtn");
        QCOMPARE(f.status(), status);
        // The refusal comes before both the header dialog and the save dialog, so no request is
        // recorded and nothing is written.
        QVERIFY(f.dialogs.isEmpty());
        QVERIFY(!QFileInfo::exists(a.savePath));
    }

    // The file, then the configuration read-all; the device runs the file's
    // configuration and the tab shows it.
    void downloadThenReadBack()
    {
        Fixture f;
        QVERIFY(f.open(16));
        Answers a;
        answerWith(f, a);
        fillTab(f);
        const QStringList filled = tabState(f);
        a.savePath = path("download.bin");
        f.click("CfgCreatFileBtn");
        const QByteArray file = readFile(a.savePath);
        QCOMPARE(file.size(), 576);

        scrambleTab(f);
        // Cleared so that the recorded requests are only the download's.
        f.peer->pty.clearRequests();
        // The write takes the path configFilePathEdit holds, which the generation above set.
        f.click("confgWriteBtn");
        QVERIFY(f.waitDone());
        QStringList sent;
        for (const PtyPeer::Request &r : f.peer->pty.requests())
            sent << QStringLiteral("%1/%2").arg(r.cmd).arg(r.subCmd, 2, 16, QLatin1Char('0'));
        // Two frames of group 3 carry the file and one of group 2 follows. The last eight are the
        // configuration read-all, in the same order readAllOrder checks.
        QCOMPARE(sent, (QStringList{"3/14", "3/15", "2/01", "0/01", "0/03", "0/05", "0/15", "0/17", "0/21", "0/23",
                                    "0/25"}));
        const auto start = f.peer->requestsFor(3, 0x14).first().payload;
        // The first frame is 128 bytes: a zero byte, the 64-byte header, and 63 more bytes not
        // checked here.
        QCOMPARE(start.size(), 128);
        QCOMPARE(start.at(0), '\0');
        QCOMPARE(start.mid(1, 64), file.left(64));
        const auto data = f.peer->requestsFor(3, 0x15).first().payload;
        // Eight bytes precede the body. Bytes 4 to 7, 00 02 00 00, read little-endian are 0x200 =
        // 512, the size of the body that follows.
        QCOMPARE(data.left(8).toHex(' '), QByteArray("00 00 00 00 00 02 00 00"));
        QCOMPARE(data.mid(8), file.mid(64));
        // The read-all has put the device's values, now the file's, back onto the scrambled tab.
        QCOMPARE(tabState(f), filled);

        // Read back: the device's file, byte for byte.
        a.savePath = path("readback.bin");
        f.child<QLabel>("errorMsgShowLabel")->clear();
        // The read asks for the save path before it sends anything, so that dialog is already
        // recorded before the wait.
        f.click("configReadBtn");
        QCOMPARE(f.dialogs.last().text, QStringLiteral("读取到文件"));
        QVERIFY(f.waitDone());
        QCOMPARE(readFile(a.savePath), file);
    }

    void pathField()
    {
        Fixture f;
        QVERIFY(f.open(4));
        Answers a;
        answerWith(f, a);
        auto *field = f.child<QLineEdit>("configFilePathEdit");
        auto *error = f.child<QLabel>("cfgFileShowErrorLabel");
        a.openPath = path("chosen.bin");
        // A leftover error text, which choosing a file must clear.
        error->setText(QStringLiteral("old"));
        f.click("configBrowseBtn");
        QCOMPARE(f.dialogs.last().text, QStringLiteral("选择烧录的文件"));
        // The chosen path goes into both the text and the tooltip of the field.
        QCOMPARE(field->text(), a.openPath);
        QCOMPARE(field->toolTip(), a.openPath);
        QVERIFY(error->text().isEmpty());
        field->clear();
        // With the field empty, the write is refused before any file check.
        f.click("confgWriteBtn");
        QCOMPARE(f.status(), QStringLiteral("请选择一个配置文件"));
        // A file that is not there: named as the configuration file.
        field->setText(path("absent.bin"));
        f.click("confgWriteBtn");
        QCOMPARE(f.status(), QStringLiteral("配置文件不存在"));
    }
};

QTEST_MAIN(TestConfigFile)
#include "tst_configfile.moc"
