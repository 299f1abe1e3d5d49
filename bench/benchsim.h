#pragma once

// hearing-aid-sim, found in the folder the bench was built into, as a child
// process: its first line names the pseudo-terminal to open.

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/types.h>

class BenchSim
{
public:
    BenchSim() = default;
    BenchSim(const BenchSim &) = delete;
    BenchSim &operator=(const BenchSim &) = delete;
    ~BenchSim() { stop(); }

    // The terminal's path, or empty when the program did not start or said
    // nothing.
    QString start(const QStringList &args = {})
    {
        m_proc.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/hearing-aid-sim"));
        m_proc.setArguments(args);
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start();
        if (!m_proc.waitForStarted(10000))
            return QString();
        while (!m_proc.canReadLine()) {
            if (!m_proc.waitForReadyRead(10000))
                return QString();
        }
        return QString::fromLocal8Bit(m_proc.readLine()).trimmed();
    }

    qint64 pid() const { return m_proc.processId(); }

    // The adapter pulled: no goodbye, the terminal's master side just goes.
    void pull()
    {
        ::kill(pid_t(m_proc.processId()), SIGKILL);
        m_proc.waitForFinished(5000);
    }

    void stop()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.terminate();
        if (!m_proc.waitForFinished(5000)) {
            m_proc.kill();
            m_proc.waitForFinished(2000);
        }
    }

private:
    QProcess m_proc;
};
