// station-democonfig: writes the startup configuration of the demo (scripts/demo-setup.sh).
//
//   station-democonfig FILE DATA_DIR SENSOR...
//   SENSOR: tcp:HOST:PORT:SET:TOL  or  com:N:SET:TOL   (sensor 1, 2, ... in the order given)
//
// Every sensor given is enabled and named "SENSOR n"; the others stay off. Data are saved with
// automatic file names into DATA_DIR (product parameter 1, "DEMO", starts each name), with the
// columns CH_REF, GF, PP and TEMP. The recording runs endlessly with a 1 s interval.
#include "core/ConfigFile.h"
#include "core/ConfigModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStringList>
#include <cstdio>

namespace {

bool ToDouble(const QString& text, double* out)
{
    bool ok = false;
    *out = QLocale::c().toDouble(text, &ok);
    return ok;
}

// One sensor from its command-line form; false when the text is not one.
bool ParseSensor(const QString& text, config::SensorSettings& sensor)
{
    const QStringList f = text.split(QLatin1Char(':'));
    if (f.size() == 5 && f[0] == QLatin1String("tcp")) {
        bool ok = false;
        const int port = f[2].toInt(&ok);
        if (!ok || port < 1 || port > 65535 || f[1].isEmpty())
            return false;
        sensor.comProtocol = 1;
        sensor.ipAddress = f[1];
        sensor.portNumber = f[2];
    } else if (f.size() == 4 && f[0] == QLatin1String("com")) {
        bool ok = false;
        const int com = f[1].toInt(&ok);
        if (!ok || com < 1 || com > 255)
            return false;
        sensor.comProtocol = 0;
        sensor.comPort = uint16_t(com);
        sensor.baudRate = 4; // 115200 baud; a pseudo-terminal ignores it
    } else {
        return false;
    }
    return ToDouble(f[f.size() - 2], &sensor.sensSetValue) && ToDouble(f[f.size() - 1], &sensor.sensTol) &&
           sensor.sensTol >= 0.0;
}

int Fail(const QString& why)
{
    std::fprintf(stderr,
                 "station-democonfig: %s\nUsage: station-democonfig FILE DATA_DIR "
                 "tcp:HOST:PORT:SET:TOL|com:N:SET:TOL...\n",
                 qPrintable(why));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3)
        return Fail(QStringLiteral("give the file, the data folder and at least one sensor"));
    if (args.size() - 2 > config::kSensors)
        return Fail(QStringLiteral("at most %1 sensors").arg(config::kSensors));

    config::ConfigModel model;
    for (int i = 0; i < int(args.size()) - 2; ++i) {
        config::SensorSettings& sensor = model.sensors[size_t(i)];
        if (!ParseSensor(args[i + 2], sensor))
            return Fail(QStringLiteral("not a sensor: %1").arg(args[i + 2]));
        sensor.enableSensor = 1;
        sensor.sensorName = QStringLiteral("SENSOR %1").arg(i + 1);
        sensor.enableReset = 1;
    }

    model.parameters[0] = {1, QStringLiteral("DEMO")};

    config::OutputFileSettings& out = model.output;
    out.saveData = 1;
    out.outputDirectory = QDir(args[1]).absolutePath();
    out.fileExtension = QStringLiteral("dat");
    out.filenameManually = 0;
    out.filenameAutomatically = 1;
    out.enableProductParameter[0] = 1;
    for (int channel : {0, 5, 6, 8}) // CH_REF, GF, PP, TEMP
        out.saveDataChannel[size_t(channel)] = 1;

    model.record.recordMode = 1;
    model.record.recordInterval = 1;
    model.record.recordValues = 1000;

    if (config::SaveConfigurationFile(model, args[0]) != 0) {
        std::fprintf(stderr, "station-democonfig: cannot write %s\n", qPrintable(args[0]));
        return 1;
    }
    return 0;
}
