#pragma once

#include "access_control.h"
#include "device_state.h"
#include "flash_memory.h"
#include "stored_files.h"

#include "core/alg_limits.h"
#include "core/control_codec.h"
#include "core/device_limits.h"
#include "link/frame.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <optional>

// One virtual hearing aid: its whole state and the answers to every command
// the console speaks. No I/O happens here; bytes go in through feed() and
// answer frames come out, so tests can drive the device directly and the
// simulator program only moves bytes between a pseudo-terminal and this class.
//
// The class frames, checks and dispatches requests; the state lives in parts
// that own it: settings and control values (DeviceState), passwords
// (AccessControl), the flash (FlashMemory) and the stored files with their
// transfers (StoredFiles). The JSON form of the persistent state is in
// persistence.h.
class VirtualHearingAid
{
public:
    struct Options {
        int channels = 16;               // WDRC channel count: 4, 8, 9, 12, 16, 24 or 32
        bool oldFirmware = false;        // no audio compensation commands (answers 0x05)
        QString firmwareVersion = QStringLiteral("1.02.03");
        QString firmwareCode = QStringLiteral("HA10001");
        quint32 noiseSeed = 20240315;    // makes the "measured" noise level reproducible
        int loseDownloadEvery = 0;       // every Nth whole file download is acknowledged, not stored
    };

    static constexpr int kFlashSize = int(sim::FlashMemory::kSize);
    static constexpr int kFlashBlockSize = int(sim::FlashMemory::kBlockSize);
    static constexpr int kFlashSectorSize = int(sim::FlashMemory::kSectorSize);
    static constexpr int kMaxTransferChunk = devlimits::kMaxTransferChunk;
    static constexpr int kParameterSets = control::kParamSetCount;
    static constexpr int kEqBands = algo::kMaxEqBands;
    static constexpr int kModeBodySize = devlimits::kModeBodySize;
    static constexpr int kConfigBodySize = devlimits::kConfigBodySize;
    static constexpr int kMaxFirmwareBody = devlimits::kMaxFirmwareBody;
    static constexpr int kMaxParamFileBody = devlimits::kMaxParamFileBody;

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
    int channels() const { return m_state.channels; }
    int volume(int ear) const { return m_state.volume[ear & 1]; }
    uchar muteMask() const { return m_state.mute; }
    uchar listeningMode() const { return m_state.listeningMode; }
    uchar activeParameterSet() const { return m_state.activeSet; }
    int obtainedLevel() const { return m_access.obtainedLevel(); }
    bool hasPassword(int level) const { return m_access.hasPassword(level); }
    bool flashProtected() const { return m_flash.isProtected(); }
    const sim::FlashMemory &flashMemory() const { return m_flash; }
    // The whole 16 MiB chip in one array; costs what it says.
    QByteArray flash() const { return m_flash.image(); }
    QByteArray storedHeader(uchar fileKind, int modeIndex = 0) const;

private:
    // One handler per command group, each in its own file (cmd_*.cpp).
    QByteArray handleConfig(uchar sub, const QByteArray &p);
    QByteArray handleControl(uchar sub, const QByteArray &p);
    QByteArray handleAlgorithm(uchar sub, const QByteArray &p);
    QByteArray handleUpdate(uchar sub, const QByteArray &p);
    QByteArray handleFlash(uchar sub, const QByteArray &p);

    // Length rule of each known command; nullopt for an unknown command.
    std::optional<bool> lengthOk(uchar cmd, uchar sub, const QByteArray &payload) const;
    // Password level a command needs (-1: none).
    static int requiredLevel(uchar cmd, uchar sub);

    uchar stepVolume(uchar mask, int direction);
    int measuredNoiseLevel();

    QByteArray answerFrame(const ReceivedFrame &request, quint16 seq, Exchange *exchange);
    void touch() { ++m_revision; }
    void touchIf(bool changed)
    {
        if (changed)
            touch();
    }
    void resetToFactory();

    Options m_options;
    // Requests may be bare (11 bytes); a frame whose checksum is not followed
    // by the end byte is void, as on a real line.
    FrameReceiver m_receiver{frame::kOverhead, FrameReceiver::EndByte::Strict};

    sim::DeviceState m_state;
    sim::AccessControl m_access;
    sim::FlashMemory m_flash;
    sim::StoredFiles m_files;

    // Noise level "measurement": a bounded random walk.
    quint32 m_noiseState = 0;
    int m_ambient = 52;

    QHash<quint16, uchar> m_forced;
    quint64 m_revision = 0;
};
