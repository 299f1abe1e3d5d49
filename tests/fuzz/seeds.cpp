// Writes the seed corpus of the fuzz targets from the project's own builders,
// so that every target starts from well-formed inputs that reach deep into
// its code: fuzz-seeds DIR writes DIR/<target>/<name>. Inputs that once broke
// something are added to the corpus by hand (scripts/fuzz says how) and are
// not made here.
#include "core/calibration.h"
#include "core/config_codec.h"
#include "core/eq_codec.h"
#include "core/file_header.h"
#include "core/filehead_defaults.h"
#include "core/nrnli_codec.h"
#include "core/param_files.h"
#include "core/puretone_codec.h"
#include "core/transfer.h"
#include "core/wdrc_codec.h"
#include "link/commands.h"
#include "link/crc16.h"
#include "link/frame.h"
#include "sim/device.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <cstdio>

namespace {

// Root directory of the corpus. main sets it before any builder runs, and add() joins every path
// onto it, so no builder may run before that assignment.
QString g_root;

// Writes one seed as ROOT/target/name. A failed open or a short write ends the program with exit
// code 1 instead of going on with a partly written corpus.
void add(const char *target, const char *name, const QByteArray &bytes)
{
    const QString dir = g_root + QLatin1Char('/') + QLatin1String(target);
    // mkpath also succeeds when the directory already exists, so many seeds can share one target.
    // Its result is not checked; a failure shows up as a failed open just below.
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + QLatin1String(name));
    // Opening WriteOnly truncates an existing file, so a rerun into the same directory overwrites
    // seeds of the same name. write() returns -1 on error or a smaller count on a partial write,
    // and the size comparison catches both.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

QByteArray hex(const char *text)
{
    // QByteArray::fromHex skips characters that are not hex digits.
    return QByteArray::fromHex(text);
}

// One byte holding the low eight bits of v, for the selector bytes that lead each seed; u8(0x80 |
// 6) gives the byte 0x86.
QByteArray u8(int v)
{
    return QByteArray(1, char(v));
}

QByteArray filled(int n, int v)
{
    // n copies of the low byte of v.
    return QByteArray(n, char(v));
}

// Lays v out little-endian, low byte first: 0x1000 gives 00 10 00 00, and 16 gives 10 00 00 00.
QByteArray flash_u32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

algo::WdrcChannel channel(int gain, int ct, float cr, int mpo)
{
    // Only the four given fields are set; the rest keep WdrcChannel's defaults.
    algo::WdrcChannel c;
    c.gain = gain;
    c.ct = ct;
    c.cr = cr;
    c.mpo = mpo;
    return c;
}

// ---- frame receiver: split seed, then line bytes -----------------------------

void frameReceiver()
{
    // Fixed, complete frames, reused below after damaged or partial input.
    const QByteArray request = hex("2a0b000001030000895023");
    const QByteArray response = hex("2a0e00000103010000050782a823");
    // A frame from the project's own builder that carries 600 data bytes.
    const QByteArray data = frame::build(cmd::Update, update::ConfigFileData, 7,
                                         xfer::dataPayload(filled(600, 0x5A), 0));
    QByteArray flagged = response;
    flagged.insert(3, hex("0507")); // header flag bytes other than 0/1 are skipped
    // Flag 1 with an empty extension block (one 0 byte): the checksum leaves the block out.
    const QByteArray checked = hex("2a0e000101030100000507");
    // The CRC covers the 11 bytes of checked, computed before the zero byte is spliced in.
    const quint16 crc = crc16Modbus(checked);
    // Puts one zero byte after the first four bytes, then appends the CRC low byte first and the
    // byte 0x23, giving 4 + 1 + 7 + 2 + 1 = 15 bytes.
    const QByteArray extension = checked.left(4) + u8(0) + checked.mid(4) + u8(crc & 0xFF) + u8(crc >> 8) + u8(0x23);
    // Each seed here is a leading split byte, 0 through 11 in turn, followed by the bytes as they
    // arrive on the line.
    add("frame_receiver", "request", u8(0) + request);
    add("frame_receiver", "response", u8(1) + response);
    add("frame_receiver", "two_responses", u8(2) + response + response);
    add("frame_receiver", "garbage_before", u8(3) + hex("ff00232a01") + response);
    // The response without its last byte, with three other bytes put ahead of the closing 0x23.
    add("frame_receiver", "junk_before_end", u8(4) + response.left(13) + hex("0102ff") + hex("23"));
    // The first frame differs from the good response in one checksum byte only, and the good
    // response follows it.
    add("frame_receiver", "bad_crc_then_good", u8(5) + hex("2a0e00000103010000050782a923") + response);
    add("frame_receiver", "length_11_dropped", u8(6) + hex("2a0b00") + response);
    add("frame_receiver", "flag_skipped", u8(7) + flagged);
    add("frame_receiver", "data_frame", u8(8) + data + response);
    // Empty payload, with the sequence number 0xFFFE near the top of the 16-bit range.
    add("frame_receiver", "short_request", u8(9) + frame::build(cmd::Control, control::ReadVolume, 0xFFFE, {}));
    add("frame_receiver", "extension", u8(10) + extension + response);
    // Only the first 300 bytes of the longer data frame arrive before a complete request.
    add("frame_receiver", "truncated", u8(11) + data.left(300) + request);
}

// ---- device model: setup byte, then operations -------------------------------

// A request through the op byte for groups 0..3 (op 0..7 with 0x40 fixing lengths).
QByteArray req(uchar group, uchar sub, const QByteArray &payload, bool fix = false)
{
    // Length bytes from 0xF0 up are taken by reqSized as length indexes, so a payload this long
    // would be misread as one. Q_ASSERT checks this in debug builds only.
    Q_ASSERT(payload.size() < 0xF0);
    // An empty payload gives three bytes, the last one 0.
    return u8(group | (fix ? 0x40 : 0)) + u8(sub) + u8(payload.size()) + payload;
}

// Replaces the length byte with 0xF0 + lengthIndex, so the payload size is not bounded by one
// byte: the 320-byte device model below goes through index 1.
QByteArray reqSized(uchar group, uchar sub, int lengthIndex, const QByteArray &payload)
{
    return u8(group) + u8(sub) + u8(0xF0 + lengthIndex) + payload;
}

void simDevice()
{
    using namespace cmd;
    // Every read request of the config, control and algorithm groups, plus the firmware header
    // read. Seeds append it after their writes so that each one ends with the full set of reads.
    QByteArray reads;
    for (uchar s : {cfg::ReadVolumeOperation, cfg::ReadVolumeKey, cfg::ReadKnob, cfg::ReadPickup,
                    cfg::ReadPlayback, cfg::ReadDeviceModel, cfg::ReadParamSetCount,
                    cfg::ReadAudioCompensation})
        reads += req(Config, s, {});
    for (uchar s : {control::ReadVolume, control::ReadMute, control::ReadParamSet, control::ReadListeningMode,
                    control::ReadAlgSwitches})
        reads += req(Control, s, {});
    for (uchar s : {algo::ReadChannelCount, algo::ReadWdrcAll, algo::ReadWdrcCt, algo::ReadWdrcCr, algo::ReadWdrcGain,
                    algo::ReadWdrcMpo, algo::ReadWdrcTimes, algo::ReadNr, algo::ReadNli, algo::ReadEq})
        reads += req(Algorithm, s, {});
    reads += req(Update, update::ReadFirmwareHeader, u8(0));
    add("sim_device", "startup_reads", u8(4) + reads);
    // The same reads under a second setup byte that has its top bit set.
    add("sim_device", "startup_reads_old_firmware", u8(0x80 | 6) + reads);

    QByteArray control;
    control += req(Control, control::VolumeUp, u8(3)) + req(Control, control::VolumeDown, u8(1));
    control += req(Control, control::SetMute, u8(2)) + req(Control, control::SelectParamSet, u8(2));
    control += req(Control, control::SetListeningMode, u8(1)) + req(Control, control::SetAlgSwitches, hex("0317"));
    control += req(Control, control::PlayPureTone, filled(control::tone::kPayloadSize, 1)) + reads;
    add("sim_device", "control", u8(0) + control);

    QByteArray config;
    config += req(Config, cfg::WriteVolumeOperation, u8(1));
    config += req(Config, cfg::WriteVolumeKey, cfg::volumeKeyPayload({8, 2, 1}));
    config += req(Config, cfg::WriteKnob, cfg::knobPayload({200, 1}));
    config += req(Config, cfg::WritePickup, cfg::pickupBlock({-10, 12, 0, -128}));
    config += req(Config, cfg::WritePlayback, cfg::playbackBlock({-3, 127}));
    // 320 bytes cannot fit a one-byte length, so this write goes through reqSized.
    config += reqSized(Config, cfg::WriteDeviceModel, 1, filled(320, 0x41));
    config += req(Config, cfg::WriteParamSetCount, u8(3));
    config += req(Config, cfg::WriteAudioCompensation, cfg::audioCompensationBlock({18, 30, true}));
    add("sim_device", "config_writes", u8(2) + config + reads);

    QVector<algo::WdrcChannel> channels(16);
    // Each field differs per channel: channel 15 gets gain 25, ct 65 and mpo 115.
    for (int k = 0; k < channels.size(); ++k)
        channels[k] = channel(10 + k, 50 + k, 1.5f, 100 + k);
    QByteArray alg;
    // The combined block is written first, then each field again on its own.
    alg += reqSized(Algorithm, algo::WriteWdrcAll, 0, algo::buildWdrcAllBlock(channels, {25, 1200}));
    alg += req(Algorithm, algo::WriteWdrcCt, algo::buildWdrcCtPayload(channels));
    alg += req(Algorithm, algo::WriteWdrcCr, algo::buildWdrcCrPayload(channels));
    alg += req(Algorithm, algo::WriteWdrcGain, algo::buildWdrcGainPayload(channels));
    alg += req(Algorithm, algo::WriteWdrcMpo, algo::buildWdrcMpoPayload(channels));
    alg += req(Algorithm, algo::WriteWdrcTimes, algo::buildWdrcTimesPayload({25, 1200}));
    alg += req(Algorithm, algo::WriteNr, algo::buildNrPayload(-12));
    alg += req(Algorithm, algo::WriteNli, algo::buildNliPayload(-5, 10));
    alg += req(Algorithm, algo::WriteEq, algo::buildEqPayload(QVector<int>(64, -3)));
    add("sim_device", "algorithm_writes", u8(4) + alg + reads);

    // Both passwords are eight bytes, and every password request below ends with a byte 1. The
    // order matters: the second ObtainPermission uses pw2, which is only set by ChangePassword.
    const QByteArray pw1 = "abcd1234", pw2 = "Zz990011";
    QByteArray access;
    access += req(Update, update::SetInitialPassword, pw1 + u8(1));
    access += req(Config, cfg::WriteVolumeOperation, u8(0)); // refused: no permission
    access += req(Update, update::ObtainPermission, pw1 + u8(1));
    access += req(Config, cfg::WriteVolumeOperation, u8(0));
    access += req(Update, update::ChangePassword, pw1 + pw2 + u8(1));
    access += u8(12); // the line closes: permissions are gone
    access += req(Update, update::ObtainPermission, pw2 + u8(1));
    access += req(Update, update::ClearPassword, pw2 + u8(1));
    add("sim_device", "passwords", u8(1) + access);

    QByteArray flashOps;
    // Writes 16 bytes at 0x1000. The read that follows covers 32 bytes, so half of it lies past
    // the written block.
    flashOps += req(Update, update::FlashWrite, flash_u32(0x1000) + flash_u32(16) + filled(16, 0x3C), true);
    flashOps += req(Update, update::FlashRead, flash_u32(0x1000) + flash_u32(32));
    // 0x0FF0 + 0x40 = 0x1030, so the verified range starts 16 bytes before the written block and
    // runs past its end.
    flashOps += req(Update, update::FlashVerify, flash_u32(0x0FF0) + flash_u32(0x40), true);
    // Source and destination are 8 bytes apart and the length is 64, so the two ranges overlap.
    flashOps += req(Update, update::FlashCopy, flash_u32(0x1000) + flash_u32(0x1008) + flash_u32(64), true);
    flashOps += req(Update, update::FlashWriteProtect, u8(0));
    // The same erase address is tried with write protect at 0 and then at 1.
    flashOps += req(Update, update::FlashErase, u8(2) + flash_u32(0x1000));
    flashOps += req(Update, update::FlashWriteProtect, u8(1));
    flashOps += req(Update, update::FlashErase, u8(1) + flash_u32(0x1000));
    flashOps += req(Update, update::FlashErase, u8(0) + flash_u32(0));
    flashOps += u8(13); // state saved and restored
    add("sim_device", "flash", u8(3) + flashOps);

    // Downloads (op 9): which byte 0 configuration, 1 mode (mode number in bits 2..3), 2 firmware.
    QByteArray cfgBody = filled(512, 0);
    // The same leading six bytes as the body jsonParsers downloads, there with byte 332 set to 2.
    cfgBody.replace(0, 6, hex("010802010a00"));
    cfgBody[332] = 3;
    // The download is followed by the reads and by a read-back start and data request.
    add("sim_device", "config_download", u8(4) + u8(9) + u8(0) + cfgBody + reads
                                             + req(Update, update::ConfigReadBackStart, u8(0))
                                             + req(Update, update::ConfigReadBackData, hex("0000000000020000")));
    pfile::ModeContent mode;
    // The mode holds 32 channel entries while channelCount is 16.
    for (int k = 0; k < 32; ++k)
        mode.channels << channel(10, 50, 2.0f, 100);
    mode.times = {25, 1200};
    mode.channelCount = 16;
    mode.nr = -12;
    mode.nli = {0, -5, 10};
    mode.eq = QVector<int>(64, -2);
    const QByteArray modeBody = *pfile::buildModeBody(mode);
    // which = 4: a mode file (4 % 3 == 1), mode 2 ((4 >> 2) % 4 == 1).
    const uchar mode2 = xfer::modeRoute(2)->index;
    add("sim_device", "mode_download", u8(4) + u8(9) + u8(4) + modeBody
                                           + req(Control, control::SelectParamSet, u8(1)) + reads
                                           + req(Update, update::ModeReadBackStart, u8(mode2))
                                           + req(Update, update::ModeReadBackData, hex("0100000000020000")));
    add("sim_device", "firmware_download", u8(4) + u8(10) + u8(2) + u8(99) + filled(100, 0x77)
                                               + req(Update, update::ReadFirmwareHeader, u8(0)));
    add("sim_device", "download_damaged_header", u8(4) + u8(9) + u8(0x40) + cfgBody + u8(6) + u8(3));
    add("sim_device", "raw_then_close", u8(5) + u8(11) + u8(7) + hex("2a20000001") + u8(12) + reads + u8(14) + u8(6));
    add("sim_device", "command_side", u8(4) + u8(0x1F) + u8(0x11) + u8(0) + u8(0x3F) + u8(0x21) + u8(1) + u8(5));
}

// ---- answers: decoder byte, parameter byte, answer bytes ---------------------

void deviceAnswers()
{
    using namespace cfg;
    // Decoder byte, parameter byte, answer. The decoder numbers fall in bands of 32 (0, 32, 64,
    // 96, 128, 160), each band used for one family of builders below.
    const auto ans = [](int which, int param, const QByteArray &bytes) { return u8(which) + u8(param) + bytes; };
    add("device_answers", "volume_operation", ans(0, 0, volumeOperationAnswer(true)));
    add("device_answers", "volume_key", ans(1, 0, volumeKeyAnswer({8, 2, 1})));
    add("device_answers", "knob", ans(2, 0, knobAnswer({200, 1})));
    add("device_answers", "pickup", ans(3, 0, pickupAnswer({-10, 12, 0, -128})));
    add("device_answers", "playback", ans(4, 0, playbackAnswer({-3, 127})));
    add("device_answers", "set_count", ans(5, 0, paramSetCountAnswer(3)));
    add("device_answers", "audio", ans(6, 0, audioCompensationAnswer({18, 30, true})));
    calib::Records records;
    for (int i = 0; i < calib::kComponentCount; ++i)
        records[i] = {QStringLiteral("MA-41%1").arg(i), filled(calib::kTableSize, 0x10 + i)};
    // A zero byte goes ahead of the block, as it does in the algorithm answers below.
    add("device_answers", "models", ans(7, 0, u8(0) + calib::buildModelBlock(records).bytes));
    add("device_answers", "volume_block", ans(32 + 3, 0, volumeBlock({}) ));
    add("device_answers", "audio_block", ans(32 + 4, 0, audioCompensationBlock({6, 12, false})));
    add("device_answers", "volume_key_payload", ans(32 + 1, 0, volumeKeyPayload({32, 16, 0})));
    add("device_answers", "control_volume", ans(64, control::ReadVolume, hex("000507")));
    add("device_answers", "control_refused", ans(64, control::ReadMute, hex("07")));
    // Lengths of the command table (group in the top two bits): a short
    // answer the session refuses, one with fields appended, and a chunk
    // whose length its request sets.
    add("device_answers", "length_eq_short", ans(64, cmd::Algorithm << 6 | algo::ReadEq, filled(10, 0xFE)));
    add("device_answers", "length_header_long",
        ans(64, cmd::Update << 6 | update::ReadFirmwareHeader, filled(84, 0x31)));
    add("device_answers", "length_flash_chunk",
        ans(64, cmd::Update << 6 | update::FlashRead, flash_u32(0x1000) + flash_u32(300) + filled(300, 7)));
    QVector<algo::WdrcChannel> channels(32);
    for (int k = 0; k < channels.size(); ++k)
        channels[k] = channel(10 + k, 50, 1.0f + 0.1f * (k % 30), 100);
    add("device_answers", "wdrc_all", ans(96 + 0, 0, u8(0) + algo::buildWdrcAllBlock(channels, {25, 1200})));
    // The parameter 16 matches the 16 channels whose CR values are sent.
    add("device_answers", "wdrc_cr", ans(96 + 1, 16, u8(0) + algo::buildWdrcCrPayload(channels.mid(0, 16))));
    add("device_answers", "wdrc_times", ans(96 + 2, 0, u8(0) + algo::buildWdrcTimesPayload({25, 1200})));
    add("device_answers", "nr_nli", ans(96 + 3, 0, u8(0) + algo::buildNliPayload(-5, 10)));
    add("device_answers", "eq", ans(96 + 4, 64, u8(0) + algo::buildEqPayload(QVector<int>(64, -7))));
    pfile::ModeContent mode;
    for (int k = 0; k < 32; ++k)
        mode.channels << channels[k];
    // channelCount 0 and 32 EQ bands, against the parameter 32.
    mode.channelCount = 0;
    mode.eq = QVector<int>(32, -1);
    add("device_answers", "mode_body", ans(128 + 5, 32, *pfile::buildModeBody(mode)));
    add("device_answers", "mode_channels", ans(128 + 6, 32, filled(300, 0)));
    const QByteArray header = filehead::build(filehead::KindConfig, "CFG0001", "1.02.03", filled(512, 1));
    add("device_answers", "header_answer", ans(160 + 0, 0, xfer::readBackStartAnswer(header, "20240315103000")));
    // The same answer bytes as header_answer, under another decoder and with KindConfig as the
    // parameter.
    add("device_answers", "readback_start", ans(160 + 1, filehead::KindConfig,
                                                xfer::readBackStartAnswer(header, "20240315103000")));
    add("device_answers", "readback_body", ans(160 + 2, 0, header + hex("0002") + hex("0002") + filled(512, 1)));
    // A fixed date and time keep the seed's bytes the same on every run.
    add("device_answers", "download_start", ans(160 + 3, 0, xfer::downloadStartPayload(2, header, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)))));
    add("device_answers", "data_chunk", ans(160 + 4, 70, xfer::dataPayload(filled(700, 9), 1)));
    add("device_answers", "flash_verify", ans(160 + 5, 0, hex("0078563412")));
}

