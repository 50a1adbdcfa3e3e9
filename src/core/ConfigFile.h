// Configuration files: every field of the settings model as INI text, in eleven sections
// ("Sensor 1" to "Sensor 8", "Product Parameters", "Output File Configuration",
// "Record Mode Configuration"). Keys missing from a file, or with values that are not usable,
// take the model's missing-key values.
#pragma once

#include "core/ConfigModel.h"

#include <QString>

namespace config {

class IniStore;

// Section name of sensor `index` (0 is "Sensor 1").
QString SensorSectionName(int index);

void ReadSensorConfFromIniFile(const IniStore& store, const QString& section, SensorSettings& sensor);
void ReadProdParaFromIniFile(const IniStore& store, std::array<ProductParameter, kParameters>& parameters);
void ReadOutputFileConfFromIniFile(const IniStore& store, OutputFileSettings& output);
void ReadRecModeConfFromIniFile(const IniStore& store, RecordModeSettings& record);

void WriteSensorConfToIniFile(IniStore& store, const QString& section, const SensorSettings& sensor);
void WriteProdParaToIniFile(IniStore& store, const std::array<ProductParameter, kParameters>& parameters);
void WriteOutputFileConfToIniFile(IniStore& store, const OutputFileSettings& output);
void WriteRecModeConfToIniFile(IniStore& store, const RecordModeSettings& record);

// All sections, in file order.
void ReadConfiguration(const IniStore& store, ConfigModel& model);
void WriteConfiguration(const ConfigModel& model, IniStore& store);

// A missing or unreadable file loads every missing-key value.
void LoadConfigurationFile(const QString& path, ConfigModel& model);
// 0, or the store's negative code when the file could not be replaced (the old file stays).
int SaveConfigurationFile(const ConfigModel& model, const QString& path);

} // namespace config
