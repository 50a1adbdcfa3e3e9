// Waits of the tests: events keep running, nothing spins.
#pragma once

#include "platform/Timer.h"

#include <algorithm>

// Pumps events until `done` holds or `seconds` pass; true when it holds.
template <class F> bool PumpUntil(F done, double seconds = 3.0)
{
    const double end = platform::Timer() + seconds;
    while (!done()) {
        if (platform::Timer() >= end)
            return false;
        platform::WaitForEventsUntil(std::min(end, platform::Timer() + 0.02));
    }
    return true;
}

// Pumps events for `seconds`.
inline void PumpFor(double seconds)
{
    const double end = platform::Timer() + seconds;
    while (platform::Timer() < end)
        platform::WaitForEventsUntil(end);
}
