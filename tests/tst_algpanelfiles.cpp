// The range files the algorithm panels are built from, broken in every way
// the window has to report. The window reads them from the program's own
// folder, so each case runs this test program again from a scratch folder
// (a link to the binary beside its own JsonFile) and lets that copy check
// the window it builds.

#include "support/windowtest.h"

#include "core/filekinds.h"
#include "link/resulttexts.h"
#include "widgets/ceqitemwidget.h"
#include "widgets/cwdrcitemwidget.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

const char kChildVar[] = "HAC_ALGFILES_CHILD";

QString jsonList(const char *key, int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QStringLiteral("\"%1\"").arg(100 * (i + 1));
    return QStringLiteral("{\"%1\": [%2]}").arg(QLatin1String(key), items.join(QLatin1Char(',')));
}

QList<int> intList(const QString &text)
{
    QList<int> out;
    for (const QString &p : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << p.toInt();
    return out;
}

} // namespace

class TestAlgPanelFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fillResultTexts();
        fillFileKindNames();
    }

    void brokenFiles_data()
    {
        QTest::addColumn<QString>("file");
        // "<missing>", "<directory>" or the file's new content.
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message"); // empty: the strip keeps "无操作"
        QTest::addColumn<int>("rows");        // WDRC rows built (as many as the count in use needs)
        QTest::addColumn<int>("rowsInUse");
        QTest::addColumn<int>("bands");
        QTest::addColumn<QString>("bandRows");  // per band, its row (0-3)
        QTest::addColumn<QString>("unitBands"); // bands showing the units

        const QString wdrc = QStringLiteral("ChannelRange_32.json");
        const QString eq = QStringLiteral("EQChannelRange.json");
        QTest::newRow("WDRC missing") << wdrc << "<missing>" << "WDRC频段数据文件不存在" << 0 << 0 << 64 << ""
                                      << "";
        QTest::newRow("WDRC empty") << wdrc << "" << "WDRC频段数据文件为空" << 0 << 0 << 64 << "" << "";
        QTest::newRow("WDRC unreadable") << wdrc << "<directory>" << "WDRC频段数据文件无法打开" << 0 << 0 << 64
                                         << "" << "";
        QTest::newRow("WDRC not JSON") << wdrc << "{\"WDRC Channel Range\": [" << "WDRC频段配置文件错误！" << 0 << 0
                                       << 64 << "" << "";
        QTest::newRow("WDRC NUL ends the text") << wdrc << jsonList("WDRC Channel Range", 33) + QChar(0) + "junk"
                                                << "" << 4 << 4 << 64 << "" << "";
        // Parses, but holds no array under the key: no rows, and nothing to say.
        QTest::newRow("WDRC without the key") << wdrc << "{\"other\": 1}" << "" << 0 << 0 << 64 << "" << "";
        QTest::newRow("EQ missing") << eq << "<missing>" << "EQ频点数据文件不存在" << 4 << 4 << 0 << "" << "";
        QTest::newRow("EQ empty") << eq << "" << "EQ频点数据文件为空" << 4 << 4 << 0 << "" << "";
        QTest::newRow("EQ unreadable") << eq << "<directory>" << "EQ频点数据文件无法打开" << 4 << 4 << 0 << ""
                                       << "";
        QTest::newRow("EQ not JSON") << eq << "[1, 2" << "EQ频点数据文件错误" << 4 << 4 << 0 << "" << "";
        // More bands than the device and the mode files hold: refused whole.
        QTest::newRow("EQ 65 bands") << eq << jsonList("EQ Channel Range", 65) << "EQ频点数据文件错误" << 4 << 4
                                     << 0 << "" << "";
        QTest::newRow("EQ 10 bands") << eq << jsonList("EQ Channel Range", 10) << "" << 4 << 4 << 10
                                     << "0,0,1,1,1,2,3,3,3,3" << "1,3,5,9";
        QTest::newRow("EQ 1 band") << eq << jsonList("EQ Channel Range", 1) << "" << 4 << 4 << 1 << "3" << "0";
    }

    // Builds the scratch folder and runs the program from there.
    void brokenFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, content);
        QFETCH(QString, message);
        QFETCH(int, rows);
        QFETCH(int, rowsInUse);
        QFETCH(int, bands);
        QFETCH(QString, bandRows);
        QFETCH(QString, unitBands);

        // Inside the build tree, so that a hard link to the binary works.
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/algfiles-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString json = dir.path() + QStringLiteral("/JsonFile");
        QVERIFY(QDir().mkpath(json));
        const QDir shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/JsonFile"));
        for (const QString &name : shipped.entryList({QStringLiteral("*Range*.json")}, QDir::Files))
            QVERIFY(QFile::copy(shipped.filePath(name), json + QLatin1Char('/') + name));
        const QString target = json + QLatin1Char('/') + file;
        QVERIFY(QFile::remove(target));
        if (content == QLatin1String("<directory>")) {
            QVERIFY(QDir().mkpath(target));
        } else if (content != QLatin1String("<missing>")) {
            QFile out(target);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content.toUtf8());
        }

        const QString self = QCoreApplication::applicationFilePath();
        const QString exe = dir.path() + QLatin1Char('/') + QFileInfo(self).fileName();
        if (::link(QFile::encodeName(self).constData(), QFile::encodeName(exe).constData()) != 0)
            QVERIFY(QFile::copy(self, exe));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVar), QStringLiteral("1"));
        env.insert(QStringLiteral("EXPECT_MESSAGE"), message);
        env.insert(QStringLiteral("EXPECT_ROWS"), QString::number(rows));
        env.insert(QStringLiteral("EXPECT_ROWS_IN_USE"), QString::number(rowsInUse));
        env.insert(QStringLiteral("EXPECT_BANDS"), QString::number(bands));
        env.insert(QStringLiteral("EXPECT_BAND_ROWS"), bandRows);
        env.insert(QStringLiteral("EXPECT_UNIT_BANDS"), unitBands);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(exe, {QStringLiteral("windowFromScratchFolder")});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAll();
        if (child.exitCode() != 0)
            qWarning("%s", out.constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The case really ran (and was not skipped).
        QVERIFY(out.contains("PASS   : TestAlgPanelFiles::windowFromScratchFolder()"));
    }

    // Runs only in the program started by brokenFiles.
    void windowFromScratchFolder()
    {
        if (qEnvironmentVariableIsEmpty(kChildVar))
            QSKIP("runs from the scratch folder of brokenFiles only");
        guitest::WindowFixture<> fx;
        QVERIFY(fx.build(QString(), QSize()));
        const CHearingAidvMainWindow &w = *fx.window;

        const QString message = qEnvironmentVariable("EXPECT_MESSAGE");
        auto *status = w.findChild<QLabel *>(QStringLiteral("errorMsgShowLabel"));
        // The report comes once the window is built, so the strip's start
        // state does not cover it.
        if (message.isEmpty()) {
            QCoreApplication::sendPostedEvents();
            QCOMPARE(status->text(), QStringLiteral("无操作"));
        } else {
            QTRY_COMPARE(status->text(), message);
            QVERIFY(status->styleSheet().contains(QLatin1String("red")));
        }

        const auto rows = w.findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents"))
                              ->findChildren<CWDRCItemWidget *>();
        QCOMPARE(rows.size(), qEnvironmentVariableIntValue("EXPECT_ROWS"));
        int inUse = 0;
        for (CWDRCItemWidget *r : rows)
            inUse += r->objectName() == QLatin1String("enableWidget");
        QCOMPARE(inUse, qEnvironmentVariableIntValue("EXPECT_ROWS_IN_USE"));
        QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("FrequencyBandCoBoxFirst"))->count(), inUse);

        const auto bands = w.findChild<QWidget *>(QStringLiteral("EQScrollAreaWidgetContents"))
                               ->findChildren<CEQItemWidget *>();
        QCOMPARE(bands.size(), qEnvironmentVariableIntValue("EXPECT_BANDS"));
        const QList<int> bandRows = intList(qEnvironmentVariable("EXPECT_BAND_ROWS"));
        const QList<int> unitBands = intList(qEnvironmentVariable("EXPECT_UNIT_BANDS"));
        QWidget *page = w.findChild<QWidget *>(QStringLiteral("tab_2"));
        for (int c = 0; c < bandRows.size(); ++c) {
            auto *row = w.findChild<QHBoxLayout *>(QStringLiteral("HLEQ_%1").arg(bandRows.at(c) + 1));
            QVERIFY2(row && row->indexOf(bands.at(c)) >= 0, qPrintable(QStringLiteral("band %1").arg(c)));
            QCOMPARE(bands.at(c)->findChild<QLabel *>(QStringLiteral("HzLabel"))->isVisibleTo(page),
                     unitBands.contains(c));
        }
        QVERIFY2(fx.dialogs.isEmpty(), qPrintable(fx.dialogTexts().join(QLatin1String(" | "))));
    }
};

QTEST_MAIN(TestAlgPanelFiles)
#include "tst_algpanelfiles.moc"
