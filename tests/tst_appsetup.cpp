// test-links: hagui
#include "app/appsetup.h"
#include "app/language.h"

#include <QApplication>
#include <QFont>
#include <QWidget>
#include <QtTest>

Q_DECLARE_METATYPE(uilanguage::Language)

class TestAppSetup : public QObject
{
    Q_OBJECT
private slots:
    void appearance()
    {
        QWidget w;
        applyConsoleAppearance(&w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Korvex助听器控制台_v0.0.31"));
        QVERIFY(!w.windowIcon().isNull());
        QCOMPARE(QApplication::font().pixelSize(), 12);
        // the embedded style sheet was found and applied
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("QPushButton#importBtn")));
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("#3790FA")));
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
        QTest::newRow("any case, blanks around") << QByteArray(" EN ") << QLocale::German << L::English;
        QTest::newRow("zh on an English system") << QByteArray("zh") << QLocale::English << L::Chinese;
        QTest::newRow("unset, English system") << QByteArray() << QLocale::English << L::English;
        QTest::newRow("unset, Chinese system") << QByteArray() << QLocale::Chinese << L::Chinese;
        QTest::newRow("unset, German system") << QByteArray() << QLocale::German << L::Chinese;
        QTest::newRow("other value, English system") << QByteArray("de") << QLocale::English << L::English;
        QTest::newRow("other value, Chinese system") << QByteArray("english") << QLocale::Chinese << L::Chinese;
    }
    void language()
    {
        QFETCH(QByteArray, hacLang);
        QFETCH(QLocale::Language, system);
        QFETCH(uilanguage::Language, expected);
        QCOMPARE(uilanguage::choose(hacLang, system), expected);
    }
};

QTEST_MAIN(TestAppSetup)
#include "tst_appsetup.moc"
