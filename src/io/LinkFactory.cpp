/*
 * Picks the link type from the endpoint's transport: Serial gets a SerialLink sharing `ports`, and
 * any other transport gets a TcpLink built from host and port text.
 */
#include "io/LinkFactory.h"

#include "io/SerialLink.h"
#include "io/TcpLink.h"

namespace io {

std::unique_ptr<SensorLink> MakeLink(const LinkEndpoint& endpoint, SerialPortMap& ports)
{
    if (endpoint.transport == core::Transport::Serial)
        return std::make_unique<SerialLink>(ports, endpoint.comPort, endpoint.baudCode);
    return std::make_unique<TcpLink>(endpoint.host, endpoint.portText);
}

} // namespace io
