/*
 * Wraps message boxes, file pickers and dialog execution. Once a handler is set, each call is
 * turned into a Request and passed to the handler instead of showing anything. The handler's
 * QVariant answer is read as a button code, a path or, for askToContinue, a yes-or-no. Without a
 * handler, the standard Qt dialogs run. The handler lives in one function-local static shared by
 * every call, and setHandler replaces it.
 */
#include "widgets/dialogs.h"
#include "widgets/stylesheet.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPushButton>

namespace Dialogs {

namespace {
Request request(Kind kind, const QString &title, const QString &text, const QString &dir = QString(),
                const QString &filter = QString())
{
    Request r;
    r.kind = kind;
    r.title = title;
    r.text = text;
    r.dir = dir;
    r.filter = filter;
    return r;
}

Handler &handler()
{
    // Created on first use and empty until setHandler is called; this emptiness is what hasHandler
    // and every wrapper test.
    static Handler h;
    return h;
}

QMessageBox::StandardButton ask(const Request &r, QWidget *parent, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton def)
{
    if (handler())
        return QMessageBox::StandardButton(handler()(r).toInt());
    switch (r.kind) {
    case Kind::Warning:
        return QMessageBox::warning(parent, r.title, r.text, buttons, def);
    case Kind::Critical:
        return QMessageBox::critical(parent, r.title, r.text, buttons, def);
    case Kind::Question:
        return QMessageBox::question(parent, r.title, r.text, buttons, def);
    // Information and any other kind fall through to an information box.
    default:
        return QMessageBox::information(parent, r.title, r.text, buttons, def);
    }
}

QString askFile(const Request &r, QWidget *parent)
{
    if (handler())
        return handler()(r).toString();
    switch (r.kind) {
    case Kind::SaveFile:
        return QFileDialog::getSaveFileName(parent, r.text, r.dir, r.filter);
    case Kind::Directory:
        return QFileDialog::getExistingDirectory(parent, r.text, r.dir);
    // OpenFile and any other kind use the open-file picker.
    default:
        return QFileDialog::getOpenFileName(parent, r.text, r.dir, r.filter);
    }
}
} // namespace

void setHandler(Handler h) { handler() = std::move(h); }
bool hasHandler() { return bool(handler()); }

void information(QWidget *parent, const QString &title, const QString &text)
{
    ask(request(Kind::Information, title, text), parent, QMessageBox::Ok, QMessageBox::NoButton);
}

void warning(QWidget *parent, const QString &title, const QString &text)
{
    ask(request(Kind::Warning, title, text), parent, QMessageBox::Ok, QMessageBox::NoButton);
}

void critical(QWidget *parent, const QString &title, const QString &text)
{
    ask(request(Kind::Critical, title, text), parent, QMessageBox::Ok, QMessageBox::NoButton);
}

QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def)
{
    return ask(request(Kind::Question, title, text), parent, buttons, def);
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    // File requests leave the title empty and carry the caption as text, which askFile hands to
    // QFileDialog as its caption.
    return askFile(request(Kind::OpenFile, QString(), caption, dir, filter), parent);
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return askFile(request(Kind::SaveFile, QString(), caption, dir, filter), parent);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return askFile(request(Kind::Directory, QString(), caption, dir), parent);
}

bool askToContinue(QWidget *parent, const QString &title, const QString &text, const QString &action)
{
    Request r = request(Kind::Question, title, text);
    r.action = action;
    // Anything but No counts as going on: an empty answer reads as 0, which is not
    // QMessageBox::No, so it continues.
    if (handler())
        return handler()(r).toInt() != QMessageBox::No;
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton *no = box.addButton(QMessageBox::No);
    no->setText(QCoreApplication::translate("Dialogs", "否"));
    QPushButton *go = box.addButton(action, QMessageBox::AcceptRole);
    // No is the default, so Enter does not start the action; only a click on the action button
    // returns true.
    box.setDefaultButton(no);
    box.exec();
    return box.clickedButton() == go;
}

int exec(QDialog *dialog)
{
    if (handler()) {
        Request r = request(Kind::Dialog, dialog->windowTitle(), QString());
        r.dialog = dialog;
        handler()(r);
        // The handler decides the outcome by accepting or rejecting the dialog. Whatever result it
        // leaves is folded to Accepted or Rejected.
        return dialog->result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
    }
    // The application carries no style sheet: the console's dialogs take
    // theirs as the main window does.
    applyConsoleStyleSheet(dialog);
    return dialog->exec();
}

} // namespace Dialogs
