// The history of IP addresses offered by the connection dialog, kept in "IPComboBox.ini".
#pragma once

namespace app {
class Station;
}

namespace config {

void InitIpComboBox(app::Station& st);

}  // namespace config
