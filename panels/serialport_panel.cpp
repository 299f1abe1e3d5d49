#include "serialport_panel.h"

#include "panels/portlist.h"
#include "panels/settings_file.h"
#include "session/devicesession.h"
#include "widgets/comboboxcustom.h"

#include <QEvent>
#include <QLabel>
#include <QSerialPortInfo>
#include <QThread>

#include <memory>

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
    connect(m_w.portList, &ComboBoxCustom::signalComboBoxClicked, this, &SerialPortPanel::refreshPorts);
    connect(m_w.portList, QOverload<int>::of(&QComboBox::activated), this, [this] { m_preferred.clear(); });
    m_shownWatch = m_w.portList->window();
    m_shownWatch->installEventFilter(this);
}

SerialPortPanel::~SerialPortPanel()
{
    finishScan();
}

bool SerialPortPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_shownWatch && event->type() == QEvent::Show) {
        m_shownWatch->removeEventFilter(this);
        m_shownWatch = nullptr;
        startScan();
    }
    return QObject::eventFilter(watched, event);
}

SerialPortPanel::SystemPorts SerialPortPanel::scanSystemPorts()
{
    SystemPorts system;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        system.append({info.description(), info.portName()});
    return system;
}

void SerialPortPanel::startScan()
{
    finishScan();
    auto found = std::make_shared<SystemPorts>();
    m_scan = QThread::create([found] { *found = scanSystemPorts(); });
    m_scan->setObjectName(QStringLiteral("port scan"));
    const int number = ++m_scanNumber;
    connect(m_scan, &QThread::finished, this, [this, found, number] {
        // A scan that was waited for and dropped meanwhile has nothing to say.
        if (number != m_scanNumber || !m_scan)
            return;
        m_scan->wait();
        delete m_scan;
        m_scan = nullptr;
        fill(*found);
    });
    m_scan->start();
}

void SerialPortPanel::finishScan()
{
    if (!m_scan)
        return;
    // The system's port lookup is not known to be safe against a second one
    // running beside it, nor may the thread outlive the panel.
    m_scan->wait();
    delete m_scan;
    m_scan = nullptr;
    ++m_scanNumber;
}

void SerialPortPanel::refreshPorts()
{
    // A scan still running began after the last change the user could have
    // made (plugging a cable in before the press), so its result will do.
    if (!m_scan)
        startScan();
}

void SerialPortPanel::fill(const SystemPorts &system)
{
    QComboBox *box = m_w.portList;
    const QStringList extra = portlist::extraPortPaths(qEnvironmentVariable(kExtraPortsVariable));
    const QVector<portlist::Entry> entries = portlist::buildEntries(system, extra);

    bool same = box->count() == entries.size();
    for (int i = 0; same && i < entries.size(); ++i)
        same = box->itemText(i) == entries[i].text && box->itemData(i).toString() == entries[i].portName;
    // The list may be open by now: an unchanged list is left alone, so the
    // open list does not jump under the user's pointer.
    if (!same) {
        const int keep = qMax(0, box->currentIndex());
        box->clear();
        for (const portlist::Entry &e : entries)
            box->addItem(e.text, e.portName);
        // The row stays selected, as the list has always done, even when
        // the ports changed order.
        box->setCurrentIndex(keep);
    }
    const bool firstListing = !m_listed;
    m_listed = true;
    // On the first listing, ports named for this run (the virtual hearing
    // aid of scripts/run) are what a newcomer means to use; the machine's
    // first serial port seldom is. A saved port that is listed wins.
    if (!selectPreferred() && firstListing && !extra.isEmpty())
        box->setCurrentIndex(box->count() - extra.size());
    emit portsListed();
}

void SerialPortPanel::setPreferredPort(const QString &text)
{
    m_preferred = text;
    selectPreferred();
}

bool SerialPortPanel::selectPreferred()
{
    if (m_preferred.isEmpty())
        return false;
    const int index = m_w.portList->findText(m_preferred, Qt::MatchExactly);
    if (index < 0)
        return false;
    m_w.portList->setCurrentIndex(index);
    m_preferred.clear();
    return true;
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
    if (const std::optional<QString> name = settingsfile::text(root, "serialPortData", "SerialName"))
        setPreferredPort(*name);
    const std::optional<QString> rate = settingsfile::text(root, "serialPortData", "SerialFre");
    if (rate && m_w.baudRateChoices) {
        const int i = m_w.baudRateChoices->findText(*rate, Qt::MatchExactly);
        if (i >= 0)
            m_w.baudRateChoices->setCurrentIndex(i);
    }
}
