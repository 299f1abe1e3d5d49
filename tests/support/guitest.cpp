#include "guitest.h"

#include "widgets/switchbutton.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace guitest {

namespace {
DialogRecorder *g_current = nullptr;
}

DialogRecorder::DialogRecorder(Answer answer)
    : m_answer(std::move(answer))
    , m_previous(g_current)
{
    install();
}

DialogRecorder::~DialogRecorder()
{
    g_current = m_previous;
    if (m_previous)
        m_previous->install();
    else
        Dialogs::setHandler({});
}

void DialogRecorder::install()
{
    g_current = this;
    Dialogs::setHandler([this](const Dialogs::Request &r) {
        m_requests.append(r);
        if (m_answer)
            return m_answer(r);
        switch (r.kind) {
        case Dialogs::Kind::OpenFile:
        case Dialogs::Kind::SaveFile:
        case Dialogs::Kind::Directory:
            return QVariant(QString());
        default:
            return QVariant(int(QMessageBox::Ok));
        }
    });
}

QStringList DialogRecorder::texts() const
{
    QStringList out;
    for (const Dialogs::Request &r : m_requests)
        out.append(r.text);
    return out;
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(1);
    while (!done()) {
        if (clock.hasExpired(timeoutMs))
            return done();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void lookupFailed(const QObject *root, const QString &name, int found, const char *type)
{
    // qFatal would do, but its message may be filtered by a test's rules.
    std::fprintf(stderr, "FATAL: %d widgets of type %s named \"%s\" below %s (one expected)\n", found, type,
                 qPrintable(name), qPrintable(root->objectName()));
    std::fflush(stderr);
    std::abort();
}

void showPageOf(QWidget *w)
{
    // Outermost tab widget first: an inner page shows only once its outer
    // page does.
    QList<QPair<QTabWidget *, int>> path;
    for (QWidget *p = w; p && p->parentWidget(); p = p->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(p->parentWidget());
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        const int index = tabs ? tabs->indexOf(p) : -1;
        if (index >= 0)
            path.prepend({tabs, index});
    }
    for (const auto &step : path) {
        QTabWidget *tabs = step.first;
        if (tabs->currentIndex() == step.second)
            continue;
        QTabBar *bar = tabs->tabBar();
        if (!bar->isVisible()) {
            // A panel test's widgets need not be on screen at all.
            tabs->setCurrentIndex(step.second);
            continue;
        }
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(step.second).center());
        if (tabs->currentIndex() != step.second)
            qWarning("tab %d of %s did not come up by a click", step.second, qPrintable(tabs->objectName()));
    }
}

void click(QWidget *w)
{
    showPageOf(w);
    if (qobject_cast<SwitchButton *>(w)) {
        QTimer *slide = w->findChild<QTimer *>();
        if (slide && !waitUntil([slide] { return !slide->isActive(); }, 2000))
            qWarning("switch %s still sliding", qPrintable(w->objectName()));
    }
    QPoint at = w->rect().center();
    QStyleOptionButton opt;
    opt.initFrom(w);
    if (qobject_cast<QCheckBox *>(w))
        at = w->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, w).center();
    else if (qobject_cast<QRadioButton *>(w))
        at = w->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, w).center();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
}

void keys(QWidget *w, Qt::Key key, int times)
{
    showPageOf(w);
    for (int i = 0; i < times; ++i)
        QTest::keyClick(w, key);
}

void type(QLineEdit *field, const QString &text)
{
    showPageOf(field);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

int bits(const QList<QWidget *> &widgets, const std::function<bool(const QWidget *)> &property)
{
    int out = 0;
    for (int i = 0; i < widgets.size(); ++i) {
        if (property(widgets.at(i)))
            out |= 1 << i;
    }
    return out;
}

namespace strip {
namespace {
// The strip is read in tight waiting loops: the first match will do.
template<typename T>
T *part(const QWidget *root, const char *name)
{
    T *w = root->findChild<T *>(QLatin1String(name));
    if (!w)
        lookupFailed(root, QLatin1String(name), 0, T::staticMetaObject.className());
    return w;
}
} // namespace

QString result(const QWidget *root) { return part<QLabel>(root, "errorMsgShowLabel")->text(); }
QString resultStyle(const QWidget *root) { return part<QLabel>(root, "errorMsgShowLabel")->styleSheet(); }
QString lamp(const QWidget *root) { return part<QWidget>(root, "isSuccessStatusShowWidget")->styleSheet(); }
QString deviceStatus(const QWidget *root) { return part<QLabel>(root, "statusBarShowDeviceStatusLabel")->text(); }
QString progress(const QWidget *root) { return part<QProgressBar>(root, "showProcessProgressBar")->text(); }
QString permission(const QWidget *root) { return part<QLabel>(root, "statusBarShowIsPermissionsLabel")->text(); }
void clearResult(const QWidget *root) { part<QLabel>(root, "errorMsgShowLabel")->clear(); }
} // namespace strip

} // namespace guitest
