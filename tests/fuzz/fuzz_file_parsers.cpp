// Every parser of a file the console reads: the parameter file header check,
// the configuration and mode file previews, the OTA image preview, the
// calibration tables, the flash write source in hex text, and the firmware
// image inside a file chosen for a production package.
//
// Input: one byte choosing the parser, one parameter byte, then the file.
// With the parameter's top bit set, the file gets a header with a right CRC
// in front, so the readers behind the header check are reached.
//
// Beyond not crashing: what a parser takes apart must put back together
// (header + body is the file), a file with a right CRC is never "tampered",
// and what the parsers promise about sizes holds.
#include "fuzzcheck.h"

#include "core/calibration.h"
#include "core/file_header.h"
#include "core/firmware.h"
#include "core/flash_codec.h"
#include "core/ota_image.h"
#include "core/param_files.h"
#include "link/crc16.h"

namespace {

QByteArray withHeader(uchar kind, const QByteArray &body)
{
    return filehead::build(kind, QStringLiteral("HA10001"), QStringLiteral("1.00.00"), body) + body;
}

void headerCheck(uchar param, const QByteArray &file)
{
    static constexpr uchar kinds[] = {filehead::KindFirmware, filehead::KindMode, filehead::KindConfig,
                                      filehead::KindMemory, filehead::KindRaw};
    const uchar kind = kinds[(param & 0x7F) % 5];
    const QByteArray input = (param & 0x80) && kind != filehead::KindRaw ? withHeader(kind, file) : file;
    QByteArray header, body;
    const filehead::Check c = filehead::check(input, kind, &header, &body);
    if (param & 0x80)
        FUZZ_CHECK(c == filehead::Check::Ok);
    if (c == filehead::Check::Ok) {
        FUZZ_CHECK(header + body == input);
        if (kind != filehead::KindRaw) {
            FUZZ_CHECK(header.size() == filehead::kHeaderSize && filehead::hasMagic(header));
            FUZZ_CHECK(filehead::kind(header) == kind);
            FUZZ_CHECK(filehead::bodyCrc(header) == crc16Modbus(body));
        }
    }
    // The text fields read back as they were cut to fit.
    const QString code = filehead::code(input);
    const QString version = filehead::version(input);
    const QByteArray rebuilt = filehead::build(kind & 3, code, version, body);
    FUZZ_CHECK(rebuilt.size() == filehead::kHeaderSize);
    FUZZ_CHECK(filehead::check(rebuilt + body, kind & 3) == filehead::Check::Ok);
    FUZZ_CHECK(filehead::encodeTextField(code).size() <= filehead::kTextFieldWidth);
}

void configPreview(uchar param, const QByteArray &file)
{
    const bool built = param & 0x80;
    const pfile::ConfigPreview p = pfile::parseConfigFile(built ? withHeader(filehead::KindConfig, file) : file);
    if (built) {
        FUZZ_CHECK(!p.tampered);
        FUZZ_CHECK(p.fault == (file.size() >= pfile::kConfigUsedSize ? pfile::PreviewFault::None
                                                                      : pfile::PreviewFault::TooShort));
    }
    FUZZ_CHECK(p.fault != pfile::PreviewFault::Empty);
    if (p.fault == pfile::PreviewFault::None) {
        for (const calib::Record &r : p.models)
            FUZZ_CHECK(r.table.size() == calib::kTableSize);
    }
}

void modePreview(uchar param, const QByteArray &file)
{
    const bool built = param & 0x80;
    const int bands = (param & 0x7F) % (algo::kMaxEqBands + 1);
    const pfile::ModePreview p = pfile::parseModeFile(built ? withHeader(filehead::KindMode, file) : file, bands);
    if (built) {
        FUZZ_CHECK(!p.tampered);
        FUZZ_CHECK(p.fault == pfile::PreviewFault::None || p.fault == pfile::PreviewFault::TooShort);
        FUZZ_CHECK((p.fault == pfile::PreviewFault::None)
                   == (filehead::kHeaderSize + file.size() >= pfile::modeMinFileSize(bands)));
    }
    if (p.fault == pfile::PreviewFault::None) {
        FUZZ_CHECK(p.content.eq.size() == bands && p.sections.eq.size() == bands);
        FUZZ_CHECK(p.shownChannels == pfile::shownChannelCount(p.content.channelCount));
        FUZZ_CHECK(p.content.channels.size() == algo::kMaxWdrcChannels);
    }
}

// The image is 0.8 MiB; the input supplies the header blocks the preview
// reads and the length the file is cut to.
void otaPreview(uchar param, const QByteArray &file)
{
    fuzz::Input in(reinterpret_cast<const uint8_t *>(file.constData()), size_t(file.size()));
    static QByteArray image;
    image.fill('\0', ota::kImageSize);
    const auto put = [](int offset, const QByteArray &bytes) { image.replace(offset, bytes.size(), bytes); };
    const QByteArray stamp = QByteArrayLiteral("20240315103000");
    const auto block = [&](int offset, uchar kind) {
        QByteArray h = in.bytes(filehead::kHeaderSize + filehead::kTimeStampSize);
        // A usable image mostly: right kinds and magic, unless the input says otherwise.
        if (!(param & 0x40) && h.size() > filehead::kKindOffset) {
            h.replace(0, filehead::kMagicSize, filehead::magic());
            h[filehead::kKindOffset] = char(kind);
        }
        put(offset, h.isEmpty() ? filehead::build(kind, QString(), QString(), QByteArray()) + stamp : h);
    };
    block(ota::kFirmwareHeaderOffsets[0], filehead::KindFirmware);
    for (int n = 0; n < ota::kMaxModes; ++n)
        block(ota::kModeOffset + n * ota::kBlockSize, filehead::KindMode);
    block(ota::kConfigOffset, filehead::KindConfig);
    int length = ota::kImageSize;
    if (param & 0x80)
        length = ota::kMinPreviewSize - 64 + (param & 0x7F);
    const std::optional<ota::Preview> p = ota::parseImage(image.left(length));
    FUZZ_CHECK(!p || length >= ota::kMinPreviewSize);
    if (p) {
        FUZZ_CHECK(p->firmware.timeStamp.size() == filehead::kTimeStampSize);
        FUZZ_CHECK(p->config.timeStamp.size() == filehead::kTimeStampSize);
    }
}

void calibrationTable(const QByteArray &file)
{
    const calib::Table t = calib::parseTable(file, QStringLiteral("MicCalibrationValue/fuzz.txt"));
    if (t.ok())
        FUZZ_CHECK(t.values.size() == calib::kTableSize);
    else
        FUZZ_CHECK(t.error.contains(QStringLiteral("MicCalibrationValue/fuzz.txt")));
}

void flashText(const QByteArray &file)
{
    const flash::TextParse t = flash::parseTextFile(file);
    if (!t.ok())
        return;
    FUZZ_CHECK(flash::bytesOfSpacedHex(flash::spacedHex(t.bytes)) == t.bytes);
    const flash::TextParse again = flash::parseTextFile(flash::spacedHex(t.bytes).toLatin1());
    FUZZ_CHECK(again.ok() && again.bytes == t.bytes);
}

void packageImage(const QByteArray &file)
{
    const QByteArray image = fw::packageImage(file);
    FUZZ_CHECK(file.endsWith(image));
    FUZZ_CHECK(image == (filehead::hasMagic(file) ? file.mid(filehead::kHeaderSize) : file));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const uchar which = in.byte();
    const uchar param = in.byte();
    const QByteArray file = in.rest();
    switch (which % 7) {
    case 0: headerCheck(param, file); break;
    case 1: configPreview(param, file); break;
    case 2: modePreview(param, file); break;
    case 3: otaPreview(param, file); break;
    case 4: calibrationTable(file); break;
    case 5: flashText(file); break;
    default: packageImage(file); break;
    }
    return 0;
}
