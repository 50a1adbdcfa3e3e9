// The main window form: its menus by role with their dimmed states, and each sensor's overview
// (name, GF, VECTOR, no-data indicator).
//
// A menu and each of its items have dimmed states of their own; an item can be chosen only when
// neither is dimmed. The actions themselves are disabled, not only the menu, so shortcuts cannot
// reach a dimmed item either.
#pragma once

#include <QObject>
#include <array>

class QAction;
class QLineEdit;
class QMainWindow;
class QMenu;
class QWidget;

namespace ui {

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
    explicit MenuBar(const QMainWindow* window);

    QAction* action(Item item) const { return m_actions[size_t(item)]; }
    QMenu* menu(Menu menu) const { return m_menus[size_t(menu)]; }

    void SetMenuDimmed(Menu menu, bool dimmed);
    bool MenuDimmed(Menu menu) const { return m_menuDimmed[size_t(menu)]; }
    void SetItemDimmed(Item item, bool dimmed);
    bool ItemDimmed(Item item) const { return m_itemDimmed[size_t(item)]; }
    // True when the operator can choose the item now.
    bool Usable(Item item) const;

private:
    void apply(Item item);

    std::array<QMenu*, size_t(Menu::Count)> m_menus{};
    std::array<QAction*, size_t(Item::Count)> m_actions{};
    std::array<bool, size_t(Menu::Count)> m_menuDimmed{};
    std::array<bool, size_t(Item::Count)> m_itemDimmed{};
};

// A sensor's elements on the main window.
struct SensorOverview {
    QLineEdit* name = nullptr;
    QLineEdit* gf = nullptr;
    QLineEdit* vector = nullptr;
    QLineEdit* noData = nullptr;
};

class MainPanel : public QObject {
    Q_OBJECT
public:
    static constexpr int kSensors = 8;
    // The height of the menu bar; the sensor pages lie at (0, kPageTop).
    static constexpr int kPageTop = 22;

    // The main window from the main resource file (a top-level window that takes this object with
    // it); nullptr when the form is missing.
    static MainPanel* load();

    QMainWindow* window() const { return m_window; }
    MenuBar& menus() { return m_menus; }
    const MenuBar& menus() const { return m_menus; }
    SensorOverview& overview(int index) { return m_overview.at(size_t(index)); }

    // Places a sensor page in the area left for it below the menu bar.
    void placePage(QWidget* page) const;

private:
    explicit MainPanel(QMainWindow* window);

    QMainWindow* m_window;
    MenuBar m_menus;
    std::array<SensorOverview, kSensors> m_overview;
};

} // namespace ui
