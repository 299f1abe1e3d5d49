#pragma once

#include <QObject>

class QSocketNotifier;

// SIGINT and SIGTERM (Ctrl+C, kill, logging out) turned into a Qt signal, so
// that a program can end as it would when asked to: the console saves its
// settings, the station tool says what it was doing. The handler only writes
// the signal's number into a pipe (all a signal handler may safely do); the
// event loop reads it and emits received(). One instance at a time; the
// handlers are the defaults again once it is gone.
class StopSignals : public QObject
{
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // False when the pipe could not be made: the signals then end the
    // program as they would without this object.
    bool ok() const { return m_notifier != nullptr; }

    // "SIGINT", "SIGTERM", or the number.
    static QString name(int signal);

signals:
    void received(int signal);

private:
    QSocketNotifier *m_notifier = nullptr;
};
