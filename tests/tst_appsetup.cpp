// test-links: hagui
#include "app/appsetup.h"
#include "widgets/dialogs.h"
#include "widgets/stylesheet.h"
#include "app/language.h"

#include "panels/qtcharts.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>
#include <QtTest>

namespace {

// A window with one of each kind the style sheet cares about, inside and
// outside a group box.
struct Window
{
    // Builds one widget of each kind the style sheet rules treat differently, each with the object
    // name the data rows of sheetGoesWhereItIsNeeded look up through findChild.
    Window()
    {
        // The layout is installed on root, and addWidget reparents every widget into root, so
        // destroying the one root member frees the whole window.
        auto *layout = new QVBoxLayout(&root);
        // Names the widget and places it, then returns it so the caller can cast it or, as with
        // ownSheet, chain a call onto it.
        const auto add = [](QWidget *w, QLayout *into, const char *name) {
            w->setObjectName(QLatin1String(name));
            into->addWidget(w);
            return w;
        };
        auto *tabs = static_cast<QTabWidget *>(add(new QTabWidget, layout, "tabs"));
        tabs->addTab(new QWidget, QStringLiteral("页"));
        auto *box = static_cast<QGroupBox *>(add(new QGroupBox(QStringLiteral("组")), layout, "box"));
        auto *inner = new QVBoxLayout(box);
        add(new QPushButton(QStringLiteral("...")), inner, "buttonInBox");
        add(new QLabel(QStringLiteral("标签")), inner, "labelInBox");
        add(new QPushButton(QStringLiteral("打开串口")), layout, "button");
        add(new QRadioButton(QStringLiteral("助听")), layout, "radio");
        add(new QProgressBar, layout, "progress");
        add(new QLabel(QStringLiteral("无操作")), layout, "label");
        // This widget gets its own sheet before applyConsoleAppearance runs, so the test can tell
        // whether the console keeps a sheet a widget already has or replaces it.
        add(new QPushButton(QStringLiteral("1")), layout, "ownSheet")->setStyleSheet(QStringLiteral("color:white;"));
        auto *chart = static_cast<QChartView *>(add(new QChartView, layout, "chart"));
        // Without an axis, chart->axes().first() in appearance() would have no axis to read label
        // and title fonts from.
        chart->chart()->addAxis(new QValueAxis, Qt::AlignBottom);
    }
    QWidget root;
};

} // namespace
// Lets the language_data column and the QFETCH in language() hold the enum.
Q_DECLARE_METATYPE(uilanguage::Language)

