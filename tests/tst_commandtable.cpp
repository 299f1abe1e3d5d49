// test-links: hacore halink
//
// The lengths in the command table against the layouts the codecs in core/
// build: the link library cannot include them, so the table writes them as
// numbers, and this is where a codec and its row could drift apart. And the
// rules that turn a row into a length for a request or for an answer.

#include "core/access_codec.h"
#include "core/alg_limits.h"
#include "core/calibration.h"
#include "core/config_codec.h"
#include "core/control_codec.h"
#include "core/eq_codec.h"
#include "core/file_header.h"
#include "core/flash_codec.h"
#include "core/nrnli_codec.h"
#include "core/puretone_codec.h"
#include "core/transfer.h"
#include "core/wdrc_codec.h"
#include "link/commands.h"
#include "link/commandtable.h"

#include <QtTest>

using Rule = cmdtable::Length::Rule;
// Registers Rule with Qt's meta-type system so that QTest::addColumn<Rule> and QFETCH can carry it
// through the data tables below.
Q_DECLARE_METATYPE(Rule)

namespace {

// Builds n default-valued channels. The rows that use it compare only the size of what a builder
// returns for that many channels, so the values inside do not matter here.
QVector<algo::WdrcChannel> channels(int n)
{
    return QVector<algo::WdrcChannel>(n);
}

} // namespace

class TestCommandTable : public QObject
{
    Q_OBJECT

private slots:
    // Each row names one command by group and sub, the rules the table should hold for its request
    // and answer, and the byte counts. Where a codec has a builder, the count is taken from that
    // builder, so a codec whose layout changes without its table row fails here.
    void lengthsAreTheCodecs_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("sub");
        QTest::addColumn<Rule>("requestRule");
        QTest::addColumn<int>("request"); // bytes (per channel for PerChannel)
        QTest::addColumn<Rule>("answerRule");
        QTest::addColumn<int>("answer"); // data bytes after the result code (per channel ...)
        using namespace cmd;
        // Pushes the seven values in the order the columns were declared above. A different order
        // would hand QFETCH a value of the wrong type.
        const auto row = [](const char *name, int g, int s, Rule rq, int rqBytes, Rule an, int anBytes) {
            QTest::newRow(name) << g << s << rq << rqBytes << an << anBytes;
        };
        // An answer builder returns the result code followed by the data. The table counts only
        // the data, so one byte comes off: "00 01" gives 1.
        const auto data = [](const QByteArray &answer) { return answer.size() - 1; };
        constexpr int pw = update::access::kPasswordLength;
        // The firmware header answer is the header followed by its time stamp.
        const int header = filehead::kHeaderSize + filehead::kTimeStampSize;

        // The argument given to each builder is arbitrary. Only the length of the bytes it returns
        // is compared.
        row("write volume operation", Config, cfg::WriteVolumeOperation, Rule::Fixed,
            cfg::volumeOperationPayload(true).size(), Rule::None, 0);
        row("read volume operation", Config, cfg::ReadVolumeOperation, Rule::None, 0, Rule::Fixed,
            data(cfg::volumeOperationAnswer(true)));
        row("write volume keys", Config, cfg::WriteVolumeKey, Rule::Fixed, cfg::volumeKeyPayload({}).size(),
            Rule::None, 0);
        row("read volume keys", Config, cfg::ReadVolumeKey, Rule::None, 0, Rule::Fixed,
            data(cfg::volumeKeyAnswer({})));
        row("write knob", Config, cfg::WriteKnob, Rule::Fixed, cfg::knobPayload({}).size(), Rule::None, 0);
        row("read knob", Config, cfg::ReadKnob, Rule::None, 0, Rule::Fixed, data(cfg::knobAnswer({})));
        row("write pickup", Config, cfg::WritePickup, Rule::Fixed, cfg::pickupBlock({}).size(), Rule::None, 0);
        row("read pickup", Config, cfg::ReadPickup, Rule::None, 0, Rule::Fixed, data(cfg::pickupAnswer({})));
        row("write playback", Config, cfg::WritePlayback, Rule::Fixed, cfg::playbackBlock({}).size(), Rule::None,
            0);
        row("read playback", Config, cfg::ReadPlayback, Rule::None, 0, Rule::Fixed,
            data(cfg::playbackAnswer({})));
        // The model block has no builder here, so both directions use the calibration constant
        // directly.
        row("write models", Config, cfg::WriteDeviceModel, Rule::Fixed, calib::kModelBlockSize, Rule::None, 0);
        row("read models", Config, cfg::ReadDeviceModel, Rule::None, 0, Rule::Fixed, calib::kModelBlockSize);
        row("write set count", Config, cfg::WriteParamSetCount, Rule::Fixed, cfg::paramSetCountBlock(2).size(),
            Rule::None, 0);
        row("read set count", Config, cfg::ReadParamSetCount, Rule::None, 0, Rule::Fixed,
            data(cfg::paramSetCountAnswer(2)));
        row("write audio", Config, cfg::WriteAudioCompensation, Rule::Fixed,
            cfg::audioCompensationBlock({}).size(), Rule::None, 0);
        row("read audio", Config, cfg::ReadAudioCompensation, Rule::None, 0, Rule::Fixed,
            data(cfg::audioCompensationAnswer({})));

