/*
 * Each Try from the dialog throws away the previous trial's link and builds a new one from the
 * dialog's setting. The trial waits for the link's opened or openFailed signal, runs an
 * Identification over the link, and hands the result back to the dialog. While m_running is set,
 * further Try requests are ignored; onIdentified clears it.
 */
#include "ui/ConnectionTrial.h"

#include "core/Modes.h"
#include "io/LinkFactory.h"
#include "io/SensorLink.h"
#include "station/Identification.h"
#include "ui/ConnectionDialog.h"

namespace ui {

ConnectionTrial::ConnectionTrial(ConnectionDialog& dialog, io::SerialPortMap& ports, QObject* parent)
    : QObject(parent), m_dialog(dialog), m_ports(ports)
{
    connect(&dialog, &ConnectionDialog::tryRequested, this, &ConnectionTrial::onTryRequested);
}

ConnectionTrial::~ConnectionTrial()
{
    // The identification was made over *m_link, so it is dropped before the link is closed.
    m_identification.reset();
    if (m_link)
        m_link->close();
}

void ConnectionTrial::onTryRequested(const ConnectionSetting& setting)
{
    if (m_running)
        return; // the Try button is dimmed while a trial runs
    m_running = true;
    m_identification.reset();
    if (m_link) {
        // Cutting this link's connections to the trial keeps a late opened or openFailed from the
        // old link from reaching onLinkOutcome while the new link is current.
        m_link->disconnect(this);
        m_link->close();
        // It may be the link whose signal is being delivered now.
        m_link.release()->deleteLater();
    }
    io::LinkEndpoint endpoint;
    endpoint.transport = core::TransportOfCode(setting.protocol);
    endpoint.comPort = setting.comPort;
    endpoint.baudCode = setting.baudRate;
    endpoint.host = setting.address;
    endpoint.portText = setting.portNumber;
    m_link = io::MakeLink(endpoint, m_ports);
    m_link->setObjectName(QStringLiteral("Trial link"));
    connect(m_link.get(), &io::SensorLink::opened, this, [this] { onLinkOutcome(true, QString()); });
    connect(m_link.get(), &io::SensorLink::openFailed, this,
            [this](const QString& reason) { onLinkOutcome(false, reason); });
    if (endpoint.transport == core::Transport::Tcp)
        emit tcpTrialStarting();
    m_link->open();
}

void ConnectionTrial::onLinkOutcome(bool opened, const QString& reason)
{
    const bool serial = m_link->transport() == core::Transport::Serial;
    if (serial)
        m_dialog.setStatusToolTip(opened ? QString() : reason);
    // The second argument is true for every serial trial, opened or not, and for TCP only when the
    // connect succeeded.
    m_identification = std::make_unique<station::Identification>(*m_link, serial || opened);
    connect(m_identification.get(), &station::Identification::finished, this, &ConnectionTrial::onIdentified);
    m_identification->start();
}

void ConnectionTrial::onIdentified(const std::optional<QString>& text)
{
    if (m_link->transport() == core::Transport::Tcp)
        m_link->close();
    // m_running is cleared before the dialog hears the outcome, so a Try made as soon as the
    // button is undimmed is not ignored.
    m_running = false;
    m_dialog.showTrialOutcome(text);
}

} // namespace ui
