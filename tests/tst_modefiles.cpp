// Mode files through the real window against a hearing aid on a
// pseudo-terminal: generate from the algorithm panels, preview back into
// them, the rows of the "OTA" tab, the download frames with the channel-count
// check, and the read-back of a file longer than one chunk.

#include "support/algpanelfixture.h"
#include "support/modesample.h"

#include "core/atomic_file.h"
#include "core/eq_codec.h"
#include "core/file_header.h"
#include "core/param_files.h"
#include "core/transfer.h"
#include "link/crc16.h"
#include "link/serialwork.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace algtest;

namespace {

// The file-dialog filter that both the generate and the browse dialogs are expected to pass; the
// tests compare it verbatim.
const QString kBinFilter = QStringLiteral("Bin Files (*.bin);;All files (*)");

// How the test answers the window's dialogs.
struct Answers
{
    // When false, the header dialog is left open without its fields filled or its confirm button
    // clicked, so the window sees an unconfirmed header and must stop.
    bool confirmHeader = true;
    // Seven characters, so with its terminating zero it fills the eight header bytes 8 to 15 that
    // the generate test compares.
    QString code = QStringLiteral("ABC1234");
    // Also seven characters, filling header bytes 16 to 23 with its zero.
    QString version = QStringLiteral("1.02.03");
    // An empty path stands for a cancelled save dialog; generateRefusals and channelCountCheck
    // rely on that.
    QString savePath;
    QString openPath;
    // Returned for every question box, so rows that test the refusal branch must set
    // QMessageBox::No before calling answerWith.
    int question = QMessageBox::Yes; // QMessageBox::No for "否"
};

// The lambda captures `a` by reference, so tests may set savePath or openPath after this call and
// the next dialog sees the new value; `a` must outlive every dialog the fixture raises.
void answerWith(Fixture &f, Answers &a)
{
    // The returned QVariant is the dialog's result: a path for the file dialogs, a button code for
    // questions, nothing for the header dialog, which is driven through its own widgets instead.
    f.dialogs.answerWith([&a](const Dialogs::Request &r) -> QVariant {
        switch (r.kind) {
        case Dialogs::Kind::Dialog:
            if (a.confirmHeader) {
                r.dialog->findChild<QLineEdit *>(QStringLiteral("FileVersionLineEdit"))->setText(a.version);
                r.dialog->findChild<QLineEdit *>(QStringLiteral("FileIdentificationCodeLineEdit"))->setText(a.code);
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
            // Any other message box is answered with Ok, which lets the status and error boxes
            // close without stopping the test.
            return int(QMessageBox::Ok);
        }
    });
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file and an empty file both read as an empty array, so a caller that must tell
    // them apart checks existence separately.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate makes a rerun of a data row overwrite a longer file left by an earlier run; a short
    // write counts as failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

pfile::ModeContent distinctContent(int channels, int seed)
{
    return modesample::content(channels, seed);
}

QByteArray modeFile(const pfile::ModeContent &m)
{
    return modesample::file(m);
}

// Puts `m` into the device's active set, as a download of it would.
void loadDevice(Peer &p, const pfile::ModeContent &m)
{
    // Channel values and the attack and release times go in one combined WDRC block, then NR, NLI
    // and EQ each in their own write.
    const QByteArray block = algo::buildWdrcAllBlock(m.channels, m.times);
    // Each write is handed to the simulated device directly, not through the serial link, and must
    // answer with the single byte 0; any other reply fails the test before the window opens.
    QCOMPARE(p.device.handle(cmd::Algorithm, algo::WriteWdrcAll, block), QByteArray(1, '\0'));
    QCOMPARE(p.device.handle(cmd::Algorithm, algo::WriteNr, algo::buildNrPayload(m.nr)), QByteArray(1, '\0'));
    QCOMPARE(p.device.handle(cmd::Algorithm, algo::WriteNli, algo::buildNliPayload(m.nli.left, m.nli.right)),
             QByteArray(1, '\0'));
    QCOMPARE(p.device.handle(cmd::Algorithm, algo::WriteEq, algo::buildEqPayload(m.eq)), QByteArray(1, '\0'));
}

// Everything a mode file restores, as the panels show it. The NLI level is
// left out: the device measures it, a file holds 0 there.
QStringList panelState(const Fixture &f)
{
    QStringList s;
    // The channel count is recorded first, so two states with different counts differ even when
    // the shared rows agree.
    s << QStringLiteral("count %1").arg(f.child<QComboBox>("WDRCChannelCounBox")->currentText());
    // Only the rows the current count puts in use are read, so rows hidden by a smaller count do
    // not count towards the comparison.
    const auto rows = f.rowsInUse();
    for (int k = 0; k < rows.size(); ++k) {
        // The compression ratio is printed with one decimal, so values that differ only past the
        // first decimal compare equal.
        s << QStringLiteral("row %1: %2 %3 %4 %5")
                 .arg(k)
                 .arg(f.gain(k)->currentText(), f.ct(k)->currentText(), f.mpo(k)->currentText())
                 .arg(f.cr(k)->value(), 0, 'f', 1);
    }
    // Attack time, release time, the NR slider and both calibration fields follow as bare values,
    // with no labels of their own.
    s << f.child<QLineEdit>("WDRCATLineEdit")->text() << f.child<QLineEdit>("WDRCRTLineEdit")->text();
    s << QString::number(f.child<QSlider>("NoiseHorizontalSlider")->value());
    s << f.child<QLineEdit>("NRNLICalibrationLeftLineEdit")->text()
      << f.child<QLineEdit>("NRNLICalibrationRightLineEdit")->text();
    for (int b = 0; b < f.bands().size(); ++b)
        s << QStringLiteral("band %1: %2 %3").arg(b).arg(f.eqSlider(b)->value()).arg(f.eqLabel(b));
    return s;
}

// Every value a mode file holds, changed on screen to something else.
void scramble(Fixture &f)
{
    // The signals are blocked so that only the widget changes; a handler reacting to the change
    // could otherwise rewrite other fields or send to the device.
    auto other = [](QComboBox *box) {
        const QSignalBlocker b(box);
        box->setCurrentIndex(box->currentIndex() == 0 ? 1 : 0);
    };
    // Every row is scrambled, not only those in use, so a preview that reveals rows after a count
    // change cannot find old values left in them.
    for (int k = 0; k < f.rows().size(); ++k) {
        other(f.gain(k));
        other(f.ct(k));
        other(f.mpo(k));
        const QSignalBlocker b(f.cr(k));
        // The ratio toggles across 2.0, between 1.0 and 4.0, so it always moves whatever value the
        // device gave it.
        f.cr(k)->setValue(f.cr(k)->value() > 2.0 ? 1.0 : 4.0);
    }
    f.child<QLineEdit>("WDRCATLineEdit")->setText(QStringLiteral("9"));
    f.child<QLineEdit>("WDRCRTLineEdit")->setText(QStringLiteral("99"));
    auto *nr = f.child<QSlider>("NoiseHorizontalSlider");
    // This slider is changed without a blocker, unlike the combo boxes, so its own handlers do
    // run.
    nr->setValue(nr->value() == 0 ? -1 : 0);
    f.child<QLineEdit>("NRNLICalibrationLeftLineEdit")->setText(QStringLiteral("33"));
    f.child<QLineEdit>("NRNLICalibrationRightLineEdit")->setText(QStringLiteral("-33"));
    for (int b = 0; b < f.bands().size(); ++b) {
        QSlider *s = f.eqSlider(b);
        const QSignalBlocker block(s);
        s->setValue(s->value() == 0 ? -1 : 0);
        // With the slider's signals blocked, the value label next to it would not follow, so it is
        // set by hand to keep slider and label agreeing as panelState reads them.
        f.bands().at(b)->setValueText(s->value());
    }
}

// Formats each request for the given command as "cmd/sub", with the sub-command in two hex digits:
// command 3 with 0x18 becomes "3/18".
QStringList requestsOf(const Peer &p, uchar cmd)
{
    QStringList out;
    for (const PtyPeer::Request &r : p.pty.requests()) {
        if (r.cmd == cmd)
            out << QStringLiteral("%1/%2").arg(r.cmd).arg(r.subCmd, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// Frames are queued at once when an operation starts, so right after a click
// an idle worker means the click sent nothing.
bool nothingQueued(const Fixture &f)
{
    // Both counts are needed: a frame already taken off the queue shows only as a busy worker.
    return f.window->worker()->queuedCount() == 0 && !f.window->worker()->isBusy();
}

// Little-endian 32-bit read at byte `at`: the bytes e8 01 00 00 give 0x1e8, that is 488. The
// caller must supply at least four bytes from `at`.
quint32 le32(const QByteArray &b, int at)
{
    return quint32(uchar(b.at(at))) | quint32(uchar(b.at(at + 1))) << 8 | quint32(uchar(b.at(at + 2))) << 16
           | quint32(uchar(b.at(at + 3))) << 24;
}

} // namespace

// Each slot opens its own Fixture, so no window, device or pseudo-terminal state passes between
// tests; only m_dir is shared, with every test naming its files apart.
class TestModeFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // All files of a run live in one temporary folder, which is removed with the test object.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Runs once before any test; an invalid temporary folder stops the whole run, since every path
    // is built from it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        fillResultTexts();
        fillFileKindNames();
    }

    // ---- generate and preview ----------------------------------------------

    void generateThenPreview_data()
    {
        // Both ends of the channel range are covered, so the row placement and the count byte are
        // each checked at 4 and at 32.
        QTest::addColumn<int>("channels");
        QTest::newRow("4 channels") << 4;
        QTest::newRow("32 channels") << 32;
    }
    void generateThenPreview()
    {
        QFETCH(int, channels);
        // Seed 11 gives the content a known set of values; the same call rebuilds it for the
        // comparisons below.
        const pfile::ModeContent content = distinctContent(channels, 11);
        Fixture f;
        // The device is loaded before the window connects, so the panels show the device's values
        // as soon as open returns.
        QVERIFY(f.open(channels, [&](Peer &p) { loadDevice(p, content); }));
        Answers a;
        answerWith(f, a);
        const QStringList before = panelState(f);
        // The last row's gain must already show the device value, proving the panels were filled
        // from the device and not left at defaults.
        QCOMPARE(f.gain(channels - 1)->currentText(), QString::number(content.channels.at(channels - 1).gain));

        a.savePath = path(QStringLiteral("generated%1.bin").arg(channels));
        // Generating first raises the header dialog (answered with code and version), then the
        // save dialog, which is why two dialogs are expected.
        f.click("AlgUIDataToFileBtn");
        QCOMPARE(f.status(), QStringLiteral("操作成功"));
        QCOMPARE(f.dialogs.size(), 2);
        QCOMPARE(f.dialogs.at(0).kind, Dialogs::Kind::Dialog);
        QCOMPARE(f.dialogs.at(1).text, QStringLiteral("生成模式文件"));
        QCOMPARE(f.dialogs.at(1).filter, kBinFilter);

        const QByteArray file = readFile(a.savePath);
        // 1088 is the 64-byte header plus a 1024-byte body, the same for 4 and for 32 channels.
        QCOMPARE(file.size(), 1088);
        QByteArray header, body;
        QCOMPARE(filehead::check(file, filehead::KindMode, &header, &body), filehead::Check::Ok);
        // Code and version each take eight bytes with zero padding, at header offsets 8 and 16.
        QCOMPARE(header.mid(8, 16), QByteArray("ABC1234\0" "1.02.03\0", 16));
        // The file holds what the device holds: the panels were read from it.
        QByteArray expected = *pfile::buildModeBody(content);
        // File byte 575 is body byte 511, the channel-count slot.
        QCOMPARE(int(uchar(file.at(575))), channels);
        // The EQ block sits at file offset 704 (body offset 640) and takes 64 bytes, byte for byte
        // the payload written to the device.
        QCOMPARE(file.mid(704, 64), algo::buildEqPayload(content.eq));
        QCOMPARE(body, expected);

        // The count is switched to the other value as well, so the preview must set the count back
        // and repopulate the rows.
        scramble(f);
        f.child<QComboBox>("WDRCChannelCounBox")->setCurrentText(channels == 4 ? "32" : "4");
        QVERIFY(panelState(f) != before);

        // Clearing the recorded dialogs and the status label makes the checks below see only what
        // the preview produces.
        f.dialogs.clear();
        a.openPath = a.savePath;
        f.child<QLabel>("errorMsgShowLabel")->clear();
        f.click("AlgFileDataToUiBtn");
        // The check runs right after the click, when a transfer would already have queued its
        // frames.
        QVERIFY(nothingQueued(f)); // a preview sends nothing
        QCOMPARE(f.status(), QStringLiteral("操作成功"));
        QCOMPARE(f.dialogs.size(), 1);
        QCOMPARE(f.dialogs.at(0).text, QStringLiteral("预览模式文件"));
        // The preview sets the count from the file, so exactly `channels` rows are in use again.
        QCOMPARE(f.rowsInUse().size(), channels);
        QCOMPARE(panelState(f), before);
        // The level label shows the zero the file stores in the level slot, not the value the
        // device measured.
        QCOMPARE(f.child<QLabel>("showNRNLISPLLabel")->text(), QStringLiteral("0"));
    }

    // The row of the file, not of the panel, decides: an 8-channel file into
    // a panel of 32 rows fills rows 0 to 7; a count byte of 0 stands for 32.
    void previewPlacesEveryField()
    {
        Fixture f;
        QVERIFY(f.open(32));
        Answers a;
        answerWith(f, a);
        pfile::ModeContent m = distinctContent(8, 4);
        // A negative EQ value checks that the slider and its label carry the sign.
        m.eq[1] = -20;
        // Writing the body by hand, with a header built for it, lets the test alter single body
        // bytes and still pass the header check.
        QByteArray body = *pfile::buildModeBody(m);
        body[pfile::kModeNliOffset] = char(-61); // the level slot
        a.openPath = path(QStringLiteral("eight.bin"));
        // The header is built over the final body, so its CRC matches and only the content decides
        // what the panels show.
        QVERIFY(writeFile(a.openPath, filehead::build(filehead::KindMode, "C", "V", body) + body));
        f.click("AlgFileDataToUiBtn");
        QVERIFY(nothingQueued(f));
        QCOMPARE(f.status(), QStringLiteral("操作成功"));
        QCOMPARE(f.child<QComboBox>("WDRCChannelCounBox")->currentText(), QStringLiteral("8"));
        QCOMPARE(f.rowsInUse().size(), 8);
        // Row k's gain is body byte k, its MPO byte 32 + k and its CT byte 64 + k, so row 3 reads
        // bytes 3, 35 and 67.
        QCOMPARE(f.gain(3)->currentText(), QString::number(uchar(body.at(3))));
        QCOMPARE(f.mpo(3)->currentText(), QString::number(uchar(body.at(35))));
        QCOMPARE(f.ct(3)->currentText(), QString::number(uchar(body.at(67))));
        QCOMPARE(f.eqSlider(1)->value(), -20);
        QCOMPARE(f.eqLabel(1), QStringLiteral("-20"));
        // The level slot is shown as a signed byte: the char -61 written above appears as "-61".
        QCOMPARE(f.child<QLabel>("showNRNLISPLLabel")->text(), QStringLiteral("-61"));
        QCOMPARE(f.child<QLineEdit>("NRNLICalibrationLeftLineEdit")->text(), QString::number(m.nli.left));
        QCOMPARE(f.child<QSlider>("NoiseHorizontalSlider")->value(), m.nr);

        // Count byte 0: the rows of 32 channels.
        body[pfile::kModeChannelCountOffset] = 0;
        // The header is built again, because a changed body with the old header would fail its CRC
        // check.
        QVERIFY(writeFile(a.openPath, filehead::build(filehead::KindMode, "C", "V", body) + body));
        f.click("AlgFileDataToUiBtn");
        // A stored count of 0 is read as 32, so all 32 rows come into use.
        QCOMPARE(f.child<QComboBox>("WDRCChannelCounBox")->currentText(), QStringLiteral("32"));
        QCOMPARE(f.rowsInUse().size(), 32);
    }

    void previewRefusals_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer"); // to the tamper question
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("box");
        // A row with `shown` false expects the panels to be left exactly as before the click.
        QTest::addColumn<bool>("shown"); // the panels took the file

        // Seed 7 with 16 channels is rebuilt in previewRefusals to check row 15 when a file is
        // accepted.
        const pfile::ModeContent m = distinctContent(16, 7);
        const QByteArray good = modeFile(m);
        QByteArray tampered = good;
        // Flipping the lowest bit of body byte 650 (file byte 714, inside the EQ block) keeps the
        // length intact but breaks the CRC.
        tampered[704 + 10] = char(tampered[704 + 10] ^ 1);
        // The body without its header is reused to make files whose headers are rebuilt and so
        // pass the CRC.
        const QByteArray body = good.mid(64);
        QByteArray fiveChannels = body;
        // Body byte 511 is the count slot; 5 is not a supported count, and the rebuilt header
        // keeps the CRC valid so only the count is refused.
        fiveChannels[511] = 5;

        // Only a tampered file raises a question; its answer decides whether the panels take the
        // file anyway.
        QTest::newRow("tampered, 否") << tampered << true << int(QMessageBox::No)
                                      << "模式文件已篡改，已停止预览" << false << false;
        QTest::newRow("tampered, 继续预览") << tampered << true << int(QMessageBox::Yes) << "操作成功" << false << true;
        QTest::newRow("configuration file")
            << filehead::build(filehead::KindConfig, "C", "V", body) + body << true << 0
            << "模式文件不合法，请重新选择" << true << false;
        // Replacing the first six bytes removes the magic, so the file is refused as having no
        // header at all.
        QTest::newRow("no magic") << QByteArray("KORVEY") + good.mid(6) << true << 0
                                  << "模式文件不含文件头，请重新选择" << false << false;
        // One byte short of the 64-byte header reads as having no header, like a missing magic.
        QTest::newRow("63 bytes") << good.left(63) << true << 0 << "模式文件不含文件头，请重新选择" << false << false;
        // A valid header over an empty body is refused as incomplete rather than as headerless.
        QTest::newRow("header only") << filehead::build(filehead::KindMode, "C", "V", {}) << true << 0
                                     << "模式文件不完整，请重新选择" << false << false;
        // Only 63 of the 64 EQ bytes are present, so the body ends one byte early.
        QTest::newRow("last EQ band missing") << good.left(64 + 640 + 63) << true << 0
                                              << "模式文件不完整，请重新选择" << false << false;
        QTest::newRow("empty") << QByteArray() << true << 0 << "预览模式文件为空" << false << false;
        // Both an empty file and a missing one read as an empty array, so `exists` alone separates
        // the two messages.
        QTest::newRow("missing") << QByteArray() << false << 0 << "预览模式文件不存在" << false << false;
        // The header is built over the altered body, so the CRC passes and the count of 5 itself
        // is what is refused.
        QTest::newRow("5 channels")
            << filehead::build(filehead::KindMode, "C", "V", fiveChannels) + fiveChannels << true << 0
            << "模式文件通道数量5不受支持" << false << false;
    }
    void previewRefusals()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(QString, status);
        QFETCH(bool, box);
        QFETCH(bool, shown);
        Fixture f;
        QVERIFY(f.open(4));
        Answers a;
        a.question = answer;
        answerWith(f, a);
        a.openPath = path(QStringLiteral("preview-%1.bin").arg(QTest::currentDataTag()));
        // Removing first makes the "missing" row really missing and keeps a file left by an
        // earlier run from being read.
        QFile::remove(a.openPath);
        if (exists)
            QVERIFY(writeFile(a.openPath, file));
        const QStringList before = panelState(f);

        f.click("AlgFileDataToUiBtn");
        QCOMPARE(f.status(), status);
        // `box` says whether the status text was also shown in a message box; for most refusals it
        // appears only in the status label.
        QCOMPARE(f.dialogTexts().contains(status), box);
        // The question must appear exactly for the tampered rows, whatever the answer to it.
        const bool asked = f.dialogTexts().contains(QStringLiteral("模式文件已篡改,是否继续预览?"));
        QCOMPARE(asked, QByteArray(QTest::currentDataTag()).startsWith("tampered"));
        if (asked) {
            // Index 1, because index 0 is the open-file dialog.
            const Dialogs::Request &q = f.dialogs.at(1);
            QCOMPARE(q.title, QStringLiteral("提示"));
            QCOMPARE(q.action, QStringLiteral("继续预览"));
        }
        // An accepted file sets 16 rows and row 15 takes the gain of the content the file was made
        // from.
        if (shown) {
            QCOMPARE(f.child<QComboBox>("WDRCChannelCounBox")->currentText(), QStringLiteral("16"));
            QCOMPARE(f.gain(15)->currentText(), QString::number(distinctContent(16, 7).channels.at(15).gain));
        } else {
            QCOMPARE(panelState(f), before);
        }
    }

    // ---- generate refusals ------------------------------------------------

    void generateRefusals_data()
    {
        // The name of a line edit cleared before the click, so the field check refuses before any
        // dialog opens.
        QTest::addColumn<QString>("emptied");   // a field cleared first
        QTest::addColumn<bool>("confirm");      // the header dialog
        // Relative to a fresh temporary folder; "." stands for that folder itself, so the save
        // path is a directory.
        QTest::addColumn<QString>("target");    // "" = the save dialog is cancelled
        QTest::addColumn<QString>("status");
        // The number of dialogs raised: 0 when a field is refused, 1 for the unconfirmed header
        // dialog, 2 once the save dialog has also opened.
        QTest::addColumn<int>("dialogs");
        QTest::newRow("attack time empty") << "WDRCATLineEdit" << true << "x.bin" << "请输入正确WDRC的时间参数" << 0;
        QTest::newRow("release time empty") << "WDRCRTLineEdit" << true << "x.bin" << "请输入正确WDRC的时间参数" << 0;
        QTest::newRow("left calibration empty")
            << "NRNLICalibrationLeftLineEdit" << true << "x.bin" << "请输入正确的噪声等级识别的校准值参数" << 0;
        QTest::newRow("header dialog not confirmed") << "" << false << "x.bin" << "" << 1;
        QTest::newRow("save dialog cancelled") << "" << true << "" << "" << 2;
        QTest::newRow("folder missing") << "" << true << "no/such/folder/x.bin" << "write failed" << 2;
        QTest::newRow("a folder in the way") << "" << true << "." << "write failed" << 2;
    }
    // Whatever the refusal, no file may appear in the target folder, not even a temporary one left
    // by a failed write.
    void generateRefusals()
    {
        QFETCH(QString, emptied);
        QFETCH(bool, confirm);
        QFETCH(QString, target);
        QFETCH(QString, status);
        QFETCH(int, dialogs);
        Fixture f;
        QVERIFY(f.open(4));
        Answers a;
        a.confirmHeader = confirm;
        // A folder of its own for each row, so the emptiness check at the end is not upset by
        // other tests' files.
        QTemporaryDir dir;
        // A cancelled save dialog answers an empty path; "." points at the folder itself, so the
        // write meets a directory.
        a.savePath = target.isEmpty() ? QString() : (target == "." ? dir.path() : dir.filePath(target));
        answerWith(f, a);
        if (!emptied.isEmpty())
            f.child<QLineEdit>(emptied)->clear();
        f.child<QLabel>("errorMsgShowLabel")->clear();
        f.click("AlgUIDataToFileBtn");
        QCOMPARE(f.dialogs.size(), dialogs);
        // The expected write-failed text is built from the same helpers the window uses, with an
        // empty reason when targetRefusal gives none.
        if (status == QLatin1String("write failed"))
            QCOMPARE(f.status(), pfile::writeFailedMessage(a.savePath, afile::targetRefusal(a.savePath).value_or(QString())));
        else
            QCOMPARE(f.status(), status);
        // Nothing left in the folder, not even a temporary file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // ---- the rows of the "OTA" tab -----------------------------------------

    void rowCount()
    {
        // Gives '1' or '0' for the group boxes of rows 1 to 4, so "1100" means rows 1 and 2
        // enabled.
        auto enabled = [](QWidget *window) {
            QString s;
            for (int n = 1; n <= 4; ++n)
                s += window->findChild<QWidget *>(QStringLiteral("algGroupBox_%1").arg(n))->isEnabled() ? '1' : '0';
            return s;
        };
        {
            // The form's count holds from the start.
            Window fresh;
            // Before any device is connected the count is 3, with the first three rows enabled.
            QCOMPARE(fresh.findChild<QComboBox *>("exportArgCountBox")->currentText(), QStringLiteral("3"));
            QCOMPARE(enabled(&fresh), QStringLiteral("1110"));
        }
        // The device's parameter-set count sets it; the user may change it.
        Fixture f;
        // The device is told it holds two parameter sets before the window connects; the write
        // must be accepted with the byte 0.
        QVERIFY(f.open(4, [](Peer &p) {
            QCOMPARE(p.device.handle(cmd::Config, cfg::WriteParamSetCount, QByteArray(1, 2)),
                     QByteArray(1, '\0'));
        }));
        auto *box = f.child<QComboBox>("exportArgCountBox");
        // The count read from the device replaces the form's 3.
        QCOMPARE(box->currentText(), QStringLiteral("2"));
        QCOMPARE(enabled(f.window.get()), QStringLiteral("1100"));
        const QStringList expected{"1000", "1100", "1110", "1111"};
        // The order 4, 1, 3, 2 moves the count both up and down, so rows must be enabled and
        // disabled again.
        for (int n : {4, 1, 3, 2}) {
            box->setCurrentText(QString::number(n));
            QCOMPARE(enabled(f.window.get()), expected.at(n - 1));
        }
    }

    void browseAndPath()
    {
        Fixture f;
        QVERIFY(f.open(4));
        Answers a;
        answerWith(f, a);
        a.openPath = path(QStringLiteral("browse.bin"));
        QVERIFY(writeFile(a.openPath, "x"));
        auto *field = f.child<QLineEdit>("AlgArgUpdataFilePathlineEdit_2");
        auto *error = f.child<QLabel>("AlgArgErrorLabel_2");
        error->setText(QStringLiteral("old"));
        f.click("AlgArgUpdataBrowesFileBtn_2");
        // The browse dialog's title names the row, here row 2.
        QCOMPARE(f.dialogs.last().text, QStringLiteral("选择模式2文件"));
        QCOMPARE(f.dialogs.last().filter, kBinFilter);
        QCOMPARE(field->text(), a.openPath);
        QCOMPARE(field->toolTip(), a.openPath);
        QVERIFY(error->text().isEmpty());
        // Browsing records the chosen file's folder as the session's last directory.
        QCOMPARE(f.window->session()->lastDirectory(), m_dir.path());

        // A file that cannot be read leaves the field alone.
        a.openPath = path(QStringLiteral("gone.bin"));
        // The dialog now answers a path that was never written, so the field must keep the earlier
        // file.
        f.click("AlgArgUpdataBrowesFileBtn_2");
        QCOMPARE(field->text(), path(QStringLiteral("browse.bin")));

        // With the path cleared, writing is refused before anything is sent.
        field->clear();
        f.click("AlgArgUpdataWriteBtn_2");
        QCOMPARE(f.status(), QStringLiteral("请选择模式2的文件"));
    }

    // ---- download ------------------------------------------------------------

    void downloadFrames()
    {
        Fixture f;
        QVERIFY(f.open(16));
        Answers a;
        answerWith(f, a);
        const pfile::ModeContent m = distinctContent(16, 21);
        const QByteArray file = modeFile(m);
        QVERIFY(writeFile(path("mode3.bin"), file));
        f.child<QLineEdit>("AlgArgUpdataFilePathlineEdit_3")->setText(path("mode3.bin"));
        // Requests from opening the window are cleared, so the count below covers only the
        // download.
        f.peer->pty.clearRequests();
        f.click("AlgArgUpdataWriteBtn_3");
        QVERIFY(f.waitDone());

        const auto &reqs = f.peer->pty.requests();
        // One start frame, two 512-byte data frames for the 1024-byte body, and one closing
        // command.
        QCOMPARE(reqs.size(), 4);
        QCOMPARE(command(reqs.at(0).cmd, reqs.at(0).subCmd), command(3, 0x18));
        // The start frame is 128 bytes: the slot index, the 64-byte file header, a 14-byte time
        // stamp and 49 zero bytes.
        const QByteArray start = reqs.at(0).payload;
        QCOMPARE(start.size(), 128);
        // Row 3 goes to slot 2: the slot index counts from 0.
        QCOMPARE(int(start.at(0)), 2);
        QCOMPARE(start.mid(1, 64), file.left(64));
        // The time stamp is made when the frame is built, so only its form is checked.
        QVERIFY(filehead::isTimeStamp(start.mid(65, 14)));
        QCOMPARE(start.mid(79), QByteArray(49, '\0'));
        for (int k = 0; k < 2; ++k) {
            const PtyPeer::Request &d = reqs.at(1 + k);
            QCOMPARE(command(d.cmd, d.subCmd), command(3, 0x19));
            // Each data frame opens with the chunk index and the chunk length as little-endian
            // 32-bit values, then the body bytes of that chunk.
            QCOMPARE(le32(d.payload, 0), quint32(k));
            QCOMPARE(le32(d.payload, 4), 512u);
            QCOMPARE(d.payload.mid(8), file.mid(64 + 512 * k, 512));
        }
        // Command 2/0x01 with an empty payload follows the last data frame.
        QCOMPARE(command(reqs.at(3).cmd, reqs.at(3).subCmd), command(2, 0x01));
        QVERIFY(reqs.at(3).payload.isEmpty());
        QCOMPARE(f.child<QProgressBar>("showProcessProgressBar")->format(), QStringLiteral("读/写进度为: 100.00%"));
        // The device keeps the header under the mode kind in slot 2, the same slot the start frame
        // named.
        QCOMPARE(f.peer->device.storedHeader(filehead::KindMode, 2), file.left(64));
    }

    void downloadRefusals_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("box");
        const QByteArray good = modeFile(distinctContent(16, 2));
        QByteArray tampered = good;
        // File byte 100 is body byte 36, so the CRC no longer matches.
        tampered[100] = char(tampered[100] ^ 4);
        QByteArray otherHeader = good;
        // These bytes are outside the CRC; a file with them changed must download as it is.
        otherHeader[8] = 'X';   // the code, the version and reserved bytes
        otherHeader[20] = 'Y';  // are not protected
        otherHeader[40] = 9;
        // The length field is not protected by the CRC either, but a header
        // that announces another length than its body is refused before
        // anything goes out: the device would keep a cut body or wait.
        QByteArray longer = good;
        // Raising byte 24 by one makes the stated length one more than the body; the expected
        // message names both lengths.
        longer[24] = char(uchar(longer[24]) + 1);
        // The body length the message quotes, 1024 for this file.
        const int body = good.size() - 64;
        QTest::newRow("missing") << QByteArray() << false << "模式1文件不存在" << false;
        QTest::newRow("empty") << QByteArray() << true << "模式1文件为空" << false;
        QTest::newRow("63 bytes") << good.left(63) << true << "模式1文件不含文件头，请重新生成" << false;
        QTest::newRow("no magic") << QByteArray("korvex") + good.mid(6) << true << "模式1文件不含文件头，请重新生成" << false;
        // Byte 6 holds the file kind; setting it to 2 makes a mode file read as a configuration
        // file.
        QTest::newRow("configuration file") << QByteArray(good).replace(6, 1, "\x02") << true
                                            << "模式1文件不合法，请重新选择" << true;
        QTest::newRow("tampered") << tampered << true << "模式1文件已篡改，请重新选择" << true;
        // The only row expected to succeed; the test then checks the frames it sent and returns.
        QTest::newRow("header fields are not protected") << otherHeader << true << "操作成功" << false;
        QTest::newRow("length field differs from the body")
            << longer << true
            << QStringLiteral("模式1文件头所写长度（%1字节）与文件内容（%2字节）不符，请重新选择").arg(body + 1).arg(body)
            << false;
    }
    void downloadRefusals()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, exists);
        QFETCH(QString, status);
        QFETCH(bool, box);
        Fixture f;
        QVERIFY(f.open(16));
        Answers a;
        answerWith(f, a);
        // The data tag names the file, so each row has its own path.
        const QString p = path(QStringLiteral("dl-%1.bin").arg(QTest::currentDataTag()));
        // Removing first keeps a file left by an earlier run from turning the "missing" row into a
        // different refusal.
        QFile::remove(p);
        if (exists)
            QVERIFY(writeFile(p, file));
        f.child<QLineEdit>("AlgArgUpdataFilePathlineEdit_1")->setText(p);
        f.peer->pty.clearRequests();
        f.child<QLabel>("errorMsgShowLabel")->clear();
        f.click("AlgArgUpdataWriteBtn_1");
        // Success queues frames that must be awaited before the requests are complete.
        if (status == QStringLiteral("操作成功")) {
            QVERIFY(f.waitDone());
            QCOMPARE(requestsOf(*f.peer, 3), (QStringList{"3/18", "3/19", "3/19"}));
            return;
        }
        QCOMPARE(f.status(), status);
        QCOMPARE(f.dialogTexts().contains(status), box);
        // Every refusal must come before any frame is queued.
        QVERIFY(nothingQueued(f));
    }

    // The channel count the file states against the one the device runs.
    void channelCountCheck_data()
    {
        // The channel count the device reports; 0 in `stated` means the file states no count.
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("stated");
        QTest::addColumn<int>("answer");   // to the update question
        QTest::addColumn<bool>("saveAs");  // a path for the updated file
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("box");
        // Matching counts download without a question.
        QTest::newRow("16 on 16") << 16 << 16 << 0 << false << "操作成功" << false;
        // A stated count that differs from the device's is refused outright.
        QTest::newRow("16 on 32") << 32 << 16 << 0 << false << "模式1文件通道数量不匹配，请重新选择" << true;
        // An unstated count on a 16-channel device is refused without the update question.
        QTest::newRow("unstated on 16") << 16 << 0 << 0 << false << "模式1文件通道数量不匹配，请重新选择" << true;
        // Only the unstated-on-32 case asks whether to update the file; "No" stops the download.
        QTest::newRow("unstated on 32, 否") << 32 << 0 << int(QMessageBox::No) << false
                                            << "模式1文件通道数量不匹配，已停止导入" << false;
        // Yes to the update with a cancelled save dialog leaves an empty status and sends nothing.
        QTest::newRow("unstated on 32, update cancelled") << 32 << 0 << int(QMessageBox::Yes) << false << "" << false;
        // Yes with a save path writes an updated copy and downloads it.
        QTest::newRow("unstated on 32, updated") << 32 << 0 << int(QMessageBox::Yes) << true << "操作成功" << false;
    }
    void channelCountCheck()
    {
        QFETCH(int, device);
        QFETCH(int, stated);
        QFETCH(int, answer);
        QFETCH(bool, saveAs);
        QFETCH(QString, status);
        QFETCH(bool, box);
        Fixture f;
        QVERIFY(f.open(device));
        // The window must report the device's count before the check is tested against it.
        QCOMPARE(f.window->deviceChannelCount(), device);
        Answers a;
        a.question = answer;
        const QString updated = path(QStringLiteral("updated-%1.bin").arg(QTest::currentDataTag()));
        // Without saveAs the save dialog answers an empty path, which counts as cancelled.
        a.savePath = saveAs ? updated : QString();
        answerWith(f, a);
        pfile::ModeContent m = distinctContent(device, 5);
        // The content has the device's number of channels; only the stated count differs.
        m.channelCount = stated;
        const QByteArray file = modeFile(m);
        const QString original = path(QStringLiteral("original-%1.bin").arg(QTest::currentDataTag()));
        QVERIFY(writeFile(original, file));
        auto *field = f.child<QLineEdit>("AlgArgUpdataFilePathlineEdit_1");
        field->setText(original);
        f.peer->pty.clearRequests();
        f.child<QLabel>("errorMsgShowLabel")->clear();

        f.click("AlgArgUpdataWriteBtn_1");
        // The update question is the first dialog when it appears, and its button is named for
        // updating.
        const bool asked = f.dialogTexts().contains(QStringLiteral("模式1文件通道数量不匹配，是否更新文件"));
        QCOMPARE(asked, stated == 0 && device == 32);
        if (asked)
            QCOMPARE(f.dialogs.first().action, QStringLiteral("更新"));
        QCOMPARE(f.dialogTexts().contains(status), box);
        // Every refusal leaves the path field, the original file and the queue as they were.
        if (status != QStringLiteral("操作成功")) {
            QCOMPARE(f.status(), status);
            QVERIFY(nothingQueued(f));
            QCOMPARE(field->text(), original);
            QCOMPARE(readFile(original), file);
            return;
        }
        // Success sends one start frame and two data frames, checked below.
        QVERIFY(f.waitDone());
        QCOMPARE(requestsOf(*f.peer, 3), (QStringList{"3/18", "3/19", "3/19"}));
        // The header sent is bytes 1 to 64 of the start frame.
        const QByteArray sentHeader = f.peer->requestsFor(3, 0x18).first().payload.mid(1, 64);
        // With no update, the file goes out as it is, header included.
        if (!saveAs) {
            QCOMPARE(sentHeader, file.left(64));
            return;
        }
        // The updated file differs from the old one in body byte 511 and the
        // header's CRC only; the old file is as it was; the start frame
        // carries the new header.
        QCOMPARE(f.dialogs.at(1).text, QStringLiteral("更新模式文件"));
        QCOMPARE(f.dialogs.at(1).filter, kBinFilter);
        const QByteArray now = readFile(updated);
        QCOMPARE(now.size(), file.size());
        // Only body byte 511 and the header's CRC bytes 28 and 29 may differ; a differing byte is
        // reported by its index.
        for (int i = 0; i < now.size(); ++i) {
            if (i != 64 + 511 && i != 28 && i != 29)
                QVERIFY2(now.at(i) == file.at(i), qPrintable(QString::number(i)));
        }
        // The count slot now holds the device's 32.
        QCOMPARE(int(now.at(64 + 511)), 32);
        QCOMPARE(filehead::check(now, filehead::KindMode), filehead::Check::Ok);
        // The update writes a new file; the original keeps its bytes and the path field moves to
        // the new one.
        QCOMPARE(readFile(original), file);
        QCOMPARE(field->text(), updated);
        // The start frame carries the new header with its new CRC.
        QCOMPARE(sentHeader, now.left(64));
    }

    // A second transfer while the frames of the first are queued is refused;
    // once the first has ended, the next goes.
    void oneTransferAtATime()
    {
        Fixture f;
        QVERIFY(f.open(16));
        Answers a;
        answerWith(f, a);
        QVERIFY(writeFile(path("busy.bin"), modeFile(distinctContent(16, 9))));
        // Both rows get the same file, so the second click could only be refused for being busy.
        for (int n = 1; n <= 2; ++n)
            f.child<QLineEdit>(QStringLiteral("AlgArgUpdataFilePathlineEdit_%1").arg(n))->setText(path("busy.bin"));
        f.peer->pty.clearRequests();
        // The buttons are clicked directly, one after the other, while the first transfer's frames
        // are still queued.
        f.child<QPushButton>("AlgArgUpdataWriteBtn_1")->click();
        f.child<QPushButton>("AlgArgUpdataWriteBtn_2")->click();
        // The second download is refused with the busy message.
        QCOMPARE(f.status(), xfer::transferBusyMessage());
        a.savePath = path("busy-readback.bin");
        // A read-back for row 2 is refused too; its save path is set in case the refusal came too
        // late.
        f.child<QPushButton>("AlgArgUpdataReadBtn_2")->click();
        QCOMPARE(f.status(), xfer::transferBusyMessage());
        // The refusal comes before the read-back's save dialog, so that dialog is never raised.
        QVERIFY(!f.dialogTexts().contains(QStringLiteral("回读模式2文件"))); // refused before the dialog
        QVERIFY(f.waitDone());
        QCOMPARE(requestsOf(*f.peer, 3), (QStringList{"3/18", "3/19", "3/19"}));

        // After the first transfer ends, the queue is free and the next download goes.
        f.peer->pty.clearRequests();
        f.child<QPushButton>("AlgArgUpdataWriteBtn_2")->click();
        QVERIFY(f.waitDone());
        QCOMPARE(requestsOf(*f.peer, 3), (QStringList{"3/18", "3/19", "3/19"}));
        // Row 2's start frame names slot 1.
        QCOMPARE(f.peer->requestsFor(3, 0x18).first().payload.at(0), char(1));
    }

    // ---- read-back -------------------------------------------------------------

    // A header announcing 1000 bytes: requests (0, 512) and (1, 488), and a
    // file of 64 + 1000 bytes whose kind byte is the mode kind even though
    // the device's header says otherwise.
    void readBackInChunks()
    {
        Fixture f;
        QVERIFY(f.open(16));
        Answers a;
        answerWith(f, a);
        // A 1000-byte body needs a 512-byte chunk and a 488-byte chunk; bytes are i * 7 truncated
        // to a char, so each chunk's content is distinct.
        QByteArray body(1000, '\0');
        for (int i = 0; i < body.size(); ++i)
            body[i] = char(i * 7);
        // The device's stored header is of the configuration kind; the saved file must still come
        // out as a mode file.
        const QByteArray stored = filehead::build(filehead::KindConfig, "DEV0001", "2.03.04", body);
        // The script replaces the device: 0x1A answers with the stored header and a 14-digit time
        // stamp, 0x1B with the slice of the body at index * 512 and the requested length.
        f.peer->script = [&](const PtyPeer::Request &r) -> QByteArray {
            if (r.cmd == 3 && r.subCmd == 0x1A)
                return PtyPeer::ok(r, stored + "20240102030405");
            if (r.cmd == 3 && r.subCmd == 0x1B)
                return PtyPeer::ok(r, body.mid(int(le32(r.payload, 0)) * 512, int(le32(r.payload, 4))));
            // Any other request gets an empty array from the script.
            return QByteArray();
        };
        a.savePath = path("readback4.bin");
        // Four rows are put in use so that row 4's read button is enabled.
        f.child<QComboBox>("exportArgCountBox")->setCurrentText(QStringLiteral("4")); // the row in use
        f.peer->pty.clearRequests();
        f.child<QLabel>("errorMsgShowLabel")->clear();
        f.click("AlgArgUpdataReadBtn_4");
        QVERIFY(!f.dialogs.isEmpty());
        QCOMPARE(f.dialogs.last().text, QStringLiteral("回读模式4文件"));
        QVERIFY(f.waitDone());
        // Row 4 is slot 3, counting from 0.
        QCOMPARE(f.peer->requestsFor(3, 0x1A).first().payload, QByteArray(1, '\3'));
        const auto data = f.peer->requestsFor(3, 0x1B);
        QCOMPARE(data.size(), 2);
        // Chunk 0 with length 512: the two little-endian values 0 and 0x200.
        QCOMPARE(data.at(0).payload.toHex(' '), QByteArray("00 00 00 00 00 02 00 00"));
        // Chunk 1 with length 0x1e8, that is 488, the part of the 1000 bytes left after 512.
        QCOMPARE(data.at(1).payload.toHex(' '), QByteArray("01 00 00 00 e8 01 00 00"));
        const QByteArray file = readFile(a.savePath);
        QCOMPARE(file.size(), 64 + 1000);
        // The kind byte is 1, the mode kind, not the 2 of the stored header.
        QCOMPARE(int(file.at(6)), 1);
        QCOMPARE(file.mid(64), body);
        // The header is rebuilt for the mode kind, so its CRC checks out against the received
        // body.
        QCOMPARE(filehead::check(file, filehead::KindMode), filehead::Check::Ok);
        QCOMPARE(f.child<QProgressBar>("showProcessProgressBar")->format(), QStringLiteral("读/写进度为: 100.00%"));
    }
};

// Creates the application and runs every private slot of TestModeFiles as a test.
QTEST_MAIN(TestModeFiles)
#include "tst_modefiles.moc"
