#include "flash_panel.h"

#include "core/atomic_file.h"
#include "core/device_limits.h"
#include "core/regular_file.h"
#include "panels/settings_file.h"

#include "panels/panel_settings.h"

#include "link/commands.h"
#include "link/serialwork.h"
#include "widgets/dialogs.h"
#include "widgets/hexview.h"
#include "widgets/switchbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QTextEdit>

#include <climits>
#include <utility>

using namespace cmd;

namespace {

// Functions, not constants: the language is chosen after static
// initialisation.
QString noPortText() { return FlashPanel::tr("请先连接助听器"); }
// A read goes into a .bin or a .txt file; a write takes any file, sending
// a .txt file's hex pairs and any other file's bytes as they are.
const QString kFileFilter = QStringLiteral("Bin Files (*.bin);;Text Files (*.txt)");
const QString kWriteSourceFilter = QStringLiteral("Bin Files (*.bin);;Text Files (*.txt);;All files (*)");
QString verifyIdleText() { return FlashPanel::tr("结果： "); }
QString portClosedText() { return FlashPanel::tr("串口已关闭"); }

int progressTotal(quint64 total)
{
    return int(qMin<quint64>(total, INT_MAX));
}

} // namespace

FlashPanel::FlashPanel(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
    // Until a folder has been used (or remembered from the last run), the
    // dialogs start in the user's home folder rather than wherever the
    // program was started from.
    , m_readDir(QDir::homePath())
    , m_writeDir(QDir::homePath())
{
    const QRegularExpression address(flash::addressPattern());
    for (QLineEdit *e : {m_w.readAddress, m_w.eraseAddress, m_w.verifyAddress, m_w.copySource, m_w.copyDestination,
                         m_w.writeAddress}) {
        e->setMaxLength(flash::kAddressFieldLength);
        e->setValidator(new QRegularExpressionValidator(address, e));
        // Only the technician's edits are regrouped; text set by code is
        // already in pairs or is refused when used.
        connect(e, &QLineEdit::textEdited, this, [this, e] { regroup(e); });
    }
    const QRegularExpression length(flash::lengthPattern());
    for (QLineEdit *e : {m_w.readLength, m_w.writeLength, m_w.verifyLength, m_w.copyLength}) {
        e->setMaxLength(flash::kLengthFieldLength);
        e->setValidator(new QRegularExpressionValidator(length, e));
    }
    connect(m_w.protect, &SwitchButton::checkedChanged, this, &FlashPanel::protectSwitched);

    m_answers.on(Update, update::FlashVerify, [this](const QVector<uchar> &p) { showFlashData(flash::verifyResultText(p), 4); });

    connect(session, &DeviceSession::queueStopped, this,
            [this](const QString &why) { abandonReads(why.isEmpty() ? portClosedText() : why); });
}

FlashPanel::~FlashPanel() = default;

void FlashPanel::regroup(QLineEdit *field)
{
    const flash::Regrouped r = flash::regroupAddress(field->text(), field->cursorPosition());
    if (r.text == field->text())
        return;
    field->setText(r.text);
    field->setCursorPosition(qMin(r.cursor, field->text().size()));
}

// ---- reads ------------------------------------------------------------------------

std::optional<flash::ReadRange> FlashPanel::readFields()
{
    // No answer of the device states the size of its flash, so only the
    // address space bounds a read; past the chip, the device refuses it.
    const flash::ReadRange range =
        flash::readRange(m_w.readAddress->text(), m_w.readLength->text(), flash::kAddressSpaceSize);
    if (!range.ok()) {
        m_session->showError(range.error);
        return std::nullopt;
    }
    return range;
}

FlashPanel::Read *FlashPanel::findRead(int id)
{
    for (Read &r : m_reads) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

bool FlashPanel::startRead(Read read)
{
    read.id = ++m_lastReadId;
    read.chunks = flash::chunkCount(read.length);
    m_session->setReadBackTotal(progressTotal(read.length));
    if (read.dest == ToWindow) {
        // The window shows the newest read only: what older ones still bring
        // would land in the cleared field, and what they have not asked for
        // yet is not asked for.
        for (Read &r : m_reads) {
            if (r.dest == ToWindow)
                r.discard = true;
        }
        m_viewNext = read.address;
    }
    m_session->resetProgress();
    emit flashReadDestinationChanged(read.dest);
    m_reads.append(read);
    if (!askMore(m_reads.last())) {
        // The port is not open (the worker has said so).
        Read dropped = m_reads.takeLast();
        if (dropped.file)
            dropped.file->cancelWriting();
        updateAwaiting();
        return false;
    }
    return true;
}

bool FlashPanel::askMore(Read &read)
{
    const int id = read.id;
    const int n = qMin(kReadWindow - (read.asked - read.answered), read.chunks - read.asked);
    if (n <= 0 || read.discard)
        return true;
    DeviceRequests frames;
    frames.reserve(n);
    for (int i = read.asked; i < read.asked + n; ++i)
        frames.append({Update, update::FlashRead, flash::readPayload(read.address, read.length, i),
                       [this, id](const QVector<uchar> &p) { answerRead(id, p); }, this});
    if (m_session->submit(frames) != 0)
        return false;
    read.asked += n;
    updateAwaiting();
    return true;
}

void FlashPanel::updateAwaiting()
{
    // Until the last answer of every read has been handled. The worker says
    // its queue is empty whenever it answers faster than the next frames are
    // asked for, and that report may be handled here only after the worker
    // has already taken the frames asked for since: then the worker is idle
    // while their answers still wait in this thread's queue, behind the
    // report. The report that follows the last answer is the real end.
    m_session->setAwaitingMore(!m_reads.isEmpty());
}

void FlashPanel::readToWindow()
{
    m_session->setReadBackTotal(0);
    clearView();
    const std::optional<flash::ReadRange> range = readFields();
    if (!range)
        return;
    Read read;
    read.dest = ToWindow;
    read.address = range->address;
    read.length = range->length;
    startRead(read);
}

void FlashPanel::readToFile()
{
    m_session->setReadBackTotal(0);
    const std::optional<flash::ReadRange> range = readFields();
    if (!range)
        return;
    const QString path =
        Dialogs::getSaveFileName(m_w.dialogParent, tr("读取到文件"), m_readDir, kFileFilter);
    if (path.isEmpty())
        return;
    m_readDir = QFileInfo(path).absolutePath();
    const flash::FileFormat format = flash::formatOf(path);
    if (format == flash::FileFormat::Unsupported) {
        m_session->showError(flash::unsupportedFileMessage());
        return;
    }
    Read read;
    read.dest = ToFile;
    read.address = range->address;
    read.length = range->length;
    read.path = path;
    read.text = format == flash::FileFormat::Text;
    read.file = std::make_shared<QSaveFile>(path);
    QString why;
    if (!afile::open(*read.file, &why)) {
        m_session->showError(flash::unwritableFileMessage(path, why));
        return;
    }
    startRead(read);
}

void FlashPanel::answerRead(int id, const QVector<uchar> &payload)
{
    Read *read = findRead(id);
    if (!read) {
        qDebug() << "flash read answer for a read no longer under way";
        return;
    }
    QByteArray bytes;
    if (payload.size() > 1)
        bytes = QByteArray(reinterpret_cast<const char *>(payload.constData() + 1), payload.size() - 1);
    takeChunk(*read, bytes);
}

void FlashPanel::takeChunk(Read &read, const QByteArray &bytes)
{
    const int chunk = read.answered++;
    read.received += quint64(bytes.size());
    if (read.dest == ToWindow) {
        if (!read.discard)
            showRead(read.address + quint32(chunk) * quint32(flash::kChunkSize), bytes);
    } else {
        storeChunk(read, bytes);
    }
    if (read.answered >= read.chunks || (read.discard && read.answered >= read.asked)) {
        Read done = read; // `read` goes with its place in the list
        for (int i = 0; i < m_reads.size(); ++i) {
            if (m_reads.at(i).id == done.id) {
                m_reads.removeAt(i);
                break;
            }
        }
        if (done.dest == ToFile)
            finishFile(done);
        updateAwaiting();
        return;
    }
    // Half the window answered: the next half goes, so the worker's queue
    // does not run dry while the answers are handled here.
    if (read.asked - read.answered <= kReadWindow / 2 && !askMore(read))
        abandonReads(QString());
}

void FlashPanel::showFlashData(const QString &text, int kind)
{
    switch (kind) {
    case 2:
    case 3: {
        const auto bytes = flash::bytesOfSpacedHex(text);
        if (!bytes) {
            qWarning() << "flash read text that is not hex pairs";
            break;
        }
        // Data handed in rather than answered: the view goes on where it
        // stands; a file takes it as part of the oldest read into a file,
        // which then holds more than it asked for and is not saved.
        if (kind == 2) {
            showRead(m_viewNext, *bytes);
            break;
        }
        for (Read &r : m_reads) {
            if (r.dest == ToFile) {
                r.received += quint64(bytes->size());
                storeChunk(r, *bytes);
                return;
            }
        }
        qDebug() << "flash read data for a file, but no read into a file is under way";
        break;
    }
    case 4:
        m_w.verifyResult->setText(text);
        break;
    default:
        break;
    }
}

void FlashPanel::showRead(quint32 address, const QByteArray &bytes)
{
    // The view keeps the bytes and draws the lines on screen once per pass
    // of the event loop, however many answers the pass brought.
    m_w.readText->append(address, bytes);
    m_viewNext = address + quint32(bytes.size());
}

void FlashPanel::clearView()
{
    m_w.readText->clear();
}

void FlashPanel::storeChunk(Read &read, const QByteArray &bytes)
{
    if (read.discard)
        return;
    const QByteArray out = read.text ? flash::spacedHex(bytes).toLatin1() : bytes;
    if (read.file->write(out) != out.size()) {
        // Nothing more is asked for; what is under way is counted off.
        m_session->failAtEnd(Outcome::fileRefused(flash::unwritableFileMessage(read.path, read.file->errorString())));
        read.file->cancelWriting();
        read.discard = true;
    }
}

void FlashPanel::finishFile(Read &read)
{
    if (read.discard)
        return;
    if (read.received != read.length) {
        read.file->cancelWriting();
        m_session->failAtEnd(Outcome::badAnswer(
            flash::readInterruptedMessage(read.path, read.received, read.length, tr("数据长度不符"))));
        return;
    }
    QString why;
    if (!afile::commit(*read.file, &why)) {
        m_session->failAtEnd(Outcome::fileRefused(flash::unwritableFileMessage(read.path, why)));
        return;
    }
    qInfo().noquote() << "flash read saved:" << read.path << read.received << "bytes";
}

void FlashPanel::abandonReads(const QString &why)
{
    QString message;
    const QVector<Read> reads = std::exchange(m_reads, {});
    updateAwaiting();
    for (const Read &read : reads) {
        if (read.dest != ToFile || read.discard)
            continue;
        read.file->cancelWriting();
        message = flash::readInterruptedMessage(read.path, read.received, read.length, why);
        qInfo().noquote() << message;
    }
    if (!message.isEmpty())
        m_session->showError(message);
}

// ---- single commands ----------------------------------------------------------------

void FlashPanel::erase()
{
    const flash::Operation op = flash::eraseOperation(m_w.eraseType->currentIndex(), m_w.eraseAddress->text());
    if (!op.ok()) {
        m_session->showError(op.error);
        return;
    }
    m_session->send(Update, update::FlashErase, op.payloads.first());
}

void FlashPanel::verify()
{
    const flash::Operation op = flash::verifyOperation(m_w.verifyAddress->text(), m_w.verifyLength->text());
    if (!op.ok()) {
        m_session->showError(op.error);
        return;
    }
    // A result left from another range must not pass for this one's.
    if (m_session->submit({m_answers.request(Update, update::FlashVerify, op.payloads.first())}) == 0)
        m_w.verifyResult->setText(verifyIdleText());
}

void FlashPanel::copy()
{
    const flash::Operation op =
        flash::copyOperation(m_w.copySource->text(), m_w.copyDestination->text(), m_w.copyLength->text());
    if (!op.ok()) {
        m_session->showError(op.error);
        return;
    }
    m_session->send(Update, update::FlashCopy, op.payloads.first());
}

void FlashPanel::protectSwitched(bool checked)
{
    if (!m_session->isPortOpen()) {
        m_w.protect->setChecked(!checked);
        m_session->showInformation(noPortText());
        return;
    }
    if (m_session->send(Update, update::FlashWriteProtect, flash::writeProtectPayload(checked)) != 0)
        m_w.protect->setChecked(!checked);
}

// ---- writes ---------------------------------------------------------------------------

void FlashPanel::queueWrite(const flash::Operation &op)
{
    m_session->setDownloadTotal(progressTotal(op.total));
    m_session->resetProgress();
    DeviceRequests frames;
    frames.reserve(op.payloads.size());
    for (const QByteArray &p : op.payloads)
        frames.append({Update, update::FlashWrite, p});
    m_session->submit(frames);
}

void FlashPanel::writeFromWindow()
{
    const flash::Operation op = flash::windowWriteOperation(m_w.writeAddress->text(), m_w.writeLength->text(),
                                                            m_w.writeText->toPlainText());
    if (!op.ok()) {
        m_session->showError(op.error);
        return;
    }
    queueWrite(op);
}

void FlashPanel::writeTextEdited()
{
    const int pieces = flash::pieceCount(m_w.writeText->toPlainText());
    if (pieces > 0)
        m_w.writeLength->setText(QString::number(pieces));
    else
        m_w.writeLength->clear();
}

void FlashPanel::browseWriteFile()
{
    const QString path =
        Dialogs::getOpenFileName(m_w.dialogParent, tr("选择烧录的文件"), m_writeDir, kWriteSourceFilter);
    if (path.isEmpty())
        return;
    m_w.writeFile->setText(path);
    m_writeDir = QFileInfo(path).absolutePath();
}

void FlashPanel::wholeFileToggled(bool checked)
{
    m_w.writeLength->setEnabled(!checked);
}

void FlashPanel::writeFromFile()
{
    m_session->resetProgress();
    const QString path = m_w.writeFile->text().trimmed();
    if (!path.isEmpty())
        m_writeDir = QFileInfo(path).absolutePath();

    // Everything the fields and the file's name decide is checked before the
    // file is read, and the file is read whole before anything is sent.
    if (!flash::parseAddress(m_w.writeAddress->text())) {
        m_session->showError(flash::addressMessage());
        return;
    }
    if (path.isEmpty()) {
        m_session->showError(flash::noFileMessage());
        return;
    }
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        m_session->showError(regfile::notRegularMessage(path));
        return;
    }
    if (!info.isFile()) {
        m_session->showError(flash::missingFileMessage());
        return;
    }
    if (info.size() == 0) {
        m_session->showError(flash::emptyFileMessage());
        return;
    }
    const flash::FileFormat format = flash::writeSourceFormatOf(path);
    const bool whole = m_w.wholeFile->isChecked();
    if (!whole && !flash::parseLength(m_w.writeLength->text())) {
        m_session->showError(flash::writeLengthMessage());
        return;
    }
    const regfile::Read source = regfile::read(path, flash::kMaxSourceFileSize);
    if (source.failure == regfile::Failure::TooLarge) {
        m_session->showError(flash::unreadableFileMessage(path, tr("文件过大")));
        return;
    }
    if (source.failure == regfile::Failure::Unreadable) {
        m_session->showError(flash::unreadableFileMessage(path, source.reason));
        return;
    }
    if (!source.ok()) {
        m_session->showError(source.error);
        return;
    }
    QByteArray data = source.bytes;
    if (format == flash::FileFormat::Text) {
        const flash::TextParse parsed = flash::parseTextFile(data);
        if (!parsed.ok()) {
            m_session->showError(parsed.error);
            return;
        }
        data = parsed.bytes;
    }
    const flash::Operation op = flash::fileWriteOperation(m_w.writeAddress->text(), data, whole,
                                                          m_w.writeLength->text());
    if (!op.ok()) {
        m_session->showError(op.error);
        return;
    }
    queueWrite(op);
}

namespace {
// The panel's fields in the settings file.
QVector<settingsfile::Field> settingsFields(const FlashPanel::Widgets &w)
{
    return {
        {"ReadAdd", w.readAddress},
        {"ReadLen", w.readLength},
        {"WriteAdd", w.writeAddress},
        {"WriteLen", w.writeLength},
        {"EraseAdd", w.eraseAddress},
        {"EraseType", w.eraseType},
        {"CheckAdd", w.verifyAddress},
        {"CheckLen", w.verifyLength},
        {"BackSrceAdd", w.copySource},
        {"BackDesAdd", w.copyDestination},
        {"BackLen", w.copyLength},
    };
}
} // namespace

void FlashPanel::saveTo(QJsonObject &root) const
{
    settingsfile::putFields(root, "FlashData", settingsFields(m_w));
    settingsfile::put(root, "fileDialogDirData", "FlashReadDir", m_readDir);
    settingsfile::put(root, "fileDialogDirData", "FlashWriteDir", m_writeDir);
}

void FlashPanel::restoreFrom(const QJsonObject &root)
{
    settingsfile::applyFields(root, "FlashData", settingsFields(m_w));
    // An empty directory keeps the one the panel starts with.
    const std::optional<QString> readDir = settingsfile::text(root, "fileDialogDirData", "FlashReadDir");
    if (readDir && !readDir->isEmpty())
        m_readDir = *readDir;
    const std::optional<QString> writeDir = settingsfile::text(root, "fileDialogDirData", "FlashWriteDir");
    if (writeDir && !writeDir->isEmpty())
        m_writeDir = *writeDir;
}
