// The File menu: loading and saving configuration files.
#pragma once

#include "app/Menus.h"

namespace app {
class Station;
}

namespace config {

// Loads the file named by `file_name` into the settings (the caller refreshes the panels).
void LoadConfigurationFileFromDisk(app::Station& st);
// Saves the settings to the file named by `file_name`; 0 or a negative store code.
int SaveConfigurationFileToDisk(app::Station& st);
void CBF_MenuBarFile(app::Station& st, app::Item item);

} // namespace config
