// test-links: hapanels hacore halink
// Channel and band numbers read back from the editors' object names.
#include "panels/editornames.h"

#include <QtTest>

class TestEditorNames : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives an editor's object name and the kind and index expected back; any row whose
    // suffix is not plain unsigned decimal digits expects an empty kind and index -1.
    void parse_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("index");
        QTest::newRow("gain") << "GainComBox_3" << "GainComBox" << 3;
        QTest::newRow("CR, channel 31") << "CRSpinBox_31" << "CRSpinBox" << 31;
        QTest::newRow("EQ band 0") << "EQSlider_0" << "EQSlider" << 0;
        QTest::newRow("last underscore counts") << "My_Box_12" << "My_Box" << 12;
        QTest::newRow("no underscore") << "GainComBox3" << "" << -1;
        QTest::newRow("nothing after it") << "GainComBox_" << "" << -1;
        QTest::newRow("sign") << "GainComBox_-1" << "" << -1;
        QTest::newRow("plus") << "GainComBox_+1" << "" << -1;
        QTest::newRow("blank") << "GainComBox_ 1" << "" << -1;
        QTest::newRow("not decimal") << "GainComBox_0x1" << "" << -1;
        // 99999999999 does not fit in an int, so this row expects the name to be refused.
        QTest::newRow("too large") << "GainComBox_99999999999" << "" << -1;
        QTest::newRow("empty") << "" << "" << -1;
    }
    void parse()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(int, index);
        const algo::EditorName n = algo::parseEditorName(name);
        QCOMPARE(n.index, index);
        QCOMPARE(n.kind, kind);
        // Validity follows the index alone: "EQSlider_0" with index 0 counts as valid, and only -1
        // marks a refused name.
        QCOMPARE(n.isValid(), index >= 0);
    }
};

QTEST_MAIN(TestEditorNames)
#include "tst_editornames.moc"