class TestAppSetup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Saved before applyConsoleFont changes the application font, so appearance() can prove
        // the tab bar and chart axes still use the platform's size.
        m_platformFont = QApplication::font();
        applyConsoleFont();
        // Loaded once and shared by every sheet test as the text a styled widget must carry
        // exactly.
        m_sheet = styleSheetText(QStringLiteral("CustomStyle.qss"));
    }

    void appearance()
    {
        Window w;
        applyConsoleAppearance(&w.root);
        QCOMPARE(w.root.windowTitle(), QStringLiteral("Korvex助听器控制台_v0.0.31"));
        QVERIFY(!w.root.windowIcon().isNull());
        // The 12 pixel size comes from applyConsoleFont in initTestCase, not from
        // applyConsoleAppearance; the label checks that widgets created afterwards inherit it.
        QCOMPARE(QApplication::font().pixelSize(), 12);
        QCOMPARE(w.root.findChild<QLabel *>(QStringLiteral("label"))->font().pixelSize(), 12);
        // The tab captions and the chart's axes keep the platform's size.
        auto *chart = w.root.findChild<QChartView *>()->chart();
        for (const QFont &f : {w.root.findChild<QTabBar *>()->font(), chart->axes().first()->labelsFont(),
                               chart->axes().first()->titleFont()}) {
            QCOMPARE(f.pointSizeF(), m_platformFont.pointSizeF());
            QCOMPARE(f.pixelSize(), m_platformFont.pixelSize());
        }
        // Never on the application: that would restyle every widget.
        QVERIFY(qApp->styleSheet().isEmpty());
    }

    // HAC_LANG decides when it names a language; otherwise the system's
    // locale, where only English leaves the Chinese default.
    void language_data()
    {
        using L = uilanguage::Language;
        QTest::addColumn<QByteArray>("hacLang");
        QTest::addColumn<QLocale::Language>("system");
        QTest::addColumn<L>("expected");
        QTest::newRow("en on a Chinese system") << QByteArray("en") << QLocale::Chinese << L::English;
        // The value is matched ignoring case and surrounding blanks, so " EN " still picks English
        // on a German system.
        QTest::newRow("any case, blanks around") << QByteArray(" EN ") << QLocale::German << L::English;
        QTest::newRow("zh on an English system") << QByteArray("zh") << QLocale::English << L::Chinese;
        QTest::newRow("unset, English system") << QByteArray() << QLocale::English << L::English;
        QTest::newRow("unset, Chinese system") << QByteArray() << QLocale::Chinese << L::Chinese;
        QTest::newRow("unset, German system") << QByteArray() << QLocale::German << L::Chinese;
        // A value naming no known language is ignored and the system decides: "de" on an English
        // system gives English, and "english" is not "en", so a Chinese system gives Chinese.
        QTest::newRow("other value, English system") << QByteArray("de") << QLocale::English << L::English;
        QTest::newRow("other value, Chinese system") << QByteArray("english") << QLocale::Chinese << L::Chinese;
    }
    void language()
    {
        QFETCH(QByteArray, hacLang);
        QFETCH(QLocale::Language, system);
        QFETCH(uilanguage::Language, expected);
        // choose takes the variable's value and the locale language as arguments, so no
        // environment variable or system locale is changed here.
        QCOMPARE(uilanguage::choose(hacLang, system), expected);
    }
    void sheetGoesWhereItIsNeeded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sheet"); // "ours", "none", or the widget's own
        QTest::newRow("group box") << "box" << "ours";
        QTest::newRow("button outside group boxes") << "button" << "ours";
        QTest::newRow("radio button") << "radio" << "ours";
        QTest::newRow("progress bar") << "progress" << "ours";
        // Widgets inside a group box get no sheet of their own because the box's sheet already
        // reaches them.
        QTest::newRow("button in a group box: the box's") << "buttonInBox" << "none";
        QTest::newRow("label in a group box: the box's") << "labelInBox" << "none";
        QTest::newRow("label") << "label" << "none";
        QTest::newRow("tab widget") << "tabs" << "none";
        QTest::newRow("a sheet of its own stays") << "ownSheet" << "color:white;";
    }

    void sheetGoesWhereItIsNeeded()
    {
        QFETCH(QString, name);
        QFETCH(QString, sheet);
        // Guards the comparison below: an empty m_sheet would make the "ours" rows pass against
        // widgets that got no sheet at all.
        QVERIFY(m_sheet.contains(QLatin1String("#3790FA")));
        Window w;
        applyConsoleAppearance(&w.root);
        const QString expected = sheet == QLatin1String("ours") ? m_sheet
                               : sheet == QLatin1String("none") ? QString()
                                                                : sheet;
        QCOMPARE(w.root.findChild<QWidget *>(name)->styleSheet(), expected);
    }

    // The console's own dialogs are not part of the window: they take the
    // sheet when they are run.
    void dialogsTakeTheSheet()
    {
        // The test relies on no dialog handler having been installed earlier in this process.
        QVERIFY(!Dialogs::hasHandler());
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *box = new QGroupBox(QStringLiteral("文件头"), &dialog);
        layout->addWidget(box);
        // The queued reject fires only once Dialogs::exec has started its event loop, closing the
        // dialog without a user so the test cannot block.
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        QCOMPARE(Dialogs::exec(&dialog), int(QDialog::Rejected));
        // The group box was created with no sheet; it has the sheet only because exec applied it.
        QCOMPARE(box->styleSheet(), m_sheet);
    }

private:
    QFont m_platformFont;
    QString m_sheet;
};

// Needs a full QApplication because the tests build real widgets and charts.
QTEST_MAIN(TestAppSetup)
#include "tst_appsetup.moc"
