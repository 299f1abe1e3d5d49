// The flash page driven through the real window (kept in it by
// HAC_FLASH_TAB=1): keys and clicks on its widgets, frames over a
// pseudo-terminal to a scripted device that answers reads from a fixed byte
// pattern, and the fields, files and status texts after the answers.

#include "app/mainwindow.h"
#include "core/filekinds.h"
#include "core/flash_codec.h"
#include "link/commands.h"
#include "link/resulttexts.h"
#include "link/serialwork.h"
#include "panels/flash_panel.h"
#include "session/devicesession.h"
#include "tests/support/ptypeer.h"
#include "widgets/dialogs.h"
#include "widgets/hexview.h"
#include "widgets/switchbutton.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

// Packs a command group and subcommand into one hash key, the group in the high byte: group 3 with
// subcommand 0x22 gives 0x0322. The responder and m_results both use it, so both sides of a lookup
// must build the key the same way.
int key(uchar cmd, uchar subCmd)
{
    return (cmd << 8) | subCmd;
}

QByteArray hex(const char *spaced)
{
    // Blanks are stripped before decoding, so "12 34 56 78" gives the four bytes 0x12, 0x34, 0x56,
    // 0x78.
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

quint32 le32(const QByteArray &b, int offset)
{
    // Reads four bytes from offset as a little-endian value, which the caller must make sure
    // exist. The loop starts at the highest byte so that it ends up most significant: payload
    // bytes 00 10 00 00 give 0x00001000.
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uchar(b.at(offset + i));
    return v;
}

// What the scripted device holds at an address: differs from chunk to
// chunk, so a chunk out of place shows.
uchar patternAt(quint32 address)
{
    // Mixes in address >> 8 so that chunks whose low bytes are the same still differ. Address 0
    // gives 5, address 1 gives 36, and address 0x100 gives (7936 + 7 + 5) & 0xFF = 12.
    return uchar((address * 31u + (address >> 8) * 7u + 5u) & 0xFF);
}

QByteArray pattern(quint32 address, quint32 length)
{
    // The device answers with exactly the length asked for; address + i wraps in 32 bits for
    // ranges that reach the top of the address space.
    QByteArray b(int(length), '\0');
    for (quint32 i = 0; i < length; ++i)
        b[int(i)] = char(patternAt(address + i));
    return b;
}

// "3/22:00 10 00 00 00 02 00 00": group, subcommand, payload (hex, lower case).
QString describe(const PtyPeer::Request &r)
{
    // The group prints in decimal and the subcommand as two hex digits, so a frame compares as one
    // string; the payload bytes are joined by single blanks.
    return QStringLiteral("%1/%2:%3")
        .arg(r.cmd)
        .arg(r.subCmd, 2, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(r.payload.toHex(' ')));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that can't be opened reads as a marker text rather than as empty bytes. This way a
    // comparison with expected contents fails even when the expected data is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // Truncate makes the file hold exactly data, even where an earlier, longer file stood. True
    // only when every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Texts the status label and progress bar show, compared verbatim. kSuccess marks a finished
// command, and kFull is the bar's format at completion.
const QString kSuccess = QStringLiteral("操作成功");
const QString kNoPort = QStringLiteral("请先连接助听器");
const QString kFull = QStringLiteral("读/写进度为: 100.00%");

} // namespace

// QtTest runs each private slot in turn, with init before it and cleanup after it. Every test
// therefore gets a fresh window, temporary folder and scripted device state, while the
// pseudo-terminal peer lives for the whole run.
class TestFlashPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void pageKeptInTheWindow();
    void addressFieldsRegroup_data();
    void addressFieldsRegroup();
    void lengthFieldsAdmitOnly32BitCounts_data();
    void lengthFieldsAdmitOnly32BitCounts();

    void readIntoWindow_data();
    void readIntoWindow();
    void hexViewHoldsEveryByteRead();
    void readAsksForItsChunksAsItGoes();
    void inputRefused_data();
    void inputRefused();
    void singleCommands_data();
    void singleCommands();
    void verifyResultShown();
    void protectionSwitch();
    void writeFromWindowTyped();
    void writeFromWindowInChunks();

    void readIntoFile_data();
    void readIntoFile();
    void readIntoFileOtherSuffixRefused();
    void interruptedReadLeavesNoDump_data();
    void interruptedReadLeavesNoDump();
    void readsBackToBackKeepTheirOwnChunks();
    void flashDataSlotReachesThePage();

    void writeFromFile_data();
    void writeFromFile();
    void wholeFileSwitchDisablesLength();
    void fileDialogsStartWhereLastUsed_data();
    void fileDialogsStartWhereLastUsed();

private:
    template <class T = QWidget>
    T *child(const char *name) const
    {
        // Widgets are looked up by object name. A missing one aborts the whole run with qFatal, so
        // a renamed widget stops everything at once instead of crashing on a null pointer later.
        T *w = m_win->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("widget %s missing", name);
        return w;
    }
    QString status() const { return child<QLabel>("errorMsgShowLabel")->text(); }
    // The bar's text is read from its format string, which is where the percentage shown as kFull
    // appears.
    QString progress() const { return child<QProgressBar>("showProcessProgressBar")->format(); }
    QStringList sent() const;
    QStringList dialogTexts() const;
    // Returns false instead of failing itself, so callers wrap it in QVERIFY and the failure is
    // reported at the calling test.
    bool openPort();
    void showFlashPage();
    void click(const char *name);
    // Replaces a field's text by typing into it.
    void type(const char *field, const QString &text);
    QString tempPath(const QString &name) const { return m_dir->filePath(name); }

    // Owned by the test object as its Qt parent, and built once in initTestCase, so its
    // pseudo-terminal path stays the same for every window.
    PtyPeer *m_peer = nullptr;
    // Built in init and deleted in cleanup. fileDialogsStartWhereLastUsed replaces it mid-test, so
    // nothing should keep the old pointer.
    CHearingAidvMainWindow *m_win = nullptr;
    // Replaced in init and released in cleanup, which deletes each test's files with it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The settings file of the windows built here: none unless a test
    // writes one before it builds its own window.
    QTemporaryDir m_settingsDir;
    // Every dialog the window asked for, in order; the handler set in initTestCase appends to it.
    QList<Dialogs::Request> m_dialogs;
    // Read at the moment a file dialog opens, so a test sets it before the click that opens the
    // dialog.
    QString m_fileAnswer; // what a file dialog answers
    // The scripted device: result codes other than 0 by command, the read
    // (counted from 1) that is refused with m_readFailCode or, with code 0,
    // never answered; the verify answer's data.
    QHash<int, uchar> m_results;
    // Counts only FlashRead frames with an 8-byte payload, from 1 across the whole test. The
    // responder compares it with m_failRead after increasing it, so m_failRead = 2 hits the second
    // chunk.
    int m_readCount = 0;
    int m_failRead = 0;
    uchar m_readFailCode = 0;
    QByteArray m_verifyData;
};

