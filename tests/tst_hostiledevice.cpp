// The whole window against a device that answers badly: the real main window,
// offscreen, on a pseudo-terminal whose far end mixes correct answers with
// random result codes and payloads, answers to other commands, wrong sequence
// numbers, duplicates, answers split over several writes, noise, header flag 1
// with odd extension blocks, huge length fields and damaged frames, while the
// test presses the read and write buttons of every page. Nothing of that may
// crash the console, and no rejected frame may keep the receiver from taking
// the next good one: the only time-outs allowed are the ones the device
// causes on purpose, and the console must read correctly afterwards.
//
// Everything random comes from QRandomGenerator with the seed of the data
// row, so a failure names the seed, step and answer kind that reproduce it.

#include "core/alg_limits.h"
#include "core/eq_codec.h"
#include "core/nrnli_codec.h"
#include "core/wdrc_codec.h"
#include "support/windowtest.h"

#include "session/devicesession.h"
#include "core/filekinds.h"
#include "link/commands.h"
#include "link/crc16.h"
#include "link/frame.h"
#include "link/resulttexts.h"
#include "link/serialwork.h"
#include "sim/device.h"
#include "support/ptypeer.h"
#include "widgets/ceqitemwidget.h"
#include "widgets/cwdrcitemwidget.h"
#include "widgets/switchbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRun, "hostiledevice.run")

namespace {

using guitest::kNoAnswer;
using guitest::kSuccess;
using guitest::kWaiting;
using guitest::waitUntil;

// Answers the device spoils on purpose so that the console can only give up
// on them by its response time-out. They cost 3 s each, so a run has one.
enum class Desync {
    Silence,       // no answer at all
    CutShortHuge,  // a frame announcing 65 000 bytes that stops after a few
    EndByteMissing // a complete answer whose end byte never comes
};

const char *desyncName(Desync d)
{
    switch (d) {
    case Desync::Silence: return "silence";
    case Desync::CutShortHuge: return "huge length cut short";
    case Desync::EndByteMissing: return "end byte missing";
    }
    return "?";
}

// Command pairs the worker routes to a panel slot, and some it does not.
struct Pair
{
    uchar cmd;
    uchar sub;
};
const Pair kOtherCommands[] = {
    {0, 0x01}, {0, 0x03}, {0, 0x05}, {0, 0x15}, {0, 0x17}, {0, 0x21}, {0, 0x23}, {0, 0x25}, {0, 0x24},
    {1, 0x00}, {1, 0x03}, {1, 0x05}, {1, 0x12}, {1, 0x14}, {1, 0x16}, {1, 0x20},
    {2, 0x01}, {2, 0x10}, {2, 0x11}, {2, 0x13}, {2, 0x15}, {2, 0x17}, {2, 0x19}, {2, 0x1B},
    {2, 0x21}, {2, 0x23}, {2, 0x31},
    {3, 0x00}, {3, 0x02}, {3, 0x11}, {3, 0x13}, {3, 0x15}, {3, 0x16}, {3, 0x17}, {3, 0x19},
    {3, 0x1A}, {3, 0x1B}, {3, 0x21}, {3, 0x22}, {3, 0x24}, {3, 0x25},
    {4, 0x00}, {0xFF, 0xFF}, {0x2A, 0x23},
};

// Payload lengths the decoders care about, next to plain random ones.
const int kEdgeLengths[] = {0, 1, 2, 3, 4, 7, 8, 9, 31, 32, 33, 63, 64, 65, 231, 232, 233, 600};

QByteArray le16(int v)
{
    QByteArray b;
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
    return b;
}

// One write of the device, made `delayMs` after the previous one.
struct Chunk
{
    int delayMs = 0;
    QByteArray bytes;
};

// The far end: a virtual hearing aid for correct answers, and a generator of
// everything else around them. Writes go out strictly in order, so a split
// answer is never interleaved with another.
class HostileDevice : public QObject
{
public:
    explicit HostileDevice(quint32 seed)
        : rng(seed)
        , device(fourChannels())
    {
        m_pump.setSingleShot(true);
        connect(&m_pump, &QTimer::timeout, this, [this] { pump(); });
        pty.setResponder([this](const PtyPeer::Request &r) {
            respond(r);
            return QByteArray();
        });
        // Opened before the console opens the port (which then locks it
        // against further opens); only asked how much input waits there.
        if (pty.isValid())
            m_slave = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~HostileDevice() override
    {
        if (m_slave >= 0)
            ::close(m_slave);
    }

    // Bytes written that the console has not read yet.
    int unread() const
    {
        int n = 0;
        if (m_slave < 0 || ::ioctl(m_slave, FIONREAD, &n) != 0)
            return 0;
        return n;
    }

    // Off: every request gets the virtual hearing aid's answer, in one write.
    bool hostile = false;
    // The next request gets this spoilt answer instead (then it is cleared).
    std::optional<Desync> armed;
    int desyncsDone = 0;
    // What the last request got, for failure messages.
    QString lastKind;
    QMap<QString, int> kinds;

    bool idle() const { return m_out.isEmpty() && !m_pump.isActive(); }
    int requestCount() const { return pty.requests().size(); }

    PtyPeer pty;
    QRandomGenerator rng;
    VirtualHearingAid device;

private:
    static VirtualHearingAid::Options fourChannels()
    {
        VirtualHearingAid::Options o;
        o.channels = 4;
        return o;
    }

    int pick(int n) { return int(rng.bounded(quint32(n))); }
    bool chance(int percent) { return pick(100) < percent; }

    QByteArray randomBytes(int n, bool noStart = false)
    {
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i) {
            uchar c = uchar(rng.bounded(256u));
            if (noStart && c == frame::kStart)
                c = 0x00;
            b[i] = char(c);
        }
        return b;
    }

