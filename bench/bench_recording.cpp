// Recording benchmark of the recorder: a recorder with its eight channels, headless, against the
// sensor simulator running as a separate process on 127.0.0.1. The figures carry the names of
// bench_recording's, so the two can be compared side by side.
//
//   triggered_readings_per_s    8 TCP sensors streaming as fast as they can (lines written)
//   triggered_frames_lost       gaps in the simulator's sequence counter over all data files
//   stop_latency_ms             from stop() to the recorder being idle
//   triggered_idle_cpu_percent  8 sensors connected, triggered, sending nothing, for 5 s
//   interval_cpu_percent        8 sensors, 1 s interval, 10 passes
//
// Figures are medians over BENCH_REPS repetitions (default 3).
#include "BenchSupport.h"
#include "core/ConfigModel.h"
#include "core/Popups.h"
#include "io/SerialPortMap.h"
#include "station/Recorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using station::RecorderState;

// The simulator as its own process; the TCP ports it picked.
struct Simulator {
    QProcess process;
    QList<quint16> ports;

    bool Start(const QStringList& perSensor)
    {
        QStringList args;
        for (int i = 0; i < 8; ++i)
            args << QStringLiteral("--tcp") << QStringLiteral("0") << perSensor;
        process.start(QStringLiteral(STATION_BIN_DIR "/sensor-sim"), args);
        if (!process.waitForStarted())
            return false;
        static const QRegularExpression ready(QStringLiteral("^sensor \\d+ tcp 127\\.0\\.0\\.1:(\\d+)"));
        QByteArray out;
        while (process.waitForReadyRead(10000)) {
            out += process.readAllStandardOutput();
            if (out.contains("ready"))
                break;
        }
        for (const QByteArray& line : out.split('\n')) {
            const auto m = ready.match(QString::fromLatin1(line));
            if (m.hasMatch())
                ports << quint16(m.captured(1).toUInt());
        }
        return ports.size() == 8;
    }
    ~Simulator()
    {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
    }
};

struct Bench {
    QTemporaryDir dir;
    core::ScriptedPopups popups;
    config::ConfigModel settings;
    std::unique_ptr<io::SerialPortMap> ports;
    std::unique_ptr<station::Recorder> recorder;

    bool Start(const Simulator& sim, int mode, int interval, int count)
    {
        for (int i = 0; i < 8; ++i) {
            config::SensorSettings& s = settings.sensors[size_t(i)];
            s.enableSensor = 1;
            s.sensorName = QStringLiteral("SENSOR %1").arg(i + 1);
            s.sensSetValue = 50.0;
            s.sensTol = 2.0;
            s.comProtocol = 1;
            s.ipAddress = QStringLiteral("127.0.0.1");
            s.portNumber = QString::number(sim.ports[i]);
        }
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        settings.output.saveData = 1;
        settings.output.outputDirectory = dir.filePath(QStringLiteral("data"));
        settings.output.filenameAutomatically = 1;
        settings.output.filenameManually = 0;
        settings.output.saveDataChannel = {1, 0, 0, 0, 0, 1, 0, 0, 1};
        settings.record.recordMode = int16_t(mode);
        settings.record.recordInterval = uint16_t(interval);
        settings.record.recordValues = uint16_t(count);
        ports = std::make_unique<io::SerialPortMap>(dir.path());
        recorder = std::make_unique<station::Recorder>(settings, popups, *ports, dir.path());
        return true;
    }

    QString DataFile(int n) const { return dir.filePath(QStringLiteral("data/_SENSOR %1.dat").arg(n)); }

    qint64 LinesWritten() const
    {
        qint64 lines = 0;
        for (int n = 1; n <= 8; ++n) {
            QFile f(DataFile(n));
            if (f.open(QIODevice::ReadOnly))
                lines += f.readAll().count('\n');
        }
        return lines;
    }

    // Gaps in CH_REF (third column) over every data file.
    qint64 FramesLost() const
    {
        qint64 lost = 0;
        for (int n = 1; n <= 8; ++n) {
            QFile f(DataFile(n));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            int previous = -1;
            bool data = false;
            for (const QByteArray& line : f.readAll().split('\n')) {
                if (!data) {
                    data = line.startsWith("Date\t");
                    continue;
                }
                const QByteArrayList fields = line.split('\t');
                if (fields.size() < 3)
                    continue;
                const int seq = fields[2].toInt();
                if (previous >= 0)
                    lost += (seq - previous - 1 + 65536) % 65536;
                previous = seq;
            }
        }
        return lost;
    }

