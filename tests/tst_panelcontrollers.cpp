// test-links: hatestgui hapanels hasession hacore halink hawidgets
//
// Panels without the window: the status strip, the volume panel and the
// access panel, each built from plain widgets named as on the form, sharing a
// device session whose port is a real pseudo-terminal with a scripted device
// on the far end. What goes on the line is compared byte for byte; what the
// answers change is read off the widgets.

#include "support/guitest.h"
#include "support/ptypeer.h"

#include "panels/portlist.h"
#include "link/commands.h"
#include "link/resulttexts.h"
#include "panels/access_panel.h"
#include "panels/serialport_panel.h"
#include "panels/statusstrip.h"
#include "panels/statusstrip_panel.h"
#include "panels/volume_panel.h"
#include "session/devicesession.h"
#include "widgets/comboboxcustom.h"
#include "widgets/switchbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace guitest;

namespace {

QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// "1/13:02": group, subcommand in hex, payload as spaced hex.
QStringList sent(const PtyPeer &peer)
{
    QStringList out;
    for (const PtyPeer::Request &r : peer.requests()) {
        out << QStringLiteral("%1/%2:%3")
                   .arg(r.cmd)
                   .arg(r.subCmd, 2, 16, QLatin1Char('0'))
                   .arg(QString::fromLatin1(r.payload.toHex(' ')));
    }
    return out;
}

// The widgets of the three panels as the form has them (names, the level
// choices, the left ear picked), in a window of their own, and the panels
// built on them. The session goes before the widgets, as in the window.
class Bench
{
public:
    Bench()
    {
        auto *layout = new QVBoxLayout(&root);
        const auto add = [layout](QWidget *w, const char *name) {
            w->setObjectName(QLatin1String(name));
            layout->addWidget(w);
            return w;
        };
        const auto label = [&add](const char *name) { return static_cast<QLabel *>(add(new QLabel, name)); };
        const auto field = [&add](const char *name) { return static_cast<QLineEdit *>(add(new QLineEdit, name)); };
        const auto level = [&add](const char *name) {
            auto *box = static_cast<QComboBox *>(add(new QComboBox, name));
            box->addItems({QStringLiteral("0"), QStringLiteral("1")});
            return box;
        };

        StatusStripPanel::Widgets s;
        s.dialogParent = &root;
        s.lamp = add(new QWidget, "isSuccessStatusShowWidget");
        s.result = label("errorMsgShowLabel");
        s.deviceStatus = label("statusBarShowDeviceStatusLabel");
        s.progress = static_cast<QProgressBar *>(add(new QProgressBar, "showProcessProgressBar"));
        new StatusStripPanel(&session, s, &root);

        VolumePanel::Widgets v;
        v.volumeGroup = static_cast<QGroupBox *>(add(new QGroupBox, "groupBox_Volume"));
        auto *ears = new QVBoxLayout(v.volumeGroup);
        for (const char *name : {"channelLeftCtrlBtn", "channelRightCtrlBtn"}) {
            auto *ear = new QCheckBox(QLatin1String(name), v.volumeGroup);
            ear->setObjectName(QLatin1String(name));
            ears->addWidget(ear);
        }
        v.leftEar = v.volumeGroup->findChild<QCheckBox *>(QStringLiteral("channelLeftCtrlBtn"));
        v.rightEar = v.volumeGroup->findChild<QCheckBox *>(QStringLiteral("channelRightCtrlBtn"));
        v.leftEar->setChecked(true);
        v.leftVolume = label("ReadCurrVolumeLeftChannel");
        v.rightVolume = label("ReadCurrVolumeRightChannel");
        v.leftVolume->setText(QStringLiteral("-"));
        v.rightVolume->setText(QStringLiteral("-"));
        v.leftMute = static_cast<SwitchButton *>(add(new SwitchButton, "VolumeMuteLeftSwithBtn"));
        v.rightMute = static_cast<SwitchButton *>(add(new SwitchButton, "VolumeMuteRightSwithBtn"));
        v.modeGroup = static_cast<QGroupBox *>(add(new QGroupBox, "groupBoxModeType"));
        auto *modes = new QVBoxLayout(v.modeGroup);
        for (int m = 0; m < 4; ++m) {
            auto *b = new QRadioButton(QString::number(m), v.modeGroup);
            b->setObjectName(QStringLiteral("modeTypeBtn_%1").arg(m));
            modes->addWidget(b);
        }
        volume = new VolumePanel(&session, v, &root);

        AccessPanel::Widgets a;
        a.initPassword = field("InitPasswordEdit");
        a.initLevel = level("InitPasswordLevelCombox");
        a.initError = label("InitPasswordErrorShow");
        a.permPassword = field("permPasswdLE");
        a.permLevel = level("getPermLevelCombox");
        a.permError = label("SetPasswdErrorShow");
        a.oldPassword = field("changeOldpaswdLE");
        a.newPassword = field("changeNewpaswdLE");
        a.confirmPassword = field("changeConfirmPaswdLE");
        a.changeLevel = level("changePaswdLevelCombox");
        a.changeError = label("ModifyPasswdErrorShow");
        a.clearPassword = field("clearPaswdLE");
        a.clearLevel = level("clearPaswdLevelCombox");
        a.clearError = label("ClearPasswdErrorShow");
        a.permissionStatus = label("statusBarShowIsPermissionsLabel");
        access = new AccessPanel(&session, a, &root);
    }

