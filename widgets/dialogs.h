#pragma once

#include <QMessageBox>
#include <QString>
#include <QVariant>

#include <functional>

class QDialog;
class QWidget;

// The console's one door to modal dialogs. Every message box, question and
// file dialog goes through here, so that tests can answer them instead of
// blocking on a modal loop.
namespace Dialogs {

enum class Kind { Information, Warning, Critical, Question, OpenFile, SaveFile, Directory, Dialog };

struct Request
{
    Kind kind = Kind::Information;
    QString title;
    QString text;   // message text, or the file dialog's caption
    QString dir;    // start directory of a file dialog
    QString filter; // file dialog filter
    QString action; // askToContinue: the text of the button that goes on
    QDialog *dialog = nullptr; // Kind::Dialog: the dialog to work
};

// A handler answers a request instead of a real dialog: a
// QMessageBox::StandardButton (as int) for messages and questions, a QString
// path (empty = cancelled) for file dialogs. For Kind::Dialog it works the
// dialog itself (fills it in, clicks its buttons) and its answer is ignored:
// the dialog's own result counts. Pass an empty function to return to real
// dialogs.
using Handler = std::function<QVariant(const Request &)>;
void setHandler(Handler handler);
bool hasHandler();

void information(QWidget *parent, const QString &title, const QString &text);
void warning(QWidget *parent, const QString &title, const QString &text);
void critical(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir = QString(),
                        const QString &filter = QString());
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir = QString(),
                        const QString &filter = QString());
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir = QString());

// A question with the box's No button and one button of the caller's that
// goes on (accept role). True when that one was chosen; a handler answers
// QMessageBox::No for No and anything else for the action.
bool askToContinue(QWidget *parent, const QString &title, const QString &text, const QString &action);

// Runs a dialog of the console's own modally; QDialog::Accepted or Rejected.
int exec(QDialog *dialog);

} // namespace Dialogs
