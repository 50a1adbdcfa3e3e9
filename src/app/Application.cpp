#include "app/Application.h"

#include "app/RecordingMenus.h"
#include "core/Capability.h"
#include "core/IpHistoryFile.h"
#include "core/LocalClock.h"
#include "core/Modes.h"
#include "core/Popups.h"
#include "core/ReadingMessage.h"
#include "io/LinkFactory.h"
#include "io/SensorLink.h"
#include "io/SerialPortMap.h"
#include "station/MqttPublisher.h"
#include "station/Recorder.h"
#include "station/SensorChannel.h"
#include "ui/ConfigurationFiles.h"
#include "ui/ConnectionDialog.h"
#include "ui/ConnectionTrial.h"
#include "ui/Dialog.h"
#include "ui/Forms.h"
#include "ui/MainPanel.h"
#include "ui/OutputFileDialog.h"
#include "ui/PasswordDialogs.h"
#include "ui/Printing.h"
#include "ui/ProductParametersDialog.h"
#include "ui/PublishingDialog.h"
#include "ui/QtPopups.h"
#include "ui/RecordModeDialog.h"
#include "ui/ReviewWindow.h"
#include "ui/SensorDisplays.h"
#include "ui/SensorHealth.h"
#include "ui/SensorPage.h"
#include "ui/SensorSettingsDialog.h"
#include "ui/SettingsPanels.h"
#include "ui/StationPanels.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolTip>
#include <cstdio>
#include <cstdlib>

namespace app {

using station::RecorderState;
using ui::Item;

namespace {
constexpr int kSensors = config::kSensors;

// Runs a callback when a watched object receives an event of one type.
class EventWatcher : public QObject {
public:
    EventWatcher(QObject* watched, QEvent::Type type, std::function<bool(QEvent*)> onEvent)
        : QObject(watched), m_type(type), m_onEvent(std::move(onEvent))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == m_type && m_onEvent(event); }

private:
    QEvent::Type m_type;
    std::function<bool(QEvent*)> m_onEvent;
};

core::RecordingStatus::State PublishedState(RecorderState state)
{
    switch (state) {
    case RecorderState::Connecting:
        return core::RecordingStatus::State::Connecting;
    case RecorderState::Recording:
        return core::RecordingStatus::State::Recording;
    case RecorderState::Paused:
        return core::RecordingStatus::State::Paused;
    case RecorderState::Idle:
    case RecorderState::Stopping:
        break;
    }
    return core::RecordingStatus::State::Idle;
}

core::RecordingStatus::Mode PublishedMode(core::RecordMode mode)
{
    switch (mode) {
    case core::RecordMode::Counted:
        return core::RecordingStatus::Mode::Counted;
    case core::RecordMode::Endless:
        return core::RecordingStatus::Mode::Endless;
    case core::RecordMode::Triggered:
        break;
    }
    return core::RecordingStatus::Mode::Triggered;
}
} // namespace

Application::Application(QString programDirectory, QString resourceDirectory, core::Popups& popups,
                         QObject* parent)
    : QObject(parent), m_programDirectory(std::move(programDirectory)),
      m_resourceDirectory(std::move(resourceDirectory)), m_popups(popups),
      m_ports(std::make_unique<io::SerialPortMap>(m_programDirectory)),
      m_recorder(std::make_unique<station::Recorder>(m_settings, m_popups, *m_ports, m_programDirectory)),
      m_publisher(std::make_unique<station::MqttPublisher>())
{
    // Closing the main window ends the program through its own close handling, after a running
    // recording has ended; Qt must not quit on its own when the last window goes.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // One clock for the data lines, the reports and the published readings.
    auto clock = std::make_shared<core::LocalClock>();
    setClock([clock] { return clock->now(); });
}

Application::~Application()
{
    // The recorder's last signals still reach the displays; the windows beside the main window
    // go before it.
    m_recordingMenus.reset();
    m_recorder.reset();
    delete m_healthWindow.data();
    delete m_reviewWindow.data();
    delete m_publishingDialog.data(); // before the main window its dialog belongs to
    m_panels.reset();
}

void Application::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    m_recorder->setClock(m_clock);
}

