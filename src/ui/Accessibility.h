// What assistive technology reads from our controls beyond what Qt gives by itself.
#pragma once

namespace ui {

// A combo box is announced by its caption (its accessible name, "Protocol"), its current item
// being its value. Qt's own interface on Linux announces the current item as the name instead.
// Installed once per process; LoadForm does it.
void InstallAccessibility();

} // namespace ui
