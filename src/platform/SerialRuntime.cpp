#include "platform/SerialRuntime.h"

#include "core/IniStore.h"

#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <algorithm>
#include <cstdint>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <poll.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

constexpr int kDefaultQueueSize = 1024;

QString ComName(int port)
{
    return QStringLiteral("COM%1").arg(port);
}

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

SerialRuntime::SerialRuntime(const QString& programDirectory, QObject* parent)
    : QObject(parent), m_programDirectory(programDirectory)
{
}

SerialRuntime::~SerialRuntime()
{
    // Close while our members still exist: a port closing in its own destructor could report an
    // error to a handler that is already gone.
    for (auto& [number, p] : m_ports) {
        p.serial->disconnect(this);
        ClosePort(p, true);
    }
}

QString SerialRuntime::DevicePath(int port) const
{
    config::IniStore ini;
    if (ini.Ini_ReadFromFile(QDir(m_programDirectory).filePath(QStringLiteral("SerialPorts.ini"))) == 0) {
        QString device;
        if (ini.Ini_GetStringIntoBuffer(u"Serial Ports", ComName(port), &device, 1024) == 1 &&
            !device.trimmed().isEmpty())
            return device.trimmed();
    }
#ifdef Q_OS_WIN
    return ComName(port);
#else
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
#endif
}

QString SerialRuntime::LastOpenError(int port) const
{
    const auto it = m_lastError.find(port);
    return it == m_lastError.end() ? QString() : it->second;
}

int SerialRuntime::OpenComConfig(int port, const QString& deviceName, long baudRate, int parity, int dataBits,
                                 int stopBits, int inputQueueSize, int /*outputQueueSize*/)
{
    // Output is handed to the driver at once and queued there, so only the input queue is bounded.
    if (port < 1) {
        m_lastError[port] = QStringLiteral("%1 is not a valid port number.").arg(ComName(port));
        return kSerialInvalidPort;
    }
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                   QSerialPort::SpaceParity};
    if (parity < 0 || parity > 4 || dataBits < 5 || dataBits > 8 || (stopBits != 1 && stopBits != 2) ||
        baudRate < 1 || baudRate > INT32_MAX) {
        m_lastError[port] = QStringLiteral("%1: unsupported settings (%2 baud, parity %3, %4 data bits, "
                                           "%5 stop bits).")
                                .arg(ComName(port))
                                .arg(baudRate)
                                .arg(parity)
                                .arg(dataBits)
                                .arg(stopBits);
        return kSerialBadParameter;
    }

    Port& p = m_ports[port];
    if (!p.serial) {
        p.serial = new QSerialPort(this);
        p.serial->setObjectName(ComName(port));
        connect(p.serial, &QSerialPort::errorOccurred, this,
                [this, port](QSerialPort::SerialPortError error) { OnError(port, error); });
    }
    ClosePort(p, true);

    const QString device = deviceName.isEmpty() ? DevicePath(port) : deviceName;
    QSerialPort& serial = *p.serial;
    serial.setPortName(device);
    serial.setBaudRate(qint32(baudRate));
    serial.setParity(parities[parity]);
    serial.setDataBits(QSerialPort::DataBits(dataBits));
    serial.setStopBits(stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    serial.setFlowControl(QSerialPort::NoFlowControl);
    p.inputQueueSize = inputQueueSize > 0 ? inputQueueSize : kDefaultQueueSize;
    serial.setReadBufferSize(p.inputQueueSize);
    p.timeoutSeconds = 2.0;
    p.device = device;

    if (!serial.open(QIODevice::ReadWrite)) {
        m_lastError[port] = OpenErrorText(port, device, serial.error());
        serial.clearError();
        return kSerialOpenFailed;
    }
    // Bytes that came in (or were queued by the far end) while the port was closed are not part of
    // any exchange of ours.
    m_lastError.erase(port);
    FlushInQ(port);
    FlushOutQ(port);
    return 0;
}

QString SerialRuntime::OpenErrorText(int port, const QString& device, int error) const
{
    const QString com = ComName(port);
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
            .arg(com, device, m_ports.at(port).serial->errorString());
    }
}

int SerialRuntime::CloseCom(int port)
{
    Port* p = OpenPort(port);
    if (!p)
        return kSerialNotOpen;
    ClosePort(*p, true);
    return 0;
}

int SerialRuntime::SetComTime(int port, double seconds)
{
    Port* p = OpenPort(port);
    if (!p)
        return kSerialNotOpen;
    p->timeoutSeconds = std::clamp(seconds, 0.0, 60.0);
    return 0;
}

int SerialRuntime::SetCTSMode(int port, int mode)
{
    Port* p = OpenPort(port);
    if (!p)
        return kSerialNotOpen;
    return p->serial->setFlowControl(mode == 0 ? QSerialPort::NoFlowControl : QSerialPort::HardwareControl)
               ? 0
               : kSerialBadParameter;
}

