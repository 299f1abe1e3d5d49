// test-links: hacore halink
#include "core/param_files.h"

#include "core/eq_codec.h"
#include "core/file_header.h"

#include <QtTest>

using namespace pfile;

// Registers PreviewFault with the meta-type system so it can serve as a QTest data column and be
// read back with QFETCH in the fault and message tables.
Q_DECLARE_METATYPE(pfile::PreviewFault)

namespace {

// Byte i of the table is seed * 7 + i, cut to a byte, so seed 1 starts 07 08 09 and seed 2 starts
// 0e 0f 10; each seed yields a different table, so no two sample records hold the same bytes.
QByteArray table(uchar seed)
{
    QByteArray b(calib::kTableSize, '\0');
    for (int i = 0; i < calib::kTableSize; ++i)
        b[i] = char(uchar(seed * 7 + i));
    return b;
}

calib::Records sampleModels()
{
    // Four records. configLayout finds their names 80 bytes apart in the 320-byte model block,
    // each name zero-padded to 16 bytes, so the fourth sits at 76 + 3 * 80 in the file.
    return {{{"MA-410", table(1)}, {"MB-630", table(2)}, {"RA-210", table(3)}, {"RB-420", table(4)}}};
}

cfg::Values sampleValues()
{
    // These values make each encoded byte easy to spot in configLayout: keys false gives 00, a
    // knob range of 200 gives c8, pickup -10 and -128 come out in two's complement as f6 and 80,
    // playback -3 as fd, audio 18 and 30 as 12 and 1e, and the set count 3 lands alone at file
    // offset 396.
    cfg::Values v;
    v.volume.keys = false;
    v.volume.key = {8, 2, 1};
    v.volume.knob = {200, 1};
    v.pickup = {-10, 12, 0, -128};
    v.playback = {-3, 127};
    v.audio = {18, 30, true};
    v.paramSetCount = 3;
    return v;
}

QByteArray configBody()
{
    // The model block here is exactly 320 bytes, the only size buildConfigBody accepts (see
    // configModelBlockMustFit), so the optional it returns always holds a body.
    const calib::Block block = calib::buildModelBlock(sampleModels());
    return *buildConfigBody(sampleValues(), block.bytes);
}

QByteArray withHeader(uchar kind, const QByteArray &body)
{
    // The 64-byte header is computed from the body, and the body is then appended, so every file
    // here is header plus body and body offset n is file offset 64 + n.
    return filehead::build(kind, "ABC1234", "1.02.03", body) + body;
}

// Always fills kMaxWdrcChannels rows, and the rows from channelCount on are all zero, like the
// padding rows a body stores. For row k = 3 the values are gain 13, MPO 103, CT 53 and CR 2.5, the
// numbers modeLayout reads back.
ModeContent sampleMode(int channelCount, int bands)
{
    ModeContent m;
    for (int k = 0; k < algo::kMaxWdrcChannels; ++k) {
        algo::WdrcChannel c;
        c.gain = k < channelCount ? 10 + k : 0;
        c.mpo = k < channelCount ? 100 + k : 0;
        c.ct = k < channelCount ? 50 + k : 0;
        c.cr = k < channelCount ? 1.0f + 0.5f * (k % 6) : 0.0f;
        m.channels << c;
    }
    m.times = {25, 1200};
    m.channelCount = channelCount;
    m.nr = -12;
    // The order is level, left, right: the NLI payload in the file begins "00 fb 0a", and a
    // decoded body returns left -5 and right 10 after the level slot.
    m.nli = {0, -5, 10};
    // The EQ bands run 0, -1, ..., -20 and then repeat, so band 21 is 0 again, and every value
    // fits a signed byte.
    for (int b = 0; b < bands; ++b)
        m.eq << -(b % 21);
    return m;
}

} // namespace

