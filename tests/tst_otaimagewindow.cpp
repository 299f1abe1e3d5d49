// The OTA image through the window, as a technician makes one: the tab's path
// fields name the parameter files, "生成镜像文件" saves the image, and
// "预览镜像文件" shows what an image holds in the version dialog. No device
// is involved.

#include "app/mainwindow.h"
#include "core/atomic_file.h"
#include "core/file_header.h"
#include "core/filekinds.h"
#include "core/firmware.h"
#include "core/ota_image.h"
#include "core/param_files.h"
#include "link/resulttexts.h"
#include "widgets/dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The status label text after a successful build or preview; every success check below compares
// against it.
const QString kSuccess = QStringLiteral("操作成功");

// Steps each byte by 13 from the seed and sets the low bit, so no byte is ever zero; for seed 1
// the bytes start 1, 15, 27. A matching block therefore cannot come from the image's zero fill.
QByteArray pattern(int n, uchar seed)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(uchar(seed + i * 13) | 0x01);
    return b;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a missing file fails the comparison
    // that follows rather than this helper.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the file opened and every byte was written; an existing file is truncated
    // first.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// What the version dialog showed when the test answered it.
struct Shown
{
    QString title;
    // Both sizes are compared against the same size, which checks that the dialog cannot be
    // resized.
    QSize fixedMin, fixedMax;
    // Keyed by object name, so unnamed labels share one key and the last one found replaces the
    // earlier ones.
    QMap<QString, QString> labels; // object name -> text
};

} // namespace

class TestOtaImageWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Rebuilt in init() and destroyed in cleanup(), so each test function and each data row starts
    // from a fresh form.
    std::unique_ptr<CHearingAidvMainWindow> m_window;
    // Every request the dialog handler answered since init(), in order; the tests count these to
    // tell whether a save dialog or a message box came up.
    QList<Dialogs::Request> m_requests;
    // The handler returns this for every save dialog, and m_openPath for every open dialog.
    QString m_savePath;
    QString m_openPath;
    QList<Shown> m_shown;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    template<typename T = QWidget>
    T *child(const char *name) const
    {
        // qFatal stops the whole run on a missing widget name, so a renamed form widget is
        // reported here instead of as a null dereference.
        T *w = m_window->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    QString status() const { return child<QLabel>("errorMsgShowLabel")->text(); }
    void press(const char *button)
    {
        // The status is cleared before the click, so status() reports only this press and a stale
        // "操作成功" cannot satisfy a later check.
        child<QLabel>("errorMsgShowLabel")->clear();
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
    }
    void setPath(const char *field, const QString &text) { child<QLineEdit>(field)->setText(text); }

    // Built once in initTestCase(). The checks treat each file's first 64 bytes as its header and
    // the rest as its body.
    QByteArray firmware, config, mode1, mode2;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        fillResultTexts();
        fillFileKindNames();
        // Answers every dialog the window raises without showing it. Save and open dialogs get the
        // preset paths, a custom dialog has its title, size and labels recorded, and any other
        // request is answered as if Ok were pressed.
        Dialogs::setHandler([this](const Dialogs::Request &r) -> QVariant {
            m_requests.append(r);
            switch (r.kind) {
            case Dialogs::Kind::SaveFile:
                return m_savePath;
            case Dialogs::Kind::OpenFile:
                return m_openPath;
            case Dialogs::Kind::Dialog: {
                Shown s;
                s.title = r.dialog->windowTitle();
                s.fixedMin = r.dialog->minimumSize();
                s.fixedMax = r.dialog->maximumSize();
                for (QLabel *l : r.dialog->findChildren<QLabel *>())
                    s.labels.insert(l->objectName(), l->text());
                m_shown.append(s);
                return QVariant();
            }
            default:
                return int(QMessageBox::Ok);
            }
        });

        // A 200000-byte firmware body still fits between the first two firmware copies, which
        // start 0x40000 apart at 0x9000 and 0x49000.
        const QByteArray image = pattern(200000, 1);
        firmware = filehead::build(filehead::KindFirmware, "FWCODE1", "1.02.03", image) + image;
        const QByteArray cfgBody = pattern(512, 2);
        config = filehead::build(filehead::KindConfig, "CFGCODE", "2.00.01", cfgBody) + cfgBody;
        const QByteArray m1 = pattern(1024, 3);
        mode1 = filehead::build(filehead::KindMode, "MODE001", "3.00.01", m1) + m1;
        const QByteArray m2 = pattern(1024, 4);
        mode2 = filehead::build(filehead::KindMode, "MODE002", "3.00.02", m2) + m2;
        // These four files are shared by every test. previewRefused adds whole.bin and short.bin
        // beside them.
        QVERIFY(writeAll(path("fw.bin"), firmware));
        QVERIFY(writeAll(path("cfg.bin"), config));
        QVERIFY(writeAll(path("m1.bin"), mode1));
        QVERIFY(writeAll(path("m2.bin"), mode2));
    }

    void init()
    {
        m_window = std::make_unique<CHearingAidvMainWindow>();
        m_window->show();
        // Waiting for the window to be exposed lets the mouse clicks in press() reach shown
        // buttons.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_requests.clear();
        m_shown.clear();
        setPath("firmwareUpdataFilePathlineEdit", path("fw.bin"));
        setPath("configFilePathEdit", path("cfg.bin"));
        setPath("AlgArgUpdataFilePathlineEdit_1", path("m1.bin"));
        // The spaces around this path must be trimmed by the window, because generateThenPreview
        // succeeds with this exact value.
        setPath("AlgArgUpdataFilePathlineEdit_2", "  " + path("m2.bin") + " ");
        // With the count at 2, only mode fields 1 and 2 feed the image.
        child<QComboBox>("exportArgCountBox")->setCurrentText("2");
    }
    void cleanup() { m_window.reset(); }
    void cleanupTestCase() { Dialogs::setHandler({}); }

    // Two modes: the image holds the package three times, the two mode
    // blocks and the configuration block; its preview shows them, with modes
    // 3 and 4 empty. The mode 3 and 4 fields are not looked at.
    void generateThenPreview()
    {
        // Pointing mode 3 at a missing file while the build still succeeds shows that fields
        // beyond the export count are not read.
        setPath("AlgArgUpdataFilePathlineEdit_3", path("does-not-exist.bin"));
        m_savePath = path("image.bin");
        press("OTADataSplicingBtn");
        QCOMPARE(status(), kSuccess);
        // Exactly one request means the save dialog appeared and no message box followed it.
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_requests.at(0).kind, Dialogs::Kind::SaveFile);
        QCOMPARE(m_requests.at(0).text, QStringLiteral("OTA封包文件"));

        const QByteArray img = readAll(m_savePath);
        QCOMPARE(img.size(), ota::kImageSize);
        QCOMPARE(img.left(64), readAll(ota::fixedImagePath("dummy")).left(64));
        QCOMPARE(img.mid(0x1000, 64), readAll(ota::fixedImagePath("bootloader")).left(64));
        // The build's time stamp sits 14 bytes in, right after the first firmware header. Every
        // other header must carry the same stamp, so a single build writes a single time.
        const QByteArray stamp = img.mid(0x9000 + 64, 14);
        QVERIFY2(filehead::isTimeStamp(stamp), stamp.constData());
        // Each firmware copy has its header at h, the stamp after that header, and the body one 4
        // KiB page after h.
        for (int h : {0x9000, 0x49000, 0x90000}) {
            QCOMPARE(img.mid(h, 64), firmware.left(64));
            QCOMPARE(img.mid(h + 64, 14), stamp);
            QCOMPARE(img.mid(h + 0x1000, firmware.size() - 64), firmware.mid(64));
        }
        QCOMPARE(img.mid(0x8A000, 64), mode1.left(64));
        // Mode and configuration bodies start 128 bytes into their block, not a page in as
        // firmware bodies do.
        QCOMPARE(img.mid(0x8A000 + 128, 1024), mode1.mid(64));
        QCOMPARE(img.mid(0x8B000, 64), mode2.left(64));
        QCOMPARE(img.mid(0x8B000 + 64, 14), stamp);
        // The two 4 KiB blocks after mode 2, at 0x8C000 and 0x8D000, stay zero because the count
        // is 2.
        QCOMPARE(img.mid(0x8C000, 0x2000), QByteArray(0x2000, '\0'));
        QCOMPARE(img.mid(0x8E000, 64), config.left(64));
        QCOMPARE(img.mid(0x8E000 + 128, 512), config.mid(64));
        // No img_base.bin is installed: the last 4 KiB stay zero.
        QCOMPARE(img.right(0x1000), QByteArray(0x1000, '\0'));

        // The preview opens the image that was just saved.
        m_openPath = m_savePath;
        press("OtaModelViewImageBtn");
        QCOMPARE(status(), kSuccess);
        QCOMPARE(m_shown.size(), 1);
        const Shown &s = m_shown.at(0);
        QCOMPARE(s.title, QStringLiteral("版本信息"));
        QCOMPARE(s.fixedMin, QSize(350, 323));
        QCOMPARE(s.fixedMax, QSize(350, 323));
        // Every filled time label is expected to show this multi-line rendering of the one stamp.
        const QString when = fw::displayTime(stamp);
        QVERIFY(when.contains('\n'));
        const QMap<QString, QString> expected{
            {"FirmWareFileCodeLabel", "FWCODE1"}, {"FirmWareFileVersionLabel", "1.02.03"},
            {"FirmWareFileTimeLabel", when},     {"CfgFileCodeLabel", "CFGCODE"},
            {"CfgFileVersionLabel", "2.00.01"},  {"CfgFileTimeLabel", when},
            {"Mode1FileCodeLabel", "MODE001"},   {"Mode1FileVersionLabel", "3.00.01"},
            {"Mode1FileTimeLabel", when},        {"Mode2FileCodeLabel", "MODE002"},
            {"Mode2FileVersionLabel", "3.00.02"}, {"Mode2FileTimeLabel", when},
            {"Mode3FileCodeLabel", ""},          {"Mode3FileVersionLabel", ""},
            {"Mode3FileTimeLabel", ""},          {"Mode4FileCodeLabel", ""},
            {"Mode4FileVersionLabel", ""},       {"Mode4FileTimeLabel", ""},
        };
        // A missing label yields "<missing>", so it cannot pass for one of the expected empty
        // texts.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(s.labels.value(it.key(), "<missing>"), it.value());
    }

    // Nothing to save into: the red reason, never "操作成功", and the old
    // file where there was one stays as it was.
    void failedSave_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("existing");
        QTest::newRow("folder missing") << path("no-such-folder/image.bin") << false;
        // The target is the temporary folder itself. It exists before the save and must still
        // exist afterwards.
        QTest::newRow("target is a folder") << m_dir.path() << true;
    }
    void failedSave()
    {
        QFETCH(QString, target);
        QFETCH(bool, existing);
        m_savePath = target;
        press("OTADataSplicingBtn");
        // A folder in the way is named as such.
        QCOMPARE(status(), pfile::writeFailedMessage(target, afile::targetRefusal(target).value_or(QString())));
        QVERIFY(child<QWidget>("isSuccessStatusShowWidget")->styleSheet().contains("red"));
        // A failed save neither creates the target nor removes it.
        QCOMPARE(QFileInfo::exists(target), existing);
    }

    // What stops a build before the save dialog: the first missing field
    // or the first file that is not what its field says.
    void buildRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("box");
        // "box" marks rows where a message box with the same text as the status comes up. In no
        // row does a save dialog appear.
        QTest::newRow("no firmware") << "firmwareUpdataFilePathlineEdit" << "" << "请选择一个固件文件" << false;
        // A field holding only spaces counts as empty.
        QTest::newRow("no configuration") << "configFilePathEdit" << "  " << "请选择一个配置文件" << false;
        QTest::newRow("no mode 2") << "AlgArgUpdataFilePathlineEdit_2" << "" << "请选择模式2文件" << false;
        QTest::newRow("firmware missing") << "firmwareUpdataFilePathlineEdit" << path("gone.bin")
                                          << "固件文件不存在" << false;
        QTest::newRow("configuration as mode 1") << "AlgArgUpdataFilePathlineEdit_1" << path("cfg.bin")
                                                 << "模式1文件不合法，请重新选择" << true;
        QTest::newRow("mode as configuration") << "configFilePathEdit" << path("m2.bin")
                                               << "配置文件不合法，请重新选择" << true;
        // A raw image with no file header is refused for the firmware field.
        QTest::newRow("raw image as firmware") << "firmwareUpdataFilePathlineEdit"
                                               << ota::fixedImagePath("bootloader")
                                               << "固件文件不含文件头，请重新选择" << false;
    }
    void buildRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, status);
        QFETCH(bool, box);
        setPath(field.toLatin1().constData(), value);
        m_savePath = path("refused.bin");
        press("OTADataSplicingBtn");
        QCOMPARE(this->status(), status);
        QCOMPARE(m_requests.size(), box ? 1 : 0);
        if (box)
            QCOMPARE(m_requests.at(0).text, status);
        // The refused build leaves nothing at the save path.
        QVERIFY(!QFileInfo::exists(m_savePath));
    }

    void previewRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("status");
        QTest::newRow("configuration file") << path("cfg.bin") << ota::wrongImageMessage();
        QTest::newRow("image cut before the configuration stamp") << path("short.bin") << ota::wrongImageMessage();
        // An unreadable file leaves the status label empty and shows no dialog.
        QTest::newRow("unreadable") << path("gone.bin") << QString();
    }
    void previewRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, status);
        // A real image, cut one byte before the end of the configuration
        // block's time stamp: every kind byte it holds is right.
        m_savePath = path("whole.bin");
        // Each row first builds a whole image so short.bin can be cut from it. That build must
        // succeed, or the refusal checks would prove nothing.
        press("OTADataSplicingBtn");
        QCOMPARE(this->status(), kSuccess);
        // short.bin is one byte shorter than the smallest size the preview accepts.
        QVERIFY(writeAll(path("short.bin"), readAll(m_savePath).left(ota::kMinPreviewSize - 1)));

        m_openPath = file;
        press("OtaModelViewImageBtn");
        QCOMPARE(this->status(), status);
        // A refused preview never shows the version dialog.
        QVERIFY(m_shown.isEmpty());
    }
};

// The class is declared in this file, so its moc output is included below; QTEST_MAIN runs every
// private slot as a test.
QTEST_MAIN(TestOtaImageWindow)
#include "tst_otaimagewindow.moc"