        // Control rows that have no payload builder use literal counts. The trailing comments say
        // what the bytes hold.
        row("volume up", Control, control::VolumeUp, Rule::Fixed, 1, Rule::None, 0);
        row("read volume", Control, control::ReadVolume, Rule::None, 0, Rule::Fixed, 2); // left, right
        row("read mute", Control, control::ReadMute, Rule::None, 0, Rule::Fixed, 1);     // one bit per ear
        row("read mode", Control, control::ReadListeningMode, Rule::None, 0, Rule::Fixed, 1);
        // The same StageBytes payload length serves as both the write request and the read answer.
        row("set switches", Control, control::SetAlgSwitches, Rule::Fixed, control::StageBytes().payload().size(),
            Rule::None, 0);
        row("read switches", Control, control::ReadAlgSwitches, Rule::None, 0, Rule::Fixed,
            control::StageBytes().payload().size());
        row("pure tone", Control, control::PlayPureTone, Rule::Fixed, control::tone::kPayloadSize, Rule::None, 0);

        row("read channel count", Algorithm, algo::ReadChannelCount, Rule::None, 0, Rule::Fixed, 1);
        // This is a Fixed row, so its length is the whole block built for exactly four channels.
        row("write WDRC all", Algorithm, algo::WriteWdrcAll, Rule::Fixed,
            algo::buildWdrcAllBlock(channels(4), {}).size(), Rule::None, 0);
        row("read WDRC all", Algorithm, algo::ReadWdrcAll, Rule::None, 0, Rule::Fixed,
            algo::buildWdrcAllBlock(channels(4), {}).size());
        // For PerChannel rows the table holds the bytes for one channel, so each builder gets one
        // channel. answerBytes multiplies this by the channel count: CR for 9 channels gives 36 in
        // the answerBytes rows.
        row("write CT", Algorithm, algo::WriteWdrcCt, Rule::PerChannel, algo::buildWdrcCtPayload(channels(1)).size(),
            Rule::None, 0);
        row("read CT", Algorithm, algo::ReadWdrcCt, Rule::None, 0, Rule::PerChannel,
            algo::buildWdrcCtPayload(channels(1)).size());
        row("read CR", Algorithm, algo::ReadWdrcCr, Rule::None, 0, Rule::PerChannel,
            algo::buildWdrcCrPayload(channels(1)).size());
        row("read gain", Algorithm, algo::ReadWdrcGain, Rule::None, 0, Rule::PerChannel,
            algo::buildWdrcGainPayload(channels(1)).size());
        row("read MPO", Algorithm, algo::ReadWdrcMpo, Rule::None, 0, Rule::PerChannel,
            algo::buildWdrcMpoPayload(channels(1)).size());
        row("read times", Algorithm, algo::ReadWdrcTimes, Rule::None, 0, Rule::Fixed,
            algo::buildWdrcTimesPayload({}).size());
        row("write NR", Algorithm, algo::WriteNr, Rule::Fixed, algo::buildNrPayload(-3).size(), Rule::None, 0);
        // The answer carries the amount alone, the write its padded block.
        row("read NR", Algorithm, algo::ReadNr, Rule::None, 0, Rule::Fixed, 1);
        row("write NLI", Algorithm, algo::WriteNli, Rule::Fixed, algo::buildNliPayload(1, 2).size(), Rule::None, 0);
        row("read NLI", Algorithm, algo::ReadNli, Rule::None, 0, Rule::Fixed, algo::buildNliPayload(1, 2).size());
        // UpTo takes kMaxEqBands as a ceiling. In the requestLengths rows, 1 and 64 bands are
        // accepted, while 0 and 65 are refused.
        row("write EQ", Algorithm, algo::WriteEq, Rule::UpTo, algo::kMaxEqBands, Rule::None, 0);
        // The read answer is the EQ payload at its largest band count, which the answerBytes
        // "fixed" row puts at 64.
        row("read EQ", Algorithm, algo::ReadEq, Rule::None, 0, Rule::Fixed,
            algo::buildEqPayload(QVector<int>(algo::kMaxEqBands)).size());

