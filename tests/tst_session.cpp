// test-links: hasession hacore halink
//
// The device session on a real pseudo-terminal: each request's answer goes to
// the handler that request carries, each operation ends with one typed
// outcome, and the device's facts are decoded from the answers whoever asked
// for them.

#include "support/ptypeer.h"

#include "core/config_codec.h"
#include "core/file_header.h"
#include "core/transfer.h"
#include "link/commands.h"
#include "link/resulttexts.h"
#include "session/devicesession.h"
#include "session/hearing_aid.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillResultTexts(); }
    void init();
    void cleanup();

    void eachRequestGetsItsOwnAnswer();
    void commandWithoutRouteIsAnswered();
    void outcomes_data();
    void outcomes();
    void portLostEndsTheOperation();
    void refusalBeforeSendingEndsAtOnce();
    void operationAfterAStopIsNotEndedByIt();
    void facts_data();
    void facts();
    void refusedChannelCountMeansTheFullCount();
    void storedHeadersByModeNumber();
    void factsResetOnANewPort();

private:
    bool open();
    // Submits `frames` and runs until the operation has ended.
    std::optional<Outcome> run(const DeviceRequests &frames);

    std::unique_ptr<PtyPeer> m_peer;
    std::unique_ptr<DeviceSession> m_session;
};

void TestSession::init()
{
    m_peer = std::make_unique<PtyPeer>();
    QVERIFY(m_peer->isValid());
    m_session = std::make_unique<DeviceSession>();
    // A lost answer is found within a fraction of the console's 3 s.
    m_session->worker()->setResponseTimeoutMs(300);
}

void TestSession::cleanup()
{
    m_session.reset();
    m_peer.reset();
}

bool TestSession::open()
{
    QSignalSpy opened(m_session.get(), &DeviceSession::portOpened);
    m_session->openPort(m_peer->slavePath(), 256000);
    return opened.wait(5000);
}

std::optional<Outcome> TestSession::run(const DeviceRequests &frames)
{
    std::optional<Outcome> ended;
    int calls = 0;
    m_session->submit(frames, [&](const Outcome &o) {
        ended = o;
        ++calls;
    });
    if (!QTest::qWaitFor([&] { return ended.has_value(); }, 5000))
        return std::nullopt;
    // Exactly one ending, also after the worker has had time for more.
    QTest::qWait(50);
    if (calls != 1)
        return Outcome::badAnswer(QStringLiteral("ended %1 times").arg(calls));
    return ended;
}

void TestSession::eachRequestGetsItsOwnAnswer()
{
    // Two flows read the same command in one operation: each gets the answer
    // to its own frame, neither replaces the other's handler.
    int n = 0;
    m_peer->setResponder([&n](const PtyPeer::Request &r) { return PtyPeer::ok(r, QByteArray(1, char(++n))); });
    QVERIFY(open());
    QVector<uchar> first;
    QVector<uchar> second;
    const std::optional<Outcome> o =
        run({{cmd::Algorithm, algo::ReadNr, {}, [&](const QVector<uchar> &p) { first = p; }},
             {cmd::Algorithm, algo::ReadNr, {}, [&](const QVector<uchar> &p) { second = p; }}});
    QVERIFY(o && o->ok());
    QCOMPARE(first, (QVector<uchar>{0, 1}));
    QCOMPARE(second, (QVector<uchar>{0, 2}));
}

void TestSession::commandWithoutRouteIsAnswered()
{
    // A write's answer carries no data for the fixed signals; its handler is
    // still called, so a command nobody listed for them is never lost.
    m_peer->setResponder([](const PtyPeer::Request &r) { return PtyPeer::ok(r, hex("aa bb")); });
    QVERIFY(open());
    QVector<uchar> got;
    const std::optional<Outcome> o =
        run({{cmd::Control, control::PlayPureTone, QByteArray(11, '\0'), [&](const QVector<uchar> &p) { got = p; }}});
    QVERIFY(o && o->ok());
    QCOMPARE(got, (QVector<uchar>{0, 0xAA, 0xBB}));
}

void TestSession::outcomes_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("handled"); // answers that reached a handler
    using K = Outcome::Kind;
    QTest::newRow("all answered") << "ok" << int(K::Ok) << 0 << QString() << 3;
    QTest::newRow("second refused") << "refuse" << int(K::DeviceRefused) << 0x06
                                    << QStringLiteral("返回码：06 参数超出范围") << 1;
    QTest::newRow("second unanswered") << "silent" << int(K::NoAnswer) << 0 << QStringLiteral("设备无响应") << 1;
    QTest::newRow("second out of turn") << "wrong id" << int(K::OutOfTurn) << 0 << QStringLiteral("id不符") << 1;
}

