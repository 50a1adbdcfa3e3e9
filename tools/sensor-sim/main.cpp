// sensor-sim: emulates the station's sensors over TCP and pseudo-terminals (see --help).
#include "sensor-sim/CommandLine.h"
#include "sensor-sim/SensorSimulator.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Socket pair used as a self-pipe: the signal handler writes to index 1 and the event loop watches
// index 0.
int signalPipe[2] = {-1, -1};

// Does nothing but a write, which is async-signal-safe; quitting is left to the event loop.
void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the event loop, so the sensors are closed the ordinary way.
void QuitOnSignals(QCoreApplication& app)
{
    // On failure no handlers are installed, so SIGTERM and SIGINT keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

void Print(const QString& line)
{
    // Flushing each line lets a process reading through a pipe see it at once, since piped stdout
    // is block-buffered.
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Writes to a closed peer then fail with EPIPE instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    QuitOnSignals(app);

    sim::Options options;
    QString error;
    if (!sim::ParseCommandLine(app.arguments().mid(1), &options, &error)) {
        std::fprintf(stderr, "sensor-sim: %s\nTry 'sensor-sim --help'.\n", qPrintable(error));
        // Exit status 2 marks bad arguments; startup failures below return 1.
        return 2;
    }
    if (options.help) {
        Print(sim::HelpText());
        return 0;
    }

    sim::SensorSimulator simulator;
    if (!simulator.start(options.sensors)) {
        std::fprintf(stderr, "sensor-sim: %s\n", qPrintable(simulator.errorString()));
        return 1;
    }
    for (int i = 0; i < simulator.count(); ++i)
        Print(simulator.describe(i));
    if (!options.portsFile.isEmpty() && !simulator.writePortsFile(options.portsFile)) {
        std::fprintf(stderr, "sensor-sim: cannot write %s\n", qPrintable(options.portsFile));
        return 1;
    }
    // Printed only once every sensor is up and any ports file is written.
    Print(QStringLiteral("ready"));
    return app.exec();
}
