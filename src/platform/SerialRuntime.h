// Numbered serial ports with queued input and output, over QSerialPort.
//
// COM n maps to a device path: /dev/ttyS(n-1) on Linux and COMn on Windows by default; the file
// "SerialPorts.ini" in the program's directory may map any number to any device, in the section
// "[Serial Ports]" with one item per port ("COM3 = /dev/ttyUSB0").
//
// Bytes move only inside event processing (and when a queue is asked for its length): nothing here
// blocks for long. The input queue holds at most its configured size; what arrives beyond it waits
// in the system's driver until the queue is read.
//
// All results follow the runtime's convention: 0 or more is success, negative is an error.
#pragma once

#include <QObject>
#include <QString>
#include <map>

class QSerialPort;

namespace platform {

// Negative results of the serial operations.
inline constexpr int kSerialInvalidPort = -2;  // port number below 1
inline constexpr int kSerialNotOpen = -3;      // the port is not open
inline constexpr int kSerialBadParameter = -4; // parity, data bits or stop bits not supported
inline constexpr int kSerialOpenFailed = -6;   // see LastOpenError for why
inline constexpr int kSerialWriteFailed = -7;

class SerialRuntime : public QObject {
    Q_OBJECT
public:
    explicit SerialRuntime(const QString& programDirectory, QObject* parent = nullptr);
    ~SerialRuntime() override;

    // The device COM `port` maps to (mapping file first, then the platform default).
    QString DevicePath(int port) const;
    // Why `port` is not open, in words an operator can act on: the reason its last open failed,
    // or why it was closed under us (device unplugged). Empty after a successful open.
    QString LastOpenError(int port) const;

    // parity: 0 none, 1 odd, 2 even, 3 mark, 4 space; dataBits 5-8; stopBits 1 or 2.
    // An empty deviceName uses the mapping. Opening an open port closes it first.
    int OpenComConfig(int port, const QString& deviceName, long baudRate, int parity, int dataBits,
                      int stopBits, int inputQueueSize, int outputQueueSize);
    int CloseCom(int port);
    // The longest any operation on the port may wait (only closing waits, for queued output).
    int SetComTime(int port, double seconds);
    // 0: no handshake; any other value: RTS/CTS.
    int SetCTSMode(int port, int mode);
    int FlushInQ(int port);
    int FlushOutQ(int port);
    // Queues the bytes and hands them to the driver at once (without blocking); returns count.
    int ComWrt(int port, const char* bytes, int count);
    // Bytes waiting in the input queue (at most its size); negative when the port is not open.
    int GetInQLen(int port);
    // Moves at most `count` bytes that have arrived; returns the number moved (0 for count < 1).
    int ComRd(int port, char* buffer, int count);

private:
    struct Port {
        QSerialPort* serial = nullptr; // one object per port for the whole run (a child of ours)
        QString device;
        int inputQueueSize = 1024;
        double timeoutSeconds = 2.0;
        bool closing = false; // inside close(): its own errors must not close it again
    };

    Port* OpenPort(int port); // the port when it is open, else null
    void PullPending(int port, Port& p);
    void ClosePort(Port& p, bool drainOutput);
    void OnError(int port, int error);
    QString OpenErrorText(int port, const QString& device, int error) const;

    QString m_programDirectory;
    std::map<int, Port> m_ports;
    std::map<int, QString> m_lastError;
};

} // namespace platform
