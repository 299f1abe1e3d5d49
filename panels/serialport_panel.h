#pragma once

#include <QJsonObject>
#include <QObject>

class ComboBoxCustom;
class DeviceSession;
class QComboBox;
class QLabel;

// The "串口配置" page: the list of ports (system ports and the extra ones of
// HAC_EXTRA_PORTS), open and close.
class SerialPortPanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        ComboBoxCustom *portList = nullptr; // SerialNameBox
        QLabel *baudRate = nullptr;         // FreLabel
        QComboBox *baudRateChoices = nullptr; // comboBoxFre: hidden, mirrors the saved rate only
    };

    SerialPortPanel(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);

    // The panel's part of the settings file.
    void saveTo(QJsonObject &root) const;
    void restoreFrom(const QJsonObject &root);

    void refreshPorts();
    void open();
    void close();

private:
    DeviceSession *m_session;
    Widgets m_w;
};
