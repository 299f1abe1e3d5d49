#pragma once

// A configuration file for the end-to-end tests: keys with three steps,
// pickup and playback gains at their limits, audio compensation on, three
// parameter sets, and component models taken from the calibration files
// shipped beside the program, so that the reads behind its download show
// them without complaint.

#include "core/calibration.h"
#include "core/config_codec.h"
#include "core/file_header.h"
#include "core/param_files.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QPair>
#include <QString>

namespace configsample {

// The configuration's values, as the console's fields show them after a download.
inline cfg::Values values()
{
    cfg::Values v;
    v.volume.keys = true;
    v.volume.key = {6, 3, 1};
    v.volume.knob = {200, 1};
    v.pickup = {-10, 12, 0, -128};
    v.playback = {-3, 127};
    v.audio = {18, 30, true};
    v.paramSetCount = 3;
    return v;
}

// Header and body; empty when a shipped calibration file is missing or bad,
// with the reason in `why` if given.
inline QByteArray file(const QString &code, const QString &version, QString *why = nullptr)
{
    const QString app = QCoreApplication::applicationDirPath();
    const QPair<const char *, const char *> chosen[] = {{"MicCalibrationValue", "MA-520"},
                                                        {"MicCalibrationValue", "MB-630"},
                                                        {"ReceiverCalibrationValue", "RA-315"},
                                                        {"ReceiverCalibrationValue", "RB-420"}};
    calib::Records models;
    for (int k = 0; k < calib::kComponentCount; ++k) {
        const QString model = QString::fromLatin1(chosen[k].second);
        models[k] = {model, calib::readTableFile(
                                QStringLiteral("%1/%2/%3.txt").arg(app, QLatin1String(chosen[k].first), model))
                                .values};
    }
    const calib::Block block = calib::buildModelBlock(models);
    if (!block.ok()) {
        if (why)
            *why = block.error;
        return QByteArray();
    }
    const QByteArray body = *pfile::buildConfigBody(values(), block.bytes);
    return filehead::build(filehead::KindConfig, code, version, body) + body;
}

} // namespace configsample
