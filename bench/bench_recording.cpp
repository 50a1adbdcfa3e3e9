// Recording benchmark of the recorder: a recorder with its eight channels, headless, against the
// sensor simulator running as a separate process on 127.0.0.1.
//
//   raw_append_lines_per_s      a plain open/append/close loop of the data lines' length, beside
//                               the triggered run, on the same file system
//   triggered_readings_per_s    8 TCP sensors streaming as fast as they can (lines written)
//   triggered_vs_raw_ratio      the two above, per repetition
//   triggered_peak_rss_mb       the station's peak resident memory over the triggered run
//   sim_cpu_percent             the simulator process's CPU share during the triggered run
//   triggered_frames_lost       gaps in the simulator's sequence counter over all data files
//   stop_latency_ms             from stop() to the recorder being idle
//   triggered_readings_per_s_with_publishing  the same run, every reading also published to a
//                               local mosquitto (QoS 0) as the program does
//   publishing_ratio            the two triggered rates, per repetition
//   triggered_idle_cpu_percent  8 sensors connected, triggered, sending nothing, for 5 s
//   interval_cpu_percent        8 sensors, 1 s interval, 10 passes
//   flood_peak_rss_mb           one peer sending junk as fast as TCP takes it beside one healthy
//   flood_healthy_lines_missing simulated sensor, 10 interval passes of 1 s (an interval of 0
//                               drops every TCP sensor whose reply is not there at once)
//   triggered_readings_per_s_xcb, triggered_peak_rss_mb_xcb  the triggered run in the program
//                               itself, main window shown on Xvfb (xcb), started from the menu
//
// Figures are medians over BENCH_REPS repetitions (default 3); the triggered runs stream for
// BENCH_TRIGGERED_SECONDS (default 30) after a 3 s warm-up. BENCH_XCB=0 leaves out the Xvfb run;
// BENCH_ONLY=<part>[,<part>] runs only some of raw, triggered, publishing, idle, interval, flood,
// xcb (for profiling one of them); BENCH_SIM_RATE=<Hz> has the simulated sensors of the triggered
// runs send at that rate instead of as fast as they can, and BENCH_WARMUP_MS changes the warm-up
// (for tracing a short recording).
#include "BenchBroker.h"
#include "BenchSupport.h"
#include "app/Application.h"
#include "core/ConfigFile.h"
#include "core/ConfigModel.h"
#include "core/LocalClock.h"
#include "core/Popups.h"
#include "core/PublishingSettings.h"
#include "io/SerialPortMap.h"
#include "station/MqttPublisher.h"
#include "station/Recorder.h"
#include "station/SensorChannel.h"
#include "ui/MainPanel.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>

namespace {

using station::RecorderState;

const char* const kXcbArgument = "--xcb-triggered";

int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}
bool Runs(const char* part)
{
    const QByteArray only = qgetenv("BENCH_ONLY");
    return only.isEmpty() || only.split(',').contains(part);
}
int Reps()
{
    return std::max(1, EnvInt("BENCH_REPS", 3));
}
int TriggeredSeconds()
{
    return std::max(1, EnvInt("BENCH_TRIGGERED_SECONDS", 30));
}
int WarmUpMs()
{
    return std::max(0, EnvInt("BENCH_WARMUP_MS", 3000));
}
QStringList StreamingSensor()
{
    return {QStringLiteral("--rate"),
            QString::fromLatin1(qgetenv("BENCH_SIM_RATE").isEmpty() ? QByteArray("0")
                                                                    : qgetenv("BENCH_SIM_RATE"))};
}

QByteArray LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

using bench::WaitFor;

// The simulator as its own process; the TCP ports it picked.
struct Simulator {
    QProcess process;
    QList<quint16> ports;

    bool Start(int sensors, const QStringList& perSensor)
    {
        QStringList args;
        for (int i = 0; i < sensors; ++i)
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
        return ports.size() == sensors;
    }
    double CpuSeconds() const { return bench::ProcessCpuSeconds(process.processId()); }
    ~Simulator()
    {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
    }
};