    bool show()
    {
        root.show();
        return QTest::qWaitForWindowExposed(&root);
    }

    bool open(const PtyPeer &peer)
    {
        session.openPort(peer.slavePath(), 256000);
        return QTest::qWaitFor([this] { return session.isPortOpen(); }, 5000);
    }

    template<typename T = QWidget>
    T *w(const char *name) const
    {
        return child<T>(&root, name);
    }

    // What the volume panel shows: volumes, sound per ear, mode picked.
    QString display() const
    {
        QString mode = QStringLiteral("none");
        for (int m = 0; m < 4; ++m) {
            if (child<QRadioButton>(&root, QStringLiteral("modeTypeBtn_%1").arg(m))->isChecked())
                mode = QString::number(m);
        }
        const auto sound = [this](const char *name) { return w<SwitchButton>(name)->isChecked() ? "on" : "off"; };
        return QStringLiteral("volume %1 / %2, sound %3 / %4, mode %5")
            .arg(w<QLabel>("ReadCurrVolumeLeftChannel")->text(), w<QLabel>("ReadCurrVolumeRightChannel")->text(),
                 QLatin1String(sound("VolumeMuteLeftSwithBtn")), QLatin1String(sound("VolumeMuteRightSwithBtn")),
                 mode);
    }

    QWidget root;
    DeviceSession session;
    VolumePanel *volume = nullptr;
    AccessPanel *access = nullptr;
};

} // namespace

class TestPanelControllers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillResultTexts(); }

    void volumePanel_data();
    void volumePanel();
    void permissionDropsWithThePort_data();
    void permissionDropsWithThePort();
    void progressFollowsEveryFrame();
    void portListFilledOnceShown();
    void portListWithoutExtraPorts();
    void preferredPort_data();
    void preferredPort();
};

void TestPanelControllers::volumePanel_data()
{
    QTest::addColumn<QString>("action"); // "up", "down" or a widget to click
    QTest::addColumn<QStringList>("earClicks");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("display");
    QTest::newRow("up, left ear as the form starts")
        << "up" << QStringList() << QStringList{"1/00:01", "1/03:"} << "volume -6 dB / 0 dB, sound off / off, mode 0";
    QTest::newRow("down, both ears") << "down" << QStringList{"channelRightCtrlBtn"}
                                     << QStringList{"1/01:03", "1/03:"}
                                     << "volume -6 dB / 0 dB, sound off / off, mode 0";
    QTest::newRow("up, right ear only") << "up" << QStringList{"channelRightCtrlBtn", "channelLeftCtrlBtn"}
                                        << QStringList{"1/00:02", "1/03:"}
                                        << "volume -6 dB / 0 dB, sound off / off, mode 0";
    QTest::newRow("no ear left: the left one comes back")
        << "up" << QStringList{"channelLeftCtrlBtn"} << QStringList{"1/00:01", "1/03:"}
        << "volume -6 dB / 0 dB, sound off / off, mode 0";
    // The device answers the read-back with the right ear's sound on only,
    // whatever was asked: its answer is what shows.
    QTest::newRow("sound on, left") << "VolumeMuteLeftSwithBtn" << QStringList() << QStringList{"1/04:02", "1/05:"}
                                    << "volume - / -, sound off / on, mode 0";
    QTest::newRow("mode 2, the device stays in 1") << "modeTypeBtn_2" << QStringList()
                                                   << QStringList{"1/13:02", "1/14:"}
                                                   << "volume - / -, sound off / off, mode 1";
}

