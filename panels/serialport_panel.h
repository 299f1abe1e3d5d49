#pragma once

#include <QObject>

class ComboBoxCustom;
class DeviceSession;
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
    };

    SerialPortPanel(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);

    void refreshPorts();
    void open();
    void close();

private:
    DeviceSession *m_session;
    Widgets m_w;
};
