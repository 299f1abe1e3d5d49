#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>

// The audiogram a fitting starts from, and its JSON file, which other tools
// may write too:
//   {"right": {"250": 20, "500": 25, ...}, "left": {...},
//    "ucl": {"right": {...}, "left": {...}}}
// Frequencies in Hz as keys, dB HL as numbers. A threshold of null is "no
// response"; an ear that was not tested is left out. An ear that is there
// names every audiometric frequency. Uncomfortable levels are optional, per
// ear and per frequency (null or absent: not measured). Any other key, at the
// top or inside an ear (a client record, 125 Hz), is kept as it was when the
// file is written back.
namespace fit {

constexpr int kAudiogramFrequencyCount = 10;
// The audiometric frequencies the audiogram records, in Hz.
constexpr std::array<int, kAudiogramFrequencyCount> kAudiogramFrequencies = {250,  500,  750,  1000, 1500,
                                                                              2000, 3000, 4000, 6000, 8000};
// An audiometer's hearing-level dial: -10 ... 120 dB HL in 5 dB steps.
constexpr int kHlMin = -10;
constexpr int kHlMax = 120;
constexpr int kHlStep = 5;

enum class Ear { Right, Left };

// "right" / "left".
QString earKey(Ear ear);
std::optional<Ear> earFromKey(const QString &key);

// One value per audiometric frequency; nullopt: no response (a threshold) or
// not measured (a UCL).
using EarLevels = std::array<std::optional<int>, kAudiogramFrequencyCount>;

struct EarRecord {
    bool tested = false; // the ear has thresholds (the file names it)
    EarLevels thresholds{};
    EarLevels ucl{};

    bool hasUcl() const;
    bool operator==(const EarRecord &o) const;
    bool operator!=(const EarRecord &o) const { return !(*this == o); }
};

struct Audiogram {
    EarRecord right;
    EarRecord left;

    const EarRecord &ear(Ear e) const { return e == Ear::Right ? right : left; }
    EarRecord &ear(Ear e) { return e == Ear::Right ? right : left; }
    bool operator==(const Audiogram &o) const { return right == o.right && left == o.left; }
    bool operator!=(const Audiogram &o) const { return !(*this == o); }
};

// Index of `hz` in kAudiogramFrequencies, -1 when it is not one of them.
int audiogramFrequencyIndex(int hz);
// A dial value: in range and on a 5 dB step.
bool isDialLevel(int dbHl);
// `value` rounded to the nearest 5 dB step and held in range (chart entry).
int snapToDial(double dbHl);

struct AudiogramRead {
    std::optional<Audiogram> audiogram;
    QString error;      // what is wrong, when audiogram is empty
    QJsonObject object; // the whole top-level object, for writing back
};

// Nothing is taken from a file with any fault: the first one found is named.
AudiogramRead parseAudiogram(const QByteArray &json);
AudiogramRead readAudiogramFile(const QString &path);

// `audiogram` put into `base` (its other keys kept): an untested ear is
// removed, "ucl" holds the ears that have any UCL and is removed when none do.
QJsonObject audiogramToJson(const Audiogram &audiogram, const QJsonObject &base = QJsonObject());
QByteArray audiogramFileBytes(const Audiogram &audiogram, const QJsonObject &base = QJsonObject());

} // namespace fit
