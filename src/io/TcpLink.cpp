#include "io/TcpLink.h"

#include "core/LinkSettings.h"

#include <QTcpSocket>

namespace io {

TcpLink::TcpLink(QString host, QString portText, QObject* parent)
    : SensorLink(parent), m_host(std::move(host)), m_portText(std::move(portText)),
      m_port(core::TcpPortOfText(m_portText))
{
    m_connectLimit.setSingleShot(true);
    m_connectLimit.setTimerType(Qt::PreciseTimer);
    connect(&m_connectLimit, &QTimer::timeout, this, &TcpLink::onConnectTimeout);
}

TcpLink::~TcpLink()
{
    dropSocket();
}

QString TcpLink::describe() const
{
    return m_host + QLatin1Char(':') + m_portText;
}

void TcpLink::open()
{
    Inside inside(*this); // the outcome is reported from the event loop
    close();
    if (m_port == 0) {
        reportOpenFailed(QStringLiteral("%1: the port number is not between 1 and 65535; nothing was tried.")
                             .arg(describe()));
        return;
    }
    const unsigned generation = ++m_generation;
    m_socket = new QTcpSocket(this);
    m_socket->setObjectName(QStringLiteral("TCP link %1").arg(describe()));
    // Beyond the bound the socket stops reading from the system, and TCP slows the sender.
    m_socket->setReadBufferSize(kReceiveBound);
    connect(m_socket, &QTcpSocket::connected, this, [this, generation] { onConnected(generation); });
    connect(m_socket, &QTcpSocket::readyRead, this, [this, generation] { onReadyRead(generation); });
    // Queued: a write that finds the connection reset closes the socket inside our own call, and
    // what follows from it runs only from the event loop.
    connect(
        m_socket, &QTcpSocket::errorOccurred, this, [this, generation] { onSocketError(generation); },
        Qt::QueuedConnection);
    connect(
        m_socket, &QTcpSocket::disconnected, this, [this, generation] { onDisconnected(generation); },
        Qt::QueuedConnection);
    m_connectLimit.start(kConnectLimitMs);
    m_socket->connectToHost(m_host, quint16(m_port));
}

void TcpLink::onConnected(unsigned generation)
{
    if (generation != m_generation || !m_socket || m_open)
        return;
    m_connectLimit.stop();
    m_open = true;
    setDevice(m_socket);
    reportOpened();
    // Bytes that came with the connection are announced like any arrival.
    if (m_open && m_socket->bytesAvailable() > 0)
        noteArrival();
}

void TcpLink::onConnectTimeout()
{
    if (!m_socket || m_open)
        return;
    dropSocket();
    reportOpenFailed(
        QStringLiteral("%1: no connection within %2 s.").arg(describe()).arg(kConnectLimitMs / 1000));
}

void TcpLink::onSocketError(unsigned generation)
{
    if (generation != m_generation || !m_socket)
        return;
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        return; // the connection goes on (a time-out of a wait of ours, for example)
    const QString reason = QStringLiteral("%1: %2").arg(describe(), m_socket->errorString());
    if (!m_open) {
        dropSocket();
        reportOpenFailed(reason);
        return;
    }
    dropSocket();
    reportLost(reason);
}

void TcpLink::onDisconnected(unsigned generation)
{
    if (generation != m_generation || !m_socket || !m_open)
        return;
    dropSocket();
    reportLost(QStringLiteral("%1: the sensor closed the connection.").arg(describe()));
}

void TcpLink::onReadyRead(unsigned generation)
{
    if (generation != m_generation || !m_open)
        return;
    if (m_socket->bytesAvailable() >= kReceiveBound)
        m_sawFull = true;
    noteArrival();
}

void TcpLink::close()
{
    dropSocket();
}

// Lets the socket go without a word to anyone: its signals no longer reach us, so our own close is
// never taken for the peer's (aborting emits disconnected() at once).
void TcpLink::dropSocket()
{
    m_connectLimit.stop();
    m_open = false;
    m_sawFull = false;
    discardWaiting();
    setDevice(nullptr);
    if (!m_socket)
        return;
    QTcpSocket* socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->abort();
    // It may be the very socket whose signal is being delivered now.
    socket->deleteLater();
}

bool TcpLink::send(const QByteArray& order)
{
    if (!m_open || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    const qint64 queued = m_socket->write(order);
    // The bytes go to the system's socket buffer at once (flush never blocks); what does not fit
    // leaves during event processing.
    Inside inside(*this);
    m_socket->flush();
    return queued == order.size();
}

bool TcpLink::waitForSent(int ms)
{
    if (!m_open)
        return false;
    Inside inside(*this);
    if (m_socket->bytesToWrite() > 0)
        m_socket->waitForBytesWritten(ms);
    return m_open && m_socket && m_socket->bytesToWrite() == 0;
}

qsizetype TcpLink::bytesAvailable() const
{
    return m_open ? m_socket->bytesAvailable() : 0;
}

// A socket whose buffer was full stopped reading, and reading from its buffer alone does not
// start it again until the buffer is empty: a frame cut by the bound would wait for ever. Setting
// the buffer size anew lets it read as far as there is room.
void TcpLink::resumeReading()
{
    if (!m_sawFull || !m_open || m_socket->bytesAvailable() >= kReceiveBound)
        return;
    m_sawFull = false;
    m_socket->setReadBufferSize(kReceiveBound + 1);
    m_socket->setReadBufferSize(kReceiveBound);
}

} // namespace io
