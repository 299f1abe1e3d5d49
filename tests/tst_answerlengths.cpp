// test-links: hasession hacore halink
//
// Every read answer is held to the length of its layout once, in the session,
// before the device's facts or the request's handler see it: a short one is
// refused whole and ends its operation as a bad answer naming the command, a
// long one is cut to its layout with the excess noted once in the log, and a
// chunk whose length carries meaning goes to its reader as it came. And a
// second copy of the answer just taken is dropped, while the same read sent
// twice is answered twice. On a real pseudo-terminal with a scripted peer.

#include "support/ptypeer.h"

#include "core/file_header.h"
#include "link/commands.h"
#include "link/commandtable.h"
#include "link/resulttexts.h"
#include "session/devicesession.h"
#include "session/hearing_aid.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

// What the log received while a test ran.
QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;

void keepLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtInfoMsg || type == QtWarningMsg || type == QtDebugMsg)
        g_log.append(text);
    if (g_previousHandler && type != QtDebugMsg)
        g_previousHandler(type, context, text);
}

int logLinesWith(const QString &part)
{
    int n = 0;
    for (const QString &line : qAsConst(g_log))
        n += line.contains(part) ? 1 : 0;
    return n;
}

// The device's facts as a panel could read them.
QString facts(const HearingAid *d)
{
    const auto header = [d](int kind, int mode) {
        const std::optional<fw::HeaderAnswer> h = d->storedHeader(kind, mode);
        return h ? QString::fromLatin1(h->header.toHex() + '/' + h->timeStamp.toHex()) : QStringLiteral("-");
    };
    return QStringLiteral("channels %1 sets %2 volume %3/%4 mode %5 stages %6/%7 firmware %8 %9 mode 1 %10")
        .arg(d->channelCount())
        .arg(d->paramSetCount())
        .arg(d->volumeLeft())
        .arg(d->volumeRight())
        .arg(d->listeningMode())
        .arg(d->stageBytes().a)
        .arg(d->stageBytes().b)
        .arg(d->firmwareVersion(), header(filehead::KindFirmware, 0), header(filehead::KindMode, 1));
}

} // namespace

class TestAnswerLengths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fillResultTexts();
        g_previousHandler = qInstallMessageHandler(keepLog);
    }
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }
    void init();
    void cleanup();

    void answerLengths_data();
    void answerLengths();
    void perChannelAnswersBeforeTheCountIsHeard();
    void secondCopyOfAnAnswerIsDropped_data();
    void secondCopyOfAnAnswerIsDropped();

private:
    bool open();
    std::optional<Outcome> run(const DeviceRequests &frames);

    std::unique_ptr<PtyPeer> m_peer;
    std::unique_ptr<DeviceSession> m_session;
};

void TestAnswerLengths::init()
{
    g_log.clear();
    m_peer = std::make_unique<PtyPeer>();
    QVERIFY(m_peer->isValid());
    m_session = std::make_unique<DeviceSession>();
    m_session->worker()->setResponseTimeoutMs(1000);
}

void TestAnswerLengths::cleanup()
{
    m_session.reset();
    m_peer.reset();
}

bool TestAnswerLengths::open()
{
    QSignalSpy opened(m_session.get(), &DeviceSession::portOpened);
    m_session->openPort(m_peer->slavePath(), 256000);
    return opened.wait(5000);
}

std::optional<Outcome> TestAnswerLengths::run(const DeviceRequests &frames)
{
    std::optional<Outcome> ended;
    m_session->submit(frames, [&](const Outcome &o) { ended = o; });
    if (!QTest::qWaitFor([&] { return ended.has_value(); }, 5000))
        return std::nullopt;
    return ended;
}

