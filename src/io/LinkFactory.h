// A sensor link made from its endpoint: where a sensor is reached, as the settings describe it.
#pragma once

#include "core/Modes.h"
#include "io/SensorLink.h"

#include <QString>
#include <memory>

namespace io {

class SerialPortMap;

struct LinkEndpoint {
    core::Transport transport = core::Transport::Serial;
    int comPort = 1;
    int baudCode = 1;
    QString host;
    QString portText;

    friend bool operator==(const LinkEndpoint&, const LinkEndpoint&) = default;
};

// A closed link to `endpoint`; serial ports are found and shared through `ports`.
std::unique_ptr<SensorLink> MakeLink(const LinkEndpoint& endpoint, SerialPortMap& ports);

} // namespace io
