#pragma once

#include "core/firmware.h"
#include "session/outcome.h"

#include <QObject>

class DeviceSession;

// Asks the device for the headers of the files it holds: the firmware it
// runs, the configuration file and one mode file per parameter set. The
// queries are the firmware import's header query and the read-back starts of
// the file transfers; their answers come here with the requests, so they
// start neither a download nor a read-back. A missing header is said in red
// when the queries have run out. Shared by the version dialog and the
// station tool; no widgets.
class VersionQuery : public QObject
{
    Q_OBJECT
public:
    explicit VersionQuery(DeviceSession *session, QObject *parent = nullptr);

    // Firmware, configuration, then modes 1 ... the session's parameter-set
    // count (at most four, counted now, so that a count read while the
    // answers come in changes nothing). 0 when queued; -1 when refused while
    // a transfer is under way (said) or not sent (the port is closed).
    // `done` gets how the queries ended; a file the device does not hold is
    // part of the answer, not a failure.
    int start(Completion done = Completion());
    // The answers go back to their own receivers.
    void finish();

    bool running() const { return m_running; }
    int expectedModes() const { return m_expectedModes; }
    int modeAnswers() const { return m_modeAnswers; }

signals:
    // One answer: its file kind (filehead::Kind), for a mode its number
    // (1 ...; 0 for the others), and what it says.
    void headerAnswered(int kind, int modeNumber, const fw::HeaderAnswer &head);
    // The queue stopped (a refusal, a lost answer, a closed port) while the
    // query ran: the answers still due never come.
    void stopped();

private:
    void answered(int kind, const QVector<uchar> &answer);

    DeviceSession *m_session;
    bool m_running = false;
    int m_modeAnswers = 0;
    int m_expectedModes = 0;
};
