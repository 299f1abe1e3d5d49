// test-links: hapanels hasession hasim hacore halink hawidgets
//
// The configuration tab's two controllers without the window: their widgets
// built as the form has them, a device session on a pseudo-terminal, and the
// device model answering on the far end unless a test scripts an answer.

#include "core/calibration.h"
#include "core/config_codec.h"
#include "link/commands.h"
#include "link/frame.h"
#include "link/resulttexts.h"
#include "panels/config_panel.h"
#include "panels/model_panel.h"
#include "session/devicesession.h"
#include "sim/device.h"
#include "tests/support/ptypeer.h"
#include "widgets/comboboxcustom.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace cmd;

namespace {

// Turns spaced hex into bytes, for example "fd 0c" into 0xfd 0x0c; the spaces are removed first.
QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// Byte i is seed + 3i modulo 256, so seed 1 gives 1, 4, 7, … and wraps to 0 at i = 85. Each seed
// gives a different table, which is how the tests tell models apart.
QByteArray tableBytes(int seed)
{
    QByteArray b(calib::kTableSize, '\0');
    for (int i = 0; i < calib::kTableSize; ++i)
        b[i] = char(uchar(seed + 3 * i));
    return b;
}

// A calibration file as a technician writes one: eight values a line,
// signed where the byte is above 127.
QByteArray tableText(const QByteArray &table)
{
    QByteArray out;
    for (int i = 0; i < table.size(); ++i) {
        // qint8 turns bytes above 127 negative, so 0xfd is written as -3.
        out += QByteArray::number(int(qint8(table.at(i))));
        // Indexes 7, 15, … end a line, so 64 values make eight lines, the last with a trailing
        // newline.
        out += (i % 8 == 7) ? "\n" : " ";
    }
    return out;
}

// True only when the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

QStringList itemsOf(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Inclusive at both ends: numbers(1, 32) gives 32 items.
QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

// "0/14:fd 0c 00 80"
QString describe(const PtyPeer::Request &r)
{
    // An empty payload leaves the text ending in a colon, as in "1/03:".
    return QStringLiteral("%1/%2:%3")
        .arg(r.cmd)
        .arg(r.subCmd, 2, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(r.payload.toHex(' ')));
}

// The tab's widgets with the items the form gives them, both controllers,
// and a calibration library of two microphone and two receiver models.
struct Tab
{
    // The parent of every widget below. Declared first, it is destroyed last, after the panels,
    // the session and the library.
    QWidget host;
    QRadioButton *keyMode = new QRadioButton(&host);
    QRadioButton *knobMode = new QRadioButton(&host);
    QComboBox *levels = new QComboBox(&host);
    QComboBox *step = new QComboBox(&host);
    QComboBox *wrap = new QComboBox(&host);
    QLabel *range = new QLabel(&host);
    QComboBox *knobRange = new QComboBox(&host);
    QComboBox *direction = new QComboBox(&host);
    QLineEdit *pickupLD = new QLineEdit(&host);
    QLineEdit *pickupLA = new QLineEdit(&host);
    QLineEdit *pickupRD = new QLineEdit(&host);
    QLineEdit *pickupRA = new QLineEdit(&host);
    QLabel *pickupResult = new QLabel(&host);
    QLineEdit *playbackL = new QLineEdit(&host);
    QLineEdit *playbackR = new QLineEdit(&host);
    QLabel *playbackResult = new QLabel(&host);
    QComboBox *preL = new QComboBox(&host);
    QComboBox *preR = new QComboBox(&host);
    QComboBox *lowCut = new QComboBox(&host);
    QComboBox *count = new QComboBox(&host);
    ComboBoxCustom *mics[2] = {new ComboBoxCustom(&host), new ComboBoxCustom(&host)};
    ComboBoxCustom *receivers[2] = {new ComboBoxCustom(&host), new ComboBoxCustom(&host)};

    // The temporary calibration library, filled by the constructor; the model panel is given its
    // path.
    QTemporaryDir library;
    DeviceSession session;
    std::unique_ptr<ConfigPanel> config;
    std::unique_ptr<ModelPanel> models;

    // The read of one configuration command, with the handler of the panel
    // that shows its answer.
    DeviceRequest readRequest(uchar sub) const
    {
        // The model answer is shown by the model panel, so its request is taken from there; every
        // other read comes from the configuration panel.
        if (sub == cfg::ReadDeviceModel)
            return models->readRequests().first();
        return config->readRequest(sub);
    }

    Tab()
    {
        keyMode->setChecked(true);
        levels->addItems(numbers(1, 32));
        step->addItems(numbers(1, 16));
        wrap->addItems({QStringLiteral("不使能循环"), QStringLiteral("使能循环")});
        knobRange->addItems(numbers(0, 255));
        direction->addItems({QStringLiteral("顺时针"), QStringLiteral("逆时针")});
        const QStringList preGains{"0", "6", "12", "18", "24", "30"};
        preL->addItems(preGains);
        preR->addItems(preGains);
        lowCut->addItems({QStringLiteral("关"), QStringLiteral("开")});
        // Listed from 4 down to 1, so a count's index is not its value: "3" is index 1.
        count->addItems({"4", "3", "2", "1"});

        // Only two folders. The left and right components of a kind share one, as the identical
        // LeftMic and RightMic listings in modelListing show.
        QDir(library.path()).mkpath(QStringLiteral("MicCalibrationValue"));
        QDir(library.path()).mkpath(QStringLiteral("ReceiverCalibrationValue"));
        // Two models per kind, with tables from seeds 1 to 4, so all four tables differ.
        addModel(calib::LeftMic, QStringLiteral("MA-410"), tableBytes(1));
        addModel(calib::LeftMic, QStringLiteral("MB-630"), tableBytes(2));
        addModel(calib::LeftReceiver, QStringLiteral("RA-210"), tableBytes(3));
        addModel(calib::LeftReceiver, QStringLiteral("RB-420"), tableBytes(4));
    }

    // Built once the library holds what the test wants listed at start.
    void build()
    {
        // The panels list the library when they are built. Files a test adds before build() are
        // offered from the start; later ones need a refresh.
        config = std::make_unique<ConfigPanel>(
            &session,
            ConfigPanel::Widgets{keyMode, knobMode, levels, step, wrap, range, knobRange, direction, pickupLD,
                                 pickupLA, pickupRD, pickupRA, pickupResult, playbackL, playbackR,
                                 playbackResult, preL, preR, lowCut, count});
        models = std::make_unique<ModelPanel>(
            &session, ModelPanel::Widgets{mics[0], mics[1], receivers[0], receivers[1]}, library.path());
        ModelPanel *m = models.get();
        // The configuration panel gets the model panel's requests through these two functions, and
        // its read-all and write-all carry the model frames this way. The lambdas hold a raw
        // pointer to the panel `models` owns.
        config->setModelPart({[m] { return m->readRequests(); },
                              [m](QString *error) { return m->writeRequests(error); }});
    }

    QString folder(calib::Component c) const
    {
        return library.filePath(calib::folderName(c));
    }
    bool addModel(calib::Component c, const QString &model, const QByteArray &table)
    {
        // Writes the table as a text file named after the model, in the folder of the component's
        // kind.
        return writeFile(folder(c) + QLatin1Char('/') + model + QStringLiteral(".txt"), tableText(table));
    }
    ComboBoxCustom *box(calib::Component c) const
    {
        return models->box(c);
    }

    // Valid gains. Pickup -3, 12, 0, -128 go out as fd 0c 00 80, and playback 5, -7 as 05 f9, the
    // bytes writeAllOrder expects.
    void fillGains()
    {
        pickupLD->setText("-3");
        pickupLA->setText("12");
        pickupRD->setText("0");
        pickupRA->setText("-128");
        playbackL->setText("5");
        playbackR->setText("-7");
    }
};

} // namespace

// Tests both controllers on Tab's widgets. Each test gets a fresh device model, peer and tab;
// run() drives an operation and collects the frames the device saw, and answerWith scripts single
// answers.
class TestConfigPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillResultTexts(); }
    void init();
    void cleanup();

    void volumeWrite_data();
    void volumeWrite();
    void display_data();
    void display();
    void shortAnswerRefusedWhole_data();
    void shortAnswerRefusedWhole();
    void gainFieldsAcceptOnlyGains();
    void resultLabelsClearedByAnyField();

    void readAllOrder();
    void readAllWithoutPort();
    void writeAllOrder();
    void writeAllRefusals_data();
    void writeAllRefusals();
    void writeAllStopsAtRefusal();

    void modelListing();
    void refreshKeepsModelByName();
    void refreshFallsBackToPositionWhenModelGone();
    void pressRefreshes();
    void deviceModelsSelectedOrCleared();
    void mismatchMessagesOutlastTheOperation();
    void shortModelAnswerRefused();
    void valuesRoundTripThroughTheTab();

