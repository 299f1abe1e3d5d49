/*
 * Builds and checks the device's model block from a library of per-model calibration text files.
 * The library is listed by listModels. A chosen model's file is found only through tableFilePath,
 * against that listing, then read by readTableFile and parsed by parseTable into a Table of
 * exactly kTableSize bytes. buildModelBlock packs four records of padded name plus table, and the
 * decode functions split a block or a device answer back into Records. checkReadBack then looks
 * each decoded model up in the listings and compares its table with the library file, and
 * mismatchMessages turns the results into status text.
 */
#include "core/calibration.h"

#include "core/regular_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace calib {

namespace {

// Keeps only the parent folder and the file name, e.g. "/opt/app/MicCalibrationValue/A1.txt" gives
// "MicCalibrationValue/A1.txt", so messages name the file without the whole path.
QString fileLabelOf(const QString &path)
{
    const QFileInfo fi(path);
    return fi.dir().dirName() + QLatin1Char('/') + fi.fileName();
}

// A Table is ok exactly when its error is empty, so a failure needs only the message set.
Table fail(const QString &error)
{
    Table t;
    t.error = error;
    return t;
}

} // namespace

bool isMicrophone(Component c)
{
    return c == LeftMic || c == RightMic;
}

QString folderName(Component c)
{
    return isMicrophone(c) ? QStringLiteral("MicCalibrationValue") : QStringLiteral("ReceiverCalibrationValue");
}

QString folderPath(Component c, const QString &appDir)
{
    // An empty appDir falls back to the running program's own directory.
    const QString base = appDir.isEmpty() ? QCoreApplication::applicationDirPath() : appDir;
    return base + QLatin1Char('/') + folderName(c);
}

QStringList listModels(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return out;
    // Case-sensitive, since the table is then read from "<model>.txt": a
    // "X.TXT" offered as X would have no table on a case-sensitive file system.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::CaseSensitive,
                                                  QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : files)
        out.append(fi.baseName());
    return out;
}

QString tableFilePath(const QString &folder, const QStringList &models, const QString &model)
{
    // A model only becomes a path when it appears in the folder's listing, so a name taken from a
    // device or a file is never joined into a path on its own.
    if (!models.contains(model))
        return QString();
    return folder + QLatin1Char('/') + model + QStringLiteral(".txt");
}

Table parseTable(const QByteArray &content, const QString &fileLabel)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));

    // Bytes that are not valid UTF-8 are decoded by Qt's usual replacement, and the pieces they
    // produce then fail the whole-number check below.
    QString text = QString::fromUtf8(content);
    // Editors on some systems put a byte-order mark in front.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // Line numbers in messages count from 1. Because pieces are split on any whitespace, a CR left
    // by CR-LF endings and blank lines yield no pieces.
    const QStringList lines = text.split(QLatin1Char('\n'));
    QByteArray values;
    int lastLineWithValues = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QStringList pieces = lines.at(i).split(blanks, Qt::SkipEmptyParts);
        for (const QString &piece : pieces) {
            // The pattern is checked before conversion, so text such as "1.5", "0x10" or "1e3" is
            // refused with a not-an-integer message rather than being partly converted.
            if (!wholeNumber.match(piece).hasMatch())
                return fail(QCoreApplication::translate("Calibration", "校准文件%1第%2行：“%3”不是整数")
                        .arg(fileLabel).arg(lineNo).arg(piece));
            bool ok = false;
            const qlonglong v = piece.toLongLong(&ok);
            // A digit string too long for a 64-bit integer fails toLongLong and is reported as out
            // of range, like any value outside -128 to 255.
            if (!ok || v < kMinValue || v > kMaxValue)
                return fail(QCoreApplication::translate("Calibration", "校准文件%1第%2行：%3超出%4～%5")
                                .arg(fileLabel)
                                .arg(lineNo)
                                .arg(piece)
                                .arg(kMinValue)
                                .arg(kMaxValue));
            // Parsing stops at the first value beyond kTableSize, naming the line where the
            // surplus value appears.
            if (values.size() == kTableSize)
                return fail(QCoreApplication::translate("Calibration", "校准文件%1第%2行：校准值多于%3个")
                        .arg(fileLabel).arg(lineNo).arg(kTableSize));
            // Keeps the low 8 bits: 200 stays 0xC8, and -128 gives 0x80, the same byte as 128.
            values.append(static_cast<char>(static_cast<uchar>(v & 0xFF)));
            lastLineWithValues = lineNo;
        }
    }
    if (values.size() < kTableSize) {
        if (values.isEmpty())
            return fail(QCoreApplication::translate("Calibration", "校准文件%1没有校准值，应为%2个")
                    .arg(fileLabel).arg(kTableSize));
        return fail(QCoreApplication::translate("Calibration", "校准文件%1到第%2行只有%3个校准值，应为%4个")
                        .arg(fileLabel)
                        .arg(lastLineWithValues)
                        .arg(values.size())
                        .arg(kTableSize));
    }
    Table t;
    t.values = values;
    return t;
}

