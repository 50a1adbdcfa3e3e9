// Password protection of the File and Configuration menus.
#pragma once

#include "app/Menus.h"

namespace app {
class Station;

void WirePasswordPanels(Station& st);
void InitPasswordPanel(Station& st);
void CBF_MenuBarPassword(Station& st, Item item);

}  // namespace app