    int dataLength()
    {
        if (chance(50))
            return kEdgeLengths[pick(int(sizeof kEdgeLengths / sizeof kEdgeLengths[0]))];
        return pick(601);
    }

    uchar resultCode()
    {
        const int k = pick(100);
        if (k < 50)
            return 0;
        if (k < 75) {
            static const uchar known[] = {1, 2, 3, 4, 5, 6, 7, 8, 0xF0, 0xF1, 0xF2};
            return known[pick(int(sizeof known))];
        }
        // Codes without any text.
        uchar c;
        do {
            c = uchar(rng.bounded(256u));
        } while (c <= 8 || (c >= 0xF0 && c <= 0xF2));
        return c;
    }

    // Payload of an answer to `r`: the device's own, or a random result code
    // followed by 0..600 random bytes.
    QByteArray answerPayload(const PtyPeer::Request &r, QString *kind)
    {
        if (chance(40)) {
            *kind += QStringLiteral("device");
            return device.handle(r.cmd, r.subCmd, r.payload);
        }
        const uchar result = resultCode();
        const int n = dataLength();
        *kind += QStringLiteral("result %1 + %2 bytes").arg(result, 2, 16, QLatin1Char('0')).arg(n);
        QByteArray p(1, char(result));
        p += randomBytes(n);
        return p;
    }

    static QByteArray frameWithFlagOne(uchar c, uchar s, quint16 seq, const QByteArray &payload)
    {
        // The extension block is the single byte 0: its value reaches the
        // target at once, and none of it counts into the checksum.
        QByteArray head;
        head.append(char(frame::kStart));
        head += le16(payload.size() + frame::kOverhead);
        head.append(char(1));
        QByteArray tail;
        tail.append(char(c));
        tail.append(char(s));
        tail += le16(seq);
        tail += payload;
        const quint16 crc = crc16Modbus(head + tail);
        return head + char(0) + tail + le16(crc) + char(frame::kEnd);
    }

    // A correct answer frame to `r` (possibly with a refusing result code).
    QByteArray properFrame(const PtyPeer::Request &r, QString *kind)
    {
        return frame::build(r.cmd, r.subCmd, quint16(r.seq + 1), answerPayload(r, kind));
    }

