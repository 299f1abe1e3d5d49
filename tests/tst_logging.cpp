// test-links: hagui
#include "app/datapaths.h"
#include "app/logging.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

class TestLogging : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(tmp.isValid());
        // ++round gives each test its own folder (logs1, logs2, …) under the one temporary
        // directory, so files left by an earlier test never appear in a later test's folder
        // listing.
        logDir = tmp.path() + QStringLiteral("/logs%1").arg(++round);
        applog::setDirectory(logDir);
    }

    void lineAndFileName()
    {
        const QDateTime when(QDate(2026, 3, 4), QTime(11, 15, 56));
        applog::write(QtDebugMsg, QStringLiteral("abc 音量"), when);
        // The file name comes from the hour of the time passed in, not from the clock: 11:15:56 on
        // 2026-03-04 lands in 2026_03_04_11_log.txt.
        QFile f(logDir + QStringLiteral("/2026_03_04_11_log.txt"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        // The weekday depends on the system locale, so the expected line builds it the same way
        // instead of fixing a word.
        const QString weekday = QLocale::system().toString(when, QStringLiteral("ddd"));
        const QString expected = QStringLiteral("[2026-03-04 11:15:56 %1]\tDebug:\t[abc 音量]\r\n").arg(weekday);
        QCOMPARE(QString::fromUtf8(f.readAll()), expected);
    }

    void levels_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("word");
        QTest::newRow("debug") << int(QtDebugMsg) << QStringLiteral("Debug:");
        QTest::newRow("info") << int(QtInfoMsg) << QStringLiteral("Info:");
        QTest::newRow("critical") << int(QtCriticalMsg) << QStringLiteral("Critical:");
        QTest::newRow("fatal") << int(QtFatalMsg) << QStringLiteral("Fatal:");
    }
    void levels()
    {
        QFETCH(int, type);
        QFETCH(QString, word);
        const QString line = applog::lineFor(QtMsgType(type), QStringLiteral("x"), QDateTime::currentDateTime());
        // A line has three tab-separated fields: the bracketed time, the level word, then the
        // message; section 2 with no end index takes everything after the second tab.
        QCOMPARE(line.section(QLatin1Char('\t'), 1, 1), word);
        QCOMPARE(line.section(QLatin1Char('\t'), 2), QStringLiteral("[x]"));
    }

    void warningsAreNotLogged()
    {
        applog::write(QtWarningMsg, QStringLiteral("w"), QDateTime::currentDateTime());
        // Either the folder was never created or it holds no file: a warning leaves nothing on
        // disk.
        QVERIFY(!QDir(logDir).exists() || QDir(logDir).entryList(QDir::Files).isEmpty());
    }

    void newFileEveryHourAndFolderRecreated()
    {
        const QDate d(2026, 3, 4);
        applog::write(QtDebugMsg, QStringLiteral("a"), QDateTime(d, QTime(11, 59, 59)));
        // Deleting the folder between writes checks that the next write makes it again instead of
        // failing.
        QVERIFY(QDir(logDir).removeRecursively());
        applog::write(QtDebugMsg, QStringLiteral("b"), QDateTime(d, QTime(12, 0, 0)));
        QCOMPARE(QDir(logDir).entryList(QDir::Files), QStringList{QStringLiteral("2026_03_04_12_log.txt")});
        // An earlier hour written after the 12 o'clock file exists goes back to its own 11 o'clock
        // file, so the folder ends with two files.
        applog::write(QtDebugMsg, QStringLiteral("a"), QDateTime(d, QTime(11, 59, 59)));
        QCOMPARE(QDir(logDir).entryList(QDir::Files).size(), 2);
    }

    void linesNeverInterleave()
    {
        // Two threads logging at once: every line arrives whole.
        const QDateTime when(QDate(2026, 3, 4), QTime(9, 0, 0));
        auto burst = [&](QChar c) {
            // Each thread writes 300 lines of 200 equal characters; a lost or mixed line would
            // change the count of 600 or break a body.
            for (int i = 0; i < 300; ++i)
                applog::write(QtDebugMsg, QString(200, c), when);
        };
        QThread *t = QThread::create(burst, QLatin1Char('x'));
        t->start();
        burst(QLatin1Char('y'));
        t->wait();
        delete t;
        QFile f(logDir + QStringLiteral("/2026_03_04_09_log.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 600);
        for (const QString &l : lines) {
            const QString body = l.section(QLatin1Char('\t'), 2);
            // A body made of both letters would mean two writes interleaved inside one line.
            QVERIFY(body == QStringLiteral("[%1]").arg(QString(200, QLatin1Char('x')))
                    || body == QStringLiteral("[%1]").arg(QString(200, QLatin1Char('y'))));
        }
    }

    void writableFolderChoice_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected");
        const QString program = QStringLiteral("/opt/hac");
        const QString user = QStringLiteral("/home/u/.local/share/hearing-aid-console");
        QTest::newRow("build folder") << true << false << user << program;
        QTest::newRow("read-only copy") << false << false << user << user;
        QTest::newRow("installed, read-only") << false << true << user << user;
        // Root can write into /usr/lib: an installed copy still keeps out.
        QTest::newRow("installed, writable as root") << true << true << user << user;
        // With no user folder known, the program folder is the only choice left, even read-only.
        QTest::newRow("no user folder known") << false << true << QString() << program;
    }
    void writableFolderChoice()
    {
        QFETCH(bool, writable);
        QFETCH(bool, installed);
        QFETCH(QString, user);
        QFETCH(QString, expected);
        // The arguments are the program folder, whether it can be written, whether the copy is
        // installed, and the user folder.
        QCOMPARE(datapaths::chooseWritableFolder(QStringLiteral("/opt/hac"), writable, installed, user), expected);
    }

private:
    QTemporaryDir tmp;
    QString logDir;
    // Counts calls of init(), only to name each test's log folder.
    int round = 0;
};

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
