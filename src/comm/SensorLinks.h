// Opening and closing the links: serial ports and TCP conversations, and the TCP handlers that
// gather each reply into its link's receive buffer.
//
// Link 0 is the connection dialog's trial link, links 1-8 the sensors'. Which one an operation
// addresses is the working copy `aktSensor`. Link 0's receive buffer is the shared szReadBuf;
// a sensor's is its own szReadBufTCP.
#pragma once

#include <QString>

class QLineEdit;

namespace app {
class Station;
}

namespace comm {

// Opens the serial port `comport` at the baud-rate code `baudrate` (working copies). A port that
// does not open is not reported here; its reason goes into the status field's tool tip.
void InitRS232(app::Station& st);
// Opens the TCP link named by `aktSensor` (0: the dialog's trial link, which first closes all).
// Link 0 connects to `ipBuf` at the port of `portNumStr` (stored into `portNum`), a sensor to its
// run copies. A sensor whose connect fails loses its enable flag.
void InitTCP_IP(app::Station& st);
// Closes every open TCP link, 0 then 1-8. Serial ports stay open.
void DisconnectTcpIp(app::Station& st);

// Event handlers of link 0 and of sensor link n (1-8); the runtime calls them from the event loop.
int ClientTCPCB(app::Station& st, unsigned handle, int event, int error);
int ClientTCPCB_Sensor(app::Station& st, int n, unsigned handle, int event, int error);

// Arms link n (0-8) for a new 36-byte reply. Bytes that already wait in its socket are delivered
// from the event loop, without waiting for new ones.
void ArmLink(app::Station& st, int n);

// Throws away what already waits in link n's socket: bytes from before an order (an answer that
// came late, extra bytes after a frame) would otherwise be taken for the start of its reply.
void DiscardWaiting(app::Station& st, int n);

// The baud rate of a code 0-4; any other code gives 19200.
long BaudRateOfCode(int code);
// A TCP port taken from its text: 1-65535, or 0 when the text gives no usable port (out of
// range, overflow, no digits).
int TcpPortOfText(const QString& text);

// Link n's receive buffer (szReadBuf for link 0).
char* ReceiveBuffer(app::Station& st, int n);
// Where link n's state is shown: the dialog's status field (0) or the sensor's status line.
QLineEdit* StatusField(app::Station& st, int n);

} // namespace comm