    QList<Chunk> hostileAnswer(const PtyPeer::Request &r, QString *kind)
    {
        enum Shape {
            Plain, OtherCommand, WrongSequence, Duplicate, Split, Noise, FlagOne, OddExtension,
            BadFlagBytes, BadChecksumFirst, ShortLengthFirst, HugeAnswer, HugeBogusFirst, ShapeCount
        };
        static const int weights[ShapeCount] = {26, 10, 5, 7, 9, 9, 4, 4, 3, 5, 4, 1, 1};
        int total = 0;
        for (int w : weights)
            total += w;
        int k = pick(total);
        int shape = 0;
        while (k >= weights[shape])
            k -= weights[shape++];

        static const char *const names[ShapeCount] = {
            "plain", "other-command", "wrong-sequence", "duplicate", "split", "noise", "flag-1",
            "odd-extension", "bad-flag-bytes", "bad-checksum-first", "short-length-first", "huge",
            "huge-bogus-first"};
        m_shape = QString::fromLatin1(names[shape]);

        const quint16 seq = quint16(r.seq + 1);
        QList<Chunk> out;
        switch (Shape(shape)) {
        case Plain:
            *kind = QStringLiteral("plain ");
            out.append({0, properFrame(r, kind)});
            break;
        case OtherCommand: {
            const Pair p = kOtherCommands[pick(int(sizeof kOtherCommands / sizeof kOtherCommands[0]))];
            const uchar result = chance(80) ? 0 : resultCode();
            const int n = dataLength();
            *kind = QStringLiteral("as %1/%2, result %3 + %4 bytes")
                        .arg(p.cmd)
                        .arg(p.sub, 2, 16, QLatin1Char('0'))
                        .arg(result, 2, 16, QLatin1Char('0'))
                        .arg(n);
            out.append({0, frame::build(p.cmd, p.sub, seq, QByteArray(1, char(result)) + randomBytes(n))});
            break;
        }
        case WrongSequence: {
            // Never a number a given-up frame could be answered with: those
            // are ignored without a word and would cost a time-out.
            static const int offsets[] = {0, 2, 3, 5, 101, 4001};
            const int off = offsets[pick(int(sizeof offsets / sizeof offsets[0]))];
            *kind = QStringLiteral("sequence %1 instead of %2 ").arg(quint16(r.seq + off)).arg(seq);
            out.append({0, frame::build(r.cmd, r.subCmd, quint16(r.seq + off), answerPayload(r, kind))});
            break;
        }
        case Duplicate: {
            *kind = QStringLiteral("duplicated ");
            const QByteArray f = properFrame(r, kind);
            out.append({0, f});
            if (chance(50)) {
                out.first().bytes += f;
            } else {
                // Once the console has gone on to its next frame, which it
                // can never take for this one's answer.
                *kind += QStringLiteral(" (second one before the next answer)");
                m_hold = f;
            }
            break;
        }
        case Split: {
            *kind = QStringLiteral("split ");
            const QByteArray f = properFrame(r, kind);
            QVector<int> cuts;
            const int pieces = 2 + pick(5);
            for (int i = 1; i < pieces; ++i)
                cuts.append(1 + pick(f.size() - 1));
            std::sort(cuts.begin(), cuts.end());
            int from = 0;
            for (int cut : cuts) {
                out.append({pick(4), f.mid(from, cut - from)});
                from = cut;
            }
            out.append({pick(4), f.mid(from)});
            *kind += QStringLiteral(" in %1 writes").arg(pieces);
            break;
        }
        case Noise: {
            *kind = QStringLiteral("noise around ");
            QByteArray f = properFrame(r, kind);
            // Anything but the end byte may sit between checksum and end.
            if (chance(50)) {
                QByteArray gap = randomBytes(1 + pick(20));
                gap.replace(char(frame::kEnd), char(0x00));
                f.insert(f.size() - 1, gap);
            }
            out.append({0, randomBytes(pick(300), true) + f + randomBytes(pick(50), true)});
            break;
        }
        case FlagOne:
            *kind = QStringLiteral("flag 1 ");
            out.append({0, frameWithFlagOne(r.cmd, r.subCmd, seq, answerPayload(r, kind))});
            break;
        case OddExtension: {
            // Flag 1 and an extension block that cannot end: dropped.
            const int len = 12 + pick(40);
            QByteArray bogus;
            bogus.append(char(frame::kStart));
            bogus += le16(len);
            bogus.append(char(1));
            bogus.append(char(1 + pick(255)));
            bogus += randomBytes(pick(len));
            *kind = QStringLiteral("odd extension block, then ");
            out.append({0, bogus + properFrame(r, kind)});
            break;
        }
        case BadFlagBytes: {
            // Header flag bytes other than 0 and 1 are skipped.
            QByteArray f = properFrame(r, kind);
            QByteArray junk;
            for (int i = 1 + pick(5); i > 0; --i)
                junk.append(char(2 + pick(254)));
            f.insert(3, junk);
            *kind = QStringLiteral("%1 bad flag bytes, ").arg(junk.size()) + *kind;
            out.append({0, f});
            break;
        }
        case BadChecksumFirst: {
            QByteArray damaged = frame::build(r.cmd, r.subCmd, seq, answerPayload(r, kind));
            damaged[damaged.size() - 2] = char(damaged.at(damaged.size() - 2) ^ (1 + pick(255)));
            *kind = QStringLiteral("bad checksum (") + *kind + QStringLiteral("), then ");
            out.append({0, damaged + properFrame(r, kind)});
            break;
        }
        case ShortLengthFirst: {
            QByteArray bogus;
            bogus.append(char(frame::kStart));
            bogus += le16(pick(12));
            bogus += randomBytes(pick(12));
            *kind = QStringLiteral("length field below 12, then ");
            out.append({0, bogus + properFrame(r, kind)});
            break;
        }
        case HugeAnswer: {
            const int n = 20000 + pick(65524 - 20000);
            *kind = QStringLiteral("huge answer, %1 payload bytes").arg(n);
            out.append({0, frame::build(r.cmd, r.subCmd, seq, QByteArray(1, '\0') + randomBytes(n - 1))});
            break;
        }
        case HugeBogusFirst: {
            // A length field near the maximum, all its bytes, a bad checksum.
            const int len = 40000 + pick(65536 - 40000);
            QByteArray bogus;
            bogus.append(char(frame::kStart));
            bogus += le16(len);
            bogus.append(char(0));
            bogus.append(char(r.cmd));
            bogus.append(char(r.subCmd));
            bogus += le16(seq);
            bogus += randomBytes(len - frame::kOverhead);
            bogus += QByteArray::fromHex("0000");
            bogus.append(char(frame::kEnd));
            *kind = QStringLiteral("huge frame with bad checksum, then ");
            out.append({0, bogus + properFrame(r, kind)});
            break;
        }
        case ShapeCount:
            break;
        }
        return out;
    }