void TestSession::outcomes()
{
    QFETCH(QString, device);
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(int, handled);
    int seen = 0;
    m_peer->setResponder([&](const PtyPeer::Request &r) {
        if (++seen != 2 || device == QLatin1String("ok"))
            return PtyPeer::ok(r, PtyPeer::layoutData(r, 4, '\1'));
        if (device == QLatin1String("refuse"))
            return PtyPeer::answer(r, 0x06);
        if (device == QLatin1String("silent"))
            return QByteArray();
        PtyPeer::Request other = r;
        other.seq = quint16(r.seq + 5);
        return PtyPeer::ok(other, hex("01"));
    });
    QVERIFY(open());
    int answers = 0;
    const auto count = [&answers](const QVector<uchar> &) { ++answers; };
    const std::optional<Outcome> o = run({{cmd::Algorithm, algo::ReadNr, {}, count},
                                          {cmd::Algorithm, algo::ReadNli, {}, count},
                                          {cmd::Algorithm, algo::ReadEq, {}, count}});
    QVERIFY(o);
    QCOMPARE(int(o->kind), kind);
    QCOMPARE(int(o->code), code);
    QCOMPARE(o->message, message);
    QCOMPARE(answers, handled);
}

void TestSession::portLostEndsTheOperation()
{
    // The far end goes away while a frame waits for its answer.
    m_peer->setResponder([this](const PtyPeer::Request &) {
        QMetaObject::invokeMethod(this, [this] { m_peer.reset(); }, Qt::QueuedConnection);
        return QByteArray();
    });
    QVERIFY(open());
    m_session->worker()->setResponseTimeoutMs(4000);
    const std::optional<Outcome> o = run({{cmd::Algorithm, algo::ReadNr}, {cmd::Algorithm, algo::ReadNli}});
    QVERIFY(o);
    QCOMPARE(int(o->kind), int(Outcome::Kind::PortLost));
    QCOMPARE(o->message, QStringLiteral("串口被拔出"));
}

void TestSession::refusalBeforeSendingEndsAtOnce()
{
    // No port: told before submit returns, as no answer.
    std::optional<Outcome> ended;
    QCOMPARE(m_session->submit({{cmd::Algorithm, algo::ReadNr}}, [&](const Outcome &o) { ended = o; }), -1);
    QVERIFY(ended);
    QCOMPARE(int(ended->kind), int(Outcome::Kind::NoAnswer));
    QCOMPARE(ended->message, QStringLiteral("请先连接助听器"));
    QCOMPARE(outcomeName(ended->kind), QStringLiteral("no-answer"));
}

void TestSession::operationAfterAStopIsNotEndedByIt()
{
    // The first operation is refused; the second, sent right when the first
    // ends, runs to its own end instead of taking the first one's refusal.
    m_peer->setResponder([](const PtyPeer::Request &r) {
        return r.subCmd == algo::ReadNr ? PtyPeer::answer(r, 0x07) : PtyPeer::ok(r, hex("02"));
    });
    QVERIFY(open());
    std::optional<Outcome> first;
    std::optional<Outcome> second;
    QVector<uchar> secondAnswer;
    m_session->submit({{cmd::Algorithm, algo::ReadNr}}, [&](const Outcome &o) {
        first = o;
        m_session->submit({{cmd::Control, control::ReadListeningMode, {},
                            [&](const QVector<uchar> &p) { secondAnswer = p; }}},
                          [&](const Outcome &o2) { second = o2; });
    });
    QTRY_VERIFY(second.has_value());
    QCOMPARE(int(first->kind), int(Outcome::Kind::DeviceRefused));
    QCOMPARE(int(first->code), 0x07);
    QVERIFY(second->ok());
    QCOMPARE(secondAnswer, (QVector<uchar>{0, 2}));
}

void TestSession::facts_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("fact");
    QTest::addColumn<QString>("value");
    using namespace cmd;
    QTest::newRow("channel count") << int(Algorithm) << int(algo::ReadChannelCount) << hex("10") << "channels" << "16";
    QTest::newRow("parameter sets") << int(Config) << int(cfg::ReadParamSetCount) << hex("03") << "sets" << "3";
    QTest::newRow("volume by knob") << int(Config) << int(cfg::ReadVolumeOperation) << hex("00") << "keys" << "0";
    QTest::newRow("stage bytes") << int(Control) << int(control::ReadAlgSwitches) << hex("5a 01") << "stages" << "5a01";
    QTest::newRow("volume") << int(Control) << int(control::ReadVolume) << hex("03 07") << "volume" << "3/7";
    QTest::newRow("mode") << int(Control) << int(control::ReadListeningMode) << hex("02") << "mode" << "2";
}