// The environment must be set before init builds the first window, which is why it is done here,
// ahead of every test.
void TestFlashPanel::initTestCase()
{
    fillResultTexts();
    fillFileKindNames();
    m_peer = new PtyPeer(this);
    QVERIFY(m_peer->isValid());
    // openPort later looks in the port box for an entry built from this same slave path.
    qputenv("HAC_EXTRA_PORTS", m_peer->slavePath().toLocal8Bit());
    qputenv("HAC_FLASH_TAB", "1");
    QVERIFY(m_settingsDir.isValid());
    // The settings file lives in a folder of its own. Tests that write it and then build a window
    // see the remembered folders, and cleanup removes the file so that later windows start with
    // none.
    qputenv("HAC_SETTINGS_FILE", m_settingsDir.filePath(QStringLiteral("cfgFile.json")).toLocal8Bit());
    // Answers are chosen in a fixed order. A nonzero code in m_results wins over everything for
    // its command, then come reads, verify, and the two fixed answers, and every other command
    // falls back to layoutData.
    m_peer->setResponder([this](const PtyPeer::Request &r) {
        const int k = key(r.cmd, r.subCmd);
        if (m_results.value(k, 0) != 0)
            return PtyPeer::answer(r, m_results.value(k));
        // A read payload is the address and then the length, both little-endian. "00 10 00 00 00
        // 02 00 00" asks for 512 bytes from 0x1000 and is answered with pattern(0x1000, 512).
        if (k == key(cmd::Update, update::FlashRead) && r.payload.size() == 8) {
            if (++m_readCount == m_failRead)
                return m_readFailCode ? PtyPeer::answer(r, m_readFailCode) : QByteArray();
            return PtyPeer::ok(r, pattern(le32(r.payload, 0), le32(r.payload, 4)));
        }
        // The verify answer is whatever the test stored; init resets it to four zero bytes.
        if (k == key(cmd::Update, update::FlashVerify))
            return PtyPeer::ok(r, m_verifyData);
        if (k == key(cmd::Algorithm, algo::ReadChannelCount))
            return PtyPeer::ok(r, hex("04"));
        if (k == key(cmd::Config, cfg::ReadVolumeOperation))
            return PtyPeer::ok(r, hex("01")); // by keys
        return PtyPeer::ok(r, PtyPeer::layoutData(r));
    });
    // Dialogs never show. Each request is recorded, file dialogs return m_fileAnswer, and any
    // other box is answered as if Ok had been pressed.
    Dialogs::setHandler([this](const Dialogs::Request &r) {
        m_dialogs.append(r);
        if (r.kind == Dialogs::Kind::SaveFile || r.kind == Dialogs::Kind::OpenFile)
            return QVariant(m_fileAnswer);
        return QVariant(int(QMessageBox::Ok));
    });
}

void TestFlashPanel::init()
{
    // Reset of the scripted device, so a failure code or a failing read set by one test never
    // reaches the next.
    m_dialogs.clear();
    m_results.clear();
    m_readCount = 0;
    m_failRead = 0;
    m_readFailCode = 0;
    m_verifyData = hex("00 00 00 00");
    m_fileAnswer.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The peer outlives the windows, so frames seen in earlier tests are dropped before the new
    // window is built.
    m_peer->clearRequests();
    m_win = new CHearingAidvMainWindow;
    m_win->show();
    // Waiting for exposure lets the window's layout and port scan start before any test touches
    // its widgets.
    QVERIFY(QTest::qWaitForWindowExposed(m_win));
}

void TestFlashPanel::cleanup()
{
    delete m_win;
    m_win = nullptr;
    m_dir.reset();
    // Removing the settings file keeps a file written by fileDialogsStartWhereLastUsed from giving
    // later windows remembered folders.
    QFile::remove(m_settingsDir.filePath(QStringLiteral("cfgFile.json")));
}

void TestFlashPanel::cleanupTestCase()
{
    // An empty handler is installed once every test has run.
    Dialogs::setHandler({});
    qunsetenv("HAC_FLASH_TAB");
    qunsetenv("HAC_SETTINGS_FILE");
}

QStringList TestFlashPanel::sent() const
{
    QStringList out;
    // Requests are described in the order the peer received them, so comparisons check frame order
    // as well as content.
    for (const PtyPeer::Request &r : m_peer->requests())
        out << describe(r);
    return out;
}

QStringList TestFlashPanel::dialogTexts() const
{
    QStringList out;
    for (const Dialogs::Request &r : m_dialogs)
        out << r.text;
    return out;
}

bool TestFlashPanel::openPort()
{
    auto *tabs = child<QTabWidget>("tabWidget");
    // The port controls live on the first tab, which is selected before their widgets are clicked.
    tabs->setCurrentIndex(0);
    auto *box = child<QComboBox>("SerialNameBox");
    const QString entry = QStringLiteral("虚拟助听器(%1)").arg(m_peer->slavePath());
    // The window lists its ports once shown, from a scan in the background.
    if (!QTest::qWaitFor([&] { return box->findText(entry) >= 0; }, 10000))
        return false;
    // The entry is looked up again after the wait, because only the wait's result says the entry
    // appeared.
    const int index = box->findText(entry);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    click("SerialPortOpenBtn");
    // Both conditions are required: the port open and the status label showing kSuccess for the
    // open itself.
    if (!QTest::qWaitFor([this] { return m_win->isPortOpen() && status() == kSuccess; }, 10000))
        return false;
    // Frames, dialogs and the status text left by opening the port are cleared, so each test sees
    // only what its own actions caused.
    m_peer->clearRequests();
    m_dialogs.clear();
    child<QLabel>("errorMsgShowLabel")->clear();
    return true;
}

void TestFlashPanel::showFlashPage()
{
    auto *tabs = child<QTabWidget>("tabWidget");
    // The flash tab is located by its page widget rather than by index, so reordering tabs does
    // not break this.
    tabs->setCurrentIndex(tabs->indexOf(child("tab_Flash")));
}

void TestFlashPanel::click(const char *name)
{
    QWidget *w = child(name);
    // Widgets on the flash page are clicked with that page current, so they are shown when they
    // get the mouse events.
    if (child("tab_Flash")->isAncestorOf(w))
        showFlashPage();
    if (qobject_cast<SwitchButton *>(w)) {
        // A switch still sliding from an earlier click is waited out for up to 2 s, so a new click
        // is not lost or merged into a running animation.
        if (auto *slide = w->findChild<QTimer *>())
            QVERIFY2(QTest::qWaitFor([slide] { return !slide->isActive(); }, 2000), "switch keeps sliding");
    }
    // A check box is clicked near its left edge, 6 pixels in and halfway down, where its box is
    // drawn. The middle of a wide check box can lie past its label.
    const QPoint at = qobject_cast<QCheckBox *>(w) ? QPoint(6, w->height() / 2) : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
}