class TestParamFiles : public QObject
{
    Q_OBJECT

private slots:
    // The 512-byte body plus the 64-byte header makes 576 bytes. The used sections take 6 + 4 + 2
    // + 320 + 1 + 16 = 349 body bytes and end at file offset 413, and the remaining 163 bytes stay
    // zero.
    void configLayout()
    {
        const QByteArray body = configBody();
        QCOMPARE(body.size(), kConfigBodySize);
        const QByteArray file = withHeader(filehead::KindConfig, body);
        QCOMPARE(file.size(), 576);

        const cfg::Values v = sampleValues();
        // File offsets: 64 volume, 70 pickup, 74 playback, 76 models, 396 count, 397 audio.
        QCOMPARE(file.mid(64, 6).toHex(' '), QByteArray("00 08 02 01 c8 01"));
        QCOMPARE(file.mid(70, 4).toHex(' '), QByteArray("f6 0c 00 80"));
        QCOMPARE(file.mid(74, 2).toHex(' '), QByteArray("fd 7f"));
        QCOMPARE(file.mid(76, 320), calib::buildModelBlock(sampleModels()).bytes);
        QCOMPARE(file.mid(76, 16), QByteArray("MA-410") + QByteArray(10, '\0'));
        QCOMPARE(file.mid(76 + 3 * 80, 16), QByteArray("RB-420") + QByteArray(10, '\0'));
        QCOMPARE(file.mid(396, 1).toHex(), QByteArray("03"));
        QCOMPARE(file.mid(397, 16), cfg::audioCompensationBlock(v.audio));
        QCOMPARE(file.mid(397, 3).toHex(' '), QByteArray("12 1e 01"));
        QCOMPARE(file.mid(413), QByteArray(163, '\0'));
        // The sections are the write payloads, one after the other.
        QCOMPARE(body.left(kConfigUsedSize),
                 cfg::volumeBlock(v.volume) + cfg::pickupBlock(v.pickup) + cfg::playbackBlock(v.playback)
                     + calib::buildModelBlock(sampleModels()).bytes + cfg::paramSetCountBlock(v.paramSetCount)
                     + cfg::audioCompensationBlock(v.audio));
    }

