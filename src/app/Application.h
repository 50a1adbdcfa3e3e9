// The composition root: builds the settings model, the recorder with its eight sensor channels,
// the panels, dialogs and windows and the outputs, and connects their signals. Nothing else knows
// all of them; each part only knows what it is given here.
#pragma once

#include "core/ConfigModel.h"
#include "core/PublishingSettings.h"
#include "ui/PublishingDialog.h"
#include "ui/ReviewWindow.h"
#include "ui/SensorHealth.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;

namespace core {
class Popups;
}
namespace io {
class SerialPortMap;
}
namespace station {
class MqttPublisher;
class Recorder;
enum class RecorderState;
} // namespace station
namespace ui {
class ConfigurationFiles;
class ConnectionDialog;
class MainPanel;
class OutputFileDialog;
class PasswordDialogs;
class ProductParametersDialog;
class RecordModeDialog;
class SensorDisplays;
class SensorPage;
class SensorSettingsDialog;
class StationPanels;
enum class Item;
} // namespace ui

namespace app {

class RecordingMenus;

class Application : public QObject {
    Q_OBJECT
public:
    // `programDirectory` holds the station's own files (startup configuration, IP history,
    // password file, page images, serial port map, publishing settings); `resourceDirectory` the
    // three resource files (the program's folder in a normal run). `popups` outlives this object.
    Application(QString programDirectory, QString resourceDirectory, core::Popups& popups,
                QObject* parent = nullptr);
    ~Application() override;

    // Registers the resource files and loads every panel; false when a file or a form is missing.
    bool LoadPanels();
    // Connects everything, loads the startup file and shows the settings: the state the operator
    // finds after the program has started.
    void InitAll();
    void ShowMainWindow();

    // Where the date and time of data lines and reports come from (tests fix it).
    void setClock(std::function<QDateTime()> clock);

    // The parts, for the program's tests.
    config::ConfigModel& settings() { return m_settings; }
    station::Recorder& recorder() { return *m_recorder; }
    ui::StationPanels& panels() { return *m_panels; }
    ui::MainPanel& mainPanel();
    ui::SensorPage& page(int i);
    ui::SensorDisplays& displays();
    ui::SensorSettingsDialog& sensorSettings();
    ui::ProductParametersDialog& productParameters();
    ui::OutputFileDialog& outputFile();
    ui::RecordModeDialog& recordMode();
    ui::ConnectionDialog& connection();
    ui::PasswordDialogs& password();
    ui::ConfigurationFiles& files();
    station::MqttPublisher& publisher() { return *m_publisher; }
    ui::SensorHealthWindow* healthWindow() const { return m_healthWindow; }
    ui::ReviewWindow* reviewWindow() const { return m_reviewWindow; }
    ui::PublishingDialog* publishingDialog() const { return m_publishingDialog; }
    QAction* healthAction() const { return m_healthAction; }
    QAction* reviewAction() const { return m_reviewAction; }
    QAction* publishingAction() const { return m_publishingAction; }
    QString programDirectory() const { return m_programDirectory; }
    io::SerialPortMap& ports() { return *m_ports; }

    // The menu items beyond the form's (opening the windows beside the main window).
    void ShowSensorHealth();
    void ReviewDataFile();
    void OpenPublishingSettings();

private:
    void WireMenus();
    void WireRecording();
    void WireSettings();
    void WireOutputs();
    void AddWindowItems();
    void Choose(ui::Item item);
    void ViewPage(ui::Item item);
    void PrintMonitoringData();
    void DisconnectTcpIp();
    void OnMainWindowClosed();
    void OnStateChanged(station::RecorderState state);
    void ApplyPublishingSettings(const core::PublishingSettings& settings);
    void ShowPublishingState();

    QString m_programDirectory;
    QString m_resourceDirectory;
    core::Popups& m_popups;
    std::function<QDateTime()> m_clock;

    config::ConfigModel m_settings;
    std::unique_ptr<io::SerialPortMap> m_ports;
    std::unique_ptr<station::Recorder> m_recorder;
    std::unique_ptr<station::MqttPublisher> m_publisher;
    core::PublishingSettings m_publishing;

    std::unique_ptr<ui::StationPanels> m_panels;
    std::unique_ptr<RecordingMenus> m_recordingMenus;

    std::unique_ptr<ui::SensorHealthModel> m_health;
    QPointer<ui::SensorHealthWindow> m_healthWindow;
    QPointer<ui::ReviewWindow> m_reviewWindow;
    QPointer<ui::PublishingDialog> m_publishingDialog;
    QAction* m_healthAction = nullptr;
    QAction* m_reviewAction = nullptr;
    QAction* m_publishingAction = nullptr;
    QLabel* m_publishingState = nullptr;

    bool m_quitWhenIdle = false;
    bool m_recorderWasIdle = true; // the recorder's state before the change under way
};

// The folder the station keeps its own files in: the program's folder, or the per-user data
// folder when the program's folder takes no files (an installed copy).
QString ProgramDirectory(const QString& applicationDirectory);

// The program: returns its exit code (-1 when a resource file or a form is missing).
int Run(int argc, char** argv);

} // namespace app