void TestAnswerLengths::answerLengths_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("channels"); // what the device reports first
    QTest::addColumn<int>("dataBytes"); // what the second answer carries after its result code
    QTest::addColumn<int>("handed");    // bytes the handler gets after the result code; -1: not called
    QTest::addColumn<QString>("message"); // of the bad answer; empty: the operation succeeds

    using namespace cmd;
    const auto shortOf = [](const char *name, int need, int got) {
        return QStringLiteral("应答长度不足：%1 需要 %2 字节，收到 %3 字节").arg(QLatin1String(name)).arg(need).arg(got);
    };
    const QByteArray none;
    const QByteArray first(1, '\0');

    QTest::newRow("EQ exact") << int(Algorithm) << int(algo::ReadEq) << none << 16 << 64 << 64 << QString();
    QTest::newRow("EQ short") << int(Algorithm) << int(algo::ReadEq) << none << 16 << 10 << -1
                              << shortOf("read EQ", 64, 10);
    QTest::newRow("EQ long") << int(Algorithm) << int(algo::ReadEq) << none << 16 << 70 << 64 << QString();
    QTest::newRow("NLI result code only") << int(Algorithm) << int(algo::ReadNli) << none << 16 << 0 << -1
                                          << shortOf("read NLI", 3, 0);
    QTest::newRow("WDRC all short") << int(Algorithm) << int(algo::ReadWdrcAll) << none << 4 << 227 << -1
                                    << shortOf("read all WDRC parameters", 232, 227);
    QTest::newRow("CR of 8 channels short") << int(Algorithm) << int(algo::ReadWdrcCr) << none << 8 << 31 << -1
                                            << shortOf("read WDRC CR", 32, 31);
    QTest::newRow("CR of 8 channels exact") << int(Algorithm) << int(algo::ReadWdrcCr) << none << 8 << 32 << 32
                                            << QString();
    QTest::newRow("CT of 32 channels long") << int(Algorithm) << int(algo::ReadWdrcCt) << none << 32 << 40 << 32
                                            << QString();
    QTest::newRow("CT of 32 channels short") << int(Algorithm) << int(algo::ReadWdrcCt) << none << 32 << 16 << -1
                                             << shortOf("read WDRC CT", 32, 16);
    QTest::newRow("volume short") << int(Control) << int(control::ReadVolume) << none << 16 << 1 << -1
                                  << shortOf("read volume", 2, 1);
    QTest::newRow("volume long") << int(Control) << int(control::ReadVolume) << none << 16 << 5 << 2 << QString();
    QTest::newRow("algorithm switches short") << int(Control) << int(control::ReadAlgSwitches) << none << 16 << 1
                                              << -1 << shortOf("read algorithm switches", 2, 1);
    QTest::newRow("mute result code only") << int(Control) << int(control::ReadMute) << none << 16 << 0 << -1
                                           << shortOf("read mute", 1, 0);
    QTest::newRow("parameter-set count long") << int(Config) << int(cfg::ReadParamSetCount) << none << 16 << 4
                                              << 1 << QString();
    QTest::newRow("component models short") << int(Config) << int(cfg::ReadDeviceModel) << none << 16 << 319
                                            << -1 << shortOf("read component models", 320, 319);
    QTest::newRow("firmware header without its time") << int(Update) << int(update::ReadFirmwareHeader) << first
                                                      << 16 << 64 << -1 << shortOf("read firmware header", 78, 64);
    QTest::newRow("firmware header exact") << int(Update) << int(update::ReadFirmwareHeader) << first << 16 << 78
                                           << 78 << QString();
    QTest::newRow("mode read-back start short") << int(Update) << int(update::ModeReadBackStart) << first << 16
                                                << 70 << -1 << shortOf("mode file read-back start", 78, 70);
    // The length of a chunk is what its reader checks: it gets the answer as
    // it came, short or long, and refuses it in its own words.
    QTest::newRow("read-back chunk short") << int(Update) << int(update::ConfigReadBackData) << u32(0) + u32(512)
                                           << 16 << 100 << 100 << QString();
    QTest::newRow("read-back chunk long") << int(Update) << int(update::ModeReadBackData) << u32(1) + u32(100)
                                          << 16 << 120 << 120 << QString();
    QTest::newRow("flash read short") << int(Update) << int(update::FlashRead) << u32(0x1000) + u32(64) << 16 << 10
                                      << 10 << QString();
    QTest::newRow("flash verify short") << int(Update) << int(update::FlashVerify) << u32(0x1000) + u32(64) << 16
                                        << 3 << -1 << shortOf("flash verify", 4, 3);
}

