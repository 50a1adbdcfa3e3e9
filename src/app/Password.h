// Password protection of the File and Configuration menus.
//
// Menu states: protection off - File and Configuration usable, Lock and Unlock dimmed; protection
// on and locked - File and Configuration dimmed, Lock and Unlock usable; on and unlocked - all
// usable. Change password is usable whenever the Password menu is.
#pragma once

#include "app/Menus.h"

namespace app {
class Station;

// Connects the controls of the password entry and change password dialogs.
void WirePasswordPanels(Station& st);
// Masks the password fields and takes the password state from the password file.
void InitPasswordPanel(Station& st);
void CBF_MenuBarPassword(Station& st, Item item);

// Control callbacks, on commit.
void CBF_StringEnterPW(Station& st);          // entry dialog: Enter in the password field
void CBF_StringEnterChgPW(Station& st);       // change dialog: Enter in the current password field
void CBF_CheckBoxEnaPwProtecion(Station& st); // change dialog: the protection checkbox
void CBF_ButtonSavePwChange(Station& st);     // change dialog: Save

void CheckPassword(Station& st);
void SavePwChange(Station& st);

inline constexpr const char* kWrongPassword = "Wrong password. \nPlease try again.";
inline constexpr const char* kConfirmFailed = "Confirm password failed. \nPlease try again.";
inline constexpr const char* kUnstorablePassword =
    "The new password may only contain letters, digits, blanks and the signs of the keyboard "
    "(character codes 32 to 126). \nPlease try again.";
// Followed by the file's path and kPasswordNotSavedTail.
inline constexpr const char* kPasswordNotSaved = "The password file could not be saved:\n";
inline constexpr const char* kPasswordNotSavedTail = "\nThe previous password file is unchanged.";

} // namespace app
