// test-links: hacore
// Writing through a temporary file that replaces only a regular target, and
// only once flushed whole; reading only regular files within a limit.
#include "core/atomic_file.h"
#include "core/regular_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// An unreadable file yields a marker text rather than an empty array, so a comparison with
// expected contents fails visibly instead of quietly matching empty data.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// True only when the file opened and every byte was written.
bool put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// While it lives, no file of this process may grow past `bytes`: a write
// beyond fails with EFBIG as a full disk fails with ENOSPC, in the kernel,
// after QSaveFile has taken the bytes into its buffer.
class FileSizeLimit
{
public:
    // Ignoring SIGXFSZ matters because going past RLIMIT_FSIZE otherwise sends that signal, whose
    // default action ends the process; with it ignored, the write fails with EFBIG instead. Only
    // the soft limit is lowered, leaving the hard limit so the destructor can raise it back.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        // If setrlimit fails, m_ok stays false, and every test checks ok() before relying on the
        // limit.
        m_ok = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    // Restores the old limit and signal handler, so later tests and the framework's own output can
    // write freely again.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT
private slots:
    // Each test function and each data row gets a fresh folder; resetting the pointer deletes the
    // previous folder with everything in it.
    void init()
    {
        dir.reset(new QTemporaryDir);
        QVERIFY(dir->isValid());
    }

    // The write fails in the kernel: the previous file stays whole and the
    // failure is said, never success.
    void failedWriteKeepsThePreviousFile_data()
    {
        QTest::addColumn<int>("size");
        // 576: a configuration file, buffered whole by QSaveFile, so that it
        // only fails at the flush before the rename.
        QTest::newRow("configuration file, fails at the flush") << 576;
        // 100000 bytes cannot be held in the save file's buffer, so the limit is hit during the
        // write itself rather than at the flush.
        QTest::newRow("larger than the buffer, fails at the write") << 100000;
    }
    void failedWriteKeepsThePreviousFile()
    {
        QFETCH(int, size);
        const QString target = dir->filePath(QStringLiteral("config.bin"));
        QVERIFY(put(target, "previous"));
        afile::Written w;
        {
            // Scoped in braces so the limit is lifted before the assertions below read files and
            // print results.
            FileSizeLimit limit(100);
            QVERIFY(limit.ok());
            // Both row sizes, 576 and 100000, exceed the 100-byte limit.
            w = afile::writeFile(target, QByteArray(size, 'x'));
        }
        QVERIFY(!w.ok);
        // The target is a regular file, so this failure must be reported as a write failure and
        // not as a refused target.
        QVERIFY(!w.targetRefused);
        QVERIFY2(!w.error.isEmpty(), "the failure names its reason");
        QCOMPARE(contents(target), QByteArray("previous"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("config.bin")});
    }

    // Uses afile::open and afile::commit separately, as a caller that streams its bytes in pieces
    // would.
    void failedPieceByPieceWriteKeepsThePreviousFile()
    {
        const QString target = dir->filePath(QStringLiteral("dump.bin"));
        QVERIFY(put(target, "previous"));
        QSaveFile file(target);
        QString error;
        QVERIFY(afile::open(file, &error));
        bool committed = true;
        {
            FileSizeLimit limit(100);
            QVERIFY(limit.ok());
            // The write reports all 512 bytes taken because they sit in the buffer; the kernel
            // refuses them only at commit.
            QCOMPARE(file.write(QByteArray(512, 'x')), qint64(512)); // buffered
            committed = afile::commit(file, &error);
        }
        QVERIFY(!committed);
        QVERIFY(!error.isEmpty());
        QCOMPARE(contents(target), QByteArray("previous"));
    }

    // The target does not exist yet, so this covers creating a new file rather than replacing one.
    void writesWhole()
    {
        const QString target = dir->filePath(QStringLiteral("new.bin"));
        const afile::Written w = afile::writeFile(target, QByteArray(576, 'x'));
        QVERIFY2(w.ok, qPrintable(w.error));
        QCOMPARE(contents(target), QByteArray(576, 'x'));
    }

