// The algorithm panels against the virtual hearing aid program: values edited
// with keys and written with the panels' buttons land in the device's active
// parameter set (its state file shows them), the read buttons bring back what
// the device holds, and a restarted device shows every written value to a
// new window.

#include "support/simconsole.h"

#include <QtTest>

using namespace e2e;

namespace {

// The factory values of parameter set 1 (index 0) and set 2 (index 1).
constexpr int kFactoryGain = 30;
constexpr int kFactoryGainSet2 = 26;
constexpr int kFactoryNrSet2 = -6;

} // namespace

class TestE2eAlgorithms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillTables(); }

    void writesReachTheDevice_data();
    void writesReachTheDevice();
};

void TestE2eAlgorithms::writesReachTheDevice_data()
{
    QTest::addColumn<int>("channels");
    QTest::newRow("4 channels") << 4;
    QTest::newRow("24 channels") << 24;
}

void TestE2eAlgorithms::writesReachTheDevice()
{
    QFETCH(int, channels);
    const int last = channels - 1;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString statePath = dir.filePath(QStringLiteral("device.json"));
    auto active = [&statePath] { return activeSetOf(readState(statePath)); };

    auto sim = std::make_unique<Sim>();
    QString why;
    QVERIFY2(sim->start(statePath, {QStringLiteral("--channels"), QString::number(channels)}, &why),
             qPrintable(why));
    auto c = std::make_unique<Console>();
    QVERIFY(c->build(sim->path()));
    QVERIFY2(c->open(), qPrintable(c->status()));
    QCOMPARE(c->rowsInUse().size(), channels);
    QCOMPARE(c->gain(0)->currentText(), QString::number(kFactoryGain));

    // ---- WDRC ----
    // An edit not written yet is undone by reading the device.
    c->keys(c->gain(0), Qt::Key_Down);
    QCOMPARE(c->gain(0)->currentText(), QString::number(kFactoryGain - 1));
    QVERIFY(c->clickAndSucceed("WDRCReadArgTogether"));
    QCOMPARE(c->gain(0)->currentText(), QString::number(kFactoryGain));

    // Single rows: gain items run downward, so Down lowers by 1 dB.
    c->keys(c->gain(1), Qt::Key_Down, 5);
    c->keys(c->ct(last), Qt::Key_Up, 3);
    c->keys(c->mpo(last), Qt::Key_Down, 4);
    c->keys(c->cr(last), Qt::Key_Up, 7);
    QCOMPARE(c->gain(1)->currentText(), QStringLiteral("25"));
    QCOMPARE(c->ct(last)->currentText(), QStringLiteral("63"));
    QCOMPARE(c->mpo(last)->currentText(), QStringLiteral("96"));
    QCOMPARE(c->cr(last)->value(), 1.7);
    // Two selected rows move together.
    c->click(c->rowsInUse().at(2)->channelCheckBox());
    c->click(c->rowsInUse().at(3)->channelCheckBox());
    c->keys(c->gain(2), Qt::Key_Down, 3);
    QCOMPARE(c->gain(3)->currentText(), QStringLiteral("27"));
    c->type(c->child<QLineEdit>("WDRCATLineEdit"), QStringLiteral("250"));
    c->type(c->child<QLineEdit>("WDRCRTLineEdit"), QStringLiteral("4000"));
    c->dialogs.clear();
    QVERIFY2(c->clickAndSucceed("WDRCwriteArgTogether"), qPrintable(c->status()));
    // FFT and WDRC are on: no reminder.
    QVERIFY2(c->dialogs.isEmpty(), qPrintable(c->dialogTexts().join(QLatin1String(" | "))));

    // The device saves its state a moment after each change.
    QTRY_COMPARE_WITH_TIMEOUT(intAt(active(), "gain", 1), 25, kOperationTimeoutMs);
    {
        const QJsonObject set = active();
        QCOMPARE(intAt(set, "gain", 0), kFactoryGain);
        QCOMPARE(intAt(set, "gain", 2), 27);
        QCOMPARE(intAt(set, "gain", 3), 27);
        QCOMPARE(intAt(set, "ct", last), 63);
        QCOMPARE(intAt(set, "mpo", last), 96);
        QCOMPARE(set.value(QStringLiteral("cr")).toArray().at(last).toDouble(), double(1.7f));
        QCOMPARE(intAt(set, "ct", 0), 60);
        QCOMPARE(set.value(QStringLiteral("attack")).toInt(), 250);
        QCOMPARE(set.value(QStringLiteral("release")).toInt(), 4000);
        // Channels the device does not run stay as they were.
        if (channels < algo::kMaxWdrcChannels)
            QCOMPARE(intAt(set, "gain", channels), kFactoryGain);
    }

    // ---- EQ ----
    QCOMPARE(c->eqSlider(5)->value(), 0);
    c->keys(c->eqSlider(5), Qt::Key_Down, 3);
    c->keys(c->eqSlider(63), Qt::Key_Down, 20);
    QCOMPARE(c->eqLabel(5), QStringLiteral("-3"));
    QCOMPARE(c->eqLabel(63), QStringLiteral("-20"));
    QVERIFY2(c->clickAndSucceed("EQArgWrite64ChannelBtn"), qPrintable(c->status()));
    QTRY_COMPARE_WITH_TIMEOUT(intAt(active(), "eq", 63), -20, kOperationTimeoutMs);
    QCOMPARE(intAt(active(), "eq", 5), -3);
    QCOMPARE(intAt(active(), "eq", 0), 0);
    c->keys(c->eqSlider(0), Qt::Key_Down, 2);
    QVERIFY(c->clickAndSucceed("EQArgRead64ChannelBtn"));
    QCOMPARE(c->eqSlider(0)->value(), 0);
    QCOMPARE(c->eqLabel(0), QStringLiteral("0"));
    QCOMPARE(c->eqSlider(5)->value(), -3);

    // ---- NR ----
    auto *noise = c->child<QSlider>("NoiseHorizontalSlider");
    c->keys(noise, Qt::Key_Left, 8);
    QCOMPARE(c->child<QLabel>("NoiseNumberShowLabel")->text(), QStringLiteral("-8"));
    QVERIFY2(c->clickAndSucceed("NRARGWriteBtn"), qPrintable(c->status()));
    QTRY_COMPARE_WITH_TIMEOUT(active().value(QStringLiteral("nr")).toInt(), -8, kOperationTimeoutMs);
    c->keys(noise, Qt::Key_Right, 2);
    QVERIFY(c->clickAndSucceed("NRARGReadBtn"));
    QCOMPARE(noise->value(), -8);
    QCOMPARE(c->child<QLabel>("NoiseNumberShowLabel")->text(), QStringLiteral("-8"));

    // ---- NLI ----
    c->type(c->child<QLineEdit>("NRNLICalibrationLeftLineEdit"), QStringLiteral("-7"));
    c->type(c->child<QLineEdit>("NRNLICalibrationRightLineEdit"), QStringLiteral("12"));
    c->child<QLabel>("showNRNLISPLLabel")->clear();
    QVERIFY2(c->clickAndSucceed("NRNLIDataWriteBtn"), qPrintable(c->status()));
    QTRY_COMPARE_WITH_TIMEOUT(active().value(QStringLiteral("nliLeft")).toInt(), -7, kOperationTimeoutMs);
    QCOMPARE(active().value(QStringLiteral("nliRight")).toInt(), 12);
    // Written and read back at once: the level measured with the new values.
    bool isNumber = false;
    const int level = c->child<QLabel>("showNRNLISPLLabel")->text().toInt(&isNumber);
    QVERIFY(isNumber);
    QVERIFY2(level >= 38 + 2 && level <= 70 + 2, qPrintable(QString::number(level)));

    // ---- a power cycle: a new device run on the same state, a new window ----
    c.reset();
    QVERIFY(sim->stop());
    sim = std::make_unique<Sim>();
    QVERIFY2(sim->start(statePath, {}, &why), qPrintable(why));
    c = std::make_unique<Console>();
    QVERIFY(c->build(sim->path()));
    QVERIFY2(c->open(), qPrintable(c->status()));
    QCOMPARE(c->rowsInUse().size(), channels);
    for (int k = 0; k < channels; ++k) {
        const int gain = k == 1 ? 25 : (k == 2 || k == 3) ? 27 : kFactoryGain;
        QCOMPARE(c->gain(k)->currentText(), QString::number(gain));
        QCOMPARE(c->ct(k)->currentText(), QString::number(k == last ? 63 : 60));
        QCOMPARE(c->mpo(k)->currentText(), QString::number(k == last ? 96 : 100));
        QCOMPARE(c->cr(k)->value(), k == last ? 1.7 : 1.0);
    }
    QCOMPARE(c->child<QLineEdit>("WDRCATLineEdit")->text(), QStringLiteral("250"));
    QCOMPARE(c->child<QLineEdit>("WDRCRTLineEdit")->text(), QStringLiteral("4000"));
    for (int b = 0; b < 64; ++b)
        QCOMPARE(c->eqSlider(b)->value(), b == 5 ? -3 : b == 63 ? -20 : 0);
    QCOMPARE(c->child<QSlider>("NoiseHorizontalSlider")->value(), -8);
    QCOMPARE(c->child<QLineEdit>("NRNLICalibrationLeftLineEdit")->text(), QStringLiteral("-7"));
    QCOMPARE(c->child<QLineEdit>("NRNLICalibrationRightLineEdit")->text(), QStringLiteral("12"));

    // The writes went to parameter set 1 only.
    QVERIFY(c->clickAndSucceed("AlgARGBtn_2"));
    QCOMPARE(c->gain(1)->currentText(), QString::number(kFactoryGainSet2));
    QCOMPARE(c->eqSlider(5)->value(), 0);
    QCOMPARE(c->child<QSlider>("NoiseHorizontalSlider")->value(), kFactoryNrSet2);
    QCOMPARE(c->child<QLineEdit>("WDRCATLineEdit")->text(), QStringLiteral("10"));
    QVERIFY(c->clickAndSucceed("AlgARGBtn_1"));
    QCOMPARE(c->gain(1)->currentText(), QStringLiteral("25"));
    QCOMPARE(c->child<QSlider>("NoiseHorizontalSlider")->value(), -8);
    QCOMPARE(sim->lineCount(QStringLiteral("fault:")), 0);
}

QTEST_MAIN(TestE2eAlgorithms)
#include "tst_e2e_algorithms.moc"
