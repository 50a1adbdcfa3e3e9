#include "recording/RecordingControl.h"

#include "app/ControlNames.h"
#include "app/ProductParameters.h"
#include "app/Station.h"
#include "comm/Acquisition.h"
#include "comm/Connecting.h"
#include "comm/SensorLinks.h"
#include "platform/Panels.h"
#include "platform/Timer.h"
#include "core/Evaluation.h"
#include "recording/OutputFiles.h"
#include "recording/SensorDisplay.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

namespace recording {

using app::Item;
using app::Menu;

namespace {
constexpr Menu kSavedMenus[] = {Menu::File, Menu::Configuration, Menu::Password, Menu::Print};
// How long a wait with nothing to wait for sleeps before it looks again (it wakes at once on events).
constexpr double kIdleWait = 0.25;

bool Stopped(const app::Station& st)
{
    return st.rec.recordPoll == 0;
}

void SetRecordingItems(app::Station& st, bool start, bool pause, bool cont, bool stop)
{
    st.menus->SetItemDimmed(Item::Start, !start);
    st.menus->SetItemDimmed(Item::Pause, !pause);
    st.menus->SetItemDimmed(Item::Continue, !cont);
    st.menus->SetItemDimmed(Item::Stop, !stop);
}

// The steps of the start before the loop; false ends the start. A Stop or close during any of
// them (recordPoll 0) ends it quietly: no further questions, no messages.
bool PrepareRecording(app::Station& st)
{
    GetDataRecVariables(st);
    InitDataRecVariables(st);
    if (Stopped(st) || app::InitProductParameters(st) != 1 || Stopped(st))
        return false;
    if (comm::EstablishConnectionToSensors(st) != 1) {
        if (!Stopped(st))
            st.popups.MessagePopup(QStringLiteral("INFO!"), QStringLiteral("Recording aborted."));
        return false;
    }
    if (Stopped(st))
        return false;
    if (InitOutputPath(st) != 1) {
        // A refused name or path has been explained already: one message per refused start.
        if (!Stopped(st) && !OutputPathRefusalShown(st))
            st.popups.MessagePopup(
                QStringLiteral("ATTENTION!"),
                QStringLiteral(
                    "No file name or an existing file name was selected. \nRecording will not be done."));
        return false;
    }
    if (Stopped(st))
        return false;
    if (WriteFileHeaders(st) != 1) {
        st.popups.MessagePopup(QStringLiteral("ATTENTION!"), QStringLiteral("Can not create Output File."));
        return false;
    }
    return !Stopped(st);
}

void Start(app::Station& st)
{
    if (st.rec.startRunning)
        return;
    st.rec.startRunning = true;
    // Set before anything pumps events, so a Stop or close during the start is not lost.
    st.rec.recordPoll = 1;

    SetRecordingItems(st, false, true, false, true);
    bool saved[std::size(kSavedMenus)];
    for (size_t i = 0; i < std::size(kSavedMenus); ++i) {
        saved[i] = st.menus->MenuDimmed(kSavedMenus[i]);
        st.menus->SetMenuDimmed(kSavedMenus[i], true);
    }
    st.rec.recordPause = 0;

    if (PrepareRecording(st)) {
        if (st.rec.recordMode == 2)
            StartTriggeredRecording(st);
        else
            StartIntervalRecording(st);
    }

    st.rec.recordPoll = 0;
    st.rec.recordPause = 0;
    SetRecordingItems(st, true, false, false, false);
    for (size_t i = 0; i < std::size(kSavedMenus); ++i)
        st.menus->SetMenuDimmed(kSavedMenus[i], saved[i]);
    st.rec.startRunning = false;

    // The main window was closed meanwhile: the program ends now that the recording is over.
    if (st.rec.quitWhenStartReturns)
        QCoreApplication::quit();
}

void Pause(app::Station& st)
{
    st.rec.recordPause = 1;
    SetRecordingItems(st, false, false, true, true);
    st.menus->SetMenuDimmed(Menu::Print, false);
}

void Continue(app::Station& st)
{
    st.rec.recordPause = 0;
    SetRecordingItems(st, false, true, false, true);
    st.menus->SetMenuDimmed(Menu::Print, true);
}

void Stop(app::Station& st)
{
    comm::DisconnectTcpIp(st);
    st.rec.recordPause = 0;
    st.rec.recordPoll = 0;
}

// Sleeps while paused, waking on every event; false when the recording was stopped meanwhile.
bool WaitWhilePaused(app::Station& st)
{
    while (st.rec.recordPause == 1) {
        platform::WaitForEventsUntil(platform::Timer() + kIdleWait);
        if (Stopped(st))
            return false;
    }
    return true;
}
} // namespace

void CBF_MenuBarRunDataRec(app::Station& st, Item item)
{
    switch (item) {
    case Item::Start:
        Start(st);
        break;
    case Item::Pause:
        Pause(st);
        break;
    case Item::Continue:
        Continue(st);
        break;
    case Item::Stop:
        Stop(st);
        break;
    default:
        break;
    }
}

void GetDataRecVariables(app::Station& st)
{
    const config::RecordModeSettings& r = st.config.record;
    st.rec.recordMode = uint16_t(r.recordMode);
    st.rec.recordInterval = r.recordInterval;
    st.rec.recordValues = r.recordValues;
    for (int n = 1; n <= 8; ++n) {
        const config::SensorSettings& cfg = st.config.sensors[size_t(n - 1)];
        comm::SensorRunCopy& run = st.links.sensor[n];
        run.enableSensor = cfg.enableSensor != 0 ? 1 : 0;
        run.comProtocol = cfg.comProtocol;
        run.compPort = cfg.comPort;
        run.baudRate = cfg.baudRate;
        run.ipBuf = cfg.ipAddress;
        run.portLossShown = false;
        bool overflow = false;
        run.portNum = config::PortNumberValue(cfg.portNumber, &overflow);
        if (overflow)
            run.portNum = -1; // never a valid port: the connect fails without an attempt
    }
}

void InitDataRecVariables(app::Station& st)
{
    ClearDataSensors(st);
    st.rec.saveData = st.config.output.saveData != 0 ? 1 : 0;
    for (size_t c = 0; c < st.rec.saveDataChannel.size(); ++c)
        st.rec.saveDataChannel[c] = st.config.output.saveDataChannel[c] != 0 ? 1 : 0;
}

void StartIntervalRecording(app::Station& st)
{
    st.rec.anzRecValues = 0;
    st.proto.order = comm::ORDER_DATA;
    comm::FillTxBuf(st.proto, comm::ORDER_DATA, 0);
    while (st.rec.recordPoll == 1) {
        st.rec.recstart = platform::Timer();
        comm::WriteOrderToSensors(st);
        SlowDown(st);
        for (int n = 1; n <= 8; ++n)
            if (st.links.sensor[n].enableSensor == 1)
                comm::ReadDataFromSensor(st, n);
        ++st.rec.anzRecValues;
        // Only mode 0 counts passes; every other interval mode runs until stopped.
        if (st.rec.recordMode == 0 && st.rec.anzRecValues == st.rec.recordValues)
            st.rec.recordPoll = 0;
    }
}

void StartTriggeredRecording(app::Station& st)
{
    st.rec.anzRecValues = 0;
    st.proto.order = comm::ORDER_AUTOSEND;
    comm::FillTxBuf(st.proto, comm::ORDER_AUTOSEND, 1);
    comm::WriteOrderToSensors(st);
    while (st.rec.recordPoll == 1) {
        bool took = false;
        for (int n = 1; n <= 8; ++n)
            if (st.links.sensor[n].enableSensor == 1)
                took |= comm::ReadDataFromSensor(st, n);
        if (!WaitWhilePaused(st))
            break;
        // A pass that took nothing sleeps until the next event instead of spinning.
        if (took)
            platform::ProcessSystemEvents();
        else
            platform::WaitForEventsUntil(platform::Timer() + kIdleWait);
    }
    comm::FillTxBuf(st.proto, comm::ORDER_AUTOSEND, 0);
    comm::WriteOrderToSensors(st);
}

void SlowDown(app::Station& st)
{
    st.rec.tdiff = 0.0;
    const double deadline = st.rec.recstart + double(st.rec.recordInterval);
    // At least one round of events per pass, also with an interval of 0 s, so Stop and the
    // window keep working.
    do {
        platform::WaitForEventsUntil(deadline);
        st.rec.tdiff = platform::Timer() - st.rec.recstart;
        if (Stopped(st))
            return;
    } while (double(st.rec.recordInterval) > st.rec.tdiff);
    WaitWhilePaused(st);
}

void CBF_DispStatus(app::Station& st)
{
    st.popups.MessagePopup(QStringLiteral("INFO!"),
                           QStringLiteral(" Displays serial interface status messages."));
}

void WireRecording(app::Station& st)
{
    for (int n = 1; n <= 8; ++n) {
        QWidget* page = st.SensorPage(n);
        auto* reset = platform::Ctrl<QPushButton>(page, names::N(names::resetSens, n));
        QObject::connect(reset, &QPushButton::clicked, reset, [&st, n] { CBF_ButtonResetSens(st, n); });
        auto* status = platform::Ctrl<QLineEdit>(page, names::N(names::statusSens, n));
        status->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(status, &QWidget::customContextMenuRequested, status, [&st] { CBF_DispStatus(st); });
    }
}

} // namespace recording
