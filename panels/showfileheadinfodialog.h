#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace Ui {
class ShowFileHeadInfoDialog;
}

// What the version dialog shows of one parameter file: the identification
// code, the version and the time of the download that stored it.
struct FileHeadInfo
{
    QString code;
    QString version;
    int index = 0;    // 0 for firmware and configuration, 1 to 4 for modes
    int readType = 0; // 10 firmware, 6 configuration, 8 mode
    QString time;     // display form, date and time on two lines
};

// Shows the files the device holds ("版本") or an OTA image holds (its
// preview): firmware, configuration and four modes, one group each.
class ShowFileHeadInfoDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kReadFirmware = 10;
    static constexpr int kReadConfig = 6;
    static constexpr int kReadMode = 8;

    explicit ShowFileHeadInfoDialog(QWidget *parent = nullptr);
    ~ShowFileHeadInfoDialog() override;

    // Fills the group of the record's read type (and mode index); a record
    // of any other type or index is ignored.
    void showFileHeadInfo(const FileHeadInfo &info);

private:
    struct Group
    {
        QLabel *code;
        QLabel *version;
        QLabel *time;
    };
    bool groupOf(const FileHeadInfo &info, Group *out) const;

    Ui::ShowFileHeadInfoDialog *ui;
};
