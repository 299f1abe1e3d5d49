#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Hourly log files in <writable folder>/logs (beside the program unless that
// folder is read-only, see datapaths.h), one line per Qt message
// (warnings excepted). Safe to call from any thread.
namespace applog {

void install();

// The folder the files go to; defaults to <writable folder>/logs.
void setDirectory(const QString &dir);
QString directory();

QString fileNameFor(const QDateTime &when);                // "yyyy_MM_dd_hh_log.txt"
QString lineFor(QtMsgType type, const QString &msg, const QDateTime &when); // without "\r\n"

// The handler body with an explicit clock, so hour boundaries can be tested.
void write(QtMsgType type, const QString &msg, const QDateTime &when);

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg);

} // namespace applog
