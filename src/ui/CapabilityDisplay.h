// How a Cp or Cpk display shows its index, on the sensor pages and in the review window alike.
#pragma once

#include <optional>

class QLineEdit;

namespace ui {

// Two decimals on a green (capable), yellow (marginal) or red (not capable) background; empty on
// the field's normal background when there is no index. Writes only what changed, so a display
// refreshed many times a second costs nothing while its index stays.
void ShowCapability(QLineEdit* field, const std::optional<double>& index);

} // namespace ui
