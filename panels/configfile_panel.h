#pragma once

#include "core/calibration.h"
#include "core/config_codec.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class DeviceSession;
class FileHeadBuilder;
class FileTransfer;
class QLabel;
class QLineEdit;
class QWidget;

// The configuration file: the configuration tab's values and component models
// behind a file header. Generated from the tab and previewed back into it; on
// the "OTA" tab, a path to download to the device (followed by reading the
// whole configuration back) and a read-back of the device's file.
class ConfigFilePanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QWidget *dialogParent = nullptr;
        QLineEdit *path = nullptr;  // configFilePathEdit
        QLabel *error = nullptr;    // cfgFileShowErrorLabel
    };

    // The configuration tab's values and model block, their show functions
    // and its read-all.
    struct Sources
    {
        // Nothing, with the message, while a gain is missing.
        std::function<std::optional<cfg::Values>(QString *error)> values;
        std::function<calib::Block()> modelBlock;
        std::function<void(const cfg::Values &)> showValues;
        std::function<void(const calib::Records &)> showModels;
        std::function<int()> readAll;
    };

    ConfigFilePanel(DeviceSession *session, FileHeadBuilder *heads, FileTransfer *transfer, const Widgets &w,
                    const Sources &sources, QObject *parent = nullptr);

    void generate();
    void preview();
    void browse();
    void pathEdited();
    int download();
    void readBack();

    // The panel's part of the settings file.
    void saveTo(QJsonObject &root) const;
    void restoreFrom(const QJsonObject &root);

private:
    DeviceSession *m_session;
    FileHeadBuilder *m_heads;
    FileTransfer *m_transfer;
    Widgets m_w;
    Sources m_src;
};
