// The audiogram page in the window on the virtual hearing aid: an audiogram
// entered in the table and on the chart, a first fit that fills the WDRC rows
// in use and sets the EQ flat without sending anything, the pages' own
// "试听" buttons that then write the values, the predicted response that
// follows an edit of the rows, and the client file saved and opened again.
// With HAC_SHOT_DIR set it saves the page after the fit (audiogram-<n>.png).

#include "support/simconsole.h"

#include "core/fitting.h"
#include "panels/audiogram_chart.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QMouseEvent>
#include <QTableWidget>
#include <QtCharts/QLineSeries>
#include <QtTest>

using namespace e2e;

namespace {

const int kRight[] = {20, 25, 30, 35, 40, 50, 60, 65, 70, 70};
const int kRightUcl[] = {95, 95, 100, 100, 100, 105, 105, 105, 110, 110};
const int kLeft[] = {30, 35, 40, 45, 50, 55, 60, 60, 65, 70};

void sendMouse(QWidget *viewport, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, viewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

} // namespace

class TestAudiogramWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillTables(); }

    void firstFit_data()
    {
        QTest::addColumn<int>("channels");
        QTest::newRow("8 channels") << 8;
        QTest::newRow("32 channels") << 32;
    }

    void firstFit()
    {
        QFETCH(int, channels);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString statePath = dir.filePath(QStringLiteral("device.json"));
        Sim sim;
        QString why;
        QVERIFY2(sim.start(statePath, {QStringLiteral("--channels"), QString::number(channels)}, &why),
                 qPrintable(why));
        Console c;
        QVERIFY(c.build(sim.path()));
        QVERIFY2(c.open(), qPrintable(c.status()));
        QCOMPARE(c.rowsInUse().size(), channels);

        c.showTab("tab_Audiogram");
        auto *table = c.child<QTableWidget>("audiogramTable");
        // Typed into the table: both ears' thresholds, the right ear's UCLs.
        for (int i = 0; i < fit::kAudiogramFrequencyCount; ++i) {
            table->item(0, i)->setText(QString::number(kRight[i]));
            table->item(1, i)->setText(QString::number(kLeft[i]));
            table->item(2, i)->setText(QString::number(kRightUcl[i]));
        }
        table->item(1, 9)->setText(QStringLiteral("nr"));
        QCOMPARE(table->item(1, 9)->text(), QStringLiteral("NR"));

        // On the chart: a click at 4000 Hz, 62 dB HL gives 60 (5 dB snap) for
        // the right ear; a drag from there to 73 dB gives 75 and back to 65.
        auto *chart = c.child<AudiogramChartView>("audiogramChart");
        c.child<QComboBox>("chartEntryBox")->setCurrentIndex(0);
        QWidget *vp = chart->viewport();
        sendMouse(vp, QEvent::MouseButtonPress, chart->positionOf(7, 62), Qt::LeftButton);
        sendMouse(vp, QEvent::MouseButtonRelease, chart->positionOf(7, 62), Qt::NoButton);
        QCOMPARE(table->item(0, 7)->text(), QStringLiteral("60"));
        sendMouse(vp, QEvent::MouseButtonPress, chart->positionOf(7, 60), Qt::LeftButton);
        sendMouse(vp, QEvent::MouseMove, chart->positionOf(7, 73), Qt::LeftButton);
        QCOMPARE(table->item(0, 7)->text(), QStringLiteral("75"));
        sendMouse(vp, QEvent::MouseMove, chart->positionOf(7, 66), Qt::LeftButton);
        sendMouse(vp, QEvent::MouseButtonRelease, chart->positionOf(7, 66), Qt::NoButton);
        QCOMPARE(table->item(0, 7)->text(), QStringLiteral("65"));

        // What the fit should give, from the rows the device reported.
        fit::Audiogram a;
        a.right.tested = a.left.tested = true;
        for (int i = 0; i < fit::kAudiogramFrequencyCount; ++i) {
            a.right.thresholds[size_t(i)] = kRight[i];
            a.right.ucl[size_t(i)] = kRightUcl[i];
            a.left.thresholds[size_t(i)] = i == 9 ? std::optional<int>() : kLeft[i];
        }
        QVector<algo::WdrcChannel> before;
        for (int k = 0; k < channels; ++k)
            before.append({c.gain(k)->currentText().toInt(), c.ct(k)->currentText().toInt(), float(c.cr(k)->value()),
                           c.mpo(k)->currentText().toInt()});
        QString bandError;
        const QVector<fit::ChannelBand> bands = *fit::readChannelBands(channels, &bandError);
        const fit::FitResult expected = fit::firstFit(a, fit::FitOptions(), bands, before);
        QVERIFY(expected.ok());
        // Some EQ band off flat, so that the fit has something to undo.
        c.keys(c.eqSlider(5), Qt::Key_Down, 3);
        QCOMPARE(c.eqSlider(5)->value(), -3);

        c.showTab("tab_Audiogram");
        const int sent = sim.requestCount();
        c.click("firstFitBtn");
        for (int k = 0; k < channels; ++k) {
            const algo::WdrcChannel &e = expected.channels.at(k).row;
            QCOMPARE(c.gain(k)->currentText().toInt(), e.gain);
            QCOMPARE(c.ct(k)->currentText().toInt(), e.ct);
            QCOMPARE(c.mpo(k)->currentText().toInt(), e.mpo);
            QCOMPARE(float(c.cr(k)->value()), e.cr);
        }
        for (int b = 0; b < c.eqBandCount(); ++b)
            QCOMPARE(c.eqSlider(b)->value(), 0);
        auto *fitTable = c.child<QTableWidget>("fitTable");
        QCOMPARE(fitTable->rowCount(), channels);
        for (int k = 0; k < channels; ++k) {
            const fit::ChannelFit &e = expected.channels.at(k);
            QCOMPARE(fitTable->item(k, 2)->text(), QString::number(std::round(e.target65 * 10) / 10, 'f', 1));
            QCOMPARE(fitTable->item(k, 3)->text(), QString::number(std::round(e.predicted.gain65 * 10) / 10, 'f', 1));
            QCOMPARE(fitTable->item(k, 5)->text().isEmpty(), !e.clamped);
        }
        // The response drawn is the rows' and the targets are the rule's.
        auto *response = c.child<ResponseChartView>("responseChart");
        QVERIFY(response->gain65Series()->count() > 0);
        QCOMPARE(response->targetSeries()->count(), response->gain65Series()->count());
        if (!qEnvironmentVariableIsEmpty("HAC_SHOT_DIR")) {
            // At the size of the user guide's pictures.
            QVERIFY(guitest::expose(c.window.get(), QSize(1280, 800)));
            c.window->grab().save(QDir(qEnvironmentVariable("HAC_SHOT_DIR"))
                                      .filePath(QStringLiteral("audiogram-%1.png").arg(channels)));
        }

        // An edit of a row moves the predicted gain of its channel: on the
        // WDRC page below the curve while it is made, in the page's table
        // when the page is back.
        auto *wdrcResponse = c.child<ResponseChartView>("wdrcResponseChart");
        const QString predicted = fitTable->item(0, 3)->text();
        c.keys(c.gain(0), Qt::Key_Down, 4);
        QVERIFY(wdrcResponse->isVisible());
        const double lowest = response->gain65Series()->at(0).y(); // not redrawn while hidden
        QTRY_VERIFY(wdrcResponse->gain65Series()->at(0).y() < lowest);
        c.showTab("tab_Audiogram");
        QTRY_VERIFY(fitTable->item(0, 3)->text() != predicted);
        QCOMPARE(response->gain65Series()->at(0).y(), wdrcResponse->gain65Series()->at(0).y());

        // Nothing went to the device for the fit: the next frames are the
        // WDRC write of "试听", then the EQ's.
        QVERIFY2(c.clickAndSucceed("WDRCwriteArgTogether"), qPrintable(c.status()));
        QVERIFY2(c.clickAndSucceed("EQArgWrite64ChannelBtn"), qPrintable(c.status()));
        // The simulator's trace may come in a moment after the answers.
        QTRY_VERIFY2(sim.requests().mid(sent).contains(QLatin1String("2/0x30")),
                     qPrintable(sim.requests().mid(sent).join(' ')));
        const QStringList after = sim.requests().mid(sent);
        QVERIFY2(after.first() == QLatin1String("2/0x10"), qPrintable(after.join(' ')));
        QTRY_COMPARE_WITH_TIMEOUT(intAt(activeSetOf(readState(statePath)), "gain", 0),
                                  expected.channels.at(0).row.gain - 4, kOperationTimeoutMs);
        const QJsonObject set = activeSetOf(readState(statePath));
        for (int k = 1; k < channels; ++k) {
            QCOMPARE(intAt(set, "gain", k), expected.channels.at(k).row.gain);
            QCOMPARE(intAt(set, "ct", k), expected.channels.at(k).row.ct);
            QCOMPARE(intAt(set, "mpo", k), expected.channels.at(k).row.mpo);
        }
        QCOMPARE(intAt(set, "eq", 5), 0);

        // A value off the dial is refused and the cell shows what it held.
        c.showTab("tab_Audiogram");
        table->item(0, 0)->setText(QStringLiteral("22"));
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("20"));
        QVERIFY(c.statusStyle().contains(QStringLiteral("red")));
        table->item(2, 0)->setText(QStringLiteral("NR"));
        QCOMPARE(table->item(2, 0)->text(), QStringLiteral("95"));

        c.destroyWindow();
        QVERIFY2(sim.stop(), qPrintable(sim.trace()));
    }

    // The client file: saved through the dialog seam (the folder offered
    // next time), opened into a new window with every value, and the keys
    // of another tool kept.
    void clientFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("client.json"));
        qputenv("HAC_SETTINGS_FILE", dir.filePath(QStringLiteral("settings.json")).toUtf8());
        guitest::WindowFixture<> w;
        QVERIFY(w.build(QString()));
        w.showTab("tab_Audiogram");
        auto *table = w.child<QTableWidget>("audiogramTable");
        for (int i = 0; i < fit::kAudiogramFrequencyCount; ++i)
            table->item(1, i)->setText(QString::number(kLeft[i]));
        table->item(3, 4)->setText(QStringLiteral("100"));
        w.type(w.child<QLineEdit>("clientNameEdit"), QStringLiteral("K-0042"));
        w.type(w.child<QLineEdit>("clientNoteEdit"), QStringLiteral("first visit"));

        w.dialogs.answerWith([&](const Dialogs::Request &) { return QVariant(path); });
        w.click("clientSaveBtn");
        QCOMPARE(w.status(), guitest::kSuccess);
        QCOMPARE(w.dialogs.last().kind, Dialogs::Kind::SaveFile);

        const fit::AudiogramRead saved = fit::readAudiogramFile(path);
        QVERIFY2(saved.audiogram, qPrintable(saved.error));
        QVERIFY(!saved.audiogram->right.tested);
        QCOMPARE(saved.audiogram->left.thresholds[3], std::optional<int>(kLeft[3]));
        QCOMPARE(saved.audiogram->left.ucl[4], std::optional<int>(100));
        QCOMPARE(saved.object.value("client").toObject().value("name").toString(), QStringLiteral("K-0042"));

        // Another tool adds a key; a new window opens the file.
        QJsonObject more = saved.object;
        more.insert(QStringLiteral("audiometer"), QStringLiteral("AD-1"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(more).toJson());
        f.close();
        // Closing writes the settings file; the next window offers the folder.
        w.window->close();
        QVERIFY(w.build(QString()));
        w.showTab("tab_Audiogram");
        w.dialogs.answerWith([&](const Dialogs::Request &) { return QVariant(path); });
        w.click("clientOpenBtn");
        QCOMPARE(w.status(), guitest::kSuccess);
        QCOMPARE(w.dialogs.last().kind, Dialogs::Kind::OpenFile);
        QCOMPARE(w.dialogs.last().dir, dir.path());
        table = w.child<QTableWidget>("audiogramTable");
        QCOMPARE(table->item(1, 3)->text(), QString::number(kLeft[3]));
        QCOMPARE(table->item(0, 3)->text(), QString());
        QCOMPARE(table->item(3, 4)->text(), QStringLiteral("100"));
        QCOMPARE(w.child<QLineEdit>("clientNameEdit")->text(), QStringLiteral("K-0042"));
        QCOMPARE(w.child<QLineEdit>("clientNoteEdit")->text(), QStringLiteral("first visit"));

        // Saved again: the other tool's key is still there.
        table->item(1, 0)->setText(QStringLiteral("35"));
        w.click("clientSaveBtn");
        QCOMPARE(w.status(), guitest::kSuccess);
        const fit::AudiogramRead again = fit::readAudiogramFile(path);
        QCOMPARE(again.object.value("audiometer").toString(), QStringLiteral("AD-1"));
        QCOMPARE(again.audiogram->left.thresholds[0], std::optional<int>(35));

        // A file that is not an audiogram changes nothing and says why.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{\"left\": {\"250\": 33}}");
        f.close();
        w.click("clientOpenBtn");
        QVERIFY(w.statusStyle().contains(QStringLiteral("red")));
        QVERIFY2(w.status().contains(QStringLiteral("250 Hz")), qPrintable(w.status()));
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("35"));
        w.destroyWindow();
        qunsetenv("HAC_SETTINGS_FILE");
    }
};

QTEST_MAIN(TestAudiogramWindow)
#include "tst_audiogramwindow.moc"