private:
    // Opens the session on the peer's terminal at 256000 baud; true once portOpened has been seen.
    bool open();
    // Runs `action` and waits until the device has seen `frames` requests
    // and the operation has ended (success or the first refusal).
    QStringList run(const std::function<void()> &action, int frames);
    // A scripted answer for one subcommand of group 0 (result 0 and `data`).
    void answerWith(uchar sub, const QByteArray &data, uchar result = 0);

    std::unique_ptr<Tab> m_tab;
    std::unique_ptr<VirtualHearingAid> m_device;
    std::unique_ptr<PtyPeer> m_peer;
    QHash<int, QByteArray> m_script; // (cmd << 8 | sub) -> raw answer payload
    // Every errorShown text since init or the last run().
    QStringList m_errors;
    QStringList m_information;
    // Counts operationFinished signals; run() compares against the value it had before the action.
    int m_finished = 0;
};

void TestConfigPanel::init()
{
    // Fresh state for each test: scripts, recorded messages, device model, peer and tab are all
    // rebuilt here.
    m_script.clear();
    m_errors.clear();
    m_information.clear();
    m_finished = 0;
    m_device = std::make_unique<VirtualHearingAid>(VirtualHearingAid::Options{});
    m_peer = std::make_unique<PtyPeer>();
    QVERIFY(m_peer->isValid());
    // Answers every request with the scripted payload for its command and subcommand if there is
    // one, else with the device model's. The answer carries the sequence number one past the
    // request's.
    m_peer->setResponder([this](const PtyPeer::Request &r) {
        const auto it = m_script.constFind(r.cmd << 8 | r.subCmd);
        const QByteArray payload =
            it != m_script.constEnd() ? *it : m_device->handle(r.cmd, r.subCmd, r.payload);
        return frame::build(r.cmd, r.subCmd, quint16(r.seq + 1), payload);
    });
    // The panels are not built yet; each test calls build() once the library holds what it wants
    // listed.
    m_tab = std::make_unique<Tab>();
    QVERIFY(m_tab->library.isValid());
    connect(&m_tab->session, &DeviceSession::errorShown, this, [this](const QString &t) { m_errors << t; });
    connect(&m_tab->session, &DeviceSession::informationShown, this,
            [this](const QString &t) { m_information << t; });
    connect(&m_tab->session, &DeviceSession::operationFinished, this, [this] { ++m_finished; });
}

void TestConfigPanel::cleanup()
{
    // The tab goes first, so the session is torn down while the peer it talks to still exists. The
    // peer goes before the device because its responder calls m_device.
    m_tab.reset();
    m_peer.reset();
    m_device.reset();
}

bool TestConfigPanel::open()
{
    QSignalSpy opened(&m_tab->session, &DeviceSession::portOpened);
    m_tab->session.openPort(m_peer->slavePath(), 256000);
    // wait() misses a signal emitted before it is called, so a count of one after the wait also
    // counts as opened.
    return opened.wait(5000) || opened.count() == 1;
}

QStringList TestConfigPanel::run(const std::function<void()> &action, int frames)
{
    m_peer->clearRequests();
    m_errors.clear();
    const int finished = m_finished;
    action();
    // Waits up to five seconds for at least `frames` requests and then either a new finish or any
    // error, so a refusal ends the wait just as a success does.
    const bool done = QTest::qWaitFor(
        [&] { return m_peer->requests().size() >= frames && (m_finished > finished || !m_errors.isEmpty()); },
        5000);
    QStringList out;
    for (const PtyPeer::Request &r : m_peer->requests())
        out << describe(r);
    // A marker line makes a timeout visible in the compared list.
    if (!done)
        out << QStringLiteral("(operation did not end)");
    return out;
}