    // Whether a sound receiver in its start state takes at least one frame
    // from `chunks` and is back in its start state after them.
    static bool deliversAndEndsWaiting(const QList<Chunk> &chunks)
    {
        FrameReceiver shadow(12);
        for (const Chunk &c : chunks)
            shadow.feed(c.bytes);
        return shadow.acceptedCount() > 0 && shadow.state() == 0;
    }

    QList<Chunk> desyncAnswer(Desync d, const PtyPeer::Request &r)
    {
        const QByteArray good = frame::build(r.cmd, r.subCmd, quint16(r.seq + 1),
                                             device.handle(r.cmd, r.subCmd, r.payload));
        switch (d) {
        case Desync::Silence:
            return {};
        case Desync::CutShortHuge: {
            QByteArray head;
            head.append(char(frame::kStart));
            head += le16(65000);
            head.append(char(0));
            head.append(char(r.cmd));
            head.append(char(r.subCmd));
            head += le16(quint16(r.seq + 1));
            head += QByteArray::fromHex("0001020304");
            return {{0, head + good}};
        }
        case Desync::EndByteMissing:
            return {{0, good.left(good.size() - 1)}};
        }
        return {};
    }

    void respond(const PtyPeer::Request &r)
    {
        // Clean answers are the test's yardstick: nothing stale before them.
        if (!m_held.isEmpty() && hostile && !armed)
            m_out.append({0, m_held});
        m_held.clear();
        QList<Chunk> out;
        if (armed) {
            lastKind = QString::fromLatin1(desyncName(*armed));
            out = desyncAnswer(*armed, r);
            armed.reset();
            ++desyncsDone;
        } else if (!hostile) {
            lastKind = QStringLiteral("device");
            out.append({0, frame::build(r.cmd, r.subCmd, quint16(r.seq + 1),
                                        device.handle(r.cmd, r.subCmd, r.payload))});
        } else {
            // Every answer must bring a sound receiver a frame and leave it
            // waiting for a start byte; otherwise an answer would be lost
            // because of this generator rather than of the console.
            for (int tries = 0;; ++tries) {
                QString kind;
                m_hold.clear();
                out = hostileAnswer(r, &kind);
                if (deliversAndEndsWaiting(out)) {
                    lastKind = kind;
                    m_held = m_hold;
                    break;
                }
                if (tries == 20) {
                    lastKind = QStringLiteral("device");
                    out = {{0, frame::build(r.cmd, r.subCmd, quint16(r.seq + 1),
                                            device.handle(r.cmd, r.subCmd, r.payload))}};
                    break;
                }
            }
            ++kinds[lastKind == QLatin1String("device") ? lastKind : m_shape];
        }
        m_out += out;
        if (!m_pump.isActive())
            pump();
    }

