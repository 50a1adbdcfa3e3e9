// Numbered serial ports with queued input and output, over QSerialPort.
//
// COM n maps to a device path: /dev/ttyS(n-1) on Linux and COMn on Windows by default; the file
// "SerialPorts.ini" in the program's directory may map any number to any device, in the section
// "[Serial Ports]" with one item per port ("COM3 = /dev/ttyUSB0").
//
// All results follow the runtime's convention: 0 or more is success, negative is an error.
#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>

class QSerialPort;

namespace platform {

class SerialRuntime : public QObject {
    Q_OBJECT
public:
    explicit SerialRuntime(const QString& programDirectory, QObject* parent = nullptr);
    ~SerialRuntime() override;

    // The device COM `port` maps to (mapping file first, then the platform default).
    QString DevicePath(int port) const;
    // Why the last open of `port` failed, in words an operator can act on; empty after success.
    QString LastOpenError(int port) const;

    int OpenComConfig(int port, const QString& deviceName, long baudRate, int parity, int dataBits,
                      int stopBits, int inputQueueSize, int outputQueueSize);
    int CloseCom(int port);
    int SetComTime(int port, double seconds);
    int SetCTSMode(int port, int mode);
    int FlushInQ(int port);
    int FlushOutQ(int port);
    int ComWrt(int port, const char* bytes, int count);
    int GetInQLen(int port);
    int ComRd(int port, char* buffer, int count);

private:
    struct Port;
    Port* Find(int port) const;

    QString m_programDirectory;
    std::map<int, std::unique_ptr<Port>> m_ports;
    std::map<int, QString> m_lastError;
};

}  // namespace platform
