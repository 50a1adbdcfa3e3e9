/*
 * Builds and drives a station recorder against simulated sensors for tests. Start() configures the
 * simulator, the ports file, one sensor per entry (optionally behind a FaultProxy) and the output
 * settings, then MakeRecorder() creates the recorder and wires its signals into the rig's state,
 * status, tool-tip and no-data fields. Record() starts the recorder and runs the event loop until
 * it is idle; in mode 2 it also schedules the stop through OnceRecording() and After(). LinesOf()
 * parses data files and counts torn lines, and Status(), ToolTip(), NoDataShown() and
 * NoDataHidden() check the values the signals reported against the channel getters. Watchdog
 * aborts the process if it is not destroyed in time.
 */
#include "RecorderRig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace stationrig {

namespace {
// Record() waits this long between freezing the proxies and calling stop().
constexpr int kSettleMs = 600; // after a freeze, for the frames in passage to be taken
} // namespace

// mutex_, wake_ and done_ are declared before thread_, so they exist before the thread starts. The
// predicate copes with spurious wakeups and with a notify that arrives before the wait begins. On
// timeout, abort() ends the whole test process, with the hung test's name printed.
Watchdog::Watchdog(int seconds, QString what)
    : thread_([this, seconds, what = std::move(what)] {
          std::unique_lock lock(mutex_);
          if (!wake_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
              std::fprintf(stderr, "HANG: %s did not end within %d s\n", qPrintable(what), seconds);
              std::abort();
          }
      })
{
}

// done_ is set under the lock, so the thread's predicate sees it. The wait then returns true and
// the thread ends without aborting.
Watchdog::~Watchdog()
{
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

RecorderRig::RecorderRig() : ports(std::make_unique<io::SerialPortMap>(dir.path()))
{
}

RecorderRig::~RecorderRig()
{
    // Without this reset, members would be destroyed in reverse declaration order, which takes the
    // proxies down before the recorder.
    recorder.reset(); // its links before the simulator's far ends
}

void RecorderRig::MakeRecorder()
{
    // The recorder holds settings, popups and ports by reference, so the rig must outlive it.
    recorder = std::make_unique<station::Recorder>(settings, popups, *ports, dir.path());
    // The recorder and channel are the context objects, so these connections go with the recorder.
    // shownNoData stays nullopt until the first noDataChanged.
    QObject::connect(recorder.get(), &station::Recorder::stateChanged, recorder.get(),
                     [this](station::RecorderState s) { states << s; });
    for (int i = 0; i < 8; ++i) {
        station::SensorChannel& c = recorder->channel(i);
        QObject::connect(&c, &station::SensorChannel::statusChanged, &c,
                         [this, i](const QString& text) { shownStatus[size_t(i)] = text; });
        QObject::connect(&c, &station::SensorChannel::statusToolTipChanged, &c,
                         [this, i](const QString& text) { shownToolTip[size_t(i)] = text; });
        QObject::connect(&c, &station::SensorChannel::noDataChanged, &c,
                         [this, i](bool shown) { shownNoData[size_t(i)] = shown; });
    }
}

// Sensor i gets COM number i + 1 and id "SIM i+1". With an empty list the simulator is not started
// and no ports file is written, but the recorder is still made. Sensor slots past the list keep
// their settings.
bool RecorderRig::Start(const QList<SimulatedSensor>& sensors, int mode, int interval, int count)
{
    QList<sim::SensorConfig> configs;
    for (int i = 0; i < sensors.size(); ++i) {
        sim::SensorConfig c;
        c.link = sensors[i].link;
        c.com = i + 1;
        c.fault = sensors[i].fault;
        c.faultArg = sensors[i].faultArg;
        c.rateHz = sensors[i].rateHz;
        c.id = QStringLiteral("SIM %1").arg(i + 1);
        configs << c;
    }
    if (!dir.isValid() || (!configs.isEmpty() && !simulator.start(configs)))
        return false;
    if (!configs.isEmpty() && !simulator.writePortsFile(Path(QStringLiteral("SerialPorts.ini"))))
        return false;
    dataDir = Path(QStringLiteral("data"));
    QDir().mkpath(dataDir);

    proxies.clear();
    for (int i = 0; i < sensors.size(); ++i) {
        const SimulatedSensor& wanted = sensors[i];
        // An entry is pushed even for direct sensors and stays null, so proxies[i] keeps matching
        // sensor i + 1.
        proxies.emplace_back();
        config::SensorSettings& s = settings.sensors[size_t(i)];
        s.enableSensor = 1;
        s.sensorName = QStringLiteral("SENSOR %1").arg(i + 1);
        s.sensSetValue = 50.0;
        s.sensTol = 2.0;
        if (wanted.link == sim::Link::Tcp) {
            quint16 port = simulator.tcpPort(i);
            // The proxy forwards to the simulator's port under `plan`, and the station is given
            // the proxy's port instead.
            if (wanted.proxied) {
                proxies.back() = std::make_unique<FaultProxy>(port, wanted.plan);
                if (!proxies.back()->listen())
                    return false;
                port = proxies.back()->port();
            }
            s.comProtocol = 1;
            s.ipAddress = QStringLiteral("127.0.0.1");
            s.portNumber = QString::number(port);
        } else {
            s.comProtocol = 0;
            s.comPort = uint16_t(simulator.comNumber(i));
            s.baudRate = 4;
        }
    }
    config::OutputFileSettings& o = settings.output;
    o.saveData = 1;
    o.outputDirectory = dataDir;
    o.fileExtension = QStringLiteral("dat");
    o.filenameAutomatically = 1;
    o.filenameManually = 0;
    o.saveDataChannel = {1, 1, 0, 1, 0, 1, 0, 0, 1}; // CH_REF, CH_DIR, NORM, GF, TEMP
    settings.record.recordMode = int16_t(mode);
    settings.record.recordInterval = uint16_t(interval);
    settings.record.recordValues = uint16_t(count);
    MakeRecorder();
    return true;
}

void RecorderRig::After(int ms, std::function<void()> what)
{
    // The recorder is the timer's context, so the callback is dropped if the recorder is destroyed
    // first.
    QTimer::singleShot(ms, recorder.get(), std::move(what));
}

void RecorderRig::OnceRecording(int sensor, std::function<void()> what)
{
    // Polls every 20 ms, and stops once the file exists or the recorder is idle. `what` runs only
    // if the recorder is still busy then: if the recorder fails and goes idle before writing the
    // file, the poll ends and `what` never runs.
    auto* poll = new QTimer(recorder.get());
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, sensor, what = std::move(what)] {
        if (!QFile::exists(DataFile(sensor)) && !Idle())
            return;
        poll->stop();
        poll->deleteLater();
        if (!Idle())
            what();
    });
    poll->start(20);
}

