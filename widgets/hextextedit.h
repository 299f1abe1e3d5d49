#ifndef HEXTEXTEDIT_H
#define HEXTEXTEDIT_H

#include <QTextEdit>

class QMimeData;

// The decisions of the hex entry field, kept free of widgets.
namespace HexEntry {
// True when a pair separator must go in before the next digit on a line of
// this length (after every complete pair: 2, 5, 8, ...).
bool needsSeparator(int lineLength);
// True when pasted text may go in: trimmed and split at single spaces, every
// part (empty ones included) is made of hexadecimal digits only.
bool isPasteAcceptable(const QString &text);
} // namespace HexEntry

// Text edit for bytes typed in hexadecimal: digits are upper-cased and grouped
// in pairs ("0A 1B 2C"); pasted text goes in only if it is hexadecimal.
class HexTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit HexTextEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void removeSelection();
    void insertDigit(const QString &digit);
    void pasteHex(const QString &text);
    int cursorLineLength() const;
};

#endif // HEXTEXTEDIT_H
