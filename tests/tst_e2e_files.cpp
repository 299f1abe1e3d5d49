// Parameter files between the window and the virtual hearing aid program,
// which stores what it is sent: downloads land in its state file, read-backs
// bring the stored file back byte for byte, and a read-back that cannot be
// whole (cut off by a refusal, or a stored body that does not match its
// header, or nothing stored) leaves no file behind and says why in red.

#include "support/configsample.h"
#include "support/modesample.h"
#include "support/simconsole.h"

#include "core/calibration.h"
#include "core/transfer.h"
#include "link/crc16.h"
#include "link/serialwork.h"
#include "session/devicesession.h"

#include <QtTest>

using namespace e2e;

namespace {

struct Answers
{
    QString savePath;
    QString openPath;
};

void answerWith(Console &c, Answers &a)
{
    c.dialogs.answerWith([&a](const Dialogs::Request &r) -> QVariant {
        switch (r.kind) {
        case Dialogs::Kind::SaveFile:
            return a.savePath;
        case Dialogs::Kind::OpenFile:
            return a.openPath;
        default:
            return int(QMessageBox::Ok);
        }
    });
}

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

// A device of `channels` channels whose mode `index` holds `header` + `body`,
// stored as the simulator keeps files.
QJsonObject stateWithModeFile(int channels, int index, const QByteArray &header, const QByteArray &body)
{
    VirtualHearingAid::Options o;
    o.channels = channels;
    QJsonObject root = VirtualHearingAid(o).saveState();
    QJsonObject files = root.value(QStringLiteral("files")).toObject();
    QJsonArray modes = files.value(QStringLiteral("modes")).toArray();
    modes[index] = QJsonObject{{QStringLiteral("header"), QString::fromLatin1(header.toHex())},
                               {QStringLiteral("timeStamp"), QString::fromLatin1(QByteArray("20240102030405").toHex())},
                               {QStringLiteral("body"), QString::fromLatin1(body.toBase64())}};
    files[QStringLiteral("modes")] = modes;
    root[QStringLiteral("files")] = files;
    return root;
}

} // namespace

