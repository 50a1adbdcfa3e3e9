/*
 * Turns stored link codes and texts into what a link needs: a baud rate, or a TCP port, with 0
 * meaning no usable port.
 */
#include "core/LinkSettings.h"

#include "core/ConfigModel.h"

namespace core {

long BaudRateOfCode(int code)
{
    switch (code) {
    case 0:
        return 9600;
    case 2:
        return 38400;
    case 3:
        return 57600;
    case 4:
        return 115200;
    default:
        return 19200;
    }
}

int TcpPortOfText(const QString& text)
{
    bool overflow = false;
    const long value = config::PortNumberValue(text, &overflow);
    return !overflow && value >= 1 && value <= 65535 ? int(value) : 0;
}

} // namespace core