    void pump()
    {
        while (!m_out.isEmpty()) {
            Chunk &next = m_out.first();
            if (next.delayMs > 0) {
                m_pump.start(next.delayMs);
                next.delayMs = 0;
                return;
            }
            pty.write(next.bytes);
            m_out.removeFirst();
        }
    }

    QList<Chunk> m_out;
    QTimer m_pump;
    QString m_shape;
    // A copy of an answer, written just before the answer to the next request.
    QByteArray m_hold;
    QByteArray m_held;
    int m_slave = -1;
};

// A button on a page, pressed as a user would.
struct Action
{
    const char *name;
    const char *widget;
};

const Action kActions[] = {
    {"volume up", "VolumeAdd"},
    {"volume down", "VolumeLessen"},
    {"mute left", "VolumeMuteLeftSwithBtn"},
    {"mute right", "VolumeMuteRightSwithBtn"},
    {"mode 0", "modeTypeBtn_0"},
    {"mode 1", "modeTypeBtn_1"},
    {"mode 2", "modeTypeBtn_2"},
    {"bypass", "algBypassSwitch"},
    {"FFT", "algFFTSwitchBtn"},
    {"HS", "algHSSwitchBtn"},
    {"NR switch", "algNRSwitchBtn"},
    {"WDRC switch", "algWDRCSwitchBtn"},
    {"EQ switch", "algEQSwitchBtn"},
    {"NLI switch", "algNLISwitchBtn"},
    {"parameter set 1", "AlgARGBtn_1"},
    {"parameter set 2", "AlgARGBtn_2"},
    {"parameter set 3", "AlgARGBtn_3"},
    {"parameter set 4", "AlgARGBtn_4"},
    {"WDRC read", "WDRCReadArgTogether"},
    {"WDRC write", "WDRCwriteArgTogether"},
    {"EQ read", "EQArgRead64ChannelBtn"},
    {"EQ write", "EQArgWrite64ChannelBtn"},
    {"NR read", "NRARGReadBtn"},
    {"NR write", "NRARGWriteBtn"},
    {"NLI read", "NRNLIDataReadBtn"},
    {"NLI write", "NRNLIDataWriteBtn"},
    {"initial password", "getInitPasswordBt"},
    {"permission", "getPermissionBt"},
    {"change password", "changePasswdBt"},
    {"clear password", "clearPasswdBt"},
    {"pure tone", "voiceCtrlBt"},
};
constexpr int kActionCount = int(sizeof kActions / sizeof kActions[0]);

} // namespace

class TestHostileDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void survivesHostileDevice_data();
    void survivesHostileDevice();

