// The recording of the eight sensors, from the operator's Start to its end, as a state machine
// driven by timers and the links' signals (no loop runs inside a handler; only the operator's modal
// questions wait where they are asked).
//
//   Idle --start()--> Connecting: run copies, product parameters, connecting and identifying
//                     every enabled sensor, naming and creating the data files
//        --> Recording: interval passes (an order to every sensor, the interval, then each
//            sensor's reply) or triggered passes (the frames the sensors send on their own)
//        --pause()--> Paused --resume()--> Connecting or Recording, whichever it came from
//        --stop()--> Stopping while a step in flight ends (a connect, an identification), then
//        --> Idle; a refused or aborted start, and a counted recording that is done, go to Idle too.
//
// Stop (and the main window's close, which the program maps to stop()) closes every TCP link; in
// the start phase it ends the start quietly after the step in flight: no further questions or
// messages. In an interval recording the pass under way still reads the sensors once.
#pragma once

#include "core/Evaluation.h"
#include "core/Frame.h"
#include "core/LocalClock.h"
#include "core/Modes.h"
#include "station/OutputFiles.h"
#include "station/ProductParameters.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace config {
struct ConfigModel;
}
namespace core {
class Popups;
}
namespace io {
class SerialPortMap;
}

namespace station {

class Identification;
class SensorChannel;

enum class RecorderState { Idle, Connecting, Recording, Paused, Stopping };

class Recorder : public QObject {
    Q_OBJECT
public:
    static constexpr int kChannels = config::kSensors;
    // Frames one TCP sensor may give in one triggered pass before the others and the event loop
    // have their turn.
    static constexpr int kFramesPerPass = 32;

    // `settings`, `popups` and `ports` outlive the recorder. The operator's file dialog opens in
    // `programDirectory`.
    Recorder(const config::ConfigModel& settings, core::Popups& popups, io::SerialPortMap& ports,
             QString programDirectory, QObject* parent = nullptr);
    ~Recorder() override;

    SensorChannel& channel(int index) const { return *m_channels.at(size_t(index)); }
    std::span<SensorChannel* const> channels() const { return m_channels; }
    const ProductParameters& productParameters() const { return m_parameters; }
    ProductParameters& productParameters() { return m_parameters; }
    OutputFiles& outputFiles() { return m_files; }

    RecorderState state() const { return m_state; }
    // The record mode of the current (or last) recording.
    core::RecordMode mode() const { return m_mode; }
    // Passes of the current (or last) interval recording; wraps at 65536.
    quint16 passes() const { return m_passes; }

    // Where the date and time of every data line come from (tests fix it); the local time by
    // default.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The steps of the start, each usable alone (the connection dialog, tests).
    void GetDataRecVariables();  // run copies of the record mode and of every sensor's settings
    void InitDataRecVariables(); // clears every sensor's evaluation, takes the save flags

public slots:
    void start();
    void pause();
    void resume();
    void stop();
    // Closes every open TCP link of the sensors (our own close: nobody is told "disconnected").
    // Stop does it; so do the product parameters dialog's close and a trial in the connection
    // dialog.
    void DisconnectTcpIp();

signals:
    void stateChanged(station::RecorderState state);
    // One reading taken from a sensor: evaluated, and handed to its data file right after with
    // the same time `when` (so any other output can say the time its data line says).
    void readingTaken(int channel, const comm::SensorReading& reading,
                      const recording::Evaluation& evaluation, const QDateTime& when);
    // True while a TCP connect is under way (the busy cursor).
    void busyChanged(bool busy);
    // The outcome of each identification as the connection dialog's status field has always shown
    // it: the text for a serial sensor that answered, "TIMEOUT" otherwise.
    void identificationShown(const QString& text);

private:
    enum class Phase { Idle, Starting, Running };

    bool Stopped() const { return m_stopRequested; }
    std::function<bool()> StoppedCheck() const
    {
        return [this] { return m_stopRequested; };
    }
    void PublishState();
    void DropStep();
    void EndStart();
    void EndRecording();
    void FinishTriggeredStop();

    // Connecting, one sensor after the other.
    void EstablishConnectionToSensors();
    void ConnectNext();
    void OnLinkOutcome(SensorChannel& channel);
    void OnIdentified(SensorChannel& channel, const std::optional<QString>& text);
    void OnConnectingDone(bool proceed);

    // The loop.
    void BeginRecording();
    void WriteOrderToSensors(const QByteArray& order);
    void RunIntervalPass();
    void OnIntervalElapsed();
    void ReadPass();
    bool ReadDataFromSensor(SensorChannel& channel);
    void SchedulePass();
    void RunTriggeredPass();
    void TakeTriggeredFrames(SensorChannel& channel);
    void TakeReading(SensorChannel& channel, const QByteArray& frame);

    const config::ConfigModel& m_settings;
    core::Popups& m_popups;
    std::array<SensorChannel*, kChannels> m_channels{};
    ProductParameters m_parameters;
    OutputFiles m_files;
    core::LocalClock m_localClock;
    std::function<QDateTime()> m_clock = [this] { return m_localClock.now(); };

    RecorderState m_state = RecorderState::Idle;
    Phase m_phase = Phase::Idle;
    bool m_paused = false;
    bool m_stopRequested = false;
    bool m_inPass = false; // a pass is reading the sensors (a handler of ours may call stop())

    core::RecordMode m_mode = core::RecordMode::Counted;
    quint16 m_interval = 1;
    quint16 m_count = 1000;
    quint16 m_passes = 0;

    int m_connecting = -1;           // index of the sensor being connected
    std::unique_ptr<QObject> m_step; // receiver of the signals of the step under way
    std::unique_ptr<Identification> m_identification;

    QTimer m_intervalTimer; // the interval of the pass under way
    QElapsedTimer m_passStart;
    bool m_awaitingRead = false;    // an interval pass has written its order and waits to read
    bool m_heldForPause = false;    // the interval has passed while paused: the read waits for resume()
    QTimer m_passTimer;             // the next triggered pass
    std::unique_ptr<QObject> m_run; // receiver of the links' signals during the recording
};

} // namespace station
