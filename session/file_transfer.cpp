/*
 * Moves parameter files between a file on disk and the device through the session, and checks a
 * download by reading it back. A download checks the file (size, header, announced body length
 * and, for a mode, the channel count), then submits the start frame, the body chunks and a
 * channel-count query as one operation. A read-back submits only the start frame; that frame's
 * handler decodes the header and total length, then queues the data requests, whose handlers fill
 * the body until it is whole. The session's transferRunning and awaitingMore flags mark which
 * transfer owns the line. After a download of a configuration or mode file, a check is armed and
 * then run as a read-back into memory once the operation finishes; readBackEnded feeds the
 * comparison.
 */
#include "file_transfer.h"

#include "core/file_header.h"
#include "core/filekinds.h"
#include "core/firmware.h"
#include "core/param_files.h"
#include "core/regular_file.h"
#include "link/commands.h"
#include "link/serialwork.h"
#include "session/devicesession.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

QString bodyLengthMessage(const QString &name, quint32 announced, int actual)
{
    return FileTransfer::tr("%1文件头所写长度（%2字节）与文件内容（%3字节）不符，请重新选择")
        .arg(name)
        .arg(announced)
        .arg(actual);
}

// Each answer's first byte is its result code, so only the bytes after it are data. For example,
// {0, a, b} gives two bytes, and an answer of one byte or none gives nothing.
QByteArray dataOf(const QVector<uchar> &answer)
{
    if (answer.size() <= 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(answer.constData() + 1), answer.size() - 1);
}

} // namespace

FileTransfer::FileTransfer(DeviceSession *session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    // A download whose queue was dropped is never checked.
    connect(session, &DeviceSession::queueStopped, this, [this] { m_verifyPending = false; });
    // The download's frames and whatever was queued behind them have all
    // been answered: only now is the device done with the file. An error
    // held for the end (shown instead of the success) is not painted over
    // by a verdict.
    connect(session, &DeviceSession::operationFinished, this, [this] {
        // The flag is cleared before startVerify runs. The check's own read-back also ends with
        // operationFinished, and must not start a second check.
        if (std::exchange(m_verifyPending, false))
            startVerify();
    });
    // Disarms the check at every operation's end, so it never carries over to a later operation.
    connect(session, &DeviceSession::operationEnded, this, [this] { m_verifyPending = false; });
    // Every read-back's end passes through here; readBackEndedForVerify ignores those not started
    // by startVerify.
    connect(this, &FileTransfer::readBackEnded, this, &FileTransfer::readBackEndedForVerify);
}

void FileTransfer::setVerifyAfterDownload(bool on)
{
    m_verifyAfterDownload = on;
    // Switching off also disarms a check already armed for a download under way.
    if (!on)
        m_verifyPending = false;
}

int FileTransfer::startVerify(Completion done)
{
    // m_lastDownload is cleared at the start of every download and set only once one is queued. A
    // refused or unqueued download therefore leaves nothing to compare. Firmware is never read
    // back for this check.
    if (m_lastDownload.isEmpty()
        || (m_lastFile.kind != filehead::KindConfig && m_lastFile.kind != filehead::KindMode)) {
        if (done)
            done(Outcome::badAnswer(QString()));
        return -1;
    }
    // Its verdict is held for the end of the read-back's operation (the
    // mismatch or the finding in green), so the read-back's outcome is the
    // check's.
    if (startReadBack(m_lastFile, ReadBackTo::Memory, std::move(done)) != 0)
        return -1;
    // Set only once the read-back is queued, so a refused read-back leaves no check active.
    m_verify = Verify{true, m_lastFile, fileKindText(m_lastFile), m_lastDownload};
    return 0;
}

void FileTransfer::readBackEndedForVerify(ReadBackOutcome outcome, const QByteArray &file)
{
    // The exchange makes only the first read-back end after startVerify count. Ends of read-backs
    // started otherwise find the check inactive and are ignored.
    if (!std::exchange(m_verify.active, false))
        return;
    const Verify v = m_verify;
    switch (outcome) {
    case ReadBackOutcome::Kept:
        break;
    // m_readBackMessage was set by abandonReadBack just before this signal.
    case ReadBackOutcome::Abandoned:
        emit verifyEnded(v.file.kind, v.file.mode, VerifyOutcome::Abandoned, m_readBackMessage);
        return;
    // Every other outcome, Written included, counts as nothing whole read back.
    default:
        // Nothing, or nothing whole, came back of what the device
        // acknowledged: said in red already, at the end of the read-back.
        emit verifyEnded(v.file.kind, v.file.mode, VerifyOutcome::NotReadBack, m_readBackMessage);
        return;
    }
    // An empty message means the two byte arrays match.
    const QString mismatch = xfer::verifyMismatch(v.name, v.sent, file);
    if (!mismatch.isEmpty()) {
        // Held for the end, with the first differing offset, so this red verdict takes the place
        // of the success when the operation runs out.
        m_session->failAtEnd(Outcome::mismatch(xfer::firstDifference(v.sent, file), mismatch));
        emit verifyEnded(v.file.kind, v.file.mode, VerifyOutcome::Mismatch, mismatch);
        return;
    }
    const QString match = xfer::verifyMatchMessage(v.name);
    // A station's log keeps the good verdicts beside the red ones.
    qInfo().noquote() << "download verified:" << match;
    // Shown in green in place of "操作成功" only if the operation runs out without an error held.
    m_session->showSuccessAtEnd(match);
    emit verifyEnded(v.file.kind, v.file.mode, VerifyOutcome::Match, match);
}

