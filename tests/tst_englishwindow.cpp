// The console in English, started as main() starts it with HAC_LANG=en, on
// the virtual hearing aid so that every page holds what a technician sees:
// a few texts from the forms and from code come out in English with their
// values in place, no page shows a Chinese text, and no text on any page is
// cut off at 1280 x 800. With HAC_SHOT_DIR set, each page is also saved there
// as en-<page>.png for a person to look at.

#include "support/simconsole.h"

#include "app/appsetup.h"
#include "app/language.h"
#include "core/file_header.h"
#include "panels/fileheadinfodialog.h"
#include "panels/showfileheadinfodialog.h"
#include "panels/statusstrip.h"
#include "widgets/switchbutton.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QtTest>

using namespace e2e;

namespace {

const QSize kScreen(1280, 800);

bool hasChinese(const QString &text)
{
    static const QRegularExpression han(QStringLiteral("[\\x{3400}-\\x{9fff}\\x{f900}-\\x{faff}\\x{3000}-\\x{303f}"
                                                       "\\x{ff00}-\\x{ffef}]"));
    return han.match(text).hasMatch();
}

QString where(const QWidget *w)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

int widest(const QFontMetrics &fm, const QString &text)
{
    int width = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        width = qMax(width, fm.horizontalAdvance(line));
    return width;
}

// Every text a person can see on `root` as it is shown now (hidden pages and
// rows left out), with where it is.
QList<QPair<QString, QString>> visibleTexts(QWidget *root)
{
    QList<QPair<QString, QString>> out;
    auto add = [&out](const QWidget *w, const QString &text) {
        if (!text.isEmpty())
            out.append({where(w), text});
    };
    add(root, root->windowTitle());
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : qAsConst(widgets)) {
        if (!w->isVisibleTo(root) && w != root)
            continue;
        if (auto *l = qobject_cast<QLabel *>(w))
            add(w, l->text());
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(w, b->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            add(w, g->title());
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            add(w, e->text().isEmpty() ? e->placeholderText() : e->text());
        else if (auto *c = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < c->count(); ++i)
                add(w, c->itemText(i));
        } else if (auto *p = qobject_cast<QProgressBar *>(w))
            add(w, p->text());
        else if (auto *s = qobject_cast<SwitchButton *>(w))
            add(w, s->text());
        else if (auto *t = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < t->count(); ++i)
                add(w, t->tabText(i));
        }
    }
    return out;
}

// Texts on `root` that do not fit the room their widget gives them, as
// "where: text (needs N, has M)".
QStringList clippedTexts(QWidget *root)
{
    QStringList out;
    auto check = [&out](const QWidget *w, const QString &text, int needs, int has) {
        if (!text.isEmpty() && needs > has)
            out.append(QStringLiteral("%1: %2 (needs %3, has %4)").arg(where(w), text).arg(needs).arg(has));
    };
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(root))
            continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->wordWrap() || l->text().isEmpty())
                continue;
            const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            check(w, l->text(), widest(fm, l->text()), room.width());
            check(w, l->text(), fm.height() * (l->text().count(QLatin1Char('\n')) + 1), room.height() + 1);
        } else if (auto *b = qobject_cast<QPushButton *>(w)) {
            const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            // The frame and some air on each side, so that no caption
            // touches its button's border.
            check(w, b->text(), widest(fm, b->text()) + icon + 10, b->contentsRect().width());
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            // Check boxes and radio buttons: indicator, spacing and text.
            check(w, b->text(), b->sizeHint().width(), b->width());
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            QStyleOptionGroupBox option;
            option.initFrom(g);
            option.text = g->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            option.lineWidth = 1;
            const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
            check(w, g->title(), label.left() + fm.horizontalAdvance(g->title()), g->width());
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            // The shown choice beside the arrow; the list opens as wide as
            // its longest item.
            const int arrow = c->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, c);
            check(w, c->currentText(), fm.horizontalAdvance(c->currentText()) + arrow + 6, c->width());
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            const QString shown = e->text().isEmpty() ? e->placeholderText() : e->displayText();
            check(w, shown, fm.horizontalAdvance(shown) + 6, e->width());
        } else if (auto *s = qobject_cast<SwitchButton *>(w)) {
            // The caption gets the part of the track beside the settled knob.
            check(w, s->text(), fm.horizontalAdvance(s->text()), s->width() - s->height());
        } else if (auto *h = qobject_cast<QHeaderView *>(w)) {
            if (h->orientation() != Qt::Horizontal || !h->model())
                continue;
            const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            for (int i = 0; i < h->count(); ++i) {
                const QString title = h->model()->headerData(i, Qt::Horizontal).toString();
                if (!h->isSectionHidden(i))
                    check(w, title, fm.horizontalAdvance(title) + 2 * margin, h->sectionSize(i));
            }
        } else if (auto *t = qobject_cast<QTabBar *>(w)) {
            // The west tabs write their caption level, 20 px in.
            for (int i = 0; i < t->count(); ++i)
                check(w, t->tabText(i), 20 + fm.horizontalAdvance(t->tabText(i)), t->tabRect(i).width());
        }
    }
    return out;
}

