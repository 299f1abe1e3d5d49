#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <functional>

// How one operation on the device ended. Every operation the session or a
// transfer runs ends with exactly one of these; the window words it in the
// status strip, the station tool maps it to its exit code and JSON, and
// production records store it. Nobody learns how something ended from a
// message text.
struct Outcome
{
    enum class Kind {
        Ok,
        DeviceRefused,  // the device answered with a result code other than 0
        BadAnswer,      // the device's answer is unusable: nothing stored, cut short, incomplete, wrong CRC
        NoAnswer,       // no answer within the time-out, or the port was not open
        OutOfTurn,      // an answer that is not the one awaited
        PortLost,       // the port went away or was closed
        FileRefused,    // a file failed its checks or could not be written
        VerifyMismatch, // what was read back differs from what was downloaded
    };

    Kind kind = Kind::Ok;
    // DeviceRefused: the device's result code.
    uchar code = 0;
    // VerifyMismatch: the first offset where the two differ (-1: unknown).
    qint64 offset = -1;
    // What the console said about it, as shown; for Ok a finding shown in
    // green instead of "操作成功", or empty.
    QString message;
    // BadAnswer of an answer refused for its length: the command it answered,
    // by its name in the command table ("read EQ"); empty otherwise.
    QString command;

    bool ok() const { return kind == Kind::Ok; }

    static Outcome success(const QString &finding = QString()) { return {Kind::Ok, 0, -1, finding, QString()}; }
    static Outcome refused(uchar code, const QString &message) { return {Kind::DeviceRefused, code, -1, message, QString()}; }
    static Outcome badAnswer(const QString &message, const QString &command = QString())
    {
        return {Kind::BadAnswer, 0, -1, message, command};
    }
    static Outcome noAnswer(const QString &message) { return {Kind::NoAnswer, 0, -1, message, QString()}; }
    static Outcome outOfTurn(const QString &message) { return {Kind::OutOfTurn, 0, -1, message, QString()}; }
    static Outcome portLost(const QString &message) { return {Kind::PortLost, 0, -1, message, QString()}; }
    static Outcome fileRefused(const QString &message) { return {Kind::FileRefused, 0, -1, message, QString()}; }
    static Outcome mismatch(qint64 offset, const QString &message) { return {Kind::VerifyMismatch, 0, offset, message, QString()}; }
};

// "ok", "device-refused", "bad-answer", "no-answer", "out-of-turn",
// "port-lost", "file-refused", "verify-mismatch": the names the window, the
// station tool and the records share.
QString outcomeName(Outcome::Kind kind);

// Called once when an operation has ended.
using Completion = std::function<void(const Outcome &)>;

Q_DECLARE_METATYPE(Outcome)
