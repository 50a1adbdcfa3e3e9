#include "io/SerialLink.h"

#include "core/LinkSettings.h"
#include "io/SerialPortMap.h"

#include <QFile>
#include <QSerialPort>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <poll.h>
#include <unistd.h>
#endif

namespace io {

namespace {

constexpr int kDrainMs = 2000; // the port's time-out: how long queued output gets to leave at close

// What the system says about the port's descriptor right now, without waiting.
#ifdef Q_OS_UNIX
short PollNow(const QSerialPort& serial)
{
    pollfd pfd{};
    pfd.fd = int(serial.handle());
    pfd.events = POLLIN;
    return ::poll(&pfd, 1, 0) > 0 ? pfd.revents : 0;
}
#endif

} // namespace

SerialLink::SerialLink(SerialPortMap& ports, int port, int baudCode, QObject* parent)
    : SensorLink(parent), m_ports(ports), m_port(port), m_baudCode(baudCode), m_serial(new QSerialPort(this))
{
    m_serial->setObjectName(describe());
    connect(m_serial, &QSerialPort::readyRead, this, [this] { noteArrival(); });
    connect(m_serial, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { onError(error); });
}

SerialLink::~SerialLink()
{
    // Close while our members still exist: a port closing in its own destructor could report an
    // error to a handler that is already gone.
    m_serial->disconnect(this);
    closePort(true);
}

long SerialLink::baudRate() const
{
    return core::BaudRateOfCode(m_baudCode);
}

QString SerialLink::devicePath() const
{
    return m_deviceName.isEmpty() ? m_ports.DevicePath(m_port) : m_deviceName;
}

QString SerialLink::describe() const
{
    return QStringLiteral("COM%1").arg(m_port);
}

void SerialLink::open()
{
    Inside inside(*this); // the outcome is reported from the event loop
    closePort(true);
    if (m_port < 1) {
        reportOpenFailed(QStringLiteral("%1 is not a valid port number.").arg(describe()));
        return;
    }
    // A port, once opened, stays open until the same port is opened again.
    if (SerialLink* holder = m_ports.Holder(m_port); holder && holder != this)
        holder->close();

    m_device = devicePath();
    m_serial->setPortName(m_device);
    m_serial->setBaudRate(qint32(baudRate()));
    m_serial->setParity(QSerialPort::NoParity);
    m_serial->setDataBits(QSerialPort::Data8);
    m_serial->setStopBits(QSerialPort::OneStop);
    m_serial->setFlowControl(QSerialPort::NoFlowControl);
    m_serial->setReadBufferSize(kQueueBytes);
    if (!m_serial->open(QIODevice::ReadWrite)) {
        const QString reason = openErrorText(m_device, m_serial->error());
        m_serial->clearError();
        reportOpenFailed(reason);
        return;
    }
    m_ports.Claim(m_port, this);
    setDevice(m_serial);
    // Bytes that came in (or were queued by the far end) while the port was closed are not part of
    // any exchange of ours.
    discardInput();
    discardOutput();
    reportOpened();
}

QString SerialLink::openErrorText(const QString& device, int error) const
{
    const QString com = describe();
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("%1: no such device %2. Check that the cable or USB adapter is plugged in, "
                              "or map %1 to the right device in SerialPorts.ini.")
            .arg(com, device);
    case QSerialPort::PermissionError:
#ifdef Q_OS_UNIX
        // The port's lock file also gives "permission denied" when another program holds the port:
        // only a device we may not open is a matter of permissions.
        if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) != 0 && errno == EACCES)
            return QStringLiteral("%1: permission denied for %2. Add your user to the dialout group "
                                  "(sudo usermod -aG dialout $USER), then log out and in again.")
                .arg(com, device);
#endif
        return QStringLiteral("%1: device busy: %2 is in use by another program or another sensor.")
            .arg(com, device);
    case QSerialPort::ResourceError:
        return QStringLiteral("%1: %2 does not respond: the device was unplugged, or there is no serial "
                              "hardware behind it.")
            .arg(com, device);
    default:
        return QStringLiteral("%1: cannot open %2 as a serial port (%3).")
            .arg(com, device, m_serial->errorString());
    }
}