void TestConfigPanel::answerWith(uchar sub, const QByteArray &data, uchar result)
{
    // The answer payload is the result byte followed by `data`; result 0 is the default.
    m_script.insert(Config << 8 | sub, QByteArray(1, char(result)) + data);
}

// ---- volume, gains, the display -------------------------------------------------

void TestConfigPanel::volumeWrite_data()
{
    QTest::addColumn<bool>("keys");
    QTest::addColumn<QString>("levels");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("wrap");
    QTest::addColumn<QString>("knobRange");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("frames");

    // Keys mode sends the operation byte 01, then 32 = 0x20 levels, step 16 = 0x10 and wrap 01,
    // padded to eight bytes, then the group-1 frame with no payload. The knob range of 7 is not
    // sent.
    QTest::newRow("keys, 32 levels, step 16, wrap-around")
        << true << "32" << "16" << 1 << "7" << 0
        << QStringList{"0/00:01", "0/02:20 10 01 00 00 00 00 00", "1/03:"};
    // The knob range 255 and direction 1 appear nowhere, because keys mode sends no knob frame.
    QTest::newRow("keys, 1 level, step 1, no wrap")
        << true << "1" << "1" << 0 << "255" << 1
        << QStringList{"0/00:01", "0/02:01 01 00 00 00 00 00 00", "1/03:"};
    // Knob mode sends 00, then 200 = 0xc8 with direction 01. The key settings 8 and 2 are not
    // sent.
    QTest::newRow("knob, range 200, counter-clockwise")
        << false << "8" << "2" << 1 << "200" << 1
        << QStringList{"0/00:00", "0/04:c8 01 00 00 00 00 00 00", "1/03:"};
    // Range 0 is an item of the box and goes out as 00.
    QTest::newRow("knob, range 0, clockwise")
        << false << "8" << "2" << 1 << "0" << 0
        << QStringList{"0/00:00", "0/04:00 00 00 00 00 00 00 00", "1/03:"};
}

void TestConfigPanel::volumeWrite()
{
    QFETCH(bool, keys);
    QFETCH(QString, levels);
    QFETCH(QString, step);
    QFETCH(int, wrap);
    QFETCH(QString, knobRange);
    QFETCH(int, direction);
    QFETCH(QStringList, frames);

    m_tab->build();
    QVERIFY(open());
    (keys ? m_tab->keyMode : m_tab->knobMode)->setChecked(true);
    m_tab->levels->setCurrentText(levels);
    m_tab->step->setCurrentText(step);
    m_tab->wrap->setCurrentIndex(wrap);
    m_tab->knobRange->setCurrentText(knobRange);
    m_tab->direction->setCurrentIndex(direction);

    QCOMPARE(run([this] { m_tab->config->writeVolume(); }, frames.size()), frames);
    QVERIFY(m_errors.isEmpty());
}

void TestConfigPanel::display_data()
{
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("data");
    // "widget=value" pairs: text of a combo box or line edit, "#index" for a
    // combo's index, "checked" for a radio button.
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("kind 1: knob") << int(cfg::ReadVolumeOperation) << hex("00") << QStringList{"knob=checked"};
    QTest::newRow("kind 1: keys (any non-zero byte)")
        << int(cfg::ReadVolumeOperation) << hex("02") << QStringList{"keys=checked"};
    // 8 levels of step 2 show the range [-14,0], that is -(8 - 1) × 2 up to 0.
    QTest::newRow("kind 2: 8 levels, step 2, wrap")
        << int(cfg::ReadVolumeKey) << hex("08 02 01")
        << QStringList{"levels=8", "step=2", "wrap=#1", "range=[-14,0]"};
    // A single level gives [0,0] even with step 16.
    QTest::newRow("kind 2: 1 level whatever the step")
        << int(cfg::ReadVolumeKey) << hex("01 10 00")
        << QStringList{"levels=1", "step=16", "wrap=#0", "range=[0,0]"};
    // 0x21 = 33 levels, 0x11 = 17 as step and wrap 2 have no item, so the boxes stay on their
    // first items and the range follows them: one level, [0,0].
    QTest::newRow("kind 2: numbers without an item leave the boxes")
        << int(cfg::ReadVolumeKey) << hex("21 11 02")
        << QStringList{"levels=1", "step=1", "wrap=#0", "range=[0,0]"};
    QTest::newRow("kind 3: 200, counter-clockwise")
        << int(cfg::ReadKnob) << hex("c8 01") << QStringList{"knobRange=200", "direction=#1"};
    // Each byte is signed: fd = -3, 0c = 12, 00 = 0, 80 = -128.
    QTest::newRow("kind 4: signed gains")
        << int(cfg::ReadPickup) << hex("fd 0c 00 80")
        << QStringList{"pickupLD=-3", "pickupLA=12", "pickupRD=0", "pickupRA=-128"};
    // f6 = -10 and 7f = 127.
    QTest::newRow("kind 5: signed gains")
        << int(cfg::ReadPlayback) << hex("f6 7f") << QStringList{"playbackL=-10", "playbackR=127"};
    QTest::newRow("kind 7: three sets") << int(cfg::ReadParamSetCount) << hex("03") << QStringList{"count=3"};
    // 0x12 = 18 and 00 = 0 select pre-gain items by their text; the third byte, 5, selects the
    // second low-cut item.
    QTest::newRow("kind 8: 18 dB, 0 dB, low cut on (byte 5)")
        << int(cfg::ReadAudioCompensation) << hex("12 00 05")
        << QStringList{"preL=18", "preR=0", "lowCut=#1"};
    QTest::newRow("kind 8: 30 dB, 6 dB, low cut off")
        << int(cfg::ReadAudioCompensation) << hex("1e 06 00")
        << QStringList{"preL=30", "preR=6", "lowCut=#0"};
    // 0x07 = 7 is not among 0, 6, …, 30, so the left box keeps its first item "0"; 0x0c = 12
    // selects its item on the right.
    QTest::newRow("kind 8: a pre-gain without an item stays")
        << int(cfg::ReadAudioCompensation) << hex("07 0c 01")
        << QStringList{"preL=0", "preR=12", "lowCut=#1"};
}

