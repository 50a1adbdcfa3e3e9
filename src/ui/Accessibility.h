// How the station's controls present themselves to screen readers and UI automation.
#pragma once

namespace ui {

// Installs our accessible interfaces (once; later calls do nothing). Controls created before the
// first call keep Qt's own interfaces, so it runs before any panel is loaded.
//
// Combo boxes: Qt on Linux gives a combo box its current text as the accessible name and expects
// the name from a label relation, so "Protocol" would be announced and found as "RS232". Ours keeps
// the name the form gives it; what it shows is its value.
void InstallAccessibleInterfaces();

} // namespace ui