private:
    template<typename T = QWidget>
    T *child(const char *name) const
    {
        return m_fx->child<T>(name);
    }
    QString status() const { return m_status->text(); }
    bool openWindow(quint32 seed);
    void click(QWidget *w) { guitest::click(w); }
    void type(const char *field, const QString &text) { guitest::type(child<QLineEdit>(field), text); }
    // Nothing on the line, nothing queued, the result shown.
    bool settled() const;
    bool waitSettled(int ms);
    QString context() const;
    // A read answered correctly must end in success without a time-out and
    // show what the device holds.
    void probe();
    void checkCleanReadBack();

    std::unique_ptr<HostileDevice> m_dev;
    std::unique_ptr<guitest::WindowFixture<>> m_fx;
    CHearingAidvMainWindow *m_win = nullptr;
    // Read after every event while waiting: looked up once.
    QLabel *m_status = nullptr;
    int m_timeouts = 0;
    int m_step = 0;
    quint32 m_seed = 0;
    QString m_action;
};

void TestHostileDevice::initTestCase()
{
    fillResultTexts();
    fillFileKindNames();
    // Every refused answer is logged as an error shown; thousands of them
    // would bury the test's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.info=false"));
}

void TestHostileDevice::cleanupTestCase()
{
    QLoggingCategory::setFilterRules(QString());
}

void TestHostileDevice::cleanup()
{
    m_fx.reset();
    m_win = nullptr;
    m_status = nullptr;
    m_dev.reset();
}

bool TestHostileDevice::openWindow(quint32 seed)
{
    m_dev = std::make_unique<HostileDevice>(seed);
    if (!m_dev->pty.isValid())
        return false;
    m_fx = std::make_unique<guitest::WindowFixture<>>();
    if (!m_fx->build(m_dev->pty.slavePath()))
        return false;
    m_win = m_fx->window.get();
    m_status = child<QLabel>("errorMsgShowLabel");
    m_timeouts = 0;
    connect(m_win->worker(), &SerialWork::signaShowMesgbox, m_win, [this](const QString &text) {
        if (text == kNoAnswer)
            ++m_timeouts;
    });
    return m_fx->pressOpen(m_dev->pty.slavePath())
        && waitUntil([this] { return m_dev->requestCount() >= 20 && status() == kSuccess && settled(); }, 10000);
}

bool TestHostileDevice::settled() const
{
    SerialWork *w = m_win->worker();
    return m_dev->idle() && m_dev->unread() == 0 && !w->isBusy() && w->queuedCount() == 0 && !w->responseTimerActive()
        && status() != kWaiting;
}

bool TestHostileDevice::waitSettled(int ms)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!waitUntil([this] { return settled(); }, int(qMax<qint64>(0, ms - clock.elapsed()))))
            return false;
        // The worker may be handling bytes it has just read: let it finish,
        // take what it reported, and look again.
        QMetaObject::invokeMethod(m_win->worker(), [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
        if (settled())
            return true;
    }
}

QString TestHostileDevice::context() const
{
    return QStringLiteral("seed %1, step %2, pressed %3, last answer: %4, status \"%5\"")
        .arg(m_seed)
        .arg(m_step)
        .arg(m_action, m_dev->lastKind, status());
}

void TestHostileDevice::probe()
{
    const bool wasHostile = m_dev->hostile;
    m_dev->hostile = false;
    const int timeoutsBefore = m_timeouts;
    const QByteArray nr = m_dev->device.handle(cmd::Algorithm, algo::ReadNr, QByteArray());
    QVERIFY(nr.size() >= 2);
    m_action = QStringLiteral("NR read (probe)");
    click(child<QPushButton>("NRARGReadBtn"));
    QVERIFY2(waitSettled(8000), qPrintable(context()));
    QVERIFY2(status() == kSuccess && m_timeouts == timeoutsBefore,
             qPrintable(QStringLiteral("a correct answer was not taken: ") + context()));
    QCOMPARE(child<QSlider>("NoiseHorizontalSlider")->value(),
             qBound(algo::kNrMin, int(qint8(nr.at(1))), algo::kNrMax));
    m_dev->hostile = wasHostile;
}