bool FileTransfer::refuseWhileRunning()
{
    if (!m_session->transferRunning())
        return false;
    m_session->showError(xfer::transferBusyMessage());
    return true;
}

// Always returns -1, so callers can return its result directly.
int FileTransfer::refuse(const Completion &done, const QString &message, bool alsoInBox)
{
    m_session->showError(message);
    if (alsoInBox)
        m_session->showInformation(message);
    if (done)
        done(Outcome::fileRefused(message));
    return -1;
}

int FileTransfer::download(const DeviceFile &target, const QString &path, Completion done)
{
    // Before anything else: the progress and totals belong to the transfer
    // under way.
    if (m_session->transferRunning())
        return refuse(done, xfer::transferBusyMessage());
    // These run before any check, so a refused file still leaves the progress at 0 and no earlier
    // download to verify.
    m_session->resetProgress();
    m_session->setDownloadTotal(0);
    m_lastDownload.clear();

    const std::optional<xfer::Route> route = xfer::routeOf(target);
    const QString name = fileKindText(target);
    if (!route)
        return refuse(done, tr("%1文件不合法，请重新选择").arg(name));
    if (!QFileInfo::exists(path))
        return refuse(done, tr("%1文件不存在").arg(name));
    // Firmware packages and parameter files have different size limits. A read the limit refused
    // carries its own message; any other failure gets a generic one.
    const regfile::Read read = regfile::read(
        path, target.kind == filehead::KindFirmware ? fw::kMaxPackageFileSize : pfile::kMaxParamFileSize);
    if (read.refused())
        return refuse(done, read.error);
    if (!read.ok())
        return refuse(done, tr("文件无法打开"));
    const QByteArray &bytes = read.bytes;
    if (bytes.isEmpty())
        return refuse(done, tr("%1文件为空").arg(name));

    QByteArray header;
    QByteArray body;
    // Splits the bytes into header and body for every result, but only Ok goes on.
    switch (filehead::check(bytes, uchar(target.kind), &header, &body)) {
    case filehead::Check::Ok:
        break;
    case filehead::Check::NoHeader:
        // Also every file shorter than a header: nothing of it is sent.
        return refuse(done, tr("%1文件不含文件头，请重新生成").arg(name));
    case filehead::Check::WrongKind:
        return refuse(done, tr("%1文件不合法，请重新选择").arg(name), true);
    case filehead::Check::Tampered:
        return refuse(done, tr("%1文件已篡改，请重新选择").arg(name), true);
    }

    // The device takes the header's length for the body it is to store: a
    // header that announces more or fewer bytes than follow would leave it
    // waiting for the rest or keeping a cut body, while the transfer itself
    // reports success. Refused before the first frame.
    if (filehead::bodyLength(header) != quint32(body.size()))
        return refuse(done, bodyLengthMessage(name, filehead::bodyLength(header), body.size()));

    // May replace header and body with the copy marked for 32 channels. That copy is then what
    // goes out and what lastDownload holds.
    if (target.kind == filehead::KindMode) {
        QString refusal;
        if (!checkModeChannels(target.mode, name, header, body, &refusal)) {
            // Any message has already been shown by checkModeChannels. An empty refusal means the
            // technician gave up silently.
            if (done)
                done(Outcome::fileRefused(refusal));
            return -1;
        }
    }

    // The progress maximum counts body bytes only; the start frame carries the header.
    m_session->setDownloadTotal(body.size());
    DeviceRequests op;
    op.append({cmd::Update, route->start,
               xfer::downloadStartPayload(route->index, header, QDateTime::currentDateTime())});
    for (const QByteArray &chunk : xfer::dataPayloads(body))
        op.append({cmd::Update, route->data, chunk});
    op.append({cmd::Algorithm, algo::ReadChannelCount, {}});
    // On -1, submit has already called done, so it is not called again here.
    if (m_session->submit(op, std::move(done)) != 0)
        return -1;
    // Recorded only after queuing, so the check compares exactly what went out.
    m_lastDownload = header + body;
    m_lastFile = target;
    m_session->setTransferRunning(true);
    m_verifyPending =
        m_verifyAfterDownload && (target.kind == filehead::KindConfig || target.kind == filehead::KindMode);
    return 0;
}