void TestPanelControllers::volumePanel()
{
    QFETCH(QString, action);
    QFETCH(QStringList, earClicks);
    QFETCH(QStringList, sent);
    QFETCH(QString, display);

    PtyPeer peer;
    QVERIFY(peer.isValid());
    const QHash<int, QByteArray> reads{{control::ReadVolume, hex("FA 00")},
                                       {control::ReadMute, hex("01")},
                                       {control::ReadListeningMode, hex("01")}};
    peer.setResponder([&reads](const PtyPeer::Request &r) { return PtyPeer::ok(r, reads.value(r.subCmd)); });
    Bench b;
    QVERIFY(b.show());
    QVERIFY(b.open(peer));

    for (const QString &ear : earClicks)
        click(b.w(ear.toLatin1().constData()));
    if (action == QLatin1String("up"))
        b.volume->volumeUp();
    else if (action == QLatin1String("down"))
        b.volume->volumeDown();
    else
        click(b.w(action.toLatin1().constData()));

    QTRY_COMPARE(strip::result(&b.root), kSuccess);
    QCOMPARE(strip::lamp(&b.root), kLampGreen);
    QCOMPARE(::sent(peer), sent);
    QCOMPARE(b.display(), display);
}

void TestPanelControllers::permissionDropsWithThePort_data()
{
    QTest::addColumn<bool>("deviceRemoved");
    QTest::newRow("port closed") << false;
    QTest::newRow("device removed") << true;
}

// The device forgets a permission with the connection that obtained it, so
// the label must not claim it once the port is gone, however it went.
void TestPanelControllers::permissionDropsWithThePort()
{
    QFETCH(bool, deviceRemoved);
    auto peer = std::make_unique<PtyPeer>();
    QVERIFY(peer->isValid());
    Bench b;
    QVERIFY(b.show());
    QCOMPARE(strip::permission(&b.root), QStringLiteral("无"));
    QVERIFY(b.open(*peer));

    type(b.w<QLineEdit>("permPasswdLE"), QStringLiteral("Abc12345"));
    b.w<QComboBox>("getPermLevelCombox")->setCurrentText(QStringLiteral("1"));
    b.access->obtainPermission();
    QTRY_COMPARE(strip::result(&b.root), kSuccess);
    QCOMPARE(::sent(*peer), QStringList{"3/00:41 62 63 31 32 33 34 35 01"});
    QCOMPARE(strip::permission(&b.root), QStringLiteral("1"));

    if (deviceRemoved)
        peer.reset();
    else
        b.session.closePort();
    QTRY_VERIFY(!b.session.isPortOpen());
    QTRY_COMPARE(strip::permission(&b.root), QStringLiteral("无"));
    QCOMPARE(strip::deviceStatus(&b.root), QStringLiteral("未连接"));
}

// A transfer's frames come faster than the bar needs painting: its value and
// text follow every frame, a paint held back is not lost, and the last frame
// shows at once.
void TestPanelControllers::progressFollowsEveryFrame()
{
    Bench b;
    QVERIFY(b.show());
    auto *bar = b.w<QProgressBar>("showProcessProgressBar");
    b.session.setDownloadTotal(1000);
    for (int i = 1; i <= 40; ++i) {
        emit b.session.transferProgress(10, 1);
        QCOMPARE(bar->value(), 10 * i);
        QCOMPARE(bar->text(), statusstrip::progressText(10 * i, 0, 1000));
    }
    QTRY_VERIFY(bar->updatesEnabled());
    emit b.session.transferProgress(10, 1);
    emit b.session.transferProgress(590, 1);
    QCOMPARE(bar->text(), QStringLiteral("读/写进度为: 100.00%"));
    QVERIFY(bar->updatesEnabled());
    emit b.session.progressReset();
    QCOMPARE(bar->text(), QStringLiteral("读/写进度为: 0.00%"));
    QVERIFY(bar->updatesEnabled());
}

namespace {

// The serial-port panel on a port list and baud label of its own, offering
// the pseudo-terminal paths `extra` after the system's ports.
struct PortListBench
{
    explicit PortListBench(const QString &extra)
    {
        qputenv("HAC_EXTRA_PORTS", extra.toLocal8Bit());
        auto *layout = new QVBoxLayout(&root);
        list = new ComboBoxCustom(&root);
        list->setObjectName(QStringLiteral("SerialNameBox"));
        layout->addWidget(list);
        auto *baud = new QLabel(QStringLiteral("256000"), &root);
        layout->addWidget(baud);
        panel = new SerialPortPanel(&session, {list, baud}, &root);
    }
    ~PortListBench() { qunsetenv("HAC_EXTRA_PORTS"); }

    bool show()
    {
        root.show();
        return QTest::qWaitForWindowExposed(&root);
    }

    static QString entry(const QString &path) { return portlist::virtualEntryText(path); }

    QWidget root;
    DeviceSession session;
    ComboBoxCustom *list = nullptr;
    SerialPortPanel *panel = nullptr;
};

} // namespace