void TestFlashPanel::type(const char *field, const QString &text)
{
    showFlashPage();
    auto *edit = child<QLineEdit>(field);
    // Select all and Delete empty the field through the keyboard. Keys are then sent one by one,
    // so the field's input filtering handles each key as a user's would.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// ---- the page and its fields ----------------------------------------------------

void TestFlashPanel::pageKeptInTheWindow()
{
    // Besides its place between tab_4 and tab_6 and its title, the page's read-file name field and
    // file read button must stay hidden.
    auto *tabs = child<QTabWidget>("tabWidget");
    const int page = tabs->indexOf(child("tab_Flash"));
    QCOMPARE(page, tabs->indexOf(child("tab_4")) + 1);
    QCOMPARE(tabs->tabText(page), QStringLiteral("Flash操作"));
    QCOMPARE(tabs->indexOf(child("tab_6")), page + 1);
    QVERIFY(!child("FlashReadFileNameLE")->isVisibleTo(m_win));
    QVERIFY(!child("FlashFileReadBtn")->isVisibleTo(m_win));
}

void TestFlashPanel::addressFieldsRegroup_data()
{
    // Each row types keys into one address field and names the text the field must then show.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    for (const char *f : {"FlashReadAddressLE", "FlashEraseAddressLE", "FlashVerifyAddressLE",
                          "FLashCopySrcAddressLE", "FlashCopyDestAddrLE", "FlashFromAddressLE"}) {
        // Every address field groups hex digits in pairs: eight keys become four pairs separated
        // by blanks.
        QTest::addRow("%s: 1 to 8", f) << f << "12345678" << "12 34 56 78";
    }
    // Digits are shown upper case and an odd last digit stands alone: "abc" becomes "AB C".
    QTest::newRow("lower case, odd count") << "FlashReadAddressLE" << "abc" << "AB C";
    QTest::newRow("blanks typed") << "FlashReadAddressLE" << "1 2 3" << "12 3";
    // Keys that are not hex digits are dropped: "1g-2x" keeps only 1 and 2.
    QTest::newRow("not hex ignored") << "FlashReadAddressLE" << "1g-2x" << "12";
    QTest::newRow("a ninth digit does not fit") << "FlashReadAddressLE" << "123456789" << "12 34 56 78";
}

void TestFlashPanel::addressFieldsRegroup()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    const QByteArray name = field.toLatin1();
    type(name.constData(), keys);
    auto *edit = child<QLineEdit>(name.constData());
    QCOMPARE(edit->text(), shown);
    // Eleven characters hold eight digits and the three blanks between their pairs.
    QCOMPARE(edit->maxLength(), 11);
    // The cursor ends after the last character, so regrouping while typing never leaves it inside
    // the text.
    QCOMPARE(edit->cursorPosition(), shown.size());
}

void TestFlashPanel::lengthFieldsAdmitOnly32BitCounts_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    for (const char *f : {"FlashReadLenthLE", "FlashFromLenthLE", "FlashVerifyLenthLE", "FlashCopyLenthLE"})
        QTest::addRow("%s: largest", f) << f << "4294967295" << "4294967295";
    // A tenth digit that would make the count 4294967296 is refused, so the field stops at nine
    // digits.
    QTest::newRow("one more stops a digit short") << "FlashReadLenthLE" << "4294967296" << "429496729";
    // A leading zero is dropped, and "1e3 " keeps only its digits.
    QTest::newRow("no leading zero") << "FlashReadLenthLE" << "0512" << "512";
    QTest::newRow("digits only") << "FlashReadLenthLE" << "1e3 " << "13";
}

void TestFlashPanel::lengthFieldsAdmitOnly32BitCounts()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    const QByteArray name = field.toLatin1();
    type(name.constData(), keys);
    QCOMPARE(child<QLineEdit>(name.constData())->text(), shown);
    // Ten characters are the digits of 4294967295.
    QCOMPARE(child<QLineEdit>(name.constData())->maxLength(), 10);
}

// ---- reads into the window, single commands, writes from the window -------------

void TestFlashPanel::readIntoWindow_data()
{
    // Each row gives the typed address and decimal length, and the read frames expected on the
    // wire in order.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QStringList>("frames");
    // 1300 bytes make chunks of 512, 512 and 276 at 0x1000, 0x1200 and 0x1400. 276 is 0x114, which
    // shows as the little-endian length "14 01 00 00".
    QTest::newRow("2*512 + 276 from 00 00 10 00")
        << "00001000" << "1300"
        << QStringList{"3/22:00 10 00 00 00 02 00 00", "3/22:00 12 00 00 00 02 00 00", "3/22:00 14 00 00 14 01 00 00"};
    QTest::newRow("exactly 1024")
        << "00000000" << "1024" << QStringList{"3/22:00 00 00 00 00 02 00 00", "3/22:00 02 00 00 00 02 00 00"};
    // Three bytes from 0x00FFFFFD end exactly at 0x00FFFFFF and fit in one frame.
    QTest::newRow("ending at 00 FF FF FF") << "00FFFFFD" << "3" << QStringList{"3/22:fd ff ff 00 03 00 00 00"};
    // The console does not know how large the device's flash is: a read
    // anywhere in the address space is the device's to answer.
    QTest::newRow("above 7F FF FF FF") << "80000000" << "3" << QStringList{"3/22:00 00 00 80 03 00 00 00"};
}

// After a read into the window, the hex view must hold exactly the new range in dumpLines form,
// the frames must be as listed, and the bar must be full.
void TestFlashPanel::readIntoWindow()
{
    QFETCH(QString, address);
    QFETCH(QString, length);
    QFETCH(QStringList, frames);
    QVERIFY(openPort());
    // What an earlier read left goes.
    child<HexView>("FlashReadTE")->append(0x123, QByteArray("old"));
    type("FlashReadAddressLE", address);
    type("FlashReadLenthLE", length);
    click("FlashReadToUiBt");
    QTRY_COMPARE(status(), kSuccess);
    QCOMPARE(sent(), frames);
    // The address is parsed back from the field's grouped text, so the check uses whatever the
    // field made of the keys.
    const quint32 at = flash::parseAddress(child<QLineEdit>("FlashReadAddressLE")->text()).value();
    QTRY_COMPARE(child<HexView>("FlashReadTE")->text(), flash::dumpLines(at, pattern(at, length.toUInt())));
    QCOMPARE(progress(), kFull);
}

