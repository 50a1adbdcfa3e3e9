/*
 * Turns the sensor simulator's arguments into Options. Each --tcp or --pty adds a SensorConfig,
 * and the sensor options after it change the most recently added sensor; --write-ports and --help
 * apply to the whole program. Parsing stops at the first bad argument, writes a message into
 * *error and returns false. HelpText returns the usage text printed for --help.
 */
#include "sensor-sim/CommandLine.h"

#include <QLocale>

#include <cmath>

namespace sim {

namespace {
// Accepts only whole numbers from low to high inclusive; *out is left untouched on failure.
bool ToInt(const QString& text, int low, int high, int* out)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    *out = v;
    return true;
}

// Uses the C locale, so "." is the decimal point whatever the system locale is. !(v >= low)
// rejects NaN as well as values below low, and isfinite rejects infinities.
bool ToDouble(const QString& text, double low, double* out)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok || !(v >= low) || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}
} // namespace

bool ParseCommandLine(const QStringList& args, Options* options, QString* error)
{
    *options = Options();
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString opt = args[i];
        // --help does not stop parsing: the remaining arguments are still checked.
        if (opt == QLatin1String("--help") || opt == QLatin1String("-h")) {
            options->help = true;
            continue;
        }
        if (opt == QLatin1String("--pty")) {
            SensorConfig c;
            c.link = Link::Pty;
            options->sensors << c;
            continue;
        }
        // Every option past this point takes exactly one value argument.
        const bool known = opt == QLatin1String("--tcp") || opt == QLatin1String("--com") ||
                           opt == QLatin1String("--id") || opt == QLatin1String("--rate") ||
                           opt == QLatin1String("--fault") || opt == QLatin1String("--gf") ||
                           opt == QLatin1String("--write-ports");
        if (!known) {
            *error = QStringLiteral("unknown option %1").arg(opt);
            return false;
        }
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("%1 needs a value").arg(opt);
            return false;
        }
        // The pre-increment consumes the value, so the loop skips it.
        const QString value = args[++i];
        if (opt == QLatin1String("--write-ports")) {
            options->portsFile = value;
            continue;
        }
        // Port 0 is allowed; the help text says it picks a free port. The new sensor keeps
        // SensorConfig's default link.
        if (opt == QLatin1String("--tcp")) {
            int port = 0;
            if (!ToInt(value, 0, 65535, &port)) {
                *error = QStringLiteral("--tcp %1: not a port number (0 to 65535)").arg(value);
                return false;
            }
            SensorConfig c;
            c.port = quint16(port);
            options->sensors << c;
            continue;
        }
        // The remaining options change a sensor, so at least one link option must come first.
        if (options->sensors.isEmpty()) {
            *error = QStringLiteral("%1 must follow --tcp or --pty").arg(opt);
            return false;
        }
        SensorConfig& c = options->sensors.last();
        bool ok = true;
        // --com is accepted only on a pseudo-terminal sensor and only for 1 to 255.
        if (opt == QLatin1String("--com")) {
            ok = c.link == Link::Pty && ToInt(value, 1, 255, &c.com);
        } else if (opt == QLatin1String("--id")) {
            c.id = value;
            // The id is stored before the length check; a text over 36 Latin-1 bytes still fails
            // the whole parse.
            ok = value.toLatin1().size() <= 36;
        } else if (opt == QLatin1String("--rate")) {
            // A rate of 0 passes because the lower bound is inclusive.
            ok = ToDouble(value, 0.0, &c.rateHz);
        } else if (opt == QLatin1String("--fault")) {
            ok = ParseFault(value, &c.fault, &c.faultArg);
        } else if (opt == QLatin1String("--gf")) {
            // "50:2" gives gfSet 50 and gfSpread 2; any count of parts other than two, or a
            // negative part, is refused.
            const QStringList parts = value.split(QLatin1Char(':'));
            ok = parts.size() == 2 && ToDouble(parts[0], 0.0, &c.gfSet) &&
                 ToDouble(parts[1], 0.0, &c.gfSpread);
        }
        // The sensor number in the message is the current sensor count, which is the 1-based
        // number of the sensor being changed.
        if (!ok) {
            *error = QStringLiteral("%1 %2: not accepted for sensor %3")
                         .arg(opt, value)
                         .arg(options->sensors.size());
            return false;
        }
    }
    // The sensor limit is checked only after all arguments have been read.
    if (options->sensors.size() > kMaxSensors) {
        *error = QStringLiteral("at most %1 sensors").arg(kMaxSensors);
        return false;
    }
    // An empty sensor list is allowed only when --help was given.
    if (options->sensors.isEmpty() && !options->help) {
        *error = QStringLiteral("no sensor: give --tcp PORT or --pty");
        return false;
    }
    return true;
}

QString HelpText()
{
    return QStringLiteral(
        R"(Usage: sensor-sim LINK [SENSOR OPTIONS] [LINK [SENSOR OPTIONS]]... [--write-ports FILE]

Emulates 1 to 8 measuring sensors that speak the station's 36-byte frame protocol.
Sensors are numbered 1, 2, ... in the order their link options appear.

Links (each one adds a sensor):
  --tcp PORT         listen on 127.0.0.1:PORT, one client at a time (a new client
                     replaces the old one); PORT 0 picks a free port
  --pty              open a pseudo-terminal; its device path is printed

Sensor options (apply to the sensor of the link option before them):
  --com N            the pseudo-terminal is COM N in the ports file (default: the
                     sensor's number)
  --id TEXT          identification text answered to order 7, at most 36 characters
                     (default "SIM SENSOR n")
  --rate HZ          frames per second after order 50 with data word 1 (default 20);
                     0 sends as fast as the link takes them
  --gf SET:SPREAD    GF wanders around SET, mostly within +-SPREAD, now and then
                     beyond it (default 50:2)
  --fault MODE       misbehave on purpose:
                       silent        reads orders, never answers
                       short         answers 30 of the 36 bytes
                       split[:MS]    sends each reply in two pieces MS ms apart (30)
                       overlong[:N]  sends N extra bytes after each frame (4)
                       garbage       sends 36 random bytes instead of each frame
                       disconnect:N  hangs up after N data frames (0: on the first
                                     order); a TCP sensor then takes the next client,
                                     a pseudo-terminal is gone for good
                       refuse        TCP: nothing listens, connects are refused;
                                     pseudo-terminal: the device cannot be opened
                       late:MS       acts on each order MS milliseconds late

Global options:
  --write-ports FILE write the station's serial port mapping ("SerialPorts.ini":
                     section [Serial Ports], one "COMn = /dev/pts/m" line per
                     pseudo-terminal)
  --help             show this text

Orders: 7 answers the identification text (then zero bytes), 5 answers one data
frame, 50 with data word 1 starts sending frames at the rate, 50 with data word 0
stops; other orders are ignored. Data frames carry a sequence counter in CH_REF
(wrapping at 65536), GF in tenths, TEMP around 295..305.

When a sensor is ready, one line is printed, e.g.
  sensor 1 tcp 127.0.0.1:40001
  sensor 2 pty /dev/pts/5 COM 3
then "ready" once all sensors are up (and the ports file is written).
SIGTERM or SIGINT ends the program cleanly.
)");
}

} // namespace sim
