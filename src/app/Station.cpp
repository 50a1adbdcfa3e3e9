/*
 * Owns the station's directories, panels and menu bar. The constructor only cleans the two paths
 * and builds the runtimes. LoadPanels must succeed before SensorPage, the no-data indicators or
 * the menus are used. The destructor frees the objects that refer to the main window and then
 * deletes the window, which takes its child panels with it.
 */
#include "app/Station.h"

#include "app/ControlNames.h"
#include "app/Menus.h"
#include "platform/Panels.h"
#include "core/Evaluation.h"
#include "recording/SensorDisplay.h"

#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QMenuBar>

namespace app {

Station::Station(const QString& programDirectory, const QString& resourceDirectory, core::Popups& popups)
    : proj_dir(QDir::cleanPath(programDirectory)), resourceDir(QDir::cleanPath(resourceDirectory)),
      popups(popups), serial(proj_dir), hist(comm::kLinks)
{
}

Station::~Station()
{
    // Dialogs are parented to the main window; deleting it takes every panel with it.
    display.reset();
    // The menu bar object was built on the main window, so it is released while that window still
    // exists.
    menus.reset();
    delete panels.mainpanel;
}

bool Station::LoadPanels()
{
    // A missing resource file fails the load before any panel is created.
    for (const char* file : {names::uirMain, names::uirConf, names::uirPassword})
        if (!platform::RegisterResourceFile(resourceDir + QLatin1Char('/') + QLatin1String(file)))
            return false;

    auto load = [this](QWidget* parent, const char* file, const char* name) {
        return platform::LoadPanel(parent, QLatin1String(file), QLatin1String(name));
    };
    auto dialog = [&](QWidget* parent, const char* name) {
        return qobject_cast<QDialog*>(load(parent, names::uirConf, name));
    };

    // The main window is loaded first because every other panel is parented to it; without it
    // nothing else is loaded.
    panels.mainpanel = qobject_cast<QMainWindow*>(load(nullptr, names::uirMain, names::mainpanel));
    if (!panels.mainpanel)
        return false;
    QWidget* main = panels.mainpanel;
    panels.sens1234panel = load(main, names::uirMain, names::sens1234panel);
    panels.sens5678panel = load(main, names::uirMain, names::sens5678panel);
    panels.sensconfpanel = dialog(main, names::sensconfpanel);
    panels.prodparaconfpanel = dialog(main, names::prodparaconfpanel);
    panels.outputpathconfpanel = dialog(main, names::outputpathconfpanel);
    panels.recordconfpanel = dialog(main, names::recordconfpanel);
    // The port dialog sits under the sensor dialog when that loaded; a missing sensor dialog still
    // fails the check below.
    panels.comconfpanel = dialog(panels.sensconfpanel ? static_cast<QWidget*>(panels.sensconfpanel) : main,
                                 names::comconfpanel);
    panels.passwordpanel = qobject_cast<QDialog*>(load(main, names::uirPassword, names::passwordpanel));
    panels.changepwpanel = qobject_cast<QDialog*>(load(main, names::uirPassword, names::changepwpanel));

    const QWidget* all[] = {panels.sens1234panel,     panels.sens5678panel,       panels.sensconfpanel,
                            panels.prodparaconfpanel, panels.outputpathconfpanel, panels.recordconfpanel,
                            panels.comconfpanel,      panels.passwordpanel,       panels.changepwpanel};
    // A panel that is missing or of the wrong type yields null from the qobject_cast, so all nine
    // must be present.
    for (const QWidget* panel : all)
        if (!panel)
            return false;

    // Only entries 1 to 8 are filled; entry 0 stays null.
    for (int n = 1; n <= 8; ++n) {
        panels.noDataSens[n] = platform::Ctrl<QWidget>(SensorPage(n), names::N(names::noDataSens, n));
        panels.mainNoDataSens[n] = platform::Ctrl<QWidget>(main, names::N(names::mainNoDataSens, n));
    }
    panels.mainpanelmenubar = panels.mainpanel->menuBar();
    menus = std::make_unique<MenuBar>(panels.mainpanel);
    return true;
}

QWidget* Station::SensorPage(int n) const
{
    // Any n above 4 gives the second page: n=3 gives sens1234panel and n=6 gives sens5678panel.
    return n <= 4 ? panels.sens1234panel : panels.sens5678panel;
}

} // namespace app
