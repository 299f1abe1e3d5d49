// The main window frame driven for real: offscreen, with real clicks and
// keys, talking over a pseudo-terminal to a scripted peer that it opens
// through the HAC_EXTRA_PORTS entry of its port list.

#include "widgets/dialogs.h"
#include "app/mainwindow.h"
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
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// Reaches the shared state the panels use, which the tests need to set up
// transfers and to observe the start-up state.
class TestWindow : public CHearingAidvMainWindow
{
public:
    void setDownloadTotal(int n) { session()->setDownloadTotal(n); }
    void setReadBackTotal(int n) { session()->setReadBackTotal(n); }
    int deviceChannelCount() const { return session()->channelCount(); }
    bool reportsCfgUnsupported() const { return session()->reportCfgAllUnsupported(); }
};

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

const QString kGray = QStringLiteral("border-radius:8px;background-color:gray;");
const QString kGreen = QStringLiteral("border-radius:8px;background-color:green;");
const QString kRed = QStringLiteral("border-radius:8px;background-color:red;");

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
    QList<Dialogs::Request> m_dialogs;
    // One window for the checks that only look at it or move the focus.
    std::unique_ptr<TestWindow> m_shared;
    TestWindow *shared()
    {
        if (!m_shared) {
            m_shared = makeWindow(QString());
            QApplication::setActiveWindow(m_shared.get());
        }
        return m_shared.get();
    }

    template<typename T = QWidget>
    static T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qWarning("no widget %s", name);
        return c;
    }

    // A window whose port list offers `peerPath` (and `extra` after it).
    static std::unique_ptr<TestWindow> makeWindow(const QString &ports)
    {
        qputenv("HAC_EXTRA_PORTS", ports.toLocal8Bit());
        auto w = std::make_unique<TestWindow>();
        w->show();
        return w;
    }

    static int indexOfEntry(QWidget *w, const QString &text)
    {
        return child<QComboBox>(w, "SerialNameBox")->findText(text);
    }

    // Picks the peer's entry and presses "open"; returns when the port is open.
    static bool openOn(TestWindow *w, const PtyPeer &peer)
    {
        auto *box = child<QComboBox>(w, "SerialNameBox");
        const int idx = indexOfEntry(w, QStringLiteral("虚拟助听器(%1)").arg(peer.slavePath()));
        if (idx < 0)
            return false;
        box->setCurrentIndex(idx);
        QTest::mouseClick(child<QPushButton>(w, "SerialPortOpenBtn"), Qt::LeftButton);
        return QTest::qWaitFor([w] { return w->isPortOpen(); }, 5000);
    }

    static QString resultText(QWidget *w) { return child<QLabel>(w, "errorMsgShowLabel")->text(); }
    static QString lamp(QWidget *w) { return child(w, "isSuccessStatusShowWidget")->styleSheet(); }
    static QString textStyle(QWidget *w) { return child<QLabel>(w, "errorMsgShowLabel")->styleSheet(); }
    static QString devStatus(QWidget *w) { return child<QLabel>(w, "statusBarShowDeviceStatusLabel")->text(); }
    static QString progress(QWidget *w) { return child<QProgressBar>(w, "showProcessProgressBar")->text(); }

