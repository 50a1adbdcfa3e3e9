// The Recording menu: Start runs a whole recording inside its callback; Pause, Continue and Stop
// arrive nested in the recording's waits and only change flags the loop reads.
#pragma once

#include "app/Menus.h"

namespace app {
class Station;
}

namespace recording {

void CBF_MenuBarRunDataRec(app::Station& st, app::Item item);

}  // namespace recording
