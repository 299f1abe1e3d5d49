#pragma once

#include "link/serialwork.h"

#include <QObject>
#include <QStringList>
#include <QThread>

// Runs a SerialWork in its own thread and plays the window's part, which is
// only to show what the worker reports: the worker runs its request loop and
// response timer itself. The harness records the messages the window would
// show (link errors, and the result message when the worker stopped the
// queue), so link behaviour can be exercised without the main window.
class LinkHarness : public QObject
{
    Q_OBJECT
public:
    explicit LinkHarness(QObject *parent = nullptr);
    ~LinkHarness() override;

    SerialWork *worker() const { return m_worker; }
    QThread *thread() const { return const_cast<QThread *>(&m_thread); }
    // Opens the port in the worker thread and waits for the state signal.
    bool open(const QString &port, int baud = 256000);
    void close();

    QStringList statusMessages;  // signaShowMesgbox + result messages
    QStringList dialogMessages;  // signaShowMesgboxDialog
    QStringList deviceStatus;    // signaShowMegDevStatus, as emitted
    int allFinished = 0;

signals:
    void resultShown(const QString &message);

private:
    QThread m_thread;
    SerialWork *m_worker;
};
