// The two exchanges run over one link outside the recording loop: the stop order, and the
// identification request whose answer tells whether a sensor is reachable.
//
// Both work on the link named by the working copies `aktSensor` and `comprotocol` (0 serial over
// `comport`; any other value TCP).
#pragma once

namespace app {
class Station;
}

namespace comm {

// Sends order 50 with data word 0 (stop sending on your own); no answer is awaited.
void StopAutoSend(app::Station& st);

// Stops the sensor, pauses 0.1 s, asks for the identification text (order 7) and waits up to
// 3.0 s for its 36 bytes. The outcome stays in the links' bytesToRead counters (0: answered)
// and the answer in szReadBuf (serial) or the addressed link's receive buffer (TCP); the
// dialog's status field shows link 0's outcome: the identification text or "TIMEOUT".
void CheckConfComLine(app::Station& st);

} // namespace comm