// Asking the system for its ports waits until the window is shown, and then
// does not hold up the window: the list arrives from a scan beside it.
void TestPanelControllers::portListFilledOnceShown()
{
    const int system = QSerialPortInfo::availablePorts().size();
    PortListBench b(QStringLiteral("/tmp/hac-a:/tmp/hac-b"));
    QSignalSpy listed(b.panel, &SerialPortPanel::portsListed);
    QCoreApplication::processEvents();
    QCOMPARE(b.list->count(), 0);
    QVERIFY(b.show());
    QTRY_COMPARE(listed.count(), 1);
    QCOMPARE(b.list->count(), system + 2);
    QCOMPARE(b.list->itemText(system + 1), PortListBench::entry(QStringLiteral("/tmp/hac-b")));
    QCOMPARE(b.list->itemData(system + 1).toString(), QStringLiteral("/tmp/hac-b"));
    // No port saved: the first port named for this run, not the machine's first.
    QCOMPARE(b.list->currentText(), PortListBench::entry(QStringLiteral("/tmp/hac-a")));
    // A press on the list scans again beside the window: the list opens at
    // once and takes in a port that came meanwhile, keeping the selected row.
    b.list->setCurrentIndex(system + 1);
    qputenv("HAC_EXTRA_PORTS", "/tmp/hac-a:/tmp/hac-b:/tmp/hac-c");
    QTest::mousePress(b.list, Qt::LeftButton);
    QCOMPARE(listed.count(), 1);
    QTest::mouseRelease(b.list, Qt::LeftButton);
    QTRY_COMPARE(listed.count(), 2);
    b.list->hidePopup();
    QCOMPARE(b.list->count(), system + 3);
    QCOMPARE(b.list->currentIndex(), system + 1);
}

// Without ports named for the run, the first listing selects as ever: the
// machine's first port.
void TestPanelControllers::portListWithoutExtraPorts()
{
    const int system = QSerialPortInfo::availablePorts().size();
    PortListBench b{QString()};
    QSignalSpy listed(b.panel, &SerialPortPanel::portsListed);
    QVERIFY(b.show());
    QTRY_COMPARE(listed.count(), 1);
    QCOMPARE(b.list->count(), system);
    QCOMPARE(b.list->currentIndex(), system > 0 ? 0 : -1);
}

void TestPanelControllers::preferredPort_data()
{
    QTest::addColumn<bool>("beforeShown");  // asked for before the list is filled
    QTest::addColumn<QString>("later");     // offered from the next refill on
    QTest::addColumn<bool>("userPicks");    // the user picks the second entry meanwhile
    QTest::addColumn<QString>("selected");  // what the list shows at the end

    const QString b = PortListBench::entry(QStringLiteral("/tmp/hac-b"));
    const QString c = PortListBench::entry(QStringLiteral("/tmp/hac-c"));
    QTest::newRow("listed already") << false << QString() << false << b;
    QTest::newRow("listed once shown") << true << QString() << false << b;
    QTest::newRow("listed on a later refill") << false << QStringLiteral("/tmp/hac-c") << false << c;
    QTest::newRow("the user's pick ends the wait") << false << QStringLiteral("/tmp/hac-c") << true << QString();
}

// The settings file names the port used last: selected when the list holds
// it, now or once a refill brings it, unless the user has picked another.
void TestPanelControllers::preferredPort()
{
    QFETCH(bool, beforeShown);
    QFETCH(QString, later);
    QFETCH(bool, userPicks);
    QFETCH(QString, selected);

    PortListBench bench(QStringLiteral("/tmp/hac-a:/tmp/hac-b"));
    const QString wanted = PortListBench::entry(later.isEmpty() ? QStringLiteral("/tmp/hac-b") : later);
    if (beforeShown)
        bench.panel->setPreferredPort(wanted);
    QSignalSpy listed(bench.panel, &SerialPortPanel::portsListed);
    QVERIFY(bench.show());
    QTRY_COMPARE(listed.count(), 1);
    if (!beforeShown)
        bench.panel->setPreferredPort(wanted);
    const QString first = PortListBench::entry(QStringLiteral("/tmp/hac-a"));
    if (userPicks) {
        // A keyboard step is the user's pick, as a click in the open list.
        QCOMPARE(bench.list->currentText(), first);
        keys(bench.list, Qt::Key_Down);
        selected = PortListBench::entry(QStringLiteral("/tmp/hac-b"));
        QCOMPARE(bench.list->currentText(), selected);
    }
    if (!later.isEmpty()) {
        // Not listed yet: the first port named for the run meanwhile, and
        // nothing moves until a refill brings the saved one.
        QCOMPARE(bench.list->currentText(), userPicks ? selected : first);
        qputenv("HAC_EXTRA_PORTS", QStringLiteral("/tmp/hac-a:/tmp/hac-b:%1").arg(later).toLocal8Bit());
        bench.panel->refreshPorts();
        QTRY_COMPARE(listed.count(), 2);
    }
    QCOMPARE(bench.list->currentText(), selected);
}

QTEST_MAIN(TestPanelControllers)
#include "tst_panelcontrollers.moc"
