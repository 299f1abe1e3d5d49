#pragma once

#include "core/transfer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class DeviceSession;

// Moves parameter files between the console and the hearing aid: a download
// sends the start frame with the file's header, then the body in chunks; a
// read-back asks for the device's header, then for the body chunk by chunk,
// and writes the file only when it is whole and matches that header. Shared
// by the file panels (configuration, modes, firmware) and the station tool;
// no widgets: whoever offers the channel-count update asks for it.
class FileTransfer : public QObject
{
    Q_OBJECT
public:
    explicit FileTransfer(DeviceSession *session, QObject *parent = nullptr);

    // Asked when a mode file does not state its channel count and the device
    // runs 32 (`name` is "模式1" ...): where to write the file marked for 32
    // channels; nullopt when the update is refused (said as such), an empty
    // path when it was given up without a word. Unset: refused.
    using ChannelUpdateTarget = std::function<std::optional<QString>(const QString &name)>;
    void setChannelUpdateTarget(ChannelUpdateTarget ask) { m_channelUpdateTarget = std::move(ask); }

    // Checks the file, for a mode file also against the device's channel
    // count (offering to update it), and queues the start frame, the chunks
    // and the channel-count query. 0 when queued, -1 otherwise (said why).
    // What was queued (after a channel-count update: the updated file) is
    // lastDownload() from then on.
    int downloadParamFile(int kind, uchar modeIndex, uchar cmdGroup, uchar startSub, uchar dataSub,
                          const QString &path);
    QByteArray lastDownload() const { return m_lastDownload; }

    // Where a read-back goes once it is whole: the session's last file, which
    // the caller has chosen, or nowhere but readBackEnded (a check of what
    // the device holds).
    enum class ReadBackTo { LastFile, Memory };
    // 0 when the start request was queued, -1 otherwise.
    int startReadBack(uchar index, uchar cmdGroup, uchar startSub, uchar dataSub,
                      ReadBackTo to = ReadBackTo::LastFile);

    // True, with a message, while the frames of another transfer are queued.
    bool refuseWhileRunning();

    // Reads the configuration or mode file last downloaded back into memory
    // and compares it with what went out, header and body byte for byte;
    // verifyEnded tells how that went, and the status says it: in green
    // when they match, in red what differs or why nothing whole came back.
    // 0 when the read-back was queued, -1 otherwise (said why; firmware
    // cannot be read back, and a failed download leaves nothing to check).
    int startVerify();
    // Each download of a configuration or mode file whose operation runs to
    // its end without an error (the reads queued behind it included) is
    // followed by startVerify. Off until set.
    void setVerifyAfterDownload(bool on);
    bool verifyAfterDownload() const { return m_verifyAfterDownload; }

    enum class VerifyOutcome {
        Match,       // what came back is what was sent
        Mismatch,    // it came back whole but differs
        NotReadBack, // the device holds nothing, or nothing whole, of it
        Abandoned,   // the queue stopped: a refusal, a lost answer, a closed port
    };

    // How a read-back ended; its message has been shown already.
    enum class ReadBackOutcome {
        Written,       // the file is whole, matches its header and was written
        Kept,          // likewise, kept in memory (ReadBackTo::Memory)
        NothingStored, // the device holds no such file
        Incomplete,    // fewer (or other) bytes than its header announced
        CrcMismatch,   // all bytes came, but not the body the header names
        WriteFailed,   // whole and right, but the file could not be written
        Abandoned,     // the queue stopped: a refusal, a lost answer, a closed port
    };

signals:
    // The channel-count update wrote the file for mode `modeIndex` anew at `path`.
    void modeFileUpdated(int modeIndex, const QString &path);
    // `file` (header and body) is set for Written and Kept only.
    void readBackEnded(FileTransfer::ReadBackOutcome outcome, const QByteArray &file);
    // A check started by startVerify is over. `kind` is filehead::KindConfig
    // or KindMode, `modeIndex` 0 ... 3 for a mode; `message` is what the
    // status shows for it.
    void verifyEnded(int kind, int modeIndex, FileTransfer::VerifyOutcome outcome, const QString &message);

private:
    bool checkModeChannels(uchar modeIndex, const QString &name, QByteArray &header, QByteArray &body);
    void readBackStarted(uchar startSub, const QVector<uchar> &answer);
    void readBackData(uchar dataSub, const QVector<uchar> &answer);
    void finishReadBack();
    void abandonReadBack(const QString &why);
    // Shows `message` in red once the read-back's operation has run out, and
    // reports the outcome.
    void failReadBack(ReadBackOutcome outcome, const QString &message);
    void readBackEndedForVerify(ReadBackOutcome outcome, const QByteArray &file);

    DeviceSession *m_session;
    ChannelUpdateTarget m_channelUpdateTarget;
    QByteArray m_lastDownload;
    // Which file m_lastDownload went to.
    int m_lastKind = 0;
    uchar m_lastIndex = 0;
    uchar m_lastGroup = 0;

    bool m_verifyAfterDownload = false;
    // A download whose end starts the check.
    bool m_verifyPending = false;
    // The check under way: its read-back's end is compared.
    struct Verify
    {
        bool active = false;
        int kind = 0;
        uchar index = 0;
        QString name;
        QByteArray sent;
    };
    Verify m_verify;
    // Why the last read-back did not end well, as shown.
    QString m_readBackMessage;

    // The read-back under way; its file appears only when it ends well.
    struct ReadBack
    {
        bool active = false;
        bool started = false; // the device has announced the header
        uchar kind = 0;
        uchar group = 0;
        uchar startSub = 0;
        uchar dataSub = 0;
        QString name;   // in messages: "配置", "模式1" ...
        bool toFile = true;
        QString target; // where the file goes
        QByteArray header;
        xfer::ReadBackBody body;
    };
    ReadBack m_readBack;
};
