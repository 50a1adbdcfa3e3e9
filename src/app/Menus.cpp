/*
 * Maps each menu item to its menu and to the object name of its action in the main form, and keeps
 * dimmed flags per menu and per item. The constructor looks up every QMenu and QAction by name
 * once, and later calls use the stored pointers. SetMenuDimmed and SetItemDimmed store a flag and
 * then refresh the affected actions through Apply. Apply asks Usable, so an action ends up enabled
 * only when neither its own flag nor its menu's flag is set.
 */
#include "app/Menus.h"

#include "app/ControlNames.h"
#include "platform/Panels.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace app {

namespace {
struct ItemInfo {
    Item item;
    Menu menu;
    const char* name;
};

// MenuOf reads this table by size_t(item), so each row must sit at its item's enum position; for
// example Item::Lock (7) must be row 7.
constexpr ItemInfo kItems[] = {
    {Item::LoadConfiguration, Menu::File, names::actionLoadConfiguration},
    {Item::SaveConfiguration, Menu::File, names::actionSaveConfiguration},
    {Item::SaveAsStartupFile, Menu::File, names::actionSaveAsStartupFile},
    {Item::SensorSettings, Menu::Configuration, names::actionSensorSettings},
    {Item::ProductParameters, Menu::Configuration, names::actionProductParameters},
    {Item::OutputFile, Menu::Configuration, names::actionOutputFile},
    {Item::RecordMode, Menu::Configuration, names::actionRecordMode},
    {Item::Lock, Menu::Password, names::actionLock},
    {Item::Unlock, Menu::Password, names::actionUnlock},
    {Item::ChangePassword, Menu::Password, names::actionChangePassword},
    {Item::Start, Menu::Recording, names::actionStart},
    {Item::Pause, Menu::Recording, names::actionPause},
    {Item::Continue, Menu::Recording, names::actionContinue},
    {Item::Stop, Menu::Recording, names::actionStop},
    {Item::PrintConfigurationFile, Menu::Print, names::actionPrintConfigurationFile},
    {Item::PrintMonitoringData, Menu::Print, names::actionPrintMonitoringData},
    {Item::ViewSensors1to4, Menu::View, names::actionViewSensors1to4},
    {Item::ViewSensors5to8, Menu::View, names::actionViewSensors5to8},
    {Item::ViewNoSensorPage, Menu::View, names::actionViewNoSensorPage},
};
// Catches a row added or dropped without the enum, but not rows out of order.
static_assert(std::size(kItems) == size_t(Item::Count));

// In Menu enum order, since the constructor stores entry m at m_menus[m].
constexpr const char* kMenuNames[] = {names::menuFile,      names::menuConfiguration, names::menuPassword,
                                      names::menuRecording, names::menuPrint,         names::menuView};
static_assert(std::size(kMenuNames) == size_t(Menu::Count));
} // namespace

Menu MenuOf(Item item)
{
    return kItems[size_t(item)].menu;
}

MenuBar::MenuBar(QMainWindow* mainpanel)
{
    for (size_t m = 0; m < size_t(Menu::Count); ++m)
        m_menus[m] = platform::Ctrl<QMenu>(mainpanel, QString::fromLatin1(kMenuNames[m]));
    for (const ItemInfo& info : kItems)
        m_actions[size_t(info.item)] = platform::Ctrl<QAction>(mainpanel, QString::fromLatin1(info.name));
}

void MenuBar::SetMenuDimmed(Menu menu, bool dimmed)
{
    m_menuDimmed[size_t(menu)] = dimmed;
    m_menus[size_t(menu)]->menuAction()->setEnabled(!dimmed);
    // An item's flag is kept as is; un-dimming a menu re-enables only those items not dimmed on
    // their own.
    for (const ItemInfo& info : kItems)
        if (info.menu == menu)
            Apply(info.item);
}

void MenuBar::SetItemDimmed(Item item, bool dimmed)
{
    m_itemDimmed[size_t(item)] = dimmed;
    Apply(item);
}

bool MenuBar::Usable(Item item) const
{
    return !m_itemDimmed[size_t(item)] && !m_menuDimmed[size_t(MenuOf(item))];
}

void MenuBar::Apply(Item item)
{
    m_actions[size_t(item)]->setEnabled(Usable(item));
}

} // namespace app