Table readTableFile(const QString &path)
{
    const QString label = fileLabelOf(path);
    // The size limit makes a file over kMaxTableFileSize fail as refused, with the reader's own
    // message, before any parsing.
    const regfile::Read r = regfile::read(path, kMaxTableFileSize);
    if (r.failure == regfile::Failure::Missing)
        return fail(QCoreApplication::translate("Calibration", "校准文件%1不存在").arg(label));
    if (r.refused())
        return fail(r.error);
    if (!r.ok())
        return fail(QCoreApplication::translate("Calibration", "校准文件%1无法打开").arg(label));
    return parseTable(r.bytes, label);
}

Table loadModelTable(const QString &folder, const QStringList &models, const QString &model)
{
    const QString path = tableFilePath(folder, models, model);
    if (path.isEmpty())
        return fail(QCoreApplication::translate("Calibration", "器件型号%1没有校准文件").arg(model));
    // The name-length check comes after the listing check, so an unlisted model is always reported
    // as having no file, even if its name is also too long.
    if (!encodeModelName(model))
        return fail(QCoreApplication::translate("Calibration", "校准文件%1：型号名超过%2字节")
                .arg(fileLabelOf(path)).arg(kModelNameSize));
    return readTableFile(path);
}

std::optional<QByteArray> encodeModelName(const QString &model)
{
    // The limit is in UTF-8 bytes, not characters, so a name of six three-byte characters (18
    // bytes) is refused.
    QByteArray name = model.toUtf8();
    if (name.size() > kModelNameSize)
        return std::nullopt;
    // Pads with zeros, e.g. "AB" becomes 2 bytes plus 14 zeros. A name of exactly 16 bytes gets no
    // terminating zero.
    name.append(QByteArray(kModelNameSize - name.size(), '\0'));
    return name;
}

Block buildModelBlock(const Records &records)
{
    Block b;
    // Records are appended in array order, which is component order, so a full result is 4 × 80 =
    // 320 bytes. The first bad record stops the loop, leaving partial bytes beside the error.
    for (const Record &r : records) {
        if (r.model.isEmpty()) {
            b.error = QCoreApplication::translate("Calibration", "器件型号不得为空");
            return b;
        }
        const auto name = encodeModelName(r.model);
        if (!name) {
            b.error = QCoreApplication::translate("Calibration", "器件型号%1超过%2字节")
                    .arg(r.model).arg(kModelNameSize);
            return b;
        }
        if (r.table.size() != kTableSize) {
            b.error = QCoreApplication::translate("Calibration", "器件型号%1的校准值有%2个，应为%3个")
                    .arg(r.model).arg(r.table.size()).arg(kTableSize);
            return b;
        }
        b.bytes.append(*name);
        b.bytes.append(r.table);
    }
    return b;
}

std::optional<Records> decodeModelBlock(const QByteArray &block)
{
    if (block.size() < kModelBlockSize)
        return std::nullopt;
    Records out;
    for (int c = 0; c < kComponentCount; ++c) {
        // Record c starts at c × 80. For RightReceiver the name is bytes 240–255 and the table
        // bytes 256–319. Without a zero byte, all 16 name bytes are taken.
        const QByteArray name = block.mid(c * kRecordSize, kModelNameSize);
        const int end = name.indexOf('\0');
        out[c].model = QString::fromUtf8(end < 0 ? name : name.left(end));
        out[c].table = block.mid(c * kRecordSize + kModelNameSize, kTableSize);
    }
    return out;
}

std::optional<Records> decodeModelAnswer(const QVector<uchar> &answer)
{
    if (answer.size() < 1 + kModelBlockSize)
        return std::nullopt;
    // Skips the leading result code and takes exactly the next kModelBlockSize bytes.
    return decodeModelBlock(QByteArray(reinterpret_cast<const char *>(answer.constData() + 1), kModelBlockSize));
}

std::array<ReadBackCheck, kComponentCount>
checkReadBack(const Records &device, const QStringList &micModels, const QStringList &receiverModels,
              const std::function<Table(Component, const QString &model)> &fileTable)
{
    std::array<ReadBackCheck, kComponentCount> out;
    for (const Component c : kComponents) {
        const QStringList &models = isMicrophone(c) ? micModels : receiverModels;
        const Record &r = device[c];
        // indexOf gives -1 for a model missing from the listing, and then no file is read and
        // mismatch stays false.
        out[c].index = models.indexOf(r.model);
        if (out[c].index < 0)
            continue;
        const Table t = fileTable(c, r.model);
        // A file that cannot be read or parsed counts as a mismatch, just like a table that
        // differs.
        out[c].mismatch = !t.ok() || t.values != r.table;
    }
    return out;
}

QString mismatchMessage(Component c)
{
    switch (c) {
    case LeftMic:
        return QCoreApplication::translate("Calibration", "左麦克风校验值有误!");
    case RightMic:
        return QCoreApplication::translate("Calibration", "右麦克风校验值有误!");
    case LeftReceiver:
        return QCoreApplication::translate("Calibration", "左受话器校验值有误!");
    case RightReceiver:
        return QCoreApplication::translate("Calibration", "右受话器校验值有误!");
    }
    // Reached only for a value outside the four enumerators.
    return QString();
}

QStringList mismatchMessages(const std::array<ReadBackCheck, kComponentCount> &checks)
{
    QStringList out;
    for (const Component c : kComponents) {
        if (checks[c].mismatch)
            out.append(mismatchMessage(c));
    }
    return out;
}

} // namespace calib
