#pragma once

// The virtual hearing aid as its own process: the hearing-aid-sim program
// (path in HAC_SIM) on a pseudo-terminal, with its trace and state file. No
// widgets, so that tests of programs without a window can use it too.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

namespace e2e {

class Sim
{
public:
    Sim()
    {
        QObject::connect(&m_proc, &QProcess::readyReadStandardError, [this] {
            m_trace += QString::fromLocal8Bit(m_proc.readAllStandardError());
        });
    }
    ~Sim() { stop(); }
    Sim(const Sim &) = delete;
    Sim &operator=(const Sim &) = delete;

    // Starts the program with --trace and --state `statePath` plus `args`;
    // returns once its first line (the terminal to open) has arrived.
    bool start(const QString &statePath, const QStringList &args, QString *why)
    {
        const QString program = qEnvironmentVariable("HAC_SIM");
        if (program.isEmpty()) {
            *why = QStringLiteral("HAC_SIM does not name the simulator program");
            return false;
        }
        m_trace.clear();
        m_path.clear();
        m_proc.setProgram(program);
        m_proc.setArguments(QStringList{QStringLiteral("--trace"), QStringLiteral("--state"), statePath} + args);
        m_proc.start();
        if (!m_proc.waitForStarted(10000)) {
            *why = m_proc.errorString();
            return false;
        }
        if (!QTest::qWaitFor([this] { return m_proc.canReadLine() || m_proc.state() == QProcess::NotRunning; },
                             15000)
            || !m_proc.canReadLine()) {
            *why = QStringLiteral("no terminal announced; stderr: %1").arg(trace());
            return false;
        }
        m_path = QString::fromLocal8Bit(m_proc.readLine()).trimmed();
        if (!m_path.startsWith(QLatin1String("/dev/"))) {
            *why = QStringLiteral("first line is not a device: %1").arg(m_path);
            return false;
        }
        return true;
    }

    // SIGTERM, as Ctrl-C would: the simulator saves its state on the way out.
    // False when it had to be killed or had ended badly already.
    bool stop()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return m_proc.exitStatus() == QProcess::NormalExit && m_proc.exitCode() == 0;
        m_proc.terminate();
        if (m_proc.waitForFinished(10000)) {
            m_trace += QString::fromLocal8Bit(m_proc.readAllStandardError());
            return m_proc.exitStatus() == QProcess::NormalExit && m_proc.exitCode() == 0;
        }
        m_proc.kill();
        m_proc.waitForFinished(5000);
        return false;
    }

    QString path() const { return m_path; }
    QString trace()
    {
        // The simulator writes a request's trace line before its answer, so
        // what the console has seen is in the pipe already; take it now
        // rather than when the event loop next looks at the pipe.
        m_proc.setReadChannel(QProcess::StandardError);
        while (m_proc.waitForReadyRead(0)) {
        }
        m_proc.setReadChannel(QProcess::StandardOutput);
        m_trace += QString::fromLocal8Bit(m_proc.readAllStandardError());
        return m_trace;
    }
    int closesSeen() { return trace().count(QStringLiteral("-- port closed by the console")); }
    int lineCount(const QString &text) { return trace().count(text); }
    // Requests the device has received, as "group/0xsub" (one trace line each).
    QStringList requests()
    {
        QStringList out;
        const auto lines = trace().split(QLatin1Char('\n'));
        for (const QString &l : lines) {
            if (l.startsWith(QLatin1String("-> ")))
                out.append(l.mid(3).section(QLatin1Char(' '), 0, 0));
        }
        return out;
    }
    int requestCount() { return requests().size(); }

private:
    QProcess m_proc;
    QString m_path;
    QString m_trace;
};

} // namespace e2e
