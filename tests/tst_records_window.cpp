// test-links: hatestgui hagui hapanels harecords hasession hacore halink hawidgets
// The console's side of the production records, in the real window
// offscreen: the "产品序列号" field on the port page as a barcode scanner
// uses it, and the "生产记录" window (Ctrl+R) over an SQLite file: a unit's
// history with its failed verify, the counts per outcome, the filters, and
// the CSV export through the dialog seam. With HAC_SHOT_DIR set, the window
// showing the history is saved there as records.png.

#include "support/windowtest.h"

#include "panels/records_window.h"
#include "records/store.h"
#include "records/writer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace records;

namespace {

Record at(const QString &unit, const QString &operation, records::Outcome outcome, int minute)
{
    Record r = makeRecord(operation, outcome);
    r.timeMs = QDateTime::currentDateTime().addSecs(-3600 + minute * 60).toMSecsSinceEpoch();
    r.unit = unit;
    r.station = QStringLiteral("工位-3");
    r.operatorName = QStringLiteral("王工");
    r.port = QStringLiteral("/dev/ttyUSB0");
    r.durationMs = 1500 + minute;
    return r;
}

QStringList column(const QTableWidget *t, int c)
{
    QStringList out;
    for (int row = 0; row < t->rowCount(); ++row)
        out.append(t->item(row, c) ? t->item(row, c)->text() : QString());
    return out;
}

} // namespace

class TstRecordsWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    guitest::WindowFixture<> f;

    RecordsWindow *controller() const { return f.window->findChild<RecordsWindow *>(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("station.sqlite"));
        // A unit that failed its mode verify and was done again, and another
        // unit, as the station's earlier work left them.
        Target t;
        t.path = m_db;
        Store store(t);
        QVERIFY2(store.open(), qPrintable(store.error()));
        Record config = at(QStringLiteral("KX-0001"), op::DownloadConfig, records::Outcome::Ok, 1);
        config.fileKind = QStringLiteral("config");
        config.fileCode = QStringLiteral("CFG0001");
        config.fileVersion = QStringLiteral("2.01.00");
        config.fileCrc = 0x3A7C;
        Record mode = at(QStringLiteral("KX-0001"), op::DownloadMode, records::Outcome::Ok, 2);
        mode.fileKind = QStringLiteral("mode 1");
        mode.fileCode = QStringLiteral("MODE016");
        mode.fileVersion = QStringLiteral("3.00.01");
        Record verify = at(QStringLiteral("KX-0001"), op::Verify, records::Outcome::VerifyMismatch, 3);
        verify.fileKind = QStringLiteral("mode 1");
        verify.verifyOffset = 14;
        verify.message = QStringLiteral("模式1文件回读校验不符：文件头偏移14处不同（下载0x37，回读0x36）");
        Record again = at(QStringLiteral("KX-0001"), op::DownloadMode, records::Outcome::Ok, 5);
        Record verified = at(QStringLiteral("KX-0001"), op::Verify, records::Outcome::Ok, 6);
        Record other = at(QStringLiteral("KX-0002"), op::DownloadMode, records::Outcome::NoAnswer, 4);
        other.message = QStringLiteral("设备无响应");
        // Written in another order than their times.
        for (const Record &r : {other, verified, config, again, mode, verify})
            QCOMPARE(store.insert(r), Store::Insert::Added);
        qputenv("HAC_RECORDS", ("sqlite:" + m_db).toUtf8());
        QVERIFY(f.build(QString()));
        QVERIFY(controller());
        QVERIFY(controller()->writer()->enabled());
    }

    void cleanupTestCase()
    {
        // A line edit's clear button fades in and out with an animation that
        // has no parent and deletes itself when it has run; one still running
        // when the program ends is left behind. Wait until every fade is over.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (QWidget *button : top->findChildren<QWidget *>()) {
                if (qstrcmp(button->metaObject()->className(), "QLineEditIconButton") != 0)
                    continue;
                QTRY_VERIFY(qFuzzyCompare(button->property("opacity").toReal() + 1.0, 1.0)
                            || qFuzzyCompare(button->property("opacity").toReal(), 1.0));
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.destroyWindow();
        qunsetenv("HAC_RECORDS");
    }

    // A scanner types the serial and presses Enter: the field keeps the
    // focus with the serial selected, so the next scan replaces it; the
    // records written meanwhile carry it.
    void serialFieldForAScanner()
    {
        auto *field = f.child<QLineEdit>("unitSerialEdit");
        QCOMPARE(f.child<QLabel>("unitSerialLabel")->text(), QStringLiteral("产品序列号"));
        QVERIFY(f.child("groupBox_Serial")->isAncestorOf(field));
        f.type(field, QStringLiteral(" KX-0003 "));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->text(), QStringLiteral("KX-0003"));
        QCOMPARE(field->selectedText(), QStringLiteral("KX-0003"));
        QCOMPARE(controller()->unit(), QStringLiteral("KX-0003"));
        QTest::keyClicks(field, QStringLiteral("KX-0004"));
        QTest::keyClick(field, Qt::Key_Enter);
        QCOMPARE(field->text(), QStringLiteral("KX-0004"));
        QVERIFY(field->hasFocus());

        QSignalSpy written(controller()->writer(), &Writer::written);
        controller()->write(at(QString(), op::WriteWdrc, records::Outcome::Ok, 30));
        QVERIFY(written.wait(10000));
        Target t;
        t.path = m_db;
        Store store(t);
        QVERIFY(store.open());
        Filter byUnit;
        byUnit.unit = QStringLiteral("KX-0004");
        const QVector<Record> found = store.select(byUnit);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).operation, op::WriteWdrc);

        // An empty field: the record says no serial was given.
        field->clear();
        controller()->write(at(QString(), op::WriteEq, records::Outcome::Ok, 31));
        QVERIFY(written.wait(10000));
        Filter eq;
        eq.operation = op::WriteEq;
        QCOMPARE(store.select(eq).value(0).unit, QString());
    }

    // Ctrl+R opens the window with every record, oldest first, and the
    // counts per outcome; double-clicking the unit's failed verify shows
    // its history alone; the outcome filter; the export.
    void historyCountsFiltersExport()
    {
        QSignalSpy shown(controller(), &RecordsWindow::shownChanged);
        QTest::keyClick(f.window.get(), Qt::Key_R, Qt::ControlModifier);
        QWidget *w = f.child("recordsWindow");
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("生产记录"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
        shown.clear();
        auto *table = guitest::child<QTableWidget>(w, "recordsTable");
        QCOMPARE(table->rowCount(), 8);
        QCOMPARE(column(table, 3).mid(0, 7),
                 (QStringList{"KX-0001", "KX-0001", "KX-0001", "KX-0002", "KX-0001", "KX-0001", "KX-0004"}));
        QCOMPARE(column(table, 3).at(7), QStringLiteral("（未给出序列号）"));
        const QString counts = guitest::child<QLabel>(w, "recordsCountsLabel")->text();
        QCOMPARE(counts, QStringLiteral("共8条：成功 6，设备无响应 1，校验不符 1"));

        // The failed verify, in red with where it differed.
        const int failed = column(table, 5).indexOf(op::Verify);
        QCOMPARE(column(table, 6).at(failed), QStringLiteral("校验不符"));
        QCOMPARE(table->item(failed, 6)->foreground().color(), QColor(Qt::red));
        QVERIFY2(column(table, 9).at(failed).startsWith(QStringLiteral("偏移14处不同；模式1文件回读校验不符")),
                 qPrintable(column(table, 9).at(failed)));
        QCOMPARE(column(table, 7).at(0), QStringLiteral("config CFG0001 2.01.00 CRC 0x3A7C"));

        // The unit's history.
        emit table->cellDoubleClicked(failed, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
        shown.clear();
        QCOMPARE(guitest::child<QLineEdit>(w, "recordsUnitEdit")->text(), QStringLiteral("KX-0001"));
        QCOMPARE(column(table, 5), (QStringList{op::DownloadConfig, op::DownloadMode, op::Verify, op::DownloadMode,
                                                op::Verify}));
        QCOMPARE(column(table, 6), (QStringList{"成功", "成功", "校验不符", "成功", "成功"}));
        QCOMPARE(guitest::child<QLabel>(w, "recordsCountsLabel")->text(), QStringLiteral("共5条：成功 4，校验不符 1"));
        const QString shots = qEnvironmentVariable("HAC_SHOT_DIR");
        if (!shots.isEmpty())
            QVERIFY(w->grab().save(shots + QStringLiteral("/records.png")));

        // records::Outcome filter over every unit; a date range that holds nothing.
        guitest::child<QLineEdit>(w, "recordsUnitEdit")->clear();
        auto *outcome = guitest::child<QComboBox>(w, "recordsOutcomeBox");
        outcome->setCurrentIndex(outcome->findData(QStringLiteral("no-answer")));
        guitest::click(guitest::child(w, "recordsQueryBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
        shown.clear();
        QCOMPARE(column(table, 3), QStringList{"KX-0002"});
        outcome->setCurrentIndex(0);
        guitest::click(guitest::child<QCheckBox>(w, "recordsDateBox"));
        guitest::child<QDateEdit>(w, "recordsFromEdit")->setDate(QDate::currentDate().addDays(1));
        guitest::child<QDateEdit>(w, "recordsToEdit")->setDate(QDate::currentDate().addDays(2));
        guitest::click(guitest::child(w, "recordsQueryBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
        shown.clear();
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(guitest::child<QLabel>(w, "recordsCountsLabel")->text(), QStringLiteral("共0条"));
        guitest::click(guitest::child<QCheckBox>(w, "recordsDateBox"));

        // Export what is shown: the history again, to a file the seam names;
        // a folder that is not there gets a red line and no file.
        controller()->showHistory(QStringLiteral("KX-0001"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
        shown.clear();
        const QString csv = m_dir.filePath(QStringLiteral("kx-0001.csv"));
        QString answer = csv;
        f.dialogs.answerWith([&](const Dialogs::Request &) { return QVariant(answer); });
        guitest::click(guitest::child(w, "recordsExportBtn"));
        QCOMPARE(f.dialogs.last().text, QStringLiteral("导出生产记录"));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines.at(3).contains(QStringLiteral(",verify,verify-mismatch,")));
        QVERIFY(lines.at(3).endsWith(QStringLiteral(",14")));
        auto *status = guitest::child<QLabel>(w, "recordsStatusLabel");
        QCOMPARE(status->text(), QStringLiteral("已导出5条：%1").arg(QDir::toNativeSeparators(csv)));
        QVERIFY(status->styleSheet().contains(QStringLiteral("green")));
        answer = m_dir.filePath(QStringLiteral("missing/kx.csv"));
        guitest::click(guitest::child(w, "recordsExportBtn"));
        QVERIFY(status->styleSheet().contains(QStringLiteral("red")));
        QVERIFY(status->text().contains(answer));
        QVERIFY(!QFile::exists(answer));
    }
};

QTEST_MAIN(TstRecordsWindow)
#include "tst_records_window.moc"