// Sensor i + 1 on 127.0.0.1:ports[i]; the others disabled. Data files save CH_REF, GF and TEMP.
void Configure(config::ConfigModel& settings, const QList<quint16>& ports, const QString& dataDir, int mode,
               int interval, int count)
{
    for (int i = 0; i < config::kSensors; ++i) {
        config::SensorSettings& s = settings.sensors[size_t(i)];
        s.enableSensor = i < ports.size() ? 1 : 0;
        s.sensorName = QStringLiteral("SENSOR %1").arg(i + 1);
        s.sensSetValue = 50.0;
        s.sensTol = 2.0;
        s.comProtocol = 1;
        s.ipAddress = QStringLiteral("127.0.0.1");
        s.portNumber = i < ports.size() ? QString::number(ports[i]) : QStringLiteral("1");
    }
    QDir().mkpath(dataDir);
    settings.output.saveData = 1;
    settings.output.outputDirectory = dataDir;
    settings.output.filenameAutomatically = 1;
    settings.output.filenameManually = 0;
    settings.output.saveDataChannel = {1, 0, 0, 0, 0, 1, 0, 0, 1};
    settings.record.recordMode = int16_t(mode);
    settings.record.recordInterval = uint16_t(interval);
    settings.record.recordValues = uint16_t(count);
}

QString DataFile(const QString& dataDir, int n)
{
    return dataDir + QStringLiteral("/_SENSOR %1.dat").arg(n);
}

// Walks the data lines of a file (after the column titles) without holding the file in memory.
template <class F> void ForEachDataLine(const QString& path, F f)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    char line[1024];
    bool data = false;
    qint64 n;
    while ((n = file.readLine(line, sizeof line)) > 0) {
        if (!data) {
            data = qstrncmp(line, "Date\t", 5) == 0;
            continue;
        }
        f(QByteArrayView(line, n));
    }
}

qint64 DataLines(const QString& dataDir, int sensors)
{
    qint64 lines = 0;
    for (int n = 1; n <= sensors; ++n)
        ForEachDataLine(DataFile(dataDir, n), [&](QByteArrayView) { ++lines; });
    return lines;
}

// Gaps in CH_REF (third column) over every data file.
qint64 FramesLost(const QString& dataDir, int sensors)
{
    qint64 lost = 0;
    for (int n = 1; n <= sensors; ++n) {
        int previous = -1;
        ForEachDataLine(DataFile(dataDir, n), [&](QByteArrayView line) {
            const qsizetype a = line.indexOf('\t');
            const qsizetype b = a < 0 ? -1 : line.indexOf('\t', a + 1);
            const qsizetype c = b < 0 ? -1 : line.indexOf('\t', b + 1);
            if (c < 0)
                return;
            const int seq = line.sliced(b + 1, c - b - 1).toInt();
            if (previous >= 0)
                lost += (seq - previous - 1 + 65536) % 65536;
            previous = seq;
        });
    }
    return lost;
}

// The mean length of sensor 1's data lines.
int MeanLineBytes(const QString& dataDir)
{
    qint64 bytes = 0, lines = 0;
    ForEachDataLine(DataFile(dataDir, 1), [&](QByteArrayView line) {
        bytes += line.size();
        ++lines;
    });
    return lines > 0 ? int((bytes + lines / 2) / lines) : 0;
}

// A recorder with its eight channels, as the program builds it, minus the widgets.
struct Station {
    QTemporaryDir dir;
    core::ScriptedPopups popups;
    config::ConfigModel settings;
    std::unique_ptr<io::SerialPortMap> ports;
    std::unique_ptr<station::Recorder> recorder;
    QString dataDir = dir.filePath(QStringLiteral("data"));