bool RecorderRig::WaitIdle(int ms)
{
    // Checked first, because a recorder that is already idle emits no further Idle change, and the
    // loop would otherwise wait out the whole guard.
    if (Idle())
        return true;
    QEventLoop loop;
    const auto quit = QObject::connect(recorder.get(), &station::Recorder::stateChanged, &loop,
                                       [&loop](station::RecorderState s) {
                                           if (s == station::RecorderState::Idle)
                                               loop.quit();
                                       });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(ms);
    // Returns on the change to Idle or when `ms` has passed.
    loop.exec();
    QObject::disconnect(quit);
    return Idle();
}

qint64 RecorderRig::Record(int recordMs)
{
    // Only mode 2 is stopped by the rig; other modes must end on their own. For example, with
    // recordMs 2000, stop() runs about 2600 ms after sensor 1's file appears.
    if (settings.record.recordMode == 2) {
        OnceRecording(1, [this, recordMs] {
            After(recordMs, [this] {
                for (const auto& proxy : proxies)
                    if (proxy)
                        proxy->freeze();
                After(kSettleMs, [this] { recorder->stop(); });
            });
        });
    }
    QElapsedTimer t;
    t.start();
    recorder->start();
    // The result is ignored, so the elapsed time is capped near 60 s, and callers should check
    // Idle() themselves.
    WaitIdle();
    return t.elapsed();
}

QString RecorderRig::DataFile(int n) const
{
    return dataDir + QStringLiteral("/_SENSOR %1.dat").arg(n);
}

QList<QByteArrayList> RecorderRig::DataLines(int n, int* torn) const
{
    return LinesOf(DataFile(n), true, torn);
}

QList<QByteArrayList> RecorderRig::LinesOf(const QString& path, bool header, int* torn)
{
    QList<QByteArrayList> out;
    int bad = 0;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray all = file.readAll();
        qsizetype start = 0;
        if (header) {
            const qsizetype titles = all.indexOf("Date\tTime\t");
            // With `header`, data begins after the CR LF that ends the "Date\tTime\t" title line.
            // Without that title, or without a CR LF after it, start becomes size() and nothing is
            // parsed.
            start = titles < 0 ? -1 : all.indexOf("\r\n", titles);
            start = start < 0 ? all.size() : start + 2;
        }
        if (start < all.size()) {
            QByteArrayList lines = all.mid(start).split('\n');
            // A final empty piece means the file ended with LF.
            if (lines.constLast().isEmpty())
                lines.removeLast();
            else
                ++bad; // the file does not end with a line end
            for (QByteArray line : lines) {
                const bool ended = line.endsWith('\r');
                line.chop(ended ? 1 : 0);
                const QByteArrayList fields = line.split('\t');
                // A line is torn if it lacks its CR, has a field count other than kLineFields, or
                // holds a stray CR. Torn lines are still returned.
                if (!ended || fields.size() != kLineFields || line.contains('\r'))
                    ++bad;
                out << fields;
            }
        }
    }
    if (torn)
        *torn = bad;
    return out;
}

QList<int> RecorderRig::Sequence(const QList<QByteArrayList>& lines)
{
    QList<int> seq;
    for (const QByteArrayList& fields : lines)
        seq << fields.value(2).toInt();
    return seq;
}

// What the displays show is what the signals said; the channel must say the same.
QString RecorderRig::Status(int n)
{
    const QString shown = shownStatus[size_t(n - 1)];
    // n is 1-based. On disagreement both values go into a marker string, so a QCOMPARE failure
    // shows the signal's text and the channel's text side by side.
    return shown == channel(n).status()
               ? shown
               : QStringLiteral("<signal %1, channel %2>").arg(shown, channel(n).status());
}

QString RecorderRig::ToolTip(int n)
{
    const QString shown = shownToolTip[size_t(n - 1)];
    return shown == channel(n).statusToolTip()
               ? shown
               : QStringLiteral("<signal %1, channel %2>").arg(shown, channel(n).statusToolTip());
}

bool RecorderRig::NoDataShown(int n)
{
    // nullopt compares unequal to true and to false, so before any noDataChanged both
    // NoDataShown() and NoDataHidden() return false.
    return shownNoData[size_t(n - 1)] == true && channel(n).noData();
}

bool RecorderRig::NoDataHidden(int n)
{
    return shownNoData[size_t(n - 1)] == false && !channel(n).noData();
}

} // namespace stationrig