void TestConfigPanel::display()
{
    QFETCH(int, sub);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, shown);

    m_tab->build();
    QVERIFY(open());
    // The radio button the answer should check starts unchecked.
    const bool startWithKeys = sub != cfg::ReadVolumeOperation || data.at(0) == 0;
    (startWithKeys ? m_tab->keyMode : m_tab->knobMode)->setChecked(true);
    answerWith(uchar(sub), data);
    // Submitted straight to the session, so only this one read is sent and the panel that owns it
    // shows the answer.
    const QStringList frames = run([&] { m_tab->session.submit({m_tab->readRequest(uchar(sub))}); }, 1);
    QCOMPARE(frames.size(), 1);
    // A display answer must raise neither an error nor an information box.
    QVERIFY2(m_errors.isEmpty() && m_information.isEmpty(), qPrintable(m_errors.join(',') + m_information.join(',')));

    Tab &t = *m_tab;
    const QHash<QString, QWidget *> widgets{
        {"keys", t.keyMode},     {"knob", t.knobMode},     {"levels", t.levels},       {"step", t.step},
        {"wrap", t.wrap},        {"range", t.range},       {"knobRange", t.knobRange}, {"direction", t.direction},
        {"pickupLD", t.pickupLD}, {"pickupLA", t.pickupLA}, {"pickupRD", t.pickupRD},   {"pickupRA", t.pickupRA},
        {"playbackL", t.playbackL}, {"playbackR", t.playbackR}, {"preL", t.preL},       {"preR", t.preR},
        {"lowCut", t.lowCut},    {"count", t.count}};
    // Each expected pair is rebuilt as name=actual, so a failure names the widget that differs.
    for (const QString &pair : shown) {
        const QString name = pair.section('=', 0, 0), want = pair.section('=', 1);
        QWidget *w = widgets.value(name);
        QVERIFY2(w, qPrintable(name));
        QString got;
        if (auto *b = qobject_cast<QComboBox *>(w))
            got = want.startsWith('#') ? QStringLiteral("#%1").arg(b->currentIndex()) : b->currentText();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            got = e->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            got = l->text();
        else if (auto *r = qobject_cast<QRadioButton *>(w))
            got = r->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
        QCOMPARE(name + '=' + got, pair);
    }

    // What the other panels follow: the count the device holds, and whether
    // its volume is operated by keys.
    if (sub == cfg::ReadParamSetCount)
        QCOMPARE(t.session.device()->paramSetCount(), 3);
    if (sub == cfg::ReadVolumeOperation)
        QCOMPARE(t.session.device()->volumeByKeys(), data.at(0) != 0);
}

void TestConfigPanel::shortAnswerRefusedWhole_data()
{
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("refusal");
    // The refusal text names the command, the bytes it needs and the bytes it received.
    const auto cut = [](const char *name, int need, int got) {
        return QStringLiteral("应答长度不足：%1 需要 %2 字节，收到 %3 字节").arg(QLatin1String(name)).arg(need).arg(got);
    };
    QTest::newRow("kind 1 empty") << int(cfg::ReadVolumeOperation) << QByteArray()
                                  << cut("read volume operation", 1, 0);
    QTest::newRow("kind 2, two of three") << int(cfg::ReadVolumeKey) << hex("08 02")
                                          << cut("read volume-key settings", 3, 2);
    QTest::newRow("kind 3, one of two") << int(cfg::ReadKnob) << hex("c8") << cut("read knob settings", 2, 1);
    QTest::newRow("kind 4, three of four") << int(cfg::ReadPickup) << hex("fd 0c 00")
                                           << cut("read pickup gains", 4, 3);
    QTest::newRow("kind 5, one of two") << int(cfg::ReadPlayback) << hex("f6") << cut("read playback gains", 2, 1);
    QTest::newRow("kind 7 empty") << int(cfg::ReadParamSetCount) << QByteArray()
                                  << cut("read parameter-set count", 1, 0);
    QTest::newRow("kind 8, two of three") << int(cfg::ReadAudioCompensation) << hex("12 00")
                                          << cut("read audio compensation", 3, 2);
}

void TestConfigPanel::shortAnswerRefusedWhole()
{
    QFETCH(int, sub);
    QFETCH(QByteArray, data);
    QFETCH(QString, refusal);

    m_tab->build();
    QVERIFY(open());
    // Valid input and knob mode on the tab, so the snapshot is complete and the tab's mode differs
    // from the device's volumeByKeys, which starts true.
    m_tab->fillGains();
    m_tab->knobMode->setChecked(true);
    // A snapshot of everything the tab would write; any partly applied answer would change it.
    const cfg::Values before = *m_tab->config->valuesFromPanel();
    const QString range = m_tab->range->text();

    answerWith(uchar(sub), data);
    run([&] { m_tab->session.submit({m_tab->readRequest(uchar(sub))}); }, 1);
    // Refused whole by the session, in red at once and again at the end.
    QTRY_COMPARE(m_errors, (QStringList{refusal, refusal}));
    QVERIFY(m_information.isEmpty());
    QVERIFY(*m_tab->config->valuesFromPanel() == before);
    QCOMPARE(m_tab->range->text(), range);
    // The device state the other panels share keeps its start values: count 0 and volume by keys.
    QCOMPARE(m_tab->session.device()->paramSetCount(), 0);
    QVERIFY(m_tab->session.device()->volumeByKeys());
}

