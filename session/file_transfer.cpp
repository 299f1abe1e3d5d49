#include "file_transfer.h"

#include "core/file_header.h"
#include "core/filekinds.h"
#include "core/firmware.h"
#include "core/param_files.h"
#include "core/regular_file.h"
#include "link/commands.h"
#include "session/devicesession.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {


QString nameOf(int kind, uchar modeIndex)
{
    return fileKindText(kind, modeIndex);
}

QString bodyLengthMessage(const QString &name, quint32 announced, int actual)
{
    return FileTransfer::tr("%1文件头所写长度（%2字节）与文件内容（%3字节）不符，请重新选择")
        .arg(name)
        .arg(announced)
        .arg(actual);
}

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
    using namespace cmd::update;
    for (uchar start : {ConfigReadBackStart, ModeReadBackStart}) {
        session->onAnswer(cmd::Update, start, this,
                          [this, start](const QVector<uchar> &p) { readBackStarted(start, p); });
    }
    for (uchar data : {ConfigReadBackData, ModeReadBackData}) {
        session->onAnswer(cmd::Update, data, this,
                          [this, data](const QVector<uchar> &p) { readBackData(data, p); });
    }
    connect(session, &DeviceSession::queueStopped, this, [this](const QString &why) {
        m_verifyPending = false;
        if (m_readBack.active)
            abandonReadBack(why);
    });
    // The download's frames and whatever was queued behind them have all
    // been answered: only now is the device done with the file. An error
    // held for the end (shown instead of the success) is not painted over
    // by a verdict.
    connect(session, &DeviceSession::operationFinished, this, [this] {
        if (std::exchange(m_verifyPending, false))
            startVerify();
    });
    connect(session, &DeviceSession::operationEnded, this, [this] { m_verifyPending = false; });
    connect(this, &FileTransfer::readBackEnded, this, &FileTransfer::readBackEndedForVerify);
}

void FileTransfer::setVerifyAfterDownload(bool on)
{
    m_verifyAfterDownload = on;
    if (!on)
        m_verifyPending = false;
}

int FileTransfer::startVerify()
{
    if (m_lastDownload.isEmpty() || (m_lastKind != filehead::KindConfig && m_lastKind != filehead::KindMode))
        return -1;
    const xfer::Route r =
        m_lastKind == filehead::KindConfig ? xfer::configRoute() : *xfer::modeRoute(m_lastIndex + 1);
    if (startReadBack(r.index, m_lastGroup, r.readStart, r.readData, ReadBackTo::Memory) != 0)
        return -1;
    m_verify = Verify{true, m_lastKind, m_lastIndex, nameOf(m_lastKind, m_lastIndex), m_lastDownload};
    return 0;
}

void FileTransfer::readBackEndedForVerify(ReadBackOutcome outcome, const QByteArray &file)
{
    if (!std::exchange(m_verify.active, false))
        return;
    const Verify v = m_verify;
    switch (outcome) {
    case ReadBackOutcome::Kept:
        break;
    case ReadBackOutcome::Abandoned:
        emit verifyEnded(v.kind, v.index, VerifyOutcome::Abandoned, m_readBackMessage);
        return;
    default:
        // Nothing, or nothing whole, came back of what the device
        // acknowledged: said in red already, at the end of the read-back.
        emit verifyEnded(v.kind, v.index, VerifyOutcome::NotReadBack, m_readBackMessage);
        return;
    }
    const QString mismatch = xfer::verifyMismatch(v.name, v.sent, file);
    if (!mismatch.isEmpty()) {
        m_session->showErrorAtEnd(mismatch);
        emit verifyEnded(v.kind, v.index, VerifyOutcome::Mismatch, mismatch);
        return;
    }
    const QString match = xfer::verifyMatchMessage(v.name);
    // A station's log keeps the good verdicts beside the red ones.
    qInfo().noquote() << "download verified:" << match;
    m_session->showSuccessAtEnd(match);
    emit verifyEnded(v.kind, v.index, VerifyOutcome::Match, match);
}

