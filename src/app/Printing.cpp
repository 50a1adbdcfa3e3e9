#include "app/Printing.h"

#include "app/Station.h"

namespace app {

void PrintConfFile(Station&) {}
void PrintData(Station&) {}

}  // namespace app
