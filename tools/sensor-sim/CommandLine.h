// The sensor-sim command line: link options open a sensor, the options after a link shape it.
#pragma once

#include "sensor-sim/SensorSimulator.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace sim {

struct Options {
    QList<SensorConfig> sensors;
    QString portsFile; // --write-ports
    bool help = false;
};

// `args` without the program name. Returns false with a one-line reason in `error`.
bool ParseCommandLine(const QStringList& args, Options* options, QString* error);
QString HelpText();

} // namespace sim
