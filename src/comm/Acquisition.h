// One pass of the recording over the sensors: the order goes to every enabled sensor at once,
// and each sensor's reply is taken only if it is complete when it is read (reading never waits).
#pragma once

namespace app {
class Station;
}

namespace comm {

// Shows or hides both no-data indicators of sensor n (its sensor page and the main window).
void ShowNoData(app::Station& st, int n, bool visible);

// Writes the frame in szWriteBuf to every enabled sensor, 1 to 8.
void WriteOrderToSensors(app::Station& st);

// Takes sensor n's reply if complete: decodes, evaluates, appends it to the data file and hides
// the no-data indicators. Without a reply, shows them (interval recording) and drops a TCP sensor
// in interval recording. Returns true when a frame was taken.
bool ReadDataFromSensor(app::Station& st, int n);

} // namespace comm
