/*
 * Checks and runs the fit command. checkFitArgs validates each option's text before anything is
 * read, and runFit assumes that check has passed because it dereferences the parsed ear, rule and
 * numbers without testing them again. runFit reads the audiogram and, when a template is given,
 * the EQ channel range and the template mode file. It then settles the channel count, reads the
 * bands and calls fit::firstFit. The result goes to the Report as a per-channel JSON array and as
 * a fixed-width table, with unreachable channels counted. Finally the fitted rows are written into
 * the template as the mode file.
 */
#include "fit.h"

#include "core/alg_limits.h"
#include "core/channelrange.h"
#include "core/fit_modefile.h"
#include "core/fitting.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace cli {

namespace {

// Rounds to one decimal with std::round, so halves go away from zero, e.g. 1.26 becomes 12.6, then
// 13, then 1.3.
double tenth(double v)
{
    return std::round(v * 10) / 10;
}

// Text that does not convert gives nullopt, and so do inf and nan, so an option can never carry a
// non-finite value.
std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

QString oneDecimal(double v)
{
    return QString::number(tenth(v), 'f', 1);
}

} // namespace

// Returns the first problem found. An empty option is accepted here and is given its default in
// runFit.
QString checkFitArgs(const FitArgs &a)
{
    if (a.audiogram.isEmpty())
        return QStringLiteral("fit needs --audiogram FILE");
    if (!a.ear.isEmpty() && !fit::earFromKey(a.ear))
        return QStringLiteral("--ear takes left or right");
    if (!a.rule.isEmpty() && !fit::ruleFromKey(a.rule))
        return QStringLiteral("--rule takes nal-rp or half-gain");
    if (!a.cr.isEmpty()) {
        const std::optional<double> cr = number(a.cr);
        // Both bounds are inclusive, so exactly kCrMin or kCrMax is accepted.
        if (!cr || *cr < algo::kCrMin || *cr > algo::kCrMax)
            return QStringLiteral("--cr takes a ratio from %1 to %2").arg(oneDecimal(algo::kCrMin), oneDecimal(algo::kCrMax));
    }
    if (!a.ct.isEmpty()) {
        const std::optional<double> ct = number(a.ct);
        if (!ct || *ct < fit::kCtSpeechLevelMin || *ct > fit::kCtSpeechLevelMax)
            return QStringLiteral("--ct takes an overall speech level from %1 to %2 dB SPL")
                .arg(fit::kCtSpeechLevelMin)
                .arg(fit::kCtSpeechLevelMax);
    }
    if (!a.channels.isEmpty()) {
        bool ok = false;
        const int n = a.channels.toInt(&ok);
        // The message lists every count in kWdrcChannelCounts, so it stays in step with what
        // isWdrcChannelCount accepts.
        if (!ok || !algo::isWdrcChannelCount(n)) {
            QStringList counts;
            for (int c : algo::kWdrcChannelCounts)
                counts << QString::number(c);
            return QStringLiteral("--channels takes one of %1").arg(counts.join(QStringLiteral(", ")));
        }
    }
    // --mode-out and --template go both or neither, because the output is always the template
    // rewritten.
    if (a.modeOut.isEmpty() != a.modeTemplate.isEmpty())
        return QStringLiteral("--mode-out OUT and --template MODEFILE go together");
    return QString();
}