    void Make(const QList<quint16>& sensorPorts, int mode, int interval, int count)
    {
        Configure(settings, sensorPorts, dataDir, mode, interval, count);
        ports = std::make_unique<io::SerialPortMap>(dir.path());
        recorder = std::make_unique<station::Recorder>(settings, popups, *ports, dir.path());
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

// ---- triggered, 8 TCP sensors at full rate

struct TriggeredResult {
    double readingsPerSecond = 0, framesLost = 0, stopLatencyMs = 0, peakRssMb = 0, simCpuPercent = 0;
    double stationCpuPercent = 0; // this process, for telling a starved station from a waiting one
    double rawLinesPerSecond = 0;
    qint64 readings = 0, lines = 0;
    int lineBytes = 0;
    bool ok = false;
};

// Times a triggered recording that is running: after the warm-up, counts readings for the
// measuring time, then has `stop` called; the resident memory peak covers the whole recording.
class TriggeredTiming : public QObject {
public:
    TriggeredTiming(station::Recorder& recorder, const Simulator& sim, std::function<void()> stop)
        : m_sim(sim), m_stop(std::move(stop))
    {
        connect(&recorder, &station::Recorder::readingTaken, this, [this] { ++m_readings; });
        connect(&recorder, &station::Recorder::stateChanged, this, [this](RecorderState s) {
            if (s == RecorderState::Recording && !m_recording.isValid())
                OnRecording();
            if (s == RecorderState::Idle && m_stopAt > 0)
                m_stopLatencyNs = m_clock.nsecsElapsed() - m_stopAt;
        });
    }

    void Fill(TriggeredResult& r) const
    {
        r.ok = m_measuredNs > 0;
        r.readings = m_readings;
        r.readingsPerSecond = double(m_measuredReadings) / (double(m_measuredNs) / 1e9);
        r.stopLatencyMs = double(m_stopLatencyNs) / 1e6;
        r.peakRssMb = m_peakRssMb;
        r.simCpuPercent = 100.0 * m_simCpu / (double(m_measuredNs) / 1e9);
        r.stationCpuPercent = 100.0 * m_ownCpu / (double(m_measuredNs) / 1e9);
    }

private:
    void OnRecording()
    {
        bench::ResetPeakRss();
        m_recording.start();
        QTimer::singleShot(WarmUpMs(), this, [this] {
            m_readingsAtBegin = m_readings;
            m_simCpuAtBegin = m_sim.CpuSeconds();
            m_ownCpuAtBegin = bench::CpuSeconds();
            m_clock.start();
            QTimer::singleShot(TriggeredSeconds() * 1000, this, [this] {
                m_measuredNs = m_clock.nsecsElapsed();
                m_measuredReadings = m_readings - m_readingsAtBegin;
                m_simCpu = m_sim.CpuSeconds() - m_simCpuAtBegin;
                m_ownCpu = bench::CpuSeconds() - m_ownCpuAtBegin;
                m_peakRssMb = bench::PeakRssMb();
                m_stopAt = m_clock.nsecsElapsed();
                m_stop();
            });
        });
    }

    const Simulator& m_sim;
    std::function<void()> m_stop;
    QElapsedTimer m_recording, m_clock;
    qint64 m_readings = 0, m_readingsAtBegin = 0, m_measuredReadings = 0;
    qint64 m_measuredNs = 0, m_stopAt = 0, m_stopLatencyNs = 0;
    double m_simCpuAtBegin = 0, m_simCpu = 0, m_peakRssMb = 0, m_ownCpuAtBegin = 0, m_ownCpu = 0;
};

// The triggered run; with `brokerPort`, every reading is also published as the program does.
TriggeredResult RunTriggered(quint16 brokerPort = 0, station::MqttPublisher::Stats* publishing = nullptr)
{
    TriggeredResult r;
    Simulator sim;
    Station s;
    if (!sim.Start(8, StreamingSensor()))
        return r;
    s.Make(sim.ports, 2, 1, 1);

    std::unique_ptr<station::MqttPublisher> publisher;
    if (brokerPort != 0) {
        publisher = std::make_unique<station::MqttPublisher>();
        core::PublishingSettings p = core::DefaultPublishingSettings(QStringLiteral("bench"));
        p.enabled = true;
        p.brokerHost = QStringLiteral("127.0.0.1");
        p.brokerPort = brokerPort;
        p.qos = 0;
        publisher->configure(p);
        if (!WaitFor([&] { return publisher->state() == station::MqttPublisher::State::Connected; }, 10000))
            return r;
        station::MqttPublisher* out = publisher.get();
        station::Recorder* recorder = s.recorder.get();
        QObject::connect(recorder, &station::Recorder::readingTaken, out,
                         [out, recorder](int index, const comm::SensorReading& reading,
                                         const recording::Evaluation& evaluation, const QDateTime& when) {
                             out->publishReading(index + 1, recorder->channel(index).name(), reading,
                                                 evaluation, when);
                         });
    }
    TriggeredTiming timing(*s.recorder, sim, [&s] { s.recorder->stop(); });
    s.Record();
    timing.Fill(r);
    if (publisher && publishing)
        *publishing = publisher->stats();
    r.lines = DataLines(s.dataDir, 8);
    r.framesLost = double(FramesLost(s.dataDir, 8));
    r.lineBytes = MeanLineBytes(s.dataDir);
    return r;
}

double RunIdle()
{
    Simulator sim;
    Station s;
    // A rate so low that no frame comes during the run: connected, identified, silent.
    if (!sim.Start(8, {QStringLiteral("--rate"), QStringLiteral("0.0001")}))
        return -1;
    s.Make(sim.ports, 2, 1, 1);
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
        s.recorder->stop();
    });
    s.Record();
    return 100.0 * cpu / wallSeconds;
}