void TestHostileDevice::checkCleanReadBack()
{
    // A fresh device with values of its own, none of them the defaults.
    m_dev->hostile = false;
    VirtualHearingAid &d = m_dev->device;
    d = VirtualHearingAid([] {
        VirtualHearingAid::Options o;
        o.channels = 8;
        return o;
    }());
    QVector<algo::WdrcChannel> channels;
    for (int k = 0; k < 8; ++k) {
        algo::WdrcChannel ch;
        ch.gain = 11 + k;
        ch.ct = 90 - k;
        ch.mpo = 120 + k;
        ch.cr = float(1.5 + 0.1 * k);
        channels.append(ch);
    }
    QVector<int> eq;
    for (int b = 0; b < algo::kMaxEqBands; ++b)
        eq.append(-(b % 21));
    QCOMPARE(d.handle(cmd::Algorithm, algo::WriteWdrcAll, algo::buildWdrcAllBlock(channels, {1234, 4321})).at(0),
             char(0));
    QCOMPARE(d.handle(cmd::Algorithm, algo::WriteEq, algo::buildEqPayload(eq)).at(0), char(0));
    QCOMPARE(d.handle(cmd::Algorithm, algo::WriteNr, algo::buildNrPayload(-17)).at(0), char(0));

    const int timeoutsBefore = m_timeouts;
    for (const char *button : {"WDRCReadArgTogether", "EQArgRead64ChannelBtn", "NRARGReadBtn", "VolumeAdd"}) {
        m_action = QString::fromLatin1(button);
        m_status->clear();
        click(child<QPushButton>(button));
        QVERIFY2(waitSettled(8000), qPrintable(context()));
        QVERIFY2(status() == kSuccess, qPrintable(context()));
    }
    QCOMPARE(m_timeouts, timeoutsBefore);

    QCOMPARE(m_win->session()->device()->channelCount(), 8);
    QCOMPARE(child<QComboBox>("WDRCChannelCounBox")->currentText(), QStringLiteral("8"));
    const auto rows = m_win->findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents"))
                          ->findChildren<CWDRCItemWidget *>(QStringLiteral("enableWidget"));
    QCOMPARE(rows.size(), 8);
    for (int k = 0; k < 8; ++k) {
        const CWDRCItemWidget::Editors e = rows.at(k)->editors();
        QCOMPARE(e.gain->currentText(), QString::number(11 + k));
        QCOMPARE(e.ct->currentText(), QString::number(90 - k));
        QCOMPARE(e.mpo->currentText(), QString::number(120 + k));
        QCOMPARE(e.cr->value(), 1.5 + 0.1 * k);
    }
    QCOMPARE(child<QLineEdit>("WDRCATLineEdit")->text(), QStringLiteral("1234"));
    QCOMPARE(child<QLineEdit>("WDRCRTLineEdit")->text(), QStringLiteral("4321"));
    const auto bands = m_win->findChildren<CEQItemWidget *>();
    QVERIFY(!bands.isEmpty());
    for (const CEQItemWidget *band : bands) {
        const int i = band->slider()->objectName().section(QLatin1Char('_'), 1).toInt();
        QCOMPARE(band->slider()->value(), eq.at(i));
        QCOMPARE(band->widgets().valueLabel->text(), QString::number(eq.at(i)));
    }
    QCOMPARE(child<QSlider>("NoiseHorizontalSlider")->value(), -17);
    // The device steps its volume from -6 dB; both ears are read back.
    QCOMPARE(child<QLabel>("ReadCurrVolumeLeftChannel")->text(), QStringLiteral("%1 dB").arg(d.volume(0)));
    QCOMPARE(child<QLabel>("ReadCurrVolumeRightChannel")->text(), QStringLiteral("%1 dB").arg(d.volume(1)));
}

void TestHostileDevice::survivesHostileDevice_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("desync");
    QTest::addColumn<int>("exchanges");
    QTest::newRow("seed 20240601, huge length cut short") << 20240601u << int(Desync::CutShortHuge) << 500;
    QTest::newRow("seed 7, end byte missing") << 7u << int(Desync::EndByteMissing) << 500;
    QTest::newRow("seed 31337, silence") << 31337u << int(Desync::Silence) << 500;
}

