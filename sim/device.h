#pragma once

#include "core/wdrc_codec.h"
#include "link/frame.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

// One virtual hearing aid: its whole state and the answers to every command
// the console speaks. No I/O happens here; bytes go in through feed() and
// answer frames come out, so tests can drive the device directly and the
// simulator program only moves bytes between a pseudo-terminal and this class.
class VirtualHearingAid
{
public:
    struct Options {
        int channels = 16;               // WDRC channel count: 4, 8, 9, 12, 16, 24 or 32
        bool oldFirmware = false;        // no audio compensation commands (answers 0x05)
        QString firmwareVersion = QStringLiteral("1.02.03");
        QString firmwareCode = QStringLiteral("HA10001");
        quint32 noiseSeed = 20240315;    // makes the "measured" noise level reproducible
    };

    static constexpr int kFlashSize = 16 * 1024 * 1024;
    static constexpr int kFlashBlockSize = 64 * 1024;
    static constexpr int kFlashSectorSize = 4 * 1024;
    static constexpr int kMaxTransferChunk = 512;
    static constexpr int kParameterSets = 4;
    static constexpr int kEqBands = 64;
    static constexpr int kModeBodySize = 1024;
    static constexpr int kConfigBodySize = 512;
    static constexpr int kMaxFirmwareBody = 0x3F000; // the firmware slot of the flash image
    static constexpr int kMaxParamFileBody = 0x1000 - 128;

    // One request as it came off the line and what the device answered.
    struct Exchange {
        uchar cmd = 0;
        uchar subCmd = 0;
        quint16 sequence = 0;
        QByteArray request;  // request payload
        QByteArray answer;   // answer payload, result code first
        QByteArray frame;    // the complete answer frame
    };

    VirtualHearingAid();
    explicit VirtualHearingAid(const Options &options);

    const Options &options() const { return m_options; }
    static bool isSupportedChannelCount(int n);
    // d.dd.dd, the form the file header dialog takes.
    static bool isFirmwareVersion(const QString &text);
    // Changes the channel count the device runs with (4, 8, 9, 12, 16, 24, 32).
    bool setChannels(int n);

    // Line side: bytes from the console, in any split. Every complete request
    // with a good checksum and end byte yields one exchange, in order; frames
    // with a bad checksum or a bad end byte are dropped without an answer, and
    // the receiver resynchronises on the next start byte.
    QVector<Exchange> feed(const QByteArray &bytes);
    // Convenience for tests: one complete request frame in, its answer frame
    // out (empty when the frame is not answered).
    QByteArray handleFrame(const QByteArray &requestFrame);
    quint64 rejectedFrames() const;

    // Command side: the answer payload (result code first) to one request.
    QByteArray handle(uchar cmd, uchar subCmd, const QByteArray &payload);

    // The console closed the line: permissions obtained on it are gone and a
    // half-received frame is forgotten. Nothing persistent changes.
    void endConnection();

    // Fault injection: the command is not executed and answers only `code`.
    void forceResult(uchar cmd, uchar subCmd, uchar code);
    void clearForcedResults();

    // Persistent state (settings, passwords, flash, stored files), for the
    // simulator's --state file. restoreState() either takes the whole object
    // or, on any malformed field, nothing at all.
    QJsonObject saveState() const;
    bool restoreState(const QJsonObject &state, QString *error);
    // Grows with every change to the persistent state.
    quint64 revision() const { return m_revision; }

    // Read-only views for tests and the trace.
    int channels() const { return m_channels; }
    int volume(int ear) const { return m_volume[ear & 1]; }
    uchar muteMask() const { return m_mute; }
    uchar listeningMode() const { return m_listeningMode; }
    uchar activeParameterSet() const { return m_activeSet; }
    int obtainedLevel() const { return m_obtainedLevel; }
    bool hasPassword(int level) const;
    bool flashProtected() const { return m_flashProtected; }
    const QByteArray &flash() const { return m_flash; }
    QByteArray storedHeader(uchar fileKind, int modeIndex = 0) const;

    static QString commandName(uchar cmd, uchar subCmd);

private:
    struct AlgorithmSet {
        QVector<algo::WdrcChannel> wdrc; // kMaxWdrcChannels entries
        algo::WdrcTimes times;
        int nr = 0;
        int nliLeft = 0;
        int nliRight = 0;
        QVector<int> eq; // kEqBands entries
    };

