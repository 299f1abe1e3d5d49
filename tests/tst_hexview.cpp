// test-links: hawidgets hacore Qt::Widgets
// The flash page's hex view on its own: what it holds after appends at
// following and at other addresses, line by line and whole, and that it
// stays at the end while lines come unless scrolled away from it.
#include "core/flash_codec.h"
#include "widgets/hexview.h"

#include <QScrollBar>
#include <QtTest>

namespace {

QByteArray counting(int n, int from)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(from + i * 5);
    return b;
}

struct Piece
{
    quint32 address;
    int size;
};

} // namespace

Q_DECLARE_METATYPE(QVector<Piece>)

class TestHexView : public QObject
{
    Q_OBJECT

private slots:
    void holdsWhatWasAppended_data()
    {
        QTest::addColumn<QVector<Piece>>("pieces");
        // Which pieces start lines of their own, as the address of their
        // first byte; the others go on the line grid of the piece before.
        QTest::addColumn<QVector<int>>("ownLines");
        QTest::newRow("chunks of a read") << QVector<Piece>{{0x1000, 512}, {0x1200, 512}, {0x1400, 276}}
                                          << QVector<int>{0};
        QTest::newRow("a short chunk: the next starts a line")
            << QVector<Piece>{{0x1000, 512}, {0x1200, 300}, {0x1400, 512}} << QVector<int>{0, 2};
        QTest::newRow("another address") << QVector<Piece>{{0x2000, 32}, {0x8000, 5}, {0x8005, 3}}
                                         << QVector<int>{0, 1, 2};
        QTest::newRow("one byte") << QVector<Piece>{{0xFFFFFF, 1}} << QVector<int>{0};
    }
    void holdsWhatWasAppended()
    {
        QFETCH(QVector<Piece>, pieces);
        QFETCH(QVector<int>, ownLines);
        HexView view;
        view.resize(300, 120);
        view.show();
        QStringList expected;
        QByteArray run;
        quint32 runAddress = 0;
        for (int i = 0; i < pieces.size(); ++i) {
            const QByteArray bytes = counting(pieces[i].size, i * 17);
            view.append(pieces[i].address, bytes);
            if (ownLines.contains(i)) {
                if (!run.isEmpty())
                    expected << flash::dumpLines(runAddress, run);
                run.clear();
                runAddress = pieces[i].address;
            }
            run += bytes;
        }
        expected << flash::dumpLines(runAddress, run);
        const QString whole = expected.join(QLatin1Char('\n'));
        QCOMPARE(view.text(), whole);
        const QStringList lines = whole.split(QLatin1Char('\n'));
        QCOMPARE(view.lineCount(), lines.size());
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(view.lineText(i), lines.at(i));
        QCOMPARE(view.lineText(lines.size()), QString());

        view.clear();
        QCOMPARE(view.lineCount(), 0);
        QCOMPARE(view.text(), QString());
    }

    void followsTheEndUnlessScrolledAway()
    {
        HexView view;
        view.resize(300, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QScrollBar *bar = view.verticalScrollBar();
        view.append(0, counting(4096, 0));
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        view.append(4096, counting(512, 1));
        QCOMPARE(bar->value(), bar->maximum());

        bar->setValue(3);
        view.append(4608, counting(512, 2));
        QCOMPARE(bar->value(), 3);
        QCOMPARE(bar->maximum(), view.lineCount() - bar->pageStep());

        // Back at the end, it follows again.
        bar->setValue(bar->maximum());
        view.append(5120, counting(512, 3));
        QCOMPARE(bar->value(), bar->maximum());
    }
};

QTEST_MAIN(TestHexView)
#include "tst_hexview.moc"
