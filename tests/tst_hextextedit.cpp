/*
 * Drives a HexTextEdit with simulated keys and the system clipboard to check its hex entry rules:
 * digits shown uppercase, grouped in pairs, with a space put between pairs as the next digit
 * arrives. The two static helpers, the separator rule and the paste rule, are tested directly
 * first, then the same rules are checked through typing, editing keys, Ctrl+V, Ctrl+C and the
 * paste() slot. init builds a fresh, shown and focused editor with an empty clipboard before every
 * test function, and cleanup destroys it afterwards, so no text or clipboard content carries over
 * between rows.
 */
#include <QtTest>

#include <QClipboard>
#include <QTextCursor>

#include "widgets/hextextedit.h"

class TestHexTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void separatorRule_data();
    void separatorRule();
    void pasteRule_data();
    void pasteRule();

    void typing_data();
    void typing();
    void editingKeys_data();
    void editingKeys();
    void deleteClearsEvenWithPartialSelection();
    void paste_data();
    void paste();
    void copyPutsSelectionOnClipboard();
    void menuPasteObeysTheSameRule_data();
    void menuPasteObeysTheSameRule();

private:
    // Parent of the editor, deleted in cleanup; deleting it also destroys the editor as its Qt
    // child.
    QWidget *m_window = nullptr;
    HexTextEdit *m_edit = nullptr;
};

void TestHexTextEdit::init()
{
    m_window = new QWidget;
    m_edit = new HexTextEdit(m_window);
    m_edit->resize(300, 100);
    m_window->show();
    // Key events go to the editor, so it must be shown and exposed before any test types; a failed
    // wait aborts the test function.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_edit->setFocus();
    // Clearing here makes the paste and copy rows start from a known empty clipboard.
    QApplication::clipboard()->clear();
}

void TestHexTextEdit::cleanup()
{
    delete m_window;
    m_window = nullptr;
    m_edit = nullptr;
}

// The rows expect true only where the line ends on a complete pair after zero or more "XX "
// groups: 2 for "AB", 5 for "AB CD", 8 for "AB CD EF". At 3 ("AB ") the space is already there,
// and at 4 ("AB C") a pair is unfinished.
void TestHexTextEdit::separatorRule_data()
{
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<bool>("separator");

    QTest::newRow("empty") << 0 << false;
    QTest::newRow("one digit") << 1 << false;
    QTest::newRow("one pair") << 2 << true;
    QTest::newRow("pair and space") << 3 << false;
    QTest::newRow("pair, space, digit") << 4 << false;
    QTest::newRow("two pairs") << 5 << true;
    QTest::newRow("three pairs") << 8 << true;
}

void TestHexTextEdit::separatorRule()
{
    QFETCH(int, lineLength);
    QFETCH(bool, separator);
    QCOMPARE(HexEntry::needsSeparator(lineLength), separator);
}

// Text is accepted, after trimming outer blanks, when it is hex digits separated by spaces; runs
// of any length pass, and a double space only makes an empty part. A tab, newline, minus sign or
// 0x prefix inside refuses it.
void TestHexTextEdit::pasteRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("pairs, mixed case") << "01 02 ff" << true;
    QTest::newRow("one long run") << "0102aB" << true;
    QTest::newRow("double space gives an empty part") << "01  02" << true;
    QTest::newRow("surrounding blanks trimmed") << "  0a 0b \n" << true;
    QTest::newRow("not hex") << "01 0G" << false;
    QTest::newRow("minus sign") << "-1" << false;
    QTest::newRow("tab inside") << "01\t02" << false;
    QTest::newRow("newline inside") << "01\n02" << false;
    QTest::newRow("0x prefix") << "0x01" << false;
}

void TestHexTextEdit::pasteRule()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(HexEntry::isPasteAcceptable(text), accepted);
}

// Typed digits come out uppercase, and the space appears when a third digit follows a pair: "abc"
// gives "AB C". Non-hex keys, the space key included, are dropped, so "1 2 3" gives "12 3", with
// the separator coming from the editor.
void TestHexTextEdit::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("three digits") << "abc" << "AB C";
    QTest::newRow("four digits") << "abcd" << "AB CD";
    QTest::newRow("five digits") << "abcde" << "AB CD E";
    QTest::newRow("digits and letters") << "0f9A" << "0F 9A";
    QTest::newRow("non-hex letter and minus") << "g-" << "";
    QTest::newRow("non-hex keys between digits") << "a-gz b" << "AB";
    QTest::newRow("space key") << "1 2 3" << "12 3";
}

void TestHexTextEdit::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    QTest::keyClicks(m_edit, keys);
    QCOMPARE(m_edit->toPlainText(), expected);
}