bool FileTransfer::refuseWhileRunning()
{
    if (!m_session->transferRunning())
        return false;
    m_session->showError(xfer::transferBusyMessage());
    return true;
}

int FileTransfer::downloadParamFile(int kind, uchar modeIndex, uchar cmdGroup, uchar startSub, uchar dataSub,
                                    const QString &path)
{
    // Before anything else: the progress and totals belong to the transfer
    // under way.
    if (refuseWhileRunning())
        return -1;
    m_session->resetProgress();
    m_session->setDownloadTotal(0);
    m_lastDownload.clear();

    const QString name = nameOf(kind, modeIndex);
    if (!QFileInfo::exists(path)) {
        m_session->showError(tr("%1文件不存在").arg(name));
        return -1;
    }
    const regfile::Read read =
        regfile::read(path, kind == filehead::KindFirmware ? fw::kMaxPackageFileSize : pfile::kMaxParamFileSize);
    if (read.refused()) {
        m_session->showError(read.error);
        return -1;
    }
    if (!read.ok()) {
        m_session->showError(tr("文件无法打开"));
        return -1;
    }
    const QByteArray &bytes = read.bytes;
    if (bytes.isEmpty()) {
        m_session->showError(tr("%1文件为空").arg(name));
        return -1;
    }

    QByteArray header;
    QByteArray body;
    switch (filehead::check(bytes, uchar(kind), &header, &body)) {
    case filehead::Check::Ok:
        break;
    case filehead::Check::NoHeader:
        // Also every file shorter than a header: nothing of it is sent.
        m_session->showError(tr("%1文件不含文件头，请重新生成").arg(name));
        return -1;
    case filehead::Check::WrongKind: {
        const QString text = tr("%1文件不合法，请重新选择").arg(name);
        m_session->showError(text);
        m_session->showInformation(text);
        return -1;
    }
    case filehead::Check::Tampered: {
        const QString text = tr("%1文件已篡改，请重新选择").arg(name);
        m_session->showError(text);
        m_session->showInformation(text);
        return -1;
    }
    }

    // The device takes the header's length for the body it is to store: a
    // header that announces more or fewer bytes than follow would leave it
    // waiting for the rest or keeping a cut body, while the transfer itself
    // reports success. Refused before the first frame.
    if (filehead::bodyLength(header) != quint32(body.size())) {
        m_session->showError(bodyLengthMessage(name, filehead::bodyLength(header), body.size()));
        return -1;
    }

    if (kind == filehead::KindMode && !checkModeChannels(modeIndex, name, header, body))
        return -1;

    m_session->setDownloadTotal(body.size());
    DeviceRequests op;
    op.append({cmdGroup, startSub, xfer::downloadStartPayload(modeIndex, header, QDateTime::currentDateTime())});
    for (const QByteArray &chunk : xfer::dataPayloads(body))
        op.append({cmdGroup, dataSub, chunk});
    op.append({cmd::Algorithm, cmd::alg::ReadChannelCount, {}});
    if (m_session->submit(op) != 0)
        return -1;
    m_lastDownload = header + body;
    m_lastKind = kind;
    m_lastIndex = modeIndex;
    m_lastGroup = cmdGroup;
    m_session->setTransferRunning(true);
    m_verifyPending = m_verifyAfterDownload && (kind == filehead::KindConfig || kind == filehead::KindMode);
    return 0;
}

