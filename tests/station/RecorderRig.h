// A recorder with its eight channels recording against simulated sensors, for the recorder and
// reliability tests: sensor i of the simulator is the station's sensor i + 1, reached directly or
// through a FaultProxy. Data files go to <temporary program directory>/data; each saves CH_REF (the
// simulator's frame counter), CH_DIR, NORM, GF and TEMP.
//
// The rig follows the recorder's and the channels' signals as the displays and menus of the program
// would: every state change, and per sensor the status text, tool tip and no-data indicator last
// shown.
#pragma once

#include "core/ConfigModel.h"
#include "core/Popups.h"
#include "io/SerialPortMap.h"
#include "sensor-sim/SensorSimulator.h"
#include "station/Recorder.h"
#include "station/SensorChannel.h"
#include "support/FaultProxy.h"

#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace stationrig {

using testrig::FaultProxy;

struct SimulatedSensor {
    sim::Link link = sim::Link::Tcp;
    sim::Fault fault = sim::Fault::None;
    int faultArg = 0;
    double rateHz = 50.0;
    bool proxied = false; // TCP only: reached through a FaultProxy with `plan`
    FaultProxy::Plan plan;
};

// Fields of a data line: date, time, CH_REF, CH_DIR, NORM, GF, TEMP.
inline constexpr int kLineFields = 7;

// Ends the process when a test hangs: a recorder that stops would otherwise leave no trace but the
// CTest time-out.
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

class RecorderRig {
public:
    QTemporaryDir dir;
    sim::SensorSimulator simulator;
    core::ScriptedPopups popups;
    config::ConfigModel settings;
    std::unique_ptr<io::SerialPortMap> ports;
    std::unique_ptr<station::Recorder> recorder;
    std::vector<std::unique_ptr<FaultProxy>> proxies; // [i] for sensor i + 1; null when direct
    QString dataDir;

    // What the signals said.
    QList<station::RecorderState> states; // every state change, in order
    std::array<QString, 8> shownStatus;
    std::array<QString, 8> shownToolTip;
    std::array<std::optional<bool>, 8> shownNoData;

    RecorderRig();
    ~RecorderRig();

    // Starts the simulator, writes the ports file, makes the recorder and configures one enabled
    // sensor per entry. mode/interval/count: the record settings.
    bool Start(const QList<SimulatedSensor>& sensors, int mode, int interval, int count);
    // Makes the recorder on the settings as they are (Start() calls it).
    void MakeRecorder();

    station::Recorder& rec() { return *recorder; }
    station::SensorChannel& channel(int n) { return recorder->channel(n - 1); } // n = 1..8
    QString Path(const QString& name) const { return dir.filePath(name); }

    void After(int ms, std::function<void()> what);
    // Runs `what` once the data file of `sensor` exists (the recording begins right after the
    // headers), if the recorder is still busy by then.
    void OnceRecording(int sensor, std::function<void()> what);
    // Runs the event loop until the recorder is idle again; false after `ms`.
    bool WaitIdle(int ms = 60000);

    // start(), and in triggered mode: once recording, lets `recordMs` pass, freezes every proxy,
    // lets the frames in passage arrive, then stop(). Waits until idle; returns the milliseconds.
    qint64 Record(int recordMs = 0);

    QString DataFile(int n) const;
    // The data lines of sensor n's file split into fields. `torn` (if given) receives the number of
    // lines that are not whole: not ended by CR LF, or without kLineFields fields.
    QList<QByteArrayList> DataLines(int n, int* torn = nullptr) const;
    // The same for the file at `path`; `header`: the lines begin after the column titles.
    static QList<QByteArrayList> LinesOf(const QString& path, bool header, int* torn = nullptr);
    static QList<int> Sequence(const QList<QByteArrayList>& lines); // CH_REF of each line

    bool Idle() const { return recorder->state() == station::RecorderState::Idle; }
    // The status line of sensor n as shown (checked against the channel).
    QString Status(int n);
    QString ToolTip(int n);
    bool NoDataShown(int n);
    bool NoDataHidden(int n);
};

} // namespace stationrig
