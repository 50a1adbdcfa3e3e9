#include "config/ConfigMenu.h"

#include "app/Station.h"

namespace config {

void LoadConfigurationFileFromDisk(app::Station&) {}
int SaveConfigurationFileToDisk(app::Station&) { return 0; }
void CBF_MenuBarFile(app::Station&, app::Item) {}

}  // namespace config
