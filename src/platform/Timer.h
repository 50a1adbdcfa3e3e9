// Seconds timer and the waits of the single-threaded station.
//
// Every wait of the station runs on the GUI thread and pumps events while it waits, so the
// window, the menus and the link handlers stay live. A wait never spins: it sleeps until the
// next event arrives or its deadline passes.
#pragma once

namespace platform {

// Seconds since a fixed origin, from a monotonic clock.
double Timer();

// Runs the events that are pending now, then returns (never sleeps).
void ProcessSystemEvents();

// Sleeps until at least one event has been processed or the timer reaches `deadline`
// (a reading of Timer()), whichever comes first. Returns at once when the deadline has passed,
// after running what is pending.
void WaitForEventsUntil(double deadline);

} // namespace platform
