#include "recording/RecordingControl.h"

#include "app/Station.h"

namespace recording {

void CBF_MenuBarRunDataRec(app::Station&, app::Item) {}

}  // namespace recording
