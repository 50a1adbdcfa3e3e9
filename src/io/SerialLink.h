// A sensor on a serial port (RS232: 8 data bits, no parity, 1 stop bit, no handshake), over
// QSerialPort. COM n is found through the station's SerialPortMap.
//
// The input queue holds kQueueBytes; what arrives beyond it waits in the system's driver until
// the queue is read. A device that goes away (an unplugged adapter, the far end of a
// pseudo-terminal closed) makes QSerialPort report an error on every event pass, hundreds of
// thousands of times a second: the port is closed on the first one and lost() reported.
#pragma once

#include "io/SensorLink.h"

class QSerialPort;

namespace io {

class SerialPortMap;

class SerialLink : public SensorLink {
    Q_OBJECT
public:
    static constexpr int kQueueBytes = 1024;

    // COM `port` at the baud rate of `baudCode` (0-4; any other code gives 19200).
    SerialLink(SerialPortMap& ports, int port, int baudCode, QObject* parent = nullptr);
    ~SerialLink() override;

    // Opens this device instead of the one the map gives.
    void setDeviceName(const QString& device) { m_deviceName = device; }

    int port() const { return m_port; }
    long baudRate() const;
    QString devicePath() const;

    void open() override;
    void close() override;
    bool isOpen() const override;
    bool send(const QByteArray& order) override;
    bool waitForSent(int ms) override;
    qsizetype bytesAvailable() const override;
    void discardInput() override;
    void discardOutput() override;
    core::Transport transport() const override { return core::Transport::Serial; }
    QString describe() const override;

protected:
    void pullPending() override;
    void resumeReading() override;

private:
    void closePort(bool drainOutput);
    void onError(int error);
    QString openErrorText(const QString& device, int error) const;

    SerialPortMap& m_ports;
    const int m_port;
    const int m_baudCode;
    QString m_deviceName;
    QString m_device; // the device opened last
    QSerialPort* m_serial;
    bool m_closing = false; // inside close(): its own errors must not close it again
};

} // namespace io