// Texts on `root` still in Chinese, as "where: text".
QStringList untranslatedTexts(QWidget *root)
{
    QStringList out;
    for (const auto &t : visibleTexts(root)) {
        if (hasChinese(t.second))
            out.append(t.first + QStringLiteral(": ") + t.second);
    }
    return out;
}

QString pageName(const QString &caption)
{
    return caption.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
}

void saveShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("HAC_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("en-%1.png").arg(name));
    if (!w->grab().save(path))
        qWarning("could not save %s", qPrintable(path));
}

} // namespace

class TestEnglishWindow : public QObject
{
    Q_OBJECT

    Sim m_sim;
    QTemporaryDir m_dir;
    Console m_console;
    QTabWidget *m_tabs = nullptr;

private slots:
    void initTestCase()
    {
        // What main() does before it builds the window, with the language
        // asked for through the environment and every page in the window.
        qputenv("HAC_LANG", "en");
        qputenv("HAC_FLASH_TAB", "1");
        QCOMPARE(uilanguage::installFromEnvironment(), uilanguage::Language::English);
        // As main() does: the console's font before the first widget.
        applyConsoleFont();
        fillTables();

        QVERIFY(m_dir.isValid());
        const QString state = m_dir.filePath(QStringLiteral("state.json"));
        QVERIFY(writeState(state, preparedState(12)));
        QString why;
        QVERIFY2(m_sim.start(state, {}, &why), qPrintable(why));
        QVERIFY(m_console.WindowFixture::build(m_sim.path(), kScreen));
        applyConsoleAppearance(m_console.window.get());
        m_tabs = m_console.child<QTabWidget>("tabWidget");

        // The port list names the simulator in English; it is picked by its
        // port, as the Chinese entry text does not exist here.
        auto *ports = m_console.child<QComboBox>("SerialNameBox");
        // The list is filled once the window shows.
        QTRY_VERIFY(ports->findData(m_sim.path()) >= 0);
        const int entry = ports->findData(m_sim.path());
        QCOMPARE(ports->itemText(entry), QStringLiteral("Virtual hearing aid(%1)").arg(m_sim.path()));
        ports->setCurrentIndex(entry);
        m_console.click("SerialPortOpenBtn");
        QVERIFY(m_console.waitStatus(QStringLiteral("Operation succeeded"), kOpenTimeoutMs));
    }

    void cleanupTestCase()
    {
        m_console.destroyWindow();
        QVERIFY2(m_sim.stop(), qPrintable(m_sim.trace()));
    }

    // Texts of the forms, of the panels and of the status strip after the
    // device was read, and the window title that keeps its version.
    void formAndPanelTexts()
    {
        QWidget *w = m_console.window.get();
        QCOMPARE(w->windowTitle(), QStringLiteral("Korvex Hearing Aid Console v%1").arg(QStringLiteral(HAC_VERSION)));
        // The tab and the group of the same Chinese caption differ in English.
        QCOMPARE(m_tabs->tabText(0), QStringLiteral("Port"));
        QCOMPARE(m_console.child<QGroupBox>("groupBox_Serial")->title(), QStringLiteral("Serial port"));
        QCOMPARE(m_console.child<QPushButton>("SerialPortOpenBtn")->text(), QStringLiteral("Open port"));
        QCOMPARE(m_console.deviceStatus(), QStringLiteral("Connected"));
        QCOMPARE(m_console.child<QLineEdit>("InitPasswordEdit")->placeholderText(),
                 QStringLiteral("8 letters/digits"));
        QCOMPARE(m_console.progress(), QStringLiteral("Read/write progress: 0.00%"));
    }

