#include "logging.h"

#include "datapaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace applog {

namespace {
QMutex &logMutex()
{
    static QMutex m;
    return m;
}

QString &dirOverride()
{
    static QString d;
    return d;
}

QString levelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug:");
    case QtWarningMsg:
        return QStringLiteral("Warning:");
    case QtCriticalMsg:
        return QStringLiteral("Critical:");
    case QtFatalMsg:
        return QStringLiteral("Fatal:");
    case QtInfoMsg:
        return QStringLiteral("Info:");
    }
    return QString();
}
} // namespace

void setDirectory(const QString &dir)
{
    QMutexLocker lock(&logMutex());
    dirOverride() = dir;
}

QString directory()
{
    if (!dirOverride().isEmpty())
        return dirOverride();
    return datapaths::writableFolder() + QStringLiteral("/logs");
}

QString fileNameFor(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy_MM_dd_hh")) + QStringLiteral("_log.txt");
}

QString lineFor(QtMsgType type, const QString &msg, const QDateTime &when)
{
    // "ddd" follows the system language, as the rest of the local time text.
    const QString stamp = QLocale::system().toString(when, QStringLiteral("yyyy-MM-dd hh:mm:ss ddd"));
    // One level word per line: the message follows in brackets, without a
    // second "Info:" that would contradict a debug or critical line's level.
    return QStringLiteral("%1\t%2\t%3")
        .arg(QStringLiteral("[%1]").arg(stamp), levelWord(type), QStringLiteral("[%1]").arg(msg));
}

void write(QtMsgType type, const QString &msg, const QDateTime &when)
{
    QMutexLocker lock(&logMutex());
    if (type == QtWarningMsg)
        return;
    const QString line = lineFor(type, msg, when);
    const QString dir = directory();
    QDir().mkpath(dir); // recreated if someone deleted it while we run
    QFile file(dir + QLatin1Char('/') + fileNameFor(when));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return; // nothing sensible to report to: we are the log
    // UTF-8 whatever the locale: a Qt 5 text stream would follow the locale,
    // a Qt 6 one would not, and the log must read the same from either build.
    file.write((line + QStringLiteral("\r\n")).toUtf8());
    file.close();
}

void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    write(type, msg, QDateTime::currentDateTime());
}

void install()
{
    qInstallMessageHandler(messageHandler);
}

} // namespace applog
