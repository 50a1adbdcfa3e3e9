// How a sensor is reached and how a recording runs, from the codes the settings store.
#pragma once

#include <cstdint>

namespace core {

enum class Transport { Serial, Tcp };

// Protocol code of the settings: 0 is a serial port; every other code is TCP/IP, as the settings
// panel shows it.
constexpr Transport TransportOfCode(int code)
{
    return code == 0 ? Transport::Serial : Transport::Tcp;
}

enum class RecordMode { Counted, Endless, Triggered };

// Record mode code of the settings: 2 is triggered; 0 counts its passes; any other code records
// at the interval until stopped.
constexpr RecordMode RecordModeOfCode(int code)
{
    return code == 2 ? RecordMode::Triggered : code == 0 ? RecordMode::Counted : RecordMode::Endless;
}

} // namespace core