// A long read from an address off the line grid: the view's text, read back
// line by line, is every byte read, each line at the address of its first.
void TestFlashPanel::hexViewHoldsEveryByteRead()
{
    QVERIFY(openPort());
    const quint32 at = 0x00012345;
    // 64 KiB plus 100 bytes is 65636 bytes, sent as 129 frames; the longer timeout allows for that
    // many round trips.
    const quint32 length = 64 * 1024 + 100;
    type("FlashReadAddressLE", "00012345");
    type("FlashReadLenthLE", QString::number(length));
    click("FlashReadToUiBt");
    QTRY_COMPARE_WITH_TIMEOUT(status(), kSuccess, 20000);
    auto *view = child<HexView>("FlashReadTE");
    // Lines start at the read address itself, not at a multiple of 16, so there are (65636 + 15) /
    // 16 = 4103 lines, the last one with 4 bytes.
    QCOMPARE(view->lineCount(), int((length + 15) / 16));
    // Copying gives every line, not only those on screen.
    view->setFocus();
    QTest::keySequence(view, QKeySequence::Copy);
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied, view->text());
    const QStringList lines = copied.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), view->lineCount());
    QCOMPARE(view->lineText(view->lineCount() - 1), lines.last());
    QByteArray shown;
    // A line is 8 upper-case hex digits of address, two blanks, and 1 to 16 byte pairs separated
    // by blanks.
    const QRegularExpression line(QStringLiteral("^([0-9A-F]{8})  ([0-9A-F]{2}(?: [0-9A-F]{2}){0,15})$"));
    for (const QString &l : lines) {
        const QRegularExpressionMatch m = line.match(l);
        QVERIFY2(m.hasMatch(), qPrintable(l));
        // Each line's address must equal the start plus the bytes before it: the second line is at
        // 0x12355.
        QCOMPARE(m.captured(1).toUInt(nullptr, 16), at + quint32(shown.size()));
        shown += QByteArray::fromHex(m.captured(2).toLatin1());
    }
    QCOMPARE(shown.size(), int(length));
    QVERIFY(shown == pattern(at, length));
}

// The frames of a long read are asked for as the answers come: never more
// than the read's window queued in the link, and on the wire exactly the
// frames of the whole range, in order.
void TestFlashPanel::readAsksForItsChunksAsItGoes()
{
    QVERIFY(openPort());
    const QString path = tempPath("long.bin");
    m_fileAnswer = path;
    const quint32 at = 0x00100000;
    // 300 full chunks plus 7 bytes make 301 frames, far more than the link is allowed to hold
    // queued at once.
    const quint32 length = 300 * 512 + 7;
    type("FlashReadAddressLE", "00100000");
    type("FlashReadLenthLE", QString::number(length));
    int mostQueued = 0;
    int answers = 0;
    const QMetaObject::Connection c =
        connect(m_win->session(), &DeviceSession::answered, this, [&](uchar, uchar subCmd, const QVector<uchar> &) {
            if (subCmd != update::FlashRead)
                return;
            ++answers;
            mostQueued = qMax(mostQueued, m_win->worker()->queuedCount());
        });
    click("FlashReadToFileBt");
    mostQueued = qMax(mostQueued, m_win->worker()->queuedCount());
    QTRY_COMPARE_WITH_TIMEOUT(status(), kSuccess, 20000);
    disconnect(c);
    QCOMPARE(answers, 301);
    QVERIFY2(mostQueued <= FlashPanel::kReadWindow, qPrintable(QString::number(mostQueued)));
    // At least one frame must have been waiting at some sample, so the bound above is not met
    // merely because nothing was ever queued.
    QVERIFY2(mostQueued >= 1, "no frame was ever queued ahead");
    QStringList expected;
    // The expected wire traffic is every payload of the whole range, with the same prefix the read
    // frames show above.
    for (const QByteArray &p : flash::readPayloads(at, length))
        expected << QStringLiteral("3/22:") + QString::fromLatin1(p.toHex(' '));
    QCOMPARE(sent(), expected);
    QVERIFY(readFile(path) == pattern(at, length));
}

void TestFlashPanel::inputRefused_data()
{
    // Each row names the button to press, the field values typed first, and the refusal text
    // expected in red.
    QTest::addColumn<QString>("button");
    // Field name and text, set before the button is pressed.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("message");
    QTest::newRow("read, no length") << "FlashReadToUiBt" << QStringList{"FlashReadLenthLE", ""}
                                     << "请先输入Flash读取的长度";
    QTest::newRow("read to file, no length")
        << "FlashReadToFileBt" << QStringList{"FlashReadLenthLE", ""} << "请先输入Flash读取的长度";
    // Six hex digits are three pairs, fewer than the four an address needs.
    QTest::newRow("read, three pairs") << "FlashReadToUiBt" << QStringList{"FlashReadAddressLE", "000010"}
                                       << "请输入正确的地址参数";
    // A range past FF FF FF FF is named as such, whatever the operation.
    QTest::newRow("read past 0xFFFFFFFF")
        << "FlashReadToUiBt" << QStringList{"FlashReadAddressLE", "FFFFFFFF", "FlashReadLenthLE", "2"}
        << "Flash读取范围超出FFFFFFFF";
    // From 0xFFFFFF00, 256 bytes end exactly at 0xFFFFFFFF, so 257 is the first length that is
    // refused.
    QTest::newRow("read to file past 0xFFFFFFFF")
        << "FlashReadToFileBt" << QStringList{"FlashReadAddressLE", "FFFFFF00", "FlashReadLenthLE", "257"}
        << "Flash读取范围超出FFFFFFFF";
    // From 0xFFFFFFF0, 16 bytes fit, so 17 is one byte over.
    QTest::newRow("verify past 0xFFFFFFFF")
        << "FlashVerifyBt" << QStringList{"FlashVerifyAddressLE", "FFFFFFF0", "FlashVerifyLenthLE", "17"}
        << "Flash校验范围超出FFFFFFFF";
    // For a copy it is the destination range that overflows: 0xFFFFFFFE plus 3 bytes.
    QTest::newRow("copy destination past 0xFFFFFFFF")
        << "FlashCopyBt"
        << QStringList{"FLashCopySrcAddressLE", "00000000", "FlashCopyDestAddrLE", "FFFFFFFE", "FlashCopyLenthLE", "3"}
        << "Flash备份范围超出FFFFFFFF";
    // The write's length comes from the two pairs typed into the editor, which is one byte too
    // many at 0xFFFFFFFF.
    QTest::newRow("write past 0xFFFFFFFF")
        << "FlashFromUiBt" << QStringList{"FlashFromAddressLE", "FFFFFFFF", "FlashFromTE", "0A1B"}
        << "Flash烧写范围超出FFFFFFFF";
    QTest::newRow("chip erase, three pairs") << "FlashEraseBt" << QStringList{"FlashEraseAddressLE", "000010"}
                                             << "请输入正确的地址参数";
    QTest::newRow("verify, three pairs") << "FlashVerifyBt"
                                         << QStringList{"FlashVerifyAddressLE", "000010", "FlashVerifyLenthLE", "9"}
                                         << "请输入正确的flash校验的地址参数";
    QTest::newRow("verify, no length") << "FlashVerifyBt" << QStringList() << "请输入正确的flash校验的长度参数";
    QTest::newRow("copy, destination three pairs")
        << "FlashCopyBt" << QStringList{"FlashCopyDestAddrLE", "000001", "FlashCopyLenthLE", "3"}
        << "请输入正确的Flash备份的地址参数";
    QTest::newRow("copy, no length") << "FlashCopyBt" << QStringList() << "请输入正确的Flash备份的长度参数";
    QTest::newRow("write, three pairs") << "FlashFromUiBt" << QStringList{"FlashFromAddressLE", "000010"}
                                        << "请输入正确的地址参数";
    QTest::newRow("write, no data") << "FlashFromUiBt" << QStringList() << "请先输入烧写的数据";
    QTest::newRow("write, no length") << "FlashFromUiBt" << QStringList{"FlashFromTE", "0A", "FlashFromLenthLE", ""}
                                      << "请先输入长度";
    // Five digits leave a lone "2", which the message names.
    QTest::newRow("write, 0A 1B 2") << "FlashFromUiBt" << QStringList{"FlashFromTE", "0A1B2"}
                                    << "数据长度不等于2！错误数据为:2";
    QTest::newRow("write from file, no file") << "FlashFromFileBt" << QStringList() << "请先选择待烧写的文件";
    QTest::newRow("write from file, missing")
        << "FlashFromFileBt" << QStringList{"FlashFromFileNameLE", "/nonexistent/flash.bin"} << "Flash文件不存在";
}

