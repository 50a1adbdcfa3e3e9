// Before a recording: open every enabled sensor's link and make sure the sensor answers on it.
#pragma once

namespace app {
class Station;
}

namespace comm {

// Tries sensors 1 to 8 whose enable flag is 1, in order. A sensor that does not answer is shown
// as "CONNECTION FAILURE" and the operator either drops it (Yes) or cancels the start (No).
// Returns 1 to go on, 0 when the operator cancelled or the start was stopped meanwhile
// (recordPoll 0: no further questions; the caller tells the two apart by recordPoll).
int EstablishConnectionToSensors(app::Station& st);

} // namespace comm
