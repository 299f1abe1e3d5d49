/*
 * Shows the code, version and time of the firmware, configuration and four mode files in a
 * fixed-size dialog built from its form. Each record picks its row of labels by read type and, for
 * modes, by index 1 to 4.
 */
#include "showfileheadinfodialog.h"

#include <QLabel>
#include "ui_showfileheadinfodialog.h"

ShowFileHeadInfoDialog::ShowFileHeadInfoDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ShowFileHeadInfoDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("版本信息"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(350, 323);
}

ShowFileHeadInfoDialog::~ShowFileHeadInfoDialog()
{
    delete ui;
}

// Returns false, leaving out untouched, for any read type other than the three constants, or for a
// mode index outside 1 to 4.
bool ShowFileHeadInfoDialog::groupOf(const FileHeadInfo &info, Group *out) const
{
    switch (info.readType) {
    case kReadFirmware:
        *out = {ui->FirmWareFileCodeLabel, ui->FirmWareFileVersionLabel, ui->FirmWareFileTimeLabel};
        return true;
    case kReadConfig:
        *out = {ui->CfgFileCodeLabel, ui->CfgFileVersionLabel, ui->CfgFileTimeLabel};
        return true;
    case kReadMode:
        switch (info.index) {
        case 1: *out = {ui->Mode1FileCodeLabel, ui->Mode1FileVersionLabel, ui->Mode1FileTimeLabel}; return true;
        case 2: *out = {ui->Mode2FileCodeLabel, ui->Mode2FileVersionLabel, ui->Mode2FileTimeLabel}; return true;
        case 3: *out = {ui->Mode3FileCodeLabel, ui->Mode3FileVersionLabel, ui->Mode3FileTimeLabel}; return true;
        case 4: *out = {ui->Mode4FileCodeLabel, ui->Mode4FileVersionLabel, ui->Mode4FileTimeLabel}; return true;
        default: return false;
        }
    default:
        return false;
    }
}

void ShowFileHeadInfoDialog::showFileHeadInfo(const FileHeadInfo &info)
{
    Group g{};
    if (!groupOf(info, &g))
        return;
    g.code->setText(info.code);
    g.version->setText(info.version);
    g.time->setText(info.time);
    // The date and time lines must show whole whatever the font: the form's
    // column was sized for another one.
    const QStringList lines = info.time.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString &line : lines)
        widest = qMax(widest, g.time->fontMetrics().horizontalAdvance(line));
    const int frame = 2 * g.time->margin() + 2;
    // qMax keeps any larger minimum the form already set, so the label only grows.
    g.time->setMinimumWidth(qMax(g.time->minimumWidth(), widest + frame));
    g.time->setMinimumHeight(qMax(g.time->minimumHeight(), int(lines.size()) * g.time->fontMetrics().lineSpacing() + frame));
}