// ---- file parsers: parser byte, parameter byte, file --------------------------

QByteArray readData(const QString &relative)
{
    // HAC_SOURCE_DIR is joined to the literal at compile time, so files are read from the source
    // tree's data directory. A missing file ends the run with exit code 1.
    QFile f(QStringLiteral(HAC_SOURCE_DIR "/data/") + relative);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
    return f.readAll();
}

void fileParsers()
{
    const auto file = [](int which, int param, const QByteArray &bytes) { return u8(which) + u8(param) + bytes; };
    cfg::Values v;
    v.volume.key = {8, 2, 1};
    v.pickup = {-10, 12, 0, -128};
    v.audio = {18, 30, true};
    calib::Records records;
    for (int i = 0; i < calib::kComponentCount; ++i)
        records[i] = {QStringLiteral("MB-63%1").arg(i), filled(calib::kTableSize, i)};
    const QByteArray cfgBody = *pfile::buildConfigBody(v, calib::buildModelBlock(records).bytes);
    // A whole file: the header built over the body, then the body itself.
    const QByteArray cfgFile = filehead::build(filehead::KindConfig, "CFG0001", "1.02.03", cfgBody) + cfgBody;
    pfile::ModeContent mode;
    for (int k = 0; k < 32; ++k)
        mode.channels << channel(10 + k, 50, 2.5f, 100);
    mode.times = {25, 1200};
    mode.channelCount = 24;
    mode.eq = QVector<int>(64, -4);
    const QByteArray modeBody = *pfile::buildModeBody(mode);
    const QByteArray modeFile = filehead::build(filehead::KindMode, "MOD0001", "1.00.00", modeBody) + modeBody;
    add("file_parsers", "check_config", file(0, filehead::KindConfig, cfgFile));
    // The same configuration file checked against the mode kind.
    add("file_parsers", "check_wrong_kind", file(0, filehead::KindMode, cfgFile));
    add("file_parsers", "check_built", file(0, 0x80 | filehead::KindFirmware, filled(100, 3)));
    add("file_parsers", "config_preview", file(1, 0, cfgFile));
    add("file_parsers", "config_body", file(1, 0x80, cfgBody));
    add("file_parsers", "config_short", file(1, 0x80, cfgBody.left(300)));
    add("file_parsers", "mode_preview", file(2, 64, modeFile));
    add("file_parsers", "mode_body_32_bands", file(2, 0x80 | 32, modeBody));
    add("file_parsers", "mode_empty", file(2, 64, QByteArray()));
    QByteArray blocks;
    for (int i = 0; i < 6; ++i)
        blocks += filehead::build(i == 0 ? 0 : (i == 5 ? 2 : 1), "OTA0001", "2.00.01", filled(10, i)) + "20240315103000";
    add("file_parsers", "ota_image", file(3, 0, blocks));
    add("file_parsers", "ota_image_short", file(3, 0x80 | 63, blocks));
    add("file_parsers", "calibration_mic", file(4, 0, readData(QStringLiteral("MicCalibrationValue/MA-410.txt"))));
    add("file_parsers", "calibration_receiver", file(4, 0, readData(QStringLiteral("ReceiverCalibrationValue/RA-210.txt"))));
    // Starts with a UTF-8 byte order mark and mixes CRLF and LF line ends, signed numbers, 255 and
    // the token x9.
    add("file_parsers", "calibration_bad", file(4, 0, "\xEF\xBB\xBF" "1 2 3\r\n-128 255 +7 x9\n"));
    // Hex tokens in mixed case, separated by spaces, a tab and CRLF.
    add("file_parsers", "flash_text", file(5, 0, "0A 1b FF\n00\t7f\r\n"));
    // The second line holds a one-digit token.
    add("file_parsers", "flash_text_bad", file(5, 0, "0A 1B\nF\n"));
    // Header over the 50-byte body, then the body; the raw seed below has no header.
    add("file_parsers", "package_with_header", file(6, 0, filehead::build(0, "FW00001", "1.02.03", filled(50, 8)) + filled(50, 8)));
    add("file_parsers", "package_raw", file(6, 0, filled(80, 0x4B)));
}