void TestConfigPanel::gainFieldsAcceptOnlyGains()
{
    m_tab->build();
    struct Case
    {
        const char *typed;
        const char *kept;
    };
    // Typed key by key: what the validator lets through.
    const Case cases[] = {{"-128", "-128"}, {"127", "127"}, {"128", "12"}, {"-129", "-12"},
                          {"007", "0"},     {"+5", "5"},    {"1a2", "12"}, {"-0", "-"}};
    // The same cases for a pickup field of each side and a playback field. A key that would leave
    // -128 to 127 or follow a leading zero is dropped, so "128" keeps "12", "-129" keeps "-12",
    // "007" keeps "0" and "-0" keeps "-". A plus sign or a letter never enters.
    for (QLineEdit *e : {m_tab->pickupLD, m_tab->pickupRA, m_tab->playbackR}) {
        for (const Case &c : cases) {
            e->clear();
            // Typed key by key, so the validator judges every intermediate text, not just the
            // final one.
            QTest::keyClicks(e, QString::fromLatin1(c.typed));
            QCOMPARE(e->text(), QString::fromLatin1(c.kept));
        }
    }
    // "-" alone is on its way to a number, but no gain: the write refuses it.
    m_tab->fillGains();
    m_tab->pickupRA->setText("-");
    QVERIFY(!m_tab->config->pickupFromPanel());
}

void TestConfigPanel::resultLabelsClearedByAnyField()
{
    m_tab->build();
    for (QLineEdit *e : {m_tab->pickupLD, m_tab->pickupLA, m_tab->pickupRD, m_tab->pickupRA}) {
        m_tab->pickupResult->setText("x");
        m_tab->playbackResult->setText("y");
        // The left digital field reaches the panel through the window's slot.
        if (e == m_tab->pickupLD)
            m_tab->config->pickupEdited();
        else
            e->setText("1");
        // Any pickup edit clears only the pickup result; the playback label keeps "y".
        QVERIFY(m_tab->pickupResult->text().isEmpty());
        QCOMPARE(m_tab->playbackResult->text(), QStringLiteral("y"));
    }
    m_tab->playbackResult->setText("y");
    // A playback edit clears the playback result.
    m_tab->playbackR->setText("3");
    QVERIFY(m_tab->playbackResult->text().isEmpty());
}

// ---- read all, write all -------------------------------------------------------

void TestConfigPanel::readAllOrder()
{
    m_tab->build();
    QVERIFY(open());
    // Before any read-all the session reports the configuration as unsupported; a complete
    // read-all clears that report.
    QVERIFY(m_tab->session.reportCfgAllUnsupported());
    // The eight reads in order, each with an empty payload.
    const QStringList want{"0/01:", "0/03:", "0/05:", "0/15:", "0/17:", "0/21:", "0/23:", "0/25:"};
    // readAll returns 0 once the reads are submitted. A QCOMPARE inside the lambda returns only
    // from the lambda.
    QCOMPARE(run([this] { QCOMPARE(m_tab->config->readAll(), 0); }, want.size()), want);
    QVERIFY(!m_tab->session.reportCfgAllUnsupported());
    QVERIFY(m_errors.isEmpty());
    // The factory device's values are on the tab now.
    QCOMPARE(m_tab->levels->currentText(), QStringLiteral("8"));
    // The factory device's 8 levels with step 2 give [-14,0].
    QCOMPARE(m_tab->range->text(), QStringLiteral("[-14,0]"));
    QCOMPARE(m_tab->pickupLA->text(), QStringLiteral("12"));
    // The count read back is also stored in the session's device, where other panels read it.
    QCOMPARE(m_tab->session.device()->paramSetCount(), 4);
}

void TestConfigPanel::readAllWithoutPort()
{
    m_tab->build();
    // Without a port: -1, a prompt to connect, nothing sent, and the unsupported report untouched.
    QCOMPARE(m_tab->config->readAll(), -1);
    QCOMPARE(m_information, QStringList{QStringLiteral("请先连接助听器")});
    QVERIFY(m_tab->session.reportCfgAllUnsupported());
    QVERIFY(m_peer->requests().isEmpty());
}

void TestConfigPanel::writeAllOrder()
{
    m_tab->build();
    QVERIFY(open());
    Tab &t = *m_tab;
    t.fillGains();
    t.levels->setCurrentText("32");
    t.step->setCurrentText("16");
    t.wrap->setCurrentIndex(1);
    // The two microphones get the library's models in reverse order, so a record taken by position
    // instead of by box would differ.
    t.box(calib::LeftMic)->setCurrentText("MB-630");
    t.box(calib::RightMic)->setCurrentText("MA-410");
    t.box(calib::LeftReceiver)->setCurrentText("RA-210");
    t.box(calib::RightReceiver)->setCurrentText("RB-420");
    t.count->setCurrentText("2");
    t.preL->setCurrentText("18");
    t.preR->setCurrentText("6");
    t.lowCut->setCurrentIndex(1);

    // Nine frames: volume operation, key settings, the group-1 frame, pickup, playback, the model
    // block, count, a read, and audio compensation.
    const QStringList frames = run([this] { m_tab->config->writeAll(); }, 9);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(',')));
    QCOMPARE(frames.size(), 9);
    // Pickup -3, 12, 0, -128 as fd 0c 00 80; playback 5, -7 as 05 f9.
    QCOMPARE(frames.mid(0, 5), (QStringList{"0/00:01", "0/02:20 10 01 00 00 00 00 00", "1/03:",
                                            "0/14:fd 0c 00 80", "0/16:05 f9"}));
    // Audio compensation 0x12 = 18, 06 = 6, low cut 01, padded to sixteen bytes.
    QCOMPARE(frames.mid(6), (QStringList{"0/22:02", "0/23:",
                                         "0/24:12 06 01 00 00 00 00 00 00 00 00 00 00 00 00 00"}));
    // A complete write-all also clears the unsupported report.
    QVERIFY(!t.session.reportCfgAllUnsupported());

    // The sixth frame is the model block, checked on its own because of its size.
    const PtyPeer::Request models = m_peer->requests().at(5);
    QCOMPARE(int(models.subCmd), int(cfg::WriteDeviceModel));
    QCOMPARE(models.payload.size(), calib::kModelBlockSize);
    const auto records = calib::decodeModelBlock(models.payload);
    QVERIFY(records);
    const calib::Records want{calib::Record{"MB-630", tableBytes(2)}, calib::Record{"MA-410", tableBytes(1)},
                              calib::Record{"RA-210", tableBytes(3)}, calib::Record{"RB-420", tableBytes(4)}};
    for (const calib::Component c : calib::kComponents)
        QVERIFY2((*records)[c] == want[c], qPrintable(QString::number(c)));
    // The first record's name is MB-630, padded with zeros to sixteen bytes.
    QCOMPARE(models.payload.mid(0, 16), QByteArray("MB-630").append(QByteArray(10, '\0')));
}

