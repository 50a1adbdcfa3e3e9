// The sensor simulator: one to eight emulated sensors speaking the 36-byte frame protocol, each
// over TCP (127.0.0.1) or a pseudo-terminal. It runs on the caller's event loop, so tests and
// benchmarks can drive it in-process next to the station; the sensor-sim program wraps it.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace sim {

class Sensor;

inline constexpr int kMaxSensors = 8;

enum class Link { Tcp, Pty };

// How a sensor misbehaves, for tests of the station's error handling.
enum class Fault {
    None,
    Silent,     // reads orders, never answers
    Short,      // answers 30 of the 36 bytes
    Split,      // sends each reply in two pieces, faultArg ms apart (default 30)
    Overlong,   // 36 bytes plus faultArg extra bytes (default 4)
    Garbage,    // random bytes instead of a frame
    Disconnect, // hangs up after faultArg data frames (0: on the first order)
    Refuse,     // TCP: does not listen; pty: the device cannot be opened
    Late,       // acts on each order faultArg ms late
};

struct SensorConfig {
    Link link = Link::Tcp;
    quint16 port = 0;     // TCP; 0 picks a free port (see SensorSimulator::tcpPort)
    int com = 0;          // pty: COM number in the ports file; 0 = the sensor's number
    QString id;           // identification text; empty = "SIM SENSOR <n>"
    double rateHz = 20.0; // streaming rate after order 50/1; 0 = as fast as the link takes them
    Fault fault = Fault::None;
    int faultArg = 0;
    double gfSet = 50.0;   // GF wanders around gfSet ...
    double gfSpread = 2.0; // ... mostly within +-gfSpread
};

// Parses "silent", "late:200", "disconnect:5", ... Returns false for an unknown or malformed mode.
bool ParseFault(const QString& text, Fault* fault, int* arg);
QString FaultName(Fault fault, int arg);

class SensorSimulator : public QObject {
    Q_OBJECT
public:
    explicit SensorSimulator(QObject* parent = nullptr);
    ~SensorSimulator() override;

    // Opens every sensor's link. On failure nothing stays open and errorString() says why.
    bool start(const QList<SensorConfig>& configs);
    void stop();

    int count() const; // sensors running
    const SensorConfig& config(int i) const;
    QString ptyPath(int i) const;        // empty for a TCP sensor
    quint16 tcpPort(int i) const;        // the port listened on (or refused); 0 for a pty sensor
    int comNumber(int i) const;          // pty: the COM number written to the ports file
    quint64 framesSent(int i) const;     // data frames produced so far (the sequence counter)
    quint64 ordersReceived(int i) const; // whole 36-byte orders read
    bool connected(int i) const;         // a far end is attached
    QString describe(int i) const;       // "sensor 1 tcp 127.0.0.1:40001", "sensor 2 pty /dev/pts/5 COM 3"
    QString errorString() const { return error_; }

    // Writes the station's "SerialPorts.ini": section "[Serial Ports]", "COMn = /dev/pts/m" per pty.
    bool writePortsFile(const QString& path) const;

private:
    std::vector<std::unique_ptr<Sensor>> sensors_;
    QString error_;
};

} // namespace sim
