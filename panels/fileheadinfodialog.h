#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class FileHeadInfoDialog;
}

// Asks for the identification code and the version that go into a parameter
// file's header. Both are 7 characters; the version is d.dd.dd and, for a
// firmware package, the one the device reported, so it cannot be edited.
// The code takes ASCII only, so that each field stays 8 bytes wide.
class FileHeadInfoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FileHeadInfoDialog(int type, QWidget *parent = nullptr);
    ~FileHeadInfoDialog() override;

    int fileType() const { return type; }
    void setFields(const QString &version, const QString &code);
    QString versionText() const;
    QString codeText() const;

signals:
    void signalSaveData(int type, QString FileVersion, QString FileCode);

public slots:
    void on_ConfirmBtn_clicked();
    void on_FileIdentificationCodeLineEdit_textChanged(const QString &arg1);

private:
    Ui::FileHeadInfoDialog *ui;
    int type;
};