void TestFlashPanel::inputRefused()
{
    QFETCH(QString, button);
    QFETCH(QStringList, fields);
    QFETCH(QString, message);
    QVERIFY(openPort());
    // Values are set in the listed order, so a length typed after the data overrides the length
    // the editor fills in.
    for (int i = 0; i + 1 < fields.size(); i += 2) {
        const QByteArray name = fields.at(i).toLatin1();
        if (name == "FlashFromTE") {
            // Typed, as the hex editor takes keys only.
            showFlashPage();
            child<QTextEdit>("FlashFromTE")->setFocus();
            QTest::keyClicks(child("FlashFromTE"), fields.at(i + 1));
        } else {
            type(name.constData(), fields.at(i + 1));
        }
    }
    // An unchanged sequence counter shows that no frame was even queued, which is stronger than
    // nothing arriving at the device.
    const quint16 before = m_win->worker()->sequenceCounter();
    click(button.toLatin1().constData());
    QCOMPARE(status(), message);
    QCOMPARE(child("errorMsgShowLabel")->styleSheet(), QStringLiteral("color:red;"));
    QCOMPARE(m_win->worker()->sequenceCounter(), before);
    QVERIFY(m_dialogs.isEmpty()); // no file was asked for
    // The short wait gives any frame that did leave time to reach the peer before the empty check.
    QTest::qWait(50);
    QCOMPARE(sent(), QStringList());
}

void TestFlashPanel::singleCommands_data()
{
    // eraseType is the erase box index, which becomes the first byte of an erase payload.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("eraseType");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("frame");
    // With index 0, the chip-erase row sends five zero bytes whatever address was typed.
    QTest::newRow("chip erase ignores the address")
        << "FlashEraseBt" << 0 << QStringList{"FlashEraseAddressLE", "12345678"} << "3/20:00 00 00 00 00";
    // A sector erase sends the index and then the little-endian address: 0x00010000 becomes "00 00
    // 01 00".
    QTest::newRow("sector 00 01 00 00") << "FlashEraseBt" << 2 << QStringList{"FlashEraseAddressLE", "00010000"}
                                        << "3/20:02 00 00 01 00";
    QTest::newRow("block") << "FlashEraseBt" << 1 << QStringList{"FlashEraseAddressLE", "00020000"}
                           << "3/20:01 00 00 02 00";
    QTest::newRow("verify") << "FlashVerifyBt" << 0
                            << QStringList{"FlashVerifyAddressLE", "00001000", "FlashVerifyLenthLE", "9"}
                            << "3/24:00 10 00 00 09 00 00 00";
    // Only the length is typed, so the source and destination come from what the copy fields hold
    // once the window is built, shown here as 0 and 1.
    QTest::newRow("copy, start addresses") << "FlashCopyBt" << 0 << QStringList{"FlashCopyLenthLE", "3"}
                                           << "3/25:00 00 00 00 01 00 00 00 03 00 00 00";
    // Source 0x80000000, destination 0xFFFFFF00 and length 256 (0x100) are each sent
    // little-endian.
    QTest::newRow("copy above 7F FF FF FF")
        << "FlashCopyBt" << 0
        << QStringList{"FLashCopySrcAddressLE", "80000000", "FlashCopyDestAddrLE", "FFFFFF00", "FlashCopyLenthLE",
                       "256"}
        << "3/25:00 00 00 80 00 ff ff ff 00 01 00 00";
}

void TestFlashPanel::singleCommands()
{
    QFETCH(QString, button);
    QFETCH(int, eraseType);
    QFETCH(QStringList, fields);
    QFETCH(QString, frame);
    QVERIFY(openPort());
    child<QComboBox>("FlashEraseCombox")->setCurrentIndex(eraseType);
    for (int i = 0; i + 1 < fields.size(); i += 2)
        type(fields.at(i).toLatin1().constData(), fields.at(i + 1));
    click(button.toLatin1().constData());
    QTRY_COMPARE(status(), kSuccess);
    QCOMPARE(sent(), QStringList{frame});
}

void TestFlashPanel::verifyResultShown()
{
    QVERIFY(openPort());
    type("FlashVerifyLenthLE", "2");
    // The device's CRC-32, low byte first.
    m_verifyData = hex("12 34 56 78");
    click("FlashVerifyBt");
    QTRY_COMPARE(child<QLabel>("flashVerifyResultLb")->text(), QStringLiteral("结果： 0x78563412"));

    // A refused verify leaves no result of another range standing.
    m_results[key(cmd::Update, update::FlashVerify)] = cmd::result::OutOfRange;
    click("FlashVerifyBt");
    QTRY_COMPARE(status(), QStringLiteral("返回码：06 参数超出范围"));
    // The label goes back to its bare prefix, so the earlier 0x78563412 cannot be taken for this
    // range's result.
    QCOMPARE(child<QLabel>("flashVerifyResultLb")->text(), QStringLiteral("结果： "));
}

