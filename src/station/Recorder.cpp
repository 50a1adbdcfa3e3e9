#include "station/Recorder.h"

#include "core/ConfigModel.h"
#include "core/Popups.h"
#include "io/SensorLink.h"
#include "station/Identification.h"
#include "station/SensorChannel.h"

#include <algorithm>

namespace station {

namespace {
const QString kAttention = QStringLiteral("ATTENTION!");
} // namespace

Recorder::Recorder(const config::ConfigModel& settings, core::Popups& popups, io::SerialPortMap& ports,
                   QString programDirectory, QObject* parent)
    : QObject(parent), m_settings(settings), m_popups(popups), m_parameters(settings.parameters, popups),
      m_files(settings, popups, std::move(programDirectory))
{
    for (int i = 0; i < kChannels; ++i) {
        m_channels[size_t(i)] = new SensorChannel(i, settings.sensors[size_t(i)], ports, this);
        m_channels[size_t(i)]->setObjectName(QStringLiteral("Sensor %1").arg(i + 1));
    }
    m_intervalTimer.setSingleShot(true);
    m_intervalTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_intervalTimer, &QTimer::timeout, this, &Recorder::OnIntervalElapsed);
    m_passTimer.setSingleShot(true);
    connect(&m_passTimer, &QTimer::timeout, this, &Recorder::RunTriggeredPass);
}

Recorder::~Recorder()
{
    m_intervalTimer.stop();
    m_passTimer.stop();
    m_run.reset();
    m_step.reset();
    m_identification.reset();
}

// ---- state

