#pragma once

#include <QObject>
#include <QString>
#include <QVector>

class DeviceSession;
class QComboBox;
class QLineEdit;
class QWidget;

// The "全局操作" group of the "OTA" tab: one flash image holding the fixed
// images shipped beside the program, the firmware package, the mode files
// and the configuration file named in the tab's path fields ("生成镜像文件"),
// and the preview of such an image in the version dialog ("预览镜像文件").
// Nothing goes to the device.
class OtaImagePanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QWidget *dialogParent = nullptr;
        QLineEdit *firmwarePath = nullptr; // firmwareUpdataFilePathlineEdit
        QLineEdit *configPath = nullptr;   // configFilePathEdit
        QComboBox *modeCount = nullptr;    // exportArgCountBox
        QVector<QLineEdit *> modePaths;    // AlgArgUpdataFilePathlineEdit_1 ... _4
        QString appDir;                    // where "OTAData" is; empty: the program's folder
    };

    OtaImagePanel(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);

    void build();
    void preview();

private:
    DeviceSession *m_session;
    Widgets m_w;
};