bool FileTransfer::checkModeChannels(int mode, const QString &name, QByteArray &header, QByteArray &body,
                                     QString *refusal)
{
    // Go sends the file unchanged and Mismatch refuses it. Only AskUpdate goes on to ask the
    // callback for a target.
    switch (xfer::modeChannelCheck(body, m_session->device()->channelCount())) {
    case xfer::ChannelCheck::Go:
        return true;
    case xfer::ChannelCheck::Mismatch:
        *refusal = xfer::channelMismatchMessage(name);
        m_session->showError(*refusal);
        m_session->showInformation(*refusal);
        return false;
    case xfer::ChannelCheck::AskUpdate:
        break;
    }
    const std::optional<QString> target =
        m_channelUpdateTarget ? m_channelUpdateTarget(name) : std::optional<QString>();
    // No callback set, or the callback returned nullopt: refused with a message.
    if (!target) {
        *refusal = xfer::channelUpdateRefused(name);
        m_session->showError(*refusal);
        return false;
    }
    const QString path = *target;
    // The refusal stays empty and nothing is shown.
    if (path.isEmpty())
        return false; // given up without a word
    // Works on copies, so a failed write leaves the caller's header and body as they were.
    QByteArray newHeader = header;
    QByteArray newBody = body;
    xfer::markModeFor32Channels(newHeader, newBody);
    QString why;
    if (!pfile::saveWholeFile(path, newHeader + newBody, &why)) {
        *refusal = pfile::writeFailedMessage(path, why);
        m_session->showError(*refusal);
        return false;
    }
    // The caller's bytes are replaced only after the updated file has been written.
    header = newHeader;
    body = newBody;
    emit modeFileUpdated(mode, path);
    return true;
}

int FileTransfer::startReadBack(const DeviceFile &target, ReadBackTo to, Completion done)
{
    const std::optional<xfer::Route> route = xfer::routeOf(target);
    // Refused while another transfer runs, for a file with no route, or for a route that cannot be
    // read back. Only the busy case shows a message; otherwise done gets an empty refusal.
    if (m_session->transferRunning() || !route || !route->readBack) {
        if (m_session->transferRunning())
            m_session->showError(xfer::transferBusyMessage());
        if (done)
            done(Outcome::fileRefused(m_session->transferRunning() ? xfer::transferBusyMessage() : QString()));
        return -1;
    }
    m_session->setReadBackTotal(0);
    m_session->resetProgress();
    // The start frame's answer goes to readBackStarted, and the handler is dropped with this
    // object.
    const DeviceRequest start{cmd::Update, route->readStart, xfer::readBackStartPayload(route->index),
                              [this](const QVector<uchar> &p) { readBackStarted(p); }, this};
    // This completion covers the whole read-back. awaitingMore keeps the operation open while the
    // queue is empty, until the data frames have been queued and answered.
    if (m_session->submit({start}, [this](const Outcome &o) { readBackOperationEnded(o); }) != 0) {
        if (done)
            done(Outcome::noAnswer(SerialWork::portNotOpenText()));
        return -1;
    }
    // State is reset only after the start frame is accepted, so a refused start leaves an earlier
    // read-back's record intact.
    m_readBack = ReadBack();
    m_readBack.active = true;
    m_readBack.file = target;
    m_readBack.route = *route;
    m_readBack.name = fileKindText(target);
    m_readBack.toFile = to == ReadBackTo::LastFile;
    m_readBack.target = m_readBack.toFile ? m_session->lastFile() : QString();
    m_readBack.done = std::move(done);
    m_session->setTransferRunning(true);
    // Cleared by finishReadBack, abandonReadBack, or a start answer that cannot be decoded.
    m_session->setAwaitingMore(true);
    return 0;
}

void FileTransfer::readBackOperationEnded(const Outcome &outcome)
{
    // The start frame's operation ends when everything the read-back asked
    // for has been answered or dropped.
    Completion done = std::exchange(m_readBack.done, Completion());
    // A stop while the read-back is still active, such as a refusal or a closed port, abandons it.
    if (m_readBack.active && !outcome.ok())
        abandonReadBack(outcome.message);
    Outcome o = outcome;
    // The caller is told the abandonment's combined message rather than the stop's bare reason.
    if (m_readBack.abandoned)
        o.message = m_readBackMessage;
    if (done)
        done(o);
}