void Recorder::PublishState()
{
    RecorderState state = RecorderState::Idle;
    if (m_phase == Phase::Idle)
        state = RecorderState::Idle;
    else if (m_stopRequested)
        state = RecorderState::Stopping;
    else if (m_paused)
        state = RecorderState::Paused;
    else
        state = m_phase == Phase::Starting ? RecorderState::Connecting : RecorderState::Recording;
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// The objects of a step may be inside their own signal: they go once the event loop runs again.
void Recorder::DropStep()
{
    if (m_step)
        m_step.release()->deleteLater();
    if (m_identification)
        m_identification.release()->deleteLater();
}

void Recorder::EndStart()
{
    DropStep();
    m_connecting = -1;
    m_phase = Phase::Idle;
    m_paused = false;
    PublishState();
}

void Recorder::EndRecording()
{
    m_intervalTimer.stop();
    m_passTimer.stop();
    m_run.reset();
    m_awaitingRead = false;
    m_heldForPause = false;
    m_phase = Phase::Idle;
    m_paused = false;
    PublishState();
}

// ---- the operator's commands

void Recorder::start()
{
    if (m_phase != Phase::Idle)
        return;
    m_phase = Phase::Starting;
    m_stopRequested = false;
    m_paused = false;
    PublishState();

    GetDataRecVariables();
    InitDataRecVariables();
    if (Stopped() || !m_parameters.InitProductParameters(StoppedCheck()) || Stopped()) {
        EndStart();
        return;
    }
    EstablishConnectionToSensors();
}

void Recorder::pause()
{
    if (m_phase == Phase::Idle || m_stopRequested || m_paused)
        return;
    m_paused = true;
    PublishState();
}

void Recorder::resume()
{
    if (m_phase == Phase::Idle || m_stopRequested || !m_paused)
        return;
    m_paused = false;
    PublishState();
    if (m_phase != Phase::Running)
        return;
    if (m_mode == core::RecordMode::Triggered) {
        SchedulePass();
    } else if (m_heldForPause) {
        // The interval ran out while paused: the pass goes on at once.
        ReadPass();
    }
}

void Recorder::stop()
{
    if (m_phase == Phase::Idle || m_stopRequested)
        return;
    m_stopRequested = true;
    m_paused = false;
    if (m_phase == Phase::Starting) {
        // The step under way (a question, a connect, an identification) runs to its end; the start
        // then ends quietly.
        DisconnectTcpIp();
        PublishState();
        return;
    }
    if (m_inPass)
        return; // the pass under way ends the recording when it is done
    if (m_mode == core::RecordMode::Triggered) {
        FinishTriggeredStop();
    } else {
        // The pass under way still reads the sensors once.
        m_intervalTimer.stop();
        ReadPass();
    }
}

void Recorder::DisconnectTcpIp()
{
    for (SensorChannel* channel : m_channels)
        channel->CloseTcpLink();
}

// ---- the start

void Recorder::GetDataRecVariables()
{
    const config::RecordModeSettings& record = m_settings.record;
    m_mode = core::RecordModeOfCode(record.recordMode);
    m_interval = record.recordInterval;
    m_count = record.recordValues;
    for (SensorChannel* channel : m_channels)
        channel->TakeRunSettings();
}

void Recorder::InitDataRecVariables()
{
    for (SensorChannel* channel : m_channels)
        channel->ClearHistory();
    m_files.TakeSaveFlags();
}

void Recorder::EstablishConnectionToSensors()
{
    m_connecting = -1;
    ConnectNext();
}

void Recorder::ConnectNext()
{
    do
        ++m_connecting;
    while (m_connecting < kChannels && !channel(m_connecting).enabled());
    if (m_connecting >= kChannels) {
        OnConnectingDone(true);
        return;
    }
    SensorChannel& sensor = channel(m_connecting);
    sensor.setStatus(QStringLiteral("TRY"));
    DropStep();
    m_step = std::make_unique<QObject>();
    io::SensorLink& link = sensor.OpenLink();
    const bool tcp = link.transport() == core::Transport::Tcp;
    if (tcp)
        emit busyChanged(true);
    auto outcome = [this, &sensor, tcp] {
        if (tcp)
            emit busyChanged(false);
        OnLinkOutcome(sensor);
    };
    connect(&link, &io::SensorLink::opened, m_step.get(), outcome);
    connect(&link, &io::SensorLink::openFailed, m_step.get(), outcome);
}

void Recorder::OnLinkOutcome(SensorChannel& sensor)
{
    DropStep();
    // A TCP sensor whose connect failed has lost its enable flag: it gets no order and nobody
    // waits for it.
    m_identification = std::make_unique<Identification>(*sensor.link(), sensor.enabled());
    connect(m_identification.get(), &Identification::finished, this,
            [this, &sensor](const std::optional<QString>& text) { OnIdentified(sensor, text); });
    m_identification->start();
}

void Recorder::OnIdentified(SensorChannel& sensor, const std::optional<QString>& text)
{
    emit identificationShown(sensor.isSerial() && text ? *text : QStringLiteral("TIMEOUT"));
    if (text) {
        sensor.setStatus(*text);
    } else {
        sensor.setStatus(QStringLiteral("CONNECTION FAILURE"));
        sensor.setNoData(true);
        if (Stopped()) {
            EndStart();
            return;
        }
        const int proceed = m_popups.ConfirmPopup(
            kAttention, QStringLiteral("Can not establish connection to Sensor:\n") + sensor.name() +
                            QStringLiteral("\nPlease check connection or disable sensor.\n\n"
                                           "Do you want to proceed anyway?"));
        if (!proceed) {
            OnConnectingDone(false);
            return;
        }
        sensor.disable();
    }
    if (Stopped()) {
        EndStart();
        return;
    }
    ConnectNext();
}

void Recorder::OnConnectingDone(bool proceed)
{
    m_connecting = -1;
    if (!proceed) {
        if (!Stopped())
            m_popups.MessagePopup(QStringLiteral("INFO!"), QStringLiteral("Recording aborted."));
        EndStart();
        return;
    }
    if (Stopped()) {
        EndStart();
        return;
    }
    if (!m_files.InitOutputPath(m_channels, m_parameters, StoppedCheck())) {
        // A refused name or path has been explained already: one message per refused start.
        if (!Stopped() && !m_files.refusalShown())
            m_popups.MessagePopup(
                kAttention,
                QStringLiteral(
                    "No file name or an existing file name was selected. \nRecording will not be done."));
        EndStart();
        return;
    }
    if (Stopped()) {
        EndStart();
        return;
    }
    if (!m_files.WriteFileHeaders(m_channels, m_parameters)) {
        m_popups.MessagePopup(kAttention, QStringLiteral("Can not create Output File."));
        EndStart();
        return;
    }
    if (Stopped()) {
        EndStart();
        return;
    }
    BeginRecording();
}

// ---- the recording

void Recorder::BeginRecording()
{
    DropStep();
    m_phase = Phase::Running;
    m_passes = 0;
    m_run = std::make_unique<QObject>();
    PublishState();
    if (m_mode != core::RecordMode::Triggered) {
        RunIntervalPass();
        return;
    }
    WriteOrderToSensors(comm::OrderFrame(comm::ORDER_AUTOSEND, 1));
    // A pass runs when frames are there; and when a serial port went away, so that its sensor's
    // status tool tip says why nothing comes.
    for (SensorChannel* channel : m_channels) {
        if (!channel->enabled() || !channel->link())
            continue;
        connect(channel->link(), &io::SensorLink::frameReady, m_run.get(), [this] { SchedulePass(); });
        connect(channel->link(), &io::SensorLink::lost, m_run.get(), [this] { SchedulePass(); });
    }
    // The first pass reads what is there, also when the operator paused during the start.
    m_passTimer.start(0);
}

void Recorder::WriteOrderToSensors(const QByteArray& order)
{
    const bool triggered = m_mode == core::RecordMode::Triggered;
    for (SensorChannel* channel : m_channels) {
        io::SensorLink* link = channel->link();
        if (!channel->enabled() || !link)
            continue;
        if (channel->isSerial()) {
            // The reply is taken from the head of the queue: nothing older may be there.
            link->discardInput();
            link->discardOutput();
            link->send(order);
        } else if (link->isOpen()) {
            // Like the serial queue: a late answer or extra bytes from the last pass must not
            // become the start of this pass's reply. Triggered recording keeps what the sensors
            // already sent.
            if (!triggered)
                link->discardInput();
            link->send(order);
        }
    }
}

void Recorder::RunIntervalPass()
{
    m_passStart.start();
    WriteOrderToSensors(comm::OrderFrame(comm::ORDER_DATA));
    m_awaitingRead = true;
    // The interval counts from the start of the pass. An interval of 0 still lets the events run
    // once per pass, so Stop and the window keep working.
    const qint64 left = qint64(m_interval) * 1000 - m_passStart.elapsed();
    m_intervalTimer.start(int(std::clamp<qint64>(left, 0, qint64(m_interval) * 1000)));
}

void Recorder::OnIntervalElapsed()
{
    if (!m_awaitingRead)
        return;
    if (m_paused) {
        m_heldForPause = true; // the pass goes on when the operator continues
        return;
    }
    ReadPass();
}

void Recorder::ReadPass()
{
    m_awaitingRead = false;
    m_heldForPause = false;
    m_inPass = true;
    for (SensorChannel* channel : m_channels)
        if (channel->enabled())
            ReadDataFromSensor(*channel);
    m_inPass = false;
    ++m_passes;
    // Only a counted recording ends by itself.
    const bool counted = m_mode == core::RecordMode::Counted && m_passes == m_count;
    if (Stopped()) {
        DisconnectTcpIp();
        EndRecording();
    } else if (counted) {
        EndRecording();
    } else {
        RunIntervalPass();
    }
}

// Takes the sensor's reply if it is complete now (reading never waits). Without one, the no-data
// indicators show, and a TCP sensor drops out of the recording.
bool Recorder::ReadDataFromSensor(SensorChannel& sensor)
{
    io::SensorLink* link = sensor.link();
    if (sensor.isSerial() && (!link || !link->isOpen()))
        sensor.ExplainPortLoss();
    if (link)
        if (std::optional<QByteArray> frame = link->takeFrame()) {
            TakeReading(sensor, *frame);
            return true;
        }
    sensor.setNoData(true);
    if (link)
        link->countTimeout();
    if (!sensor.isSerial())
        sensor.disable();
    return false;
}

void Recorder::SchedulePass()
{
    if (m_phase != Phase::Running || m_paused || m_stopRequested || m_passTimer.isActive())
        return;
    m_passTimer.start(0);
}

void Recorder::RunTriggeredPass()
{
    if (m_phase != Phase::Running)
        return;
    m_inPass = true;
    for (SensorChannel* channel : m_channels)
        if (channel->enabled() && !Stopped())
            TakeTriggeredFrames(*channel);
    m_inPass = false;
    if (Stopped())
        FinishTriggeredStop();
}

// A frame not yet complete is taken in a later pass; the sensor stays. A TCP sensor gives every
// frame in order, at most kFramesPerPass in one pass (the link announces what is left). A serial
// sensor gives one frame and drops the whole frames queued behind it, keeping a partial frame that
// follows them, so the next frame read starts on a frame boundary.
void Recorder::TakeTriggeredFrames(SensorChannel& sensor)
{
    io::SensorLink* link = sensor.link();
    if (!link)
        return;
    if (sensor.isSerial()) {
        if (!link->isOpen()) {
            sensor.ExplainPortLoss();
            return;
        }
        if (std::optional<QByteArray> frame = link->takeFrame()) {
            link->discardWholeFrames();
            TakeReading(sensor, *frame);
        }
        return;
    }
    char frame[io::SensorLink::kFrameBytes];
    for (int taken = 0; taken < kFramesPerPass && sensor.enabled() && !Stopped(); ++taken) {
        if (!link->takeFrame(frame))
            break;
        TakeReading(sensor, QByteArray::fromRawData(frame, io::SensorLink::kFrameBytes));
    }
}

void Recorder::FinishTriggeredStop()
{
    // The TCP links are closed first: the order to stop sending reaches the serial sensors only.
    DisconnectTcpIp();
    m_passTimer.stop();
    WriteOrderToSensors(comm::OrderFrame(comm::ORDER_AUTOSEND, 0));
    EndRecording();
}

void Recorder::TakeReading(SensorChannel& sensor, const QByteArray& frame)
{
    const comm::SensorReading reading = comm::DecodeReading(frame);
    const recording::Evaluation evaluation = sensor.Evaluate(reading.dataGfDouble);
    const QDateTime when = m_clock();
    emit readingTaken(sensor.index(), reading, evaluation, when);
    m_files.WriteDataToFile(sensor, reading, when);
    sensor.setNoData(false);
}

} // namespace station