    // Only a block of exactly 320 bytes, four 80-byte records, is accepted; an empty block, three
    // records (240 bytes) and a block one byte short or one byte long are all refused.
    void configModelBlockMustFit_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("a record short") << 240;
        QTest::newRow("one byte short") << 319;
        QTest::newRow("one byte long") << 321;
    }
    void configModelBlockMustFit()
    {
        QFETCH(int, size);
        // A block that doesn't fit yields an empty optional rather than a padded or truncated
        // body.
        QVERIFY(!buildConfigBody(sampleValues(), QByteArray(size, 'x')));
    }

    // The blocks a device applies, cut from a body without a header: exactly
    // the builders' bytes, the model block as it stands (records without a
    // name included, which the preview's record reader could not give back).
    void configBlocks_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("whole");
        // splitConfigBody needs the body to reach the end of the audio block at kConfigUsedSize.
        // Anything shorter, even by one byte, gives no blocks, while the zero padding after that
        // point isn't required.
        QTest::newRow("full body") << 512 << true;
        QTest::newRow("up to the audio block's end") << kConfigUsedSize << true;
        QTest::newRow("audio block one byte short") << kConfigUsedSize - 1 << false;
        QTest::newRow("volume block only") << 6 << false;
        QTest::newRow("empty") << 0 << false;
    }
    void configBlocks()
    {
        QFETCH(int, size);
        QFETCH(bool, whole);
        QByteArray models = calib::buildModelBlock(sampleModels()).bytes;
        // The replace blanks the 16-byte name field of the second record, which starts at byte 80
        // of the block.
        models.replace(80, 16, QByteArray(16, '\0')); // right microphone without a name
        models[81] = 'x';                            // and a stray byte after its end
        // The body is cut with left(size) after it is built, so each short row tests a truncated
        // copy of a body whose content is otherwise valid.
        const QByteArray body = buildConfigBody(sampleValues(), models)->left(size);

        const std::optional<ConfigBlocks> b = splitConfigBody(body);
        QCOMPARE(b.has_value(), whole);
        if (!whole)
            return;
        const cfg::Values v = sampleValues();
        QCOMPARE(b->volume, cfg::volumeBlock(v.volume));
        QCOMPARE(b->pickup, cfg::pickupBlock(v.pickup));
        QCOMPARE(b->playback, cfg::playbackBlock(v.playback));
        // The model block comes back byte for byte, the blank name and the stray byte included.
        QCOMPARE(b->models, models);
        QCOMPARE(b->setCount, cfg::paramSetCountBlock(v.paramSetCount));
        QCOMPARE(b->audio, cfg::audioCompensationBlock(v.audio));
    }

    void configPreviewRestoresEverything()
    {
        // An intact file restores every field; the two spot checks tie the first pickup member and
        // the knob range to the values that were written.
        const ConfigPreview p = parseConfigFile(withHeader(filehead::KindConfig, configBody()));
        QCOMPARE(p.fault, PreviewFault::None);
        QVERIFY(!p.tampered);
        QVERIFY(p.values == sampleValues());
        QVERIFY(p.models == sampleModels());
        QCOMPARE(p.values.pickup.leftDigital, -10);
        QCOMPARE(p.values.volume.knob.range, 200);
    }

    void configPreviewKeys()
    {
        cfg::Values v = sampleValues();
        v.volume.keys = true;
        v.audio.lowCut = false;
        QByteArray body = *buildConfigBody(v, calib::buildModelBlock(sampleModels()).bytes);
        // The byte is changed before withHeader runs, so the header is computed over the changed
        // body and the preview reports no tampering; only the reading of the volume section
        // changes.
        body[kConfigVolumeOffset] = 7; // any non-zero operation byte means keys
        const ConfigPreview p = parseConfigFile(withHeader(filehead::KindConfig, body));
        QCOMPARE(p.fault, PreviewFault::None);
        QVERIFY(p.values.volume.keys);
        QVERIFY(!p.values.audio.lowCut);
    }

    void configPreviewFaults_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<PreviewFault>("fault");
        QTest::addColumn<bool>("tampered");

        const QByteArray body = configBody();
        const QByteArray good = withHeader(filehead::KindConfig, body);
        QByteArray lower = good;
        // Replacing the first six bytes with a lower-case word is enough to give NoHeader, so the
        // magic comparison is case-sensitive.
        lower.replace(0, 6, "korvex");
        QByteArray bodyChanged = good;
        // Byte 500 lies in the zero padding after the used sections, which end at 413, so the
        // fields still parse the same while the file counts as tampered.
        bodyChanged[500] = 1;
        QByteArray headerChanged = good;
        // Changing only these header bytes gives neither a fault nor the tampered flag, so the
        // tampered flag depends on the body and not on these header fields.
        headerChanged[9] = 'Z';    // code
        headerChanged[24] = 0x7F;  // body length
        headerChanged[40] = 0x01;  // reserved
        // A file ending right after the last field read, with a matching CRC.
        const QByteArray shortest = withHeader(filehead::KindConfig, body.left(kConfigUsedSize));

        // An empty config file is reported as NoHeader, unlike an empty mode file, which gives
        // Empty; 63 bytes can't hold the 64-byte header either.
        QTest::newRow("empty") << QByteArray() << PreviewFault::NoHeader << false;
        QTest::newRow("63 bytes of a header") << good.left(63) << PreviewFault::NoHeader << false;
        QTest::newRow("lower-case magic") << lower << PreviewFault::NoHeader << false;
        QTest::newRow("mode file") << withHeader(filehead::KindMode, body) << PreviewFault::WrongKind << false;
        QTest::newRow("firmware package") << withHeader(filehead::KindFirmware, body) << PreviewFault::WrongKind << false;
        QTest::newRow("header only") << good.left(64) << PreviewFault::TooShort << false;
        // Once a header is present, a body shorter than kConfigUsedSize is TooShort even when its
        // CRC matches: 412 file bytes fail, while 413 pass untampered.
        QTest::newRow("412 bytes, CRC matching")
            << withHeader(filehead::KindConfig, body.left(kConfigUsedSize - 1)) << PreviewFault::TooShort << false;
        QTest::newRow("413 bytes") << shortest << PreviewFault::None << false;
        QTest::newRow("a body byte changed") << bodyChanged << PreviewFault::None << true;
        // An appended byte becomes part of the body that the CRC is checked against, so the file
        // reads as tampered while its fields still come back.
        QTest::newRow("a byte appended") << good + 'x' << PreviewFault::None << true;
        QTest::newRow("header fields changed") << headerChanged << PreviewFault::None << false;
    }
    void configPreviewFaults()
    {
        QFETCH(QByteArray, file);
        QFETCH(PreviewFault, fault);
        QFETCH(bool, tampered);
        const ConfigPreview p = parseConfigFile(file);
        QCOMPARE(p.fault, fault);
        QCOMPARE(p.tampered, tampered);
        if (fault == PreviewFault::None) {
            // Even a tampered file previews the same fields when the user goes on.
            QVERIFY(p.values == sampleValues());
            QVERIFY(p.models == sampleModels());
        }
    }

    // The config text for Empty is the same as its NoHeader text, while the mode table has its own
    // Empty text. Only WrongKind asks for a message box, and None gives an empty string for both
    // file kinds.
    void previewMessages_data()
    {
        QTest::addColumn<PreviewFault>("fault");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("box");
        QTest::newRow("none") << PreviewFault::None << QString() << QString() << false;
        QTest::newRow("empty") << PreviewFault::Empty << "配置文件不含文件头，请重新选择" << "预览模式文件为空" << false;
        QTest::newRow("no header") << PreviewFault::NoHeader << "配置文件不含文件头，请重新选择"
                                   << "模式文件不含文件头，请重新选择" << false;
        QTest::newRow("wrong kind") << PreviewFault::WrongKind << "配置文件不合法，请重新选择"
                                    << "模式文件不合法，请重新选择" << true;
        QTest::newRow("too short") << PreviewFault::TooShort << "配置文件不完整，请重新选择"
                                   << "模式文件不完整，请重新选择" << false;
    }
    void previewMessages()
    {
        QFETCH(PreviewFault, fault);
        QFETCH(QString, config);
        QFETCH(QString, mode);
        QFETCH(bool, box);
        QCOMPARE(configPreviewMessage(fault), config);
        QCOMPARE(modePreviewMessage(fault), mode);
        QCOMPARE(previewFaultShowsBox(fault), box);
    }

    void tamperedTexts()
    {
        QCOMPARE(configTamperedQuestion(), QStringLiteral("配置文件已篡改,是否继续预览?"));
        QCOMPARE(configTamperedStopped(), QStringLiteral("配置文件已篡改，已停止预览"));
        QCOMPARE(modeTamperedQuestion(), QStringLiteral("模式文件已篡改,是否继续预览?"));
        QCOMPARE(modeTamperedStopped(), QStringLiteral("模式文件已篡改，已停止预览"));
    }

    // A mode body is 1024 bytes: the WDRC block at body offset 0 (232 bytes for 8 channels), zeros
    // up to the channel count byte at 511, NR at 512, NLI at 576 and EQ at 640, each followed by
    // zeros up to the next section.
    void modeLayout()
    {
        const ModeContent m = sampleMode(8, 16);
        const auto body = buildModeBody(m);
        QVERIFY(body);
        QCOMPARE(body->size(), kModeBodySize);
        const QByteArray file = withHeader(filehead::KindMode, *body);
        QCOMPARE(file.size(), 1088);

        QCOMPARE(file.mid(64, 232), algo::buildWdrcAllBlock(m.channels, m.times));
        QCOMPARE(file.mid(296, 279), QByteArray(279, '\0'));
        // File offset 575 is body offset 511, where the channel count byte sits.
        QCOMPARE(int(uchar(file.at(575))), 8);
        QCOMPARE(file.mid(576, 8), algo::buildNrPayload(-12));
        // The value -12 is stored as the signed byte f4, followed by seven zero bytes.
        QCOMPARE(file.mid(576, 8).toHex(' '), QByteArray("f4 00 00 00 00 00 00 00"));
        QCOMPARE(file.mid(584, 56), QByteArray(56, '\0'));
        QCOMPARE(file.mid(640, 3).toHex(' '), QByteArray("00 fb 0a"));
        QCOMPARE(file.mid(643, 61), QByteArray(61, '\0'));
        QCOMPARE(file.mid(704, 16), algo::buildEqPayload(m.eq));
        QCOMPARE(file.mid(720), QByteArray(1088 - 720, '\0'));
        // Row 3: Gain from body byte 3, MPO from 35, CT from 67.
        QCOMPARE(int(uchar(body->at(3))), 13);
        // Gain, MPO and CT are stored as separate arrays 32 bytes apart, each indexed by row.
        QCOMPARE(int(uchar(body->at(35))), 103);
        QCOMPARE(int(uchar(body->at(67))), 53);
    }

    // The body from the payloads the panels build is the very body of the
    // structured builder, and the preview hands back the same payloads.
    void modeFromPayloads()
    {
        const ModeContent m = sampleMode(16, 32);
        // The sections are, in order, the WDRC block, the channel count, and the NR, NLI and EQ
        // payloads. The count is passed on its own because it takes its own byte at body offset
        // 511, outside the WDRC block.
        const ModeSections s{algo::buildWdrcAllBlock(m.channels, m.times), 16, algo::buildNrPayload(m.nr),
                             algo::buildNliPayload(m.nli.left, m.nli.right), algo::buildEqPayload(m.eq)};
        const auto body = assembleModeBody(s);
        QVERIFY(body);
        QCOMPARE(*body, *buildModeBody(m));
        // The 32 passed here is the number of EQ bands to read, which matches the 32 bands that
        // were built.
        const ModePreview p = parseModeFile(withHeader(filehead::KindMode, *body), 32);
        QCOMPARE(p.fault, PreviewFault::None);
        QCOMPARE(p.sections.wdrcBlock, s.wdrcBlock);
        QCOMPARE(p.sections.channelCount, 16);
        QCOMPARE(p.sections.nr, s.nr);
        QCOMPARE(p.sections.nli, s.nli);
        QCOMPARE(p.sections.eq, s.eq);
    }

    void modeSectionsMustFit_data()
    {
        QTest::addColumn<int>("wdrc");
        QTest::addColumn<int>("nr");
        QTest::addColumn<int>("nli");
        QTest::addColumn<int>("eq");
        QTest::addColumn<bool>("fits");
        // Each section may grow only up to the next section's offset. The WDRC block can take 511
        // bytes, since a 512th byte would land on the channel count byte; NR and NLI get 64 bytes
        // each; EQ gets 64 bands.
        QTest::newRow("as the panels build them") << 232 << 8 << 3 << 64 << true;
        QTest::newRow("WDRC up to the channel count") << 511 << 8 << 3 << 64 << true;
        QTest::newRow("WDRC over the channel count") << 512 << 8 << 3 << 64 << false;
        QTest::newRow("NR into NLI") << 232 << 65 << 3 << 64 << false;
        QTest::newRow("NLI into EQ") << 232 << 8 << 65 << 64 << false;
        QTest::newRow("65 EQ bands") << 232 << 8 << 3 << 65 << false;
    }
    void modeSectionsMustFit()
    {
        QFETCH(int, wdrc);
        QFETCH(int, nr);
        QFETCH(int, nli);
        QFETCH(int, eq);
        QFETCH(bool, fits);
        const auto body = assembleModeBody(
            {QByteArray(wdrc, '\x11'), 32, QByteArray(nr, '\x22'), QByteArray(nli, '\x33'), QByteArray(eq, '\x44')});
        QCOMPARE(bool(body), fits);
        if (fits) {
            QCOMPARE(body->size(), kModeBodySize);
            QCOMPARE(int(uchar(body->at(kModeChannelCountOffset))), 32);
            // The last EQ byte lands at kModeEqOffset + eq - 1, so EQ is placed at its fixed
            // offset whatever lengths the earlier sections have.
            QCOMPARE(body->at(kModeEqOffset + eq - 1), '\x44');
        }
    }

    // Sixty-four bands is the limit: 65 bands give no body, and with 64 bands everything after the
    // EQ stays zero.
    void modeEqLimit()
    {
        QVERIFY(buildModeBody(sampleMode(32, 64)));
        QVERIFY(!buildModeBody(sampleMode(32, 65)));
        const auto full = buildModeBody(sampleMode(32, 64));
        QCOMPARE(full->mid(kModeEqOffset + 64), QByteArray(kModeBodySize - kModeEqOffset - 64, '\0'));
    }

    void modePreviewRoundTrip_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bands");
        QTest::newRow("8 channels, 16 bands") << 8 << 16;
        QTest::newRow("32 channels, 64 bands") << 32 << 64;
        // Without any EQ the body still round-trips, and the preview returns an empty band list.
        QTest::newRow("4 channels, no EQ") << 4 << 0;
    }
    void modePreviewRoundTrip()
    {
        QFETCH(int, channels);
        QFETCH(int, bands);
        const ModeContent m = sampleMode(channels, bands);
        // The band count asked for equals the number of bands built, so the preview's EQ matches
        // m.eq exactly.
        const ModePreview p = parseModeFile(withHeader(filehead::KindMode, *buildModeBody(m)), bands);
        QCOMPARE(p.fault, PreviewFault::None);
        QVERIFY(!p.tampered);
        // With a non-zero stored count, the shown count equals that count, and the content still
        // carries every row, padding rows included.
        QCOMPARE(p.shownChannels, channels);
        QCOMPARE(p.content.channelCount, channels);
        QCOMPARE(p.content.channels.size(), algo::kMaxWdrcChannels);
        for (int k = 0; k < algo::kMaxWdrcChannels; ++k)
            QVERIFY2(p.content.channels[k] == m.channels[k], qPrintable(QString::number(k)));
        QVERIFY(p.content.times == m.times);
        QCOMPARE(p.content.nr, -12);
        QCOMPARE(p.content.nli.left, -5);
        QCOMPARE(p.content.nli.right, 10);
        QCOMPARE(p.content.eq, m.eq);
    }

    // The body alone, as a device gets it after the download: read back into
    // what it was built from, as far as the EQ bands asked for reach.
    void modeBodyDecode_data()
    {
        QTest::addColumn<int>("bodySize");
        QTest::addColumn<int>("bands");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<int>("bandsRead");
        // decodeModeBody needs the body to reach kModeEqOffset plus the bands it reads, and a
        // request for more than 64 bands is cut to 64. So 100 bands on a full body read 64, a body
        // one byte short of the 64th band fails, and a body ending at the NLI payload fails even
        // when no bands are asked for.
        QTest::newRow("full body, 64 bands") << kModeBodySize << 64 << true << 64;
        QTest::newRow("full body, 16 bands") << kModeBodySize << 16 << true << 16;
        QTest::newRow("more bands than a body holds") << kModeBodySize << 100 << true << 64;
        QTest::newRow("up to the last band") << kModeEqOffset + 64 << 64 << true << 64;
        QTest::newRow("last band missing") << kModeEqOffset + 63 << 64 << false << 0;
        QTest::newRow("no bands, up to the EQ") << kModeEqOffset << 0 << true << 0;
        QTest::newRow("NLI section only") << kModeNliOffset + algo::kNliPayloadSize << 0 << false << 0;
        QTest::newRow("empty") << 0 << 0 << false << 0;
    }
    void modeBodyDecode()
    {
        QFETCH(int, bodySize);
        QFETCH(int, bands);
        QFETCH(bool, whole);
        QFETCH(int, bandsRead);
        const ModeContent m = sampleMode(16, 64);
        QByteArray body = *buildModeBody(m);
        // 0xC4 read as a signed byte is -60, the level that the NLI comparison below expects.
        body[kModeNliOffset] = char(0xC4); // the level slot comes back as stored
        body = body.left(bodySize);

        const std::optional<ModeContent> got = decodeModeBody(body, bands);
        QCOMPARE(got.has_value(), whole);
        if (!whole)
            return;
        QCOMPARE(got->channels.size(), algo::kMaxWdrcChannels);
        for (int k = 0; k < algo::kMaxWdrcChannels; ++k)
            QVERIFY2(got->channels[k] == m.channels[k], qPrintable(QString::number(k)));
        QVERIFY(got->times == m.times);
        QCOMPARE(got->channelCount, 16);
        QCOMPARE(got->nr, m.nr);
        QVERIFY(got->nli == (algo::NliValues{-60, m.nli.left, m.nli.right}));
        // Only the first bandsRead bands come back, so a request for 16 bands reads 16 of the 64
        // stored.
        QCOMPARE(got->eq, m.eq.mid(0, bandsRead));
    }

    void modePreviewFields()
    {
        ModeContent m = sampleMode(8, 4);
        // A stored count of 0 makes the preview show 32 channels while content.channelCount stays
        // 0; a non-zero count such as 16 is shown as it is.
        m.channelCount = 0;
        QByteArray body = *buildModeBody(m);
        // 0xEC read as a signed byte is -20, so EQ values are read as signed bytes.
        body[kModeEqOffset + 1] = char(0xEC);
        body[kModeNliOffset] = char(0xC4); // the level slot, which only a device fills
        const ModePreview p = parseModeFile(withHeader(filehead::KindMode, body), 4);
        QCOMPARE(p.fault, PreviewFault::None);
        QCOMPARE(p.content.channelCount, 0);
        QCOMPARE(p.shownChannels, 32);
        QCOMPARE(p.content.eq.at(1), -20);
        QCOMPARE(p.content.nli.level, -60);
        QCOMPARE(shownChannelCount(16), 16);
    }

    void modePreviewFaults_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("bands");
        QTest::addColumn<PreviewFault>("fault");
        QTest::addColumn<bool>("tampered");

        const QByteArray body = *buildModeBody(sampleMode(8, 64));
        const QByteArray good = withHeader(filehead::KindMode, body);
        QByteArray eqChanged = good;
        // Flipping the low bit of the first EQ byte, at file offset 704, leaves the file parseable
        // but marks it tampered.
        eqChanged[704] = char(eqChanged[704] ^ 1);

        // Unlike a config file, an empty mode file is reported as Empty rather than NoHeader.
        QTest::newRow("empty") << QByteArray() << 16 << PreviewFault::Empty << false;
        QTest::newRow("63 bytes") << good.left(63) << 16 << PreviewFault::NoHeader << false;
        QTest::newRow("no magic") << QByteArray(1088, 'K') << 16 << PreviewFault::NoHeader << false;
        QTest::newRow("configuration file") << withHeader(filehead::KindConfig, body) << 16 << PreviewFault::WrongKind << false;
        // The length needed follows modeMinFileSize. Sixteen bands need 640 + 16 body bytes, so
        // 655 is TooShort and 656 passes; with 0 bands the body must still reach the EQ offset, so
        // a header alone is TooShort.
        QTest::newRow("one EQ band missing")
            << withHeader(filehead::KindMode, body.left(640 + 15)) << 16 << PreviewFault::TooShort << false;
        QTest::newRow("all EQ bands present")
            << withHeader(filehead::KindMode, body.left(640 + 16)) << 16 << PreviewFault::None << false;
        QTest::newRow("64 bands need 768 bytes")
            << withHeader(filehead::KindMode, body.left(640 + 63)) << 64 << PreviewFault::TooShort << false;
        QTest::newRow("no EQ bands, body up to the EQ")
            << withHeader(filehead::KindMode, body.left(640)) << 0 << PreviewFault::None << false;
        QTest::newRow("header only") << good.left(64) << 0 << PreviewFault::TooShort << false;
        QTest::newRow("EQ byte changed") << eqChanged << 16 << PreviewFault::None << true;
    }
    void modePreviewFaults()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, bands);
        QFETCH(PreviewFault, fault);
        QFETCH(bool, tampered);
        const ModePreview p = parseModeFile(file, bands);
        QCOMPARE(p.fault, fault);
        QCOMPARE(p.tampered, tampered);
        // The preview returns exactly as many EQ bands as were asked for.
        if (fault == PreviewFault::None)
            QCOMPARE(p.content.eq.size(), bands);
    }

    void modeMinimum()
    {
        // The minimum size is the 64-byte header, plus the EQ offset of 640, plus one byte per
        // band: 720 for 16 bands, 768 for 64, and 704 for none.
        QCOMPARE(modeMinFileSize(16), 64 + 640 + 16);
        QCOMPARE(modeMinFileSize(64), 768);
        QCOMPARE(modeMinFileSize(0), 704);
    }
};

// The test runner creates no application object.
QTEST_APPLESS_MAIN(TestParamFiles)
#include "tst_paramfiles.moc"
