// test-links: Qt::Core
// The console as its own process (hearing-aid-console, path in HAC_CONSOLE),
// offscreen, with its settings file in a folder of the test's: SIGTERM (a
// logout, kill) and SIGINT (Ctrl+C) end it as closing the window does, the
// settings written and the process gone on its own with exit code 0.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

// True once process `pid` catches `signal` with a handler of its own
// (the SigCgt mask of /proc/<pid>/status): before that, the signal would
// end it at once, without saving.
bool catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask >> (signal - 1)) & 1u;
    }
    return false;
}

QJsonObject readJson(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

class TestConsoleStop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QProcess::ExitStatus>(); }

    void stopSignalSavesSettings_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("folderMissing"); // the settings file's folder is not there yet
        QTest::newRow("SIGTERM, earlier file") << int(SIGTERM) << false;
        QTest::newRow("SIGINT, earlier file") << int(SIGINT) << false;
        QTest::newRow("SIGTERM, new folder") << int(SIGTERM) << true;
    }

    void stopSignalSavesSettings()
    {
        QFETCH(int, signal);
        QFETCH(bool, folderMissing);
        const QString console = qEnvironmentVariable("HAC_CONSOLE");
        QVERIFY2(QFileInfo(console).isExecutable(), qPrintable(console));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString settings = dir.filePath(QStringLiteral("station-3/cfgFile.json"));
        if (!folderMissing) {
            // What the last run left: a value the window takes and writes
            // back, among all the groups it adds.
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("station-3")));
            QFile f(settings);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(R"({"WDRCData": {"ChannelCount": "16", "AT": "37"}})") > 0);
        }

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HAC_SETTINGS_FILE"), settings);
        env.insert(QStringLiteral("HAC_RECORDS"), QStringLiteral("off"));
        env.insert(QStringLiteral("HAC_LANG"), QStringLiteral("zh"));
        env.remove(QStringLiteral("HAC_EXTRA_PORTS"));
        p.setProcessEnvironment(env);
        p.setProgram(console);
        QSignalSpy finished(&p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        p.start();
        QVERIFY(p.waitForStarted(10000));
        // The handler is set once the window is up, which on a loaded
        // machine takes a few seconds.
        QTRY_VERIFY_WITH_TIMEOUT(catches(p.processId(), signal) || p.state() != QProcess::Running, 30000);
        QVERIFY2(p.state() == QProcess::Running, p.readAllStandardError().constData());
        QVERIFY(!QFile::exists(settings) || !folderMissing);

        QCOMPARE(::kill(pid_t(p.processId()), signal), 0);
        QVERIFY(finished.wait(30000));
        const QByteArray errors = p.readAllStandardError();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // Threads ended before their objects went: nothing left running.
        QVERIFY2(!errors.contains("QThread: Destroyed while thread"), errors.constData());

        const QJsonObject root = readJson(settings);
        QVERIFY2(!root.isEmpty(), qPrintable(settings));
        const QJsonObject wdrc = root.value(QStringLiteral("WDRCData")).toObject();
        QCOMPARE(wdrc.value(QStringLiteral("ChannelCount")).toString(), folderMissing ? QStringLiteral("4")
                                                                                      : QStringLiteral("16"));
        if (!folderMissing)
            QCOMPARE(wdrc.value(QStringLiteral("AT")).toString(), QStringLiteral("37"));
        // Every part of the window wrote its own.
        for (const char *group : {"FlashData", "serialPortData", "WDRCData", "fileDialogDirData"})
            QVERIFY2(root.value(QLatin1String(group)).isObject(), group);
        // Written through a temporary file that replaced it: nothing else left.
        QCOMPARE(QDir(QFileInfo(settings).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("cfgFile.json")});
    }
};

QTEST_GUILESS_MAIN(TestConsoleStop)
#include "tst_consolestop.moc"
