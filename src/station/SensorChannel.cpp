#include "station/SensorChannel.h"

#include "io/SensorLink.h"
#include "io/SerialPortMap.h"

namespace station {

SensorChannel::SensorChannel(int index, const config::SensorSettings& settings, io::SerialPortMap& ports,
                             QObject* parent)
    : QObject(parent), m_index(index), m_settings(settings), m_ports(ports),
      m_history(std::make_unique<recording::GfHistory>())
{
}

SensorChannel::~SensorChannel() = default;

void SensorChannel::TakeRunSettings()
{
    m_enabled = m_settings.enableSensor != 0;
    m_endpoint.transport = core::TransportOfCode(m_settings.comProtocol);
    m_endpoint.comPort = m_settings.comPort;
    m_endpoint.baudCode = m_settings.baudRate;
    m_endpoint.host = m_settings.ipAddress;
    m_endpoint.portText = m_settings.portNumber;
    m_name = config::CutUtf8(m_settings.sensorName, config::kNameBytes);
    m_portLossShown = false;
}

io::SensorLink& SensorChannel::OpenLink()
{
    if (m_link) {
        m_link->disconnect(this);
        m_link->close();
        // It may be the link whose signal is being delivered now.
        m_link.release()->deleteLater();
    }
    m_link = io::MakeLink(m_endpoint, m_ports);
    m_link->setParent(this);
    m_link->setObjectName(QStringLiteral("Sensor %1 link").arg(number()));
    // Connected before anyone else: the channel's state follows the link first.
    connect(m_link.get(), &io::SensorLink::opened, this, &SensorChannel::OnOpened);
    connect(m_link.get(), &io::SensorLink::openFailed, this, &SensorChannel::OnOpenFailed);
    connect(m_link.get(), &io::SensorLink::lost, this, &SensorChannel::OnLost);
    m_link->open();
    return *m_link;
}

void SensorChannel::CloseTcpLink()
{
    if (m_link && m_link->transport() == core::Transport::Tcp && m_link->isOpen())
        m_link->close();
}

void SensorChannel::OnOpened()
{
    if (m_link->transport() == core::Transport::Serial)
        setStatusToolTip(QString()); // a reason shown before no longer holds
}

void SensorChannel::OnOpenFailed(const QString& reason)
{
    // The operator sees "CONNECTION FAILURE" later; why a port did not open waits in the tool tip.
    // A TCP sensor that cannot be reached takes no further part in this recording.
    if (m_link->transport() == core::Transport::Serial)
        setStatusToolTip(reason);
    else
        disable();
}

void SensorChannel::OnLost(const QString&)
{
    // Only the sensor hanging up comes here; our own closes report nothing. A serial port that
    // went away is explained when the recording next reads it.
    if (m_link->transport() != core::Transport::Tcp)
        return;
    setStatus(QStringLiteral("Sensor is Disconnected."));
    disable();
}

void SensorChannel::ExplainPortLoss()
{
    if (m_portLossShown || !m_link)
        return;
    m_portLossShown = true;
    setStatusToolTip(m_link->counters().lastError);
}

recording::Evaluation SensorChannel::Evaluate(double gf)
{
    return recording::EvaluateReading(*m_history, gf, setValue(), tolerance());
}

void SensorChannel::ClearHistory()
{
    m_history->Clear();
    emit historyCleared();
}

void SensorChannel::setStatus(const QString& text)
{
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged(m_status);
}

void SensorChannel::setStatusToolTip(const QString& text)
{
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    emit statusToolTipChanged(m_toolTip);
}

void SensorChannel::setNoData(bool shown)
{
    if (m_noData == shown)
        return;
    m_noData = shown;
    emit noDataChanged(shown);
}

} // namespace station
