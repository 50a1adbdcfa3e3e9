/*
 * Sets up and drives a recording station against the simulator. Start() configures the simulator,
 * optional FaultProxy relays and the station's settings. Record() runs the Start command and, in
 * mode 2, schedules a freeze and a Stop on timers set up beforehand. The static readers turn data
 * files into fields. Watchdog runs its own thread, so a hang that stops the event loop is still
 * caught.
 */
#include "support/Rig.h"

#include "config/SettingsPanels.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace testrig {

namespace {
constexpr int kSettleMs = 600; // after a freeze, for the frames in passage to be taken
} // namespace

Watchdog::Watchdog(int seconds, QString what)
    : thread_([this, seconds, what = std::move(what)] {
          // The wait uses a predicate, so a spurious wake or a notify before the wait does not
          // matter; only the full time passing without done_ aborts.
          std::unique_lock lock(mutex_);
          if (!wake_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
              std::fprintf(stderr, "HANG: %s did not end within %d s\n", qPrintable(what), seconds);
              std::abort();
          }
      })
{
}

Watchdog::~Watchdog()
{
    {
        // done_ is set under the lock, so the waiting thread cannot miss it between its check and
        // its wait.
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool Rig::Start(const QList<SensorSpec>& sensors, int mode, int interval, int count)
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
    if (!f.dir.isValid() || !simulator.start(configs))
        return false;
    // The ports file is written into the program directory before the station is built there.
    if (!simulator.writePortsFile(f.Path(QStringLiteral("SerialPorts.ini"))) || !f.Start())
        return false;
    dataDir = f.Path(QStringLiteral("data"));
    QDir().mkpath(dataDir);

    proxies.clear();
    config::ConfigModel& c = f.st().config;
    for (int i = 0; i < sensors.size(); ++i) {
        const SensorSpec& wanted = sensors[i];
        // There is one entry per sensor, null for direct ones, so proxies[i] always belongs to
        // sensor i + 1.
        proxies.emplace_back();
        config::SensorSettings& s = c.sensors[size_t(i)];
        s.enableSensor = 1;
        s.sensorName = QStringLiteral("SENSOR %1").arg(i + 1);
        s.sensSetValue = 50.0;
        s.sensTol = 2.0;
        if (wanted.link == sim::Link::Tcp) {
            quint16 port = simulator.tcpPort(i);
            // The proxy listens on a free local port, and that port, not the simulator's, goes
            // into the station's settings.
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
    c.output.saveData = 1;
    c.output.outputDirectory = dataDir;
    c.output.fileExtension = QStringLiteral("dat");
    c.output.filenameAutomatically = 1;
    c.output.filenameManually = 0;
    c.output.saveDataChannel = {1, 1, 0, 1, 0, 1, 0, 0, 1}; // CH_REF, CH_DIR, NORM, GF, TEMP
    c.record.recordMode = int16_t(mode);
    c.record.recordInterval = uint16_t(interval);
    c.record.recordValues = uint16_t(count);
    // The settings were written straight into the model, so the panels are brought up to date from
    // it only here.
    config::InitConfigurationPanel(f.st());
    return true;
}

void Rig::Choose(app::Item item)
{
    st().menus->Action(item)->trigger();
}

void Rig::After(int ms, std::function<void()> what)
{
    QTimer::singleShot(ms, st().panels.mainpanel, std::move(what));
}

void Rig::OnceRecording(int sensor, std::function<void()> what)
{
    auto* poll = new QTimer(st().panels.mainpanel);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, sensor, what = std::move(what)] {
        // Polling goes on while recording runs and the file is not there yet. It stops when the
        // file appears or when recording has ended, and `what` runs only in the first case.
        if (!QFile::exists(DataFile(sensor)) && st().rec.startRunning)
            return;
        poll->stop();
        poll->deleteLater();
        if (st().rec.startRunning)
            what();
    });
    poll->start(20);
}

qint64 Rig::Record(int recordMs)
{
    // In mode 2 the chain is set up before Start is chosen, so its timers are waiting while the
    // Start command runs: file seen, recordMs, freeze, kSettleMs, Stop.
    if (st().config.record.recordMode == 2) {
        OnceRecording(1, [this, recordMs] {
            After(recordMs, [this] {
                for (const auto& proxy : proxies)
                    if (proxy)
                        proxy->freeze();
                After(kSettleMs, [this] { Choose(app::Item::Stop); });
            });
        });
    }
    QElapsedTimer t;
    t.start();
    Choose(app::Item::Start);
    return t.elapsed();
}

QString Rig::DataFile(int n) const
{
    return dataDir + QStringLiteral("/_SENSOR %1.dat").arg(n);
}

QList<QByteArrayList> Rig::DataLines(int n, int* torn) const
{
    return LinesOf(DataFile(n), true, torn);
}

QList<QByteArrayList> Rig::LinesOf(const QString& path, bool header, int* torn)
{
    QList<QByteArrayList> out;
    int bad = 0;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray all = file.readAll();
        qsizetype start = 0;
        if (header) {
            // Data begins after the CR LF that ends the title line; without a title line, start
            // becomes the file size and no lines are returned.
            const qsizetype titles = all.indexOf("Date\tTime\t");
            start = titles < 0 ? -1 : all.indexOf("\r\n", titles);
            start = start < 0 ? all.size() : start + 2;
        }
        if (start < all.size()) {
            // A file ending "x CR LF y CR LF" splits into "x CR", "y CR" and an empty tail, which
            // is dropped.
            QByteArrayList lines = all.mid(start).split('\n');
            if (lines.constLast().isEmpty())
                lines.removeLast();
            else
                ++bad; // the file does not end with a line end
            for (QByteArray line : lines) {
                const bool ended = line.endsWith('\r');
                line.chop(ended ? 1 : 0);
                const QByteArrayList fields = line.split('\t');
                // A line also counts as torn if a CR is left inside it; torn lines are still
                // returned.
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

QList<int> Rig::Sequence(const QList<QByteArrayList>& lines)
{
    // Field 2 is CH_REF; a line with fewer fields gives 0.
    QList<int> seq;
    for (const QByteArrayList& fields : lines)
        seq << fields.value(2).toInt();
    return seq;
}

bool Rig::IdleMenus()
{
    const app::MenuBar& m = *st().menus;
    // Idle means that only Start can be chosen.
    return m.Usable(app::Item::Start) && !m.Usable(app::Item::Pause) && !m.Usable(app::Item::Continue) &&
           !m.Usable(app::Item::Stop);
}

QString Rig::Status(int n)
{
    return st().SensorPage(n)->findChild<QLineEdit*>(QStringLiteral("statusSens%1").arg(n))->text();
}

QString Rig::ToolTip(int n)
{
    return st().SensorPage(n)->findChild<QLineEdit*>(QStringLiteral("statusSens%1").arg(n))->toolTip();
}

bool Rig::NoDataShown(int n)
{
    // Both the sensor page's and the main panel's no-data markers must show; when they differ,
    // neither this nor NoDataHidden() holds.
    return !st().panels.noDataSens[size_t(n)]->isHidden() &&
           !st().panels.mainNoDataSens[size_t(n)]->isHidden();
}

bool Rig::NoDataHidden(int n)
{
    return st().panels.noDataSens[size_t(n)]->isHidden() && st().panels.mainNoDataSens[size_t(n)]->isHidden();
}

} // namespace testrig