void TestHexTextEdit::editingKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("then"); // digits typed after the keys
    QTest::addColumn<QString>("expected");

    // Backspace after "AB C" takes the digit and the separator before it, leaving "AB", while
    // after "AB CD" it takes only the D.
    QTest::newRow("backspace drops digit and separator") << "abc" << QKeySequence(Qt::Key_Backspace) << "" << "AB";
    QTest::newRow("backspace inside a pair") << "abcd" << QKeySequence(Qt::Key_Backspace) << "" << "AB C";
    QTest::newRow("backspace then type") << "abc" << QKeySequence(Qt::Key_Backspace) << "d" << "AB D";
    QTest::newRow("backspace twice") << "abcd" << QKeySequence(Qt::Key_Backspace, Qt::Key_Backspace) << "" << "AB";
    // Delete empties the editor however much was typed.
    QTest::newRow("delete clears all") << "abcd" << QKeySequence(Qt::Key_Delete) << "" << "";
    QTest::newRow("ctrl+a, typing replaces all") << "abcd" << QKeySequence(Qt::CTRL | Qt::Key_A) << "e" << "E";
    QTest::newRow("ctrl+a, backspace empties") << "abcde" << QKeySequence(Qt::CTRL | Qt::Key_A, Qt::Key_Backspace) << "" << "";
    // Cursor keys, Enter and Ctrl+Z change nothing, and the following digit is still appended at
    // the end.
    QTest::newRow("left arrow ignored") << "ab" << QKeySequence(Qt::Key_Left) << "c" << "AB C";
    QTest::newRow("home ignored") << "ab" << QKeySequence(Qt::Key_Home) << "c" << "AB C";
    QTest::newRow("enter ignored") << "ab" << QKeySequence(Qt::Key_Return) << "c" << "AB C";
    QTest::newRow("ctrl+z ignored") << "ab" << QKeySequence(Qt::CTRL | Qt::Key_Z) << "" << "AB";
    QTest::newRow("ctrl+c types nothing") << "ab" << QKeySequence(Qt::CTRL | Qt::Key_C) << "" << "AB";
    // Only plain Ctrl+A selects all; with Shift added it is ignored, and "e" is appended.
    QTest::newRow("ctrl+shift+a selects nothing") << "abcd" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A) << "e" << "AB CD E";
}

void TestHexTextEdit::editingKeys()
{
    QFETCH(QString, typed);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, then);
    QFETCH(QString, expected);

    QTest::keyClicks(m_edit, typed);
    QTest::keySequence(m_edit, keys);
    QTest::keyClicks(m_edit, then);
    QCOMPARE(m_edit->toPlainText(), expected);
}

// "abcdef" shows as "AB CD EF", so positions 3 to 5 select "CD"; Delete still clears the whole
// text rather than just the selection.
void TestHexTextEdit::deleteClearsEvenWithPartialSelection()
{
    QTest::keyClicks(m_edit, "abcdef");
    QTextCursor cursor = m_edit->textCursor();
    cursor.setPosition(3);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
    QCOMPARE(m_edit->textCursor().selectedText(), QStringLiteral("CD"));

    QTest::keyClick(m_edit, Qt::Key_Delete);
    QCOMPARE(m_edit->toPlainText(), QString());
}

void TestHexTextEdit::paste_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");

    // Modifiers are stored as int so the column can be fetched and cast back to
    // Qt::KeyboardModifiers in paste().
    const int ctrl = Qt::ControlModifier;
    // Accepted clipboard text goes in as it is, keeping its case and spacing, and is only trimmed
    // at the ends.
    QTest::newRow("pairs kept as they are") << "" << "01 02 ff" << ctrl << "01 02 ff";
    QTest::newRow("bad part refused") << "" << "01 0G" << ctrl << "";
    QTest::newRow("double space accepted") << "" << "01  02" << ctrl << "01  02";
    QTest::newRow("blanks trimmed") << "" << " 0a\n" << ctrl << "0a";
    // When the text ends on a complete pair, a separator is added before the pasted text; after a
    // lone digit, the pasted text is joined directly.
    QTest::newRow("after a pair a separator first") << "ab" << "0102" << ctrl << "AB 0102";
    QTest::newRow("after one digit no separator") << "a" << "0102" << ctrl << "A0102";
    QTest::newRow("refused after text") << "ab" << "zz" << ctrl << "AB";
    QTest::newRow("empty clipboard adds nothing") << "ab" << "" << ctrl << "AB";
    // Only Ctrl+V pastes; Ctrl+Shift+V is ignored, and a plain v is not a hex digit, so it types
    // nothing.
    QTest::newRow("ctrl+shift+v does nothing") << "" << "01 02" << int(Qt::ControlModifier | Qt::ShiftModifier) << "";
    QTest::newRow("plain v does nothing") << "" << "01 02" << int(Qt::NoModifier) << "";
}

void TestHexTextEdit::paste()
{
    QFETCH(QString, typed);
    QFETCH(QString, clipboard);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);

    QTest::keyClicks(m_edit, typed);
    QApplication::clipboard()->setText(clipboard);
    QTest::keyClick(m_edit, Qt::Key_V, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_edit->toPlainText(), expected);
}

void TestHexTextEdit::copyPutsSelectionOnClipboard()
{
    QTest::keyClicks(m_edit, "abcde");
    QApplication::clipboard()->setText("untouched");

    // Nothing selected: the clipboard keeps what it had.
    QTest::keyClick(m_edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));

    QTest::keyClick(m_edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_edit, Qt::Key_C, Qt::ControlModifier);
    // The copied text is what the editor shows, separators included, and copying leaves it
    // unchanged.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("AB CD E"));
    QCOMPARE(m_edit->toPlainText(), QStringLiteral("AB CD E"));
}

void TestHexTextEdit::menuPasteObeysTheSameRule_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");

    // The paste() slot applies the same acceptance and separator rules as Ctrl+V: "0a 0b" after
    // "AB" becomes "AB 0a 0b", while "hello" and the two-line text are refused.
    QTest::newRow("hex") << "0a 0b" << "AB 0a 0b";
    QTest::newRow("not hex") << "hello" << "AB";
    QTest::newRow("two lines") << "01\n02" << "AB";
}

void TestHexTextEdit::menuPasteObeysTheSameRule()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);

    // The context menu's "Paste" and drops go through QTextEdit::paste's path.
    QTest::keyClicks(m_edit, "ab");
    QApplication::clipboard()->setText(clipboard);
    m_edit->paste();
    QCOMPARE(m_edit->toPlainText(), expected);
}

QTEST_MAIN(TestHexTextEdit)
#include "tst_hextextedit.moc"
