// What a product parameter value (and a sensor name) may hold: these texts become parts of data
// file names, so the ten signs that mean something in a path, and control characters, are refused.
#pragma once

#include <QString>

namespace app {

// Capacity of a product parameter value, in UTF-8 bytes.
inline constexpr int kParameterValueBytes = 99;

// The ten refused signs, as the operator's messages list them.
inline constexpr const char* kRefusedSigns = "/ \\ : . * ? \" < > |";

// True when `text` holds one of / \ : . * ? " < > | or a control character (codes 0-31, 127).
bool HasRefusedCharacter(const QString& text);

// "Don't use the signs ... for Parameter n" (n = 1-10), shown when parameter n is refused at Start.
QString ParameterRefusedMessage(int n);

// "Don't use the signs ..." without a parameter, shown when a parameter field is committed.
QString RefusedSignsMessage();

// `text` cut to the capacity of a value (99 bytes), never inside a character.
QString CutParameterValue(const QString& text);

} // namespace app