void TestFlashPanel::protectionSwitch()
{
    // The switch is checked first without a port, and then twice with one.
    auto *sw = child<SwitchButton>("flashSwitchBtn");
    QVERIFY(!sw->isChecked());
    // Without a port the switch goes back and says why in the box.
    click("flashSwitchBtn");
    QVERIFY(!sw->isChecked());
    QCOMPARE(dialogTexts(), QStringList{kNoPort});
    QCOMPARE(m_dialogs.first().title, QStringLiteral("提示"));

    QVERIFY(openPort());
    click("flashSwitchBtn");
    QTRY_COMPARE(status(), kSuccess);
    QVERIFY(sw->isChecked());
    // The status is cleared between the two clicks, so the second QTRY_COMPARE waits for the
    // second command's own success.
    child<QLabel>("errorMsgShowLabel")->clear();
    click("flashSwitchBtn");
    QTRY_COMPARE(status(), kSuccess);
    QVERIFY(!sw->isChecked());
    // Switching on sends payload 00 and switching off sends 01.
    QCOMPARE(sent(), (QStringList{"3/23:00", "3/23:01"}));
    QVERIFY(m_dialogs.isEmpty());
}

void TestFlashPanel::writeFromWindowTyped()
{
    QVERIFY(openPort());
    showFlashPage();
    auto *te = child<QTextEdit>("FlashFromTE");
    te->setFocus();
    // Keys typed into the editor are regrouped as upper-case pairs, as in the address fields.
    QTest::keyClicks(te, QStringLiteral("0a1b2c"));
    QCOMPARE(te->toPlainText(), QStringLiteral("0A 1B 2C"));
    // The length follows the pairs typed, and can be lowered.
    QCOMPARE(child<QLineEdit>("FlashFromLenthLE")->text(), QStringLiteral("3"));
    type("FlashFromLenthLE", "2");
    type("FlashFromAddressLE", "00001000");
    click("FlashFromUiBt");
    QTRY_COMPARE(status(), kSuccess);
    // Only the first two pairs are written, because the lowered length limits the bytes sent:
    // address 0x1000, length 2, then 0a 1b.
    QCOMPARE(sent(), QStringList{"3/21:00 10 00 00 02 00 00 00 0a 1b"});
    QCOMPARE(progress(), kFull);

    // Emptying the editor empties the length.
    te->setFocus();
    // Once the editor is empty, the length field empties with it.
    QTest::keyClick(te, Qt::Key_Delete);
    QCOMPARE(te->toPlainText(), QString());
    QCOMPARE(child<QLineEdit>("FlashFromLenthLE")->text(), QString());
}

void TestFlashPanel::writeFromWindowInChunks()
{
    QVERIFY(openPort());
    const QByteArray data = pattern(0x40000, 1300);
    // Text set directly, not typed, still updates the length field, 1300 bytes here.
    child<QTextEdit>("FlashFromTE")->setPlainText(flash::spacedHex(data).trimmed());
    QCOMPARE(child<QLineEdit>("FlashFromLenthLE")->text(), QStringLiteral("1300"));
    type("FlashFromAddressLE", "00001000");
    // Each acknowledged chunk moves the bar by its share.
    QStringList steps;
    // The bar's text is recorded each time the session reports progress, giving one entry per
    // acknowledged chunk.
    const QMetaObject::Connection c = connect(m_win->session(), &DeviceSession::transferProgress, this,
                                              [&] { steps << progress(); });
    click("FlashFromUiBt");
    QTRY_COMPARE(status(), kSuccess);
    const QList<PtyPeer::Request> reqs = m_peer->requests();
    QCOMPARE(reqs.size(), 3);
    QByteArray joined;
    const quint32 sizes[] = {512, 512, 276};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(reqs.at(i).subCmd, update::FlashWrite);
        // Chunk i starts 512 * i bytes after 0x1000, and its stated length is 512, 512 or 276.
        QCOMPARE(le32(reqs.at(i).payload, 0), quint32(0x1000 + 512 * i));
        QCOMPARE(le32(reqs.at(i).payload, 4), sizes[i]);
        joined += reqs.at(i).payload.mid(8);
    }
    QCOMPARE(joined, data);
    disconnect(c);
    // Shares of 1300 rounded to two places: 512 is 39.38% and 1024 is 78.77%.
    QCOMPARE(steps, (QStringList{"读/写进度为: 39.38%", "读/写进度为: 78.77%", kFull}));
}

// ---- reads into files -------------------------------------------------------------

void TestFlashPanel::readIntoFile_data()
{
    // name is the file the save dialog returns, and text says whether it must hold spaced hex
    // rather than raw bytes.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("text");
    QTest::newRow("bin") << "dump.bin" << false;
    // The suffix is matched without regard to case: .BIN is raw and .Txt is text.
    QTest::newRow("BIN, upper case") << "dump.BIN" << false;
    QTest::newRow("txt") << "dump.txt" << true;
    QTest::newRow("Txt, mixed case") << "dump.Txt" << true;
}

void TestFlashPanel::readIntoFile()
{
    QFETCH(QString, name);
    QFETCH(bool, text);
    QVERIFY(openPort());
    const QString path = tempPath(name);
    // The older, longer content must be gone afterwards, so a file that was only partly
    // overwritten shows up in the comparison.
    QVERIFY(writeFile(path, "an older dump that is longer than the new one ........................"));
    m_fileAnswer = path;
    type("FlashReadAddressLE", "00001000");
    type("FlashReadLenthLE", "1300");
    click("FlashReadToFileBt");
    QTRY_COMPARE(status(), kSuccess);
    QCOMPARE(m_dialogs.size(), 1);
    QCOMPARE(m_dialogs.first().kind, Dialogs::Kind::SaveFile);
    QCOMPARE(m_dialogs.first().text, QStringLiteral("读取到文件"));
    // The save dialog offers both kinds the read can write.
    QCOMPARE(m_dialogs.first().filter, QStringLiteral("Bin Files (*.bin);;Text Files (*.txt)"));
    QCOMPARE(sent().size(), 3);
    const QByteArray data = pattern(0x1000, 1300);
    QCOMPARE(readFile(path), text ? flash::spacedHex(data).toLatin1() : data);
    // Nothing else left in the folder (no temporary file).
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{name});
    QCOMPARE(progress(), kFull);
    // A read into a file leaves the hex view empty.
    QCOMPARE(child<HexView>("FlashReadTE")->text(), QString());

    // The next dialog starts where this file went.
    m_fileAnswer.clear();
    click("FlashReadToFileBt");
    QCOMPARE(m_dialogs.size(), 2);
    QCOMPARE(m_dialogs.at(1).dir, m_dir->path());
}

