// The settings panels' rules: sensor settings, output file and record mode.
#pragma once

namespace app {
class Station;
}

namespace config {

// Connects the settings panels' controls to their callbacks (once, at start-up).
void WireSettingsPanels(app::Station& st);
// Applies every panel rule from the settings, in order.
void InitConfigurationPanel(app::Station& st);

}  // namespace config
