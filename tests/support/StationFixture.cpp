/*
 * Builds the station in the temporary directory with real or scripted popups, loads its panels,
 * and runs the start-up steps when asked.
 */
#include "support/StationFixture.h"

#include "app/StartUp.h"

bool StationFixture::Start(bool initAll)
{
    if (!dir.isValid())
        return false;
    station = std::make_unique<app::Station>(dir.path(), QStringLiteral(STATION_RESOURCE_DIR),
                                             realDialogs ? static_cast<core::Popups&>(qtPopups) : popups);
    if (!station->LoadPanels())
        return false;
    if (initAll)
        app::InitAll(*station);
    return true;
}
