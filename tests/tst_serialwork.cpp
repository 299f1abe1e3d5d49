// test-links: halink
// The serial worker against a scripted peer on a real pseudo-terminal.
#include "link/commands.h"
#include "link/serialwork.h"
#include "support/linkharness.h"
#include "support/ptypeer.h"

#include <QtTest>

namespace {
QByteArray hex(const char *s) { return QByteArray::fromHex(QByteArray(s).replace(' ', "")); }
}

class TestSerialWork : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        peer = new PtyPeer;
        QVERIFY(peer->isValid());
        link = new LinkHarness;
    }
    void cleanup()
    {
        delete link;
        delete peer;
    }

    void requestBytesAndRoutedAnswer()
    {
        peer->setResponder([](const PtyPeer::Request &r) { return PtyPeer::ok(r, hex("05 07")); });
        QVERIFY(link->open(peer->slavePath()));
        QSignalSpy vol(link->worker(), &SerialWork::signalShowVolumeCurrNum);
        QSignalSpy done(link->worker(), &SerialWork::signalCMDAllFinshed);
        QCOMPARE(link->worker()->sendCmd(cmd::Control, cmd::control::ReadVolume), 0);
        QVERIFY(done.wait(2000));
        QCOMPARE(peer->rawReceived().toHex(' '), hex("2a 0b 00 00 01 03 00 00 89 50 23").toHex(' '));
        QCOMPARE(vol.size(), 1);
        QCOMPARE(vol.at(0).at(0).value<uchar>(), uchar(5));
        QCOMPARE(vol.at(0).at(1).value<uchar>(), uchar(7));
        QCOMPARE(vol.at(0).at(2).toInt(), 0);
        QCOMPARE(link->deviceStatus, QStringList{QStringLiteral("已连接")});
        QVERIFY(link->statusMessages.isEmpty());
    }

    void noisyLineStillAccepted()
    {
        // Garbage before the frame and between checksum and end byte, plus a
        // corrupted copy first: only the good frame counts.
        peer->setResponder([](const PtyPeer::Request &r) {
            QByteArray good = PtyPeer::ok(r, hex("01"));
            QByteArray bad = good;
            bad[bad.size() - 2] = char(bad[bad.size() - 2] ^ 0x55);
            QByteArray noisy = good;
            noisy.insert(noisy.size() - 1, hex("00 42"));
            return hex("ff 00 13") + bad + noisy;
        });
        QVERIFY(link->open(peer->slavePath()));
        QSignalSpy result(link->worker(), &SerialWork::signalOperationResult);
        QSignalSpy done(link->worker(), &SerialWork::signalCMDAllFinshed);
        link->worker()->sendCmd(cmd::Control, cmd::control::ReadParamSet);
        QVERIFY(done.wait(2000));
        QCOMPARE(result.size(), 1);
        QVERIFY(link->statusMessages.isEmpty());
    }

    void framesGoOutOneAtATime()
    {
        QList<int> outstandingWhenReceived;
        peer->setResponder([&](const PtyPeer::Request &r) {
            outstandingWhenReceived << link->worker()->queuedCount();
            return PtyPeer::ok(r);
        });
        QVERIFY(link->open(peer->slavePath()));
        QSignalSpy done(link->worker(), &SerialWork::signalCMDAllFinshed);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(link->worker()->sendCmd(cmd::Control, cmd::control::ReadVolume), 0);
        QVERIFY(done.wait(3000));
        QCOMPARE(peer->requests().size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(peer->requests().at(i).seq, quint16(2 * i));
        // each request reached the peer while the rest still waited in the queue
        QCOMPARE(outstandingWhenReceived, (QList<int>{4, 3, 2, 1, 0}));
        QCOMPARE(done.size(), 1);
    }

    void errorResultStopsQueue_data()
    {
        QTest::addColumn<int>("failGroup");
        QTest::addColumn<int>("failSub");
        QTest::addColumn<int>("expectedWritten");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("channelDefaults");
        // the third of five frames fails
        QTest::newRow("range error stops the rest") << 1 << 0x03 << 3 << QStringLiteral("返回码：06 参数超出范围") << 0;
        QTest::newRow("channel count error goes on") << 2 << 0x01 << 5 << QString() << 1;
    }
    void errorResultStopsQueue()
    {
        QFETCH(int, failGroup);
        QFETCH(int, failSub);
        QFETCH(int, expectedWritten);
        QFETCH(QString, message);
        QFETCH(int, channelDefaults);
        int n = 0;
        peer->setResponder([&n](const PtyPeer::Request &r) { return PtyPeer::answer(r, ++n == 3 ? 0x06 : 0x00); });
        QVERIFY(link->open(peer->slavePath()));
        QSignalSpy defaults(link->worker(), &SerialWork::signalShowChannelCountDefault);
        QSignalSpy done(link->worker(), &SerialWork::signalCMDAllFinshed);
        QSignalSpy results(link->worker(), &SerialWork::signalOperationResult);
        for (int i = 0; i < 5; ++i)
            link->worker()->sendCmd(uchar(i == 2 ? failGroup : 1), uchar(i == 2 ? failSub : 0x03));
        if (message.isEmpty()) {
            QVERIFY(done.wait(3000));
            QVERIFY(link->statusMessages.isEmpty());
        } else {
            QTRY_COMPARE(link->statusMessages, QStringList{message});
            // nothing else goes out, and the worker is idle for the next command
            QTest::qWait(200);
            QCOMPARE(done.size(), 0);
            QVERIFY(!link->worker()->isBusy());
            QCOMPARE(link->worker()->queuedCount(), 0);
        }
        QCOMPARE(peer->requests().size(), expectedWritten);
        QCOMPARE(defaults.size(), channelDefaults);
    }

    void wrongSequenceNumber()
    {
        peer->setResponder([](const PtyPeer::Request &r) {
            PtyPeer::Request wrong = r;
            wrong.seq = quint16(r.seq + 2);
            return PtyPeer::ok(wrong);
        });
        QVERIFY(link->open(peer->slavePath()));
        QSignalSpy results(link->worker(), &SerialWork::signalOperationResult);
        QSignalSpy stop(link->worker(), &SerialWork::signaleStopTimer);
        link->worker()->sendCmd(cmd::Control, cmd::control::ReadVolume);
        link->worker()->sendCmd(cmd::Control, cmd::control::ReadMute);
        QTRY_COMPARE(link->statusMessages, QStringList{QStringLiteral("id不符")});
        QCOMPARE(stop.size(), 1);
        QCOMPARE(results.size(), 0);
        QCOMPARE(peer->requests().size(), 1);
        QVERIFY(!link->worker()->isBusy());
        QVERIFY(!link->worker()->responseTimer()->isActive());
    }

    void timeoutDropsQueue()
    {
        peer->setResponder([](const PtyPeer::Request &) { return QByteArray(); });
        QVERIFY(link->open(peer->slavePath()));
        QSignalSpy done(link->worker(), &SerialWork::signalCMDAllFinshed);
        for (int i = 0; i < 3; ++i)
            link->worker()->sendCmd(cmd::Control, cmd::control::ReadVolume);
        QTRY_COMPARE_WITH_TIMEOUT(link->statusMessages, QStringList{QStringLiteral("设备无响应")}, 6000);
        QCOMPARE(link->deviceStatus.last(), QStringLiteral("已掉线"));
        QCOMPARE(peer->requests().size(), 1);
        QCOMPARE(link->worker()->queuedCount(), 0);
        QVERIFY(!link->worker()->isBusy());
        QCOMPARE(done.size(), 0);

        // the link is usable again afterwards
        peer->setResponder([](const PtyPeer::Request &r) { return PtyPeer::ok(r); });
        link->worker()->sendCmd(cmd::Control, cmd::control::ReadVolume);
        QVERIFY(done.wait(2000));
    }

    void sendWithPortClosed()
    {
        QSignalSpy noOper(link->worker(), &SerialWork::signalShowNoOper);
        QCOMPARE(link->worker()->sendCmd(cmd::Control, cmd::control::ReadVolume), -1);
        QTRY_COMPARE(link->dialogMessages, QStringList{QStringLiteral("请先连接助听器")});
        QCOMPARE(link->worker()->sequenceCounter(), quint16(0xFFFE));
        QCOMPARE(noOper.size(), 0);
        // the first real request still carries 0
        QVERIFY(link->open(peer->slavePath()));
        QSignalSpy done(link->worker(), &SerialWork::signalCMDAllFinshed);
        link->worker()->sendCmd(cmd::Control, cmd::control::ReadVolume);
        QVERIFY(done.wait(2000));
        QCOMPARE(peer->requests().first().seq, quint16(0));
    }

    void framesStrandedByClosedPortNeverSentLater()
    {
        // Frames queued while the port was open, but the port went (closed
        // or unplugged) before the worker got to write them. They belong to
        // an operation that is over: after a reopen, possibly to another
        // device, only what is asked then may go out.
        QVERIFY(link->open(peer->slavePath()));
        QSignalSpy done(link->worker(), &SerialWork::signalCMDAllFinshed);
        QCOMPARE(link->worker()->sendCmd(cmd::Control, cmd::control::VolumeUp, hex("03")), 0);
        QCOMPARE(link->worker()->sendCmd(cmd::Control, cmd::control::ReadVolume), 0);
        link->close();
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(peer->requests().isEmpty());
        QCOMPARE(link->worker()->queuedCount(), 0);

        QVERIFY(link->open(peer->slavePath()));
        QCOMPARE(link->worker()->sendCmd(cmd::Control, cmd::control::ReadMute), 0);
        QTRY_COMPARE(done.size(), 2);
        QCOMPARE(peer->requests().size(), 1);
        QCOMPARE(peer->requests().at(0).subCmd, cmd::control::ReadMute);
    }

    void openFailsAndReopenOrder()
    {
        QSignalSpy state(link->worker(), &SerialWork::signaSerialportStateChanged);
        QVERIFY(!link->open(QStringLiteral("/dev/does-not-exist-hac")));
        QCOMPARE(state.size(), 1);
        QCOMPARE(state.at(0).at(0).toBool(), false);
        QCOMPARE(link->statusMessages, QStringList{QStringLiteral("串口打开失败")});

        QVERIFY(link->open(peer->slavePath()));
        state.clear();
        QSignalSpy init(link->worker(), &SerialWork::signalInitUIData);
        QVERIFY(link->open(peer->slavePath()));
        QTRY_COMPARE(state.size(), 2);
        QCOMPARE(state.at(0).at(0).toBool(), false);
        QCOMPARE(state.at(1).at(0).toBool(), true);
        QTRY_COMPARE(init.size(), 1);
        QCOMPARE(init.at(0).at(0).toBool(), true);
    }

    void sequenceWrapOnTheLine()
    {
        // 32768 requests later the counter is back at 0 and the answer must
        // carry 1. Queue them while the peer is silent, then let it answer.
        QVERIFY(link->open(peer->slavePath()));
        peer->setResponder([](const PtyPeer::Request &r) { return PtyPeer::ok(r); });
        QSignalSpy done(link->worker(), &SerialWork::signalCMDAllFinshed);
        for (int i = 0; i < 32769; ++i)
            link->worker()->sendCmd(cmd::Control, cmd::control::ReadVolume);
        QVERIFY(done.wait(60000));
        QCOMPARE(peer->requests().size(), 32769);
        QCOMPARE(peer->requests().at(32767).seq, quint16(0xFFFE));
        QCOMPARE(peer->requests().last().seq, quint16(0));
        QVERIFY(link->statusMessages.isEmpty());
    }

    void deviceRemoved()
    {
        QVERIFY(link->open(peer->slavePath()));
        QSignalSpy state(link->worker(), &SerialWork::signaSerialportStateChanged);
        delete peer; // the far end disappears: the line hangs up
        peer = nullptr;
        QTRY_COMPARE_WITH_TIMEOUT(link->statusMessages.contains(QStringLiteral("串口被拔出")), true, 5000);
        QCOMPARE(state.last().at(0).toBool(), false);
        QVERIFY(!link->worker()->isPortOpen());
    }

private:
    PtyPeer *peer = nullptr;
    LinkHarness *link = nullptr;
};

QTEST_GUILESS_MAIN(TestSerialWork)
#include "tst_serialwork.moc"
