// The station's serial ports: which device COM n is, and which link holds each port.
//
// COM n is /dev/ttyS(n-1) on Linux (COMn on Windows) unless "SerialPorts.ini" in the program's
// directory maps it, in the section "[Serial Ports]" with one item per port
// ("COM3 = /dev/ttyUSB0"). The file is read at every lookup, so a changed mapping counts at once.
//
// A port is opened by one link at a time: a link that opens COM n takes it from whichever link
// held it (a port, once opened, stays open until the same port is opened again).
#pragma once

#include <QString>
#include <map>

namespace io {

class SerialLink;

class SerialPortMap {
public:
    explicit SerialPortMap(QString programDirectory);
    SerialPortMap(const SerialPortMap&) = delete;
    SerialPortMap& operator=(const SerialPortMap&) = delete;

    // The device COM `port` maps to (the mapping file first, then the platform default).
    QString DevicePath(int port) const;

    // The link that holds COM `port` open now, if any.
    SerialLink* Holder(int port) const;

private:
    friend class SerialLink;
    void Claim(int port, SerialLink* link);
    void Release(int port, const SerialLink* link);

    QString m_programDirectory;
    std::map<int, SerialLink*> m_holders;
};

} // namespace io
