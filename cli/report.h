#pragma once

#include <QJsonObject>
#include <QString>

// What one run of the station tool says: lines of text on standard output,
// or (--json) one JSON object there at the end; a failure on standard error
// either way, and the exit code of its class.
namespace cli {

// One code per failure class; a station script branches on these.
enum Exit : int {
    Ok = 0,
    Usage = 2,          // the command line is wrong
    FileRefused = 3,    // a file is refused by the checks, or cannot be written
    DeviceRefused = 4,  // the device refused, or holds nothing usable to read back
    NoAnswer = 5,       // the port does not open, or the device did not answer (in turn)
    VerifyMismatch = 6, // what was read back is not what was downloaded
    Interrupted = 7,    // SIGINT or SIGTERM ended the command before it finished
};
// `text` with every control character written as \xNN, for a terminal.
QString terminalSafe(const QString &text);

// "usage", "file-refused", "device-refused", "no-answer", "verify-mismatch",
// "interrupted".
QString exitClass(Exit code);

class Report
{
public:
    Report(const QString &command, bool json);

    bool json() const { return m_json; }
    // The command's own fields of the JSON object.
    QJsonObject &fields() { return m_fields; }
    const QJsonObject &fieldsView() const { return m_fields; }
    // A line of the text output (nothing in JSON mode).
    void line(const QString &text);
    // Records the failure (the first one counts) and returns its code.
    Exit fail(Exit code, const QString &message);
    // The same for an answer the device sent that was refused: the JSON's
    // error names the command it answered (`deviceCommand`).
    Exit fail(Exit code, const QString &message, const QString &deviceCommand);
    Exit failed() const { return m_exit; }
    // What the first failure said.
    QString message() const { return m_message; }

    // Prints what is due at the end and returns the exit code.
    int finish();

private:
    QString m_command;
    bool m_json = false;
    QJsonObject m_fields;
    Exit m_exit = Ok;
    QString m_message;
    QString m_deviceCommand;
};

// Progress of a transfer on standard error, only when that is a terminal.
class Progress
{
public:
    Progress();
    ~Progress();
    void show(const QString &what, qint64 done, qint64 total);
    // Ends the line, when one was started.
    void done();

private:
    bool m_terminal = false;
    bool m_open = false;
};

} // namespace cli
