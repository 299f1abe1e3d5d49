/*
 * Takes a mode file as a template and builds a new mode file from it with fitted WDRC rows.
 * readModeTemplate refuses a template that has a preview fault or a body CRC mismatch, and keeps
 * its header. fittedModeFile reuses the template's sections, code and version, and replaces only
 * the WDRC block and the channel count.
 */
#include "core/fit_modefile.h"

#include "core/file_header.h"

#include <QCoreApplication>

namespace fit {

std::optional<ModeTemplate> readModeTemplate(const QByteArray &file, int eqBands, QString *error)
{
    ModeTemplate t;
    t.preview = pfile::parseModeFile(file, eqBands);
    QString why;
    // A preview fault is reported ahead of tampering, so a file with both shows the fault message.
    if (t.preview.fault != pfile::PreviewFault::None)
        why = pfile::modePreviewMessage(t.preview.fault);
    else if (t.preview.tampered)
        why = QCoreApplication::translate("FitModeFile", "模板模式文件已篡改（文件体与CRC不符）");
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    t.header = file.left(filehead::kHeaderSize);
    return t;
}

std::optional<QByteArray> fittedModeFile(const ModeTemplate &tmpl, const QVector<algo::WdrcChannel> &rows,
                                         int channelCount, QString *error)
{
    pfile::ModeSections sections = tmpl.preview.sections;
    sections.wdrcBlock = algo::buildWdrcAllBlock(rows, tmpl.preview.content.times);
    sections.channelCount = channelCount;
    const std::optional<QByteArray> body = pfile::assembleModeBody(sections);
    if (!body) {
        if (error)
            *error = QCoreApplication::translate("FitModeFile", "模式参数超出文件容量，未生成文件");
        return std::nullopt;
    }
    // The new header carries the length and CRC of the new body, while the code and version are
    // taken from the template's header.
    return filehead::build(filehead::KindMode, filehead::code(tmpl.header), filehead::version(tmpl.header), *body)
           + *body;
}

} // namespace fit
