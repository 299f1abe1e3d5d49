/*
 * Loads style sheets from resources and sets the console sheet per widget. It goes to group boxes
 * and to push buttons, radio buttons and progress bars that no group box holds.
 */
#include "stylesheet.h"

#include <QFile>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

bool takesSheet(const QWidget *w)
{
    return qobject_cast<const QGroupBox *>(w) || qobject_cast<const QPushButton *>(w)
        || qobject_cast<const QRadioButton *>(w) || qobject_cast<const QProgressBar *>(w);
}

// True when a group box between `w` and `root` (root included) passes the
// sheet on to it.
bool insideGroupBox(const QWidget *w, const QWidget *root)
{
    // The walk starts at w's parent and checks root itself before stopping, so w is never tested
    // but root is.
    for (const QWidget *p = w; p != root && p; ) {
        p = p->parentWidget();
        if (qobject_cast<const QGroupBox *>(p))
            return true;
    }
    return false;
}

} // namespace

QString styleSheetText(const QString &name)
{
    QFile file(QStringLiteral(":/Resource/qss/%1").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The file is read as Latin-1.
    return QString::fromLatin1(file.readAll());
}

void applyConsoleStyleSheet(QWidget *root)
{
    const QString sheet = styleSheetText(QStringLiteral("CustomStyle.qss"));
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // Root is added because findChildren returns only descendants.
    widgets.prepend(root);
    for (QWidget *w : qAsConst(widgets)) {
        // A widget inside a group box gets the sheet from that box, so setting it again is
        // skipped.
        if (takesSheet(w) && w->styleSheet().isEmpty() && !insideGroupBox(w, root))
            w->setStyleSheet(sheet);
    }
}
