// test-links: harecords hacore halink
// The station tool's production records, end to end: hearing-aid-cli (path
// in HAC_CLI) runs against the hearing-aid-sim program with --unit and
// --operator, each failure class the tool tells apart leaves its record with
// the file's facts, and `records` reads them back as JSON, CSV and text with
// its filters.

#include "support/simprocess.h"

#include "core/config_codec.h"
#include "core/file_header.h"
#include "core/param_files.h"
#include "core/calibration.h"
#include "records/record.h"
#include "support/modesample.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace e2e;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    QJsonObject json;
};

QString describe(const Run &r)
{
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(r.exitCode).arg(r.out, r.err);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray configFile()
{
    cfg::Values v;
    v.volume.key = {6, 3, 1};
    v.volume.knob = {200, 1};
    v.pickup = {-10, 12, 0, -128};
    v.playback = {-3, 127};
    v.audio = {18, 30, true};
    v.paramSetCount = 3;
    const QByteArray body = *pfile::buildConfigBody(v, QByteArray(calib::kModelBlockSize, '\0'));
    return filehead::build(filehead::KindConfig, QStringLiteral("CFG0001"), QStringLiteral("2.01.00"), body) + body;
}

QByteArray modeFile()
{
    const QByteArray body = *pfile::buildModeBody(modesample::content(16, 1));
    return filehead::build(filehead::KindMode, QStringLiteral("MODE016"), QStringLiteral("3.00.01"), body) + body;
}

} // namespace

class TstRecordsCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    Run cli(const QStringList &args)
    {
        Run r;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HAC_RECORDS"), QStringLiteral("sqlite:") + path(QStringLiteral("records.sqlite")));
        env.insert(QStringLiteral("HAC_STATION"), QStringLiteral("station-7"));
        p.setProcessEnvironment(env);
        p.setProgram(qEnvironmentVariable("HAC_CLI"));
        p.setArguments(args);
        QSignalSpy finished(&p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        p.start();
        if (!p.waitForStarted(10000) || !finished.wait(60000)) {
            p.kill();
            p.waitForFinished(5000);
            r.err = QStringLiteral("did not run to its end");
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        if (args.contains(QStringLiteral("--json")))
            r.json = QJsonDocument::fromJson(r.out.toUtf8()).object();
        return r;
    }

    QJsonArray recordsOf(const QString &unit)
    {
        const Run r = cli({"--json", "records", "--unit", unit});
        if (r.exitCode != 0)
            qWarning("%s", qPrintable(describe(r)));
        return r.json.value("records").toArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qRegisterMetaType<QProcess::ExitStatus>();
        QVERIFY2(QFile::exists(qEnvironmentVariable("HAC_CLI")), "HAC_CLI does not name the station tool");
        QVERIFY(writeFile(path("config.bin"), configFile()));
        QVERIFY(writeFile(path("mode16.bin"), modeFile()));
        QByteArray tampered = modeFile();
        tampered[tampered.size() - 1] = char(tampered.at(tampered.size() - 1) ^ 1);
        QVERIFY(writeFile(path("tampered.bin"), tampered));
    }

    void eachOutcomeRecorded_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("cliArgs"); // after --port PATH --unit SN --operator NAME
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("expected"); // "operation outcome" per record, in order
        QTest::addColumn<QString>("fileKind");

        const QString dir = m_dir.path() + QLatin1Char('/');
        QTest::newRow("versions") << QStringList() << QStringList{"versions"} << 0
                                  << QStringList{"version-query ok"} << "";
        QTest::newRow("download and verify") << QStringList() << QStringList{"download", "--verify", "--config",
                                                                             dir + "config.bin"}
                                             << 0 << QStringList{"download-config ok", "verify ok"} << "config";
        QTest::newRow("file refused") << QStringList() << QStringList{"download", "--mode", "1", dir + "tampered.bin"}
                                      << 3 << QStringList{"download-mode file-refused"} << "mode 1";
        QTest::newRow("device refused") << QStringList{"--fail-cmd", "3:0x18=0x07"}
                                        << QStringList{"download", "--mode", "2", dir + "mode16.bin"} << 4
                                        << QStringList{"download-mode device-refused"} << "mode 2";
        QTest::newRow("no answer") << QStringList{"--drop-every", "3"}
                                   << QStringList{"download", "--mode", "1", dir + "mode16.bin"} << 5
                                   << QStringList{"download-mode no-answer"} << "mode 1";
        QTest::newRow("verify mismatch") << QStringList{"--lose-download-every", "1"}
                                         << QStringList{"download", "--verify", "--config", dir + "config.bin"} << 6
                                         << QStringList{"download-config ok", "verify verify-mismatch"} << "config";
        QTest::newRow("read-back refused") << QStringList{"--fail-cmd", "3:0x16=0x06"}
                                           << QStringList{"read-back", "--config", dir + "never.bin"} << 4
                                           << QStringList{"read-back-config device-refused"} << "config";
    }

    void eachOutcomeRecorded()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, cliArgs);
        QFETCH(int, exitCode);
        QFETCH(QStringList, expected);
        QFETCH(QString, fileKind);
        Sim sim;
        QString why;
        QVERIFY2(sim.start(path(QStringLiteral("sim-%1.json").arg(QTest::currentDataTag()).replace(' ', '_')), simArgs,
                           &why),
                 qPrintable(why));
        const QString unit = QStringLiteral("KX-%1").arg(QString(QTest::currentDataTag()).replace(' ', '-'));
        const Run r = cli(QStringList{"--port", sim.path(), "--unit", unit, "--operator", "王工"} + cliArgs);
        QVERIFY2(r.exitCode == exitCode, qPrintable(describe(r)));
        QVERIFY(sim.stop());

        const QJsonArray list = recordsOf(unit);
        QStringList got;
        for (const QJsonValue &v : list) {
            const QJsonObject o = v.toObject();
            got.append(o.value("operation").toString() + QLatin1Char(' ') + o.value("outcome").toString());
            QCOMPARE(o.value("unit").toString(), unit);
            QCOMPARE(o.value("operator").toString(), QStringLiteral("王工"));
            QCOMPARE(o.value("station").toString(), QStringLiteral("station-7"));
            QCOMPARE(o.value("port").toString(), sim.path());
            QCOMPARE(o.value("fileKind").toString(), fileKind);
            QVERIFY(!o.value("id").toString().isEmpty());
            QVERIFY(o.value("durationMs").toDouble() >= 0);
            const QDateTime time = QDateTime::fromString(o.value("time").toString(), Qt::ISODateWithMs);
            QVERIFY(time.isValid() && qAbs(time.secsTo(QDateTime::currentDateTimeUtc())) < 120);
            if (o.value("outcome").toString() != QLatin1String("ok"))
                QVERIFY2(r.err.contains(o.value("message").toString()) && !o.value("message").toString().isEmpty(),
                         qPrintable(o.value("message").toString()));
        }
        QCOMPARE(got, expected);
        if (fileKind == QLatin1String("config")) {
            // The file's header facts as the tool read them from the file
            // it sent; a read-back that brought nothing has none.
            const QByteArray file = configFile();
            for (const QJsonValue &v : list) {
                const QJsonObject o = v.toObject();
                if (o.value("operation").toString().startsWith(QLatin1String("read-back"))) {
                    QCOMPARE(o.value("fileCrc"), QJsonValue());
                    continue;
                }
                QCOMPARE(o.value("fileCode").toString(), QStringLiteral("CFG0001"));
                QCOMPARE(o.value("fileVersion").toString(), QStringLiteral("2.01.00"));
                QCOMPARE(o.value("fileSize").toInt(), file.size());
                QCOMPARE(o.value("fileCrc").toString(), records::crcText(filehead::bodyCrc(file)));
            }
        }
        if (QTest::currentDataTag() == QLatin1String("versions"))
            QVERIFY2(!list.at(0).toObject().value("firmware").toString().isEmpty(), qPrintable(describe(r)));
    }

    // Without --unit the record says that no serial was given.
    void noSerialGiven()
    {
        const Run r = cli({"--port", path("no-such-port"), "versions"});
        QCOMPARE(r.exitCode, 5);
        const Run list = cli({"--json", "records", "--outcome", "no-answer", "--operation", "version-query"});
        QVERIFY2(list.exitCode == 0, qPrintable(describe(list)));
        const QJsonArray found = list.json.value("records").toArray();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).toObject().value("unit").toString(), QString());
        QCOMPARE(found.at(0).toObject().value("unitGiven").toBool(true), false);
        const Run text = cli({"records", "--outcome", "no-answer", "--operation", "version-query"});
        QVERIFY2(text.out.contains(records::noUnitText()), qPrintable(text.out));
    }

    // The whole history: counts per outcome, the filters, CSV, and words
    // the command does not take.
    void listing()
    {
        Run all = cli({"--json", "records"});
        QVERIFY2(all.exitCode == 0 && all.json.value("ok").toBool(), qPrintable(describe(all)));
        const QJsonArray list = all.json.value("records").toArray();
        QCOMPARE(list.size(), 10);
        const QJsonObject counts = all.json.value("counts").toObject();
        QCOMPARE(counts.value("ok").toInt(), 4);
        QCOMPARE(counts.value("file-refused").toInt(), 1);
        QCOMPARE(counts.value("device-refused").toInt(), 2);
        QCOMPARE(counts.value("no-answer").toInt(), 2);
        QCOMPARE(counts.value("verify-mismatch").toInt(), 1);
        for (const char *key : {"id", "time", "station", "operator", "unit", "port", "operation", "fileKind", "fileCode",
                                "fileVersion", "fileCrc", "outcome", "message", "durationMs"})
            QVERIFY2(list.at(0).toObject().contains(QLatin1String(key)), key);
        // Oldest first.
        for (int i = 1; i < list.size(); ++i)
            QVERIFY(list.at(i - 1).toObject().value("time").toString() <= list.at(i).toObject().value("time").toString());

        Run mismatch = cli({"--json", "records", "--outcome", "verify-mismatch"});
        QCOMPARE(mismatch.json.value("records").toArray().size(), 1);
        QCOMPARE(mismatch.json.value("records").toArray().at(0).toObject().value("unit").toString(),
                 QStringLiteral("KX-verify-mismatch"));
        Run newest = cli({"--json", "records", "--limit", "2"});
        QCOMPARE(newest.json.value("records").toArray().size(), 2);
        QCOMPARE(newest.json.value("records").toArray().at(1).toObject().value("id"), list.last().toObject().value("id"));
        const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        Run none = cli({"--json", "records", "--since", tomorrow});
        QCOMPARE(none.exitCode, 0);
        QCOMPARE(none.json.value("records").toArray().size(), 0);
        Run today = cli({"--json", "records", "--since", QDate::currentDate().toString(Qt::ISODate), "--until",
                         QDate::currentDate().toString(Qt::ISODate)});
        QCOMPARE(today.json.value("records").toArray().size(), 10);

        Run csv = cli({"records", "--csv", "--unit", "KX-download-and-verify"});
        QCOMPARE(csv.exitCode, 0);
        const QStringList lines = csv.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("id,time,station,operator,unit,")));
        QVERIFY(lines.at(2).contains(QStringLiteral(",verify,ok,")));

        struct Wrong {
            QStringList args;
            const char *says;
        };
        const Wrong wrong[] = {
            {{"records", "--since", "yesterday"}, "--since \"yesterday\" is not a date"},
            {{"records", "--outcome", "fine"}, "--outcome \"fine\" is none of ok, device-refused"},
            {{"records", "--operation", "format"}, "--operation \"format\" is none of"},
            {{"records", "--limit", "0"}, "--limit takes a number"},
            {{"records", "--json", "--csv"}, "--json and --csv do not go together"},
            {{"records", "--port", "/dev/ttyUSB0"}, "--port does not go with records"},
        };
        for (const Wrong &w : wrong) {
            const Run r = cli(w.args);
            QVERIFY2(r.exitCode == 2 && r.err.contains(QLatin1String(w.says)), qPrintable(describe(r)));
        }
    }

    // A wrong HAC_RECORDS stops a device command before the device is
    // touched, and its password is not repeated.
    void wrongTargetStopsFirst()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HAC_RECORDS"), QStringLiteral("postgresql://line:Se5ame@db.local/"));
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("HAC_CLI"), {"--port", path("no-such-port"), "versions"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("names no database")) && !err.contains(QStringLiteral("Se5ame")),
                 qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("串口打开失败")), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TstRecordsCli)
#include "tst_records_cli.moc"
