/*
 * Builds the main window's menu bar, matching each menu and item to its object in the window by
 * name. Each item has its own dimming flag and each menu has one too; an action is enabled only
 * when neither flag is set. MainPanel loads the "mainpanel" form as a QMainWindow and finds the
 * four overview fields of every sensor. It fixes the menu bar's height at kPageTop, so pages
 * placed at that height start right below it.
 */
#include "ui/MainPanel.h"

#include "ui/Forms.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace ui {

namespace {
struct ItemInfo {
    Item item;
    Menu menu;
    const char* name;
};

// MenuOf indexes this table by the item's value, so entries must stay in Item's order; the
// static_assert checks only the count.
constexpr ItemInfo kItems[] = {
    {Item::LoadConfiguration, Menu::File, "actionLoadConfiguration"},
    {Item::SaveConfiguration, Menu::File, "actionSaveConfiguration"},
    {Item::SaveAsStartupFile, Menu::File, "actionSaveAsStartupFile"},
    {Item::SensorSettings, Menu::Configuration, "actionSensorSettings"},
    {Item::ProductParameters, Menu::Configuration, "actionProductParameters"},
    {Item::OutputFile, Menu::Configuration, "actionOutputFile"},
    {Item::RecordMode, Menu::Configuration, "actionRecordMode"},
    {Item::Lock, Menu::Password, "actionLock"},
    {Item::Unlock, Menu::Password, "actionUnlock"},
    {Item::ChangePassword, Menu::Password, "actionChangePassword"},
    {Item::Start, Menu::Recording, "actionStart"},
    {Item::Pause, Menu::Recording, "actionPause"},
    {Item::Continue, Menu::Recording, "actionContinue"},
    {Item::Stop, Menu::Recording, "actionStop"},
    {Item::PrintConfigurationFile, Menu::Print, "actionPrintConfigurationFile"},
    {Item::PrintMonitoringData, Menu::Print, "actionPrintMonitoringData"},
    {Item::ViewSensors1to4, Menu::View, "actionViewSensors1to4"},
    {Item::ViewSensors5to8, Menu::View, "actionViewSensors5to8"},
    {Item::ViewNoSensorPage, Menu::View, "actionViewNoSensorPage"},
};
static_assert(std::size(kItems) == size_t(Item::Count));

// This list is indexed by Menu's value and follows the order of Menu.
constexpr const char* kMenuNames[] = {"menuFile",      "menuConfiguration", "menuPassword",
                                      "menuRecording", "menuPrint",         "menuView"};
static_assert(std::size(kMenuNames) == size_t(Menu::Count));
} // namespace

Menu MenuOf(Item item)
{
    return kItems[size_t(item)].menu;
}

MenuBar::MenuBar(const QMainWindow* window)
{
    // Find stops the program here if any menu or action is missing from the form.
    for (size_t m = 0; m < size_t(Menu::Count); ++m)
        m_menus[m] = Find<QMenu>(window, QString::fromLatin1(kMenuNames[m]));
    for (const ItemInfo& info : kItems)
        m_actions[size_t(info.item)] = Find<QAction>(window, QString::fromLatin1(info.name));
}

void MenuBar::SetMenuDimmed(Menu menu, bool dimmed)
{
    // The menu's flag is stored first and then each of its items is reapplied, so undimming a menu
    // leaves dimmed items disabled. For example, with Stop dimmed, dimming and then undimming
    // Recording keeps Stop disabled.
    m_menuDimmed[size_t(menu)] = dimmed;
    m_menus[size_t(menu)]->menuAction()->setEnabled(!dimmed);
    for (const ItemInfo& info : kItems)
        if (info.menu == menu)
            apply(info.item);
}

void MenuBar::SetItemDimmed(Item item, bool dimmed)
{
    m_itemDimmed[size_t(item)] = dimmed;
    apply(item);
}

bool MenuBar::Usable(Item item) const
{
    return !m_itemDimmed[size_t(item)] && !m_menuDimmed[size_t(MenuOf(item))];
}

void MenuBar::apply(Item item)
{
    m_actions[size_t(item)]->setEnabled(Usable(item));
}

MainPanel* MainPanel::load()
{
    auto* window = qobject_cast<QMainWindow*>(
        LoadForm(nullptr, QLatin1String(kMainResources), QStringLiteral("mainpanel")));
    // A form that is missing, or whose top level is not a QMainWindow, gives nullptr.
    return window ? new MainPanel(window) : nullptr;
}

// The panel is a child of the window and is deleted with it.
MainPanel::MainPanel(QMainWindow* window) : QObject(window), m_window(window), m_menus(window)
{
    for (int i = 0; i < kSensors; ++i) {
        // Object names count from 1 while indices count from 0, so i = 2 finds "mainGfSens3".
        const QString n = QString::number(i + 1);
        SensorOverview& o = m_overview[size_t(i)];
        o.name = Find<QLineEdit>(window, QStringLiteral("mainNameSens") + n);
        o.gf = Find<QLineEdit>(window, QStringLiteral("mainGfSens") + n);
        o.vector = Find<QLineEdit>(window, QStringLiteral("mainVectorSens") + n);
        o.noData = Find<QLineEdit>(window, QStringLiteral("mainNoDataSens") + n);
    }
    window->menuBar()->setFixedHeight(kPageTop);
}

void MainPanel::placePage(QWidget* page) const
{
    page->move(0, kPageTop);
}

} // namespace ui
