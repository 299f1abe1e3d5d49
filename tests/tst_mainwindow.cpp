// The main window frame driven for real: offscreen, with real clicks and
// keys, talking over a pseudo-terminal to a scripted peer that it opens
// through the HAC_EXTRA_PORTS entry of its port list.

#include "support/windowtest.h"

#include "session/devicesession.h"
#include "core/filekinds.h"
#include "link/commands.h"
#include "link/resulttexts.h"
#include "link/frame.h"
#include "link/serialwork.h"
#include "sim/device.h"
#include "support/ptypeer.h"
#include "widgets/ceqitemwidget.h"
#include "widgets/comboboxcustom.h"
#include "widgets/customtabstyle.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMetaMethod>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

using guitest::kLampGray;
using guitest::kLampGreen;
using guitest::kLampRed;
using guitest::kSuccess;
using Win = guitest::WindowFixture<>;

namespace {

struct Frame
{
    uchar cmd;
    uchar sub;
};

// What must go on the line after opening, in this order.
const QVector<Frame> kStartupFrames = {
    {2, 0x01}, // channel count
    {1, 0x14}, // listening mode
    {1, 0x16}, // algorithm switches
    {1, 0x03}, // volume
    {1, 0x05}, // mute
    {2, 0x23}, // NLI
    {1, 0x12}, // parameter set ...
    {2, 0x01}, // ... followed by the channel count
    {2, 0x01}, // WDRC read: channel count ...
    {2, 0x11}, // ... then all WDRC parameters
    {2, 0x21}, // NR
    {2, 0x31}, // EQ
    {0, 0x01}, {0, 0x03}, {0, 0x05}, {0, 0x15}, {0, 0x17}, {0, 0x21}, {0, 0x23}, {0, 0x25}, // configuration
};

// The virtual hearing aid's answer to a request, as a frame.
QByteArray deviceAnswer(VirtualHearingAid &device, const PtyPeer::Request &r)
{
    return frame::build(r.cmd, r.subCmd, quint16(r.seq + 1), device.handle(r.cmd, r.subCmd, r.payload));
}

VirtualHearingAid::Options fourChannels()
{
    VirtualHearingAid::Options o;
    o.channels = 4;
    return o;
}

// Counts the restyles (style sheet changes) a widget goes through.
class StyleChangeCounter : public QObject
{
public:
    explicit StyleChangeCounter(QWidget *w)
    {
        w->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::StyleChange)
            ++count;
        return false;
    }
};

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // One window for the checks that only look at it or move the focus.
    std::unique_ptr<Win> m_shared;
    Win *shared()
    {
        if (!m_shared) {
            m_shared = std::make_unique<Win>();
            if (!m_shared->build(QString()))
                qWarning("the shared window was not exposed");
            QApplication::setActiveWindow(m_shared->window.get());
        }
        return m_shared.get();
    }

    // Picks the peer's entry and presses "open"; returns when the port is open.
    static bool openOn(const Win &w, const PtyPeer &peer) { return w.pressOpen(peer.slavePath(), 5000); }

    static int countQueries(const PtyPeer &peer)
    {
        int n = 0;
        for (const PtyPeer::Request &r : peer.requests())
            n += r.cmd == cmd::Algorithm && r.subCmd == algo::ReadChannelCount ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase()
    {
        fillResultTexts();
        fillFileKindNames();
    }

    void cleanupTestCase() { m_shared.reset(); }

    void init()
    {
        if (m_shared)
            m_shared->dialogs.clear();
    }

    // ---- the form ----------------------------------------------------------

    void tabsInOrder()
    {
        Win w;
        QVERIFY(w.build(QString()));
        auto *tabs = w.child<QTabWidget>("tabWidget");
        const QStringList pages{"tab_9", "tab",   "tab_2", "tab_3", "tab_10",
                                "tab_4", "tab_6", "tab_7", "tab_8", "tab_Audiogram"};
        const QStringList titles{"串口配置", "WDRC", "EQ", "NR", "NLI", "权限控制", "纯音控制", "OTA", "配置", "听力图"};
        QCOMPARE(tabs->count(), pages.size());
        for (int i = 0; i < pages.size(); ++i) {
            QCOMPARE(tabs->widget(i)->objectName(), pages.at(i));
            QCOMPARE(tabs->tabText(i), titles.at(i));
        }
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabPosition(), QTabWidget::West);
        QVERIFY(qobject_cast<CustomTabStyle *>(tabs->tabBar()->style()));
        QCOMPARE(tabs->tabBar()->tabRect(0).size(), QSize(90, 30));
        // No frame around the pages: a page takes all the room beside the bar.
        const QWidget *page = tabs->currentWidget();
        QCOMPARE(QRect(page->mapTo(tabs, QPoint(0, 0)), page->size()),
                 QRect(tabs->tabBar()->width(), 0, tabs->width() - tabs->tabBar()->width(), tabs->height()));

        // The flash page is built with all its widgets but not reachable.
        QWidget *flash = w.child("tab_Flash");
        QCOMPARE(tabs->indexOf(flash), -1);
        QVERIFY(flash->isAncestorOf(w.child("FlashReadTE")));
        QVERIFY(flash->isAncestorOf(w.child("flashSwitchBtn")));
    }

    // HAC_FLASH_TAB=1, and only that, keeps the flash page for service work,
    // where the form has it: after "权限控制".
    void flashTabOnRequest_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("kept");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("yes") << QByteArray("yes") << false;
    }
    void flashTabOnRequest()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, kept);
        qputenv("HAC_FLASH_TAB", value);
        Win w;
        const bool built = w.build(QString());
        qunsetenv("HAC_FLASH_TAB");
        QVERIFY(built);
        auto *tabs = w.child<QTabWidget>("tabWidget");
        const int page = tabs->indexOf(w.window->findChild<QWidget *>(QStringLiteral("tab_Flash")));
        QCOMPARE(tabs->count(), kept ? 11 : 10);
        QCOMPARE(page, kept ? tabs->indexOf(w.child("tab_4")) + 1 : -1);
        if (kept)
            QCOMPARE(tabs->tabText(page), QStringLiteral("Flash操作"));
        QCOMPARE(tabs->currentIndex(), 0);
    }

    // The form connects every on_<object>_<signal> slot by name when it is
    // set up, and says nothing but a warning when one finds no partner: a
    // renamed widget or a changed signal would leave a button dead. Each slot
    // must find what QMetaObject::connectSlotsByName looks for: exactly one
    // object of that name, with a signal of that name whose arguments the
    // slot can take.
    void autoConnectedSlotsFindTheirWidgets()
    {
        QWidget *window = shared()->window.get();
        const QMetaObject &mo = CHearingAidvMainWindow::staticMetaObject;
        QStringList faults;
        int slotsSeen = 0;
        for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
            const QMetaMethod slot = mo.method(i);
            const QByteArray name = slot.name();
            if (slot.methodType() != QMetaMethod::Slot || !name.startsWith("on_"))
                continue;
            ++slotsSeen;
            const QString what = QString::fromLatin1(slot.methodSignature());
            // Object names may hold '_', signal names do not.
            const int cut = name.lastIndexOf('_');
            const QByteArray signalName = name.mid(cut + 1);
            const QString object = QString::fromLatin1(name.mid(3, cut - 3));
            if (cut <= 3 || signalName.isEmpty()) {
                faults << what + QStringLiteral(": not on_<object>_<signal>");
                continue;
            }
            QList<QObject *> found = window->findChildren<QObject *>(object);
            if (window->objectName() == object)
                found.append(window);
            if (found.size() != 1) {
                faults << what + QStringLiteral(": %1 objects named %2").arg(found.size()).arg(object);
                continue;
            }
            const QMetaObject *target = found.first()->metaObject();
            bool fits = false;
            for (int k = 0; k < target->methodCount() && !fits; ++k) {
                const QMetaMethod signal = target->method(k);
                fits = signal.methodType() == QMetaMethod::Signal && signal.name() == signalName
                    && QMetaObject::checkConnectArgs(signal, slot);
            }
            if (!fits)
                faults << what + QStringLiteral(": %1 (%2) has no signal %3 that fits")
                                     .arg(object, QLatin1String(target->className()), QLatin1String(signalName));
        }
        QVERIFY2(slotsSeen > 0, "the window declares no on_ slot");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void initialState_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hidden");
        for (const char *n : {"ArgNumWidget", "DeviceTypeWidget", "VloumeWidget", "BackUpWidget", "PickupArgWidget",
                              "FlashReadFileNameLE", "FlashFileReadBtn", "modeTypeBtn_3", "WDRCReadArg",
                              "WDRCwriteArg", "RestoreSerialBtn", "comboBoxFre"})
            QTest::newRow(n) << QString::fromLatin1(n) << true;
        for (const char *n : {"SerialNameBox", "SerialPortOpenBtn", "SerialPortCloseBtn", "modeTypeBtn_2",
                              "showProcessProgressBar", "userGuiBtn"})
            QTest::newRow(n) << QString::fromLatin1(n) << false;
    }

    void initialState()
    {
        QFETCH(QString, name);
        QFETCH(bool, hidden);
        QCOMPARE(shared()->child(name)->isHidden(), hidden);
    }

    void startState()
    {
        Win w;
        QVERIFY(w.build(QString()));
        QCOMPARE(w.window->windowTitle(), QStringLiteral("CHearingAidvMainWindow")); // main() puts the product title
        QCOMPARE(w.deviceStatus(), QStringLiteral("未连接"));
        QCOMPARE(w.child<QLabel>("statusBarShowIsPermissionsLabel")->text(), QStringLiteral("无"));
        QCOMPARE(w.status(), QStringLiteral("无操作"));
        QCOMPARE(w.lamp(), kLampGray);
        QCOMPARE(w.statusStyle(), QString());
        QCOMPARE(w.progress(), QStringLiteral("读/写进度为: 0.00%"));
        QCOMPARE(w.child<QLabel>("FreLabel")->text(), QStringLiteral("256000"));
        QCOMPARE(w.child<QComboBox>("comboBoxFre")->currentText(), QStringLiteral("256000"));
        QVERIFY(!w.child<QLabel>("KRXLogLabel")->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(w.window->session()->device()->channelCount(), 4);
        QVERIFY(w.window->session()->reportCfgAllUnsupported());
        QVERIFY(!w.window->isPortOpen());
    }

    // ---- port list ---------------------------------------------------------

    void portListKeepsIndex()
    {
        const int system = QSerialPortInfo::availablePorts().size();
        Win w;
        QVERIFY(w.build(QStringLiteral("/dev/ptmx-a::/tmp/hac-b:")));
        auto *box = w.child<ComboBoxCustom>("SerialNameBox");
        // Listed once the window is shown, from a scan in the background.
        QTRY_COMPARE(box->count(), system + 2);
        QCOMPARE(box->itemText(system), QStringLiteral("虚拟助听器(/dev/ptmx-a)"));
        QCOMPARE(box->itemText(system + 1), QStringLiteral("虚拟助听器(/tmp/hac-b)"));
        // No port saved: the first one named for the run is selected.
        QCOMPARE(box->currentIndex(), system);

        // The list is refilled when the box is pressed (from a scan beside
        // the window, so the list opens at once); the index stays, even when
        // the entries changed order meanwhile.
        box->setCurrentIndex(system + 1);
        guitest::offerPorts(QStringLiteral("/tmp/hac-b:/dev/ptmx-a:/tmp/hac-c"));
        QTest::mousePress(box, Qt::LeftButton);
        QTest::mouseRelease(box, Qt::LeftButton);
        QTRY_COMPARE(box->count(), system + 3);
        box->hidePopup();
        QCOMPARE(box->currentIndex(), system + 1);
        QCOMPARE(box->currentText(), QStringLiteral("虚拟助听器(/dev/ptmx-a)"));

        // A right click refills nothing.
        guitest::offerPorts(QString());
        QTest::mouseClick(box, Qt::RightButton);
        QCOMPARE(box->count(), system + 3);
    }

    void openFailsOnMissingPort()
    {
        Win w;
        QVERIFY(w.build(QStringLiteral("/nonexistent/hac-tty")));
        auto *box = w.child<QComboBox>("SerialNameBox");
        QTRY_VERIFY(box->findText(QStringLiteral("虚拟助听器(/nonexistent/hac-tty)")) >= 0);
        box->setCurrentIndex(box->findText(QStringLiteral("虚拟助听器(/nonexistent/hac-tty)")));
        QTest::mouseClick(w.child<QPushButton>("SerialPortOpenBtn"), Qt::LeftButton);
        QTRY_COMPARE(w.status(), QStringLiteral("串口打开失败"));
        QCOMPARE(w.lamp(), kLampRed);
        QCOMPARE(w.statusStyle(), QStringLiteral("color:red;"));
        QCOMPARE(w.deviceStatus(), QStringLiteral("未连接"));
        QVERIFY(!w.window->isPortOpen());
    }

    // ---- talking to the device ----------------------------------------------

    void startupReads()
    {
        VirtualHearingAid device(fourChannels());
        PtyPeer peer;
        QVERIFY(peer.isValid());
        peer.setResponder([&device](const PtyPeer::Request &r) { return deviceAnswer(device, r); });
        Win w;
        QVERIFY(w.build(peer.slavePath()));
        QSignalSpy spy(&peer, &PtyPeer::requestReceived);
        // Every frame reports "等待结果" again; the lamp and text keep their
        // style until the state changes: the lamp once, to success; the text,
        // which starts without a style, to black while waiting, then green.
        StyleChangeCounter lampRestyles(w.window->findChild<QWidget *>(QStringLiteral("isSuccessStatusShowWidget")));
        StyleChangeCounter textRestyles(w.window->findChild<QWidget *>(QStringLiteral("errorMsgShowLabel")));
        QVERIFY(openOn(w, peer));

        QTRY_COMPARE(w.status(), QStringLiteral("操作成功"));
        QCOMPARE(lampRestyles.count, 1);
        QCOMPARE(textRestyles.count, 2);
        QCOMPARE(w.lamp(), kLampGreen);
        QCOMPARE(w.statusStyle(), QStringLiteral("color:green;"));
        QCOMPARE(w.deviceStatus(), QStringLiteral("已连接"));

        const auto &reqs = peer.requests();
        QCOMPARE(reqs.size(), kStartupFrames.size());
        for (int i = 0; i < reqs.size(); ++i) {
            const QString where = QStringLiteral("frame %1").arg(i);
            QVERIFY2(reqs.at(i).cmd == kStartupFrames.at(i).cmd && reqs.at(i).subCmd == kStartupFrames.at(i).sub,
                     qPrintable(where + QStringLiteral(": %1/%2").arg(reqs.at(i).cmd).arg(reqs.at(i).subCmd, 0, 16)));
            QCOMPARE(reqs.at(i).seq, quint16(2 * i)); // even, one step per frame, from 0
            QVERIFY2(reqs.at(i).payload.isEmpty(), qPrintable(where));
        }
        QCOMPARE(w.window->session()->device()->channelCount(), 4);
        // The configuration read-all was among them.
        QVERIFY(!w.window->session()->reportCfgAllUnsupported());
        QVERIFY(!w.window->worker()->responseTimerActive());
        QVERIFY2(w.dialogs.isEmpty(), qPrintable(w.dialogs.isEmpty() ? QString() : w.dialogs.first().text));
    }

    void answerStopsOrGoesOn_data()
    {
        QTest::addColumn<int>("failAt");   // index into the start-up frames
        QTest::addColumn<int>("result");   // result code given there
        QTest::addColumn<int>("written");  // frames the peer sees in the end
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lampStyle");

        QTest::newRow("out of range stops the rest")
            << 1 << 0x06 << 2 << QStringLiteral("返回码：06 参数超出范围") << kLampRed;
        QTest::newRow("control-specific text")
            << 3 << 0xF0 << 4 << QStringLiteral("返回码：F0 ") << kLampRed;
        QTest::newRow("code without any text")
            << 12 << 0x42 << 13 << QStringLiteral("返回码：42 ") << kLampRed;
        QTest::newRow("channel count refused, the queue goes on")
            << 0 << 0x07 << kStartupFrames.size() << QStringLiteral("操作成功") << kLampGreen;
        QTest::newRow("audio compensation unsupported after the read-all")
            << kStartupFrames.size() - 1 << 0x05 << kStartupFrames.size() << QStringLiteral("操作成功") << kLampGreen;
    }

    void answerStopsOrGoesOn()
    {
        QFETCH(int, failAt);
        QFETCH(int, result);
        QFETCH(int, written);
        QFETCH(QString, text);
        QFETCH(QString, lampStyle);

        VirtualHearingAid device(fourChannels());
        PtyPeer peer;
        int n = 0;
        peer.setResponder([&](const PtyPeer::Request &r) {
            return n++ == failAt ? PtyPeer::answer(r, uchar(result)) : deviceAnswer(device, r);
        });
        Win w;
        QVERIFY(w.build(peer.slavePath()));
        QVERIFY(openOn(w, peer));

        QTRY_COMPARE(w.status(), text);
        QCOMPARE(w.lamp(), lampStyle);
        QTRY_VERIFY(!w.window->worker()->isBusy());
        QCOMPARE(w.window->worker()->queuedCount(), 0);
        QCOMPARE(peer.requests().size(), written);
    }

    void noAnswerTimesOut()
    {
        PtyPeer peer;
        peer.setResponder([](const PtyPeer::Request &) { return QByteArray(); });
        Win w;
        QVERIFY(w.build(peer.slavePath()));
        QVERIFY(openOn(w, peer));

        // While the first frame is out: waiting, and the timer runs in the
        // worker's thread, so that a busy window cannot delay it.
        QTRY_COMPARE(peer.requests().size(), 1);
        QTRY_VERIFY(w.window->worker()->responseTimerActive());
        QCOMPARE(w.window->worker()->responseTimer()->thread(), w.window->workerThread());
        QCOMPARE(w.status(), QStringLiteral("等待结果"));
        QCOMPARE(w.lamp(), kLampGray);
        QCOMPARE(w.statusStyle(), QStringLiteral("color:black;"));

        QTRY_COMPARE_WITH_TIMEOUT(w.status(), QStringLiteral("设备无响应"), 6000);
        QCOMPARE(w.lamp(), kLampRed);
        QTRY_COMPARE(w.deviceStatus(), QStringLiteral("已掉线"));
        // The rest of the start-up reads was dropped.
        QTRY_VERIFY(!w.window->worker()->isBusy());
        QCOMPARE(peer.requests().size(), 1);
    }

    void sendWithPortClosedAsksToConnect()
    {
        Win w;
        QVERIFY(w.build(QString()));
        const quint16 seq = w.window->worker()->sequenceCounter();
        QCOMPARE(w.window->worker()->sendCmd(cmd::Control, control::ReadVolume), -1);
        QCOMPARE(w.dialogs.size(), 1);
        QCOMPARE(w.dialogs.first().kind, Dialogs::Kind::Information);
        QCOMPARE(w.dialogs.first().title, QStringLiteral("提示"));
        QCOMPARE(w.dialogs.first().text, QStringLiteral("请先连接助听器"));
        QCOMPARE(w.window->worker()->sequenceCounter(), seq);
        QCOMPARE(w.status(), QStringLiteral("无操作"));
    }

    void transferProgress_data()
    {
        QTest::addColumn<int>("subCmd");
        QTest::addColumn<int>("requestBytes");
        QTest::addColumn<int>("answerBytes");
        QTest::addColumn<bool>("download");
        QTest::addColumn<int>("total");
        QTest::addColumn<QStringList>("texts");

        const QStringList quarters{"读/写进度为: 25.00%", "读/写进度为: 50.00%", "读/写进度为: 75.00%",
                                   "读/写进度为: 100.00%"};
        // A data frame carries 8 header bytes before its 512 data bytes.
        QTest::newRow("download, four chunks of 512") << int(update::ModeFileData) << 8 + 512 << 0 << true
                                                      << 2048 << quarters;
        QTest::newRow("read-back, four answers of 256") << int(update::ModeReadBackData) << 1 << 256 << false
                                                        << 1024 << quarters;
        QTest::newRow("three eighths") << int(update::ConfigFileData) << 8 + 384 << 0 << true << 1024
                                       << QStringList{"读/写进度为: 37.50%"};
    }

    void transferProgress()
    {
        QFETCH(int, subCmd);
        QFETCH(int, requestBytes);
        QFETCH(int, answerBytes);
        QFETCH(bool, download);
        QFETCH(int, total);
        QFETCH(QStringList, texts);

        // The start-up reads are answered at once; the transfer frames are
        // answered one by one by the test, so each step can be looked at.
        VirtualHearingAid device(fourChannels());
        PtyPeer peer;
        peer.setResponder([&device](const PtyPeer::Request &r) {
            return r.cmd == cmd::Update ? QByteArray() : deviceAnswer(device, r);
        });
        Win w;
        QVERIFY(w.build(peer.slavePath()));
        QVERIFY(openOn(w, peer));
        QTRY_COMPARE(w.status(), QStringLiteral("操作成功"));

        if (download)
            w.window->session()->setDownloadTotal(total);
        else
            w.window->session()->setReadBackTotal(total);
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(w.window->worker()->sendCmd(cmd::Update, uchar(subCmd), QByteArray(requestBytes, '\x01')), 0);
        const int before = kStartupFrames.size();
        for (int i = 0; i < texts.size(); ++i) {
            QTRY_COMPARE(peer.requests().size(), before + i + 1);
            peer.write(PtyPeer::ok(peer.requests().last(), QByteArray(answerBytes, '\x5A')));
            QTRY_COMPARE(w.progress(), texts.at(i));
        }
        auto *bar = w.child<QProgressBar>("showProcessProgressBar");
        QCOMPARE(bar->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QTRY_COMPARE(w.status(), QStringLiteral("操作成功"));

        // Closing the port resets the strip.
        QTest::mouseClick(w.child<QPushButton>("SerialPortCloseBtn"), Qt::LeftButton);
        QTRY_COMPARE(w.deviceStatus(), QStringLiteral("未连接"));
        QCOMPARE(w.progress(), QStringLiteral("读/写进度为: 0.00%"));
        QCOMPARE(w.status(), QStringLiteral("无操作"));
        QCOMPARE(w.lamp(), kLampGray);
        QCOMPARE(w.statusStyle(), QStringLiteral("color:black;"));
        QVERIFY(!w.window->isPortOpen());
    }

    void reopenRunsStartupAgain()
    {
        VirtualHearingAid device(fourChannels());
        PtyPeer peer;
        peer.setResponder([&device](const PtyPeer::Request &r) { return deviceAnswer(device, r); });
        Win w;
        QVERIFY(w.build(peer.slavePath()));
        QVERIFY(openOn(w, peer));
        QTRY_COMPARE(w.status(), QStringLiteral("操作成功"));
        auto *count = w.child<QComboBox>("WDRCChannelCounBox");
        count->setEnabled(false);
        QTest::mouseClick(w.child<QPushButton>("SerialPortCloseBtn"), Qt::LeftButton);
        QTRY_VERIFY(!w.window->isPortOpen());
        QVERIFY(count->isEnabled());

        peer.clearRequests();
        QVERIFY(openOn(w, peer));
        QTRY_COMPARE(peer.requests().size(), kStartupFrames.size());
        // The numbering goes on where it stopped.
        QCOMPARE(peer.requests().first().seq, quint16(2 * kStartupFrames.size()));
        QTRY_COMPARE(w.status(), QStringLiteral("操作成功"));
    }

    // A port that goes away by itself is said in red, and the strip keeps
    // saying it (the port's own closing does not turn it grey) until the
    // technician does something: opens a port, presses close, or asks for an
    // operation. Refreshing the port list is no such thing.
    void portLossStaysUntilNextAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("lamp");
        QTest::newRow("nothing yet") << "" << "串口被拔出" << kLampRed;
        QTest::newRow("port list refreshed") << "list" << "串口被拔出" << kLampRed;
        QTest::newRow("close pressed") << "close" << "无操作" << kLampGray;
        QTest::newRow("operation asked for") << "operation" << "无操作" << kLampGray;
        QTest::newRow("another port opened") << "open" << "操作成功" << kLampGreen;
    }

    void portLossStaysUntilNextAction()
    {
        QFETCH(QString, action);
        QFETCH(QString, status);
        QFETCH(QString, lamp);
        VirtualHearingAid device(fourChannels());
        const auto answer = [&device](const PtyPeer::Request &r) { return deviceAnswer(device, r); };
        auto lost = std::make_unique<PtyPeer>();
        PtyPeer other;
        QVERIFY(lost->isValid() && other.isValid());
        lost->setResponder(answer);
        other.setResponder(answer);
        Win w;
        QVERIFY(w.build(lost->slavePath() + QLatin1Char(':') + other.slavePath()));
        QVERIFY(openOn(w, *lost));
        QTRY_COMPARE(w.status(), QStringLiteral("操作成功"));

        lost.reset(); // the far end goes: the line hangs up
        // The strip hears of the closed port last of all.
        QTRY_COMPARE(w.deviceStatus(), QStringLiteral("未连接"));
        QVERIFY(!w.window->isPortOpen());
        QCoreApplication::processEvents();
        QCOMPARE(w.status(), QStringLiteral("串口被拔出"));
        QCOMPARE(w.lamp(), kLampRed);
        QCOMPARE(w.statusStyle(), QStringLiteral("color:red;"));

        if (action == QLatin1String("list")) {
            auto *box = w.child<ComboBoxCustom>("SerialNameBox");
            QTest::mousePress(box, Qt::LeftButton);
            QTest::mouseRelease(box, Qt::LeftButton);
            box->hidePopup();
        } else if (action == QLatin1String("close")) {
            w.click("SerialPortCloseBtn");
        } else if (action == QLatin1String("operation")) {
            w.click("VolumeAdd");
            QTRY_COMPARE(w.dialogTexts(), QStringList{QStringLiteral("请先连接助听器")});
        } else if (action == QLatin1String("open")) {
            QVERIFY(openOn(w, other));
        }
        QTRY_COMPARE(w.status(), status);
        QCoreApplication::processEvents();
        QCOMPARE(w.status(), status);
        QCOMPARE(w.lamp(), lamp);
    }

    // Each count query of the start-up (three of them) and of every WDRC
    // read gets the same unsupported answer; the technician hears of it once
    // per connection.
    void unsupportedCountReportedOncePerConnection()
    {
        const QString box = QStringLiteral("设备报告的通道数量5不受支持");
        VirtualHearingAid device(fourChannels());
        PtyPeer peer;
        peer.setResponder([&device](const PtyPeer::Request &r) {
            if (r.cmd == cmd::Algorithm && r.subCmd == algo::ReadChannelCount)
                return PtyPeer::ok(r, QByteArray(1, 5));
            return deviceAnswer(device, r);
        });
        Win w;
        QVERIFY(w.build(peer.slavePath()));
        QVERIFY(openOn(w, peer));
        QTRY_COMPARE(w.status(), kSuccess);
        QCOMPARE(countQueries(peer), 3);
        QCOMPARE(w.dialogTexts(), QStringList{box});
        QCOMPARE(w.dialogs.first().kind, Dialogs::Kind::Information);
        QCOMPARE(w.dialogs.first().title, QStringLiteral("提示"));

        w.markStatus();
        w.click("WDRCReadArgTogether");
        QTRY_COMPARE(w.status(), kSuccess);
        QCOMPARE(countQueries(peer), 4);
        QCOMPARE(w.dialogTexts(), QStringList{box});

        // A new connection may be another device: it is told again, once.
        QVERIFY(w.pressClose());
        QVERIFY(openOn(w, peer));
        QTRY_COMPARE(w.status(), kSuccess);
        QCOMPARE(countQueries(peer), 7);
        QCOMPARE(w.dialogTexts(), (QStringList{box, box}));
    }

    // ---- focus ---------------------------------------------------------------

    void focusOnTabSelection_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("focus");
        QTest::newRow("WDRC") << 1 << "FrequencyBandCoBoxFirst";
        QTest::newRow("NR") << 3 << "NoiseHorizontalSlider";
        QTest::newRow("NLI") << 4 << "NRNLICalibrationLeftLineEdit";
        QTest::newRow("permissions") << 5 << "InitPasswordLevelCombox";
        QTest::newRow("pure tone") << 6 << "soundPresLE";
        QTest::newRow("OTA") << 7 << "firmwareUpdataFilePathlineEdit";
        QTest::newRow("configuration") << 8 << "VolumeKeyModeRadioBtn";
        QTest::newRow("serial port") << 0 << "SerialNameBox";
    }

    void focusOnTabSelection()
    {
        QFETCH(int, index);
        QFETCH(QString, focus);
        Win *w = shared();
        w->window->activateWindow();
        QApplication::setActiveWindow(w->window.get());
        QVERIFY(QTest::qWaitForWindowActive(w->window.get()));
        auto *tabs = w->child<QTabWidget>("tabWidget");
        tabs->setCurrentIndex(2); // start on the EQ page, which focuses nothing
        w->child("EQArgRead64ChannelBtn")->setFocus();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        QCOMPARE(tabs->currentIndex(), index);
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    }

    void focusCycles_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::newRow("NR") << 3 << "NRARGWriteBtn" << "NoiseHorizontalSlider";
        QTest::newRow("NLI") << 4 << "NRNLIDataWriteBtn" << "NRNLICalibrationLeftLineEdit";
        QTest::newRow("permissions") << 5 << "clearPasswdBt" << "InitPasswordLevelCombox";
        QTest::newRow("pure tone") << 6 << "voiceCtrlBt" << "soundPresLE";
        QTest::newRow("OTA") << 7 << "OTADataSplicingBtn" << "firmwareUpdataFilePathlineEdit";
        QTest::newRow("configuration") << 8 << "CfgCmdWriteAllBtn" << "VolumeKeyModeRadioBtn";
        QTest::newRow("WDRC") << 1 << "WDRCwriteArgTogether" << "FrequencyBandCoBoxFirst";
        QTest::newRow("EQ") << 2 << "EQArgWrite64ChannelBtn" << QString(); // first band slider
    }

    void focusCycles()
    {
        QFETCH(int, page);
        QFETCH(QString, last);
        QFETCH(QString, first);
        Win *w = shared();
        w->window->activateWindow();
        QApplication::setActiveWindow(w->window.get());
        QVERIFY(QTest::qWaitForWindowActive(w->window.get()));
        w->child<QTabWidget>("tabWidget")->setCurrentIndex(page);
        if (first.isEmpty()) {
            const auto bands = w->child("EQScrollAreaWidgetContents")->findChildren<CEQItemWidget *>();
            first = bands.isEmpty() ? QStringLiteral("EQArgRead64ChannelBtn") : bands.first()->slider()->objectName();
        }
        QWidget *lastW = w->child(last.toLatin1().constData());
        lastW->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), lastW);
        QTest::keyClick(lastW, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), first);
    }

    // The chain covers the rows in use, however many there are and whenever
    // they came: built with the window, restored from the settings file, or
    // chosen in the count box afterwards.
    void wdrcTabChainRunsColumnByColumn_data()
    {
        QTest::addColumn<QString>("saved");  // the settings file's channel count
        QTest::addColumn<QString>("chosen"); // the count picked in the box after the start
        QTest::addColumn<int>("rows");
        QTest::newRow("as built") << "" << "" << 4;
        QTest::newRow("16 from the settings file") << "16" << "" << 16;
        QTest::newRow("32 from the settings file") << "32" << "" << 32;
        QTest::newRow("8 chosen in the box") << "" << "8" << 8;
        QTest::newRow("32 saved, 4 chosen") << "32" << "4" << 4;
    }

    void wdrcTabChainRunsColumnByColumn()
    {
        QFETCH(QString, saved);
        QFETCH(QString, chosen);
        QFETCH(int, rows);
        QTemporaryDir settingsDir;
        QVERIFY(settingsDir.isValid());
        const QByteArray previousSettings = qgetenv("HAC_SETTINGS_FILE");
        if (!saved.isEmpty()) {
            const QString file = settingsDir.filePath(QStringLiteral("cfgFile.json"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(QByteArray(R"({"WDRCData": {"ChannelCount": ")") + saved.toLatin1() + "\"}}") > 0);
            f.close();
            qputenv("HAC_SETTINGS_FILE", file.toLocal8Bit());
        }
        Win w;
        const bool built = w.build(QString());
        if (!saved.isEmpty())
            qputenv("HAC_SETTINGS_FILE", previousSettings);
        QVERIFY(built);
        QApplication::setActiveWindow(w.window.get());
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w.child<QTabWidget>("tabWidget")->setCurrentIndex(1);
        auto *count = w.child<QComboBox>("WDRCChannelCounBox");
        if (!chosen.isEmpty()) {
            const int i = count->findText(chosen);
            QVERIFY(i >= 0);
            count->setCurrentIndex(i);
        }
        QCOMPARE(count->currentText(), QString::number(rows));
        QCOMPARE(w.rowsInUse().size(), rows);
        QStringList expected{"FrequencyBandCoBoxFirst", "WDRCChannelCounBox"};
        for (const char *column : {"GainComBox_%1", "CTComBox_%1", "CRSpinBox_%1", "MPOComBox_%1"}) {
            for (int k = 0; k < rows; ++k)
                expected << QString::fromLatin1(column).arg(k);
        }
        expected << "WDRCATLineEdit" << "WDRCRTLineEdit" << "WDRCReadArgTogether" << "WDRCwriteArgTogether"
                 << "FrequencyBandCoBoxFirst";

        QWidget *start = w.child("FrequencyBandCoBoxFirst");
        start->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), start);
        QStringList seen{start->objectName()};
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // A spin box's focus is on its inner line edit.
            QWidget *f = QApplication::focusWidget();
            seen << (f->objectName().isEmpty() && f->parentWidget() ? f->parentWidget()->objectName()
                                                                     : f->objectName());
        }
        QCOMPARE(seen, expected);
    }

    // ---- user guide --------------------------------------------------------

    void userGuideOpens()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        Win w;
        QVERIFY(w.build(QString()));
        const QUrl guide = QUrl::fromLocalFile(QCoreApplication::applicationDirPath()
                                               + QStringLiteral("/Korvex助听器控制台使用说明.pdf"));

        QTest::mouseClick(w.child<QPushButton>("userGuiBtn"), Qt::LeftButton);
        // F1 on a widget that does not take the key reaches the window.
        QTest::keyClick(w.child("KRXLogLabel"), Qt::Key_F1);
        QTest::keyClick(w.window.get(), Qt::Key_F1);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

        QCOMPARE(catcher.urls, (QList<QUrl>{guide, guide, guide}));
        // Whether the viewer then really comes up is the system's business:
        // the strip says where the guide is in any case.
        QCOMPARE(w.status(), QStringLiteral("正在打开使用说明：%1").arg(guide.toLocalFile()));
        QCOMPARE(w.lamp(), kLampGreen);
        // The guide ships beside the program.
        QVERIFY2(QFileInfo(guide.toLocalFile()).size() > 1000, qPrintable(guide.toLocalFile()));
        QFile pdf(guide.toLocalFile());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
    }

    // No program to open a PDF with: the request fails for real (no URL
    // handler of the test's, and a PATH without any document launcher, as on
    // a station without a desktop's PDF viewer), and the strip says, in red,
    // where the guide is, so that it can be opened by hand.
    void userGuideWithoutViewerNamesItsPath()
    {
        QTemporaryDir emptyBin;
        QVERIFY(emptyBin.isValid());
        const QByteArray path = qgetenv("PATH");
        Win w;
        QVERIFY(w.build(QString()));
        qputenv("PATH", emptyBin.path().toLocal8Bit());
        QTest::keyClick(w.window.get(), Qt::Key_F1);
        qputenv("PATH", path);
        const QString guide =
            QCoreApplication::applicationDirPath() + QStringLiteral("/Korvex助听器控制台使用说明.pdf");
        QCOMPARE(w.status(), QStringLiteral("未能打开使用说明，请用PDF阅读器打开：%1").arg(guide));
        QCOMPARE(w.lamp(), kLampRed);
        QCOMPARE(w.statusStyle(), QStringLiteral("color:red;"));
    }

    // ---- worker thread ---------------------------------------------------------

    void workerThreadJoinedOnDestruction()
    {
        PtyPeer peer;
        peer.setResponder([](const PtyPeer::Request &) { return QByteArray(); }); // keep a frame outstanding
        Win w;
        QVERIFY(w.build(peer.slavePath()));
        QPointer<SerialWork> worker = w.window->worker();
        QPointer<QThread> thread = w.window->workerThread();
        QVERIFY(worker && thread);
        QVERIFY(thread->isRunning());
        QCOMPARE(worker->thread(), thread.data());
        QVERIFY(thread != QThread::currentThread());
        QVERIFY(openOn(w, peer));
        QTRY_COMPARE(peer.requests().size(), 1);

        w.destroyWindow();
        QVERIFY(worker.isNull());
        QVERIFY(thread.isNull());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
