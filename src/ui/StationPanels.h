// Every panel of the station, built from the forms and linked among themselves: the main window
// with its two sensor pages and the displays, the settings dialogs with their cross rules, the
// File menu's files, the password dialogs and the reports. What reaches beyond the user interface
// (readings, link states, trials, closing links, menu states of a recording) the program wires to
// these objects' signals and slots.
#pragma once

#include "ui/ConnectionDialog.h"

#include <QDateTime>
#include <functional>
#include <memory>

namespace config {
struct ConfigModel;
}
namespace io {
class SerialPortMap;
}
namespace core {
class Popups;
}

namespace ui {

class ConfigurationFiles;
class ConnectionTrial;
class MainPanel;
class OutputFileDialog;
class PasswordDialogs;
class Printing;
class ProductParametersDialog;
class RecordModeDialog;
class SensorDisplays;
class SensorPage;
class SensorSettingsDialog;
class SettingsPanels;

class StationPanels {
public:
    // Loads every panel from the registered resource files (RegisterResourceFiles); nullptr when
    // a form is missing. The station's own files (IP history, password file, startup file, page
    // images) lie in `programDirectory`; `ports` names the device behind a COM port and lends the
    // connection dialog's trial its serial ports; `now` dates the reports. The model, the popups
    // and the ports outlive the panels.
    static std::unique_ptr<StationPanels> load(config::ConfigModel& model, core::Popups& popups,
                                               const QString& programDirectory, io::SerialPortMap& ports,
                                               std::function<QDateTime()> now);
    ~StationPanels();
    StationPanels(const StationPanels&) = delete;
    StationPanels& operator=(const StationPanels&) = delete;

    // The panels' part of start-up, in order: the IP history (loaded with the connection dialog),
    // the password state, the startup file when there is one, every settings rule.
    void InitAll();
    // As the program starts: the pages below the menu bar, sensors 1 to 4 shown.
    void ShowMainWindow();

    MainPanel& main() const { return *m_main; }
    SensorPage& firstPage() const { return *m_first; }
    SensorPage& secondPage() const { return *m_second; }
    SensorDisplays& displays() const { return *m_displays; }
    SensorSettingsDialog& sensorSettings() const { return *m_sensors; }
    ProductParametersDialog& productParameters() const { return *m_parameters; }
    OutputFileDialog& outputFile() const { return *m_output; }
    RecordModeDialog& recordMode() const { return *m_record; }
    ConnectionDialog& connection() const { return *m_connection; }
    ConnectionTrial& trial() const { return *m_trial; }
    PasswordDialogs& password() const { return *m_password; }
    SettingsPanels& settings() const { return *m_settings; }
    ConfigurationFiles& files() const { return *m_files; }
    Printing& printing() const { return *m_printing; }

private:
    StationPanels() = default;

    // Owned here; the panels below are owned by the main window, which goes after these.
    std::unique_ptr<SensorDisplays> m_displays;
    std::unique_ptr<SettingsPanels> m_settings;
    std::unique_ptr<ConfigurationFiles> m_files;
    std::unique_ptr<Printing> m_printing;
    std::unique_ptr<ConnectionTrial> m_trial;
    MainPanel* m_main = nullptr;
    SensorPage* m_first = nullptr;
    SensorPage* m_second = nullptr;
    SensorSettingsDialog* m_sensors = nullptr;
    ProductParametersDialog* m_parameters = nullptr;
    OutputFileDialog* m_output = nullptr;
    RecordModeDialog* m_record = nullptr;
    ConnectionDialog* m_connection = nullptr;
    PasswordDialogs* m_password = nullptr;
};

} // namespace ui
