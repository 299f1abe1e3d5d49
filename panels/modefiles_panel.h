#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class DeviceSession;
class FileHeadBuilder;
class FileTransfer;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

// Mode files: one listening mode's WDRC, NR, NLI and EQ settings behind a
// file header. Generated from the algorithm panels and previewed back into
// them; on the "OTA" tab, one row per mode to choose a file, download it as
// that mode, or read the device's mode back into a new file.
class ModeFilesPanel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kModes = 4;

    struct Widgets
    {
        QWidget *dialogParent = nullptr;
        QComboBox *channelCount = nullptr; // WDRCChannelCounBox: stated in the file, set by the preview
        QLineEdit *attack = nullptr;       // WDRCATLineEdit
        QLineEdit *release = nullptr;      // WDRCRTLineEdit
        QLineEdit *nliLeft = nullptr;      // NRNLICalibrationLeftLineEdit
        QLineEdit *nliRight = nullptr;     // NRNLICalibrationRightLineEdit
        QComboBox *rowCount = nullptr;     // exportArgCountBox
        QVector<QGroupBox *> groups;       // algGroupBox_1 ... _4
        QVector<QLineEdit *> paths;        // AlgArgUpdataFilePathlineEdit_1 ... _4
        QVector<QLabel *> errors;          // AlgArgErrorLabel_1 ... _4
    };

    // The algorithm panels' payload builders and show functions (show: the
    // bytes after the result code; false and nothing changed when short).
    struct Sources
    {
        std::function<QByteArray()> wdrcBlock;
        std::function<QByteArray()> nrPayload;
        std::function<QByteArray()> nliPayload;
        std::function<QByteArray()> eqPayload;
        std::function<bool(const QByteArray &)> showWdrcBlock;
        std::function<bool(const QByteArray &)> showNr;
        std::function<bool(const QByteArray &)> showNli;
        std::function<bool(const QByteArray &)> showEq;
        std::function<int()> eqBandCount;
    };

    ModeFilesPanel(DeviceSession *session, FileHeadBuilder *heads, FileTransfer *transfer, const Widgets &w,
                   const Sources &sources, QObject *parent = nullptr);

    void generate();
    void preview();
    void rowCountChanged(const QString &text);
    // Mode 1 ... 4.
    void browse(int mode);
    void pathEdited(int mode);
    int download(int mode);
    void readBack(int mode);

    // The panel's part of the settings file.
    void saveTo(QJsonObject &root) const;
    void restoreFrom(const QJsonObject &root);

private:
    bool validMode(int mode) const;

    DeviceSession *m_session;
    FileHeadBuilder *m_heads;
    FileTransfer *m_transfer;
    Widgets m_w;
    Sources m_src;
};