void TestConfigPanel::writeAllRefusals_data()
{
    // `setup` is a comma list of steps. "field=text" sets a gain field; the other words change the
    // library or a model box; "closed" skips opening the port.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("error");       // red status text
    QTest::addColumn<QString>("information"); // "提示" box

    const QString pickup = QStringLiteral("请输入正确的拾音参数");
    const QString playback = QStringLiteral("请输入正确的放音参数");
    QTest::newRow("a pickup field empty") << "pickupRA=" << pickup << "";
    QTest::newRow("a pickup field only a sign") << "pickupLD=-" << pickup << "";
    // With both kinds empty, only the pickup message appears, because pickup is checked first.
    QTest::newRow("both kinds empty: pickup first") << "pickupLA=,playbackL=" << pickup << "";
    QTest::newRow("one playback field empty") << "playbackR=" << playback << "";
    QTest::newRow("a model box empty") << "noRightReceiver" << QStringLiteral("器件型号不得为空") << "";
    // Gain input is checked before the models.
    QTest::newRow("gains before models") << "noRightReceiver,playbackL=" << playback << "";
    QTest::newRow("calibration file of 63 values")
        << "shortTable" << QStringLiteral("校准文件MicCalibrationValue/MB-630.txt到第8行只有63个校准值，应为64个") << "";
    QTest::newRow("calibration value 300")
        << "valueTooBig" << QStringLiteral("校准文件ReceiverCalibrationValue/RB-420.txt第1行：300超出-128～255") << "";
    // The file is removed after the listing, so the model is still offered but its table is gone.
    QTest::newRow("calibration file deleted since the listing")
        << "tableGone" << QStringLiteral("校准文件ReceiverCalibrationValue/RB-420.txt不存在") << "";
    // Valid input with the port closed ends in the information box, not in the red status.
    QTest::newRow("port closed, input fine") << "closed" << "" << QStringLiteral("请先连接助听器");
    // Input is checked before the port.
    QTest::newRow("port closed, input missing: input first") << "closed,playbackR=" << playback << "";
}

void TestConfigPanel::writeAllRefusals()
{
    QFETCH(QString, setup);
    QFETCH(QString, error);
    QFETCH(QString, information);

    Tab &t = *m_tab;
    t.build();
    const QStringList steps = setup.split(',');
    if (!steps.contains("closed"))
        QVERIFY(open());
    t.fillGains();
    // These two selections make the files changed below the ones the write reads.
    t.box(calib::LeftMic)->setCurrentText("MB-630");
    t.box(calib::RightReceiver)->setCurrentText("RB-420");
    const QHash<QString, QLineEdit *> fields{{"pickupLD", t.pickupLD}, {"pickupLA", t.pickupLA},
                                             {"pickupRA", t.pickupRA}, {"playbackL", t.playbackL},
                                             {"playbackR", t.playbackR}};
    const QString micFile = t.folder(calib::LeftMic) + "/MB-630.txt";
    const QString receiverFile = t.folder(calib::RightReceiver) + "/RB-420.txt";
    for (const QString &s : steps) {
        if (s.contains('='))
            fields.value(s.section('=', 0, 0))->setText(s.section('=', 1));
        else if (s == "noRightReceiver")
            t.box(calib::RightReceiver)->setCurrentIndex(-1);
        else if (s == "shortTable")
            QVERIFY(writeFile(micFile, tableText(tableBytes(2).left(63))));
        else if (s == "valueTooBig")
            QVERIFY(writeFile(receiverFile, "300 " + tableText(tableBytes(4).mid(1))));
        else if (s == "tableGone")
            QVERIFY(QFile::remove(receiverFile));
    }

    m_tab->config->writeAll();
    // Errors appear at once, so they are compared without waiting.
    QCOMPARE(m_errors, error.isEmpty() ? QStringList() : QStringList{error});
    // The information box may come later, hence the retry.
    QTRY_COMPARE(m_information, information.isEmpty() ? QStringList() : QStringList{information});
    // Nothing sent, and the unsupported audio compensation is still reported.
    QTest::qWait(0);
    QVERIFY(m_peer->requests().isEmpty());
    QVERIFY(t.session.reportCfgAllUnsupported());
}

void TestConfigPanel::writeAllStopsAtRefusal()
{
    m_tab->build();
    QVERIFY(open());
    m_tab->fillGains();
    // The device refuses the playback write with OutOfRange.
    m_script.insert(Config << 8 | cfg::WritePlayback, QByteArray(1, char(result::OutOfRange)));
    const QStringList frames = run([this] { m_tab->config->writeAll(); }, 5);
    QCOMPARE(frames.size(), 5);
    // The fifth frame, the playback write, is the refused one.
    QCOMPARE(frames.last().left(5), QStringLiteral("0/16:"));
    // The result code 06 is shown together with its text.
    QCOMPARE(m_errors, QStringList{QStringLiteral("返回码：06 参数超出范围")});
    // Nothing after the refused frame goes out.
    QTest::qWait(200);
    QCOMPARE(m_peer->requests().size(), 5);
}

// ---- component models ----------------------------------------------------------

