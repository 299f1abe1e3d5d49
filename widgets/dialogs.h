#pragma once

#include <QMessageBox>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

// The console's one door to modal dialogs. Every message box, question and
// file dialog goes through here, so that tests can answer them instead of
// blocking on a modal loop.
namespace Dialogs {

enum class Kind { Information, Warning, Critical, Question, OpenFile, SaveFile, Directory };

struct Request
{
    Kind kind;
    QString title;
    QString text;   // message text, or the file dialog's caption
    QString dir;    // start directory of a file dialog
    QString filter; // file dialog filter
};

// A handler answers a request instead of a real dialog: a
// QMessageBox::StandardButton (as int) for messages and questions, a QString
// path (empty = cancelled) for file dialogs. Pass an empty function to return
// to real dialogs.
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

} // namespace Dialogs
