/*
 * Turns fault modes into text and back through one table, and runs the sensors. start builds each
 * Sensor numbered from 1, opens its link, and keeps it only if the open succeeded; stop destroys
 * them all, which closes their links. The per-index accessors forward to the sensor at that index
 * through vector::at, so a bad index throws std::out_of_range. writePortsFile lists only the pty
 * sensors.
 */
#include "sensor-sim/SensorSimulator.h"

#include "sensor-sim/Sensor.h"

#include <QSaveFile>

namespace sim {

namespace {
// takesArg allows a ":N" suffix; needsArg makes it mandatory.
struct FaultText {
    Fault fault;
    const char* name;
    bool takesArg; // "name:N"
    bool needsArg;
};
constexpr FaultText kFaults[] = {
    {Fault::None, "none", false, false},
    {Fault::Silent, "silent", false, false},
    {Fault::Short, "short", false, false},
    {Fault::Split, "split", true, false},
    {Fault::Overlong, "overlong", true, false},
    {Fault::Garbage, "garbage", false, false},
    {Fault::Disconnect, "disconnect", true, true},
    {Fault::Refuse, "refuse", false, false},
    {Fault::Late, "late", true, true},
};
} // namespace

bool ParseFault(const QString& text, Fault* fault, int* arg)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? text : text.left(colon);
    for (const FaultText& f : kFaults) {
        if (name != QLatin1String(f.name))
            continue;
        // Without a colon the value stays 0, e.g. "split" yields arg 0, which Sensor reads as its
        // default 30 ms delay.
        int value = 0;
        if (colon >= 0) {
            bool ok = false;
            value = text.mid(colon + 1).toInt(&ok);
            // Rejects a suffix on modes that take none, a non-number (including "late:" with
            // nothing after it) and a negative value: "late:200" yields 200, while "silent:1"
            // fails.
            if (!f.takesArg || !ok || value < 0)
                return false;
        } else if (f.needsArg) {
            return false;
        }
        *fault = f.fault;
        *arg = value;
        return true;
    }
    // No table entry has this name.
    return false;
}

QString FaultName(Fault fault, int arg)
{
    for (const FaultText& f : kFaults) {
        if (f.fault != fault)
            continue;
        QString name = QLatin1String(f.name);
        // An optional argument is printed only when above 0, so "split" with 0 reads back as
        // "split", while "disconnect:0" keeps its ":0".
        if (f.takesArg && (f.needsArg || arg > 0))
            name += QStringLiteral(":%1").arg(arg);
        return name;
    }
    return QString();
}

SensorSimulator::SensorSimulator(QObject* parent) : QObject(parent)
{
}

SensorSimulator::~SensorSimulator() = default;

bool SensorSimulator::start(const QList<SensorConfig>& configs)
{
    // Any sensors from an earlier start are closed first.
    stop();
    error_.clear();
    if (configs.isEmpty() || configs.size() > kMaxSensors) {
        error_ = QStringLiteral("between 1 and %1 sensors, please").arg(kMaxSensors);
        return false;
    }
    for (qsizetype i = 0; i < configs.size(); ++i) {
        // The number, starting at 1, also picks the default id, COM number and noise offsets.
        auto sensor = std::make_unique<Sensor>(int(i) + 1, configs[i]);
        QString why;
        if (!sensor->start(&why)) {
            error_ = QStringLiteral("sensor %1: %2").arg(i + 1).arg(why);
            // Closes the sensors already opened; the failed one is freed when its unique_ptr
            // leaves scope.
            stop();
            return false;
        }
        sensors_.push_back(std::move(sensor));
    }
    return true;
}

void SensorSimulator::stop()
{
    sensors_.clear();
}

int SensorSimulator::count() const
{
    return int(sensors_.size());
}

const SensorConfig& SensorSimulator::config(int i) const
{
    return sensors_.at(size_t(i))->config();
}

QString SensorSimulator::ptyPath(int i) const
{
    return sensors_.at(size_t(i))->ptyPath();
}

quint16 SensorSimulator::tcpPort(int i) const
{
    return sensors_.at(size_t(i))->tcpPort();
}

int SensorSimulator::comNumber(int i) const
{
    return sensors_.at(size_t(i))->comNumber();
}

quint64 SensorSimulator::framesSent(int i) const
{
    return sensors_.at(size_t(i))->framesSent();
}

quint64 SensorSimulator::ordersReceived(int i) const
{
    return sensors_.at(size_t(i))->ordersReceived();
}

bool SensorSimulator::connected(int i) const
{
    return sensors_.at(size_t(i))->attached();
}

QString SensorSimulator::describe(int i) const
{
    return sensors_.at(size_t(i))->describe();
}

bool SensorSimulator::writePortsFile(const QString& path) const
{
    QByteArray text = "[Serial Ports]\r\n";
    for (const auto& sensor : sensors_) {
        if (sensor->config().link == Link::Pty)
            text += QStringLiteral("COM%1 = %2\r\n").arg(sensor->comNumber()).arg(sensor->ptyPath()).toUtf8();
    }
    QSaveFile file(path); // replaces the file whole, or leaves the old one
    // The file is committed only if every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

} // namespace sim