void TestConfigPanel::modelListing()
{
    Tab &t = *m_tab;
    const QString mic = t.folder(calib::LeftMic);
    // Both microphone models are removed, so only the files written below are listed.
    for (const char *f : {"MA-410.txt", "MB-630.txt"})
        QVERIFY(QFile::remove(mic + '/' + f));
    // Only .txt files are listed, each by its name before the first dot, sorted without regard to
    // case: a1, B2, M1. notes.md is left out.
    for (const char *f : {"B2.txt", "a1.txt", "notes.md", "M1.rev.txt"})
        QVERIFY(writeFile(mic + '/' + f, tableText(tableBytes(9))));
    t.build();
    const QStringList want{"a1", "B2", "M1"};
    QCOMPARE(itemsOf(t.box(calib::LeftMic)), want);
    // The right microphone box lists the same folder.
    QCOMPARE(itemsOf(t.box(calib::RightMic)), want);
    QCOMPARE(itemsOf(t.box(calib::LeftReceiver)), (QStringList{"RA-210", "RB-420"}));
    // All four start on their first model.
    for (const calib::Component c : calib::kComponents)
        QCOMPARE(t.box(c)->currentIndex(), 0);
    QCOMPARE(t.box(calib::RightMic)->sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QCOMPARE(t.box(calib::RightMic)->minimumContentsLength(), 5);

    // M1 is offered from M1.rev.txt, but its table is looked up in M1.txt.
    t.box(calib::LeftMic)->setCurrentText("M1");
    // The block looks tables up as model name plus .txt, so M1 without M1.txt fails.
    calib::Block b = t.models->modelBlockFromPanel();
    QCOMPARE(b.error, QStringLiteral("校准文件MicCalibrationValue/M1.txt不存在"));
    QVERIFY(writeFile(mic + "/M1.txt", tableText(tableBytes(5))));
    b = t.models->modelBlockFromPanel();
    QVERIFY2(b.ok(), qPrintable(b.error));
    // The first record is the left microphone's: its table follows kModelNameSize bytes of name.
    QCOMPARE(b.bytes.mid(calib::kModelNameSize, calib::kTableSize), tableBytes(5));
}

void TestConfigPanel::refreshKeepsModelByName()
{
    Tab &t = *m_tab;
    // Three left microphone models before build(), with MC-700 last.
    t.addModel(calib::LeftMic, "MC-700", tableBytes(7));
    t.build();
    ComboBoxCustom *box = t.box(calib::LeftMic);
    QCOMPARE(itemsOf(box), (QStringList{"MA-410", "MB-630", "MC-700"}));
    box->setCurrentIndex(2);

    // A new file sorting first would have moved index 2 onto MB-630.
    QVERIFY(t.addModel(calib::LeftMic, "AA-100", tableBytes(8)));
    t.models->refresh(calib::LeftMic);
    QCOMPARE(itemsOf(box), (QStringList{"AA-100", "MA-410", "MB-630", "MC-700"}));
    // The selection follows the name MC-700 to its new index, 3.
    QCOMPARE(box->currentText(), QStringLiteral("MC-700"));
    // models() reads the folder afresh, so it matches the refreshed box.
    QCOMPARE(t.models->models(calib::RightMic), itemsOf(box));
    // The other box of the kind keeps its items until it is pressed itself.
    QCOMPARE(itemsOf(t.box(calib::RightMic)), (QStringList{"MA-410", "MB-630", "MC-700"}));

    const calib::Block b = t.models->modelBlockFromPanel();
    QVERIFY2(b.ok(), qPrintable(b.error));
    // The name and the seed-7 table of MC-700.
    QCOMPARE(b.bytes.mid(0, 6), QByteArray("MC-700"));
    QCOMPARE(b.bytes.mid(calib::kModelNameSize, calib::kTableSize), tableBytes(7));
}

void TestConfigPanel::refreshFallsBackToPositionWhenModelGone()
{
    Tab &t = *m_tab;
    t.addModel(calib::LeftReceiver, "RC-500", tableBytes(6));
    t.build();
    ComboBoxCustom *box = t.box(calib::RightReceiver);
    // RB-420 is index 1 of RA-210, RB-420, RC-500.
    box->setCurrentText("RB-420");
    QCOMPARE(box->currentIndex(), 1);

    QVERIFY(QFile::remove(t.folder(calib::RightReceiver) + "/RB-420.txt"));
    // The name is gone, so index 1 is kept and now holds RC-500.
    t.models->refresh(calib::RightReceiver);
    QCOMPARE(itemsOf(box), (QStringList{"RA-210", "RC-500"}));
    QCOMPARE(box->currentText(), QStringLiteral("RC-500"));

    // Past the end: no selection, and the write says so.
    QVERIFY(QFile::remove(t.folder(calib::RightReceiver) + "/RC-500.txt"));
    // One item is left and index 1 is past it, so nothing is selected.
    t.models->refresh(calib::RightReceiver);
    QCOMPARE(box->currentIndex(), -1);
    // An empty selection gives the model error.
    QCOMPARE(t.models->modelBlockFromPanel().error, QStringLiteral("器件型号不得为空"));

    // The whole folder gone: nothing to offer.
    QVERIFY(QDir(t.folder(calib::RightReceiver)).removeRecursively());
    // Refreshing the left receiver box lists the shared folder, now missing, so the box has no
    // items.
    t.models->refresh(calib::LeftReceiver);
    QCOMPARE(t.box(calib::LeftReceiver)->count(), 0);
    QVERIFY(t.models->hasEmptySelection());
}

void TestConfigPanel::pressRefreshes()
{
    Tab &t = *m_tab;
    t.build();
    // Shown and exposed so that mouse events reach the box.
    t.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.host));
    ComboBoxCustom *box = t.box(calib::RightMic);
    QVERIFY(t.addModel(calib::RightMic, "MZ-999", tableBytes(11)));
    // A right click does not refresh, so the box still has two items.
    QTest::mouseClick(box, Qt::RightButton);
    QCOMPARE(box->count(), 2);
    // A left press refreshes the pressed box and opens its popup, which is closed again below.
    QTest::mousePress(box, Qt::LeftButton);
    QTest::mouseRelease(box, Qt::LeftButton);
    box->hidePopup();
    QCOMPARE(itemsOf(box), (QStringList{"MA-410", "MB-630", "MZ-999"}));
    // Only the pressed box was refilled.
    QCOMPARE(t.box(calib::LeftMic)->count(), 2);
}

