// test-links: hacore halink
#include "core/transfer.h"

#include "core/file_header.h"
#include "link/commands.h"

#include <QtTest>

using namespace xfer;

// Registering the enums lets them serve as QTest data columns and QFETCH types.
Q_DECLARE_METATYPE(xfer::ChannelCheck)
Q_DECLARE_METATYPE(xfer::ReadBackVerdict)

namespace {

// A deterministic body where byte i is (i * 31 + 7) modulo 256. For example byte 8 is 255 and byte
// 599 is 0x90, so a chunk placed at the wrong offset shows up.
QByteArray sampleBody(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(i * 31 + 7);
    return b;
}

// Spaces are removed before decoding, so "05 00" gives two bytes.
QByteArray hex(const char *s)
{
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

// Puts the result byte, 0 by default, in front of the payload, giving the answer shape
// decodeReadBackStart reads.
QVector<uchar> answerOf(const QByteArray &payload, uchar result = 0)
{
    QVector<uchar> a{result};
    for (char c : payload)
        a << uchar(c);
    return a;
}

// Reads four bytes little-endian from offset; for example bytes 00 02 00 00 give 0x200 = 512.
quint32 le32(const QByteArray &b, int offset)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uchar(b.at(offset + i));
    return v;
}

} // namespace

class TestTransfer : public QObject
{
    Q_OBJECT

private slots:
    // The start payload is 128 bytes: the index byte, the 64-byte header at 1..64, a 14-digit time
    // stamp at 65..78, and 49 zero bytes (1 + 64 + 14 + 49 = 128).
    void startPayload()
    {
        const QByteArray header = filehead::build(filehead::KindConfig, "ABC1234", "1.02.03", sampleBody(512));
        const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
        const QByteArray p = downloadStartPayload(2, header, when);
        QCOMPARE(p.size(), 128);
        QCOMPARE(int(p.at(0)), 2);
        QCOMPARE(p.mid(1, 64), header);
        // The header opens with a six-byte magic.
        QCOMPARE(p.mid(1, 6), QByteArray("KORVEX"));
        // The code sits at header offset 8 and the version at 16, each in an 8-byte zero-padded
        // field.
        QCOMPARE(p.mid(9, 8), QByteArray("ABC1234") + '\0');
        QCOMPARE(p.mid(17, 8), QByteArray("1.02.03") + '\0');
        // Header bytes 24..27 hold the body length little-endian: 512 is 00 02 00 00.
        QCOMPARE(p.mid(25, 4).toHex(' '), QByteArray("00 02 00 00"));
        QCOMPARE(p.mid(65, 14), QByteArray("20240305070809"));
        QCOMPARE(p.mid(79), QByteArray(49, '\0'));
        // Hours run 0-23, not 1-12.
        QCOMPARE(downloadStartPayload(0, header, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58))).mid(65, 14),
                 QByteArray("20241231235958"));
    }

    void startPayloadKeepsTheTimeStampInPlace_data()
    {
        QTest::addColumn<int>("headerSize");
        QTest::newRow("short header") << 10;
        QTest::newRow("long header") << 80;
        QTest::newRow("no header") << 0;
    }
    void startPayloadKeepsTheTimeStampInPlace()
    {
        QFETCH(int, headerSize);
        const QByteArray header(headerSize, 'H');
        const QByteArray p = downloadStartPayload(1, header, QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(p.size(), 128);
        // The header is cut or padded to 64 bytes. An 80-byte header keeps 64 bytes; a 10-byte one
        // keeps 10 bytes followed by 54 zeros. Either way the stamp stays at 65.
        const int kept = qMin(headerSize, 64);
        QCOMPARE(p.mid(1, kept), QByteArray(kept, 'H'));
        QCOMPARE(p.mid(1 + kept, 64 - kept), QByteArray(64 - kept, '\0'));
        QCOMPARE(p.mid(65, 14), QByteArray("20230102030405"));
    }

    // The start record as a device takes it: index, header and time stamp as
    // sent, whatever they hold; a record cut short is refused.
    void deviceReadsTheStartRecord_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("stamp");
        const QDateTime when(QDate(2025, 6, 7), QTime(8, 9, 10));
        const QByteArray config = filehead::build(filehead::KindConfig, "ABC1234", "1.02.03", sampleBody(512));
        const QByteArray mode = filehead::build(filehead::KindMode, "MOD0004", "2.00.00", sampleBody(1024));
        // The index byte is sent as given: 0 for the configuration file, 3 for mode 4.
        QTest::newRow("configuration file") << downloadStartPayload(0, config, when) << true << 0 << config
                                            << QByteArray("20250607080910");
        QTest::newRow("mode 4") << downloadStartPayload(3, mode, when) << true << 3 << mode
                                << QByteArray("20250607080910");
        // Judging the header and the index is the device's business.
        QByteArray odd(128, 'x');
        odd[0] = char(0xFF);
        // Index 0xFF and a header of 'x' bytes are accepted, because the decoder only slices the
        // fields.
        QTest::newRow("anything at all") << odd << true << 0xFF << QByteArray(64, 'x') << QByteArray(14, 'x');
        // One byte short of 128 is refused.
        QTest::newRow("127 bytes") << downloadStartPayload(0, config, when).left(127) << false << 0 << QByteArray()
                                   << QByteArray();
        // 79 bytes is 1 + 64 + 14; the missing zero tail still makes the record too short.
        QTest::newRow("header and stamp, no zero tail")
            << downloadStartPayload(0, config, when).left(79) << false << 0 << QByteArray() << QByteArray();
    }
    void deviceReadsTheStartRecord()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, ok);
        QFETCH(int, index);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, stamp);
        const std::optional<DownloadStart> s = decodeDownloadStartPayload(payload);
        QCOMPARE(s.has_value(), ok);
        if (!ok)
            return;
        QCOMPARE(int(s->index), index);
        QCOMPARE(s->header, header);
        QCOMPARE(s->timeStamp, stamp);
    }

    // A device's answer to a read-back start, read by the console's reader.
    void readBackStartAnswers_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("stamp");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<quint32>("total");
        const QByteArray stored = filehead::build(filehead::KindMode, "ABC1234", "1.02.03", sampleBody(1000));
        QTest::newRow("stored file") << stored << QByteArray("20250607080910")
                                     << hex("00") + stored + "20250607080910" << true << 1000u;
        // A stamp shorter than 14 bytes still leaves the answer its full length.
        QTest::newRow("short stamp") << stored << QByteArray("2025")
                                     << hex("00") + stored + "2025" + QByteArray(10, '\0') << true << 1000u;
        QTest::newRow("overlong header and stamp") << stored + "tail" << QByteArray("20250607080910xx")
                                                   << hex("00") + stored + "20250607080910" << true << 1000u;
        // With nothing stored, the answer is 79 zero bytes (result, header, stamp); with no magic
        // it decodes as a failure with total 0.
        QTest::newRow("nothing stored") << QByteArray() << QByteArray() << QByteArray(79, '\0') << false << 0u;
    }
    void readBackStartAnswers()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, stamp);
        QFETCH(QByteArray, answer);
        QFETCH(bool, ok);
        QFETCH(quint32, total);
        const QByteArray a = readBackStartAnswer(header, stamp);
        QCOMPARE(a.toHex(' '), answer.toHex(' '));
        // Drops the result byte the answer was built with and lets answerOf add a fresh 0, so the
        // decoder sees a device answer.
        const ReadBackStart r = decodeReadBackStart(answerOf(a.mid(1)), filehead::KindMode);
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.total, total);
        // The stamp comes back from bytes 65..78 of the answer.
        if (ok)
            QCOMPARE(r.timeStamp, answer.mid(65));
    }

    // Bodies split into 512-byte chunks with a shorter last chunk; 10000 is 19 full chunks plus
    // 272 bytes.
    void chunking_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QVector<int>>("lengths");
        QTest::newRow("empty") << 0 << QVector<int>{};
        QTest::newRow("1") << 1 << QVector<int>{1};
        QTest::newRow("511") << 511 << QVector<int>{511};
        QTest::newRow("512") << 512 << QVector<int>{512};
        QTest::newRow("513") << 513 << QVector<int>{512, 1};
        QTest::newRow("1000") << 1000 << QVector<int>{512, 488};
        QTest::newRow("1024 (mode body)") << 1024 << QVector<int>{512, 512};
        QVector<int> firmware(19, 512);
        firmware << 272;
        QTest::newRow("10000 (firmware)") << 10000 << firmware;
    }
    void chunking()
    {
        QFETCH(int, size);
        QFETCH(QVector<int>, lengths);
        QCOMPARE(chunkCount(size), lengths.size());
        for (int k = 0; k < lengths.size(); ++k)
            QCOMPARE(chunkLength(size, k), lengths[k]);
        // Chunk indices past the end, or negative, have length 0.
        QCOMPARE(chunkLength(size, lengths.size()), 0);
        QCOMPARE(chunkLength(size, -1), 0);

        const QByteArray body = sampleBody(size);
        const QVector<QByteArray> data = dataPayloads(body);
        QCOMPARE(data.size(), lengths.size());
        QByteArray joined;
        for (int k = 0; k < data.size(); ++k) {
            const QByteArray &p = data[k];
            // Each data payload is an 8-byte header (le32 index, le32 length) followed by the
            // chunk's bytes.
            QCOMPARE(p.size(), 8 + lengths[k]);
            QCOMPARE(le32(p, 0), quint32(k));
            QCOMPARE(le32(p, 4), quint32(lengths[k]));
            QCOMPARE(p, dataPayload(body, k));
            joined += p.mid(8);
        }
        QCOMPARE(joined, body);
        // Asking for the chunk past the end gives an empty payload.
        QVERIFY(dataPayload(body, lengths.size()).isEmpty());

        // Read-back requests: the same chunks, without data.
        const QVector<QByteArray> requests = readBackRequests(quint32(size));
        QCOMPARE(requests.size(), lengths.size());
        for (int k = 0; k < requests.size(); ++k)
            QCOMPARE(requests[k], data[k].left(8));

        // The receiving side puts every chunk back where it came from.
        QByteArray rebuilt(size, '\0');
        for (int k = 0; k < data.size(); ++k) {
            const std::optional<Chunk> c = decodeDataPayload(data[k]);
            QVERIFY(c);
            QCOMPARE(c->index, quint32(k));
            QCOMPARE(c->length, quint32(lengths[k]));
            // chunkOffset(index) is index * 512, which puts each chunk back at its source
            // position.
            rebuilt.replace(int(chunkOffset(c->index)), c->data.size(), c->data);
            const std::optional<ChunkRequest> r = decodeReadBackRequestPayload(requests[k]);
            QVERIFY(r);
            QCOMPARE(r->index, c->index);
            QCOMPARE(r->length, c->length);
        }
        QCOMPARE(rebuilt, body);
    }

    // Data frames as a device takes them: the data must be exactly as long as
    // the chunk header says; which chunk is due is the device's to judge.
    void deviceReadsDataFrames_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<quint32>("index");
        QTest::addColumn<int>("dataSize");
        const QByteArray body = sampleBody(513);
        QTest::newRow("first chunk of 513 bytes") << dataPayload(body, 0) << true << 0u << 512;
        QTest::newRow("last chunk, one byte") << dataPayload(body, 1) << true << 1u << 1;
        // A bare header with length 0 is valid and keeps its index of 5.
        QTest::newRow("header only, length 0") << hex("05 00 00 00 00 00 00 00") << true << 5u << 0;
        // The length field must match the bytes that follow exactly, in both directions.
        QTest::newRow("length says 512, 511 follow")
            << hex("00 00 00 00 00 02 00 00") + body.left(511) << false << 0u << 0;
        QTest::newRow("length says 1, 2 follow") << hex("00 00 00 00 01 00 00 00 aa bb") << false << 0u << 0;
        // A length of 0xFFFFFFFF with no data is refused rather than trusted.
        QTest::newRow("length field of 4 GiB") << hex("00 00 00 00 ff ff ff ff") << false << 0u << 0;
        QTest::newRow("7 bytes") << hex("00 00 00 00 00 00 00") << false << 0u << 0;
        QTest::newRow("empty") << QByteArray() << false << 0u << 0;
    }
    void deviceReadsDataFrames()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, ok);
        QFETCH(quint32, index);
        QFETCH(int, dataSize);
        const std::optional<Chunk> c = decodeDataPayload(payload);
        QCOMPARE(c.has_value(), ok);
        if (!ok)
            return;
        QCOMPARE(c->index, index);
        QCOMPARE(c->length, quint32(dataSize));
        QCOMPARE(c->data, payload.mid(8));
    }

    void deviceReadsReadBackRequests_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<quint32>("index");
        QTest::addColumn<quint32>("length");
        QTest::addColumn<qint64>("offset");
        QTest::newRow("little-endian fields") << hex("04 03 02 01 00 02 00 00") << true << 0x01020304u << 512u
                                              << qint64(0x01020304) * 512;
        // Chunk 1 starts at byte 512.
        QTest::newRow("second chunk, 488 bytes") << readBackRequestPayload(1, 488) << true << 1u << 488u << qint64(512);
        // The offset of a huge index does not wrap at 32 bits.
        QTest::newRow("index 2^23") << readBackRequestPayload(0x00800000, 512) << true << 0x00800000u << 512u
                                    << qint64(0x100000000);
        QTest::newRow("largest index") << readBackRequestPayload(0xFFFFFFFF, 1) << true << 0xFFFFFFFFu << 1u
                                       << qint64(0xFFFFFFFF) * 512;
        QTest::newRow("7 bytes") << hex("00 00 00 00 00 02 00") << false << 0u << 0u << qint64(0);
    }
    void deviceReadsReadBackRequests()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, ok);
        QFETCH(quint32, index);
        QFETCH(quint32, length);
        QFETCH(qint64, offset);
        const std::optional<ChunkRequest> r = decodeReadBackRequestPayload(payload);
        QCOMPARE(r.has_value(), ok);
        if (!ok)
            return;
        QCOMPARE(r->index, index);
        QCOMPARE(r->length, length);
        QCOMPARE(chunkOffset(r->index), offset);
    }

    void exactBytes()
    {
        const QVector<QByteArray> r = readBackRequests(1000);
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].toHex(' '), QByteArray("00 00 00 00 00 02 00 00"));
        // 488 is 0x1E8, so the length field reads e8 01 00 00.
        QCOMPARE(r[1].toHex(' '), QByteArray("01 00 00 00 e8 01 00 00"));
        // The second chunk of a 513-byte body has index 1, length 1, and carries body byte 512.
        QCOMPARE(dataPayload(sampleBody(513), 1).toHex(' '), QByteArray("01 00 00 00 01 00 00 00 ") + QByteArray(1, sampleBody(513).at(512)).toHex());
        // A read-back start is just the index byte.
        QCOMPARE(readBackStartPayload(3), hex("03"));
        QCOMPARE(readBackRequestPayload(0x01020304, 0x200).toHex(' '), QByteArray("04 03 02 01 00 02 00 00"));
    }

    void routes()
    {
        // The configuration file uses index 0, commands 0x14/0x15 to download and 0x16/0x17 to
        // read back.
        const Route c = configRoute();
        QCOMPARE(int(c.index), 0);
        QCOMPARE(int(c.start), 0x14);
        QCOMPARE(int(c.data), 0x15);
        QVERIFY(c.readBack);
        QCOMPARE(int(c.readStart), 0x16);
        QCOMPARE(int(c.readData), 0x17);

        // Modes 1 to 4 share one command set and map to indices 0 to 3; modes 0 and 5 have no
        // route.
        for (int n = 1; n <= 4; ++n) {
            const auto m = modeRoute(n);
            QVERIFY(m);
            QCOMPARE(int(m->index), n - 1);
            QCOMPARE(int(m->start), 0x18);
            QCOMPARE(int(m->data), 0x19);
            QVERIFY(m->readBack);
            QCOMPARE(int(m->readStart), 0x1A);
            QCOMPARE(int(m->readData), 0x1B);
        }
        QVERIFY(!modeRoute(0));
        QVERIFY(!modeRoute(5));

        // Firmware has a download route but no read-back.
        const Route f = firmwareRoute();
        QCOMPARE(int(f.start), 0x12);
        QCOMPARE(int(f.data), 0x13);
        QVERIFY(!f.readBack);
    }

    void readBackStart()
    {
        // The device holds a mode file whose header says "configuration".
        const QByteArray body = sampleBody(1000);
        const QByteArray stored = filehead::build(filehead::KindConfig, "ABC1234", "1.02.03", body);
        // Decoding for KindMode rewrites header byte 6, just past the magic, to 1, while the rest
        // of the stored header is kept as it was.
        const ReadBackStart r = decodeReadBackStart(answerOf(stored + "20240305070809"), filehead::KindMode);
        QVERIFY(r.ok);
        QCOMPARE(r.total, 1000u);
        QCOMPARE(r.timeStamp, QByteArray("20240305070809"));
        QCOMPARE(r.header.size(), 64);
        QCOMPARE(int(r.header.at(6)), 1);
        QByteArray expected = stored;
        expected[6] = 1;
        QCOMPARE(r.header, expected);

        // The file a read-back writes: that header, then the chunks in order.
        QByteArray file = r.header;
        // Each request's le32 index * 512 and le32 length pick the bytes that the device would
        // return for that chunk.
        for (const QByteArray &req : readBackRequests(r.total))
            file += body.mid(int(le32(req, 0)) * 512, int(le32(req, 4)));
        QCOMPARE(file.size(), 64 + 1000);
        QByteArray h, b;
        // filehead::check accepts the rebuilt header and chunks as a mode file and hands back the
        // original body.
        QCOMPARE(filehead::check(file, filehead::KindMode, &h, &b), filehead::Check::Ok);
        QCOMPARE(b, body);
    }

    void readBackStartRefusals_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<quint32>("total");
        const QByteArray h = filehead::build(filehead::KindConfig, "C", "V", sampleBody(512));
        QByteArray noMagic = h;
        // Changing byte 5, inside the six-byte magic, makes the answer unrecognised.
        noMagic[5] = 'Y';
        QByteArray huge = h;
        // Length bytes 10 00 00 01: the top byte is ignored, leaving 0x10 = 16.
        huge.replace(24, 4, hex("10 00 00 01")); // only the low 24 bits count
        QTest::newRow("header and time") << h + "20240305070809" << true << 512u;
        // The time stamp is optional; a bare 64-byte header is accepted.
        QTest::newRow("header without time") << h << true << 512u;
        QTest::newRow("no magic") << noMagic + "20240305070809" << false << 0u;
        QTest::newRow("header one byte short") << h.left(63) << false << 0u;
        QTest::newRow("magic only") << h.left(6) << false << 0u;
        // answerOf of an empty payload is the result byte alone.
        QTest::newRow("result code only") << QByteArray() << false << 0u;
        QTest::newRow("length field's top byte") << huge << true << 0x10u;
    }
    void readBackStartRefusals()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, ok);
        QFETCH(quint32, total);
        const ReadBackStart r = decodeReadBackStart(answerOf(payload), filehead::KindConfig);
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.total, total);
        if (!ok)
            QVERIFY(readBackRequests(r.total).isEmpty());
        QCOMPARE(noHeaderMessage(), QStringLiteral("未找到文件头标识"));
    }

    // Answers as they come back, chunk after chunk, and what the file then is.
    void readBackBody_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("answered"); // lengths of the chunk answers
        QTest::addColumn<bool>("broken");
        QTest::addColumn<ReadBackVerdict>("verdict");
        // Each row gives the total and the lengths of the chunk answers as they arrive.
        QTest::newRow("1000 as 512 + 488") << 1000 << QList<int>{512, 488} << false << ReadBackVerdict::Complete;
        QTest::newRow("513 as 512 + 1") << 513 << QList<int>{512, 1} << false << ReadBackVerdict::Complete;
        QTest::newRow("512 in one") << 512 << QList<int>{512} << false << ReadBackVerdict::Complete;
        // Stopping early is not broken, only unfinished and incomplete.
        QTest::newRow("cut off after the first") << 1000 << QList<int>{512} << false << ReadBackVerdict::Incomplete;
        // A 400-byte answer where 488 were due breaks the body.
        QTest::newRow("a short answer") << 1000 << QList<int>{512, 400} << true << ReadBackVerdict::Incomplete;
        QTest::newRow("an answer too long") << 1000 << QList<int>{600} << true << ReadBackVerdict::Incomplete;
        QTest::newRow("an empty answer") << 513 << QList<int>{512, 0} << true << ReadBackVerdict::Incomplete;
        // An answer after the total has been reached also breaks it.
        QTest::newRow("more answers than asked") << 512 << QList<int>{512, 1} << true << ReadBackVerdict::Incomplete;
    }
    void readBackBody()
    {
        QFETCH(int, total);
        QFETCH(QList<int>, answered);
        QFETCH(bool, broken);
        QFETCH(ReadBackVerdict, verdict);
        const QByteArray stored = sampleBody(total);
        const QByteArray header = filehead::build(filehead::KindMode, "ABC1234", "1.02.03", stored);
        // The body is told the total from the start answer, and expects as many chunks as
        // readBackRequests would ask for.
        ReadBackBody body{quint32(total)};
        QCOMPARE(body.expectedChunks(), readBackRequests(quint32(total)).size());
        int offset = 0;
        for (int len : answered) {
            // sampleBody's bytes depend only on their position, so slicing a longer sample gives
            // the same bytes as the stored body at that offset.
            body.add(sampleBody(offset + len).mid(offset, len));
            offset += len;
        }
        QCOMPARE(body.broken(), broken);
        // A body is finished once it is broken or has at least total bytes.
        QCOMPARE(body.finished(), broken || offset >= total);
        // A broken body never turns whole again.
        QCOMPARE(body.verdict(header), verdict);
        if (verdict == ReadBackVerdict::Complete)
            QCOMPARE(body.bytes(), stored);
    }

    void readBackVerdicts_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ReadBackVerdict>("verdict");
        const QByteArray body = sampleBody(1000);
        const QByteArray header = filehead::build(filehead::KindConfig, "ABC1234", "1.02.03", body);
        QByteArray changed = body;
        // Flipping bit 0x40 of the last byte keeps the length but must change the CRC.
        changed[999] = char(changed[999] ^ 0x40);
        QTest::newRow("whole") << header << body << ReadBackVerdict::Complete;
        QTest::newRow("one byte changed") << header << changed << ReadBackVerdict::CrcMismatch;
        // A missing byte reports Incomplete, not CrcMismatch.
        QTest::newRow("one byte missing") << header << body.left(999) << ReadBackVerdict::Incomplete;
        const QByteArray emptyHeader = filehead::build(filehead::KindConfig, "ABC1234", "1.02.03", {});
        // An empty body under a header built from an empty body matches.
        QTest::newRow("empty body, CRC of nothing") << emptyHeader << QByteArray() << ReadBackVerdict::Complete;
    }
    void readBackVerdicts()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, body);
        QFETCH(ReadBackVerdict, verdict);
        // The expected length is read from the header itself.
        QCOMPARE(readBackVerdict(header, filehead::bodyLength(header), body), verdict);
    }

    void readBackTexts()
    {
        QCOMPARE(readBackIncompleteMessage("模式2"), QStringLiteral("模式2文件回读不完整，未写入文件"));
        QCOMPARE(readBackCrcMessage("配置"), QStringLiteral("配置文件回读数据与文件头校验不符，未写入文件"));
        QVERIFY(!transferBusyMessage().isEmpty());
    }

    // Where a read-back first differs from the download it checks.
    void verifyMismatch_data()
    {
        QTest::addColumn<QByteArray>("readBack");
        QTest::addColumn<QString>("message");
        const QByteArray body = sampleBody(600);
        const QByteArray sent = filehead::build(filehead::KindMode, "ABC1234", "1.02.03", body) + body;
        QByteArray code = sent;
        // Offset 8 is the first byte of the code field: 'A' (0x41) is replaced by 'X' (0x58),
        // which the expected message quotes.
        code[8] = 'X';
        QByteArray lastByte = sent;
        // Body byte 599 was 0x90 (599 * 31 + 7 = 18576, and 18576 mod 256 = 144).
        lastByte[64 + 599] = char(0x0F);
        // An empty message means the read-back matches.
        QTest::newRow("same") << sent << QString();
        QTest::newRow("header code") << code
                                     << QStringLiteral("模式2文件回读校验不符：文件头偏移8处不同（下载0x41，回读0x58）");
        QTest::newRow("last body byte") << lastByte
                                        << QStringLiteral("模式2文件回读校验不符：数据偏移599处不同（下载0x90，回读0x0F）");
        // When the lengths differ, the message reports the two lengths instead of an offset.
        QTest::newRow("body cut short") << sent.left(64 + 512)
                                        << QStringLiteral("模式2文件回读校验不符：数据长度不同（下载600字节，回读512字节）");
        QTest::newRow("body longer") << sent + QByteArray(3, '\0')
                                     << QStringLiteral("模式2文件回读校验不符：数据长度不同（下载600字节，回读603字节）");
        QTest::newRow("nothing") << QByteArray()
                                 << QStringLiteral("模式2文件回读校验不符：数据长度不同（下载600字节，回读0字节）");
    }
    void verifyMismatch()
    {
        QFETCH(QByteArray, readBack);
        QFETCH(QString, message);
        const QByteArray body = sampleBody(600);
        const QByteArray sent = filehead::build(filehead::KindMode, "ABC1234", "1.02.03", body) + body;
        QCOMPARE(xfer::verifyMismatch(QStringLiteral("模式2"), sent, readBack), message);
        QCOMPARE(verifyMatchMessage("配置"), QStringLiteral("配置文件回读校验一致"));
    }

    void channelCheck_data()
    {
        QTest::addColumn<int>("bodySize");
        QTest::addColumn<int>("stated");
        QTest::addColumn<int>("device");
        QTest::addColumn<ChannelCheck>("result");
        // Byte 511 of a mode body states its channel count, with 0 meaning not stated; a device
        // count of 0 means unknown.
        QTest::newRow("same count") << 1024 << 16 << 16 << ChannelCheck::Go;
        QTest::newRow("file 16, device 32") << 1024 << 16 << 32 << ChannelCheck::Mismatch;
        QTest::newRow("file 8, device unknown") << 1024 << 8 << 0 << ChannelCheck::Mismatch;
        QTest::newRow("not stated, device 32") << 1024 << 0 << 32 << ChannelCheck::AskUpdate;
        QTest::newRow("not stated, device unknown") << 1024 << 0 << 0 << ChannelCheck::Go;
        QTest::newRow("not stated, device 16") << 1024 << 0 << 16 << ChannelCheck::Mismatch;
        // Bodies shorter than 512 bytes cannot state a count and are judged like "not stated".
        QTest::newRow("body too short to say, device 32") << 511 << 0 << 32 << ChannelCheck::AskUpdate;
        QTest::newRow("body too short to say, device 16") << 300 << 0 << 16 << ChannelCheck::Mismatch;
        QTest::newRow("body too short to say, device unknown") << 0 << 0 << 0 << ChannelCheck::Go;
    }
    void channelCheck()
    {
        QFETCH(int, bodySize);
        QFETCH(int, stated);
        QFETCH(int, device);
        QFETCH(ChannelCheck, result);
        // Filled with 0x05 so no other byte reads as zero. Byte 511 is set only when the body
        // reaches it.
        QByteArray body(bodySize, '\x05');
        if (bodySize > 511)
            body[511] = char(stated);
        QCOMPARE(modeChannelCheck(body, device), result);
    }

    void markFor32()
    {
        QByteArray body = sampleBody(1024);
        // Byte 511 is cleared first, so the body starts out not stating a count.
        body[511] = 0;
        const QByteArray header = filehead::build(filehead::KindMode, "ABC1234", "1.02.03", body);
        QByteArray h = header, b = body;
        markModeFor32Channels(h, b);
        QCOMPARE(b.size(), 1024);
        QCOMPARE(int(b.at(511)), 32);
        // Only byte 511 of the body and the CRC bytes of the header changed.
        for (int i = 0; i < 1024; ++i) {
            if (i != 511)
                QCOMPARE(b.at(i), body.at(i));
        }
        for (int i = 0; i < 64; ++i) {
            // Header bytes 28 and 29 are the CRC, which must change to match the marked body.
            if (i != 28 && i != 29)
                QCOMPARE(h.at(i), header.at(i));
        }
        QVERIFY(h.mid(28, 2) != header.mid(28, 2));
        // After marking, the header and body still pass the check together.
        QCOMPARE(filehead::check(h + b, filehead::KindMode), filehead::Check::Ok);
        QCOMPARE(modeChannelCheck(b, 32), ChannelCheck::Go);
    }

    // A 300-byte body is padded with zeros to 512, so that byte 511 exists to carry the mark.
    void markFor32ExtendsAShortBody()
    {
        const QByteArray body = sampleBody(300);
        QByteArray h = filehead::build(filehead::KindMode, "ABC1234", "1.02.03", body);
        QByteArray b = body;
        markModeFor32Channels(h, b);
        QCOMPARE(b.size(), 512);
        QCOMPARE(b.left(300), body);
        QCOMPARE(b.mid(300, 211), QByteArray(211, '\0'));
        QCOMPARE(int(b.at(511)), 32);
        // The header tells the new length, so that the start frame and the
        // chunks that follow it agree.
        QCOMPARE(filehead::bodyLength(h), 512u);
        QCOMPARE(filehead::check(h + b, filehead::KindMode), filehead::Check::Ok);
    }

    void channelTexts()
    {
        QCOMPARE(channelMismatchMessage("模式1"), QStringLiteral("模式1文件通道数量不匹配，请重新选择"));
        QCOMPARE(channelUpdateQuestion("模式2"), QStringLiteral("模式2文件通道数量不匹配，是否更新文件"));
        QCOMPARE(channelUpdateRefused("模式4"), QStringLiteral("模式4文件通道数量不匹配，已停止导入"));
    }
};

// Nothing here needs an application object.
QTEST_APPLESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
