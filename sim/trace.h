#pragma once

#include "device.h"

#include <QString>

// One readable line per request and per answer, for --trace. Password frames
// show their length only (cmdnames::carriesPassword, the console's rule):
// what a technician types must not end up in a log.
namespace simtrace {

QString request(const VirtualHearingAid::Exchange &e);
QString answer(const VirtualHearingAid::Exchange &e);

// Hex bytes separated by spaces, cut after `limit` bytes with a note of the size.
QString hexBytes(const QByteArray &bytes, int limit = 24);

} // namespace simtrace
