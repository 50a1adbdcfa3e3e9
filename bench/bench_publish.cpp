// Publishing throughput against Debian's mosquitto started here on a free 127.0.0.1 port.
//
//   publish_readings_per_s    readings handed to publishReading and written to the broker per
//                             second, QoS 0, none dropped: the readings are fed in batches whenever
//                             the queue has room, as a fast recording would, and the clock stops
//                             when the last one has left
//   publish_cpu_us_per_reading  CPU time of this process (user + system) per reading published,
//                             which the load of other programs on the machine changes less
//   reading_payloads_per_s    building the JSON payload alone (no broker)
// Each figure is the median of several runs.
#include "BenchBroker.h"
#include "core/ReadingMessage.h"
#include "station/MqttPublisher.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int kReadings = 100'000;
constexpr int kRuns = 5;
constexpr int kBatch = 500;

using bench::CpuSeconds;
using bench::Median;
using bench::WaitFor;

comm::SensorReading Reading(int i)
{
    comm::SensorReading r;
    r.dataChRef = uint16_t(i);
    r.dataChDir = uint16_t(i * 3);
    r.dataChDif = 14;
    r.dataNorm = 1000;
    r.dataInt = 512;
    r.dataVec = 77;
    r.dataTemp = 231;
    r.dataGfDouble = 95.0 + (i % 101) / 10.0;
    r.dataPPDouble = 3.25;
    return r;
}

recording::Evaluation Evaluation(int i)
{
    recording::Evaluation e;
    e.n = 1000;
    e.upper = 105.0;
    e.lower = 95.0;
    e.mean = 100.0 + (i % 7) / 100.0;
    e.standardDeviation = 2.9;
    e.outOfTolPercent = 0.4;
    return e;
}

double PayloadsPerSecond()
{
    const QDateTime when = QDateTime::currentDateTime();
    std::vector<double> rates;
    qsizetype sink = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kReadings; ++i)
            sink += core::ReadingPayload(1 + i % 8, QStringLiteral("Sensor"), Reading(i), Evaluation(i), when)
                        .size();
        rates.push_back(kReadings / (clock.nsecsElapsed() / 1e9));
    }
    if (sink == 1)
        std::printf("#\n");
    return Median(rates);
}

// One run: kReadings readings of eight sensors through the publisher; readings per second.
double PublishRun(station::MqttPublisher& publisher, uint64_t* dropped, double* cpuUsPerReading)
{
    const double cpuBefore = CpuSeconds();
    const uint64_t droppedBefore = publisher.stats().dropped;
    const QDateTime when = QDateTime::currentDateTime();
    int next = 0;
    QEventLoop loop;
    QTimer feed; // a zero timer: runs once per pass of the event loop, after the socket's turn
    QObject::connect(&feed, &QTimer::timeout, &loop, [&] {
        if (next < kReadings && publisher.stats().queued < station::MqttPublisher::kQueueBound / 4) {
            const int end = std::min(next + kBatch, kReadings);
            for (; next < end; ++next)
                publisher.publishReading(1 + next % 8, QStringLiteral("Sensor"), Reading(next),
                                         Evaluation(next), when);
        }
        if (next == kReadings && publisher.stats().queued == 0)
            loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    feed.start(0);
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    *dropped += publisher.stats().dropped - droppedBefore;
    *cpuUsPerReading = (CpuSeconds() - cpuBefore) * 1e6 / kReadings;
    return kReadings / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    std::printf("reading_payloads_per_s %.0f\n", PayloadsPerSecond());
    std::fflush(stdout);

    bench::Broker broker;
    if (!broker.Start()) {
        std::printf("# mosquitto did not start (scripts/deps.sh test installs it)\n");
        return 1;
    }
    const quint16 port = broker.port;

    station::MqttPublisher publisher;
    core::PublishingSettings s = core::DefaultPublishingSettings(QStringLiteral("bench"));
    s.enabled = true;
    s.brokerHost = QStringLiteral("127.0.0.1");
    s.brokerPort = port;
    s.qos = 0;
    publisher.configure(s);
    if (!WaitFor([&] { return publisher.state() == station::MqttPublisher::State::Connected; }, 10000)) {
        std::printf("# no connection: %s\n", qPrintable(publisher.lastError()));
        return 1;
    }

    uint64_t dropped = 0;
    double cpu = 0.0;
    PublishRun(publisher, &dropped, &cpu); // warm-up
    std::vector<double> rates, cpus;
    for (int run = 0; run < kRuns; ++run) {
        rates.push_back(PublishRun(publisher, &dropped, &cpu));
        cpus.push_back(cpu);
    }
    std::printf("publish_readings_per_s %.0f\n", Median(rates));
    std::printf("publish_cpu_us_per_reading %.2f\n", Median(cpus));
    std::printf("# %d runs of %d readings, QoS 0, broker mosquitto on 127.0.0.1; dropped %llu\n", kRuns,
                kReadings, static_cast<unsigned long long>(dropped));
    std::fflush(stdout);

    publisher.configure(core::PublishingSettings{});
    return 0;
}