void TestSession::facts()
{
    QFETCH(int, group);
    QFETCH(int, sub);
    QFETCH(QByteArray, data);
    QFETCH(QString, fact);
    QFETCH(QString, value);
    m_peer->setResponder([data](const PtyPeer::Request &r) { return PtyPeer::ok(r, data); });
    QVERIFY(open());
    // Sent without a handler, as another panel or a transfer would: the
    // device's facts take the answer all the same.
    const std::optional<Outcome> o = run({{uchar(group), uchar(sub)}});
    QVERIFY(o && o->ok());
    const HearingAid *d = m_session->device();
    QString got;
    if (fact == QLatin1String("channels"))
        got = QString::number(d->channelCount());
    else if (fact == QLatin1String("sets"))
        got = QString::number(d->paramSetCount());
    else if (fact == QLatin1String("keys"))
        got = QString::number(int(d->volumeByKeys()));
    else if (fact == QLatin1String("stages"))
        got = QString::fromLatin1(d->stageBytes().payload().toHex());
    else if (fact == QLatin1String("volume"))
        got = QStringLiteral("%1/%2").arg(d->volumeLeft()).arg(d->volumeRight());
    else if (fact == QLatin1String("mode"))
        got = QString::number(d->listeningMode());
    QCOMPARE(got, value);
}

void TestSession::refusedChannelCountMeansTheFullCount()
{
    m_peer->setResponder([](const PtyPeer::Request &r) { return PtyPeer::answer(r, 0x05); });
    QVERIFY(open());
    QSignalSpy defaulted(m_session->device(), &HearingAid::channelCountDefaulted);
    const std::optional<Outcome> o = run({{cmd::Algorithm, algo::ReadChannelCount}});
    // The refusal of this one query does not stop an operation.
    QVERIFY(o && o->ok());
    QCOMPARE(m_session->device()->channelCount(), 32);
    QCOMPARE(defaulted.size(), 1);
}

void TestSession::storedHeadersByModeNumber()
{
    // The answer to a mode's read-back start does not say which mode it is;
    // the request does.
    const QByteArray header = filehead::build(filehead::KindMode, QStringLiteral("MODE003"), QStringLiteral("1.02.03"),
                                              QByteArray(8, 'm'))
                                  .left(filehead::kHeaderSize);
    m_peer->setResponder([header](const PtyPeer::Request &r) {
        if (r.subCmd == update::ModeReadBackStart && r.payload == QByteArray(1, '\2'))
            return PtyPeer::ok(r, xfer::readBackStartAnswer(header, "20261217120000").mid(1));
        // No file: a header without the magic.
        return PtyPeer::ok(r, xfer::readBackStartAnswer(QByteArray(), QByteArray()).mid(1));
    });
    QVERIFY(open());
    QSignalSpy changed(m_session->device(), &HearingAid::storedHeaderChanged);
    const std::optional<Outcome> o = run({{cmd::Update, update::ModeReadBackStart, QByteArray(1, '\1')},
                                          {cmd::Update, update::ModeReadBackStart, QByteArray(1, '\2')}});
    QVERIFY(o && o->ok());
    QCOMPARE(changed.size(), 2);
    QVERIFY(!m_session->device()->storedHeader(filehead::KindMode, 2)->ok);
    const auto mode3 = m_session->device()->storedHeader(filehead::KindMode, 3);
    QVERIFY(mode3 && mode3->ok);
    QCOMPARE(mode3->code, QStringLiteral("MODE003"));
    QVERIFY(!m_session->device()->storedHeader(filehead::KindConfig));
}

void TestSession::factsResetOnANewPort()
{
    m_peer->setResponder([](const PtyPeer::Request &r) { return PtyPeer::ok(r, hex("03")); });
    QVERIFY(open());
    QVERIFY(run({{cmd::Config, cfg::ReadParamSetCount}}));
    QCOMPARE(m_session->device()->paramSetCount(), 3);
    m_session->closePort();
    QVERIFY(open());
    // Perhaps another device: nothing of the last one is assumed.
    QCOMPARE(m_session->device()->paramSetCount(), 0);
    QCOMPARE(m_session->device()->channelCount(), 4);
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
