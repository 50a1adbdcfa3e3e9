#include "config/IpHistory.h"

#include "app/Station.h"

namespace config {

void InitIpComboBox(app::Station&) {}

}  // namespace config
