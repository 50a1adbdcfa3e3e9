// The two printed reports: a configuration file, and the monitoring data.
#pragma once

namespace app {
class Station;

void PrintConfFile(Station& st);
void PrintData(Station& st);

}  // namespace app
