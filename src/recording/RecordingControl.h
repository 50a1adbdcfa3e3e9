// The Recording menu: Start runs a whole recording inside its callback; Pause, Continue and Stop
// arrive nested in the recording's waits and only change flags the loop reads.
#pragma once

#include "app/Menus.h"

namespace app {
class Station;
}

namespace recording {

// Connects the sensor pages' reset buttons and status help (once, at start-up).
void WireRecording(app::Station& st);

void CBF_MenuBarRunDataRec(app::Station& st, app::Item item);

// Run copies of the record mode and of each sensor's enable flag and link settings.
void GetDataRecVariables(app::Station& st);
// Clears the evaluation of all sensors, replots their charts, takes the save flags.
void InitDataRecVariables(app::Station& st);

void StartIntervalRecording(app::Station& st);
void StartTriggeredRecording(app::Station& st);
// The wait of one interval pass, then the wait while paused.
void SlowDown(app::Station& st);

void CBF_DispStatus(app::Station& st);

} // namespace recording
