#pragma once

// The console against the virtual hearing aid, as a technician meets them:
// the hearing-aid-sim program (path in HAC_SIM) runs as its own process on a
// pseudo-terminal, the real main window opens that terminal through its port
// list, and the test works the window with clicks and keys only.
//
// The window, its dialogs, lookups and clicks come from the GUI test-support
// library (support/windowtest.h), the simulator process from
// support/simprocess.h; this adds its state file and a bare client for the
// line.

#include "support/simprocess.h"
#include "support/windowtest.h"

#include "core/filekinds.h"
#include "link/commands.h"
#include "link/frame.h"
#include "link/resulttexts.h"
#include "sim/device.h"
#include "widgets/ceqitemwidget.h"
#include "widgets/cwdrcitemwidget.h"
#include "widgets/switchbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace e2e {

using guitest::kSuccess;
const QString kHighlight = QStringLiteral("color:white;background:#3790FA;border-radius: 6px;");

// Reads as generous as a loaded CI machine may need; a real failure still
// shows long before ctest gives up.
constexpr int kOpenTimeoutMs = 20000;
constexpr int kOperationTimeoutMs = 10000;
// The console's response timer is 3000 ms; its report follows it.
constexpr int kNoAnswerTimeoutMs = 3000 + 7000;

// Frames the window sends when the port opens, before it reports success,
// in the order they go on the line.
struct StartupRead
{
    uchar cmd;
    uchar subCmd;
};
inline QVector<StartupRead> startupFrames()
{
    using namespace cmd;
    return {
        {Algorithm, algo::ReadChannelCount}, {Control, control::ReadListeningMode},
        {Control, control::ReadAlgSwitches}, {Control, control::ReadVolume},
        {Control, control::ReadMute}, {Algorithm, algo::ReadNli},
        {Control, control::ReadParamSet}, {Algorithm, algo::ReadChannelCount},
        {Algorithm, algo::ReadChannelCount}, {Algorithm, algo::ReadWdrcAll},
        {Algorithm, algo::ReadNr}, {Algorithm, algo::ReadEq},
        {Config, cfg::ReadVolumeOperation}, {Config, cfg::ReadVolumeKey},
        {Config, cfg::ReadKnob}, {Config, cfg::ReadPickup},
        {Config, cfg::ReadPlayback}, {Config, cfg::ReadDeviceModel},
        {Config, cfg::ReadParamSetCount}, {Config, cfg::ReadAudioCompensation},
    };
}

inline int startupFrameCount()
{
    return startupFrames().size();
}

// ---- the device state file ----------------------------------------------------

inline QJsonObject readState(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

inline bool writeState(const QString &path, const QJsonObject &state)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && f.write(QJsonDocument(state).toJson()) > 0;
}

inline QJsonObject activeSetOf(const QJsonObject &state)
{
    const int set = state.value(QStringLiteral("control")).toObject().value(QStringLiteral("parameterSet")).toInt();
    return state.value(QStringLiteral("parameterSets")).toArray().at(set).toObject();
}

inline int intAt(const QJsonObject &set, const char *key, int index)
{
    return set.value(QLatin1String(key)).toArray().at(index).toInt(-999);
}

// Values of the prepared parameter set: no factory preset has them, and they
// differ from channel to channel and band to band, so a panel shows them only
// when it was filled from the device, each row from its own channel.
struct Prepared
{
    static int gain(int k) { return 10 + k; }
    static int ct(int k) { return 41 + 2 * k; }
    static int mpo(int k) { return 139 - k; }
    static double cr(int k) { return 1.0 + 0.1 * (k % 31); }
    static int eq(int band) { return -((band * 3) % 21); }
    static constexpr int attack = 37;
    static constexpr int release = 1234;
    static constexpr int nr = -17;
    static constexpr int nliLeft = 6;
    static constexpr int nliRight = -9;
    // Set 3 of 4 is active. FFT on, bypass off; HS, WDRC and NLI on, NR and EQ off.
    static constexpr int activeSet = 2;
    static constexpr int stageA = 0x02;
    static constexpr int stageB = 0x15;
};

