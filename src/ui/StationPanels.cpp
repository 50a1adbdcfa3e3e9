/*
 * Builds the station's panels in dependency order and owns the ones that are not widgets. load
 * returns nullptr at the first missing form, and the half-built object is destroyed on the way
 * out. The pages come before the displays, the displays before the sensor settings dialog, and
 * that dialog before the connection dialog, which is parented to it. The destructor drops the
 * helpers that hold references to panels before it deletes the main window, which takes every
 * panel parented to it along.
 */
#include "ui/StationPanels.h"

#include "core/IpHistoryFile.h"
#include "io/SerialPortMap.h"
#include "ui/ConfigurationFiles.h"
#include "ui/ConnectionTrial.h"
#include "ui/MainPanel.h"
#include "ui/OutputFileDialog.h"
#include "ui/PasswordDialogs.h"
#include "ui/Printing.h"
#include "ui/ProductParametersDialog.h"
#include "ui/RecordModeDialog.h"
#include "ui/SensorDisplays.h"
#include "ui/SensorPage.h"
#include "ui/SensorSettingsDialog.h"
#include "ui/SettingsPanels.h"

#include <QDir>
#include <QMainWindow>

namespace ui {

std::unique_ptr<StationPanels> StationPanels::load(config::ConfigModel& model, core::Popups& popups,
                                                   const QString& programDirectory, io::SerialPortMap& ports,
                                                   std::function<QDateTime()> now)
{
    // The constructor is private, so std::make_unique cannot reach it; new inside this static
    // member can.
    std::unique_ptr<StationPanels> p(new StationPanels);
    p->m_main = MainPanel::load();
    if (!p->m_main)
        return nullptr;
    QMainWindow* window = p->m_main->window();
    p->m_first = SensorPage::load(window, 0);
    p->m_second = SensorPage::load(window, 4);
    if (!p->m_first || !p->m_second)
        return nullptr;
    // The displays take references to both pages and the main panel, so they can only be built
    // once those have loaded.
    p->m_displays = std::make_unique<SensorDisplays>(*p->m_first, *p->m_second, *p->m_main, popups);
    p->m_sensors = SensorSettingsDialog::load(window, model, popups, *p->m_displays);
    p->m_parameters = ProductParametersDialog::load(window, model, popups);
    p->m_output = OutputFileDialog::load(window, model, popups);
    p->m_record = RecordModeDialog::load(window, model, popups);
    if (!p->m_sensors || !p->m_parameters || !p->m_output || !p->m_record)
        return nullptr;
    // The connection dialog comes up over the sensor settings, from which it is opened.
    p->m_connection =
        ConnectionDialog::load(p->m_sensors->dialog(), model, popups,
                               QDir(programDirectory).filePath(QLatin1String(config::kIpHistoryFileName)),
                               [&ports](int port) { return ports.DevicePath(port); });
    p->m_password = PasswordDialogs::load(window, programDirectory, p->m_main->menus(), popups);
    if (!p->m_connection || !p->m_password)
        return nullptr;

    p->m_settings = std::make_unique<SettingsPanels>(*p->m_sensors, *p->m_parameters, *p->m_output,
                                                     *p->m_record, *p->m_connection);
    p->m_files = std::make_unique<ConfigurationFiles>(model, popups, programDirectory);
    // Each configuration file loaded reruns InitConfigurationPanel, so the dialogs and pages
    // follow the new model without further calls.
    QObject::connect(p->m_files.get(), &ConfigurationFiles::loaded, p->m_settings.get(),
                     &SettingsPanels::InitConfigurationPanel);
    // The trial keeps the connection dialog and the ports, so it can only be built once the
    // connection dialog exists.
    p->m_trial = std::make_unique<ConnectionTrial>(*p->m_connection, ports);
    p->m_printing = std::make_unique<Printing>(popups, model, programDirectory, *p->m_first, *p->m_second,
                                               std::move(now));
    return p;
}

StationPanels::~StationPanels()
{
    // The objects that refer to panels go first; the main window takes every panel with it.
    m_trial.reset();
    // Printing holds both pages, and the files and settings hold dialogs; all of them go while
    // those panels still exist.
    m_printing.reset();
    m_files.reset();
    m_settings.reset();
    m_displays.reset();
    // m_main is null only when MainPanel::load failed. Otherwise, deleting the window deletes
    // every panel parented to it, directly or, for the connection dialog, through the sensor
    // settings dialog.
    if (m_main)
        delete m_main->window();
}

void StationPanels::InitAll()
{
    m_password->InitPasswordPanel();
    // The rules run on the next line whether or not a startup file exists. If loading one emits
    // loaded, they will already have run once through the connection made in load.
    m_files->LoadStartupFile();
    m_settings->InitConfigurationPanel();
}

void StationPanels::ShowMainWindow()
{
    // Both pages are placed in the main window's area below the menu bar. The second is then
    // hidden, and raise keeps the first on top where they overlap.
    for (SensorPage* page : {m_first, m_second})
        m_main->placePage(page->widget());
    m_second->widget()->hide();
    m_main->window()->show();
    m_first->widget()->show();
    m_first->widget()->raise();
}

} // namespace ui
