// The main window's menu bar: menus and items by role, and their dimmed states.
//
// A menu and each of its items have dimmed states of their own; an item can be chosen only when
// neither is dimmed. The actions themselves are disabled, not only the menu, so shortcuts cannot
// reach a dimmed item either.
#pragma once

#include <QObject>
#include <array>

class QAction;
class QMainWindow;
class QMenu;

namespace app {

enum class Menu { File, Configuration, Password, Recording, Print, View, Count };

enum class Item {
    LoadConfiguration,
    SaveConfiguration,
    SaveAsStartupFile,
    SensorSettings,
    ProductParameters,
    OutputFile,
    RecordMode,
    Lock,
    Unlock,
    ChangePassword,
    Start,
    Pause,
    Continue,
    Stop,
    PrintConfigurationFile,
    PrintMonitoringData,
    ViewSensors1to4,
    ViewSensors5to8,
    ViewNoSensorPage,
    Count
};

Menu MenuOf(Item item);

class MenuBar {
public:
    explicit MenuBar(QMainWindow* mainpanel);

    QAction* Action(Item item) const { return m_actions[size_t(item)]; }
    QMenu* MenuWidget(Menu menu) const { return m_menus[size_t(menu)]; }

    void SetMenuDimmed(Menu menu, bool dimmed);
    bool MenuDimmed(Menu menu) const { return m_menuDimmed[size_t(menu)]; }
    void SetItemDimmed(Item item, bool dimmed);
    bool ItemDimmed(Item item) const { return m_itemDimmed[size_t(item)]; }
    // True when the operator can choose the item now.
    bool Usable(Item item) const;

private:
    void Apply(Item item);

    std::array<QMenu*, size_t(Menu::Count)> m_menus{};
    std::array<QAction*, size_t(Item::Count)> m_actions{};
    std::array<bool, size_t(Menu::Count)> m_menuDimmed{};
    std::array<bool, size_t(Item::Count)> m_itemDimmed{};
};

} // namespace app
