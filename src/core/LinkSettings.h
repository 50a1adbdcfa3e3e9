// The link settings as the links use them: a baud rate from its code, a TCP port from its text.
#pragma once

#include <QString>

namespace core {

// The baud rate of a code 0-4; any other code gives 19200.
long BaudRateOfCode(int code);

// A TCP port taken from its text (leading blanks, one sign, the digits up to the first other
// character): 1-65535, or 0 when the text gives no usable port (out of range, overflow, no digits).
int TcpPortOfText(const QString& text);

} // namespace core
