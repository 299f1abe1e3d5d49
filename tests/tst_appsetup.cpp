// test-links: hagui
#include "app/appsetup.h"

#include <QApplication>
#include <QFont>
#include <QWidget>
#include <QtTest>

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
};

QTEST_MAIN(TestAppSetup)
#include "tst_appsetup.moc"
