// Opening and closing the links: serial ports and TCP conversations, and the TCP handlers that
// gather each reply into its link's receive buffer.
#pragma once

namespace app {
class Station;
}

namespace comm {

// Opens the serial port `comport` at the baud-rate code `baudrate` (working copies).
void InitRS232(app::Station& st);
// Opens the TCP link named by `aktSensor` (0: the dialog's trial link, which first closes all).
void InitTCP_IP(app::Station& st);
// Closes every open TCP link, 0 then 1-8. Serial ports stay open.
void DisconnectTcpIp(app::Station& st);

}  // namespace comm
