// Firmware and version against the virtual hearing aid program: a raw image
// is packaged with the version the device reports and then imported whole;
// "版本" shows the files the device holds, as many modes as it has
// parameter sets.

#include "support/simconsole.h"

#include "core/file_header.h"
#include "link/commands.h"
#include "core/firmware.h"
#include "core/transfer.h"
#include "session/devicesession.h"

#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

using namespace e2e;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray pattern(int n, uchar seed)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(seed + i * 31 + (i >> 9));
    return b;
}

QJsonObject fileObject(const QByteArray &header, const QByteArray &stamp, const QByteArray &body = QByteArray())
{
    return {{"header", QString::fromLatin1(header.toHex())},
            {"timeStamp", QString::fromLatin1(stamp.toHex())},
            {"body", QString::fromLatin1(body.toBase64())}};
}

// Stored files of the prepared device, one code, version and time each.
struct StoredFile
{
    QString code;
    QString version;
    QByteArray stamp;
};
const StoredFile kFirmware{"FWSTORE", "4.05.06", "20230405060708"};
const StoredFile kConfig{"CFGSTOR", "2.00.09", "20231231235958"};
const StoredFile kModes[4] = {{"MODEA01", "3.01.01", "20240102030405"},
                              {"MODEB02", "3.01.02", "20240203040506"},
                              {"MODEC03", "3.01.03", "20240304050607"},
                              {"MODED04", "3.01.04", "20240405060708"}};

// `unstored`: a mode (1 to 4) the device never received, 0 for none.
QJsonObject preparedFiles(int unstored)
{
    QJsonObject root = VirtualHearingAid(VirtualHearingAid::Options{}).saveState();
    QJsonObject files;
    files["firmware"] = fileObject(filehead::build(filehead::KindFirmware, kFirmware.code, kFirmware.version, {}),
                                   kFirmware.stamp);
    const QByteArray cfgBody(512, '\0');
    files["config"] = fileObject(filehead::build(filehead::KindConfig, kConfig.code, kConfig.version, cfgBody),
                                 kConfig.stamp, cfgBody);
    QJsonArray modes;
    for (int n = 1; n <= 4; ++n) {
        const StoredFile &m = kModes[n - 1];
        const QByteArray body(1024, '\0');
        if (n == unstored)
            modes.append(QJsonValue());
        else
            modes.append(fileObject(filehead::build(filehead::KindMode, m.code, m.version, body), m.stamp, body));
    }
    files["modes"] = modes;
    root["files"] = files;
    return root;
}

} // namespace

