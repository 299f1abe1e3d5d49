#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class DeviceSession;
class QLabel;
class QProgressBar;
class QWidget;

// The strip at the bottom of the window: the result lamp and text, the device
// status, the transfer progress, and the "提示" box. Every panel reports
// through the session; this shows it.
class StatusStripPanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QWidget *dialogParent = nullptr;
        QWidget *lamp = nullptr;        // isSuccessStatusShowWidget
        QLabel *result = nullptr;       // errorMsgShowLabel
        QLabel *deviceStatus = nullptr; // statusBarShowDeviceStatusLabel
        QProgressBar *progress = nullptr;
    };

    StatusStripPanel(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);

    void showError(const QString &text);
    void showInformation(const QString &text);
    void showDeviceStatus(const QString &text);
    void showWaiting();
    // `text` in green; empty: "操作成功".
    void showSuccess(const QString &text = QString());
    void showIdle();
    void resetProgress();
    void addProgress(int size, int nBarType);

private:
    enum class State { Idle, Waiting, Success, Error };
    void showState(State state, const QString &text);
    void updateProgressText();
    void paintProgress();

    DeviceSession *m_session;
    Widgets m_w;
    // The bar follows every frame but is painted at most every
    // kProgressPaintMs: a transfer against a fast device reports hundreds of
    // frames a second, and each paint lays out and draws the text again.
    QElapsedTimer m_progressPainted;
    QTimer m_progressPaint;
    // The technician pressed close; the port's closing is no news then.
    bool m_closeAsked = false;
    // The strip shows why the port went away by itself, and keeps it until
    // the next action (see the constructor).
    bool m_lossShown = false;
};