    // start(), then the event loop until the recorder is idle again.
    void Record()
    {
        QEventLoop loop;
        QObject::connect(recorder.get(), &station::Recorder::stateChanged, &loop, [&loop](RecorderState s) {
            if (s == RecorderState::Idle)
                loop.quit();
        });
        recorder->start();
        if (recorder->state() != RecorderState::Idle)
            loop.exec();
    }
};

struct TriggeredResult {
    double readingsPerSecond = 0, framesLost = 0, stopLatencyMs = 0;
};

TriggeredResult RunTriggered()
{
    TriggeredResult r;
    Simulator sim;
    Bench b;
    if (!sim.Start({QStringLiteral("--rate"), QStringLiteral("0")}) || !b.Start(sim, 2, 1, 1))
        return r;
    QElapsedTimer clock;
    qint64 linesAtBegin = 0, linesAtEnd = 0, stopAt = 0, endedAt = 0;
    const int warmUpMs = 3000, measureMs = 10000;
    QObject::connect(b.recorder.get(), &station::Recorder::stateChanged, b.recorder.get(),
                     [&](RecorderState s) {
                         if (s == RecorderState::Idle)
                             endedAt = clock.nsecsElapsed();
                     });
    QTimer::singleShot(warmUpMs, [&] { linesAtBegin = b.LinesWritten(); });
    QTimer::singleShot(warmUpMs + measureMs, [&] {
        linesAtEnd = b.LinesWritten();
        stopAt = clock.nsecsElapsed();
        b.recorder->stop();
    });
    clock.start();
    b.Record();
    r.readingsPerSecond = double(linesAtEnd - linesAtBegin) / (measureMs / 1000.0);
    r.stopLatencyMs = double(endedAt - stopAt) / 1e6;
    r.framesLost = double(b.FramesLost());
    return r;
}

double RunIdle()
{
    Simulator sim;
    Bench b;
    // A rate so low that no frame comes during the run: connected, identified, silent.
    if (!sim.Start({QStringLiteral("--rate"), QStringLiteral("0.0001")}) || !b.Start(sim, 2, 1, 1))
        return -1;
    double cpuBegin = 0, cpu = 0;
    QElapsedTimer wall;
    double wallSeconds = 0;
    QTimer::singleShot(2000, [&] {
        cpuBegin = bench::CpuSeconds();
        wall.start();
    });
    QTimer::singleShot(7000, [&] {
        cpu = bench::CpuSeconds() - cpuBegin;
        wallSeconds = double(wall.nsecsElapsed()) / 1e9;
        b.recorder->stop();
    });
    b.Record();
    return 100.0 * cpu / wallSeconds;
}

double RunInterval()
{
    Simulator sim;
    Bench b;
    if (!sim.Start({}) || !b.Start(sim, 0, 1, 10))
        return -1;
    // Connecting is not part of the figure: measure from the first data line on.
    double cpuBegin = -1;
    QElapsedTimer wall;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (cpuBegin < 0 && QFile::exists(b.DataFile(1))) {
            cpuBegin = bench::CpuSeconds();
            wall.start();
            poll.stop();
        }
    });
    poll.start(5);
    b.Record();
    const double cpu = bench::CpuSeconds() - cpuBegin;
    return 100.0 * cpu / (double(wall.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int reps = std::max(
        1, qEnvironmentVariableIntValue("BENCH_REPS") ? qEnvironmentVariableIntValue("BENCH_REPS") : 3);

    std::vector<double> rate, lost, latency, idle;
    for (int i = 0; i < reps; ++i) {
        const TriggeredResult t = RunTriggered();
        rate.push_back(t.readingsPerSecond);
        lost.push_back(t.framesLost);
        latency.push_back(t.stopLatencyMs);
        idle.push_back(RunIdle());
    }
    const double interval = RunInterval();

    std::printf("triggered_readings_per_s %.0f\n", bench::Median(rate));
    std::printf("triggered_frames_lost %.0f\n", bench::Median(lost));
    std::printf("stop_latency_ms %.1f ms\n", bench::Median(latency));
    std::printf("triggered_idle_cpu_percent %.2f %%\n", bench::Median(idle));
    std::printf("interval_cpu_percent %.2f %%\n", interval);
    std::printf(
        "# %d repetitions; the recorder without widgets; triggered: 8 TCP sensors streaming as fast as "
        "they can, 10 s measured\n",
        reps);
    return 0;
}
