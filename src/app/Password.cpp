#include "app/Password.h"

#include "app/Station.h"

namespace app {

void WirePasswordPanels(Station&) {}

// Without a password file protection is off: File and Configuration usable, Lock and Unlock dimmed.
void InitPasswordPanel(Station& st)
{
    st.passWordEnable = QStringLiteral("OFF");
    st.menus->SetMenuDimmed(Menu::File, false);
    st.menus->SetMenuDimmed(Menu::Configuration, false);
    st.menus->SetItemDimmed(Item::Lock, true);
    st.menus->SetItemDimmed(Item::Unlock, true);
}

void CBF_MenuBarPassword(Station&, Item) {}

}  // namespace app
