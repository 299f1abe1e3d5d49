#pragma once

// The console's settings file: one JSON object of groups, each an object of
// keys, mirroring input fields of several panels between runs. Reading is
// strict about the document (a file that is not a JSON object changes
// nothing) and lenient about its contents (a missing group or key, or a value
// of another type, simply is not there), so a hand-edited or older file can
// never blank a field.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace settingsfile {

// Where the file lives inside the program's folder.
inline constexpr char kRelativePath[] = "/JsonFile/cfgFile.json";

// A settings file holds a few dozen short values (a few KiB); 1 MiB leaves
// room for hand edits and refuses anything that is not such a file.
constexpr qint64 kMaxFileSize = 1024 * 1024;

// The top-level object of `bytes`, or nothing (with `error` saying why) when
// the bytes are not a JSON document whose top level is an object.
std::optional<QJsonObject> parse(const QByteArray &bytes, QString *error = nullptr);

// Reads and parses the file at `path`. A missing file is not an error: it
// gives an empty object and `missing` set. Anything but a regular file of at
// most kMaxFileSize bytes is refused (a FIFO does not block the start).
std::optional<QJsonObject> load(const QString &path, bool *missing = nullptr, QString *error = nullptr);

// Writes `root` as an indented document through a temporary file that
// replaces `path` only when complete; creates the folder when missing.
bool save(const QString &path, const QJsonObject &root, QString *error = nullptr);

// A text, index or flag value of `group`/`key`, when present with that type. An
// index must be a whole number that fits an int.
std::optional<QString> text(const QJsonObject &root, const char *group, const char *key);
std::optional<int> index(const QJsonObject &root, const char *group, const char *key);
// A JSON true or false (no number or text stands in for one).
std::optional<bool> flag(const QJsonObject &root, const char *group, const char *key);

// Adds `key` = `value` to `group` in `root`, keeping the group's other keys.
void put(QJsonObject &root, const char *group, const char *key, const QJsonValue &value);

} // namespace settingsfile
