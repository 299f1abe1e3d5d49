#pragma once

#include "cli/report.h"

#include <QString>

// The station tool's first fit: WDRC rows from an audiogram file, printed,
// and optionally written into a mode file made from a template.
namespace cli {

struct FitArgs {
    QString audiogram;
    QString ear;   // "left" / "right"; empty: right when tested, else left
    QString rule;  // "nal-rp" (default) / "half-gain"
    QString cr;    // empty: the default
    QString ct;    // overall speech level; empty: the default
    QString channels; // empty: the template's count, else kDefaultFitChannels
    QString modeOut;
    QString modeTemplate;
};

constexpr int kDefaultFitChannels = 16;

// Empty when the values are usable, else what is wrong (a usage error).
QString checkFitArgs(const FitArgs &a);
Exit runFit(Report &report, const FitArgs &a);

} // namespace cli
