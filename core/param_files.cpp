/*
 * Builds and decodes the bodies of configuration and mode files and previews whole files. Builders
 * make a zero-filled body of fixed size and place each codec's block at its offset; decoders first
 * check the body is long enough for every section, then dereference each codec's optional on that
 * assurance. parseConfigFile and parseModeFile run the shared header check (magic, kind, body CRC)
 * before decoding, and the message functions turn each PreviewFault into the text the console
 * shows. saveWholeFile writes through afile and passes on only a refusal of the target.
 */
#include "core/param_files.h"

#include "core/atomic_file.h"

#include "core/eq_codec.h"
#include "core/file_header.h"
#include "link/crc16.h"

#include <QCoreApplication>

namespace pfile {

namespace {

// Puts `piece` at `offset` of `body`, which is already long enough.
void place(QByteArray &body, int offset, const QByteArray &piece)
{
    body.replace(offset, piece.size(), piece);
}

// Header checks shared by both previews; on success `body` is everything after
// the header and `tampered` tells whether its CRC matches the stored one.
PreviewFault checkHeader(const QByteArray &file, uchar kind, QByteArray *body, bool *tampered)
{
    // A file shorter than the header or without the magic counts as headerless; the kind is
    // checked only after that.
    if (file.size() < filehead::kHeaderSize || !filehead::hasMagic(file))
        return PreviewFault::NoHeader;
    if (filehead::kind(file) != kind)
        return PreviewFault::WrongKind;
    *body = file.mid(filehead::kHeaderSize);
    *tampered = crc16Modbus(*body) != filehead::bodyCrc(file);
    return PreviewFault::None;
}

} // namespace

std::optional<QByteArray> buildConfigBody(const cfg::Values &values, const QByteArray &modelBlock)
{
    // The model block must be exactly its size; any other length builds no body.
    if (modelBlock.size() != calib::kModelBlockSize)
        return std::nullopt;
    // Bytes no block covers stay zero.
    QByteArray body(kConfigBodySize, '\0');
    place(body, kConfigVolumeOffset, cfg::volumeBlock(values.volume));
    place(body, kConfigPickupOffset, cfg::pickupBlock(values.pickup));
    place(body, kConfigPlaybackOffset, cfg::playbackBlock(values.playback));
    place(body, kConfigModelOffset, modelBlock);
    place(body, kConfigSetCountOffset, cfg::paramSetCountBlock(values.paramSetCount));
    place(body, kConfigAudioOffset, cfg::audioCompensationBlock(values.audio));
    return body;
}

std::optional<ConfigBlocks> splitConfigBody(const QByteArray &body)
{
    // The readers in parseConfigFile dereference their results, relying on a body of at least
    // kConfigUsedSize holding every block whole; bytes beyond are ignored.
    if (body.size() < kConfigUsedSize)
        return std::nullopt;
    ConfigBlocks b;
    b.volume = body.mid(kConfigVolumeOffset, cfg::kVolumeBlockSize);
    b.pickup = body.mid(kConfigPickupOffset, cfg::kPickupBlockSize);
    b.playback = body.mid(kConfigPlaybackOffset, cfg::kPlaybackBlockSize);
    b.models = body.mid(kConfigModelOffset, calib::kModelBlockSize);
    b.setCount = body.mid(kConfigSetCountOffset, cfg::kParamSetCountBlockSize);
    b.audio = body.mid(kConfigAudioOffset, cfg::kAudioCompensationBlockSize);
    return b;
}

std::optional<QByteArray> buildModeBody(const ModeContent &content)
{
    // More EQ bands than the maximum are refused before any section is built.
    if (content.eq.size() > algo::kMaxEqBands)
        return std::nullopt;
    return assembleModeBody({algo::buildWdrcAllBlock(content.channels, content.times), content.channelCount,
                             algo::buildNrPayload(content.nr),
                             algo::buildNliPayload(content.nli.left, content.nli.right),
                             algo::buildEqPayload(content.eq)});
}

std::optional<QByteArray> assembleModeBody(const ModeSections &s)
{
    // Each section must fit the gap up to the next section's offset, so none overwrites its
    // neighbour; the EQ must fit the band maximum.
    if (s.wdrcBlock.size() > kModeChannelCountOffset - kModeWdrcOffset
        || s.nr.size() > kModeNliOffset - kModeNrOffset || s.nli.size() > kModeEqOffset - kModeNliOffset
        || s.eq.size() > algo::kMaxEqBands)
        return std::nullopt;
    QByteArray body(kModeBodySize, '\0');
    place(body, kModeWdrcOffset, s.wdrcBlock);
    // Only the low 8 bits are stored: a count of 260 is written as 4.
    body[kModeChannelCountOffset] = static_cast<char>(static_cast<uchar>(s.channelCount & 0xFF));
    place(body, kModeNrOffset, s.nr);
    place(body, kModeNliOffset, s.nli);
    place(body, kModeEqOffset, s.eq);
    return body;
}

std::optional<ModeContent> decodeModeBody(const QByteArray &body, int eqBands)
{
    // The band count is clamped, so -3 reads no EQ bytes and a count past the maximum reads the
    // maximum.
    const int bands = qBound(0, eqBands, algo::kMaxEqBands);
    // Only the bytes up to the end of the clamped EQ are required; the dereferences below rely on
    // this.
    if (body.size() < kModeEqOffset + bands)
        return std::nullopt;
    // Every reader below has its bytes: the sections before the EQ are complete.
    const auto wdrc = algo::decodeWdrcAllBlock(body.mid(kModeWdrcOffset, algo::kWdrcBlockSize));
    ModeContent c;
    c.channels = wdrc->channels;
    c.times = wdrc->times;
    // Read unsigned, 0 ... 255.
    c.channelCount = static_cast<uchar>(body.at(kModeChannelCountOffset));
    c.nr = *algo::decodeNrPayload(body.mid(kModeNrOffset, algo::kNrPayloadSize));
    c.nli = *algo::decodeNliPayload(body.mid(kModeNliOffset, algo::kNliPayloadSize));
    c.eq = algo::decodeEqPayload(body.mid(kModeEqOffset, bands), bands);
    return c;
}

int shownChannelCount(int statedCount)
{
    // A stated count of 0 is shown as the full kMaxWdrcChannels; any other value as it stands.
    return statedCount == 0 ? algo::kMaxWdrcChannels : statedCount;
}

int modeMinFileSize(int eqBands)
{
    // The same length decodeModeBody requires, plus the 64-byte header, with the band count
    // clamped the same way.
    return filehead::kHeaderSize + kModeEqOffset + qBound(0, eqBands, algo::kMaxEqBands);
}

ConfigPreview parseConfigFile(const QByteArray &file)
{
    ConfigPreview p;
    QByteArray body;
    p.fault = checkHeader(file, filehead::KindConfig, &body, &p.tampered);
    if (p.fault != PreviewFault::None)
        return p;
    const std::optional<ConfigBlocks> blocks = splitConfigBody(body);
    if (!blocks) {
        p.fault = PreviewFault::TooShort;
        // A too-short file reports tampered false whatever its CRC, so only the TooShort fault
        // shows.
        p.tampered = false;
        return p;
    }
    // Every reader below has its bytes: each block is whole.
    p.values.volume = *cfg::decodeVolumeBlock(blocks->volume);
    p.values.pickup = *cfg::decodePickupBlock(blocks->pickup);
    p.values.playback = *cfg::decodePlaybackBlock(blocks->playback);
    p.models = *calib::decodeModelBlock(blocks->models);
    p.values.paramSetCount = *cfg::decodeParamSetCountBlock(blocks->setCount);
    p.values.audio = *cfg::decodeAudioCompensationBlock(blocks->audio);
    return p;
}

ModePreview parseModeFile(const QByteArray &file, int eqBands)
{
    ModePreview p;
    // An empty mode file gets its own fault; an empty configuration file falls into NoHeader
    // through checkHeader's size test.
    if (file.isEmpty()) {
        p.fault = PreviewFault::Empty;
        return p;
    }
    QByteArray body;
    p.fault = checkHeader(file, filehead::KindMode, &body, &p.tampered);
    if (p.fault != PreviewFault::None)
        return p;
    const std::optional<ModeContent> content = decodeModeBody(body, eqBands);
    if (!content) {
        p.fault = PreviewFault::TooShort;
        p.tampered = false;
        return p;
    }
    p.content = *content;
    p.shownChannels = shownChannelCount(p.content.channelCount);
    // The raw sections are kept next to the decoded content; the EQ's byte count follows the
    // number of bands decoded.
    p.sections.wdrcBlock = body.mid(kModeWdrcOffset, algo::kWdrcBlockSize);
    p.sections.channelCount = p.content.channelCount;
    p.sections.nr = body.mid(kModeNrOffset, algo::kNrPayloadSize);
    p.sections.nli = body.mid(kModeNliOffset, algo::kNliPayloadSize);
    p.sections.eq = body.mid(kModeEqOffset, p.content.eq.size());
    return p;
}

QString configPreviewMessage(PreviewFault fault)
{
    switch (fault) {
    case PreviewFault::None:
        return QString();
    case PreviewFault::Empty:
    // An empty configuration file gets the same message as one without a header.
    case PreviewFault::NoHeader:
        return QCoreApplication::translate("ParamFiles", "配置文件不含文件头，请重新选择");
    case PreviewFault::WrongKind:
        return QCoreApplication::translate("ParamFiles", "配置文件不合法，请重新选择");
    case PreviewFault::TooShort:
        return QCoreApplication::translate("ParamFiles", "配置文件不完整，请重新选择");
    }
    // Reached only by a value outside the enum, which gets no message.
    return QString();
}

QString modePreviewMessage(PreviewFault fault)
{
    switch (fault) {
    case PreviewFault::None:
        return QString();
    case PreviewFault::Empty:
        return QCoreApplication::translate("ParamFiles", "%1文件为空")
                .arg(QCoreApplication::translate("ParamFiles", "预览模式"));
    case PreviewFault::NoHeader:
        return QCoreApplication::translate("ParamFiles", "模式文件不含文件头，请重新选择");
    case PreviewFault::WrongKind:
        return QCoreApplication::translate("ParamFiles", "模式文件不合法，请重新选择");
    case PreviewFault::TooShort:
        return QCoreApplication::translate("ParamFiles", "模式文件不完整，请重新选择");
    }
    return QString();
}

QString configTamperedQuestion()
{
    return QCoreApplication::translate("ParamFiles", "配置文件已篡改,是否继续预览?");
}

QString configTamperedStopped()
{
    return QCoreApplication::translate("ParamFiles", "配置文件已篡改，已停止预览");
}

QString modeTamperedQuestion()
{
    return QCoreApplication::translate("ParamFiles", "模式文件已篡改,是否继续预览?");
}

QString modeTamperedStopped()
{
    return QCoreApplication::translate("ParamFiles", "模式文件已篡改，已停止预览");
}

bool saveWholeFile(const QString &path, const QByteArray &bytes, QString *refusal)
{
    const afile::Written w = afile::writeFile(path, bytes);
    if (refusal)
        *refusal = w.targetRefused ? w.error : QString();
    return w.ok;
}

QString writeFailedMessage(const QString &path, const QString &refusal)
{
    // With a refusal the message adds its reason in brackets after the path.
    if (!refusal.isEmpty())
        return QCoreApplication::translate("ParamFiles", "文件写入失败，未保存：%1（%2）").arg(path, refusal);
    return QCoreApplication::translate("ParamFiles", "文件写入失败，未保存：%1").arg(path);
}

} // namespace pfile
