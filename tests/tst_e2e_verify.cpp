// "下载后回读校验" on the "OTA" tab, against the virtual hearing aid program:
// with the box checked, a configuration or mode download that runs to its
// end is read back and compared with the file sent; a match is said in
// green, a difference or a read-back that does not come back whole in red,
// and with the box clear nothing is read back.

#include "support/configsample.h"
#include "support/modesample.h"
#include "support/simconsole.h"

#include "core/calibration.h"
#include "core/file_header.h"
#include "core/param_files.h"
#include "core/transfer.h"
#include "session/devicesession.h"

#include <QtTest>

using namespace e2e;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray modeFile(const QString &code, int seed)
{
    const QByteArray body = *pfile::buildModeBody(modesample::content(16, seed));
    return filehead::build(filehead::KindMode, code, "3.00.01", body) + body;
}

QString configName()
{
    return fileKindNames.value(filehead::KindConfig);
}

} // namespace

class TestE2eVerify : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The row of the "OTA" tab a file goes through: its path field, its
    // "导入" button, and the read-back subcommands the check must use.
    struct Row
    {
        const char *field;
        const char *button;
        QString readStart;
        QString readData;
    };
    static Row rowFor(int mode)
    {
        if (mode == 0)
            return {"configFilePathEdit", "confgWriteBtn", "3/0x16", "3/0x17"};
        static const char *fields[] = {"AlgArgUpdataFilePathlineEdit_1", "AlgArgUpdataFilePathlineEdit_2"};
        static const char *buttons[] = {"AlgArgUpdataWriteBtn_1", "AlgArgUpdataWriteBtn_2"};
        return {fields[mode - 1], buttons[mode - 1], "3/0x1a", "3/0x1b"};
    }

    // The session has nothing left to do: no frame queued, no transfer.
    static bool idle(const Console &c)
    {
        return !c.window->session()->transferRunning() && !c.window->worker()->isBusy();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        fillTables();
        QVERIFY(writeFile(path("config.bin"), configsample::file(QStringLiteral("CFG0001"), QStringLiteral("2.01.00"))));
        QVERIFY(writeFile(path("mode-a.bin"), modeFile("MODE016", 1)));
        QVERIFY(writeFile(path("mode-b.bin"), modeFile("MODE017", 2)));
    }

    void checkedBoxVerifiesEachDownload_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<int>("mode"); // 0: the configuration row
        QTest::addColumn<QStringList>("files"); // downloaded one after the other; the last one is judged
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("match");
        QTest::addColumn<bool>("dataRead"); // the read-back got as far as asking for the body

        QTest::newRow("configuration matches")
            << QStringList() << 0 << QStringList{"config.bin"} << xfer::verifyMatchMessage(configName()) << true
            << true;
        QTest::newRow("mode matches")
            << QStringList() << 2 << QStringList{"mode-a.bin"} << xfer::verifyMatchMessage("模式2") << true << true;
        // The device acknowledges the second download but keeps the first:
        // the codes MODE016 and MODE017 first differ at header byte 14.
        QTest::newRow("mode differs")
            << QStringList{"--lose-download-every", "2"} << 1 << QStringList{"mode-a.bin", "mode-b.bin"}
            << QStringLiteral("模式1文件回读校验不符：文件头偏移14处不同（下载0x37，回读0x36）") << false << true;
        QTest::newRow("nothing stored")
            << QStringList{"--lose-download-every", "1"} << 0 << QStringList{"config.bin"}
            << xfer::noHeaderMessage() << false << false;
        QTest::newRow("read-back refused")
            << QStringList{"--fail-cmd", "3:0x16=0x06"} << 0 << QStringList{"config.bin"}
            << QStringLiteral("%1；%2").arg(resultMessage(cmd::Update, update::ConfigReadBackStart, 0x06),
                                           xfer::readBackIncompleteMessage(configName()))
            << false << false;
    }
    void checkedBoxVerifiesEachDownload()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(int, mode);
        QFETCH(QStringList, files);
        QFETCH(QString, status);
        QFETCH(bool, match);
        QFETCH(bool, dataRead);

        Sim sim;
        QString why;
        QVERIFY2(sim.start(path(QStringLiteral("%1.json").arg(QTest::currentDataTag())), simArgs, &why),
                 qPrintable(why));
        Console c;
        QVERIFY(c.build(sim.path()));
        QVERIFY2(c.open(), qPrintable(c.status()));
        auto *box = c.child<QCheckBox>("verifyAfterDownloadBox");
        QVERIFY(!box->isChecked());
        c.click(box);
        QVERIFY(box->isChecked());

        const Row row = rowFor(mode);
        for (const QString &file : files) {
            c.type(c.child<QLineEdit>(row.field), path(file));
            QTRY_VERIFY(idle(c));
            const int before = sim.requestCount();
            c.markStatus();
            c.click(row.button);
            // Every download before the last one is stored and matches.
            const bool last = file == files.last();
            const QString name = mode ? QStringLiteral("模式%1").arg(mode) : configName();
            const QString expected = last ? status : xfer::verifyMatchMessage(name);
            QVERIFY2(c.waitStatus(expected, kOperationTimeoutMs), qPrintable(c.status()));
            QTRY_VERIFY(idle(c));
            // Read back behind everything the download queued, the
            // configuration's read-all included.
            const QStringList sent = sim.requests().mid(before);
            const int start = sent.indexOf(row.readStart);
            QVERIFY2(start > 0, qPrintable(sent.join(' ')));
            QVERIFY2(sent.lastIndexOf(QStringLiteral("2/0x01")) < start, qPrintable(sent.join(' ')));
            QCOMPARE(sent.mid(start + 1).isEmpty(), last && !dataRead);
            for (const QString &r : sent.mid(start + 1))
                QCOMPARE(r, row.readData);
        }
        // What the strip says last, and in which colour: nothing took its
        // place once the session went idle.
        QCOMPARE(c.status(), status);
        QCOMPARE(c.lamp(), match ? guitest::kLampGreen : guitest::kLampRed);
        QVERIFY2(c.statusStyle().contains(match ? QLatin1String("green") : QLatin1String("red")),
                 qPrintable(c.statusStyle()));
        c.destroyWindow();
        QVERIFY(sim.stop());
    }

    // Off (as built): a download is a download, nothing is read back.
    void clearBoxReadsNothingBack()
    {
        Sim sim;
        QString why;
        QVERIFY2(sim.start(path("clear.json"), {}, &why), qPrintable(why));
        Console c;
        QVERIFY(c.build(sim.path()));
        QVERIFY2(c.open(), qPrintable(c.status()));
        QVERIFY(!c.child<QCheckBox>("verifyAfterDownloadBox")->isChecked());
        c.type(c.child<QLineEdit>("AlgArgUpdataFilePathlineEdit_1"), path("mode-a.bin"));
        const int before = sim.requestCount();
        QVERIFY2(c.clickAndSucceed("AlgArgUpdataWriteBtn_1"), qPrintable(c.status()));
        QTRY_VERIFY(idle(c));
        QCOMPARE(sim.requests().mid(before), (QStringList{"3/0x18", "3/0x19", "3/0x19", "2/0x01"}));
        QCOMPARE(c.status(), kSuccess);

        // Checked and cleared again before the next download: still nothing.
        auto *box = c.child<QCheckBox>("verifyAfterDownloadBox");
        c.click(box);
        c.click(box);
        QVERIFY(!box->isChecked());
        QVERIFY2(c.clickAndSucceed("AlgArgUpdataWriteBtn_1"), qPrintable(c.status()));
        QTRY_VERIFY(idle(c));
        QVERIFY(!sim.requests().mid(before).contains(QStringLiteral("3/0x1a")));
        c.destroyWindow();
        QVERIFY(sim.stop());
    }
};

QTEST_MAIN(TestE2eVerify)
#include "tst_e2e_verify.moc"