void TestConfigPanel::deviceModelsSelectedOrCleared()
{
    Tab &t = *m_tab;
    t.build();
    QVERIFY(open());
    // Every box starts on index 1, so a selection made by the answer shows.
    for (const calib::Component c : calib::kComponents)
        t.box(c)->setCurrentIndex(1);
    QVERIFY(QFile::exists(t.folder(calib::LeftMic) + "/MA-410.txt"));
    // Names the library does not list, one of them a path to a real file:
    // none is looked up, none compared, no message.
    QByteArray block;
    // Were they looked up, their tables would differ from the files.
    const QByteArray names[] = {"MA-410", "./MB-630", "ra-210", "RB-420"};
    // Seed 99 tables for the two unlisted names.
    const QByteArray tables[] = {tableBytes(1), tableBytes(99), tableBytes(99), tableBytes(4)};
    for (int c = 0; c < 4; ++c)
        block += names[c].leftJustified(16, '\0') + tables[c];
    answerWith(cfg::ReadDeviceModel, block + "trailing bytes are ignored");
    run([this] { m_tab->models->read(); }, 1);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(',')));
    // MA-410 is listed and its table matches, so the box moves to it from MB-630.
    QCOMPARE(t.box(calib::LeftMic)->currentText(), QStringLiteral("MA-410"));
    // "./MB-630" and "ra-210" match no listed name exactly, so these two boxes are cleared.
    QCOMPARE(t.box(calib::RightMic)->currentIndex(), -1);
    QCOMPARE(t.box(calib::LeftReceiver)->currentIndex(), -1);
    QCOMPARE(t.box(calib::RightReceiver)->currentText(), QStringLiteral("RB-420"));
}

void TestConfigPanel::mismatchMessagesOutlastTheOperation()
{
    Tab &t = *m_tab;
    t.build();
    QVERIFY(open());
    QByteArray leftMic = tableBytes(1), rightReceiver = tableBytes(4);
    // Byte 17 of the left microphone table and byte 63, the last, of the right receiver table now
    // differ from the library.
    leftMic[17] = char(leftMic.at(17) ^ 0x01);
    rightReceiver[63] = char(rightReceiver.at(63) + 1);
    QByteArray block;
    const QByteArray names[] = {"MA-410", "MB-630", "RA-210", "RB-420"};
    const QByteArray tables[] = {leftMic, tableBytes(2), tableBytes(3), rightReceiver};
    for (int c = 0; c < 4; ++c)
        block += names[c].leftJustified(16, '\0') + tables[c];
    answerWith(cfg::ReadDeviceModel, block);

    // Read all: the answer comes third from last; the success of the rest
    // must not hide what the check found.
    QStringList shown;
    connect(&t.session, &DeviceSession::errorShown, this, [&shown](const QString &s) { shown << s; });
    // The last message comes again in place of the success.
    QSignalSpy success(&t.session, &DeviceSession::operationFinished);
    QCOMPARE(t.config->readAll(), 0);
    QTRY_COMPARE(shown.size(), 3);
    // One message per mismatching component, in component order; the last one is repeated at the
    // end, in place of the success.
    QCOMPARE(shown, (QStringList{"左麦克风校验值有误!", "右受话器校验值有误!", "右受话器校验值有误!"}));
    QCOMPARE(success.count(), 0);
    for (const calib::Component c : calib::kComponents)
        QCOMPARE(t.box(c)->currentText(), QString::fromLatin1(names[c]));

    // An operation refused after the check ends with the refusal ...
    shown.clear();
    // The parameter-set count read is refused, while the scripted model answer still mismatches.
    answerWith(cfg::ReadParamSetCount, QByteArray(), result::OutOfRange);
    QCOMPARE(t.config->readAll(), 0);
    QTRY_COMPARE(shown.size(), 3);
    // The refusal, not a mismatch, is the last message.
    QCOMPARE(shown.last(), QStringLiteral("返回码：06 参数超出范围"));
    QCOMPARE(success.count(), 0);

    // ... and the next operation's success is not taken for it.
    shown.clear();
    // Without scripts the device model answers everything; the operation succeeds and no earlier
    // message is carried over.
    m_script.clear();
    QCOMPARE(t.config->readAll(), 0);
    QVERIFY(success.wait(5000));
    QCOMPARE(shown, QStringList());
}

void TestConfigPanel::shortModelAnswerRefused()
{
    Tab &t = *m_tab;
    t.build();
    QVERIFY(open());
    t.box(calib::LeftMic)->setCurrentIndex(1);
    // One record: a sixteen-byte name and a 64-byte table, 80 bytes in all.
    const QByteArray block = QByteArray("MA-410").leftJustified(16, '\0') + tableBytes(1);
    // Four records make 320 bytes; chopping one byte leaves 319.
    answerWith(cfg::ReadDeviceModel, block.repeated(4).chopped(1));
    run([this] { m_tab->models->read(); }, 1);
    const QString refusal = QStringLiteral("应答长度不足：read component models 需要 320 字节，收到 319 字节");
    QTRY_COMPARE(m_errors, (QStringList{refusal, refusal}));
    QVERIFY(m_information.isEmpty());
    // The box keeps index 1; the refused answer would have moved it to MA-410.
    QCOMPARE(t.box(calib::LeftMic)->currentText(), QStringLiteral("MB-630"));
}

void TestConfigPanel::valuesRoundTripThroughTheTab()
{
    m_tab->build();
    QString error;
    // With every gain field empty, the message names playback.
    QVERIFY(!m_tab->config->valuesFromPanel(&error));
    QCOMPARE(error, QStringLiteral("请输入正确的放音参数"));

    cfg::Values v;
    // Knob mode with the knob at 200 and direction 1, and key settings of 20 levels, step 3, wrap
    // on.
    v.volume = cfg::Volume{false, cfg::VolumeKey{20, 3, 1}, cfg::Knob{200, 1}};
    v.pickup = cfg::Pickup{-10, 127, -128, 0};
    v.playback = cfg::Playback{-1, 1};
    v.audio = cfg::AudioCompensation{24, 30, true};
    v.paramSetCount = 2;
    // showValues fills every widget, and valuesFromPanel must read back exactly v.
    m_tab->config->showValues(v);
    const auto back = m_tab->config->valuesFromPanel(&error);
    QVERIFY(back);
    QVERIFY(*back == v);
    // 20 levels of step 3 give -(20 - 1) × 3 = -57.
    QCOMPARE(m_tab->range->text(), QStringLiteral("[-57,0]"));
    // A file is not the device: the shared count stays what the device said.
    QCOMPARE(m_tab->session.device()->paramSetCount(), 0);
}

QTEST_MAIN(TestConfigPanel)
#include "tst_configpanel.moc"
