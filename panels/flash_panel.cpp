#include "flash_panel.h"

#include "core/atomic_file.h"
#include "core/regular_file.h"
#include "panels/settings_file.h"

#include "panels/panel_settings.h"

#include "link/commands.h"
#include "link/serialwork.h"
#include "widgets/dialogs.h"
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
#include <QTextCursor>
#include <QTextEdit>

#include <climits>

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

    m_answers.on(Update, update::FlashRead, [this](const QVector<uchar> &p) { answerRead(p); });
    m_answers.on(Update, update::FlashVerify, [this](const QVector<uchar> &p) { showFlashData(flash::verifyResultText(p), 4); });

    connect(session, &DeviceSession::queueStopped, this,
            [this](const QString &why) { abandonReads(why.isEmpty() ? portClosedText() : why); });
    // Every answer of a finished queue has been handled by now; a read still
    // waiting for chunks lost them on the way (frames refused part-way).
    connect(session, &DeviceSession::operationFinished, this, [this] {
        if (!m_reads.isEmpty() && !m_session->worker()->isBusy())
            abandonReads(QString());
    });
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

bool FlashPanel::startRead(Destination dest, const flash::Operation &op, Read read)
{
    read.dest = dest;
    read.chunksLeft = op.payloads.size();
    read.expected = op.total;
    m_session->setReadBackTotal(progressTotal(op.total));
    if (dest == ToWindow) {
        // The window shows the newest read only: what older ones still bring
        // would land in the cleared field.
        for (Read &r : m_reads) {
            if (r.dest == ToWindow)
                r.discard = true;
        }
    }
    m_session->resetProgress();
    emit flashReadDestinationChanged(dest);
    m_reads.enqueue(read);
    DeviceRequests frames;
    frames.reserve(op.payloads.size());
    for (const QByteArray &p : op.payloads)
        frames.append(m_answers.request(Update, update::FlashRead, p));
    if (m_session->submit(frames) != 0) {
        // The port is not open (the worker has said so); any frame queued
        // before the refusal goes with the port.
        Read dropped = m_reads.takeLast();
        if (dropped.file)
            dropped.file->cancelWriting();
        return false;
    }
    return true;
}

void FlashPanel::readToWindow()
{
    m_session->setReadBackTotal(0);
    m_w.readText->clear();
    const flash::Operation op = flash::readOperation(m_w.readAddress->text(), m_w.readLength->text());
    if (!op.ok()) {
        m_session->showError(op.error);
        return;
    }
    startRead(ToWindow, op, Read());
}

void FlashPanel::readToFile()
{
    m_session->setReadBackTotal(0);
    const flash::Operation op = flash::readOperation(m_w.readAddress->text(), m_w.readLength->text());
    if (!op.ok()) {
        m_session->showError(op.error);
        return;
    }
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
    read.path = path;
    read.text = format == flash::FileFormat::Text;
    read.file = std::make_shared<QSaveFile>(path);
    QString why;
    if (!afile::open(*read.file, &why)) {
        m_session->showError(flash::unwritableFileMessage(path, why));
        return;
    }
    startRead(ToFile, op, read);
}

void FlashPanel::answerRead(const QVector<uchar> &payload)
{
    if (m_reads.isEmpty()) {
        qDebug() << "flash read answer without a read under way";
        return;
    }
    QByteArray bytes;
    bytes.reserve(payload.size());
    for (int i = 1; i < payload.size(); ++i)
        bytes.append(char(payload.at(i)));
    if (m_reads.head().dest == ToWindow)
        showFlashData(flash::spacedHex(bytes), 2);
    else
        storeChunk(bytes);
}

void FlashPanel::showFlashData(const QString &text, int kind)
{
    switch (kind) {
    case 2:
        appendToWindow(text);
        break;
    case 3:
        if (const auto bytes = flash::bytesOfSpacedHex(text))
            storeChunk(*bytes);
        else
            qWarning() << "flash read text that is not hex pairs";
        break;
    case 4:
        m_w.verifyResult->setText(text);
        break;
    default:
        break;
    }
}

void FlashPanel::appendToWindow(const QString &text)
{
    bool show = true;
    if (!m_reads.isEmpty() && m_reads.head().dest == ToWindow) {
        Read &read = m_reads.head();
        show = !read.discard;
        read.received += quint64(text.size() / 3);
        if (--read.chunksLeft <= 0)
            m_reads.dequeue();
    }
    if (!show)
        return;
    QTextCursor end(m_w.readText->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    m_w.readText->moveCursor(QTextCursor::End);
}

void FlashPanel::storeChunk(const QByteArray &bytes)
{
    if (m_reads.isEmpty() || m_reads.head().dest != ToFile) {
        qDebug() << "flash read data for a file, but no read into a file is under way";
        return;
    }
    Read &read = m_reads.head();
    read.received += quint64(bytes.size());
    if (!read.discard) {
        const QByteArray out = read.text ? flash::spacedHex(bytes).toLatin1() : bytes;
        if (read.file->write(out) != out.size()) {
            // The rest of its chunks are still on the way and are counted
            // off, so the reads behind it get their own.
            m_session->failAtEnd(Outcome::fileRefused(flash::unwritableFileMessage(read.path, read.file->errorString())));
            read.file->cancelWriting();
            read.discard = true;
        }
    }
    if (--read.chunksLeft <= 0) {
        Read done = m_reads.dequeue();
        finishFile(done);
    }
}

void FlashPanel::finishFile(Read &read)
{
    if (read.discard)
        return;
    if (read.received != read.expected) {
        read.file->cancelWriting();
        m_session->failAtEnd(Outcome::badAnswer(
            flash::readInterruptedMessage(read.path, read.received, read.expected, tr("数据长度不符"))));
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
    while (!m_reads.isEmpty()) {
        Read read = m_reads.dequeue();
        if (read.dest != ToFile || read.discard)
            continue;
        read.file->cancelWriting();
        message = flash::readInterruptedMessage(read.path, read.received, read.expected, why);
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