double RunInterval()
{
    Simulator sim;
    Station s;
    if (!sim.Start(8, {}))
        return -1;
    s.Make(sim.ports, 0, 1, 10);
    // Connecting is not part of the figure: measure from the first data line on.
    double cpuBegin = -1;
    QElapsedTimer wall;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (cpuBegin < 0 && QFile::exists(DataFile(s.dataDir, 1))) {
            cpuBegin = bench::CpuSeconds();
            wall.start();
            poll.stop();
        }
    });
    poll.start(5);
    s.Record();
    const double cpu = bench::CpuSeconds() - cpuBegin;
    return 100.0 * cpu / (double(wall.nsecsElapsed()) / 1e9);
}

// ---- a flooding peer beside a healthy sensor

struct FloodResult {
    double peakRssMb = 0, healthyLinesMissing = 0, cpuPercent = 0, floodLines = 0;
    double megabytesOffered = 0;
};

FloodResult RunFlood()
{
    constexpr int kPasses = 10;
    FloodResult r;
    Simulator sim;
    bench::FloodPeer peer;
    Station s;
    if (!sim.Start(1, {}) || !peer.Listen()) {
        r.healthyLinesMissing = kPasses;
        return r;
    }
    s.Make({sim.ports[0], peer.Port()}, 0, 1, kPasses);
    double cpuBegin = 0;
    QElapsedTimer wall;
    QObject::connect(s.recorder.get(), &station::Recorder::stateChanged, s.recorder.get(),
                     [&](RecorderState st) {
                         if (st == RecorderState::Recording) {
                             bench::ResetPeakRss();
                             cpuBegin = bench::CpuSeconds();
                             wall.start();
                         }
                     });
    s.Record();
    r.peakRssMb = bench::PeakRssMb();
    r.cpuPercent =
        wall.isValid() ? 100.0 * (bench::CpuSeconds() - cpuBegin) / (double(wall.nsecsElapsed()) / 1e9) : -1;
    qint64 healthy = 0, flood = 0;
    ForEachDataLine(DataFile(s.dataDir, 1), [&](QByteArrayView) { ++healthy; });
    ForEachDataLine(DataFile(s.dataDir, 2), [&](QByteArrayView) { ++flood; });
    r.healthyLinesMissing = double(kPasses - healthy);
    r.floodLines = double(flood);
    r.megabytesOffered = double(peer.BytesSent()) / 1e6;
    return r;
}

// ---- the program itself under Xvfb

