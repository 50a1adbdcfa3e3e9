// Paths of the data files: the base path (composed from the output directory and the product
// parameters, or picked by the operator), the sensor's name and the extension; and the checks that
// refuse a start whose paths would be unsafe (a name with a path sign, two sensors in one file, a
// path over the platform's limit).
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace recording {

// Longest data file path, in UTF-8 bytes.
inline constexpr int kMaxPathBytes = 259;

// Names and paths of the data files of the current recording ([1..8]; [0] unused).
using SensorTexts = std::array<QString, 9>;
using SensorFlags = std::array<bool, 9>;

// The platform's separator: '/' on Linux, '\' on Windows.
QChar PathSeparator();

// The output directory, a separator unless it ends with one, then the value and '_' of every
// product parameter (1-10) that is selected for the name and not empty. `values` is [1..10].
QString AutomaticBasePath(const QString& outputDirectory,
                          const std::array<int32_t, 10>& enableProductParameter,
                          const std::array<QString, 11>& values);

// The operator's pick, cut before the first '.' of its file-name part (a '.' in a directory name
// stays); a pick without one is used whole.
QString ManualBasePath(const QString& chosen);

// base, '_' unless base ends with one, the sensor's name, '.', the extension.
QString SensorFilePath(const QString& base, const QString& sensorName, const QString& extension);

// Each check returns the message that refuses the start, or an empty text when all is well.
QString CheckSensorName(int n, const QString& name);
QString CheckFileExtension(const QString& extension);
// Paths of the enabled sensors in sensor order: one over kMaxPathBytes, or one that an earlier
// sensor already writes to.
QString CheckDataFilePaths(const SensorTexts& paths, const SensorFlags& enabled);

// True when the two paths name the same file on this platform (Windows ignores case).
bool SamePath(const QString& a, const QString& b);

} // namespace recording