void TestFlashPanel::readIntoFileOtherSuffixRefused()
{
    QVERIFY(openPort());
    m_fileAnswer = tempPath("dump.hex");
    click("FlashReadToFileBt");
    // The suffix is checked at once, before any frame is sent or any file is created.
    QCOMPARE(status(), QStringLiteral("Flash文件只能是.bin或.txt文件"));
    QTest::qWait(50);
    QCOMPARE(sent(), QStringList());
    QVERIFY(!QFile::exists(m_fileAnswer));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

void TestFlashPanel::interruptedReadLeavesNoDump_data()
{
    // failCode is the result code for the second read, with 0 meaning no answer at all; closePort
    // closes the port while the read is under way.
    QTest::addColumn<int>("failCode"); // 0: the device stays silent
    QTest::addColumn<bool>("closePort");
    QTest::addColumn<QString>("why");
    QTest::newRow("second chunk refused") << int(cmd::result::OutOfRange) << false
                                          << "返回码：06 参数超出范围";
    QTest::newRow("port closed") << 0 << true << "串口已关闭";
    QTest::newRow("no answer") << 0 << false << "设备无响应";
}

void TestFlashPanel::interruptedReadLeavesNoDump()
{
    QFETCH(int, failCode);
    QFETCH(bool, closePort);
    QFETCH(QString, why);
    QVERIFY(openPort());
    const QString path = tempPath("dump.bin");
    const QByteArray older("the dump of yesterday");
    QVERIFY(writeFile(path, older));
    m_fileAnswer = path;
    // The second chunk of three is the one that fails, so exactly the first 512 bytes arrive.
    m_failRead = 2;
    m_readFailCode = uchar(failCode);
    type("FlashReadLenthLE", "1300");
    click("FlashReadToFileBt");
    if (closePort) {
        // The port is closed only after the device has seen the second read, so the interruption
        // falls in the middle of the transfer.
        QTRY_COMPARE(m_readCount, 2);
        child<QTabWidget>("tabWidget")->setCurrentIndex(0);
        click("SerialPortCloseBtn");
    }
    // The message reports the file, the bytes received (512) out of 1300, and the reason. The 10 s
    // timeout covers waiting out a device that never answers.
    const QString expected = flash::readInterruptedMessage(path, 512, 1300, why);
    QTRY_COMPARE_WITH_TIMEOUT(status(), expected, 10000);
    QCOMPARE(child("errorMsgShowLabel")->styleSheet(), QStringLiteral("color:red;"));
    // The earlier dump stays as it was, and no partial or extra file is left beside it.
    QCOMPARE(readFile(path), older);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"dump.bin"});
}

// Two reads queued before the first is answered: each file gets its own
// range, the window the one read into it.
void TestFlashPanel::readsBackToBackKeepTheirOwnChunks()
{
    QVERIFY(openPort());
    const QString a = tempPath("a.bin");
    const QString b = tempPath("b.txt");
    type("FlashReadAddressLE", "00001000");
    type("FlashReadLenthLE", "1300");
    m_fileAnswer = a;
    // The three reads are started without waiting for each other, so they queue one behind another
    // in the link.
    click("FlashReadToFileBt");
    type("FlashReadAddressLE", "00200000");
    type("FlashReadLenthLE", "600");
    click("FlashReadToUiBt");
    type("FlashReadAddressLE", "00300010");
    type("FlashReadLenthLE", "513");
    m_fileAnswer = b;
    click("FlashReadToFileBt");
    QTRY_COMPARE(status(), kSuccess);
    // 1300 bytes take 3 frames, 600 take 2 (512 + 88), and 513 from 0x300010 take 2 (512 + 1).
    QCOMPARE(sent().size(), 3 + 2 + 2);
    QCOMPARE(readFile(a), pattern(0x1000, 1300));
    QCOMPARE(child<HexView>("FlashReadTE")->text(), flash::dumpLines(0x200000, pattern(0x200000, 600)));
    QCOMPARE(readFile(b), flash::spacedHex(pattern(0x300010, 513)).toLatin1());
}

void TestFlashPanel::flashDataSlotReachesThePage()
{
    // The slot is called by name through the meta-object system, so it must stay invokable with a
    // QString and an int.
    QVERIFY(QMetaObject::invokeMethod(m_win, "slotFlashDataUpdata", Q_ARG(QString, QStringLiteral("0A 1B ")),
                                      Q_ARG(int, 2)));
    QVERIFY(QMetaObject::invokeMethod(m_win, "slotFlashDataUpdata", Q_ARG(QString, QStringLiteral("2C ")),
                                      Q_ARG(int, 2)));
    // Without a read under way the view goes on where it stands.
    QTRY_COMPARE(child<HexView>("FlashReadTE")->text(), QStringLiteral("00000000  0A 1B\n00000002  2C"));
    QVERIFY(QMetaObject::invokeMethod(m_win, "slotFlashDataUpdata",
                                      Q_ARG(QString, QStringLiteral("结果： 0x3412")), Q_ARG(int, 4)));
    QCOMPARE(child<QLabel>("flashVerifyResultLb")->text(), QStringLiteral("结果： 0x3412"));
    // Kinds 0 and 1 stay with the permission display.
    child<QComboBox>("getPermLevelCombox")->setCurrentIndex(1);
    QVERIFY(QMetaObject::invokeMethod(m_win, "slotFlashDataUpdata", Q_ARG(QString, QString()), Q_ARG(int, 0)));
    QCOMPARE(child<QLabel>("statusBarShowIsPermissionsLabel")->text(),
             child<QComboBox>("getPermLevelCombox")->currentText());
    QCOMPARE(child<QLabel>("flashVerifyResultLb")->text(), QStringLiteral("结果： 0x3412"));
}

// ---- writes from files --------------------------------------------------------------

void TestFlashPanel::writeFromFile_data()
{
    QTest::addColumn<QString>("name");
    // content is what the file holds, whole is the whole-file check box, length is typed when that
    // box is off, and written is the bytes expected on the wire.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QByteArray>("written"); // empty: refused with `message`
    QTest::addColumn<QString>("message");
    const QByteArray raw = pattern(0x777, 1300);
    QTest::newRow("bin, whole file") << "image.bin" << raw << true << "" << raw << QString();
    QTest::newRow("BIN, length field") << "IMAGE.BIN" << raw << false << "600" << raw.left(600) << QString();
    // A .txt file saved by a read in spaced hex is written back as the raw bytes it spells.
    QTest::newRow("txt saved by a read") << "image.txt" << flash::spacedHex(raw).toLatin1() << true << ""
                                         << raw << QString();
    // Line breaks, carriage returns and tabs separate pairs just as blanks do.
    QTest::newRow("TXT by hand, lines and tabs") << "hand.TXT" << QByteArray("0a 1b\r\n\t2c\r\n") << true << ""
                                                 << hex("0A 1B 2C") << QString();
    // The lone digit "3" on the second line refuses the whole file.
    QTest::newRow("txt with a single digit") << "bad.txt" << QByteArray("0A 1B\n2C 3 4D") << true << ""
                                             << QByteArray() << "Flash文件第2行的数据不是两位十六进制数：3";
    // Only .txt is read as hex text: any other file is sent as it is, even
    // one whose bytes happen to spell hex pairs.
    QTest::newRow("other suffix") << "image.hex" << raw << true << "" << raw << QString();
    QTest::newRow("no suffix") << "image" << raw << false << "700" << raw.left(700) << QString();
    QTest::newRow("hex pairs in a .dat file") << "pairs.dat" << QByteArray("0A 1B") << true << ""
                                              << QByteArray("0A 1B") << QString();
    // An empty file, or a text file with only whitespace, is refused before anything is sent.
    QTest::newRow("empty file") << "empty.bin" << QByteArray() << true << "" << QByteArray() << "Flash文件为空";
    QTest::newRow("txt without data") << "blank.txt" << QByteArray(" \r\n") << true << "" << QByteArray()
                                      << "Flash文件为空";
    // With the check box off and no length typed, the write is refused.
    QTest::newRow("no length") << "image.bin" << raw << false << "" << QByteArray() << "请先输入长度";
}

