#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The header dialog's defaults beside the program (JsonFile/FileHeadInfo.json):
// the version and identification code last entered per file kind, as
//   {"fileHeadInfo": {"CfgFileVersion": ..., "CfgFileCode": ..., "AlgFile...", "FirFile..."}}
namespace filehead {

struct DefaultKeys {
    QString version;
    QString code;
};
// The JSON keys of a kind; empty for kinds that keep no defaults.
DefaultKeys defaultKeys(int kind);

// Six short strings; anything over 64 KiB is not this file and is not read.
constexpr qint64 kMaxDefaultsFileSize = 64 * 1024;

// The object under "fileHeadInfo"; empty for anything else (not JSON, not an
// object, no such key), which the dialog takes as "no defaults yet".
QJsonObject parseDefaults(const QByteArray &json);
// The whole file for `fields`, the inverse of parseDefaults.
QByteArray defaultsJson(const QJsonObject &fields);

} // namespace filehead
