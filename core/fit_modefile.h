#pragma once

#include "core/param_files.h"
#include "core/wdrc_codec.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

// A mode file that carries a fit: the WDRC block holds the fitted rows, and
// everything else (times, NR, NLI, EQ, the header's code and version) comes
// from a mode file used as the template. Built with the same section builder
// the mode-file panel writes with, so the two can never lay a file out
// differently.
namespace fit {

struct ModeTemplate {
    QByteArray header;          // the template's 64 bytes
    pfile::ModePreview preview; // its sections, EQ with `eqBands` bands
};

// The template read from a whole file. nullopt, with `error` saying why, for
// a file the mode preview would refuse or one whose body fails its CRC.
std::optional<ModeTemplate> readModeTemplate(const QByteArray &file, int eqBands, QString *error);

// Header and body of the new file. The block holds `rows` (channels past them
// zero, as the WDRC panel builds it) with the template's attack and release,
// and states `channelCount`. nullopt, with `error`, only when the template's
// sections cannot be laid out again.
std::optional<QByteArray> fittedModeFile(const ModeTemplate &tmpl, const QVector<algo::WdrcChannel> &rows,
                                         int channelCount, QString *error);

} // namespace fit
