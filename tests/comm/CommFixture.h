// A fresh station on its own program directory with simulated sensors on the far end of its
// links: TCP sensors listen on 127.0.0.1, serial ones sit on pseudo-terminals that the station's
// "SerialPorts.ini" maps to their COM numbers.
#pragma once

#include "app/ControlNames.h"
#include "app/Station.h"
#include "comm/LinkState.h"
#include "platform/Panels.h"
#include "core/Popups.h"
#include "sensor-sim/SensorSimulator.h"

#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

struct CommFixture {
    QTemporaryDir dir;
    sim::SensorSimulator sim;
    core::ScriptedPopups popups;
    std::unique_ptr<app::Station> station;

    // Starts the simulated sensors (none is fine), then the station with its panels.
    bool Start(const QList<sim::SensorConfig>& sensors = {})
    {
        if (!dir.isValid())
            return false;
        if (!sensors.isEmpty() && !sim.start(sensors)) {
            qWarning("simulator: %s", qPrintable(sim.errorString()));
            return false;
        }
        if (!sensors.isEmpty() && !sim.writePortsFile(dir.filePath(QStringLiteral("SerialPorts.ini"))))
            return false;
        station = std::make_unique<app::Station>(dir.path(), QStringLiteral(STATION_RESOURCE_DIR), popups);
        return station->LoadPanels();
    }
    app::Station& st() { return *station; }

    // Run copies of sensor n (1-8), as the recording start takes them.
    void UseTcp(int n, quint16 port)
    {
        comm::SensorRunCopy& s = st().links.sensor[size_t(n)];
        s.enableSensor = 1;
        s.comProtocol = 1;
        s.ipBuf = QStringLiteral("127.0.0.1");
        s.portNum = port;
    }
    void UseSerial(int n, int com, int baudCode = 1)
    {
        comm::SensorRunCopy& s = st().links.sensor[size_t(n)];
        s.enableSensor = 1;
        s.comProtocol = 0;
        s.compPort = uint16_t(com);
        s.baudRate = int16_t(baudCode);
    }
    // Points the working copies at sensor n, as connecting does before opening its link.
    void Address(int n)
    {
        comm::LinkState& l = st().links;
        const comm::SensorRunCopy& s = l.sensor[size_t(n)];
        l.comprotocol = s.comProtocol;
        l.comport = s.compPort;
        l.baudrate = s.baudRate;
        l.aktSensor = n;
    }
    // Points the working copies at the dialog's link 0.
    void AddressTrialTcp(quint16 port) { AddressTrialTcp(QString::number(port)); }
    void AddressTrialTcp(const QString& portText)
    {
        comm::LinkState& l = st().links;
        l.comprotocol = 1;
        l.ipBuf = QStringLiteral("127.0.0.1");
        l.portNumStr = portText;
        l.aktSensor = 0;
    }
    void AddressTrialSerial(int com, int baudCode = 1)
    {
        comm::LinkState& l = st().links;
        l.comprotocol = 0;
        l.comport = uint16_t(com);
        l.baudrate = int16_t(baudCode);
        l.aktSensor = 0;
    }

    QLineEdit* PageField(const char* base, int n)
    {
        return platform::Ctrl<QLineEdit>(st().SensorPage(n), names::N(base, n));
    }
    QString SensorStatus(int n) { return PageField(names::statusSens, n)->text(); }
    QString ConfStatus()
    {
        return platform::Ctrl<QLineEdit>(st().panels.comconfpanel, names::confStatus)->text();
    }
    comm::SensorLink& Link(int n) { return st().links.link[size_t(n)]; }
};

inline sim::SensorConfig TcpSensor(const QString& id = {}, sim::Fault fault = sim::Fault::None, int arg = 0)
{
    sim::SensorConfig c;
    c.link = sim::Link::Tcp;
    c.id = id;
    c.fault = fault;
    c.faultArg = arg;
    return c;
}

inline sim::SensorConfig PtySensor(int com, const QString& id = {}, sim::Fault fault = sim::Fault::None,
                                   int arg = 0)
{
    sim::SensorConfig c = TcpSensor(id, fault, arg);
    c.link = sim::Link::Pty;
    c.com = com;
    return c;
}

// The 36 bytes a sensor answers to order 7: its text, then zero bytes.
inline QByteArray IdBytes(const QByteArray& text)
{
    QByteArray id = text.left(comm::kFrameBytes);
    id.append(comm::kFrameBytes - id.size(), '\0');
    return id;
}