    // Messages built in code keep their values where the placeholders were.
    void messagesWithValues()
    {
        QCOMPARE(statusstrip::progressText(1, 0, 4), QStringLiteral("Read/write progress: 25.00%"));
        QCOMPARE(resultMessage(cmd::Update, update::ObtainPermission, 0xF0),
                 QStringLiteral("Return code: F0 Wrong password"));
        QCOMPARE(resultMessage(cmd::Config, 0x01, 0x05), QStringLiteral("Return code: 05 Command not supported"));
        QCOMPARE(fileKindText(filehead::KindMode, 3), QStringLiteral("Mode 3"));

        // A refusal the password page shows in the status strip.
        m_console.type(m_console.child<QLineEdit>("changeOldpaswdLE"), QStringLiteral("abc"));
        m_console.click("changePasswdBt");
        QCOMPARE(m_console.status(), QStringLiteral("Change password: 8 characters required"));
        QCOMPARE(m_console.statusStyle().contains(QStringLiteral("red")), true);
    }

    void pages_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < m_tabs->count(); ++i)
            QTest::newRow(qPrintable(m_tabs->tabText(i))) << i;
    }

    // Every page, the status strip and the tab bar with it: nothing Chinese
    // is left and every text has the room it needs.
    void pages()
    {
        QFETCH(int, index);
        m_tabs->setCurrentIndex(index);
        QWidget *w = m_console.window.get();
        // Switches slide their knob into place after a state change.
        const QList<SwitchButton *> switches = w->findChildren<SwitchButton *>();
        QVERIFY(guitest::waitUntil(
            [&switches] {
                for (const SwitchButton *s : switches) {
                    if (s->findChild<QTimer *>()->isActive())
                        return false;
                }
                return true;
            },
            5000));
        saveShot(w, pageName(m_tabs->tabText(index)));

        QCOMPARE(untranslatedTexts(w).join(QLatin1Char('\n')), QString());
        QCOMPARE(clippedTexts(w).join(QLatin1Char('\n')), QString());
    }

    // The two dialogs of the file pages, as they open.
    void dialogs()
    {
        FileHeadInfoDialog head(filehead::KindConfig, m_console.window.get());
        ShowFileHeadInfoDialog versions(m_console.window.get());
        versions.showFileHeadInfo({QStringLiteral("ABCDEFG"), QStringLiteral("1.02.03"), 0,
                                   ShowFileHeadInfoDialog::kReadFirmware, QStringLiteral("2024-05-06\n07:08:09")});
        // Any code of seven characters shows whole, the widest too, however
        // long the labels beside the fields are in English.
        head.setFields(QStringLiteral("1.02.03"), QStringLiteral("WWWWWWW"));
        for (QDialog *d : {static_cast<QDialog *>(&head), static_cast<QDialog *>(&versions)}) {
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d));
            saveShot(d, pageName(QString::fromLatin1(d->metaObject()->className())));
            QCOMPARE(untranslatedTexts(d).join(QLatin1Char('\n')), QString());
            QCOMPARE(clippedTexts(d).join(QLatin1Char('\n')), QString());
            d->hide();
        }

        // The header dialog's refusals, beside its button.
        head.show();
        QVERIFY(QTest::qWaitForWindowExposed(&head));
        const struct
        {
            const char *version;
            const char *code;
            const char *refusal;
        } refusals[] = {
            {"1.00.00", "", "Fill in both"},
            {"1.00", "ABCDEFG", "7 chars needed"},
            {"1.00.00", "ABCDEF\xc3\xa9", "ASCII only"},
        };
        for (const auto &r : refusals) {
            head.setFields(QString::fromUtf8(r.version), QString::fromUtf8(r.code));
            m_console.click(guitest::child<QPushButton>(&head, "ConfirmBtn"));
            QCOMPARE(guitest::child<QLabel>(&head, "errorShowLabel")->text(), QString::fromUtf8(r.refusal));
            QCOMPARE(clippedTexts(&head).join(QLatin1Char('\n')), QString());
        }
        saveShot(&head, QStringLiteral("fileheadinfodialog-refused"));
    }

    // The trace window opens beside the main window; its column titles too.
    void linkTrace()
    {
        m_console.click("linkTraceBtn");
        QWidget *trace = nullptr;
        QTRY_VERIFY((trace = m_console.window->findChild<QWidget *>(QStringLiteral("linkTraceWindow"))));
        QVERIFY(QTest::qWaitForWindowExposed(trace));
        saveShot(trace, QStringLiteral("linktrace"));
        QCOMPARE(untranslatedTexts(trace).join(QLatin1Char('\n')), QString());
        QCOMPARE(clippedTexts(trace).join(QLatin1Char('\n')), QString());
        trace->hide();
    }
};

QTEST_MAIN(TestEnglishWindow)
#include "tst_englishwindow.moc"