// The child run: the program's objects with the main window shown, Start and Stop from the menu.
int RunXcbChild(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::vector<double> rates, rss;
    for (int rep = 0; rep < Reps(); ++rep) {
        Simulator sim;
        if (!sim.Start(8, StreamingSensor())) {
            std::printf("# xcb: the simulator did not start\n");
            return 1;
        }
        QTemporaryDir dir;
        core::ScriptedPopups popups;
        app::Application station(dir.path(), QStringLiteral(STATION_BIN_DIR), popups);
        if (!station.LoadPanels()) {
            std::printf("# xcb: the panels did not load from %s\n", STATION_BIN_DIR);
            return 1;
        }
        station.InitAll();
        station.ShowMainWindow();
        Configure(station.settings(), sim.ports, dir.filePath(QStringLiteral("data")), 2, 1, 1);
        ui::MenuBar& menus = station.mainPanel().menus();
        TriggeredTiming timing(station.recorder(), sim,
                               [&menus] { menus.action(ui::Item::Stop)->trigger(); });
        QEventLoop loop;
        QObject::connect(&station.recorder(), &station::Recorder::stateChanged, &loop,
                         [&loop](RecorderState s) {
                             if (s == RecorderState::Idle)
                                 loop.quit();
                         });
        menus.action(ui::Item::Start)->trigger();
        if (station.recorder().state() != RecorderState::Idle)
            loop.exec();
        TriggeredResult r;
        timing.Fill(r);
        if (!r.ok || !popups.shown().isEmpty()) {
            std::printf("# xcb: the recording did not run (%lld popups)\n", qlonglong(popups.shown().size()));
            return 1;
        }
        rates.push_back(r.readingsPerSecond);
        rss.push_back(r.peakRssMb);
        std::printf(
            "# xcb rep %d: %.0f readings/s, peak %.1f MB, stop %.1f ms, station CPU %.0f %%, load %s\n",
            rep + 1, r.readingsPerSecond, r.peakRssMb, r.stopLatencyMs, r.stationCpuPercent,
            LoadAverage().constData());
        std::fflush(stdout);
    }
    std::printf("triggered_readings_per_s_xcb %.0f\n", bench::Median(rates));
    std::printf("triggered_peak_rss_mb_xcb %.1f MB\n", bench::Median(rss));
    return 0;
}

// Runs this program again under xvfb-run with the xcb platform; prints what it prints.
void RunUnderXvfb(const char* self)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (!Runs("xcb"))
        return;
    if (xvfb.isEmpty() || EnvInt("BENCH_XCB", 1) == 0) {
        std::printf("# xcb run left out (no xvfb-run, or BENCH_XCB=0)\n");
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                       QString::fromLocal8Bit(self), QString::fromLatin1(kXcbArgument)});
    const int limitMs = Reps() * (TriggeredSeconds() + 40) * 1000 + 60000;
    if (!child.waitForFinished(limitMs)) {
        child.kill();
        child.waitForFinished();
        std::printf("# xcb run did not end within %d s\n", limitMs / 1000);
    }
    std::fputs(child.readAllStandardOutput().constData(), stdout);
}

} // namespace

