// test-links: halink
// The serial worker against a scripted peer on a real pseudo-terminal.
#include "link/commands.h"
#include "link/serialwork.h"
#include "support/linkharness.h"
#include "support/ptypeer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {
QByteArray hex(const char *s) { return QByteArray::fromHex(QByteArray(s).replace(' ', "")); }

// The hearing-aid-sim program (path in HAC_SIM) on its own pseudo-terminal,
// for the cases where the far end must keep answering while this test's
// thread is held, or where its fault injection is the point.
class SimProgram
{
public:
    ~SimProgram()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.terminate();
            if (!m_proc.waitForFinished(5000)) {
                m_proc.kill();
                m_proc.waitForFinished(2000);
            }
        }
    }
    QString start(const QStringList &args)
    {
        const QString program = qEnvironmentVariable("HAC_SIM");
        if (program.isEmpty())
            return QString();
        m_proc.setProgram(program);
        m_proc.setArguments(args);
        m_proc.start();
        if (!m_proc.waitForStarted(10000))
            return QString();
        while (!m_proc.canReadLine()) {
            if (!m_proc.waitForReadyRead(10000))
                return QString();
        }
        return QString::fromLocal8Bit(m_proc.readLine()).trimmed();
    }

private:
    QProcess m_proc;
};

// Runs the worker's event loop once round, so that whatever it was doing
// (and emitting, straight into the spies) is done.
void syncWithWorker(SerialWork *w)
{
    QMetaObject::invokeMethod(w, [] {}, Qt::BlockingQueuedConnection);
}
} // namespace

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
        QCOMPARE(link->worker()->sendCmd(cmd::Control, control::ReadVolume), 0);
        QVERIFY(done.wait(2000));
        QCOMPARE(peer->rawReceived().toHex(' '), hex("2a 0b 00 00 01 03 00 00 89 50 23").toHex(' '));
        QCOMPARE(vol.size(), 1);
        QCOMPARE(vol.at(0).at(0).value<uchar>(), uchar(5));
        QCOMPARE(vol.at(0).at(1).value<uchar>(), uchar(7));
        QCOMPARE(vol.at(0).at(2).toInt(), 0);
        QTRY_COMPARE(link->deviceStatus, QStringList{QStringLiteral("已连接")});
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
        link->worker()->sendCmd(cmd::Control, control::ReadParamSet);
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
            QCOMPARE(link->worker()->sendCmd(cmd::Control, control::ReadVolume), 0);
        QVERIFY(done.wait(3000));
        QCOMPARE(peer->requests().size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(peer->requests().at(i).seq, quint16(2 * i));
        // each request reached the peer while the rest still waited in the queue
        QCOMPARE(outstandingWhenReceived, (QList<int>{4, 3, 2, 1, 0}));
        QCOMPARE(done.size(), 1);
        // five answers, one status report: the text did not change
        QTRY_COMPARE(link->deviceStatus, QStringList{QStringLiteral("已连接")});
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
        link->worker()->sendCmd(cmd::Control, control::ReadVolume);
        link->worker()->sendCmd(cmd::Control, control::ReadMute);
        QTRY_COMPARE(link->statusMessages, QStringList{QStringLiteral("id不符")});
        QCOMPARE(stop.size(), 1);
        QCOMPARE(results.size(), 0);
        QCOMPARE(peer->requests().size(), 1);
        QVERIFY(!link->worker()->isBusy());
        QVERIFY(!link->worker()->responseTimerActive());
    }

    void answerEchoingAnotherCommandIsRejected_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("sub");
        // The right sequence number on an answer to something else.
        QTest::newRow("other subcommand") << 1 << 0x05;
        QTest::newRow("other group") << 2 << 0x03;
    }
    void answerEchoingAnotherCommandIsRejected()
    {
        QFETCH(int, group);
        QFETCH(int, sub);
        peer->setResponder([&](const PtyPeer::Request &r) {
            PtyPeer::Request other = r;
            other.cmd = uchar(group);
            other.subCmd = uchar(sub);
            return PtyPeer::ok(other, hex("01 01"));
        });
        QVERIFY(link->open(peer->slavePath()));
        QSignalSpy results(link->worker(), &SerialWork::signalOperationResult);
        QSignalSpy vol(link->worker(), &SerialWork::signalShowVolumeCurrNum);
        QSignalSpy typed(link->worker(), &SerialWork::signalAnswer);
        QSignalSpy done(link->worker(), &SerialWork::signalCMDAllFinshed);
        QCOMPARE(link->worker()->submit({{cmd::Control, control::ReadVolume, {}},
                                         {cmd::Control, control::ReadAlgSwitches, {}}}),
                 0);
        QTRY_COMPARE(link->statusMessages, QStringList{QStringLiteral("id不符")});
        syncWithWorker(link->worker());
        QCOMPARE(results.size(), 0);
        QCOMPARE(vol.size(), 0);
        QCOMPARE(typed.size(), 0);
        QCOMPARE(done.size(), 0);
        QCOMPARE(peer->requests().size(), 1);
        QVERIFY(!link->worker()->isBusy());
        QCOMPARE(link->worker()->queuedCount(), 0);

        // the next command is taken normally
        peer->setResponder([](const PtyPeer::Request &r) { return PtyPeer::ok(r, hex("02")); });
        QCOMPARE(link->worker()->sendCmd(cmd::Control, control::ReadMute), 0);
        QVERIFY(done.wait(2000));
        QCOMPARE(vol.size(), 1);
        QCOMPARE(vol.at(0).at(2).toInt(), 1);
    }

    void commandRightAfterTimeoutOrMismatchIsAnswered_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QString>("message");
        // The second answer of the connection is the faulty one.
        QTest::newRow("after a time-out") << QStringList{QStringLiteral("--drop-every"), QStringLiteral("2")}
                                          << QStringLiteral("设备无响应");
        QTest::newRow("after id不符") << QStringList{QStringLiteral("--wrong-seq-every"), QStringLiteral("2")}
                                     << QStringLiteral("id不符");
    }
    void commandRightAfterTimeoutOrMismatchIsAnswered()
    {
        // A command sent the moment the worker reports the failure, from
        // within the report itself (the window reacting at once): it must
        // neither be dropped with the failed operation's queue nor wait
        // behind a busy flag that nothing will clear.
        QFETCH(QStringList, faults);
        QFETCH(QString, message);
        SimProgram sim;
        const QString path = sim.start(faults);
        QVERIFY2(!path.isEmpty(), "hearing-aid-sim did not start (HAC_SIM)");
        QVERIFY(link->open(path));
        SerialWork *w = link->worker();
        // Runs in the worker's thread, possibly after this function has
        // returned (the simulator going away reports 串口被拔出): it owns
        // what it uses.
        auto sentInGap = std::make_shared<std::atomic<int>>(1);
        connect(
            w, &SerialWork::signaShowMesgbox, w,
            [sentInGap, message, w](const QString &text) {
                if (text == message)
                    sentInGap->store(w->sendCmd(cmd::Control, control::ReadMute));
            },
            Qt::DirectConnection);
        QSignalSpy vol(w, &SerialWork::signalShowVolumeCurrNum);
        QSignalSpy done(w, &SerialWork::signalCMDAllFinshed);
        QCOMPARE(w->submit({{cmd::Control, control::ReadVolume, {}}, {cmd::Control, control::ReadVolume, {}},
                            {cmd::Control, control::ReadVolume, {}}}),
                 0);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 3000 + 5000);
        QCOMPARE(sentInGap->load(), 0);
        QTRY_COMPARE(link->statusMessages, QStringList{message});
        // the first volume read, then the mute read sent in the gap
        QCOMPARE(vol.size(), 2);
        QCOMPARE(vol.at(0).at(2).toInt(), 0);
        QCOMPARE(vol.at(1).at(2).toInt(), 1);
        QVERIFY(!w->isBusy());
        QCOMPARE(w->queuedCount(), 0);
    }

    void refusalDropsTheWholeOperation_data()
    {
        QTest::addColumn<bool>("asBatch");
        QTest::newRow("submit") << false;
        QTest::newRow("nested batches of sendCmd") << true;
    }
    void refusalDropsTheWholeOperation()
    {
        // The device refuses the first frame at once; however quickly, the
        // rest of that operation never goes out, and the next operation is
        // the next thing on the line.
        QFETCH(bool, asBatch);
        peer->setResponder([](const PtyPeer::Request &r) {
            return r.subCmd == control::SetMute ? PtyPeer::answer(r, 0x06) : PtyPeer::ok(r, hex("00"));
        });
        QVERIFY(link->open(peer->slavePath()));
        SerialWork *w = link->worker();
        QSignalSpy done(w, &SerialWork::signalCMDAllFinshed);
        QSignalSpy results(w, &SerialWork::signalOperationResult);
        if (asBatch) {
            SerialWork::Batch outer(w);
            QCOMPARE(w->sendCmd(cmd::Control, control::SetMute, hex("01")), 0);
            {
                SerialWork::Batch inner(w);
                QCOMPARE(w->sendCmd(cmd::Control, control::ReadMute), 0);
            }
            // The inner batch ending sends nothing yet. The answer would
            // have had ample time to come back.
            QVERIFY(!results.wait(300));
            QVERIFY(peer->requests().isEmpty());
            QCOMPARE(w->sendCmd(cmd::Control, control::ReadVolume), 0);
        } else {
            QCOMPARE(w->submit({{cmd::Control, control::SetMute, hex("01")},
                                {cmd::Control, control::ReadMute, {}},
                                {cmd::Control, control::ReadVolume, {}}}),
                     0);
        }
        QTRY_COMPARE(link->statusMessages, QStringList{QStringLiteral("返回码：06 参数超出范围")});
        QCOMPARE(w->sendCmd(cmd::Control, control::ReadAlgSwitches), 0);
        QVERIFY(done.wait(2000));
        QCOMPARE(peer->requests().size(), 2);
        QCOMPARE(peer->requests().at(0).subCmd, control::SetMute);
        QCOMPARE(peer->requests().at(1).subCmd, control::ReadAlgSwitches);
        // sequence numbers were taken by the dropped frames all the same
        QCOMPARE(peer->requests().at(1).seq, quint16(6));
        QCOMPARE(done.size(), 1);
    }

    void stalledGuiThreadDelaysNothing_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("message");
        QTest::newRow("a transfer runs to its end") << QStringList() << 200 << QString();
        QTest::newRow("a time-out comes on time") << QStringList{QStringLiteral("--drop-every"), QStringLiteral("1")} << 3
                                                  << QStringLiteral("设备无响应");
    }
    void stalledGuiThreadDelaysNothing()
    {
        // This thread plays the window: it queues an operation and is then
        // held (a long layout, a modal loop elsewhere) without returning to
        // its event loop. The link must neither wait for it between frames
        // nor wait for it to give up on a silent device.
        QFETCH(QStringList, faults);
        QFETCH(int, frames);
        QFETCH(QString, message);
        SimProgram sim;
        const QString path = sim.start(faults);
        QVERIFY2(!path.isEmpty(), "hearing-aid-sim did not start (HAC_SIM)");
        QVERIFY(link->open(path));
        SerialWork *w = link->worker();
        QSignalSpy done(w, &SerialWork::signalCMDAllFinshed);
        QVector<SerialWork::Request> op(frames, {cmd::Control, control::ReadVolume, {}});
        QElapsedTimer held;
        held.start();
        QCOMPARE(w->submit(op), 0);
        while (w->isBusy() && held.elapsed() < 20000)
            QThread::msleep(5);
        const qint64 heldFor = held.elapsed();
        QVERIFY2(!w->isBusy(), qPrintable(QStringLiteral("still busy after %1 ms").arg(heldFor)));
        if (!message.isEmpty()) {
            QVERIFY2(heldFor >= SerialWork::kResponseTimeoutMs - 50, qPrintable(QString::number(heldFor)));
            QVERIFY2(heldFor < SerialWork::kResponseTimeoutMs + 2000, qPrintable(QString::number(heldFor)));
        }
        // Only now does this thread see the reports.
        QTRY_COMPARE(link->statusMessages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(done.size(), message.isEmpty() ? 1 : 0);
        QCOMPARE(w->queuedCount(), 0);
    }

    // Every successful answer comes with its request's tag, whether a fixed
    // signal routes its command or not: a command the routing table does not
    // list must not go unanswered.
    void typedAnswerForEverySuccess()
    {
        peer->setResponder([](const PtyPeer::Request &r) {
            if (r.cmd == cmd::Algorithm && r.subCmd == algo::ReadNli)
                return PtyPeer::answer(r, 0x07);
            return PtyPeer::ok(r, r.subCmd == control::ReadVolume ? hex("fa 03") : hex("ee"));
        });
        QVERIFY(link->open(peer->slavePath()));
        SerialWork *w = link->worker();
        QSignalSpy typed(w, &SerialWork::signalAnswer);
        QSignalSpy alg(w, &SerialWork::signalShowAlgCmdReadData);
        QSignalSpy results(w, &SerialWork::signalOperationResult);
        QCOMPARE(w->submit({{cmd::Control, control::ReadVolume, {}, 11},
                            {cmd::Control, control::VolumeUp, hex("03"), 12}, // result only, no route
                            {cmd::Algorithm, algo::ReadNr, {}, 13},
                            {cmd::Algorithm, algo::ReadNli, {}, 14}}), // refused
                 0);
        QTRY_COMPARE(results.size(), 4);
        syncWithWorker(w);
        QCOMPARE(typed.size(), 3);
        QCOMPARE(typed.at(0).at(0).value<uchar>(), cmd::Control);
        QCOMPARE(typed.at(0).at(1).value<uchar>(), control::ReadVolume);
        QCOMPARE(typed.at(0).at(2).value<QVector<uchar>>(), (QVector<uchar>{0x00, 0xFA, 0x03}));
        QCOMPARE(typed.at(0).at(4).value<quint32>(), 11u);
        QCOMPARE(typed.at(1).at(1).value<uchar>(), control::VolumeUp);
        QCOMPARE(typed.at(1).at(3).toByteArray(), hex("03")); // the request it answers
        QCOMPARE(typed.at(1).at(4).value<quint32>(), 12u);
        QCOMPARE(typed.at(2).at(0).value<uchar>(), cmd::Algorithm);
        QCOMPARE(typed.at(2).at(1).value<uchar>(), algo::ReadNr);
        QCOMPARE(typed.at(2).at(2).value<QVector<uchar>>(), (QVector<uchar>{0x00, 0xEE}));
        QCOMPARE(typed.at(2).at(4).value<quint32>(), 13u);
        // The refused one is dropped with everything after it.
        QCOMPARE(w->droppedUpTo(), 14u);
        // the routed signal still comes, with its kind number
        QCOMPARE(alg.size(), 1);
        QCOMPARE(alg.at(0).at(0).toInt(), 6);
        QCOMPARE(alg.at(0).at(1).value<QVector<uchar>>(), (QVector<uchar>{0x00, 0xEE}));
    }

    void timeoutDropsQueue()
    {
        peer->setResponder([](const PtyPeer::Request &) { return QByteArray(); });
        QVERIFY(link->open(peer->slavePath()));
        QSignalSpy done(link->worker(), &SerialWork::signalCMDAllFinshed);
        for (int i = 0; i < 3; ++i)
            link->worker()->sendCmd(cmd::Control, control::ReadVolume);
        // The timer runs in the worker's thread, which also handles its end.
        QTRY_VERIFY(link->worker()->responseTimerActive());
        QCOMPARE(link->worker()->responseTimer()->thread(), link->thread());
        QTRY_COMPARE_WITH_TIMEOUT(link->statusMessages, QStringList{QStringLiteral("设备无响应")}, 6000);
        QCOMPARE(link->deviceStatus.last(), QStringLiteral("已掉线"));
        QVERIFY(!link->worker()->responseTimerActive());
        QCOMPARE(peer->requests().size(), 1);
        QCOMPARE(link->worker()->queuedCount(), 0);
        QVERIFY(!link->worker()->isBusy());
        QCOMPARE(done.size(), 0);

        // the link is usable again afterwards
        peer->setResponder([](const PtyPeer::Request &r) { return PtyPeer::ok(r); });
        link->worker()->sendCmd(cmd::Control, control::ReadVolume);
        QVERIFY(done.wait(2000));
        QTRY_COMPARE(link->deviceStatus, (QStringList{QStringLiteral("已掉线"), QStringLiteral("已连接")}));
    }

    void sendWithPortClosed()
    {
        QSignalSpy noOper(link->worker(), &SerialWork::signalShowNoOper);
        QCOMPARE(link->worker()->sendCmd(cmd::Control, control::ReadVolume), -1);
        QTRY_COMPARE(link->dialogMessages, QStringList{QStringLiteral("请先连接助听器")});
        QCOMPARE(link->worker()->sequenceCounter(), quint16(0xFFFE));
        QCOMPARE(noOper.size(), 0);
        // a whole operation, and one inside a batch, are refused the same way
        QCOMPARE(link->worker()->submit({{cmd::Control, control::ReadVolume, {}},
                                         {cmd::Control, control::ReadMute, {}}}),
                 -1);
        {
            SerialWork::Batch batch(link->worker());
            QCOMPARE(link->worker()->sendCmd(cmd::Control, control::ReadVolume), -1);
        }
        const QString connectFirst = QStringLiteral("请先连接助听器");
        QTRY_COMPARE(link->dialogMessages, (QStringList{connectFirst, connectFirst, connectFirst}));
        QCOMPARE(link->worker()->sequenceCounter(), quint16(0xFFFE));
        QCOMPARE(noOper.size(), 0);
        QVERIFY(!link->worker()->isBusy());
        // the first real request still carries 0
        QVERIFY(link->open(peer->slavePath()));
        QSignalSpy done(link->worker(), &SerialWork::signalCMDAllFinshed);
        link->worker()->sendCmd(cmd::Control, control::ReadVolume);
        QVERIFY(done.wait(2000));
        QCOMPARE(peer->requests().first().seq, quint16(0));
    }

    void framesStrandedByLostPortNeitherSentNorFinished_data()
    {
        QTest::addColumn<bool>("unplug");
        QTest::newRow("port closed") << false;
        QTest::newRow("device removed") << true;
    }
    void framesStrandedByLostPortNeitherSentNorFinished()
    {
        // Frames queued while the port was open, but the port went (closed
        // or unplugged) before the worker got to write them. They belong to
        // an operation that is over: after a reopen, possibly to another
        // device, only what is asked then may go out. And a lost port never
        // ends that operation in success.
        QFETCH(bool, unplug);
        QVERIFY(link->open(peer->slavePath()));
        SerialWork *w = link->worker();
        QSignalSpy done(w, &SerialWork::signalCMDAllFinshed);
        {
            SerialWork::Batch batch(w);
            QCOMPARE(w->sendCmd(cmd::Control, control::VolumeUp, hex("03")), 0);
            QCOMPARE(w->sendCmd(cmd::Control, control::ReadVolume), 0);
            if (unplug) {
                delete peer; // the far end disappears: the line hangs up
                peer = new PtyPeer;
                QVERIFY(peer->isValid());
                QTRY_VERIFY_WITH_TIMEOUT(link->statusMessages.contains(QStringLiteral("串口被拔出")), 5000);
            } else {
                link->close();
            }
            QVERIFY(!w->isPortOpen());
        } // the write is scheduled here, and finds the port gone
        QTRY_VERIFY(!w->isBusy());
        syncWithWorker(w);
        QCOMPARE(w->queuedCount(), 0);
        QCOMPARE(done.size(), 0);
        QCOMPARE(link->allFinished, 0);
        QVERIFY(peer->requests().isEmpty());

        QVERIFY(link->open(peer->slavePath()));
        QCOMPARE(w->sendCmd(cmd::Control, control::ReadMute), 0);
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(peer->requests().size(), 1);
        QCOMPARE(peer->requests().at(0).subCmd, control::ReadMute);
    }

    void portGoneWithFrameOnTheLine_data()
    {
        QTest::addColumn<bool>("unplug");
        QTest::newRow("port closed") << false;
        QTest::newRow("device removed") << true;
    }
    void portGoneWithFrameOnTheLine()
    {
        // The port goes while a frame waits for its answer (an adapter pulled
        // in the middle of a download). That wait ends with the port: no
        // "设备无响应" may follow later, and the first frame on the next
        // port goes out at once, not after the old wait has run out.
        QFETCH(bool, unplug);
        peer->setResponder([](const PtyPeer::Request &) { return QByteArray(); });
        QVERIFY(link->open(peer->slavePath()));
        SerialWork *w = link->worker();
        QSignalSpy done(w, &SerialWork::signalCMDAllFinshed);
        QCOMPARE(w->submit({{cmd::Control, control::ReadVolume, {}}, {cmd::Control, control::ReadMute, {}}}),
                 0);
        QTRY_COMPARE(peer->requests().size(), 1);
        // The peer may read the frame before the worker has armed its timer.
        syncWithWorker(w);
        QVERIFY(w->responseTimerActive());
        if (unplug) {
            delete peer;
            peer = new PtyPeer;
            QVERIFY(peer->isValid());
            QTRY_VERIFY_WITH_TIMEOUT(link->statusMessages.contains(QStringLiteral("串口被拔出")), 5000);
        } else {
            link->close();
            peer->setResponder([](const PtyPeer::Request &r) { return PtyPeer::ok(r); });
            peer->clearRequests();
        }
        syncWithWorker(w);
        QVERIFY(!w->isPortOpen());
        QVERIFY(!w->responseTimerActive());
        QVERIFY(!w->isBusy());
        QCOMPARE(w->queuedCount(), 0);
        const QStringList messages = link->statusMessages;

        QVERIFY(link->open(peer->slavePath()));
        QCOMPARE(w->sendCmd(cmd::Control, control::ReadListeningMode), 0);
        QVERIFY(done.wait(5000));
        QCOMPARE(done.size(), 1);
        QCOMPARE(peer->requests().size(), 1);
        QCOMPARE(peer->requests().at(0).subCmd, control::ReadListeningMode);
        QCOMPARE(link->statusMessages, messages);
    }

    void openFailsAndReopenOrder()
    {
        QSignalSpy state(link->worker(), &SerialWork::signaSerialportStateChanged);
        QVERIFY(!link->open(QStringLiteral("/dev/does-not-exist-hac")));
        QCOMPARE(state.size(), 1);
        QCOMPARE(state.at(0).at(0).toBool(), false);
        QCOMPARE(link->statusMessages, QStringList{QStringLiteral("串口打开失败")});

        // The open reports its state before it has set the line up and
        // reported that too: wait for both before reopening.
        QSignalSpy init(link->worker(), &SerialWork::signalInitUIData);
        QVERIFY(link->open(peer->slavePath()));
        QTRY_COMPARE(init.size(), 1);
        init.clear();
        state.clear();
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
            link->worker()->sendCmd(cmd::Control, control::ReadVolume);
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