int SerialRuntime::FlushInQ(int port)
{
    Port* p = OpenPort(port);
    if (!p)
        return kSerialNotOpen;
    // clear() empties our buffer and the driver's; reading what still trickles in from the
    // driver's own buffers makes the queue really empty. Each pull takes at most a queue's worth.
    p->serial->clear(QSerialPort::Input);
    for (int pulls = 0; pulls < 16 && p->serial->isOpen(); ++pulls) {
        PullPending(port, *p);
        if (p->serial->bytesAvailable() == 0)
            break;
        p->serial->skip(p->serial->bytesAvailable());
    }
    if (!p->serial->isOpen())
        return kSerialNotOpen;
    p->serial->setReadBufferSize(p->inputQueueSize); // reading may have stopped at a full queue
    return 0;
}

int SerialRuntime::FlushOutQ(int port)
{
    Port* p = OpenPort(port);
    if (!p)
        return kSerialNotOpen;
    p->serial->clear(QSerialPort::Output);
    return 0;
}

int SerialRuntime::ComWrt(int port, const char* bytes, int count)
{
    Port* p = OpenPort(port);
    if (!p)
        return kSerialNotOpen;
    if (count < 1 || !bytes)
        return 0;
    const qint64 queued = p->serial->write(bytes, count);
    if (queued < 0)
        return kSerialWriteFailed;
    // QSerialPort would only start writing in the next event processing; hand the bytes to the
    // driver now (never blocks) so an order leaves even if the caller does not pump events.
    p->serial->flush();
    return int(queued);
}

int SerialRuntime::GetInQLen(int port)
{
    Port* p = OpenPort(port);
    if (!p)
        return kSerialNotOpen;
    PullPending(port, *p);
    if (!p->serial->isOpen())
        return kSerialNotOpen;
    return int(std::min<qint64>(p->serial->bytesAvailable(), p->inputQueueSize));
}

int SerialRuntime::ComRd(int port, char* buffer, int count)
{
    Port* p = OpenPort(port);
    if (!p)
        return kSerialNotOpen;
    if (count < 1 || !buffer)
        return 0;
    if (p->serial->bytesAvailable() < count)
        PullPending(port, *p);
    const qint64 moved = p->serial->read(buffer, std::min<qint64>(count, p->serial->bytesAvailable()));
    if (moved < 0)
        return kSerialNotOpen;
    // A read served from the buffer does not restart reading from the driver after the queue was
    // full; setting the size again does.
    p->serial->setReadBufferSize(p->inputQueueSize);
    return int(moved);
}

SerialRuntime::Port* SerialRuntime::OpenPort(int port)
{
    const auto it = m_ports.find(port);
    return it != m_ports.end() && it->second.serial->isOpen() ? &it->second : nullptr;
}

// QSerialPort counts only what event processing has taken from the driver. Take what the
// driver holds now, without waiting, so a queue length is current even between event passes.
void SerialRuntime::PullPending(int port, Port& p)
{
#ifdef Q_OS_UNIX
    if (p.serial->bytesAvailable() >= p.inputQueueSize)
        return;
    const short events = PollNow(*p.serial);
    if (events == 0)
        return;
    if (events & POLLIN)
        p.serial->waitForReadyRead(0); // reads without waiting: the driver has data
    if ((events & (POLLHUP | POLLERR | POLLNVAL)) && p.serial->isOpen())
        OnError(port, QSerialPort::ResourceError);
#else
    Q_UNUSED(port);
    Q_UNUSED(p); // the overlapped reads of Windows run in event processing
#endif
}

void SerialRuntime::ClosePort(Port& p, bool drainOutput)
{
    if (!p.serial || !p.serial->isOpen() || p.closing)
        return;
    p.closing = true;
    // Written bytes normally sit in the driver already; what QSerialPort still holds gets the
    // port's time-out to leave. A lost device gets nothing: its output is discarded.
    if (!drainOutput)
        p.serial->clear();
    else if (p.serial->bytesToWrite() > 0)
        p.serial->waitForBytesWritten(int(p.timeoutSeconds * 1000.0));
    p.serial->close();
    p.closing = false;
}

// A device that goes away (USB adapter unplugged, far end of a pseudo-terminal closed) makes
// QSerialPort report a read error on every event pass, hundreds of thousands of times a second.
// Close the port on the first one; a closed port reads as "not open" to every later call.
void SerialRuntime::OnError(int port, int error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    const auto it = m_ports.find(port);
    if (it == m_ports.end())
        return;
    Port& p = it->second;
    if (p.closing || !p.serial->isOpen())
        return;
#ifdef Q_OS_UNIX
    // QSerialPort also calls a full driver buffer (EAGAIN) a resource error; that port is fine.
    // A read error means end of file, which a terminal only gives after a hang-up.
    if (error == QSerialPort::ResourceError && !(PollNow(*p.serial) & (POLLHUP | POLLERR | POLLNVAL))) {
        p.serial->setReadBufferSize(p.inputQueueSize); // reading stops after that error: restart it
        return;
    }
#endif
    m_lastError[port] = QStringLiteral("%1: the device %2 was unplugged or stopped answering; the port "
                                       "was closed.")
                            .arg(ComName(port), p.device);
    ClosePort(p, false);
}

} // namespace platform
