/*
 * Loads the program's panels over the rig's model, popups and temporary directory, then keeps a
 * pointer to each panel for the tests.
 */
#include "SettingsRig.h"

#include "ui/MainPanel.h"

SettingsRig::SettingsRig() = default;
SettingsRig::~SettingsRig() = default;

bool SettingsRig::Start(bool init)
{
    if (!dir.isValid() || !ui::RegisterResourceFiles(QStringLiteral(STATION_RESOURCE_DIR)))
        return false;
    serialPorts = std::make_unique<io::SerialPortMap>(dir.path());
    // The panels are given the current time as their clock.
    all = ui::StationPanels::load(model, popups, dir.path(), *serialPorts,
                                  [] { return QDateTime::currentDateTime(); });
    if (!all)
        return false;
    main = &all->main();
    first = &all->firstPage();
    second = &all->secondPage();
    displays = &all->displays();
    sensors = &all->sensorSettings();
    parameters = &all->productParameters();
    output = &all->outputFile();
    record = &all->recordMode();
    connection = &all->connection();
    panels = &all->settings();
    files = &all->files();
    // Init() goes through `panels`, so it runs only after the pointers are set.
    if (init)
        Init();
    return true;
}