class TestE2eFiles : public QObject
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

    // Downloaded as mode 2, stored by the device, read back identical; the
    // device's second parameter set now holds the file's values.
    void modeFileRoundTrip()
    {
        const QString statePath = path("roundtrip.json");
        Sim sim;
        QString why;
        QVERIFY2(sim.start(statePath, {QStringLiteral("--channels"), QStringLiteral("16")}, &why), qPrintable(why));
        Console c;
        QVERIFY(c.build(sim.path()));
        QVERIFY2(c.open(), qPrintable(c.status()));
        Answers a;
        answerWith(c, a);

        const pfile::ModeContent m = modesample::content(16, 3);
        const QByteArray file = modesample::file(m);
        QVERIFY(writeFile(path("mode2.bin"), file));
        c.type(c.child<QLineEdit>("AlgArgUpdataFilePathlineEdit_2"), path("mode2.bin"));
        const int before = sim.requestCount();
        QVERIFY2(c.clickAndSucceed("AlgArgUpdataWriteBtn_2"), qPrintable(c.status()));
        QCOMPARE(sim.requests().mid(before),
                 (QStringList{"3/0x18", "3/0x19", "3/0x19", "2/0x01"}));
        auto storedHeader = [&statePath] {
            return readState(statePath).value("files").toObject().value("modes").toArray().at(1).toObject().value(
                "header").toString();
        };
        // The device saves its state a moment after a change.
        QTRY_COMPARE_WITH_TIMEOUT(storedHeader(), QString::fromLatin1(file.left(64).toHex()), kOperationTimeoutMs);
        const QJsonObject set2 = readState(statePath).value("parameterSets").toArray().at(1).toObject();
        QCOMPARE(intAt(set2, "gain", 15), m.channels.at(15).gain);
        QCOMPARE(intAt(set2, "eq", 63), m.eq.at(63));

        a.savePath = path("mode2-back.bin");
        QVERIFY2(c.clickAndSucceed("AlgArgUpdataReadBtn_2"), qPrintable(c.status()));
        QCOMPARE(c.dialogs.last().text, QStringLiteral("回读模式2文件"));
        QCOMPARE(readFile(a.savePath), file);
        QVERIFY(sim.stop());
    }

    // What the device holds does not make a whole file: nothing is written
    // (a file already there is left as it was) and the status says why, in
    // red, also after the queue has run empty.
    void readBackThatCannotBeWhole_data()
    {
        QTest::addColumn<int>("storedBody"); // bytes of the stored body; -1: nothing stored
        QTest::addColumn<bool>("alterBody");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("dataRequests");
        QTest::addColumn<bool>("queueEnds"); // all frames succeeded: the queue runs empty after
        QTest::newRow("cut off by a refused chunk")
            << 600 << false << QStringLiteral("返回码：06 参数超出范围；%1").arg(xfer::readBackIncompleteMessage("模式1"))
            << 2 << false;
        QTest::newRow("body does not match its header")
            << 1024 << true << xfer::readBackCrcMessage("模式1") << 2 << true;
        QTest::newRow("nothing stored") << -1 << false << xfer::noHeaderMessage() << 0 << true;
    }
    void readBackThatCannotBeWhole()
    {
        QFETCH(int, storedBody);
        QFETCH(bool, alterBody);
        QFETCH(QString, status);
        QFETCH(int, dataRequests);
        QFETCH(bool, queueEnds);
        const QString statePath = path(QStringLiteral("cannot-%1.json").arg(QTest::currentDataTag()));
        const QByteArray file = modesample::file(modesample::content(16, 8));
        if (storedBody >= 0) {
            QByteArray body = file.mid(64, storedBody);
            if (alterBody)
                body[700] = char(body[700] ^ 0x10);
            QVERIFY(writeState(statePath, stateWithModeFile(16, 0, file.left(64), body)));
        }
        Sim sim;
        QString why;
        QVERIFY2(sim.start(statePath, {}, &why), qPrintable(why));
        Console c;
        QVERIFY(c.build(sim.path()));
        QVERIFY2(c.open(), qPrintable(c.status()));
        Answers a;
        answerWith(c, a);

        a.savePath = path(QStringLiteral("cannot-%1.bin").arg(QTest::currentDataTag()));
        QVERIFY(writeFile(a.savePath, "the user's old file"));
        const int before = sim.requestCount();
        QSignalSpy shown(c.window->session(), &DeviceSession::errorShown);
        c.markStatus();
        c.click("AlgArgUpdataReadBtn_1");
        QVERIFY2(c.waitStatus(status), qPrintable(c.status()));
        QCOMPARE(sim.requests().mid(before).count(QStringLiteral("3/0x1b")), dataRequests);
        // When the queue runs empty the failure is shown again, not "操作成功".
        if (queueEnds)
            QTRY_COMPARE(shown.count(), 2);
        QCOMPARE(c.status(), status);
        QVERIFY(c.lamp().contains(QLatin1String("red")));
        QCOMPARE(readFile(a.savePath), QByteArray("the user's old file"));
        // Nor a temporary file beside it.
        const QString name = QFileInfo(a.savePath).fileName();
        QCOMPARE(QDir(m_dir.path()).entryList({name + QLatin1Char('*')}), QStringList{name});

        // The failure freed the transfer: the next one goes.
        QVERIFY(!c.window->session()->transferRunning());
        a.savePath = path(QStringLiteral("next-%1.bin").arg(QTest::currentDataTag()));
        QVERIFY(writeFile(path("next.bin"), modesample::file(modesample::content(16, 1))));
        c.type(c.child<QLineEdit>("AlgArgUpdataFilePathlineEdit_1"), path("next.bin"));
        QVERIFY2(c.clickAndSucceed("AlgArgUpdataWriteBtn_1"), qPrintable(c.status()));
        QVERIFY(sim.stop());
    }

    // The configuration file: downloaded, applied by the device (the read-all
    // behind the download shows it on the tab), stored, and read back whole.
    void configFileRoundTrip()
    {
        const QString statePath = path("config.json");
        Sim sim;
        QString why;
        QVERIFY2(sim.start(statePath, {}, &why), qPrintable(why));
        Console c;
        QVERIFY(c.build(sim.path()));
        QVERIFY2(c.open(), qPrintable(c.status()));
        Answers a;
        answerWith(c, a);

        const QByteArray file = configsample::file(QStringLiteral("CFG0001"), QStringLiteral("1.02.03"), &why);
        QVERIFY2(!file.isEmpty(), qPrintable(why));
        QVERIFY(writeFile(path("config.bin"), file));

        c.type(c.child<QLineEdit>("configFilePathEdit"), path("config.bin"));
        const int before = sim.requestCount();
        QVERIFY2(c.clickAndSucceed("confgWriteBtn"), qPrintable(c.status()));
        QCOMPARE(sim.requests().mid(before),
                 (QStringList{"3/0x14", "3/0x15", "2/0x01", "0/0x01", "0/0x03", "0/0x05", "0/0x15", "0/0x17",
                              "0/0x21", "0/0x23", "0/0x25"}));
        QCOMPARE(c.child<QLineEdit>("pickupLeftChannelDGAEdit")->text(), QStringLiteral("-10"));
        QCOMPARE(c.child<QLineEdit>("pickupRightChannelPGAEdit")->text(), QStringLiteral("-128"));
        QCOMPARE(c.child<QComboBox>("VolumeKeyStallNumComBox")->currentText(), QStringLiteral("6"));
        QCOMPARE(c.child<QComboBox>("RightChannelPreGainBox")->currentText(), QStringLiteral("30"));
        QCOMPARE(c.child<QComboBox>("DeviceModeNumRightReceiverBox")->currentText(), QStringLiteral("RB-420"));
        QCOMPARE(c.child<QComboBox>("AlgArgCountBox")->currentText(), QStringLiteral("3"));

        a.savePath = path("config-back.bin");
        QVERIFY2(c.clickAndSucceed("configReadBtn"), qPrintable(c.status()));
        QCOMPARE(readFile(a.savePath), file);
        QVERIFY(sim.stop());
        QCOMPARE(readState(statePath).value("files").toObject().value("config").toObject().value("header").toString(),
                 QString::fromLatin1(file.left(64).toHex()));
    }

    // A download the device refuses half-way frees the transfer too.
    void refusedDownload()
    {
        Sim sim;
        QString why;
        QVERIFY2(sim.start(path("refused.json"), {QStringLiteral("--fail-cmd"), QStringLiteral("3:0x19=0x03")}, &why),
                 qPrintable(why));
        Console c;
        QVERIFY(c.build(sim.path()));
        QVERIFY2(c.open(), qPrintable(c.status()));
        Answers a;
        answerWith(c, a);
        QVERIFY(writeFile(path("refused.bin"), modesample::file(modesample::content(16, 4))));
        c.type(c.child<QLineEdit>("AlgArgUpdataFilePathlineEdit_1"), path("refused.bin"));
        c.markStatus();
        c.click("AlgArgUpdataWriteBtn_1");
        QVERIFY2(c.waitStatus(QStringLiteral("返回码：03 校验错误")), qPrintable(c.status()));
        const QStringList sent = sim.requests();
        QCOMPARE(sent.count(QStringLiteral("3/0x19")), 1); // the rest was dropped
        a.savePath = path("refused-back.bin");
        c.markStatus();
        c.click("AlgArgUpdataReadBtn_1");
        QVERIFY2(c.waitStatus(xfer::noHeaderMessage()), qPrintable(c.status()));
        QVERIFY(!QFileInfo::exists(a.savePath));
        QVERIFY(sim.stop());
    }
};

QTEST_MAIN(TestE2eFiles)
#include "tst_e2e_files.moc"