Exit runFit(Report &report, const FitArgs &a)
{
    const fit::AudiogramRead read = fit::readAudiogramFile(a.audiogram);
    if (!read.audiogram)
        return report.fail(FileRefused, read.error);
    const fit::Audiogram &audiogram = *read.audiogram;

    fit::FitOptions options;
    // ruleFromKey and earFromKey are dereferenced directly, which relies on checkFitArgs having
    // accepted the keys.
    options.rule = a.rule.isEmpty() ? fit::Rule::NalRp : *fit::ruleFromKey(a.rule);
    // With no --ear, the right ear is fitted when the audiogram marks it tested, else the left.
    options.ear = !a.ear.isEmpty() ? *fit::earFromKey(a.ear) : audiogram.right.tested ? fit::Ear::Right : fit::Ear::Left;
    if (!a.cr.isEmpty())
        options.cr = *number(a.cr);
    if (!a.ct.isEmpty())
        options.ctSpeechLevel = *number(a.ct);

    // The template gives the MPO of channels without a UCL, the EQ the rows
    // play through and everything in the file beside the WDRC block.
    std::optional<fit::ModeTemplate> tmpl;
    fit::EqCurve eq;
    if (!a.modeTemplate.isEmpty()) {
        // The EQ range file is read first because its number of texts is the EQ band count the
        // template is parsed against, and it also gives the band frequencies.
        const algo::RangeFile eqFile = algo::readEqChannelRange();
        if (!eqFile.ok())
            return report.fail(FileRefused, algo::rangeFileMessage(algo::RangeFileUse::Eq, eqFile.error));
        QFile file(a.modeTemplate);
        // A missing template and one that cannot be opened get separate messages, both ending with
        // FileRefused.
        if (!file.exists())
            return report.fail(FileRefused, QStringLiteral("模板模式文件不存在: %1").arg(a.modeTemplate));
        if (!file.open(QIODevice::ReadOnly))
            return report.fail(FileRefused, QStringLiteral("文件无法打开: %1").arg(a.modeTemplate));
        QString why;
        tmpl = fit::readModeTemplate(file.readAll(), eqFile.texts.size(), &why);
        if (!tmpl)
            return report.fail(FileRefused, QStringLiteral("%1: %2").arg(a.modeTemplate, why));
        eq.hz = fit::eqBandFrequencies(eqFile.texts);
        eq.gains = tmpl->preview.content.eq;
    }

    // The channel count is --channels first, then the count the template shows, else
    // kDefaultFitChannels. For example, with no --channels and a template showing 12, the count is
    // 12.
    const int channelCount = !a.channels.isEmpty() ? a.channels.toInt()
                             : tmpl               ? tmpl->preview.shownChannels
                                                  : kDefaultFitChannels;
    // Only a template's count can fail here, since --channels was checked already. It is reported
    // as a usage error that asks for --channels.
    if (!algo::isWdrcChannelCount(channelCount))
        return report.fail(Usage, QStringLiteral("the template states %1 channels; give --channels N").arg(channelCount));
    QString why;
    const std::optional<QVector<fit::ChannelBand>> bands = fit::readChannelBands(channelCount, &why);
    if (!bands)
        return report.fail(FileRefused, why);

    // Without a template, firstFit gets no current rows to start from.
    const QVector<algo::WdrcChannel> current = tmpl ? tmpl->preview.content.channels : QVector<algo::WdrcChannel>();
    const fit::FitResult result = fit::firstFit(audiogram, options, *bands, current, eq);
    if (!result.ok())
        return report.fail(FileRefused, result.error);

    QJsonObject &f = report.fields();
    f.insert(QStringLiteral("rule"), fit::ruleKey(options.rule));
    f.insert(QStringLiteral("ear"), fit::earKey(options.ear));
    f.insert(QStringLiteral("channelCount"), channelCount);
    QJsonArray channels;
    report.line(QStringLiteral("%1 first fit, %2 ear, %3 channels, CR %4, compression from %5 dB SPL speech")
                    .arg(fit::ruleName(options.rule), fit::earKey(options.ear))
                    .arg(channelCount)
                    .arg(oneDecimal(options.cr))
                    .arg(options.ctSpeechLevel));
    // The column header, which the widths in the row format below line up with.
    report.line(QStringLiteral(" ch  band Hz     Gain  CT   CR  MPO  target65  pred50  pred65  pred80"));
    QVector<algo::WdrcChannel> rows;
    int unreachable = 0;
    for (int k = 0; k < result.channels.size(); ++k) {
        const fit::ChannelFit &c = result.channels.at(k);
        rows.append(c.row);
        // CR and the dB gains are rounded to one decimal in JSON, while gain, CT and MPO are put
        // in as they are.
        channels.append(QJsonObject{{QStringLiteral("index"), k + 1},
                                    {QStringLiteral("lowHz"), c.band.lowHz},
                                    {QStringLiteral("highHz"), c.band.highHz},
                                    {QStringLiteral("gain"), c.row.gain},
                                    {QStringLiteral("ct"), c.row.ct},
                                    {QStringLiteral("cr"), tenth(c.row.cr)},
                                    {QStringLiteral("mpo"), c.row.mpo},
                                    {QStringLiteral("target65"), tenth(c.target65)},
                                    {QStringLiteral("predicted50"), tenth(c.predicted.gain50)},
                                    {QStringLiteral("predicted65"), tenth(c.predicted.gain65)},
                                    {QStringLiteral("predicted80"), tenth(c.predicted.gain80)},
                                    {QStringLiteral("clamped"), c.clamped}});
        QString note;
        // A clamped channel is counted, and its row names the value limits that kept it from its
        // target.
        if (c.clamped) {
            ++unreachable;
            note = QStringLiteral("  unreachable (%1)").arg(fit::limitNames(c.limits).join(QStringLiteral(", ")));
        }
        // The band label is left-aligned in 11 columns, and the numbers are right-aligned to the
        // header's widths.
        report.line(QStringLiteral("%1  %2 %3 %4 %5 %6 %7 %8 %9 %10%11")
                        .arg(k + 1, 3)
                        .arg(QStringLiteral("%1-%2").arg(c.band.lowHz).arg(c.band.highHz), -11)
                        .arg(c.row.gain, 4)
                        .arg(c.row.ct, 4)
                        .arg(oneDecimal(c.row.cr), 4)
                        .arg(c.row.mpo, 4)
                        .arg(oneDecimal(c.target65), 9)
                        .arg(oneDecimal(c.predicted.gain50), 7)
                        .arg(oneDecimal(c.predicted.gain65), 7)
                        .arg(oneDecimal(c.predicted.gain80), 7)
                        .arg(note));
    }
    f.insert(QStringLiteral("channels"), channels);
    if (unreachable > 0)
        report.line(QStringLiteral("%1 channel(s) cannot reach the target within the value ranges").arg(unreachable));

    // The mode file is written only after every row is shown, so a refused write still leaves the
    // table printed.
    if (tmpl) {
        // fittedModeFile receives the template, the fitted rows and the channel count, and why
        // holds its reason when it returns nothing.
        const std::optional<QByteArray> bytes = fit::fittedModeFile(*tmpl, rows, channelCount, &why);
        if (!bytes)
            return report.fail(FileRefused, why);
        if (!pfile::saveWholeFile(a.modeOut, *bytes))
            return report.fail(FileRefused, pfile::writeFailedMessage(a.modeOut));
        f.insert(QStringLiteral("modeFile"), a.modeOut);
        report.line(QStringLiteral("Mode file written to %1 (from template %2)").arg(a.modeOut, a.modeTemplate));
    }
    return Ok;
}

} // namespace cli