    struct StoredFile {
        QByteArray header; // 64 bytes, as downloaded
        QByteArray timeStamp; // 14 ASCII digits, as downloaded
        QByteArray body;
        bool present() const { return !header.isEmpty(); }
    };

    // Download in progress: which file and how far it got.
    struct Transfer {
        bool active = false;
        uchar kind = 0;
        int index = 0;
        StoredFile file;
        quint32 expectedLength = 0;
        quint32 nextChunk = 0;
    };

    struct ConfigState {
        uchar volumeOperation = 1; // keys
        uchar keyLevels = 8;
        uchar keyStep = 2;
        uchar keyWrap = 0;
        uchar knobRange = 100;
        uchar knobDirection = 0;
        QByteArray pickup;       // 4
        QByteArray playback;     // 2
        QByteArray deviceModels; // 320
        uchar parameterSetCount = kParameterSets;
        QByteArray audioCompensation; // 16
    };

    QByteArray handleConfig(uchar sub, const QByteArray &p);
    QByteArray handleControl(uchar sub, const QByteArray &p);
    QByteArray handleAlgorithm(uchar sub, const QByteArray &p);
    QByteArray handleUpdate(uchar sub, const QByteArray &p);

    QByteArray handlePassword(uchar sub, const QByteArray &p);
    QByteArray handleFlash(uchar sub, const QByteArray &p);
    QByteArray handleDownloadStart(uchar kind, const QByteArray &p);
    QByteArray handleDownloadData(uchar kind, const QByteArray &p);
    QByteArray handleReadBackStart(uchar kind, const QByteArray &p);
    QByteArray handleReadBackData(uchar kind, const QByteArray &p);

    // Length rule of each known command; nullopt for an unknown command.
    std::optional<bool> lengthOk(uchar cmd, uchar sub, const QByteArray &payload) const;
    // Password level a command needs (-1: none).
    int requiredLevel(uchar cmd, uchar sub) const;

    uchar stepVolume(uchar mask, int direction);
    void clampVolumes();
    int volumeFloor() const;
    int measuredNoiseLevel();

    // Both check the whole body first and change nothing unless all of it is
    // acceptable; they answer the result code of the last download chunk.
    uchar applyModeBody(int set, const QByteArray &body);
    uchar applyConfigBody(const QByteArray &body);
    static bool wdrcChannelInRange(const algo::WdrcChannel &ch);
    static bool timesInRange(const algo::WdrcTimes &t);
    bool permitted(int level) const;

    StoredFile *fileSlot(uchar kind, int index);
    const StoredFile *fileSlot(uchar kind, int index) const;

    QByteArray answerFrame(const ReceivedFrame &request, quint16 seq, Exchange *exchange);
    void touch() { ++m_revision; }
    void resetToFactory();
    static QByteArray hashPassword(const QByteArray &password);

    Options m_options;
    int m_channels = 16;
    // Requests may be bare (11 bytes); a frame whose checksum is not followed
    // by the end byte is void, as on a real line.
    FrameReceiver m_receiver{frame::kOverhead, FrameReceiver::EndByte::Strict};

    // Control
    std::array<int, 2> m_volume{{-6, -6}};
    uchar m_mute = 0;
    uchar m_listeningMode = 0;
    uchar m_activeSet = 0;
    uchar m_stageA = 0x02; // FFT on, bypass off
    uchar m_stageB = 0x1F; // HS, NR, WDRC, EQ, NLI on
    QByteArray m_lastTone;

    ConfigState m_config;
    std::array<AlgorithmSet, kParameterSets> m_sets;

    // Access: SHA-256 of each level's password; empty when none is set.
    std::array<QByteArray, 2> m_passwordHash;
    int m_obtainedLevel = -1; // on this connection

    // Flash
    QByteArray m_flash;
    bool m_flashProtected = false;

    // Files
    StoredFile m_firmware;
    bool m_firmwareDownloaded = false;
    StoredFile m_configFile;
    std::array<StoredFile, kParameterSets> m_modeFiles;
    Transfer m_transfer;
    int m_readBackMode = -1; // mode index of the last mode read-back start
    bool m_configReadBackStarted = false;

    // Noise level "measurement": a bounded random walk.
    quint32 m_noiseState = 0;
    int m_ambient = 52;

    QHash<quint16, uchar> m_forced;
    quint64 m_revision = 0;
};
