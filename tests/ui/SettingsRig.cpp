#include "SettingsRig.h"

#include "core/IpHistoryFile.h"
#include "io/SerialPortMap.h"

SettingsRig::SettingsRig() = default;
SettingsRig::~SettingsRig() = default;

bool SettingsRig::Start(bool init)
{
    if (!dir.isValid() || !ui::RegisterResourceFiles(QStringLiteral(STATION_RESOURCE_DIR)))
        return false;
    main = ui::MainPanel::load();
    if (!main)
        return false;
    window.reset(main->window());
    QWidget* w = window.get();
    first = ui::SensorPage::load(w, 0);
    second = ui::SensorPage::load(w, 4);
    if (!first || !second)
        return false;
    displays = std::make_unique<ui::SensorDisplays>(*first, *second, *main, popups);
    sensors = ui::SensorSettingsDialog::load(w, model, popups, *displays);
    parameters = ui::ProductParametersDialog::load(w, model, popups);
    output = ui::OutputFileDialog::load(w, model, popups);
    record = ui::RecordModeDialog::load(w, model, popups);
    serialPorts = std::make_unique<io::SerialPortMap>(dir.path());
    connection =
        ui::ConnectionDialog::load(sensors ? static_cast<QWidget*>(sensors->dialog()) : w, model, popups,
                                   Path(QLatin1String(config::kIpHistoryFileName)),
                                   [ports = serialPorts.get()](int port) { return ports->DevicePath(port); });
    if (!sensors || !parameters || !output || !record || !connection)
        return false;
    panels = std::make_unique<ui::SettingsPanels>(*sensors, *parameters, *output, *record, *connection);
    files = std::make_unique<ui::ConfigurationFiles>(model, popups, dir.path());
    QObject::connect(files.get(), &ui::ConfigurationFiles::loaded, panels.get(),
                     &ui::SettingsPanels::InitConfigurationPanel);
    if (init)
        Init();
    return true;
}