// A device of `channels` WDRC channels whose active set holds the Prepared
// values, written the way the simulator keeps its state file.
inline QJsonObject preparedState(int channels)
{
    VirtualHearingAid::Options o;
    o.channels = channels;
    QJsonObject root = VirtualHearingAid(o).saveState();

    QJsonObject control = root.value(QStringLiteral("control")).toObject();
    control[QStringLiteral("parameterSet")] = Prepared::activeSet;
    control[QStringLiteral("stageA")] = Prepared::stageA;
    control[QStringLiteral("stageB")] = Prepared::stageB;
    root[QStringLiteral("control")] = control;

    QJsonArray sets = root.value(QStringLiteral("parameterSets")).toArray();
    QJsonObject set = sets.at(Prepared::activeSet).toObject();
    QJsonArray gain, ct, mpo, cr, eq;
    for (int k = 0; k < algo::kMaxWdrcChannels; ++k) {
        gain.append(Prepared::gain(k));
        ct.append(Prepared::ct(k));
        mpo.append(Prepared::mpo(k));
        cr.append(Prepared::cr(k));
    }
    for (int b = 0; b < VirtualHearingAid::kEqBands; ++b)
        eq.append(Prepared::eq(b));
    set[QStringLiteral("gain")] = gain;
    set[QStringLiteral("ct")] = ct;
    set[QStringLiteral("mpo")] = mpo;
    set[QStringLiteral("cr")] = cr;
    set[QStringLiteral("eq")] = eq;
    set[QStringLiteral("attack")] = Prepared::attack;
    set[QStringLiteral("release")] = Prepared::release;
    set[QStringLiteral("nr")] = Prepared::nr;
    set[QStringLiteral("nliLeft")] = Prepared::nliLeft;
    set[QStringLiteral("nliRight")] = Prepared::nliRight;
    sets[Prepared::activeSet] = set;
    root[QStringLiteral("parameterSets")] = sets;
    return root;
}

// ---- another program on the line ----------------------------------------------

// A bare serial client on the simulator's terminal, for what no state file
// holds (volume, mute, listening mode start afresh with every run): it puts
// the device into a state before the console connects.
class LineClient
{
public:
    explicit LineClient(const QString &path)
    {
        m_port.setPortName(path);
        m_rx.setHandler([this](const ReceivedFrame &f, quint16) {
            m_lastResult = f.payload.isEmpty() ? 0xFF : f.payload.at(0);
            ++m_answers;
        });
        QObject::connect(&m_port, &QSerialPort::readyRead, [this] { m_rx.feed(m_port.readAll()); });
    }

    bool open()
    {
        return m_port.open(QIODevice::ReadWrite) && m_port.setBaudRate(256000)
               && m_port.setDataBits(QSerialPort::Data8) && m_port.setParity(QSerialPort::NoParity)
               && m_port.setStopBits(QSerialPort::TwoStop) && m_port.setFlowControl(QSerialPort::NoFlowControl);
    }
    void close() { m_port.close(); }

    // Sends one request and waits for its answer; the result code, or -1.
    int exchange(uchar c, uchar s, const QByteArray &payload = QByteArray())
    {
        m_seq = frame::nextSequence(m_seq);
        const int before = m_answers;
        m_port.write(frame::build(c, s, m_seq, payload));
        if (!QTest::qWaitFor([&] { return m_answers > before; }, 5000))
            return -1;
        return m_lastResult;
    }

private:
    QSerialPort m_port;
    FrameReceiver m_rx;
    quint16 m_seq = frame::kFirstSequenceSeed;
    int m_answers = 0;
    int m_lastResult = -1;
};

// ---- the console ----------------------------------------------------------------

class Console : public guitest::WindowFixture<>
{
public:
    // A new window that lists `portPath` among its ports.
    bool build(const QString &portPath)
    {
        m_port = portPath;
        return WindowFixture::build(portPath, QSize(1280, 860));
    }

    // Picks the simulator in the port list and presses "open" on its page;
    // true once the port is open (the start-up reads are under way then).
    bool clickOpen()
    {
        showTab("tab_9");
        return pressOpen(m_port, kOperationTimeoutMs);
    }

    bool clickClose()
    {
        showTab("tab_9");
        return pressClose(kOperationTimeoutMs);
    }

    // Opens the port and waits until all start-up reads have been answered.
    bool open()
    {
        return clickOpen() && waitStatus(kSuccess, kOpenTimeoutMs);
    }

    // Presses a button (switching to its page first) and waits for the
    // operation it started to report success.
    bool clickAndSucceed(const char *button, int timeout = kOperationTimeoutMs)
    {
        markStatus();
        click(button);
        return waitStatus(kSuccess, timeout);
    }

    bool switchOn(const char *name) const { return child<SwitchButton>(name)->isChecked(); }

private:
    QString m_port;
};

// Result texts and file-kind names are filled by main() in the program.
inline void fillTables()
{
    fillResultTexts();
    fillFileKindNames();
}

} // namespace e2e
