// The main window: menu dispatch, the sensor pages, the dialogs and quitting.
#pragma once

#include "app/Menus.h"

class QDialog;

namespace app {
class Station;

// Connects the menus, the main window's close and every dialog's close to their callbacks.
void WireMainWindow(Station& st);

// Shows a panel as a modal dialog and returns at once.
void InstallPopup(QDialog* panel);
// Takes a dialog down without running its close callback.
void RemovePopup(QDialog* panel);

void CBF_MenuBarConfigure(Station& st, Item item);
void CBF_MenuBarPrintData(Station& st, Item item);
void CBF_MenuBarViewData(Station& st, Item item);

// Close callbacks of the main window and the dialogs.
void CBF_P(Station& st);
void CBF_SENSCONFP(Station& st);
void CBF_PRODPARAP(Station& st);
void CBF_OUTPUTP(Station& st);
void CBF_RECCONFP(Station& st);
void CBF_COMCONFP(Station& st);
void CBF_PASSWORDP(Station& st);
void CBF_CHANGEPWP(Station& st);

// The reminder shown when a settings dialog is closed.
inline constexpr const char* kSaveReminder =
    "Configuration datas have been recognised. \nDo not forget to save the configurations to file.";

} // namespace app
