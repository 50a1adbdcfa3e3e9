// Saves one of the station's files over and over, alternating between two contents, until it is
// killed; tst_savekill kills it at random moments and checks that the file is always one of the
// two, whole.
//
//   savehammer KIND PATH        save in a loop; prints "saving" once the first save is complete
//   savehammer KIND PATH A|B    save content A or B once (the test's reference files)
//
// KIND: config (a configuration file), password (the password file), iphistory (IPComboBox.ini).
// The two contents differ in length and in every record, so a mix or a cut cannot pass for either.
#include "core/PasswordFile.h"
#include "core/ConfigFile.h"
#include "core/ConfigModel.h"
#include "core/IpHistoryFile.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstring>

namespace {

config::ConfigModel Configuration(bool b)
{
    config::ConfigModel m;
    if (!b)
        return m;
    for (int i = 0; i < config::kSensors; ++i) {
        config::SensorSettings& s = m.sensors[size_t(i)];
        s.sensorName = QStringLiteral("Line B sensor %1 with a long name to make the file longer").arg(i + 1);
        s.enableSensor = 1;
        s.sensSetValue = 12.5 + i;
        s.sensTol = 0.25;
        s.comProtocol = 1;
        s.ipAddress = QStringLiteral("192.168.10.%1").arg(20 + i);
        s.portNumber = QStringLiteral("1000%1").arg(i);
    }
    for (int p = 0; p < config::kParameters; ++p)
        m.parameters[size_t(p)] = {1, QStringLiteral("Parameter B%1 ").arg(p + 1).repeated(4)};
    m.output.saveData = 1;
    m.output.outputDirectory = QStringLiteral("/srv/station/data/").repeated(8);
    m.output.fileExtension = QStringLiteral("txt");
    m.record.recordMode = 2;
    return m;
}

QStringList History(bool b)
{
    QStringList list;
    for (int i = 0; i < (b ? 10 : 3); ++i)
        list << (b ? QStringLiteral("sensor-b%1.line.example").arg(i)
                   : QStringLiteral("10.0.0.%1").arg(i + 1));
    return list;
}

bool Save(const char* kind, const QString& path, bool b)
{
    if (std::strcmp(kind, "config") == 0)
        return config::SaveConfigurationFile(Configuration(b), path) == 0;
    if (std::strcmp(kind, "password") == 0)
        return b ? app::SavePasswordFile(path, QStringLiteral("B-password-of-20-chr"), QStringLiteral("OFF"),
                                         2)
                 : app::SavePasswordFile(path, QStringLiteral("abc"), QStringLiteral("ON"), 1);
    if (std::strcmp(kind, "iphistory") == 0)
        return config::WriteIpHistoryFile(path, History(b));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: savehammer config|password|iphistory PATH [A|B]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (argc > 3)
        return Save(argv[1], path, argv[3][0] == 'B') ? 0 : 1;
    for (long n = 0;; ++n) {
        if (!Save(argv[1], path, n % 2 == 1))
            return 1;
        if (n == 0) {
            std::printf("saving\n");
            std::fflush(stdout);
        }
    }
}
