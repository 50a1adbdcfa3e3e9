#include "config/SettingsPanels.h"

#include "app/Station.h"

namespace config {

void WireSettingsPanels(app::Station&) {}
void InitConfigurationPanel(app::Station&) {}

}  // namespace config