class TestE2eFirmware : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        fillTables();
    }

    // The image as it comes from the build has no header: the first "导入"
    // asks the device for its version and makes the package, the second
    // downloads it in 504 chunks; the device then runs it.
    void rawImagePackagedThenImported()
    {
        const QString statePath = path("import.json");
        Sim sim;
        QString why;
        QVERIFY2(sim.start(statePath, {"--firmware-version", "2.03.04"}, &why), qPrintable(why));
        Console c;
        QVERIFY(c.build(sim.path()));
        QVERIFY2(c.open(), qPrintable(c.status()));

        const QByteArray image = pattern(258048, 7);
        QVERIFY(writeFile(path("raw.bin"), image));
        const QString packagePath = path("package.bin");
        QString shownVersion;
        c.dialogs.answerWith([&](const Dialogs::Request &r) -> QVariant {
            if (r.kind == Dialogs::Kind::SaveFile)
                return packagePath;
            if (r.kind == Dialogs::Kind::Dialog) {
                shownVersion = r.dialog->findChild<QLineEdit *>("FileVersionLineEdit")->text();
                r.dialog->findChild<QLineEdit *>("FileIdentificationCodeLineEdit")->setText("PKG0001");
                QTest::mouseClick(r.dialog->findChild<QPushButton *>("ConfirmBtn"), Qt::LeftButton);
            }
            return int(QMessageBox::Ok);
        });
        auto *field = c.child<QLineEdit>("firmwareUpdataFilePathlineEdit");
        c.type(field, path("raw.bin"));

        QSignalSpy errors(c.window->session(), &DeviceSession::errorShown);
        QSignalSpy finished(c.window->session(), &DeviceSession::operationFinished);
        int before = sim.requestCount();
        QVERIFY2(c.clickAndSucceed("firmwareUpdataWriteBtn"), qPrintable(c.status()));
        QCOMPARE(errors.value(0).value(0).toString(), QStringLiteral("固件文件不含文件头，请重新生成"));
        QCOMPARE(c.dialogs.size(), 2);
        QCOMPARE(c.dialogs.at(1).text, QStringLiteral("保存生产封包文件"));
        QCOMPARE(shownVersion, QStringLiteral("2.03.04"));
        QCOMPARE(field->text(), packagePath);
        const QByteArray package = readFile(packagePath);
        QCOMPARE(package.size(), 64 + image.size());
        QCOMPARE(package.mid(64), image);
        QCOMPARE(filehead::check(package, filehead::KindFirmware), filehead::Check::Ok);
        QCOMPARE(filehead::version(package), QStringLiteral("2.03.04"));
        QCOMPARE(filehead::code(package), QStringLiteral("PKG0001"));
        // The queue running empty after the query does not cover the outcome.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(c.status(), kSuccess);
        QTRY_COMPARE(sim.requests().mid(before), QStringList{"3/0x11"});

        before = sim.requestCount();
        QVERIFY2(c.clickAndSucceed("firmwareUpdataWriteBtn", 60000), qPrintable(c.status()));
        QStringList expected{"3/0x11", "3/0x12"};
        for (int k = 0; k < 504; ++k)
            expected << "3/0x13";
        expected << "2/0x01";
        QTRY_COMPARE(sim.requests().mid(before).size(), expected.size());
        QCOMPARE(sim.requests().mid(before), expected);
        QCOMPARE(c.child<QProgressBar>("showProcessProgressBar")->value(), image.size());

        // The device runs the package now and reports its header.
        auto storedHeader = [&statePath] {
            return readState(statePath).value("files").toObject().value("firmware").toObject().value("header").toString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(storedHeader(), QString::fromLatin1(package.left(64).toHex()), kOperationTimeoutMs);

        // A file with a header of another kind is refused, not packaged
        // again, and the refusal outlasts the end of the header query.
        const QByteArray cfgBody(512, '\3');
        QVERIFY(writeFile(path("config.bin"), filehead::build(filehead::KindConfig, "CFG0001", "1.00.00", cfgBody) + cfgBody));
        c.type(field, path("config.bin"));
        c.dialogs.clear();
        finished.clear();
        QSignalSpy stopped(c.window->session(), &DeviceSession::errorShown);
        before = sim.requestCount();
        c.markStatus();
        c.click("firmwareUpdataWriteBtn");
        const QString refused = QStringLiteral("固件文件不合法，请重新选择");
        QVERIFY2(c.waitStatus(refused), qPrintable(c.status()));
        // Shown when refused and again when the queue runs empty.
        QTRY_COMPARE(stopped.count(), 3);
        QCOMPARE(c.status(), refused);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(c.dialogTexts(), QStringList{refused});
        QTRY_COMPARE(sim.requests().mid(before), QStringList{"3/0x11"});
        QVERIFY(sim.stop());
    }

    // "版本" fills the dialog from the device's headers: the firmware, the
    // configuration, and one mode per parameter set; with no count read, the
    // dialog opens after the firmware's answer and the configuration's still
    // fills it. A file the device never received leaves its group empty and
    // says so in red. A query that could not be sent does not hold on to the next
    // import's header, nor does a shown dialog.
    void versionDialog_data()
    {
        QTest::addColumn<int>("sets");
        QTest::addColumn<int>("unstored");
        QTest::newRow("no count read") << 0 << 0;
        QTest::newRow("three sets") << 3 << 0;
        QTest::newRow("three sets, mode 2 never stored") << 3 << 2;
    }
    void versionDialog()
    {
        QFETCH(int, sets);
        QFETCH(int, unstored);
        const QString statePath = path(QStringLiteral("version-%1-%2.json").arg(sets).arg(unstored));
        QVERIFY(writeState(statePath, preparedFiles(unstored)));
        Sim sim;
        QString why;
        QVERIFY2(sim.start(statePath, {}, &why), qPrintable(why));
        Console c;
        QVERIFY(c.build(sim.path()));

        QMap<QString, QString> labels;
        int dialogsRun = 0;
        c.dialogs.answerWith([&](const Dialogs::Request &r) -> QVariant {
            if (r.kind == Dialogs::Kind::Dialog) {
                ++dialogsRun;
                // The configuration's answer may still be on its way.
                auto *cfg = r.dialog->findChild<QLabel *>("CfgFileCodeLabel");
                if (!QTest::qWaitFor([cfg] { return !cfg->text().isEmpty(); }, kOperationTimeoutMs))
                    qWarning("the configuration's answer did not reach the open dialog");
                for (QLabel *l : r.dialog->findChildren<QLabel *>())
                    labels.insert(l->objectName(), l->text());
            }
            return int(QMessageBox::Ok);
        });

        // The port is not open yet: nothing is queued.
        c.click("VersionBtn");
        QTRY_COMPARE(c.dialogTexts(), QStringList{QStringLiteral("请先连接助听器")});
        QCOMPARE(dialogsRun, 0);

        QVERIFY2(c.open(), qPrintable(c.status()));
        const QByteArray body = pattern(1000, 3);
        QVERIFY(writeFile(path("small.bin"),
                          filehead::build(filehead::KindFirmware, "SMALL01", "4.05.06", body) + body));
        c.type(c.child<QLineEdit>("firmwareUpdataFilePathlineEdit"), path("small.bin"));
        auto importSmallPackage = [&] {
            const int before = sim.requestCount();
            QVERIFY2(c.clickAndSucceed("firmwareUpdataWriteBtn"), qPrintable(c.status()));
            QTRY_COMPARE(sim.requests().mid(before),
                         (QStringList{"3/0x11", "3/0x12", "3/0x13", "3/0x13", "2/0x01"}));
        };
        // The query that was never sent does not take this import's header.
        importSmallPackage();
        QCOMPARE(dialogsRun, 0);
        // The device runs that package now; its header and the time of the
        // download are what the dialog shows for the firmware.
        const auto storedFirmware = [&statePath] {
            return readState(statePath).value("files").toObject().value("firmware").toObject();
        };
        QTRY_COMPARE_WITH_TIMEOUT(storedFirmware().value("header").toString(),
                                  QString::fromLatin1(readFile(path("small.bin")).left(64).toHex()),
                                  kOperationTimeoutMs);
        const StoredFile imported{"SMALL01", "4.05.06",
                                  QByteArray::fromHex(storedFirmware().value("timeStamp").toString().toLatin1())};
        QVERIFY(filehead::isTimeStamp(imported.stamp));

        // As if the device had just said how many sets it holds.
        c.window->session()->deliverAnswer(cmd::Config, cfg::ReadParamSetCount, {0, uchar(sets)});
        const int before = sim.requestCount();
        c.markStatus();
        c.click("VersionBtn");
        QVERIFY2(c.waitStatus(unstored ? xfer::noHeaderMessage() : kSuccess), qPrintable(c.status()));
        QTRY_COMPARE(dialogsRun, 1);
        QStringList expected{"3/0x11", "3/0x16"};
        for (int i = 0; i < sets; ++i)
            expected << "3/0x1a";
        QTRY_COMPARE(sim.requests().mid(before), expected);

        auto check = [&labels](const QString &group, const StoredFile *f) {
            QCOMPARE(labels.value(group + "FileCodeLabel", "<missing>"), f ? f->code : QString());
            QCOMPARE(labels.value(group + "FileVersionLabel", "<missing>"), f ? f->version : QString());
            QCOMPARE(labels.value(group + "FileTimeLabel", "<missing>"), f ? fw::displayTime(f->stamp) : QString());
        };
        check("FirmWare", &imported);
        check("Cfg", &kConfig);
        for (int n = 1; n <= 4; ++n)
            check(QStringLiteral("Mode%1").arg(n), n <= sets && n != unstored ? &kModes[n - 1] : nullptr);
        QCOMPARE(labels.value("Mode1FileTimeLabel"), sets ? QStringLiteral("2024/01/02\n03:04:05") : QString());

        // An import after the dialog downloads as usual.
        importSmallPackage();
        QCOMPARE(dialogsRun, 1);
        QVERIFY(sim.stop());
    }
};

QTEST_MAIN(TestE2eFirmware)
#include "tst_e2e_firmware.moc"