    // What the target is decides whether it may be replaced.
    void targets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("written");
        QTest::newRow("regular file") << "regular" << true;
        QTest::newRow("no file yet") << "none" << true;
        // A link is followed to its end; only a regular file at the end of the chain may be
        // written, and a link to a link to a FIFO is still refused.
        QTest::newRow("link to a regular file") << "link-regular" << true;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("link to a FIFO") << "link-fifo" << false;
        QTest::newRow("link to a folder") << "link-folder" << false;
        QTest::newRow("link to nothing") << "link-none" << false;
        QTest::newRow("link to a link to a FIFO") << "link-link-fifo" << false;
    }
    void targets()
    {
        QFETCH(QString, kind);
        QFETCH(bool, written);
        const QString target = dir->filePath(QStringLiteral("target"));
        const QString regular = dir->filePath(QStringLiteral("regular"));
        const QString fifo = dir->filePath(QStringLiteral("fifo"));
        const QString folder = dir->filePath(QStringLiteral("folder"));
        QVERIFY(put(regular, "previous"));
        // The FIFO and the folder are created for every row, not only the rows that target them,
        // so the refused branch can check that none of them was touched.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QDir().mkdir(folder));
        if (kind == "regular")
            QVERIFY(put(target, "previous"));
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(target));
        else if (kind == "fifo")
            QCOMPARE(mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        else if (kind == "link-regular")
            QVERIFY(QFile::link(regular, target));
        else if (kind == "link-fifo")
            QVERIFY(QFile::link(fifo, target));
        else if (kind == "link-folder")
            QVERIFY(QFile::link(folder, target));
        else if (kind == "link-none")
            QVERIFY(QFile::link(dir->filePath(QStringLiteral("nothing")), target));
        else if (kind == "link-link-fifo") {
            QVERIFY(QFile::link(fifo, dir->filePath(QStringLiteral("link1"))));
            QVERIFY(QFile::link(dir->filePath(QStringLiteral("link1")), target));
        }
        const QFileInfo before(target);

        const afile::Written w = afile::writeFile(target, "new");
        QCOMPARE(w.ok, written);
        QCOMPARE(w.targetRefused, !written);
        // targetRefusal answers the same question without writing, and its answer must agree with
        // the flag writeFile returned.
        QCOMPARE(bool(afile::targetRefusal(target)), !written);
        const QFileInfo after(target);
        // Writing through a link must leave the link itself in place rather than swap it for a
        // regular file.
        QCOMPARE(after.isSymLink(), before.isSymLink()); // a link stays a link
        if (written) {
            QCOMPARE(contents(target), QByteArray("new"));
            if (kind == "link-regular")
                QCOMPARE(contents(regular), QByteArray("new")); // written through
        } else {
            QVERIFY(!w.error.isEmpty());
            QCOMPARE(contents(regular), QByteArray("previous"));
            // The FIFO must still not be a regular file, which shows it was not replaced.
            QCOMPARE(QFileInfo(fifo).isFile(), false);
            QVERIFY(QFileInfo(folder).isDir());
            // For the dangling link, a refused write must not create the file the link points to.
            QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("nothing"))));
        }
    }

    // Reading: only regular files, at once, and never more than the limit.
    void reads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("failure");
        QTest::newRow("regular file") << "regular" << qint64(576) << int(regfile::Failure::None);
        // "previous" is 8 bytes, so a limit of 8 passes and 7 fails: a file exactly at the limit
        // is allowed.
        QTest::newRow("at the limit") << "regular" << qint64(8) << int(regfile::Failure::None);
        QTest::newRow("one byte over the limit") << "regular" << qint64(7) << int(regfile::Failure::TooLarge);
        QTest::newRow("link to a regular file") << "link" << qint64(576) << int(regfile::Failure::None);
        QTest::newRow("missing") << "nothing" << qint64(576) << int(regfile::Failure::Missing);
        // An empty name is reported as missing rather than being taken for the folder.
        QTest::newRow("empty name") << "" << qint64(576) << int(regfile::Failure::Missing);
        // Opening a FIFO with no writer for reading would block, so it must be refused by its type
        // before any read.
        QTest::newRow("FIFO without a writer") << "fifo" << qint64(576) << int(regfile::Failure::NotRegular);
        QTest::newRow("folder") << "folder" << qint64(576) << int(regfile::Failure::NotRegular);
        QTest::newRow("/dev/zero") << "/dev/zero" << qint64(576) << int(regfile::Failure::NotRegular);
        QTest::newRow("/dev/null") << "/dev/null" << qint64(576) << int(regfile::Failure::NotRegular);
    }
    void reads()
    {
        QFETCH(QString, path);
        QFETCH(qint64, limit);
        QFETCH(int, failure);
        QVERIFY(put(dir->filePath(QStringLiteral("regular")), "previous"));
        QCOMPARE(mkfifo(QFile::encodeName(dir->filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
        QVERIFY(QDir().mkdir(dir->filePath(QStringLiteral("folder"))));
        QVERIFY(QFile::link(dir->filePath(QStringLiteral("regular")), dir->filePath(QStringLiteral("link"))));
        // Absolute device paths are used as given, and the empty name stays empty instead of
        // becoming the temporary folder's path.
        const QString full = path.isEmpty() || path.startsWith(QLatin1Char('/')) ? path : dir->filePath(path);

        QElapsedTimer clock;
        clock.start();
        const regfile::Read r = regfile::read(full, limit);
        // Two seconds catches a read that waits on the FIFO or keeps reading the endless
        // /dev/zero.
        QVERIFY2(clock.elapsed() < 2000, "a special file is refused at once, not waited on");
        QCOMPARE(int(r.failure), failure);
        QCOMPARE(r.ok(), failure == int(regfile::Failure::None));
        if (r.ok()) {
            QCOMPARE(r.bytes, QByteArray("previous"));
            QVERIFY(r.error.isEmpty());
        } else {
            QVERIFY(r.bytes.isEmpty());
            // Every failure message names the path it was about.
            QVERIFY2(r.error.contains(full), qPrintable(r.error));
        }
    }

private:
    // Recreated in init, so no file from one row can affect the next.
    QScopedPointer<QTemporaryDir> dir;
};

// No widgets are used, so a core application is enough.
QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
