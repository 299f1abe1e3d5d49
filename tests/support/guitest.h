#pragma once

// Driving widgets as a technician would, for tests that build a whole window
// (see windowtest.h) and for tests that build a panel from plain widgets:
// dialogs answered and recorded, clicks that land where a user's would,
// typed lookup by object name, and readers of the status strip.

#include "widgets/dialogs.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QLineEdit;
class QWidget;

namespace guitest {

inline const QString kSuccess = QStringLiteral("操作成功");
inline const QString kWaiting = QStringLiteral("等待结果");
inline const QString kNoAnswer = QStringLiteral("设备无响应");
inline const QString kNoPort = QStringLiteral("请先连接助听器");
// The result lamp's styles, as the technician's eye tells them apart.
inline const QString kLampGray = QStringLiteral("border-radius:8px;background-color:gray;");
inline const QString kLampGreen = QStringLiteral("border-radius:8px;background-color:green;");
inline const QString kLampRed = QStringLiteral("border-radius:8px;background-color:red;");

// Answers every dialog the console asks for instead of opening it, and keeps
// the requests. While it lives it is the handler; on destruction the recorder
// that was installed before it (or the real dialogs) comes back.
class DialogRecorder
{
public:
    using Answer = std::function<QVariant(const Dialogs::Request &)>;

    // Without an answer, message boxes get Ok and file dialogs are cancelled.
    explicit DialogRecorder(Answer answer = {});
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder &) = delete;
    DialogRecorder &operator=(const DialogRecorder &) = delete;

    void answerWith(Answer answer) { m_answer = std::move(answer); }

    const QList<Dialogs::Request> &requests() const { return m_requests; }
    QStringList texts() const;

    // Read like the list of requests it keeps, so fixtures can offer it as
    // their `dialogs`.
    operator const QList<Dialogs::Request> &() const { return m_requests; }
    QList<Dialogs::Request>::const_iterator begin() const { return m_requests.cbegin(); }
    QList<Dialogs::Request>::const_iterator end() const { return m_requests.cend(); }
    bool isEmpty() const { return m_requests.isEmpty(); }
    int size() const { return m_requests.size(); }
    int count() const { return m_requests.size(); }
    const Dialogs::Request &at(int i) const { return m_requests.at(i); }
    const Dialogs::Request &first() const { return m_requests.first(); }
    const Dialogs::Request &last() const { return m_requests.last(); }
    void clear() { m_requests.clear(); }

private:
    void install();

    Answer m_answer;
    QList<Dialogs::Request> m_requests;
    DialogRecorder *m_previous = nullptr;
};

// Runs the event loop until `done` holds or `timeoutMs` have passed. Unlike
// QTest::qWaitFor it never sleeps between looks but waits for events (a 1 ms
// tick among them, for state another thread changes), so a wait costs what
// the console needs and not a polling period.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

// The one descendant of `root` called `name`. A missing or ambiguous name is
// a broken test, so it stops the program with the name rather than handing
// back a pointer that would crash it later.
[[noreturn]] void lookupFailed(const QObject *root, const QString &name, int found, const char *type);
template<typename T = QWidget>
T *child(const QObject *root, const QString &name)
{
    const QList<T *> found = root->findChildren<T *>(name);
    if (found.size() != 1)
        lookupFailed(root, name, found.size(), T::staticMetaObject.className());
    return found.first();
}
template<typename T = QWidget>
T *child(const QObject *root, const char *name)
{
    return child<T>(root, QString::fromLatin1(name));
}

// Brings the page holding `w` to the front by clicking its tab, in every tab
// widget around it; nothing happens for a widget outside tab pages.
void showPageOf(QWidget *w);

// A user's click: the page comes to the front first; a check box or radio
// button is hit on its indicator (the middle of a stretched one is empty
// space); a switch is clicked only once its knob has stopped sliding, since
// it drops clicks while it slides.
void click(QWidget *w);

// Key presses on a widget (a combo box, slider or spin box takes the arrow
// keys as a user's step), its page in front.
void keys(QWidget *w, Qt::Key key, int times = 1);

// Replaces a field's text by typing, as a user who selects all first.
void type(QLineEdit *field, const QString &text);

// A bit per widget of `widgets` (bit i for widgets[i]) that has `property`.
int bits(const QList<QWidget *> &widgets, const std::function<bool(const QWidget *)> &property);

// The status strip below `root` (the window, or the container a panel test
// put the strip's widgets in).
namespace strip {
QString result(const QWidget *root);      // errorMsgShowLabel
QString resultStyle(const QWidget *root); // its colour
QString lamp(const QWidget *root);        // isSuccessStatusShowWidget
QString deviceStatus(const QWidget *root);
QString progress(const QWidget *root);
QString permission(const QWidget *root);
// Empties the result text, so that the next text shown belongs to what the
// test does next (a repeated "操作成功" would otherwise pass unseen).
void clearResult(const QWidget *root);
} // namespace strip

} // namespace guitest
