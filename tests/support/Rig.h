// A station recording against simulated sensors, for the recording and reliability tests: sensor i of the
// simulator is the station's sensor i + 1, reached directly or through a FaultProxy. Data files
// go to <program directory>/data; each saves CH_REF (the simulator's frame counter), CH_DIR, NORM,
// GF and TEMP.
#pragma once

#include "app/Menus.h"
#include "app/Station.h"
#include "sensor-sim/SensorSimulator.h"
#include "support/FaultProxy.h"
#include "support/StationFixture.h"

#include <QByteArrayList>
#include <QList>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testrig {

struct SensorSpec {
    sim::Link link = sim::Link::Tcp;
    sim::Fault fault = sim::Fault::None;
    int faultArg = 0;
    double rateHz = 50.0;
    bool proxied = false; // TCP only: reached through a FaultProxy with `plan`
    FaultProxy::Plan plan;
};

// Fields of a data line: date, time, CH_REF, CH_DIR, NORM, GF, TEMP.
inline constexpr int kLineFields = 7;

// Ends the process when a test hangs: a station that stops pumping events would otherwise leave
// no trace but the CTest time-out.
class Watchdog {
public:
    Watchdog(int seconds, QString what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

class Rig {
public:
    StationFixture f;
    sim::SensorSimulator simulator;
    std::vector<std::unique_ptr<FaultProxy>> proxies; // [i] for sensor i + 1; null when direct
    QString dataDir;

    // Starts the simulator and the station, and configures one enabled sensor per entry.
    // mode/interval/count: the record settings.
    bool Start(const QList<SensorSpec>& sensors, int mode, int interval, int count);

    app::Station& st() { return f.st(); }
    void Choose(app::Item item);
    void After(int ms, std::function<void()> what);
    // Runs `what` once the data file of `sensor` exists (the loop begins right after the headers).
    void OnceRecording(int sensor, std::function<void()> what);

    // Runs the Start command; in triggered mode it lets `recordMs` of recording pass, freezes every
    // proxy, lets the frames in passage arrive, then chooses Stop. Returns the milliseconds Start took.
    qint64 Record(int recordMs = 0);

    QString DataFile(int n) const;
    // The data lines of sensor n's file split into fields. `torn` (if given) receives the number of
    // lines that are not whole: not ended by CR LF, or without kLineFields fields.
    QList<QByteArrayList> DataLines(int n, int* torn = nullptr) const;
    // The same for the file at `path`; `header`: the lines begin after the column titles.
    static QList<QByteArrayList> LinesOf(const QString& path, bool header, int* torn = nullptr);
    static QList<int> Sequence(const QList<QByteArrayList>& lines); // CH_REF of each line

    bool IdleMenus();
    QString Status(int n);
    QString ToolTip(int n);
    bool NoDataShown(int n);
    bool NoDataHidden(int n);
};

} // namespace testrig
