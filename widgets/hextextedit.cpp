#include "hextextedit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace HexEntry {

bool needsSeparator(int lineLength)
{
    return lineLength % 3 == 2;
}

bool isPasteAcceptable(const QString &text)
{
    static const QRegularExpression hexPart(QStringLiteral("^[0-9A-Fa-f]*$"));
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (const QString &part : parts) {
        if (!hexPart.match(part).hasMatch())
            return false;
    }
    return true;
}

} // namespace HexEntry

namespace {
bool isHexDigits(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9A-F]+$"));
    return digits.match(text).hasMatch();
}
} // namespace

HexTextEdit::HexTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    // Keys must arrive as plain characters, not as composed input-method text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

int HexTextEdit::cursorLineLength() const
{
    return textCursor().block().text().length();
}

// Typing or pasting over a selection replaces it; the selection goes first
// so the pair rule sees the line as it will be, not with the text to be
// replaced still in it (which would leave a stray separator in front).
void HexTextEdit::removeSelection()
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        cursor.removeSelectedText();
        setTextCursor(cursor);
    }
}

void HexTextEdit::insertDigit(const QString &digit)
{
    setTextColor(Qt::black);
    removeSelection();
    if (HexEntry::needsSeparator(cursorLineLength()))
        insertPlainText(QStringLiteral(" "));
    insertPlainText(digit);
}

void HexTextEdit::pasteHex(const QString &text)
{
    const QString hex = text.trimmed();
    // An empty clipboard would only leave a dangling separator behind.
    if (hex.isEmpty() || !HexEntry::isPasteAcceptable(text))
        return;
    removeSelection();
    if (HexEntry::needsSeparator(cursorLineLength()))
        insertPlainText(QStringLiteral(" "));
    insertPlainText(hex);
}

void HexTextEdit::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const QString t = event->text().toUpper();

    // A shortcut never types: some platforms (and synthetic events) report
    // the letter itself as the text of Ctrl+C or Ctrl+A.
    const bool commandModifier = mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!commandModifier && isHexDigits(t)) {
        for (const QChar c : t)
            insertDigit(QString(c));
        return;
    }

    switch (event->key()) {
    case Qt::Key_Backspace: {
        textCursor().deletePreviousChar();
        // Do not leave a pair separator dangling at the end.
        if (toPlainText().endsWith(QLatin1Char(' ')))
            textCursor().deletePreviousChar();
        break;
    }
    case Qt::Key_C:
        if (mods == Qt::ControlModifier) {
            const QString selected = textCursor().selection().toPlainText();
            if (!selected.isEmpty())
                QApplication::clipboard()->setText(selected);
        }
        break;
    case Qt::Key_V:
        if (mods == Qt::ControlModifier)
            pasteHex(QApplication::clipboard()->text());
        break;
    case Qt::Key_A:
        if (mods == Qt::ControlModifier)
            selectAll();
        break;
    case Qt::Key_Delete:
        clear();
        break;
    default:
        break;
    }
    // Every key is handled here; nothing reaches QTextEdit's own bindings.
    event->accept();
}

// The context menu, drag and drop and middle-click paste all end up here: they
// obey the same rule as Ctrl+V instead of slipping arbitrary text in.
bool HexTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source && source->hasText() && HexEntry::isPasteAcceptable(source->text());
}

void HexTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (source && source->hasText())
        pasteHex(source->text());
}
