/*
 * Gathers what one command says and prints it at the end. Text lines go to standard output as they
 * come, but not in JSON mode. Only the first failure and its exit code are kept. finish() prints
 * that failure on standard error and, in JSON mode, the command's fields with "command", "ok",
 * "exitCode" and an "error" object. Text lines and failure messages pass through terminalSafe.
 * Progress keeps one overwriting line on standard error, and only when that is a terminal.
 */
#include "report.h"

#include <QJsonDocument>

#include <cstdio>

#include <unistd.h>

namespace cli {

QString terminalSafe(const QString &text)
{
    // A file's code or version is whatever bytes its header holds: printed
    // raw, an escape sequence would clear or re-colour the station's
    // terminal, a carriage return overwrite the line before it.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Escapes C0 controls, DEL and the C1 range 0x80–0x9F, so ESC (0x1B) prints as "\x1b".
        // Other characters, including non-Latin text, are kept.
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

namespace {

void put(FILE *to, const QString &text)
{
    std::fputs(terminalSafe(text).toUtf8().constData(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

} // namespace

QString exitClass(Exit code)
{
    switch (code) {
    case Ok: return QStringLiteral("ok");
    case Usage: return QStringLiteral("usage");
    case FileRefused: return QStringLiteral("file-refused");
    case DeviceRefused: return QStringLiteral("device-refused");
    case NoAnswer: return QStringLiteral("no-answer");
    case VerifyMismatch: return QStringLiteral("verify-mismatch");
    case Interrupted: return QStringLiteral("interrupted");
    }
    return QString();
}

Report::Report(const QString &command, bool json)
    : m_command(command)
    , m_json(json)
{
}

void Report::line(const QString &text)
{
    if (!m_json)
        put(stdout, text);
}

Exit Report::fail(Exit code, const QString &message)
{
    // Only the first failure counts. After fail(NoAnswer), a later fail(Usage) returns NoAnswer
    // and keeps the first message.
    if (m_exit == Ok) {
        m_exit = code;
        m_message = message;
    }
    return m_exit;
}

Exit Report::fail(Exit code, const QString &message, const QString &deviceCommand)
{
    // The device command is set only with the first failure, so it always belongs to the message
    // that is kept.
    if (m_exit == Ok)
        m_deviceCommand = deviceCommand;
    return fail(code, message);
}

int Report::finish()
{
    // The failure goes to standard error in both modes, so standard output holds only the JSON
    // object.
    if (m_exit != Ok)
        put(stderr, QStringLiteral("hearing-aid-cli: %1").arg(m_message));
    if (m_json) {
        // "command", "ok" and "exitCode" are inserted after the command's fields, so they replace
        // any field with the same name.
        QJsonObject out = m_fields;
        out.insert(QStringLiteral("command"), m_command);
        out.insert(QStringLiteral("ok"), m_exit == Ok);
        out.insert(QStringLiteral("exitCode"), int(m_exit));
        if (m_exit != Ok) {
            QJsonObject error{{QStringLiteral("class"), exitClass(m_exit)}, {QStringLiteral("message"), m_message}};
            if (!m_deviceCommand.isEmpty())
                error.insert(QStringLiteral("deviceCommand"), m_deviceCommand);
            out.insert(QStringLiteral("error"), error);
        }
        std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
        std::fflush(stdout);
    }
    return int(m_exit);
}

Progress::Progress()
    : m_terminal(::isatty(STDERR_FILENO) == 1)
{
}

Progress::~Progress()
{
    // Ends an open progress line, so that later output does not start on it.
    done();
}

void Progress::show(const QString &what, qint64 done, qint64 total)
{
    if (!m_terminal)
        return;
    // When the total is 0 or less, the percentage shows 100. 512 of 2048 bytes gives 25.
    const int percent = total > 0 ? int(100 * done / total) : 100;
    const QString text = QStringLiteral("\r%1: %2/%3 bytes (%4%)").arg(what).arg(done).arg(total).arg(percent);
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
    // Marks a line without its newline, which done() then ends.
    m_open = true;
}

void Progress::done()
{
    if (!m_open)
        return;
    std::fputc('\n', stderr);
    std::fflush(stderr);
    m_open = false;
}

} // namespace cli
