// Simulated sensors on the far end of links made by the test: TCP sensors listen on 127.0.0.1,
// serial ones sit on pseudo-terminals that "SerialPorts.ini" in a temporary program directory
// maps to their COM numbers.
#pragma once

#include "core/Frame.h"
#include "io/SensorLink.h"
#include "io/SerialLink.h"
#include "io/SerialPortMap.h"
#include "io/TcpLink.h"
#include "sensor-sim/SensorSimulator.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

struct SimFixture {
    QTemporaryDir dir;
    sim::SensorSimulator sim;
    std::unique_ptr<io::SerialPortMap> ports;

    // Starts the simulated sensors (none is fine) and writes the ports file.
    bool Start(const QList<sim::SensorConfig>& sensors = {})
    {
        if (!dir.isValid())
            return false;
        ports = std::make_unique<io::SerialPortMap>(dir.path());
        if (sensors.isEmpty())
            return true;
        if (!sim.start(sensors)) {
            qWarning("simulator: %s", qPrintable(sim.errorString()));
            return false;
        }
        return sim.writePortsFile(dir.filePath(QStringLiteral("SerialPorts.ini")));
    }

    // A link to simulated sensor i, opened; null when it did not open.
    std::unique_ptr<io::SensorLink> Open(int i)
    {
        std::unique_ptr<io::SensorLink> link;
        if (sim.config(i).link == sim::Link::Tcp)
            link =
                std::make_unique<io::TcpLink>(QStringLiteral("127.0.0.1"), QString::number(sim.tcpPort(i)));
        else
            link = std::make_unique<io::SerialLink>(*ports, sim.comNumber(i), 4);
        QSignalSpy opened(link.get(), &io::SensorLink::opened);
        link->open();
        if (!opened.wait(5000))
            return nullptr;
        return link;
    }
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