void TestFlashPanel::writeFromFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, whole);
    QFETCH(QString, length);
    QFETCH(QByteArray, written);
    QFETCH(QString, message);
    QVERIFY(openPort());
    const QString path = tempPath(name);
    QVERIFY(writeFile(path, content));

    m_fileAnswer = path;
    // Browsing puts the dialog's answer into the file name field.
    click("flashOpenFIleBt");
    QCOMPARE(child<QLineEdit>("FlashFromFileNameLE")->text(), path);
    QCOMPARE(m_dialogs.last().kind, Dialogs::Kind::OpenFile);
    QCOMPARE(m_dialogs.last().text, QStringLiteral("选择烧录的文件"));
    if (whole)
        click("IsFileFullSizecheckBox");
    QCOMPARE(child<QCheckBox>("IsFileFullSizecheckBox")->isChecked(), whole);
    if (!whole)
        type("FlashFromLenthLE", length);
    type("FlashFromAddressLE", "00001000");
    click("FlashFromFileBt");
    // A refused write is checked at once, without waiting, since the refusal comes during the
    // click itself.
    if (written.isEmpty()) {
        QCOMPARE(status(), message);
        QTest::qWait(50);
        QCOMPARE(sent(), QStringList());
        return;
    }
    QTRY_COMPARE(status(), kSuccess);
    QByteArray joined;
    quint32 at = 0x1000;
    // Each frame must start where the previous one ended, and state as its length exactly the data
    // bytes after its 8-byte header.
    for (const PtyPeer::Request &r : m_peer->requests()) {
        QCOMPARE(r.subCmd, update::FlashWrite);
        QCOMPARE(le32(r.payload, 0), at);
        QCOMPARE(int(le32(r.payload, 4)), r.payload.size() - 8);
        at += quint32(r.payload.size() - 8);
        joined += r.payload.mid(8);
    }
    QCOMPARE(joined, written);
    // The number of frames must match chunkCount for the bytes written, so no empty or split chunk
    // is sent.
    QCOMPARE(m_peer->requests().size(), flash::chunkCount(quint64(written.size())));
    QCOMPARE(progress(), kFull);

    // The next browse starts in the file's folder.
    click("flashOpenFIleBt");
    QCOMPARE(m_dialogs.last().dir, m_dir->path());
}

void TestFlashPanel::wholeFileSwitchDisablesLength()
{
    // Ticking the whole-file box disables the length field, and unticking enables it again.
    auto *length = child<QLineEdit>("FlashFromLenthLE");
    QVERIFY(length->isEnabled());
    click("IsFileFullSizecheckBox");
    QVERIFY(!length->isEnabled());
    click("IsFileFullSizecheckBox");
    QVERIFY(length->isEnabled());
}

// The dialogs of a read into a file and of a write source start in the
// folder used last for them: the one remembered in the settings file, or the
// folder of the file picked before; with neither, the user's home folder.
void TestFlashPanel::fileDialogsStartWhereLastUsed_data()
{
    QTest::addColumn<QString>("button");
    // The key under fileDialogDirData in the settings file whose folder is remembered, or empty
    // for none.
    QTest::addColumn<QString>("remembered"); // the settings file's key, or none
    QTest::addColumn<bool>("pickedBefore");
    QTest::addColumn<bool>("home");
    QTest::newRow("read, first time") << "FlashReadToFileBt" << "" << false << true;
    QTest::newRow("write, first time") << "flashOpenFIleBt" << "" << false << true;
    QTest::newRow("read, remembered") << "FlashReadToFileBt" << "FlashReadDir" << false << false;
    QTest::newRow("write, remembered") << "flashOpenFIleBt" << "FlashWriteDir" << false << false;
    QTest::newRow("read, picked before") << "FlashReadToFileBt" << "" << true << false;
    QTest::newRow("write, picked before") << "flashOpenFIleBt" << "" << true << false;
}

// Each case opens a file dialog once or twice and checks the folder each dialog was told to start
// in.
void TestFlashPanel::fileDialogsStartWhereLastUsed()
{
    QFETCH(QString, button);
    QFETCH(QString, remembered);
    QFETCH(bool, pickedBefore);
    QFETCH(bool, home);
    if (!remembered.isEmpty()) {
        // The settings file holds {"fileDialogDirData": {key: folder}} at the path given in
        // HAC_SETTINGS_FILE.
        QJsonObject dirs;
        dirs.insert(remembered, m_dir->path());
        QJsonObject root;
        root.insert(QStringLiteral("fileDialogDirData"), dirs);
        QVERIFY(writeFile(m_settingsDir.filePath(QStringLiteral("cfgFile.json")), QJsonDocument(root).toJson()));
        // A window of its own, built after the file.
        delete m_win;
        m_win = new CHearingAidvMainWindow;
        m_win->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_win));
    }
    const QByteArray name = button.toLatin1();
    // Only file dialogs are counted here; other boxes are left out.
    const auto fileDialogs = [this] {
        QStringList dirs;
        for (const Dialogs::Request &r : qAsConst(m_dialogs)) {
            if (r.kind == Dialogs::Kind::OpenFile || r.kind == Dialogs::Kind::SaveFile)
                dirs << r.dir;
        }
        return dirs;
    };
    if (pickedBefore) {
        // A file picked (with no port open, a read goes no further): its
        // folder is the next start.
        m_fileAnswer = tempPath(QStringLiteral("picked.bin"));
        // With no port open, this first click only opens the dialog and takes its answer.
        click(name.constData());
        m_fileAnswer.clear();
        // The first dialog started in the home folder, since nothing was remembered or picked yet.
        QCOMPARE(fileDialogs(), QStringList{QDir::homePath()});
    }
    click(name.constData());
    QCOMPARE(fileDialogs().size(), pickedBefore ? 2 : 1);
    // Home is expected only when neither a remembered folder nor an earlier pick exists.
    QCOMPARE(fileDialogs().last(), home ? QDir::homePath() : m_dir->path());
}

QTEST_MAIN(TestFlashPanel)
#include "tst_flashpanel.moc"
