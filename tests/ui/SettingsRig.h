// The panels as the program builds them (ui::StationPanels), without the rest of the program: the
// main window and the sensor pages with their displays, the five settings dialogs and their cross
// rules, the File menu, over one settings model, with scripted popups and a temporary program directory.
#pragma once

#include "core/ConfigModel.h"
#include "core/Popups.h"
#include "ui/ConfigurationFiles.h"
#include "ui/ConnectionDialog.h"
#include "ui/Forms.h"
#include "ui/MainPanel.h"
#include "ui/OutputFileDialog.h"
#include "ui/ProductParametersDialog.h"
#include "ui/RecordModeDialog.h"
#include "ui/SensorDisplays.h"
#include "ui/SensorPage.h"
#include "ui/SensorSettingsDialog.h"
#include "ui/SettingsPanels.h"
#include "ui/StationPanels.h"

#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "io/SerialPortMap.h"

// Scripted popups that also run a check just before each message box, while the panel that shows
// it is in the state it shows it in.
struct WatchedPopups : core::ScriptedPopups {
    std::function<void()> beforeMessage;
    void MessagePopup(const QString& title, const QString& message) override
    {
        if (beforeMessage)
            beforeMessage();
        ScriptedPopups::MessagePopup(title, message);
    }
};

struct SettingsRig {
    QTemporaryDir dir;
    WatchedPopups popups;
    config::ConfigModel model;
    // The station's serial port map ("SerialPorts.ini" in the program directory), which names the
    // device behind each COM port in the connection dialog.
    std::unique_ptr<io::SerialPortMap> serialPorts;
    std::unique_ptr<ui::StationPanels> all;
    // The panels of `all`.
    ui::MainPanel* main = nullptr;
    ui::SensorPage* first = nullptr;
    ui::SensorPage* second = nullptr;
    ui::SensorDisplays* displays = nullptr;
    ui::SensorSettingsDialog* sensors = nullptr;
    ui::ProductParametersDialog* parameters = nullptr;
    ui::OutputFileDialog* output = nullptr;
    ui::RecordModeDialog* record = nullptr;
    ui::ConnectionDialog* connection = nullptr;
    ui::SettingsPanels* panels = nullptr;
    ui::ConfigurationFiles* files = nullptr;

    SettingsRig();
    ~SettingsRig();

    // Loads every panel and, unless `init` is false, shows the model on them.
    bool Start(bool init = true);
    QString Path(const QString& name) const { return dir.filePath(name); }
    ui::SensorPage& Page(int index) const { return index < 4 ? *first : *second; }
    ui::SensorBlock& Block(int index) const { return Page(index).block(index); }
    void Init() { panels->InitConfigurationPanel(); }
};