private slots:
    void initTestCase()
    {
        fillResultTexts();
        fillFileKindNames();
        Dialogs::setHandler([this](const Dialogs::Request &r) {
            m_dialogs.append(r);
            return QVariant(int(QMessageBox::Ok));
        });
    }

    void cleanupTestCase()
    {
        m_shared.reset();
        Dialogs::setHandler({});
    }

    void init() { m_dialogs.clear(); }

    // ---- the form ----------------------------------------------------------

    void tabsInOrder()
    {
        auto w = makeWindow(QString());
        auto *tabs = child<QTabWidget>(w.get(), "tabWidget");
        const QStringList pages{"tab_9", "tab", "tab_2", "tab_3", "tab_10", "tab_4", "tab_6", "tab_7", "tab_8"};
        const QStringList titles{"串口配置", "WDRC", "EQ", "NR", "NLI", "权限控制", "纯音控制", "OTA", "配置"};
        QCOMPARE(tabs->count(), pages.size());
        for (int i = 0; i < pages.size(); ++i) {
            QCOMPARE(tabs->widget(i)->objectName(), pages.at(i));
            QCOMPARE(tabs->tabText(i), titles.at(i));
        }
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabPosition(), QTabWidget::West);
        QVERIFY(qobject_cast<CustomTabStyle *>(tabs->tabBar()->style()));
        QCOMPARE(tabs->tabBar()->tabRect(0).size(), QSize(90, 30));

        // The flash page is built with all its widgets but not reachable.
        QWidget *flash = child(w.get(), "tab_Flash");
        QVERIFY(flash);
        QCOMPARE(tabs->indexOf(flash), -1);
        QVERIFY(child(w.get(), "FlashReadTE"));
        QVERIFY(flash->isAncestorOf(child(w.get(), "flashSwitchBtn")));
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
        auto w = makeWindow(QString());
        qunsetenv("HAC_FLASH_TAB");
        auto *tabs = child<QTabWidget>(w.get(), "tabWidget");
        const int page = tabs->indexOf(child(w.get(), "tab_Flash"));
        QCOMPARE(tabs->count(), kept ? 10 : 9);
        QCOMPARE(page, kept ? tabs->indexOf(child(w.get(), "tab_4")) + 1 : -1);
        if (kept)
            QCOMPARE(tabs->tabText(page), QStringLiteral("Flash操作"));
        QCOMPARE(tabs->currentIndex(), 0);
    }

    void widgetsOnForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        const QList<QPair<const char *, const char *>> widgets{
            // frame, serial port, status strip
            {"SerialNameBox", "ComboBoxCustom"}, {"FreLabel", "QLabel"}, {"comboBoxFre", "QComboBox"},
            {"SerialPortOpenBtn", "QPushButton"}, {"SerialPortCloseBtn", "QPushButton"},
            {"RestoreSerialBtn", "QPushButton"}, {"userGuiBtn", "QPushButton"}, {"VersionBtn", "QPushButton"},
            {"KRXLogLabel", "QLabel"}, {"statusBarShowDeviceStatusLabel", "QLabel"},
            {"statusBarShowIsPermissionsLabel", "QLabel"}, {"isSuccessStatusShowWidget", "QWidget"},
            {"errorMsgShowLabel", "QLabel"}, {"showProcessProgressBar", "QProgressBar"},
            // volume, scenario, switches, parameter sets
            {"groupBox_Volume", "QGroupBox"}, {"channelLeftCtrlBtn", "QCheckBox"}, {"channelRightCtrlBtn", "QCheckBox"},
            {"VolumeAdd", "QPushButton"}, {"VolumeLessen", "QPushButton"},
            {"ReadCurrVolumeLeftChannel", "QLabel"}, {"ReadCurrVolumeRightChannel", "QLabel"},
            {"VolumeMuteLeftSwithBtn", "SwitchButton"}, {"VolumeMuteRightSwithBtn", "SwitchButton"},
            {"groupBoxModeType", "QGroupBox"}, {"modeTypeBtn_0", "QRadioButton"}, {"modeTypeBtn_1", "QRadioButton"},
            {"modeTypeBtn_2", "QRadioButton"}, {"modeTypeBtn_3", "QRadioButton"},
            {"algBypassSwitch", "SwitchButton"}, {"algFFTSwitchBtn", "SwitchButton"}, {"algHSSwitchBtn", "SwitchButton"},
            {"algNRSwitchBtn", "SwitchButton"}, {"algWDRCSwitchBtn", "SwitchButton"}, {"algEQSwitchBtn", "SwitchButton"},
            {"algNLISwitchBtn", "SwitchButton"}, {"label_2", "QLabel"}, {"algFFTModeLabel", "QLabel"},
            {"algHSDescLabel", "QLabel"}, {"algNRDescLabel", "QLabel"}, {"algWDRCDescLabel", "QLabel"},
            {"algEQDescLabel", "QLabel"}, {"algNliDescLabel", "QLabel"}, {"groupBoxAlgArg", "QGroupBox"},
            {"AlgARGBtn_1", "QPushButton"}, {"AlgARGBtn_4", "QPushButton"},
            // WDRC
            {"WDRCChannelCounBox", "QComboBox"}, {"FrequencyBandCoBoxFirst", "QComboBox"},
            {"scrollArea", "RubberScrollArea"}, {"scrollAreaWidgetContents", "QWidget"},
            {"WDRCATLineEdit", "QLineEdit"}, {"WDRCRTLineEdit", "QLineEdit"}, {"WDRCReadArg", "QPushButton"},
            {"WDRCReadArgTogether", "QPushButton"}, {"WDRCwriteArgTogether", "QPushButton"},
            {"WDRCwriteArg", "QPushButton"}, {"WDRCErrorInfoShowLabel", "QLabel"},
            {"graphicsViewFirst", "QtCharts::QChartView"}, {"AlgUIDataToFileBtn", "QPushButton"},
            {"AlgFileDataToUiBtn", "QPushButton"},
            // EQ, NR, NLI
            {"EQArgscrollArea", "RubberScrollArea"}, {"EQScrollAreaWidgetContents", "QWidget"},
            {"EQArgRead64ChannelBtn", "QPushButton"}, {"EQArgWrite64ChannelBtn", "QPushButton"},
            {"NoiseHorizontalSlider", "QSlider"}, {"NoiseNumberShowLabel", "QLabel"},
            {"NoiseNumberShowLabel_2", "QLabel"}, {"NRARGReadBtn", "QPushButton"}, {"NRARGWriteBtn", "QPushButton"},
            {"NRNLICalibrationLeftLineEdit", "QLineEdit"}, {"NRNLICalibrationRightLineEdit", "QLineEdit"},
            {"showNRNLISPLLabel", "QLabel"}, {"NRNLIErrorShowLabel", "QLabel"},
            {"NRNLIDataReadBtn", "QPushButton"}, {"NRNLIDataWriteBtn", "QPushButton"},
            // passwords
            {"InitPasswordEdit", "LineEditPassword"}, {"permPasswdLE", "LineEditPassword"},
            {"changeOldpaswdLE", "LineEditPassword"}, {"changeNewpaswdLE", "LineEditPassword"},
            {"changeConfirmPaswdLE", "LineEditPassword"}, {"clearPaswdLE", "LineEditPassword"},
            {"InitPasswordLevelCombox", "QComboBox"}, {"getPermLevelCombox", "QComboBox"},
            {"changePaswdLevelCombox", "QComboBox"}, {"clearPaswdLevelCombox", "QComboBox"},
            {"InitPasswordErrorShow", "QLabel"}, {"SetPasswdErrorShow", "QLabel"},
            {"ModifyPasswdErrorShow", "QLabel"}, {"ClearPasswdErrorShow", "QLabel"},
            {"getInitPasswordBt", "QPushButton"}, {"getPermissionBt", "QPushButton"},
            {"changePasswdBt", "QPushButton"}, {"clearPasswdBt", "QPushButton"},
            // flash
            {"FlashReadAddressLE", "QLineEdit"}, {"FlashReadLenthLE", "QLineEdit"}, {"FlashReadToUiBt", "QPushButton"},
            {"FlashReadToFileBt", "QPushButton"}, {"FlashReadTE", "QTextEdit"}, {"FlashReadFileNameLE", "QLineEdit"},
            {"FlashFileReadBtn", "QPushButton"}, {"FlashEraseAddressLE", "QLineEdit"}, {"FlashEraseCombox", "QComboBox"},
            {"FlashEraseBt", "QPushButton"}, {"FlashVerifyAddressLE", "QLineEdit"}, {"FlashVerifyLenthLE", "QLineEdit"},
            {"flashVerifyResultLb", "QLabel"}, {"FlashVerifyBt", "QPushButton"}, {"FLashCopySrcAddressLE", "QLineEdit"},
            {"FlashCopyDestAddrLE", "QLineEdit"}, {"FlashCopyLenthLE", "QLineEdit"}, {"FlashCopyBt", "QPushButton"},
            {"flashSwitchBtn", "SwitchButton"}, {"FlashFromAddressLE", "QLineEdit"}, {"FlashFromLenthLE", "QLineEdit"},
            {"FlashFromTE", "HexTextEdit"}, {"FlashFromUiBt", "QPushButton"}, {"IsFileFullSizecheckBox", "QCheckBox"},
            {"FlashFromFileNameLE", "QLineEdit"}, {"flashOpenFIleBt", "QPushButton"}, {"FlashFromFileBt", "QPushButton"},
            // pure tone
            {"soundPresLE", "QLineEdit"}, {"soundFrequencyLE", "QLineEdit"}, {"soundCycleLE", "QLineEdit"},
            {"soundContinueLE", "QLineEdit"}, {"soundNumsLE", "QLineEdit"}, {"ToneCtrlErrorShow", "QLabel"},
            {"voiceCtrlBt", "QPushButton"},
            // OTA
            {"firmwareUpdataFilePathlineEdit", "LineEditToolTip"}, {"firmwareUpdataBrowsFileBtn", "QPushButton"},
            {"firmwareUpdataWriteBtn", "QPushButton"}, {"firmwareUpdataErrorLabel", "QLabel"},
            {"configFilePathEdit", "LineEditToolTip"}, {"configBrowseBtn", "QPushButton"},
            {"configReadBtn", "QPushButton"}, {"confgWriteBtn", "QPushButton"}, {"cfgFileShowErrorLabel", "QLabel"},
            {"exportArgCountBox", "QComboBox"}, {"algGroupBox_1", "QGroupBox"}, {"algGroupBox_4", "QGroupBox"},
            {"AlgArgUpdataFilePathlineEdit_1", "LineEditToolTip"}, {"AlgArgUpdataFilePathlineEdit_4", "LineEditToolTip"},
            {"AlgArgUpdataBrowesFileBtn_2", "QPushButton"}, {"AlgArgUpdataReadBtn_3", "QPushButton"},
            {"AlgArgUpdataWriteBtn_4", "QPushButton"}, {"AlgArgErrorLabel_1", "QLabel"},
            {"AlgArgErrorLabel_5", "QLabel"}, {"OTADataSplicingBtn", "QPushButton"},
            {"OtaModelViewImageBtn", "QPushButton"},
            // configuration
            {"VolumeKeyModeRadioBtn", "QRadioButton"}, {"VolumeKeyStallNumComBox", "QComboBox"},
            {"VolumeKeyStepComBox", "QComboBox"}, {"VolumeKeyCyCleComBox", "QComboBox"},
            {"VolumeKeyModeShowRangeLabel", "QLabel"}, {"VolumeKnobModeRadioBtn", "QRadioButton"},
            {"VolumeKnobRangeComBox", "QComboBox"}, {"VolumeKnobDirectionComBox", "QComboBox"},
            {"pickupLeftChannelPGAEdit", "QLineEdit"}, {"pickupRightChannelPGAEdit", "QLineEdit"},
            {"pickupLeftChannelDGAEdit", "QLineEdit"}, {"pickupRightChannelDGAEdit", "QLineEdit"},
            {"pickupArgShowErrorLabel", "QLabel"}, {"playbackArgLeftChannelDGAEdilt", "QLineEdit"},
            {"playbackArgRightChannelDGAEdilt", "QLineEdit"}, {"playBackArgShowErrorLabel", "QLabel"},
            {"LeftChannelPreGainBox", "QComboBox"}, {"RightChannelPreGainBox", "QComboBox"},
            {"cbCutLowFreq", "QComboBox"}, {"AlgArgCountBox", "QComboBox"}, {"CfgCmdReadAllBtn", "QPushButton"},
            {"CfgCmdWriteAllBtn", "QPushButton"}, {"VolumeReadDataBtn", "QPushButton"},
            {"VolumeWirteDataBtn", "QPushButton"}, {"pickupArgReadDataBtn", "QPushButton"},
            {"pickupArgWriteDataBtn", "QPushButton"}, {"playbackArgReadDataBtn", "QPushButton"},
            {"playbackArgWriteDataBtn", "QPushButton"}, {"AlgArgCountReadBtn", "QPushButton"},
            {"AlgArgCountWriteBtn", "QPushButton"}, {"VloumeWidget", "QWidget"}, {"PickupArgWidget", "QWidget"},
            {"BackUpWidget", "QWidget"}, {"ArgNumWidget", "QWidget"}, {"DeviceTypeWidget", "QWidget"},
            {"DeviceModeNumLeftMicBox", "ComboBoxCustom"}, {"DeviceModeNumRightMicBox", "ComboBoxCustom"},
            {"DeviceModeNumLeftReceiverBox", "ComboBoxCustom"}, {"DeviceModeNumRightReceiverBox", "ComboBoxCustom"},
            {"DeviceModeNumReadDataBtn", "QPushButton"}, {"DeviceModeNumWriteDataBtn", "QPushButton"},
            {"CfgCreatFileBtn", "QPushButton"}, {"PreviewCfgFileBtn", "QPushButton"},
        };
        for (const auto &p : widgets)
            QTest::newRow(p.first) << QString::fromLatin1(p.first) << QString::fromLatin1(p.second);
    }

    void widgetsOnForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        const auto found = shared()->findChildren<QWidget *>(name);
        QCOMPARE(found.size(), 1);
        QVERIFY2(found.first()->inherits(type.toLatin1().constData()),
                 qPrintable(QStringLiteral("%1 is a %2").arg(name, found.first()->metaObject()->className())));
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
        TestWindow *w = shared();
        QWidget *c = w->findChild<QWidget *>(name);
        QVERIFY(c);
        QCOMPARE(c->isHidden(), hidden);
    }

    void startState()
    {
        auto w = makeWindow(QString());
        QCOMPARE(w->windowTitle(), QStringLiteral("CHearingAidvMainWindow")); // main() puts the product title
        QCOMPARE(devStatus(w.get()), QStringLiteral("未连接"));
        QCOMPARE(child<QLabel>(w.get(), "statusBarShowIsPermissionsLabel")->text(), QStringLiteral("无"));
        QCOMPARE(resultText(w.get()), QStringLiteral("无操作"));
        QCOMPARE(lamp(w.get()), kGray);
        QCOMPARE(textStyle(w.get()), QString());
        QCOMPARE(progress(w.get()), QStringLiteral("读/写进度为: 0.00%"));
        QCOMPARE(child<QLabel>(w.get(), "FreLabel")->text(), QStringLiteral("256000"));
        QCOMPARE(child<QComboBox>(w.get(), "comboBoxFre")->currentText(), QStringLiteral("256000"));
        QVERIFY(!child<QLabel>(w.get(), "KRXLogLabel")->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(w->deviceChannelCount(), 4);
        QVERIFY(w->reportsCfgUnsupported());
        QVERIFY(!w->isPortOpen());
    }

    // ---- port list ---------------------------------------------------------

    void portListKeepsIndex()
    {
        const int system = QSerialPortInfo::availablePorts().size();
        auto w = makeWindow(QStringLiteral("/dev/ptmx-a::/tmp/hac-b:"));
        auto *box = child<ComboBoxCustom>(w.get(), "SerialNameBox");
        QCOMPARE(box->count(), system + 2);
        QCOMPARE(box->itemText(system), QStringLiteral("虚拟助听器(/dev/ptmx-a)"));
        QCOMPARE(box->itemText(system + 1), QStringLiteral("虚拟助听器(/tmp/hac-b)"));
        QCOMPARE(box->currentIndex(), 0);

        // The list is refilled when the box is pressed; the index stays, even
        // when the entries changed order meanwhile.
        box->setCurrentIndex(system + 1);
        qputenv("HAC_EXTRA_PORTS", "/tmp/hac-b:/dev/ptmx-a:/tmp/hac-c");
        QTest::mousePress(box, Qt::LeftButton);
        QTest::mouseRelease(box, Qt::LeftButton);
        box->hidePopup();
        QCOMPARE(box->count(), system + 3);
        QCOMPARE(box->currentIndex(), system + 1);
        QCOMPARE(box->currentText(), QStringLiteral("虚拟助听器(/dev/ptmx-a)"));

        // A right click refills nothing.
        qputenv("HAC_EXTRA_PORTS", "");
        QTest::mouseClick(box, Qt::RightButton);
        QCOMPARE(box->count(), system + 3);
    }

    void openFailsOnMissingPort()
    {
        auto w = makeWindow(QStringLiteral("/nonexistent/hac-tty"));
        auto *box = child<QComboBox>(w.get(), "SerialNameBox");
        box->setCurrentIndex(indexOfEntry(w.get(), QStringLiteral("虚拟助听器(/nonexistent/hac-tty)")));
        QTest::mouseClick(child<QPushButton>(w.get(), "SerialPortOpenBtn"), Qt::LeftButton);
        QTRY_COMPARE(resultText(w.get()), QStringLiteral("串口打开失败"));
        QCOMPARE(lamp(w.get()), kRed);
        QCOMPARE(textStyle(w.get()), QStringLiteral("color:red;"));
        QCOMPARE(devStatus(w.get()), QStringLiteral("未连接"));
        QVERIFY(!w->isPortOpen());
    }

    // ---- talking to the device ----------------------------------------------

    void startupReads()
    {
        VirtualHearingAid device(fourChannels());
        PtyPeer peer;
        QVERIFY(peer.isValid());
        peer.setResponder([&device](const PtyPeer::Request &r) { return deviceAnswer(device, r); });
        auto w = makeWindow(peer.slavePath());
        QSignalSpy spy(&peer, &PtyPeer::requestReceived);
        QVERIFY(openOn(w.get(), peer));

        QTRY_COMPARE(resultText(w.get()), QStringLiteral("操作成功"));
        QCOMPARE(lamp(w.get()), kGreen);
        QCOMPARE(textStyle(w.get()), QStringLiteral("color:green;"));
        QCOMPARE(devStatus(w.get()), QStringLiteral("已连接"));

        const auto &reqs = peer.requests();
        QCOMPARE(reqs.size(), kStartupFrames.size());
        for (int i = 0; i < reqs.size(); ++i) {
            const QString where = QStringLiteral("frame %1").arg(i);
            QVERIFY2(reqs.at(i).cmd == kStartupFrames.at(i).cmd && reqs.at(i).subCmd == kStartupFrames.at(i).sub,
                     qPrintable(where + QStringLiteral(": %1/%2").arg(reqs.at(i).cmd).arg(reqs.at(i).subCmd, 0, 16)));
            QCOMPARE(reqs.at(i).seq, quint16(2 * i)); // even, one step per frame, from 0
            QVERIFY2(reqs.at(i).payload.isEmpty(), qPrintable(where));
        }
        QCOMPARE(w->deviceChannelCount(), 4);
        // The configuration read-all was among them.
        QVERIFY(!w->reportsCfgUnsupported());
        QVERIFY(!w->worker()->responseTimer()->isActive());
        QVERIFY2(m_dialogs.isEmpty(), qPrintable(m_dialogs.isEmpty() ? QString() : m_dialogs.first().text));
    }

    void answerStopsOrGoesOn_data()
    {
        QTest::addColumn<int>("failAt");   // index into the start-up frames
        QTest::addColumn<int>("result");   // result code given there
        QTest::addColumn<int>("written");  // frames the peer sees in the end
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lampStyle");

        QTest::newRow("out of range stops the rest")
            << 1 << 0x06 << 2 << QStringLiteral("返回码：06 参数超出范围") << kRed;
        QTest::newRow("control-specific text")
            << 3 << 0xF0 << 4 << QStringLiteral("返回码：F0 ") << kRed;
        QTest::newRow("code without any text")
            << 12 << 0x42 << 13 << QStringLiteral("返回码：42 ") << kRed;
        QTest::newRow("channel count refused, the queue goes on")
            << 0 << 0x07 << kStartupFrames.size() << QStringLiteral("操作成功") << kGreen;
        QTest::newRow("audio compensation unsupported after the read-all")
            << kStartupFrames.size() - 1 << 0x05 << kStartupFrames.size() << QStringLiteral("操作成功") << kGreen;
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
        auto w = makeWindow(peer.slavePath());
        QVERIFY(openOn(w.get(), peer));

        QTRY_COMPARE(resultText(w.get()), text);
        QCOMPARE(lamp(w.get()), lampStyle);
        QTRY_VERIFY(!w->worker()->isBusy());
        QCOMPARE(w->worker()->queuedCount(), 0);
        QCOMPARE(peer.requests().size(), written);
    }

    void noAnswerTimesOut()
    {
        PtyPeer peer;
        peer.setResponder([](const PtyPeer::Request &) { return QByteArray(); });
        auto w = makeWindow(peer.slavePath());
        QVERIFY(openOn(w.get(), peer));

        // While the first frame is out: waiting, and the timer runs here.
        QTRY_COMPARE(peer.requests().size(), 1);
        QTRY_VERIFY(w->worker()->responseTimer()->isActive());
        QCOMPARE(w->worker()->responseTimer()->thread(), QThread::currentThread());
        QCOMPARE(resultText(w.get()), QStringLiteral("等待结果"));
        QCOMPARE(lamp(w.get()), kGray);
        QCOMPARE(textStyle(w.get()), QStringLiteral("color:black;"));

        QTRY_COMPARE_WITH_TIMEOUT(resultText(w.get()), QStringLiteral("设备无响应"), 6000);
        QCOMPARE(lamp(w.get()), kRed);
        QTRY_COMPARE(devStatus(w.get()), QStringLiteral("已掉线"));
        // The rest of the start-up reads was dropped.
        QTRY_VERIFY(!w->worker()->isBusy());
        QCOMPARE(peer.requests().size(), 1);
    }

    void sendWithPortClosedAsksToConnect()
    {
        auto w = makeWindow(QString());
        const quint16 seq = w->worker()->sequenceCounter();
        QCOMPARE(w->worker()->sendCmd(cmd::Control, cmd::control::ReadVolume), -1);
        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(m_dialogs.first().kind, Dialogs::Kind::Information);
        QCOMPARE(m_dialogs.first().title, QStringLiteral("提示"));
        QCOMPARE(m_dialogs.first().text, QStringLiteral("请先连接助听器"));
        QCOMPARE(w->worker()->sequenceCounter(), seq);
        QCOMPARE(resultText(w.get()), QStringLiteral("无操作"));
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
        QTest::newRow("download, four chunks of 512") << int(cmd::update::ModeFileData) << 8 + 512 << 0 << true
                                                      << 2048 << quarters;
        QTest::newRow("read-back, four answers of 256") << int(cmd::update::ModeReadBackData) << 1 << 256 << false
                                                        << 1024 << quarters;
        QTest::newRow("three eighths") << int(cmd::update::ConfigFileData) << 8 + 384 << 0 << true << 1024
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
        auto w = makeWindow(peer.slavePath());
        QVERIFY(openOn(w.get(), peer));
        QTRY_COMPARE(resultText(w.get()), QStringLiteral("操作成功"));

        if (download)
            w->setDownloadTotal(total);
        else
            w->setReadBackTotal(total);
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(w->worker()->sendCmd(cmd::Update, uchar(subCmd), QByteArray(requestBytes, '\x01')), 0);
        const int before = kStartupFrames.size();
        for (int i = 0; i < texts.size(); ++i) {
            QTRY_COMPARE(peer.requests().size(), before + i + 1);
            peer.write(PtyPeer::ok(peer.requests().last(), QByteArray(answerBytes, '\x5A')));
            QTRY_COMPARE(progress(w.get()), texts.at(i));
        }
        auto *bar = child<QProgressBar>(w.get(), "showProcessProgressBar");
        QCOMPARE(bar->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QTRY_COMPARE(resultText(w.get()), QStringLiteral("操作成功"));

        // Closing the port resets the strip.
        QTest::mouseClick(child<QPushButton>(w.get(), "SerialPortCloseBtn"), Qt::LeftButton);
        QTRY_COMPARE(devStatus(w.get()), QStringLiteral("未连接"));
        QCOMPARE(progress(w.get()), QStringLiteral("读/写进度为: 0.00%"));
        QCOMPARE(resultText(w.get()), QStringLiteral("无操作"));
        QCOMPARE(lamp(w.get()), kGray);
        QCOMPARE(textStyle(w.get()), QStringLiteral("color:black;"));
        QVERIFY(!w->isPortOpen());
    }

    void reopenRunsStartupAgain()
    {
        VirtualHearingAid device(fourChannels());
        PtyPeer peer;
        peer.setResponder([&device](const PtyPeer::Request &r) { return deviceAnswer(device, r); });
        auto w = makeWindow(peer.slavePath());
        QVERIFY(openOn(w.get(), peer));
        QTRY_COMPARE(resultText(w.get()), QStringLiteral("操作成功"));
        auto *count = child<QComboBox>(w.get(), "WDRCChannelCounBox");
        count->setEnabled(false);
        QTest::mouseClick(child<QPushButton>(w.get(), "SerialPortCloseBtn"), Qt::LeftButton);
        QTRY_VERIFY(!w->isPortOpen());
        QVERIFY(count->isEnabled());

        peer.clearRequests();
        QVERIFY(openOn(w.get(), peer));
        QTRY_COMPARE(peer.requests().size(), kStartupFrames.size());
        // The numbering goes on where it stopped.
        QCOMPARE(peer.requests().first().seq, quint16(2 * kStartupFrames.size()));
        QTRY_COMPARE(resultText(w.get()), QStringLiteral("操作成功"));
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
        TestWindow *w = shared();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *tabs = child<QTabWidget>(w, "tabWidget");
        tabs->setCurrentIndex(2); // start on the EQ page, which focuses nothing
        child(w, "EQArgRead64ChannelBtn")->setFocus();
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
        TestWindow *w = shared();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        child<QTabWidget>(w, "tabWidget")->setCurrentIndex(page);
        if (first.isEmpty()) {
            const auto bands = child(w, "EQScrollAreaWidgetContents")->findChildren<CEQItemWidget *>();
            first = bands.isEmpty() ? QStringLiteral("EQArgRead64ChannelBtn") : bands.first()->slider()->objectName();
        }
        QWidget *lastW = child(w, last.toLatin1().constData());
        lastW->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), lastW);
        QTest::keyClick(lastW, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), first);
    }

    void wdrcTabChainRunsColumnByColumn()
    {
        auto w = makeWindow(QString());
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        child<QTabWidget>(w.get(), "tabWidget")->setCurrentIndex(1);

        int rows = 0;
        for (QObject *o : child(w.get(), "scrollAreaWidgetContents")->children())
            rows += o->objectName() == QLatin1String("enableWidget") ? 1 : 0;
        QStringList expected{"FrequencyBandCoBoxFirst", "WDRCChannelCounBox"};
        for (const char *column : {"GainComBox_%1", "CTComBox_%1", "CRSpinBox_%1", "MPOComBox_%1"}) {
            for (int k = 0; k < rows; ++k)
                expected << QString::fromLatin1(column).arg(k);
        }
        expected << "WDRCATLineEdit" << "WDRCRTLineEdit" << "WDRCReadArgTogether" << "WDRCwriteArgTogether"
                 << "FrequencyBandCoBoxFirst";

        QWidget *start = child(w.get(), "FrequencyBandCoBoxFirst");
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
        auto w = makeWindow(QString());
        const QUrl guide = QUrl::fromLocalFile(QCoreApplication::applicationDirPath()
                                               + QStringLiteral("/Korvex助听器控制台使用说明.pdf"));

        QTest::mouseClick(child<QPushButton>(w.get(), "userGuiBtn"), Qt::LeftButton);
        // F1 on a widget that does not take the key reaches the window.
        QTest::keyClick(child(w.get(), "KRXLogLabel"), Qt::Key_F1);
        QTest::keyClick(w.get(), Qt::Key_F1);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

        QCOMPARE(catcher.urls, (QList<QUrl>{guide, guide, guide}));
        // The guide ships beside the program.
        QVERIFY2(QFileInfo(guide.toLocalFile()).size() > 1000, qPrintable(guide.toLocalFile()));
        QFile pdf(guide.toLocalFile());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
    }

    // ---- worker thread ---------------------------------------------------------

    void workerThreadJoinedOnDestruction()
    {
        PtyPeer peer;
        peer.setResponder([](const PtyPeer::Request &) { return QByteArray(); }); // keep a frame outstanding
        auto w = makeWindow(peer.slavePath());
        QPointer<SerialWork> worker = w->worker();
        QPointer<QThread> thread = w->workerThread();
        QVERIFY(worker && thread);
        QVERIFY(thread->isRunning());
        QCOMPARE(worker->thread(), thread.data());
        QVERIFY(thread != QThread::currentThread());
        QVERIFY(openOn(w.get(), peer));
        QTRY_COMPARE(peer.requests().size(), 1);

        w.reset();
        QVERIFY(worker.isNull());
        QVERIFY(thread.isNull());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