void TestAnswerLengths::answerLengths()
{
    QFETCH(int, group);
    QFETCH(int, sub);
    QFETCH(QByteArray, request);
    QFETCH(int, channels);
    QFETCH(int, dataBytes);
    QFETCH(int, handed);
    QFETCH(QString, message);
    const cmdtable::Command *c = cmdtable::find(uchar(group), uchar(sub));
    QVERIFY(c && c->reads);

    // The first answer to the command is whole and sets the facts; the ones
    // after it carry `dataBytes` of another value, which would show in the
    // facts had any of it been taken.
    int asked = 0;
    m_peer->setResponder([&](const PtyPeer::Request &r) {
        if (r.cmd == cmd::Algorithm && r.subCmd == algo::ReadChannelCount)
            return PtyPeer::ok(r, QByteArray(1, char(channels == 32 ? 0 : channels)));
        if (r.cmd != group || r.subCmd != sub)
            return PtyPeer::ok(r, QByteArray(1, '\0')); // the listening mode
        if (asked++ == 0)
            return PtyPeer::ok(r, QByteArray(cmdtable::answerBytes(*c, r.payload, channels), char(0x01)));
        return PtyPeer::ok(r, QByteArray(dataBytes, char(0x02)));
    });
    QVERIFY(open());

    QVector<QVector<uchar>> handled;
    const auto read = [&] {
        return DeviceRequest{uchar(group), uchar(sub), request, [&](const QVector<uchar> &p) { handled.append(p); },
                             nullptr};
    };
    const std::optional<Outcome> first =
        run({{cmd::Algorithm, algo::ReadChannelCount, QByteArray(), AnswerHandler(), nullptr}, read()});
    QVERIFY(first);
    QCOMPARE(first->kind, Outcome::Kind::Ok);
    QCOMPARE(handled.size(), 1);
    const QString before = facts(m_session->device());

    QSignalSpy errors(m_session.get(), &DeviceSession::errorShown);
    QSignalSpy answered(m_session.get(), &DeviceSession::answered);
    QSignalSpy successes(m_session.get(), &DeviceSession::successShown);
    // The refusal does not stop the operation: the frame after it is read.
    bool afterRead = false;
    const std::optional<Outcome> second =
        run({read(), {cmd::Control, control::ReadListeningMode, QByteArray(),
                      [&](const QVector<uchar> &) { afterRead = true; }, nullptr}});
    QVERIFY(second);
    QVERIFY(afterRead);
    if (message.isEmpty()) {
        QCOMPARE(second->kind, Outcome::Kind::Ok);
        QVERIFY(errors.isEmpty());
        QCOMPARE(handled.size(), 2);
        QCOMPARE(handled.last().size(), 1 + handed);
        QVERIFY(handled.last().mid(1) == QVector<uchar>(handed, 0x02));
    } else {
        QCOMPARE(second->kind, Outcome::Kind::BadAnswer);
        QCOMPARE(second->message, message);
        QCOMPARE(second->command, QString::fromLatin1(c->name));
        QCOMPARE(handled.size(), 1);
        QCOMPARE(facts(m_session->device()), before);
        for (const QList<QVariant> &a : qAsConst(answered))
            QVERIFY(a.at(0).toInt() != group || a.at(1).toInt() != sub);
        // Red at once and again at the end, never "操作成功".
        QCOMPARE(errors.size(), 2);
        QCOMPARE(errors.last().at(0).toString(), message);
        QVERIFY(successes.isEmpty());
    }

    // Bytes past the layout are noted once per command and connection.
    const int layout = cmdtable::answerBytes(*c, request, channels);
    const bool excess = !cmdtable::answerLengthMeaningful(*c) && dataBytes > layout;
    QCOMPARE(run({read()})->kind, message.isEmpty() ? Outcome::Kind::Ok : Outcome::Kind::BadAnswer);
    QCOMPARE(logLinesWith(QStringLiteral("answer to %1 carries").arg(QLatin1String(c->name))), excess ? 1 : 0);
}

