#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

class ComboBoxCustom;
class DeviceSession;
class QComboBox;
class QLabel;
class QThread;

// The "串口配置" page: the list of ports (system ports and the extra ones of
// HAC_EXTRA_PORTS), open and close.
//
// Asking the system for its ports takes long enough to be felt at start-up
// (tens of ms, more with many USB devices), so the list is first filled once
// the window has been shown, from a scan in a thread of its own. A press on
// the list scans again the same way: the list opens at once with what it
// holds and takes in a port that came or went as soon as the scan ends,
// without holding up the window.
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
    ~SerialPortPanel() override;

    // The panel's part of the settings file.
    void saveTo(QJsonObject &root) const;
    void restoreFrom(const QJsonObject &root);

    // Starts a scan (unless one is running) and refills the list when it
    // ends, with portsListed(); the selected index stays. The first listing selects the saved port when it is listed,
    // else the first of the ports named in HAC_EXTRA_PORTS, if any.
    void refreshPorts();
    // Selects the entry showing `text` when the list has it; otherwise the
    // text is kept and selected when a later filling of the list brings it.
    // The user's own pick in the list ends the wait.
    void setPreferredPort(const QString &text);
    void open();
    void close();

signals:
    // The list has been (re)filled.
    void portsListed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using SystemPorts = QVector<QPair<QString, QString>>; // (description, port name)
    static SystemPorts scanSystemPorts();
    void startScan();
    void finishScan();
    void fill(const SystemPorts &system);
    bool selectPreferred();

    DeviceSession *m_session;
    Widgets m_w;
    QObject *m_shownWatch = nullptr; // the window whose first show starts the scan
    QThread *m_scan = nullptr;
    int m_scanNumber = 0;
    QString m_preferred;
    bool m_listed = false; // the list has been filled once
};