void SerialLink::close()
{
    closePort(true);
}

bool SerialLink::isOpen() const
{
    return m_serial->isOpen();
}

bool SerialLink::send(const QByteArray& order)
{
    if (!isOpen())
        return false;
    const qint64 queued = m_serial->write(order);
    // QSerialPort would only start writing in the next event processing; hand the bytes to the
    // driver now (never blocks) so an order leaves even before events run again.
    Inside inside(*this);
    m_serial->flush();
    return queued == order.size();
}

bool SerialLink::waitForSent(int ms)
{
    if (!isOpen())
        return false;
    Inside inside(*this);
    if (m_serial->bytesToWrite() > 0)
        m_serial->waitForBytesWritten(ms);
    return isOpen() && m_serial->bytesToWrite() == 0;
}

qsizetype SerialLink::bytesAvailable() const
{
    return isOpen() ? std::min<qsizetype>(m_serial->bytesAvailable(), kQueueBytes) : 0;
}

void SerialLink::discardInput()
{
    if (!isOpen())
        return;
    // clear() empties our queue and the driver's; reading what still trickles in from the driver's
    // own buffers makes the queue really empty. Each pull takes at most a queue's worth.
    SensorLink::discardInput();
    m_serial->clear(QSerialPort::Input);
    for (int pulls = 0; pulls < 16 && isOpen(); ++pulls) {
        {
            Inside inside(*this);
            pullPending();
        }
        if (m_serial->bytesAvailable() == 0)
            break;
        SensorLink::discardInput();
    }
    resumeReading(); // reading may have stopped at a full queue
}

void SerialLink::discardOutput()
{
    if (isOpen())
        m_serial->clear(QSerialPort::Output);
}

// QSerialPort counts only what event processing has taken from the driver. Take what the driver
// holds now, without waiting, so a reply that has arrived counts even between event passes.
void SerialLink::pullPending()
{
#ifdef Q_OS_UNIX
    if (!isOpen() || m_serial->bytesAvailable() >= kQueueBytes)
        return;
    const short events = PollNow(*m_serial);
    if (events == 0)
        return;
    if (events & POLLIN)
        m_serial->waitForReadyRead(0); // reads without waiting: the driver has data
    if ((events & (POLLHUP | POLLERR | POLLNVAL)) && isOpen())
        onError(QSerialPort::ResourceError);
#endif
}

// A read served from the queue does not restart reading from the driver after the queue was full;
// setting the size again does.
void SerialLink::resumeReading()
{
    if (isOpen())
        m_serial->setReadBufferSize(kQueueBytes);
}

void SerialLink::closePort(bool drainOutput)
{
    if (!m_serial->isOpen() || m_closing)
        return;
    m_closing = true;
    {
        Inside inside(*this);
        // Written bytes normally sit in the driver already; what QSerialPort still holds gets the
        // port's time-out to leave. A lost device gets nothing: its output is discarded.
        if (drainOutput && m_serial->bytesToWrite() > 0)
            m_serial->waitForBytesWritten(kDrainMs);
        discardWaiting();
        if (!drainOutput)
            m_serial->clear();
        m_serial->close();
    }
    m_ports.Release(m_port, this);
    setDevice(nullptr);
    m_closing = false;
}

void SerialLink::onError(int error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (m_closing || !m_serial->isOpen())
        return;
#ifdef Q_OS_UNIX
    // QSerialPort also calls a full driver buffer (EAGAIN) a resource error; that port is fine.
    // A read error means end of file, which a terminal only gives after a hang-up.
    if (error == QSerialPort::ResourceError && !(PollNow(*m_serial) & (POLLHUP | POLLERR | POLLNVAL))) {
        resumeReading(); // reading stops after that error: restart it
        return;
    }
#endif
    const QString reason = QStringLiteral("%1: the device %2 was unplugged or stopped answering; the port "
                                          "was closed.")
                               .arg(describe(), m_device);
    closePort(false);
    reportLost(reason);
}

} // namespace io