        // One byte more than a password. A password change carries two passwords and that extra
        // byte.
        row("obtain permission", Update, update::ObtainPermission, Rule::Fixed, pw + 1, Rule::None, 0);
        row("change password", Update, update::ChangePassword, Rule::Fixed, 2 * pw + 1, Rule::None, 0);
        row("read firmware header", Update, update::ReadFirmwareHeader, Rule::Fixed, 1, Rule::Fixed, header);
        row("firmware start", Update, update::FirmwareStart, Rule::Fixed, xfer::kStartPayloadSize, Rule::None, 0);
        // For Chunk rows the number is the size of the chunk header. The rest of the request must
        // match what that header declares, as the flash write rows of requestLengths show.
        row("configuration data", Update, update::ConfigFileData, Rule::Chunk, xfer::kChunkHeaderSize, Rule::None, 0);
        row("configuration read-back start", Update, update::ConfigReadBackStart, Rule::Fixed,
            xfer::readBackStartPayload(0).size(), Rule::Fixed,
            data(xfer::readBackStartAnswer(QByteArray(), QByteArray())));
        // Asked means the answer length is read out of the request, so the table holds no count.
        // lengthsAreTheCodecs skips the byte comparison for it.
        row("mode read-back data", Update, update::ModeReadBackData, Rule::Fixed, xfer::kReadBackRequestSize,
            Rule::Asked, 0);
        row("flash erase", Update, update::FlashErase, Rule::Fixed,
            flash::erasePayload(flash::EraseType(0), 0).size(), Rule::None, 0);
        row("flash write", Update, update::FlashWrite, Rule::Chunk, 8, Rule::None, 0);
        // A flash read request has the same layout as a verify request: an address, then a length.
        row("flash read", Update, update::FlashRead, Rule::Fixed, flash::verifyPayload(0, 1).size(), Rule::Asked,
            0);
        row("flash write protection", Update, update::FlashWriteProtect, Rule::Fixed,
            flash::writeProtectPayload(true).size(), Rule::None, 0);
        row("flash verify", Update, update::FlashVerify, Rule::Fixed, flash::verifyPayload(0, 1).size(),
            Rule::Fixed, 4); // the CRC-32
        row("flash copy", Update, update::FlashCopy, Rule::Fixed, flash::copyPayload(0, 1, 2).size(), Rule::None, 0);
    }
    // Byte counts are compared only where the rule carries one. None has no bytes, and Asked gets
    // its length from the request at run time.
    void lengthsAreTheCodecs()
    {
        QFETCH(int, group);
        QFETCH(int, sub);
        QFETCH(Rule, requestRule);
        QFETCH(int, request);
        QFETCH(Rule, answerRule);
        QFETCH(int, answer);
        // find returns null for a pair with no row. QVERIFY ends the row before that pointer is
        // dereferenced.
        const cmdtable::Command *c = cmdtable::find(uchar(group), uchar(sub));
        QVERIFY(c);
        QCOMPARE(c->request.rule, requestRule);
        if (requestRule != Rule::None)
            QCOMPARE(c->request.bytes, request);
        QCOMPARE(c->answer.rule, answerRule);
        if (answerRule != Rule::None && answerRule != Rule::Asked)
            QCOMPARE(c->answer.bytes, answer);
        // Whatever reads data has a layout for its answer, and nothing else.
        QCOMPARE(c->reads, answerRule != Rule::None);
    }

    // Goes over every row of the table, including those no data row names. Answers are never UpTo
    // or Chunk, and requests are never Asked, because each of these rules applies to one direction
    // only.
    void everyReadHasAnAnswerLayout()
    {
        for (const cmdtable::Command &c : cmdtable::all()) {
            QVERIFY2(c.reads == (c.answer.rule != Rule::None), c.name);
            QVERIFY2(c.answer.rule != Rule::UpTo && c.answer.rule != Rule::Chunk, c.name);
            QVERIFY2(c.request.rule != Rule::Asked, c.name);
        }
    }

    // The expected value is the number of data bytes answerBytes predicts for this request and
    // channel count. A Fixed answer ignores the channel count (16 channels still give 64). A write
    // with no answer gives 0. Asked rows give the length carried in the request: 200 and 512.
    void answerBytes_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("sub");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bytes");
        using namespace cmd;
        QTest::newRow("fixed") << int(Algorithm) << int(algo::ReadEq) << QByteArray() << 16 << 64;
        QTest::newRow("CT of 4") << int(Algorithm) << int(algo::ReadWdrcCt) << QByteArray() << 4 << 4;
        QTest::newRow("CR of 32") << int(Algorithm) << int(algo::ReadWdrcCr) << QByteArray() << 32 << 128;
        QTest::newRow("CR of 9") << int(Algorithm) << int(algo::ReadWdrcCr) << QByteArray() << 9 << 36;
        QTest::newRow("write") << int(Control) << int(control::SetMute) << QByteArray(1, '\1') << 16 << 0;
        QTest::newRow("chunk asked") << int(Update) << int(update::ConfigReadBackData)
                                     << xfer::readBackRequestPayload(3, 200) << 16 << 200;
        QTest::newRow("flash read asked") << int(Update) << int(update::FlashRead) << flash::verifyPayload(0x100, 512)
                                          << 16 << 512;
        // More than any answer can hold: an answer is then always short.
        QTest::newRow("flash read of 4 GiB") << int(Update) << int(update::FlashRead)
                                             << flash::verifyPayload(0, 0xFFFFFFFF) << 16 << 0xFFFF;
        // Seven bytes are too few to hold the asked length, and answerBytes reports that as -1.
        QTest::newRow("request without its length") << int(Update) << int(update::ModeReadBackData)
                                                    << QByteArray(7, '\0') << 16 << -1;
    }
    // Looks the command up, then compares the prediction for the given request and channel count.
    void answerBytes()
    {
        QFETCH(int, group);
        QFETCH(int, sub);
        QFETCH(QByteArray, request);
        QFETCH(int, channels);
        QFETCH(int, bytes);
        const cmdtable::Command *c = cmdtable::find(uchar(group), uchar(sub));
        QVERIFY(c);
        QCOMPARE(cmdtable::answerBytes(*c, request, channels), bytes);
    }

    // taken says whether requestLengthOk accepts the payload. A read with no request rule takes
    // only an empty payload. A PerChannel write needs exactly its per-channel bytes times the
    // channel count: 8 bytes fit 8 CT channels but not 16, and 16 bytes fit 4 CR channels.
    void requestLengths_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("sub");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("taken");
        using namespace cmd;
        // A chunk body long enough to test that the whole chunk is taken and one byte less is not.
        const QByteArray body(700, 'b');
        QTest::newRow("read, empty") << int(Algorithm) << int(algo::ReadEq) << QByteArray() << 16 << true;
        QTest::newRow("read, one byte") << int(Algorithm) << int(algo::ReadEq) << QByteArray(1, '\0') << 16 << false;
        QTest::newRow("CT for 8 of 8") << int(Algorithm) << int(algo::WriteWdrcCt) << QByteArray(8, 60) << 8 << true;
        QTest::newRow("CT for 8 of 16") << int(Algorithm) << int(algo::WriteWdrcCt) << QByteArray(8, 60) << 16
                                        << false;
        QTest::newRow("CR for 4") << int(Algorithm) << int(algo::WriteWdrcCr) << QByteArray(16, 0) << 4 << true;
        QTest::newRow("EQ, one band") << int(Algorithm) << int(algo::WriteEq) << QByteArray(1, 0) << 16 << true;
        QTest::newRow("EQ, 64 bands") << int(Algorithm) << int(algo::WriteEq) << QByteArray(64, 0) << 16 << true;
        QTest::newRow("EQ, 65 bands") << int(Algorithm) << int(algo::WriteEq) << QByteArray(65, 0) << 16 << false;
        QTest::newRow("EQ, none") << int(Algorithm) << int(algo::WriteEq) << QByteArray() << 16 << false;
        QTest::newRow("whole chunk") << int(Update) << int(update::ModeFileData) << xfer::dataPayload(body, 1) << 16
                                     << true;
        QTest::newRow("chunk a byte short") << int(Update) << int(update::ModeFileData)
                                            << xfer::dataPayload(body, 1).chopped(1) << 16 << false;
        // A chunk header alone, with no body, is still a whole request.
        QTest::newRow("chunk header only") << int(Update) << int(update::FirmwareData) << QByteArray(8, '\0') << 16
                                           << true;
        // The header here asks for four bytes. Three bytes after it are refused, and four are
        // taken.
        QTest::newRow("flash write cut") << int(Update) << int(update::FlashWrite)
                                         << flash::verifyPayload(0, 4) + "abc" << 16 << false;
        QTest::newRow("flash write whole") << int(Update) << int(update::FlashWrite)
                                           << flash::verifyPayload(0, 4) + "abcd" << 16 << true;
        // A password request of nine bytes.
        QTest::newRow("password") << int(Update) << int(update::ObtainPermission) << QByteArray(9, 'p') << 16 << true;
    }
    // Looks the command up, then checks whether requestLengthOk accepts this payload for the given
    // channel count.
    void requestLengths()
    {
        QFETCH(int, group);
        QFETCH(int, sub);
        QFETCH(QByteArray, payload);
        QFETCH(int, channels);
        QFETCH(bool, taken);
        const cmdtable::Command *c = cmdtable::find(uchar(group), uchar(sub));
        QVERIFY(c);
        QCOMPARE(cmdtable::requestLengthOk(*c, payload, channels), taken);
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestCommandTable)
#include "tst_commandtable.moc"
