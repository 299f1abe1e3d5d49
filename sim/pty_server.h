#pragma once

#include "device.h"
#include "faults.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

// Serves one VirtualHearingAid on a pseudo-terminal: the console opens the
// slave side like any serial port, the server reads requests from the master
// side and writes the answers back, optionally paced like the real line and
// with faults applied.
//
// The server holds a slave descriptor of its own for its whole life. Without
// it, the pty hangs up whenever the console closes the port and the master
// would report end-of-file until someone reopens it; with it, the port can be
// closed and reopened any number of times. Closing is still noticed: the
// slave device is watched with inotify, and each close by the console ends
// that connection (permissions obtained on it are forgotten, unread answers
// are discarded).
class PtyServer : public QObject
{
    Q_OBJECT

public:
    struct Settings {
        bool pace = false;  // answers no faster than 256000 baud, 8N2
        bool trace = false; // one line per request and answer on stderr
        FaultPlan faults;
    };

    PtyServer(VirtualHearingAid &device, const Settings &settings, QObject *parent = nullptr);
    ~PtyServer() override;

    bool open(QString *error);
    QString slavePath() const { return m_slavePath; }

    quint64 connectionsClosed() const { return m_closes; }

signals:
    // The device's persistent state changed (the --state file should follow).
    void deviceChanged();
    void connectionClosed();

private:
    void onReadable();
    void onWritable();
    void onWatchEvent();
    void sendDue();
    void onTimerExpired();
    void disarmTimer();
    void queueAnswer(const QByteArray &bytes, qint64 dueNs);
    void writeOut();
    void dropConnection();
    void traceLine(const QString &line) const;
    void scheduleNext();

    VirtualHearingAid &m_device;
    Settings m_settings;
    FaultInjector m_faults;

    int m_master = -1;
    int m_slave = -1;
    int m_inotify = -1;
    QString m_slavePath;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QSocketNotifier *m_watchNotifier = nullptr;
    // A timerfd armed for the first pending answer's moment: a QTimer counts
    // whole milliseconds, which on a line that carries a short exchange in
    // about 1.1 ms would hold every answer back by up to a millisecond more.
    int m_timerFd = -1;
    QSocketNotifier *m_timerNotifier = nullptr;
    bool m_timerArmed = false;

    // Moments are CLOCK_MONOTONIC nanoseconds, the timerfd's own clock.
    struct Pending {
        qint64 dueNs;
        QByteArray bytes;
    };
    QList<Pending> m_pending; // answers waiting for their moment, in order
    QByteArray m_out;         // bytes the pty has not taken yet
    // When the paced line has carried everything so far: a running deadline
    // that each exchange moves on by exactly its own line time, so rounding
    // never adds up over a transfer.
    qint64 m_lineFreeNs = 0;
    quint64 m_lastRevision = 0;
    quint64 m_lastRejected = 0;
    quint64 m_closes = 0;
};
