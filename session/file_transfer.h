#pragma once

#include "core/filekinds.h"
#include "core/transfer.h"
#include "session/outcome.h"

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
    // and the channel-count query. 0 when queued, -1 otherwise (said why;
    // `done` has been told, a refused file as FileRefused). What was queued
    // (after a channel-count update: the updated file) is lastDownload()
    // from then on. `done` gets how the download ended.
    int download(const DeviceFile &file, const QString &path, Completion done = Completion());
    QByteArray lastDownload() const { return m_lastDownload; }

    // Where a read-back goes once it is whole: the session's last file, which
    // the caller has chosen, or nowhere but readBackEnded (a check of what
    // the device holds).
    enum class ReadBackTo { LastFile, Memory };
    // 0 when the start request was queued, -1 otherwise. `done` gets how
    // the read-back ended (readBackEnded says what came of it).
    int startReadBack(const DeviceFile &file, ReadBackTo to = ReadBackTo::LastFile, Completion done = Completion());

    // True, with a message, while the frames of another transfer are queued.
    bool refuseWhileRunning();

    // Reads the configuration or mode file last downloaded back into memory
    // and compares it with what went out, header and body byte for byte;
    // verifyEnded tells how that went, and the status says it: in green
    // when they match, in red what differs or why nothing whole came back.
    // 0 when the read-back was queued, -1 otherwise (said why; firmware
    // cannot be read back, and a failed download leaves nothing to check).
    // `done` gets Ok for a match, VerifyMismatch with the first differing
    // offset, or why nothing whole came back.
    int startVerify(Completion done = Completion());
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
    // The channel-count update wrote the file for mode `mode` (1 ... 4) anew at `path`.
    void modeFileUpdated(int mode, const QString &path);
    // `file` (header and body) is set for Written and Kept only.
    void readBackEnded(FileTransfer::ReadBackOutcome outcome, const QByteArray &file);
    // A check started by startVerify is over. `kind` is filehead::KindConfig
    // or KindMode, `mode` 1 ... 4 for a mode; `message` is what the status
    // shows for it.
    void verifyEnded(int kind, int mode, FileTransfer::VerifyOutcome outcome, const QString &message);

private:
    // False when the file does not go out; `refusal` then says why (empty:
    // the technician gave up the update without a word).
    bool checkModeChannels(int mode, const QString &name, QByteArray &header, QByteArray &body, QString *refusal);
    // Refuses the file: said in red, and `done` told.
    int refuse(const Completion &done, const QString &message, bool alsoInBox = false);
    void readBackStarted(const QVector<uchar> &answer);
    void readBackData(const QVector<uchar> &answer);
    void readBackOperationEnded(const Outcome &outcome);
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
    DeviceFile m_lastFile;

    bool m_verifyAfterDownload = false;
    // A download whose end starts the check.
    bool m_verifyPending = false;
    // The check under way: its read-back's end is compared.
    struct Verify
    {
        bool active = false;
        DeviceFile file;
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
        bool abandoned = false;
        DeviceFile file;
        xfer::Route route;
        QString name;   // in messages: "配置", "模式1" ...
        bool toFile = true;
        QString target; // where the file goes
        QByteArray header;
        xfer::ReadBackBody body;
        Completion done;
    };
    ReadBack m_readBack;
};