bool Application::LoadPanels()
{
    if (!ui::RegisterResourceFiles(m_resourceDirectory))
        return false;
    m_panels = ui::StationPanels::load(m_settings, m_popups, m_programDirectory, *m_ports,
                                       [this] { return m_clock(); });
    if (!m_panels)
        return false;
    m_recordingMenus = std::make_unique<RecordingMenus>(m_panels->main().menus(), *m_recorder);
    return true;
}

ui::MainPanel& Application::mainPanel()
{
    return m_panels->main();
}
ui::SensorPage& Application::page(int i)
{
    return i == 0 ? m_panels->firstPage() : m_panels->secondPage();
}
ui::SensorDisplays& Application::displays()
{
    return m_panels->displays();
}
ui::SensorSettingsDialog& Application::sensorSettings()
{
    return m_panels->sensorSettings();
}
ui::ProductParametersDialog& Application::productParameters()
{
    return m_panels->productParameters();
}
ui::OutputFileDialog& Application::outputFile()
{
    return m_panels->outputFile();
}
ui::RecordModeDialog& Application::recordMode()
{
    return m_panels->recordMode();
}
ui::ConnectionDialog& Application::connection()
{
    return m_panels->connection();
}
ui::PasswordDialogs& Application::password()
{
    return m_panels->password();
}
ui::ConfigurationFiles& Application::files()
{
    return m_panels->files();
}

void Application::InitAll()
{
    WireMenus();
    WireRecording();
    WireSettings();
    AddWindowItems();
    WireOutputs();

    m_panels->InitAll();
    m_recordingMenus->ShowIdle();
}

void Application::ShowMainWindow()
{
    mainPanel().window()->menuBar()->setFixedHeight(ui::MainPanel::kPageTop);
    m_panels->ShowMainWindow();
}

// ---- Menus

void Application::WireMenus()
{
    ui::MenuBar& menus = mainPanel().menus();
    for (int i = 0; i < int(Item::Count); ++i) {
        const auto item = Item(i);
        connect(menus.action(item), &QAction::triggered, this, [this, item] {
            // A dimmed item cannot be chosen, whatever path the trigger took.
            if (mainPanel().menus().Usable(item))
                Choose(item);
        });
    }
    new EventWatcher(mainPanel().window(), QEvent::Close, [this](QEvent*) {
        OnMainWindowClosed();
        return false;
    });
}

void Application::Choose(Item item)
{
    switch (item) {
    case Item::LoadConfiguration:
        files().LoadConfiguration();
        break;
    case Item::SaveConfiguration:
        files().SaveConfiguration();
        break;
    case Item::SaveAsStartupFile:
        files().SaveAsStartupFile();
        break;
    case Item::SensorSettings:
        ui::InstallPopup(sensorSettings().dialog());
        break;
    case Item::ProductParameters:
        ui::InstallPopup(productParameters().dialog());
        break;
    case Item::OutputFile:
        ui::InstallPopup(outputFile().dialog());
        break;
    case Item::RecordMode:
        ui::InstallPopup(recordMode().dialog());
        break;
    case Item::Lock:
        password().Lock();
        break;
    case Item::Unlock:
        password().Unlock();
        break;
    case Item::ChangePassword:
        password().ChangePassword();
        break;
    case Item::Start:
        m_recorder->start();
        break;
    case Item::Pause:
        m_recorder->pause();
        break;
    case Item::Continue:
        m_recorder->resume();
        break;
    case Item::Stop:
        DisconnectTcpIp();
        m_recorder->stop();
        break;
    case Item::PrintConfigurationFile:
        m_panels->printing().PrintConfFile();
        break;
    case Item::PrintMonitoringData:
        PrintMonitoringData();
        break;
    case Item::ViewSensors1to4:
    case Item::ViewSensors5to8:
    case Item::ViewNoSensorPage:
        ViewPage(item);
        break;
    case Item::Count:
        break;
    }
}

void Application::ViewPage(Item item)
{
    // The pages lie on top of each other: at most one is visible.
    page(0).widget()->setVisible(item == Item::ViewSensors1to4);
    page(1).widget()->setVisible(item == Item::ViewSensors5to8);
}

void Application::PrintMonitoringData()
{
    ui::LastRecording last;
    for (int n = 1; n <= config::kParameters; ++n)
        last.parameterValues[size_t(n - 1)] = m_recorder->productParameters().value(n);
    for (int i = 0; i < kSensors; ++i) {
        const station::SensorChannel& channel = m_recorder->channel(i);
        last.sensorsEnabled[size_t(i)] = channel.enabled();
        last.dataFiles[size_t(i)] = channel.dataFile().path;
    }
    m_panels->printing().PrintData(last);
}

