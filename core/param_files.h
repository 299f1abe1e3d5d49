#pragma once

#include "core/calibration.h"
#include "core/config_codec.h"
#include "core/device_limits.h"
#include "core/nrnli_codec.h"
#include "core/wdrc_codec.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

// Bodies of the configuration file and the mode files, and their reading for
// the preview. Both bodies are the very payloads the panels send, at fixed
// offsets; the 64-byte header in front of them is file_header.h.
namespace pfile {

// --- configuration file -------------------------------------------------------

constexpr int kConfigBodySize = 512;
constexpr int kConfigVolumeOffset = 0;
constexpr int kConfigPickupOffset = 6;
constexpr int kConfigPlaybackOffset = 10;
constexpr int kConfigModelOffset = 12;
constexpr int kConfigSetCountOffset = 332;
constexpr int kConfigAudioOffset = 333;
constexpr int kConfigUsedSize = 349; // after this the body is zero
// Header plus everything the preview reads.
constexpr int kConfigMinFileSize = 64 + kConfigUsedSize; // 413
constexpr int kConfigFileSize = 64 + kConfigBodySize;    // 576

// Volume, pickup, playback, model block, set count, audio compensation, then
// zeros to 512 bytes. nullopt when `modelBlock` is not exactly 320 bytes
// (calib::buildModelBlock makes one or says why it cannot), so the sections
// after it can never move.
std::optional<QByteArray> buildConfigBody(const cfg::Values &values, const QByteArray &modelBlock);

// A configuration body taken apart at the offsets above, each block as it
// stands, for the block readers of config_codec.h (the console's, or the
// stricter ones of a device) and the model block readers of calibration.h.
// nullopt for a body shorter than kConfigUsedSize; the zeros after it are not
// looked at.
struct ConfigBlocks {
    QByteArray volume;   // cfg::kVolumeBlockSize
    QByteArray pickup;   // cfg::kPickupBlockSize
    QByteArray playback; // cfg::kPlaybackBlockSize
    QByteArray models;   // calib::kModelBlockSize
    QByteArray setCount; // cfg::kParamSetCountBlockSize
    QByteArray audio;    // cfg::kAudioCompensationBlockSize
};
std::optional<ConfigBlocks> splitConfigBody(const QByteArray &body);

// --- mode files -----------------------------------------------------------------

constexpr int kModeBodySize = 1024;
constexpr int kModeWdrcOffset = 0;
constexpr int kModeChannelCountOffset = 511;
constexpr int kModeNrOffset = 512;
constexpr int kModeNliOffset = 576;
constexpr int kModeEqOffset = 640;
constexpr int kModeFileSize = 64 + kModeBodySize; // 1088

// What a mode file holds.
struct ModeContent {
    QVector<algo::WdrcChannel> channels; // the all-parameters block's channels
    algo::WdrcTimes times;
    int channelCount = 0; // channel count the file was made for; 0: not stated
    int nr = 0;           // dB
    algo::NliValues nli;  // the level slot is written as 0
    QVector<int> eq;      // one gain per band, at most algo::kMaxEqBands
};

// The body, built with the panels' own payload builders. nullopt when the EQ
// has more bands than its section holds.
std::optional<QByteArray> buildModeBody(const ModeContent &content);

// The same body from the payloads as the panels build them for their write
// commands, each put at its fixed offset. nullopt when a payload would run
// into the next section (or the EQ has more than algo::kMaxEqBands bands).
struct ModeSections {
    QByteArray wdrcBlock;  // the all-parameters block (2/0x10)
    int channelCount = 0;  // the one byte at kModeChannelCountOffset
    QByteArray nr;         // 2/0x20
    QByteArray nli;        // 2/0x22: 0, left, right
    QByteArray eq;         // 2/0x30: one byte per band
};
std::optional<QByteArray> assembleModeBody(const ModeSections &sections);

// What a mode body holds, with `eqBands` EQ gains (0 ... algo::kMaxEqBands;
// a larger count reads the section's kMaxEqBands). nullopt for a body too
// short to hold them (shorter than kModeEqOffset + that count). The level slot of the NLI section comes back as stored.
std::optional<ModeContent> decodeModeBody(const QByteArray &body, int eqBands);

// The channel count a preview shows for the stated one: 0 stands for 32.
int shownChannelCount(int statedCount);

// Shortest mode file the preview can read with `eqBands` bands.
int modeMinFileSize(int eqBands);

// --- preview ------------------------------------------------------------------

enum class PreviewFault {
    None,
    Empty,     // nothing in the file (mode preview only; the configuration
               // preview reports it as NoHeader)
    NoHeader,  // shorter than a header, or no magic
    WrongKind, // header byte 6 is not the file's kind
    TooShort,  // the header is fine but the body does not hold all read fields
};

// Reading a file for the preview. A fault stops it with the message of
// configPreviewMessage / modePreviewMessage. With no fault, `tampered` says the
// body CRC does not match: the user is asked whether to go on.
struct ConfigPreview {
    PreviewFault fault = PreviewFault::None;
    bool tampered = false;
    cfg::Values values;
    calib::Records models; // names and tables; the tab shows the names only
};
ConfigPreview parseConfigFile(const QByteArray &file);

struct ModePreview {
    PreviewFault fault = PreviewFault::None;
    bool tampered = false;
    ModeContent content;   // content.eq holds `eqBands` gains
    int shownChannels = 0; // shownChannelCount(content.channelCount)
    // The same fields as the bytes the panels' show functions take: the
    // readers of the device's answers fill the panels from these.
    ModeSections sections; // sections.eq holds `eqBands` bytes
};
// `eqBands` is the number of bands the EQ panel has (at most 64).
ModePreview parseModeFile(const QByteArray &file, int eqBands);

// The status text for a fault (empty for None); WrongKind goes to a box as well.
QString configPreviewMessage(PreviewFault fault);
QString modePreviewMessage(PreviewFault fault);
inline bool previewFaultShowsBox(PreviewFault fault) { return fault == PreviewFault::WrongKind; }

// The question when the body CRC does not match, and the status after "否".
QString configTamperedQuestion();
QString configTamperedStopped();
QString modeTamperedQuestion();
QString modeTamperedStopped();

// Writes `bytes` to a temporary file beside `path` that replaces it only once
// complete and flushed (afile::writeFile), so a full disk or a crash never
// leaves half a file under the name. False when it could not be written; the
// target is then as it was. *refusal (unless null) gets the reason when the
// target itself was refused (not a regular file), and stays empty otherwise.
bool saveWholeFile(const QString &path, const QByteArray &bytes, QString *refusal = nullptr);
// A file the console writes could not be written whole; the target is as it
// was. With a `refusal`, the message names it.
QString writeFailedMessage(const QString &path, const QString &refusal = QString());

// The largest parameter file: a header and the largest body a file slot of
// the device holds. Anything larger is no configuration or mode file.
constexpr int kMaxParamFileSize = 64 + devlimits::kMaxParamFileBody;

} // namespace pfile
