#include "comm/SensorLinks.h"

#include "app/Station.h"

namespace comm {

// Placeholder until the links land: nothing is opened yet, so there is nothing to close.
void InitRS232(app::Station&) {}
void InitTCP_IP(app::Station&) {}
void DisconnectTcpIp(app::Station&) {}

}  // namespace comm