// Every TCP link of the sensors closed by ourselves (nobody is told "disconnected"); the
// connection dialog's trial closes its own after each trial.
void Application::DisconnectTcpIp()
{
    m_recorder->DisconnectTcpIp();
}

void Application::OnMainWindowClosed()
{
    DisconnectTcpIp();
    m_recorder->stop();
    // A recording that is still ending (a connect or an identification in flight) ends first;
    // the program quits once the recorder is idle.
    if (m_recorder->state() == RecorderState::Idle)
        QCoreApplication::quit();
    else
        m_quitWhenIdle = true;
}

// ---- The recording and its displays

void Application::WireRecording()
{
    connect(m_recorder.get(), &station::Recorder::stateChanged, this, &Application::OnStateChanged);
    connect(m_recorder.get(), &station::Recorder::readingTaken, this,
            [this](int index, const comm::SensorReading& reading, const recording::Evaluation& evaluation,
                   const QDateTime& when) {
                displays().showReading(index, reading, evaluation);
                m_publisher->publishReading(index + 1, m_recorder->channel(index).name(), reading, evaluation,
                                            when);
            });
    connect(m_recorder.get(), &station::Recorder::busyChanged, this, [](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
    // Connecting shows each identification in the connection dialog's status field as well.
    connect(m_recorder.get(), &station::Recorder::identificationShown, this,
            [this](const QString& text) { connection().setStatus(text); });

    for (int i = 0; i < kSensors; ++i) {
        station::SensorChannel& channel = m_recorder->channel(i);
        connect(&channel, &station::SensorChannel::statusChanged, this,
                [this, i](const QString& text) { displays().setStatus(i, text); });
        connect(&channel, &station::SensorChannel::statusToolTipChanged, this,
                [this, i](const QString& text) { displays().setStatusToolTip(i, text); });
        connect(&channel, &station::SensorChannel::noDataChanged, this,
                [this, i](bool shown) { displays().setNoData(i, shown); });
        // A chart starts empty with its sensor's cleared evaluation (a recording's start, reset).
        connect(&channel, &station::SensorChannel::historyCleared, this,
                [this, i] { displays().clearChart(i); });
    }
    connect(&displays(), &ui::SensorDisplays::resetRequested, this,
            [this](int index) { m_recorder->channel(index).ClearHistory(); });
    connect(&displays(), &ui::SensorDisplays::bandChanged, this,
            [this](int index, double setValue, double tolerance) {
                m_recorder->channel(index).setBand(setValue, tolerance);
            });
}

void Application::OnStateChanged(RecorderState state)
{
    // A start says "connecting" before it takes its run settings and asks the product parameters:
    // that first state names the mode the settings give, and no parameters yet (the recorder
    // still holds those of the last recording).
    const bool announcing = state == RecorderState::Connecting && m_recorderWasIdle;
    m_recorderWasIdle = state == RecorderState::Idle;
    core::RecordingStatus status;
    status.state = PublishedState(state);
    status.mode =
        PublishedMode(announcing ? core::RecordModeOfCode(m_settings.record.recordMode) : m_recorder->mode());
    if (state != RecorderState::Idle && !announcing)
        for (int n = 1; n <= config::kParameters; ++n) {
            const config::ProductParameter& p = m_settings.parameters[size_t(n - 1)];
            if (p.enableParameter != 0)
                status.parameters.push_back(
                    {n, n > 5 ? p.parameter : QString(), m_recorder->productParameters().value(n)});
        }
    if (state != RecorderState::Stopping)
        m_publisher->publishRecordingState(status, m_clock());

    if (state == RecorderState::Idle && m_quitWhenIdle) {
        m_quitWhenIdle = false;
        QCoreApplication::quit();
    }
}

// ---- Settings

void Application::WireSettings()
{
    // Closing the product parameters dialog closes the TCP links before its reminder shows; a
    // trial over TCP closes them before it connects.
    connect(&productParameters(), &ui::ProductParametersDialog::closing, this, &Application::DisconnectTcpIp);
    connect(&m_panels->trial(), &ui::ConnectionTrial::tcpTrialStarting, this, &Application::DisconnectTcpIp);
}

// ---- Windows beside the main window, and publishing

void Application::AddWindowItems()
{
    ui::MenuBar& menus = mainPanel().menus();
    QMenu* view = menus.menu(ui::Menu::View);
    view->addSeparator();
    m_healthAction = view->addAction(QStringLiteral("Sensor &health..."));
    m_reviewAction = view->addAction(QStringLiteral("&Review data file..."));
    connect(m_healthAction, &QAction::triggered, this, &Application::ShowSensorHealth);
    connect(m_reviewAction, &QAction::triggered, this, &Application::ReviewDataFile);

    // Publishing settings belong to the configuration: locked with it, and not while recording.
    QMenu* configuration = menus.menu(ui::Menu::Configuration);
    configuration->addSeparator();
    m_publishingAction = configuration->addAction(QStringLiteral("&Publishing..."));
    connect(m_publishingAction, &QAction::triggered, this, [this] {
        if (m_publishingAction->isEnabled() && !mainPanel().menus().MenuDimmed(ui::Menu::Configuration))
            OpenPublishingSettings();
    });
    connect(configuration, &QMenu::aboutToShow, this, [this] {
        m_publishingAction->setEnabled(!mainPanel().menus().MenuDimmed(ui::Menu::Configuration));
    });
}

void Application::ShowSensorHealth()
{
    if (!m_healthWindow) {
        m_healthWindow = new ui::SensorHealthWindow(m_health.get());
        m_healthWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        ShowPublishingState();
    }
    m_healthWindow->show();
    m_healthWindow->raise();
    m_healthWindow->activateWindow();
}

void Application::ReviewDataFile()
{
    core::FileSelectRequest request;
    request.startDirectory = QFileInfo::exists(m_settings.output.outputDirectory)
                                 ? m_settings.output.outputDirectory
                                 : QDir::homePath();
    request.title = QStringLiteral("Review data file");
    QString path;
    if (m_popups.FileSelectPopup(request, path) <= 0 || path.isEmpty())
        return;
    if (!m_reviewWindow) {
        // The band of the sensor the file names, as the settings give it now.
        auto lookup = [this](const QString& name) -> std::optional<recording::Band> {
            for (const config::SensorSettings& s : m_settings.sensors)
                if (s.sensorName == name)
                    return recording::Band{s.sensSetValue, s.sensTol};
            return std::nullopt;
        };
        m_reviewWindow = new ui::ReviewWindow(lookup);
        connect(m_reviewWindow, &ui::ReviewWindow::openFailed, this, [this](const QString& message) {
            m_popups.MessagePopup(QStringLiteral("ATTENTION!"), message);
        });
        connect(m_reviewWindow, &ui::ReviewWindow::exportFailed, this, [this](const QString& message) {
            m_popups.MessagePopup(QStringLiteral("ATTENTION!"), message);
        });
    }
    if (m_reviewWindow->open(path)) {
        m_reviewWindow->show();
        m_reviewWindow->raise();
        m_reviewWindow->activateWindow();
    }
}

void Application::OpenPublishingSettings()
{
    if (!m_publishingDialog) {
        m_publishingDialog = new ui::PublishingDialog(mainPanel().window());
        connect(m_publishingDialog, &ui::PublishingDialog::accepted, this,
                [this](const core::PublishingSettings& settings) {
                    const QString path =
                        QDir(m_programDirectory).filePath(QLatin1String(core::kPublishingFileName));
                    if (!core::SavePublishingSettings(path, settings, core::StationHostName()))
                        m_popups.MessagePopup(
                            QStringLiteral("ATTENTION!"),
                            QStringLiteral("The publishing settings could not be saved:\n") + path);
                    ApplyPublishingSettings(settings);
                });
    }
    m_publishingDialog->setSettings(m_publishing);
    m_publishingDialog->open();
}

void Application::WireOutputs()
{
    m_health = std::make_unique<ui::SensorHealthModel>([this](int i) {
        const station::SensorChannel& channel = m_recorder->channel(i);
        ui::LinkHealth health;
        health.enabled = channel.enabled();
        if (const io::SensorLink* link = channel.link()) {
            const io::LinkCounters& c = link->counters();
            health.framesReceived = c.framesReceived;
            health.repliesMissed = c.timeouts;
            health.bytesDiscarded = c.bytesDiscarded;
            health.linkLosses = c.losses;
            health.lastError = c.lastError;
        }
        return health;
    });
    // The frame rates need samples over the last seconds, also while the window is closed.
    auto* sampling = new QTimer(this);
    connect(sampling, &QTimer::timeout, m_health.get(), &ui::SensorHealthModel::refresh);
    sampling->start(1000);

    // Each status field's tool tip ends with its link's health, worked out when it is shown.
    for (int i = 0; i < kSensors; ++i) {
        QLineEdit* status = page(i < 4 ? 0 : 1).block(i).status;
        new EventWatcher(status, QEvent::ToolTip, [this, status, i](QEvent* event) {
            m_health->refresh();
            QString text = status->toolTip();
            if (!text.isEmpty())
                text += QStringLiteral("\n\n");
            text += ui::HealthSummary(m_health->health(i), m_health->framesPerSecond(i));
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, status);
            return true;
        });
    }

    m_publishingState = new QLabel(mainPanel().window());
    m_publishingState->setTextFormat(Qt::PlainText);
    m_publishingState->setAccessibleName(QStringLiteral("Publishing state"));
    mainPanel().window()->statusBar()->addPermanentWidget(m_publishingState);
    mainPanel().window()->statusBar()->hide();
    connect(m_publisher.get(), &station::MqttPublisher::stateChanged, this,
            &Application::ShowPublishingState);
    connect(m_publisher.get(), &station::MqttPublisher::statsChanged, this,
            &Application::ShowPublishingState);
    connect(m_publisher.get(), &station::MqttPublisher::lastErrorChanged, this,
            &Application::ShowPublishingState);

    // Idle from the start: a consumer learns the state before any recording, and a "recording"
    // retained from a run that ended abruptly is replaced.
    m_publisher->publishRecordingState(core::RecordingStatus{}, m_clock());
    const QString path = QDir(m_programDirectory).filePath(QLatin1String(core::kPublishingFileName));
    ApplyPublishingSettings(core::LoadPublishingSettings(path, core::StationHostName()));
}

void Application::ApplyPublishingSettings(const core::PublishingSettings& settings)
{
    m_publishing = settings;
    const QString problem = settings.enabled ? core::PublishingSettingsProblem(settings) : QString();
    if (!problem.isEmpty())
        m_popups.MessagePopup(QStringLiteral("ATTENTION!"), problem);
    m_publisher->configure(settings);
    ShowPublishingState();
}

void Application::ShowPublishingState()
{
    const bool on = m_publishing.enabled;
    const QString text = on ? QStringLiteral("Publishing: ") + m_publisher->statusText() : QString();
    if (m_publishingState) {
        m_publishingState->setText(text);
        // The status bar takes room from below the pages only while there is something to say.
        mainPanel().window()->statusBar()->setVisible(on);
    }
    if (m_healthWindow)
        m_healthWindow->setOutputState(text);
}

// ---- The program

namespace {
bool g_uiStarted = false;

// Qt ends the process with abort() when it cannot open a display; before the user interface
// runs, a fatal message ends the program with -1 instead, without showing anything.
void StartUpMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg && !g_uiStarted)
        std::_Exit(255);
}

// Permission bits say nothing when the program runs as root, and a read-only mount ignores them:
// only creating a file shows whether the folder takes our files.
bool CanCreateFileIn(const QString& directory)
{
    QTemporaryFile probe(QDir(directory).filePath(QStringLiteral(".station-write-test-XXXXXX")));
    return probe.open();
}
} // namespace

QString ProgramDirectory(const QString& applicationDirectory)
{
    if (CanCreateFileIn(applicationDirectory))
        return applicationDirectory;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return applicationDirectory;
    return data;
}

int Run(int argc, char** argv)
{
    qInstallMessageHandler(StartUpMessageHandler);
    QApplication application(argc, argv);
    g_uiStarted = true;
    qInstallMessageHandler(nullptr);

    QCoreApplication::setApplicationName(QStringLiteral("station"));
    // The resource files lie beside the program (links followed); the station's own files go
    // there too unless that folder is not writable, as for an installed copy.
    const QString applicationDirectory = QCoreApplication::applicationDirPath();
    ui::QtPopups popups;
    Application station(ProgramDirectory(applicationDirectory), applicationDirectory, popups);
    if (!station.LoadPanels())
        return -1;
    station.InitAll();
    station.ShowMainWindow();
    application.exec();
    return 0;
}

} // namespace app