// ---- JSON parsers: parser byte, parameter byte, file ----------------------------

void jsonParsers()
{
    const auto file = [](int which, int param, const QByteArray &bytes) { return u8(which) + u8(param) + bytes; };
    add("json_parsers", "range_16", file(0, 32, readData(QStringLiteral("JsonFile/ChannelRange_16.json"))));
    add("json_parsers", "range_eq", file(0, 1, readData(QStringLiteral("JsonFile/EQChannelRange.json"))));
    // The explicit length keeps the embedded NUL and the bytes after it; the char pointer
    // constructor would stop at the NUL.
    add("json_parsers", "range_nul", file(0, 8, QByteArray("{\"WDRC Channel Range\": [\"0\", 2, \"4\"]}\0garbage", 44)));
    add("json_parsers", "range_no_key", file(0, 0, "{\"other\": []}"));
    QJsonObject fields;
    fields.insert(QStringLiteral("CfgFileVersion"), QStringLiteral("1.02.03"));
    fields.insert(QStringLiteral("CfgFileCode"), QStringLiteral("CFG0001"));
    // A non-ASCII value.
    fields.insert(QStringLiteral("AlgFileCode"), QStringLiteral("模式"));
    add("json_parsers", "head_defaults", file(1, 0, filehead::defaultsJson(fields)));
    add("json_parsers", "head_defaults_not_object", file(1, 0, "{\"fileHeadInfo\": [1, 2]}"));

    QJsonObject settings;
    QJsonObject port;
    // Values of mixed types: a number, strings, a fraction, and a top-level entry that is not an
    // object.
    port.insert(QStringLiteral("baud"), 3);
    port.insert(QStringLiteral("name"), QStringLiteral("/dev/ttyUSB0"));
    settings.insert(QStringLiteral("serial"), port);
    QJsonObject tone;
    tone.insert(QStringLiteral("frequency"), QStringLiteral("1000"));
    tone.insert(QStringLiteral("index"), 2.5);
    settings.insert(QStringLiteral("pureTone"), tone);
    settings.insert(QStringLiteral("stray"), QStringLiteral("not a group"));
    add("json_parsers", "settings", file(3, 0, QJsonDocument(settings).toJson()));
    add("json_parsers", "settings_not_object", file(3, 0, "[\"serial\"]"));
    // Cut off mid-object, with a number beyond the range of a double.
    add("json_parsers", "settings_broken", file(3, 0, "{\"serial\": {\"baud\": 1e999,"));

    // A device with something in every part of its state.
    VirtualHearingAid device;
    using namespace cmd;
    // The answers are dropped; only the state the device is left in matters.
    const auto send = [&device](uchar c, uchar s, const QByteArray &p) {
        device.handle(c, s, p);
    };
    // Permission is taken before the writes; the passwords seed shows a write refused without it.
    send(Update, update::SetInitialPassword, QByteArray("abcd1234") + u8(0));
    send(Update, update::ObtainPermission, QByteArray("abcd1234") + u8(0));
    send(Update, update::FlashWrite, flash_u32(0x2000) + flash_u32(8) + filled(8, 0x11));
    send(Algorithm, algo::WriteNr, algo::buildNrPayload(-9));
    QByteArray body = filled(512, 0);
    body.replace(0, 6, hex("010802010a00"));
    body[332] = 2;
    const QByteArray header = filehead::build(filehead::KindConfig, "CFG0001", "1.02.03", body);
    send(Update, update::ConfigFileStart, xfer::downloadStartPayload(0, header, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))));
    // The body goes in the chunks dataPayloads makes, after the start request above.
    for (const QByteArray &chunk : xfer::dataPayloads(body))
        send(Update, update::ConfigFileData, chunk);
    // Compact output has no space after colons, which the exact text replaced below relies on.
    const QByteArray state = QJsonDocument(device.saveState()).toJson(QJsonDocument::Compact);
    add("json_parsers", "state_full", file(2, 4, state));
    add("json_parsers", "state_factory", file(2, 2, QJsonDocument(VirtualHearingAid().saveState()).toJson(QJsonDocument::Compact)));
    add("json_parsers", "state_not_object", file(2, 0, "[1]"));
    QByteArray broken = state;
    // Replaces every occurrence of the exact text; if none is found, the seed is just a copy of
    // the state_full JSON.
    broken.replace("\"channels\":16", "\"channels\":15");
    add("json_parsers", "state_bad_channels", file(2, 0, broken));
}

} // namespace

int main(int argc, char **argv)
{
    // Exactly one argument, the corpus root; anything else exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    // Each builder writes only its own target's subdirectory, so the order of these calls does not
    // change the output.
    frameReceiver();
    simDevice();
    deviceAnswers();
    fileParsers();
    jsonParsers();
    return 0;
}