// Prints "<name> <median> <unit>" when the figure was measured.
void Print(const char* name, const std::vector<double>& values, const char* format, const char* unit = "")
{
    if (values.empty())
        return;
    std::printf("%s ", name);
    std::printf(format, bench::Median(values));
    std::printf("%s\n", unit);
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kXcbArgument) == 0)
        return RunXcbChild(argc, argv);

    QCoreApplication application(argc, argv);
    const int reps = Reps();
    std::printf("# load average at start: %s\n", LoadAverage().constData());
    std::fflush(stdout);

    bench::Broker broker;
    const bool brokerUp = Runs("publishing") && broker.Start();
    if (Runs("publishing") && !brokerUp)
        std::printf("# mosquitto did not start: no publishing figures\n");

    std::vector<double> raw, rate, ratio, rss, sim, lost, latency, pubRate, pubRatio, idle, interval;
    std::vector<double> floodRss, floodMissing, floodCpu;
    for (int i = 0; i < reps; ++i) {
        // The plain and the publishing run side by side, in turns first, so a load that rises or
        // falls during a repetition does not favour one of them.
        TriggeredResult t, p;
        station::MqttPublisher::Stats stats;
        const bool plain = Runs("triggered") || brokerUp;
        if (brokerUp && i % 2 == 1)
            p = RunTriggered(broker.port, &stats);
        if (plain)
            t = RunTriggered();
        if (brokerUp && i % 2 == 0)
            p = RunTriggered(broker.port, &stats);
        if (plain) {
            // The plain loop right after, with the data lines' mean length, on the same file system.
            QTemporaryDir rawDir;
            const double rawRate = !Runs("raw")
                                       ? 0
                                       : bench::RawAppendLinesPerSecond(
                                             QFile::encodeName(rawDir.filePath(QStringLiteral("raw.dat"))),
                                             t.lineBytes > 0 ? t.lineBytes : 41, 3.0);
            if (rawRate > 0) {
                raw.push_back(rawRate);
                ratio.push_back(t.readingsPerSecond / rawRate);
            }
            rate.push_back(t.readingsPerSecond);
            rss.push_back(t.peakRssMb);
            sim.push_back(t.simCpuPercent);
            lost.push_back(t.framesLost);
            latency.push_back(t.stopLatencyMs);
            std::printf(
                "# rep %d triggered: %.0f readings/s (%lld taken, %lld lines written, %d bytes each), raw "
                "%.0f lines/s, peak %.1f MB, sim %.1f %%, station CPU %.0f %%, stop %.1f ms, lost %.0f; load "
                "%s\n",
                i + 1, t.readingsPerSecond, qlonglong(t.readings), qlonglong(t.lines), t.lineBytes, rawRate,
                t.peakRssMb, t.simCpuPercent, t.stationCpuPercent, t.stopLatencyMs, t.framesLost,
                LoadAverage().constData());
        }
        if (brokerUp) {
            pubRate.push_back(p.readingsPerSecond);
            pubRatio.push_back(t.readingsPerSecond > 0 ? p.readingsPerSecond / t.readingsPerSecond : 0);
            std::printf("# rep %d publishing (%s): %.0f readings/s, peak %.1f MB, station CPU %.0f %%; "
                        "published %llu, sent %llu, dropped %llu; load %s\n",
                        i + 1, i % 2 == 1 ? "first" : "second", p.readingsPerSecond, p.peakRssMb,
                        p.stationCpuPercent, static_cast<unsigned long long>(stats.published),
                        static_cast<unsigned long long>(stats.sent),
                        static_cast<unsigned long long>(stats.dropped), LoadAverage().constData());
        }
        std::fflush(stdout);
        if (Runs("idle"))
            idle.push_back(RunIdle());
        if (Runs("interval"))
            interval.push_back(RunInterval());
        if (Runs("flood")) {
            const FloodResult f = RunFlood();
            floodRss.push_back(f.peakRssMb);
            floodMissing.push_back(f.healthyLinesMissing);
            floodCpu.push_back(f.cpuPercent);
            std::printf(
                "# rep %d flood: peak %.1f MB, healthy lines missing %.0f, flooding sensor %.0f lines, "
                "%.1f MB offered, CPU %.1f %% (station and peer); load %s\n",
                i + 1, f.peakRssMb, f.healthyLinesMissing, f.floodLines, f.megabytesOffered, f.cpuPercent,
                LoadAverage().constData());
            std::fflush(stdout);
        }
    }

    Print("raw_append_lines_per_s", raw, "%.0f");
    Print("triggered_readings_per_s", rate, "%.0f");
    Print("triggered_vs_raw_ratio", ratio, "%.2f");
    Print("triggered_peak_rss_mb", rss, "%.1f", " MB");
    Print("sim_cpu_percent", sim, "%.1f", " %");
    Print("triggered_frames_lost", lost, "%.0f");
    Print("stop_latency_ms", latency, "%.1f", " ms");
    Print("triggered_readings_per_s_with_publishing", pubRate, "%.0f");
    Print("publishing_ratio", pubRatio, "%.2f");
    Print("triggered_idle_cpu_percent", idle, "%.2f", " %");
    Print("interval_cpu_percent", interval, "%.2f", " %");
    Print("flood_peak_rss_mb", floodRss, "%.1f", " MB");
    Print("flood_healthy_lines_missing", floodMissing, "%.0f");
    Print("flood_cpu_percent", floodCpu, "%.1f", " %");
    std::fflush(stdout);
    RunUnderXvfb(argv[0]);
    std::printf("# %d repetitions; the recorder without widgets unless marked _xcb; triggered: 8 TCP sensors "
                "streaming as fast as they can, %d s measured after %.1f s; load average at end: %s\n",
                reps, TriggeredSeconds(), WarmUpMs() / 1000.0, LoadAverage().constData());
    return 0;
}
