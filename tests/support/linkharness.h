#pragma once

#include "link/serialwork.h"

#include <QObject>
#include <QStringList>
#include <QThread>

// Runs a SerialWork in its own thread and plays the window's part of the
// protocol (arms the response timer, goes on after a good result, stops and
// records the message after a bad one), so link behaviour can be exercised
// without the main window.
class LinkHarness : public QObject
{
    Q_OBJECT
public:
    explicit LinkHarness(QObject *parent = nullptr);
    ~LinkHarness() override;

    SerialWork *worker() const { return m_worker; }
    // Opens the port in the worker thread and waits for the state signal.
    bool open(const QString &port, int baud = 256000);
    void close();

    bool reportCfgAllUnsupported = true;

    QStringList statusMessages;  // signaShowMesgbox + result messages
    QStringList dialogMessages;  // signaShowMesgboxDialog
    QStringList deviceStatus;    // signaShowMegDevStatus
    int allFinished = 0;

signals:
    void resultShown(const QString &message);

private:
    QThread m_thread;
    SerialWork *m_worker;
};