void FileTransfer::readBackStarted(const QVector<uchar> &answer)
{
    ReadBack &rb = m_readBack;
    // A repeated start answer would restart the body; it is ignored.
    if (!rb.active || rb.started)
        return;
    const xfer::ReadBackStart start = xfer::decodeReadBackStart(answer, uchar(rb.file.kind));
    if (!start.ok) {
        // Nothing stored (or nothing of ours): no data asked for, no file.
        rb.active = false;
        m_session->setTransferRunning(false);
        m_session->setAwaitingMore(false);
        failReadBack(ReadBackOutcome::NothingStored, xfer::noHeaderMessage());
        return;
    }
    rb.started = true;
    rb.header = start.header;
    rb.body = xfer::ReadBackBody(start.total);
    m_session->setReadBackTotal(int(start.total));
    // With a total of 0 the body is finished at once, and the file is the header alone.
    if (rb.body.finished()) {
        finishReadBack(); // an empty body: the header alone is the file
        return;
    }
    DeviceRequests op;
    for (const QByteArray &request : xfer::readBackRequests(start.total))
        op.append({cmd::Update, rb.route.readData, request, [this](const QVector<uchar> &p) { readBackData(p); },
                   this});
    // Queued as a separate operation with no completion; the start frame's completion reports for
    // both.
    if (m_session->submit(op) != 0) {
        // An empty reason leaves only the "incomplete" message.
        abandonReadBack(QString());
        return;
    }
    m_session->setTransferRunning(true);
}

void FileTransfer::readBackData(const QVector<uchar> &answer)
{
    ReadBack &rb = m_readBack;
    // Data answers that arrive after an abandonment or finish, or before the header, are dropped.
    if (!rb.active || !rb.started)
        return;
    rb.body.add(dataOf(answer));
    if (rb.body.finished())
        finishReadBack();
}

void FileTransfer::finishReadBack()
{
    ReadBack &rb = m_readBack;
    rb.active = false;
    // Every frame it queued has been answered.
    m_session->setTransferRunning(false);
    m_session->setAwaitingMore(false);
    // Incomplete means fewer or other bytes than the header announced; CrcMismatch means every
    // byte came but the body does not match the header.
    switch (rb.body.verdict(rb.header)) {
    case xfer::ReadBackVerdict::Complete:
        break;
    case xfer::ReadBackVerdict::Incomplete:
        failReadBack(ReadBackOutcome::Incomplete, xfer::readBackIncompleteMessage(rb.name));
        return;
    case xfer::ReadBackVerdict::CrcMismatch:
        failReadBack(ReadBackOutcome::CrcMismatch, xfer::readBackCrcMessage(rb.name));
        return;
    }
    const QByteArray file = rb.header + rb.body.bytes();
    if (!rb.toFile) {
        emit readBackEnded(ReadBackOutcome::Kept, file);
        return;
    }
    QString refusal;
    // The file on disk is written only when the read-back is whole and matches its header.
    if (!pfile::saveWholeFile(rb.target, file, &refusal)) {
        m_readBackMessage = pfile::writeFailedMessage(rb.target, refusal);
        m_session->failAtEnd(Outcome::fileRefused(m_readBackMessage));
        emit readBackEnded(ReadBackOutcome::WriteFailed, QByteArray());
        return;
    }
    qInfo().noquote() << "read back" << rb.name << "into" << rb.target << file.size() << "bytes";
    // "操作成功" follows when the queue runs empty.
    emit readBackEnded(ReadBackOutcome::Written, file);
}

void FileTransfer::failReadBack(ReadBackOutcome outcome, const QString &message)
{
    // Kept so readBackOperationEnded and the check can report the same text. failAtEnd shows it in
    // red when the operation runs out.
    m_readBackMessage = message;
    m_session->failAtEnd(Outcome::badAnswer(message));
    emit readBackEnded(outcome, QByteArray());
}

void FileTransfer::abandonReadBack(const QString &why)
{
    m_readBack.active = false;
    m_readBack.abandoned = true;
    m_session->setAwaitingMore(false);
    const QString incomplete = xfer::readBackIncompleteMessage(m_readBack.name);
    // With a reason, the message is "reason；incomplete"; without one, the incomplete message
    // alone. Unlike failReadBack, it is shown at once rather than held for the end.
    m_readBackMessage = why.isEmpty() ? incomplete : tr("%1；%2").arg(why, incomplete);
    m_session->showError(m_readBackMessage);
    emit readBackEnded(ReadBackOutcome::Abandoned, QByteArray());
}