void TestHostileDevice::survivesHostileDevice()
{
    QFETCH(quint32, seed);
    QFETCH(int, desync);
    QFETCH(int, exchanges);
    m_seed = seed;
    m_step = 0;
    m_action = QStringLiteral("open");
    QElapsedTimer clock;
    clock.start();

    QVERIFY2(openWindow(seed), "the window did not open on the pseudo-terminal");
    QPointer<QWidget> alive(m_win);
    // Fields the write buttons need, filled once as a technician would.
    const char *const fields[][2] = {
        {"InitPasswordEdit", "Init1234"},     {"permPasswdLE", "Perm1234"},
        {"changeOldpaswdLE", "Init1234"},     {"changeNewpaswdLE", "Next5678"},
        {"changeConfirmPaswdLE", "Next5678"}, {"clearPaswdLE", "Next5678"},
        {"soundPresLE", "60"},                {"soundFrequencyLE", "1000"},
        {"soundCycleLE", "500"},              {"soundContinueLE", "200"},
        {"soundNumsLE", "3"},                 {"NRNLICalibrationLeftLineEdit", "12"},
        {"NRNLICalibrationRightLineEdit", "-7"},
    };
    for (const auto &f : fields)
        type(f[0], QLatin1String(f[1]));

    // The driver's own random stream, apart from the device's.
    QRandomGenerator driver(seed ^ 0x5A5A5A5Au);
    const int start = m_dev->requestCount();
    // The spoilt answer comes somewhere in the middle, after a probe, so
    // that no late duplicate from before can stop its time-out.
    const int desyncAt = exchanges / 3 + int(driver.bounded(quint32(exchanges / 3)));
    bool desyncDone = false;
    int expectedTimeouts = 0;
    m_dev->hostile = true;

    while (m_dev->requestCount() - start < exchanges) {
        ++m_step;
        if (!desyncDone && m_dev->requestCount() - start >= desyncAt) {
            probe();
            if (QTest::currentTestFailed())
                return;
            m_dev->armed = Desync(desync);
            desyncDone = true;
        }
        const Action &a = kActions[driver.bounded(kActionCount)];
        m_action = QString::fromLatin1(a.name);
        click(child(a.widget));
        // Now and then a second press while the first is still under way.
        if (driver.bounded(8) == 0) {
            const Action &b = kActions[driver.bounded(kActionCount)];
            m_action += QStringLiteral(" + ") + QString::fromLatin1(b.name);
            click(child(b.widget));
        }
        QVERIFY2(waitSettled(8000), qPrintable(QStringLiteral("console stuck: ") + context()));
        if (desyncDone && expectedTimeouts == 0 && m_dev->desyncsDone == 1) {
            expectedTimeouts = 1;
            // Given up by the time-out; the next correct answer must be taken.
            QVERIFY2(waitUntil([this] { return m_timeouts == 1; }, 100), qPrintable(context()));
            probe();
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY2(m_timeouts == expectedTimeouts,
                 qPrintable(QStringLiteral("unexpected time-out: ") + context()));
        QVERIFY2(!alive.isNull() && m_win->isVisible(), qPrintable(context()));
        QVERIFY2(m_win->isPortOpen(), qPrintable(context()));
        if (m_step % 50 == 0) {
            probe();
            if (QTest::currentTestFailed())
                return;
        }
    }
    QVERIFY2(desyncDone && expectedTimeouts == 1, "the spoilt answer never came");

    m_action = QStringLiteral("clean read-back");
    checkCleanReadBack();
    if (QTest::currentTestFailed())
        return;

    QStringList kinds;
    for (auto it = m_dev->kinds.cbegin(); it != m_dev->kinds.cend(); ++it)
        kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    qCInfo(lcRun).noquote() << QStringLiteral("seed %1: %2 steps, %3 exchanges, %4 boxes, %5 ms; answers: %6")
                                .arg(seed)
                                .arg(m_step)
                                .arg(m_dev->requestCount() - start)
                                .arg(m_fx->dialogs.size())
                                .arg(clock.elapsed())
                                .arg(kinds.join(QStringLiteral(", ")));
}

QTEST_MAIN(TestHostileDevice)
#include "tst_hostiledevice.moc"
