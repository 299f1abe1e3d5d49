#pragma once

#include <QJsonObject>
#include <QString>

namespace sim {

struct DeviceState;
class AccessControl;
class FlashMemory;
class StoredFiles;

// The device's persistent state as the JSON object of the --state file:
// channel count, configuration, parameter sets, active set and switch bytes,
// password digests, the flash sectors that are not erased, and the stored
// files. Control values that a real device forgets when switched off are
// not part of it.
QJsonObject stateToJson(const DeviceState &state, const AccessControl &access, const FlashMemory &flash,
                        const StoredFiles &files);

// Fills parts that hold factory settings from `root`. On the first malformed
// field it answers false with a description in *error; the parts are then
// half filled and must be thrown away.
bool stateFromJson(const QJsonObject &root, DeviceState &state, AccessControl &access, FlashMemory &flash,
                   StoredFiles &files, QString *error);

} // namespace sim
