#include "serialport_panel.h"

#include "core/portlist.h"
#include "core/settings_file.h"
#include "session/devicesession.h"
#include "widgets/comboboxcustom.h"

#include <QLabel>
#include <QSerialPortInfo>

namespace {
const char kExtraPortsVariable[] = "HAC_EXTRA_PORTS";
}

SerialPortPanel::SerialPortPanel(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
{
    m_w.portList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_w.portList->setMinimumContentsLength(5);
    refreshPorts();
    connect(m_w.portList, &ComboBoxCustom::signalComboBoxClicked, this, &SerialPortPanel::refreshPorts);
}

void SerialPortPanel::refreshPorts()
{
    QComboBox *box = m_w.portList;
    const int keep = qMax(0, box->currentIndex());

    QVector<QPair<QString, QString>> system;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        system.append({info.description(), info.portName()});
    const QStringList extra = portlist::extraPortPaths(qEnvironmentVariable(kExtraPortsVariable));

    box->clear();
    for (const portlist::Entry &e : portlist::buildEntries(system, extra))
        box->addItem(e.text, e.portName);
    box->setCurrentIndex(keep);
}

void SerialPortPanel::open()
{
    // The entry carries its port name; reading it back from the text is only
    // a fallback, since a description may hold parentheses of its own.
    QString port = m_w.portList->currentData().toString();
    if (port.isEmpty())
        port = portlist::portNameFromEntry(m_w.portList->currentText());
    m_session->openPort(port, m_w.baudRate->text().toInt(nullptr, 10));
}

void SerialPortPanel::close()
{
    m_session->closePort();
}

void SerialPortPanel::saveTo(QJsonObject &root) const
{
    settingsfile::put(root, "serialPortData", "SerialName", m_w.portList->currentText());
    settingsfile::put(root, "serialPortData", "SerialFre", m_w.baudRate->text());
}

// The line settings are fixed, so the saved rate only moves the hidden list;
// a port that is not plugged in now leaves the selection as it is.
void SerialPortPanel::restoreFrom(const QJsonObject &root)
{
    if (const std::optional<QString> name = settingsfile::text(root, "serialPortData", "SerialName")) {
        const int i = m_w.portList->findText(*name, Qt::MatchExactly);
        if (i >= 0)
            m_w.portList->setCurrentIndex(i);
    }
    const std::optional<QString> rate = settingsfile::text(root, "serialPortData", "SerialFre");
    if (rate && m_w.baudRateChoices) {
        const int i = m_w.baudRateChoices->findText(*rate, Qt::MatchExactly);
        if (i >= 0)
            m_w.baudRateChoices->setCurrentIndex(i);
    }
}