bool FileTransfer::checkModeChannels(uchar modeIndex, const QString &name, QByteArray &header, QByteArray &body)
{
    switch (xfer::modeChannelCheck(body, m_session->channelCount())) {
    case xfer::ChannelCheck::Go:
        return true;
    case xfer::ChannelCheck::Mismatch: {
        const QString text = xfer::channelMismatchMessage(name);
        m_session->showError(text);
        m_session->showInformation(text);
        return false;
    }
    case xfer::ChannelCheck::AskUpdate:
        break;
    }
    const std::optional<QString> target =
        m_channelUpdateTarget ? m_channelUpdateTarget(name) : std::optional<QString>();
    if (!target) {
        m_session->showError(xfer::channelUpdateRefused(name));
        return false;
    }
    const QString path = *target;
    if (path.isEmpty())
        return false;
    QByteArray newHeader = header;
    QByteArray newBody = body;
    xfer::markModeFor32Channels(newHeader, newBody);
    QString refusal;
    if (!pfile::saveWholeFile(path, newHeader + newBody, &refusal)) {
        m_session->showError(pfile::writeFailedMessage(path, refusal));
        return false;
    }
    header = newHeader;
    body = newBody;
    emit modeFileUpdated(modeIndex, path);
    return true;
}

int FileTransfer::startReadBack(uchar index, uchar cmdGroup, uchar startSub, uchar dataSub, ReadBackTo to)
{
    if (refuseWhileRunning())
        return -1;
    const uchar kind =
        startSub == xfer::configRoute().readStart ? uchar(filehead::KindConfig) : uchar(filehead::KindMode);
    m_session->setReadBackTotal(0);
    m_session->resetProgress();
    if (m_session->send(cmdGroup, startSub, xfer::readBackStartPayload(index)) != 0)
        return -1;
    m_readBack = ReadBack();
    m_readBack.active = true;
    m_readBack.kind = kind;
    m_readBack.group = cmdGroup;
    m_readBack.startSub = startSub;
    m_readBack.dataSub = dataSub;
    m_readBack.name = nameOf(kind, index);
    m_readBack.toFile = to == ReadBackTo::LastFile;
    m_readBack.target = m_readBack.toFile ? m_session->lastFile() : QString();
    m_session->setTransferRunning(true);
    m_session->setAwaitingMore(true);
    return 0;
}

void FileTransfer::readBackStarted(uchar startSub, const QVector<uchar> &answer)
{
    ReadBack &rb = m_readBack;
    if (!rb.active || rb.started || startSub != rb.startSub)
        return;
    const xfer::ReadBackStart start = xfer::decodeReadBackStart(answer, rb.kind);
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
    if (rb.body.finished()) {
        finishReadBack(); // an empty body: the header alone is the file
        return;
    }
    DeviceRequests op;
    for (const QByteArray &request : xfer::readBackRequests(start.total))
        op.append({rb.group, rb.dataSub, request});
    if (m_session->submit(op) != 0) {
        abandonReadBack(QString());
        return;
    }
    m_session->setTransferRunning(true);
}

void FileTransfer::readBackData(uchar dataSub, const QVector<uchar> &answer)
{
    ReadBack &rb = m_readBack;
    if (!rb.active || !rb.started || dataSub != rb.dataSub)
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
    if (!pfile::saveWholeFile(rb.target, file, &refusal)) {
        failReadBack(ReadBackOutcome::WriteFailed, pfile::writeFailedMessage(rb.target, refusal));
        return;
    }
    qInfo().noquote() << "read back" << rb.name << "into" << rb.target << file.size() << "bytes";
    // "操作成功" follows when the queue runs empty.
    emit readBackEnded(ReadBackOutcome::Written, file);
}

void FileTransfer::failReadBack(ReadBackOutcome outcome, const QString &message)
{
    m_readBackMessage = message;
    m_session->showErrorAtEnd(message);
    emit readBackEnded(outcome, QByteArray());
}

void FileTransfer::abandonReadBack(const QString &why)
{
    m_readBack.active = false;
    m_session->setAwaitingMore(false);
    const QString incomplete = xfer::readBackIncompleteMessage(m_readBack.name);
    m_readBackMessage = why.isEmpty() ? incomplete : tr("%1；%2").arg(why, incomplete);
    m_session->showError(m_readBackMessage);
    emit readBackEnded(ReadBackOutcome::Abandoned, QByteArray());
}
