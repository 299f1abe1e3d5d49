#include "fileheadinfodialog.h"
#include "ui_fileheadinfodialog.h"

#include "core/file_header.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

constexpr int kFieldLength = 7;

bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

} // namespace

FileHeadInfoDialog::FileHeadInfoDialog(int type, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::FileHeadInfoDialog)
    , type(type)
{
    ui->setupUi(this);
    setWindowTitle(tr("设置生产封包参数"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // One byte per character: anything beyond ASCII would need more than the
    // 8 bytes the header has for the code.
    ui->FileIdentificationCodeLineEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x20-\\x7E]{0,7}")), ui->FileIdentificationCodeLineEdit));
    // Room for the widest seven characters whatever the labels beside them
    // take, which in some languages is most of the dialog.
    const int fieldWidth = ui->FileIdentificationCodeLineEdit->fontMetrics().horizontalAdvance(
                               QString(kFieldLength, QLatin1Char('W'))) + 16;
    ui->FileIdentificationCodeLineEdit->setMinimumWidth(fieldWidth);
    ui->FileVersionLineEdit->setMinimumWidth(fieldWidth);
    // A firmware package carries the version of the firmware it was made from.
    ui->FileVersionLineEdit->setEnabled(type != filehead::KindFirmware);
    connect(ui->FileVersionLineEdit, &QLineEdit::textChanged, this,
            &FileHeadInfoDialog::on_FileIdentificationCodeLineEdit_textChanged);
}

FileHeadInfoDialog::~FileHeadInfoDialog()
{
    delete ui;
}

void FileHeadInfoDialog::setFields(const QString &version, const QString &code)
{
    ui->FileVersionLineEdit->setText(version);
    ui->FileIdentificationCodeLineEdit->setText(code);
}

QString FileHeadInfoDialog::versionText() const
{
    return ui->FileVersionLineEdit->text();
}

QString FileHeadInfoDialog::codeText() const
{
    return ui->FileIdentificationCodeLineEdit->text();
}

void FileHeadInfoDialog::on_ConfirmBtn_clicked()
{
    QLineEdit *version = ui->FileVersionLineEdit;
    QLineEdit *code = ui->FileIdentificationCodeLineEdit;
    if (version->text().isEmpty() || code->text().isEmpty()) {
        ui->errorShowLabel->setText(tr("参数不得为空"));
        return;
    }
    QLineEdit *tooShort = nullptr;
    if (version->text().size() < kFieldLength)
        tooShort = version;
    else if (code->text().size() < kFieldLength)
        tooShort = code;
    if (tooShort) {
        ui->errorShowLabel->setText(tr("数据长度不可小于7"));
        tooShort->setCursorPosition(tooShort->text().size());
        tooShort->setFocus();
        return;
    }
    // The validator stops typing, not a default restored from the JSON file.
    if (!isPrintableAscii(code->text())) {
        ui->errorShowLabel->setText(tr("识别码只能使用ASCII字符"));
        code->setFocus();
        return;
    }
    emit signalSaveData(type, version->text(), code->text());
    accept();
}

void FileHeadInfoDialog::on_FileIdentificationCodeLineEdit_textChanged(const QString &arg1)
{
    Q_UNUSED(arg1)
    if (!ui->errorShowLabel->text().isEmpty())
        ui->errorShowLabel->clear();
}