void TestAnswerLengths::perChannelAnswersBeforeTheCountIsHeard()
{
    // Until the device has said how many channels it runs, a per-channel
    // answer is held only to the fewest channels a device runs, and handed on
    // whole: the rows know how many of its values they show.
    QByteArray ct(16, char(60));
    m_peer->setResponder([&](const PtyPeer::Request &r) {
        if (r.cmd == cmd::Algorithm && r.subCmd == algo::ReadWdrcCt)
            return PtyPeer::ok(r, ct);
        return PtyPeer::ok(r);
    });
    QVERIFY(open());
    QVector<uchar> handed;
    const DeviceRequest read{cmd::Algorithm, algo::ReadWdrcCt, QByteArray(),
                             [&](const QVector<uchar> &p) { handed = p; }, nullptr};
    QCOMPARE(run({read})->kind, Outcome::Kind::Ok);
    QCOMPARE(handed.size(), 17);

    ct.resize(3);
    const std::optional<Outcome> cut = run({read});
    QCOMPARE(cut->kind, Outcome::Kind::BadAnswer);
    QCOMPARE(cut->message, QStringLiteral("应答长度不足：read WDRC CT 需要 4 字节，收到 3 字节"));
}

void TestAnswerLengths::secondCopyOfAnAnswerIsDropped_data()
{
    QTest::addColumn<QVector<int>>("reads"); // subcommands of group 1, one operation
    QTest::addColumn<QVector<int>>("doubled"); // which answers come twice, back to back
    using namespace control;
    QTest::newRow("copy while the next read is on its way") << QVector<int>{ReadVolume, ReadMute}
                                                            << QVector<int>{0};
    QTest::newRow("copy of the last answer") << QVector<int>{ReadVolume, ReadMute} << QVector<int>{1};
    QTest::newRow("the same read twice") << QVector<int>{ReadVolume, ReadVolume} << QVector<int>();
    QTest::newRow("the same read twice, each answered twice") << QVector<int>{ReadVolume, ReadVolume}
                                                              << QVector<int>{0, 1};
    QTest::newRow("three reads, every answer twice") << QVector<int>{ReadVolume, ReadMute, ReadVolume}
                                                     << QVector<int>{0, 1, 2};
}

void TestAnswerLengths::secondCopyOfAnAnswerIsDropped()
{
    QFETCH(QVector<int>, reads);
    QFETCH(QVector<int>, doubled);
    int n = 0;
    m_peer->setResponder([&](const PtyPeer::Request &r) {
        // Every answer the same bytes but its sequence number.
        const QByteArray a = PtyPeer::ok(r, r.subCmd == control::ReadVolume ? QByteArray("\x05\x06", 2)
                                                                                   : QByteArray(1, '\x01'));
        return doubled.contains(n++) ? a + a : a;
    });
    QVERIFY(open());
    for (int round = 0; round < 2; ++round) {
        QVector<int> handled;
        DeviceRequests op;
        for (int i = 0; i < reads.size(); ++i)
            op.append({cmd::Control, uchar(reads.at(i)), QByteArray(), [&handled, i](const QVector<uchar> &) {
                           handled.append(i);
                       }, nullptr});
        QSignalSpy answered(m_session.get(), &DeviceSession::answered);
        const std::optional<Outcome> o = run(op);
        QVERIFY(o);
        QCOMPARE(o->kind, Outcome::Kind::Ok);
        QCOMPARE(handled, QVector<int>({0, 1, 2}).mid(0, reads.size()));
        QCOMPARE(m_session->device()->volumeLeft(), uchar(5));
        // A copy that came after the operation had ended reaches nobody
        // either: it is on the line before the answer to the next read.
        n = 1000;
        QCOMPARE(run({{cmd::Control, control::ReadListeningMode}})->kind, Outcome::Kind::Ok);
        QCOMPARE(answered.size(), reads.size() + 1);
        n = 0;
    }
    QCOMPARE(m_peer->requests().size(), 2 * (reads.size() + 1));
}

QTEST_GUILESS_MAIN(TestAnswerLengths)
#include "tst_answerlengths.moc"
