/*
 * Maps every field of the settings model to INI keys in an IniStore, in both directions. Readers
 * use small helpers that treat a store result below 1 as a missing key and take the model's
 * missing-key value. Writers put each field back under the same key. ReadConfiguration and
 * WriteConfiguration walk the sections in file order. Loading fills a fresh store from disk before
 * reading. Saving builds a fresh store from the model, so a saved file holds only the keys written
 * here.
 */
#include "core/ConfigFile.h"

#include "core/IniStore.h"

#include <cmath>

namespace config {

namespace {

// Reader and writer share these names, so a section written is found again on reading.
const QString kProductParameters = QStringLiteral("Product Parameters");
const QString kOutputFile = QStringLiteral("Output File Configuration");
const QString kRecordMode = QStringLiteral("Record Mode Configuration");

// Read limits in bytes (the store's buffer holds one more).
constexpr int kParameterReadBytes = 199;

int32_t GetInt(const IniStore& store, const QString& section, const QString& tag, int32_t missing)
{
    int32_t value = 0;
    // When the store reports no value, the caller's default is returned whatever the store left in
    // `value`.
    return store.Ini_GetInt(section, tag, &value) < 1 ? missing : value;
}

// The station writes flags as 0 and 1; any other value read counts as set.
int32_t GetFlag(const IniStore& store, const QString& section, const QString& tag)
{
    // Example: a stored 2 or -1 reads back as 1.
    return GetInt(store, section, tag, 0) != 0 ? 1 : 0;
}

// 16-bit fields take the low 16 bits of the integer read (70000 gives 4464).
uint16_t GetLow16(const IniStore& store, const QString& section, const QString& tag, uint16_t missing)
{
    // The conversion is modular: -1 gives 65535. The int16_t fields cast that back to -1.
    return uint16_t(GetInt(store, section, tag, missing));
}

// Set value and tolerance are finite settings: an infinite value counts as missing.
double GetFinite(const IniStore& store, const QString& section, const QString& tag)
{
    double value = 0.0;
    // NaN also fails std::isfinite, so it too falls back to 0.0, the model's default.
    if (store.Ini_GetDouble(section, tag, &value) < 1 || !std::isfinite(value))
        return 0.0;
    return value;
}

QString GetText(const IniStore& store, const QString& section, const QString& tag, int limitBytes,
                const QString& missing)
{
    QString text;
    // The buffer size is one more than the byte limit the caller passes. A missing key gives
    // `missing`, for instance the section name for a sensor without a name.
    return store.Ini_GetStringIntoBuffer(section, tag, &text, limitBytes + 1) < 1 ? missing : text;
}

QString Numbered(const char* prefix, int n, const char* suffix = "")
{
    // Example: ("Save DATA", 3, " to file") gives "Save DATA3 to file".
    return QString::fromLatin1(prefix) + QString::number(n) + QString::fromLatin1(suffix);
}

} // namespace

QString SensorSectionName(int index)
{
    return QStringLiteral("Sensor %1").arg(index + 1);
}

void ReadSensorConfFromIniFile(const IniStore& store, const QString& section, SensorSettings& sensor)
{
    // Falling back to the section name matches the names the ConfigModel constructor gives, so a
    // missing key and a first start agree.
    sensor.sensorName = GetText(store, section, QStringLiteral("Sensorname"), kNameBytes, section);
    sensor.enableSensor = GetFlag(store, section, QStringLiteral("Sensor Enable"));
    sensor.enableFixedSetValue = GetFlag(store, section, QStringLiteral("Enable Fixed Setvalue"));
    sensor.enableFixedTol = GetFlag(store, section, QStringLiteral("Enable Fixed Tolerance"));
    sensor.enableReset = GetFlag(store, section, QStringLiteral("Enable Reset"));
    sensor.sensSetValue = GetFinite(store, section, QStringLiteral("Sensor Setvalue"));
    sensor.sensTol = GetFinite(store, section, QStringLiteral("Sensor Tolerance"));
    // Missing-key values here (protocol 0, port 1, baud code 1, port number "10001") repeat the
    // struct defaults.
    sensor.comProtocol = int16_t(GetLow16(store, section, QStringLiteral("Communication Protocol"), 0));
    sensor.comPort = GetLow16(store, section, QStringLiteral("Communication Port"), 1);
    sensor.baudRate = int16_t(GetLow16(store, section, QStringLiteral("Baudrate"), 1));
    sensor.ipAddress = GetText(store, section, QStringLiteral("IP Address"), kAddressBytes, QString());
    sensor.portNumber =
        GetText(store, section, QStringLiteral("Port Number"), kPortNumberBytes, QStringLiteral("10001"));
}

void WriteSensorConfToIniFile(IniStore& store, const QString& section, const SensorSettings& sensor)
{
    store.Ini_PutString(section, u"Sensorname", sensor.sensorName);
    store.Ini_PutInt(section, u"Sensor Enable", sensor.enableSensor);
    store.Ini_PutInt(section, u"Enable Fixed Setvalue", sensor.enableFixedSetValue);
    store.Ini_PutInt(section, u"Enable Fixed Tolerance", sensor.enableFixedTol);
    store.Ini_PutInt(section, u"Enable Reset", sensor.enableReset);
    store.Ini_PutDouble(section, u"Sensor Setvalue", sensor.sensSetValue);
    store.Ini_PutDouble(section, u"Sensor Tolerance", sensor.sensTol);
    // A negative code is written as its 16-bit unsigned value, for example -1 as 65535, which
    // GetLow16 and the int16_t cast turn back into -1.
    store.Ini_PutInt(section, u"Communication Protocol", uint16_t(sensor.comProtocol));
    store.Ini_PutInt(section, u"Communication Port", sensor.comPort);
    store.Ini_PutInt(section, u"Baudrate", uint16_t(sensor.baudRate));
    store.Ini_PutString(section, u"IP Address", sensor.ipAddress);
    store.Ini_PutString(section, u"Port Number", sensor.portNumber);
}

void ReadProdParaFromIniFile(const IniStore& store, std::array<ProductParameter, kParameters>& parameters)
{
    // Keys are numbered 1 to 10, while the array is indexed 0 to 9.
    for (int n = 1; n <= kParameters; ++n) {
        ProductParameter& p = parameters[n - 1];
        p.enableParameter = GetFlag(store, kProductParameters, Numbered("Enable Parameter ", n));
        // Read as up to 199 bytes, then held in the parameter's 99.
        p.parameter = CutUtf8(
            GetText(store, kProductParameters, Numbered("Parameter ", n), kParameterReadBytes, QString()),
            kNameBytes);
    }
}

void WriteProdParaToIniFile(IniStore& store, const std::array<ProductParameter, kParameters>& parameters)
{
    for (int n = 1; n <= kParameters; ++n) {
        store.Ini_PutInt(kProductParameters, Numbered("Enable Parameter ", n),
                         parameters[n - 1].enableParameter);
        // Written uncut. Reading cuts it again, so a saved name longer than the capacity comes
        // back shortened.
        store.Ini_PutString(kProductParameters, Numbered("Parameter ", n), parameters[n - 1].parameter);
    }
}

void ReadOutputFileConfFromIniFile(const IniStore& store, OutputFileSettings& output)
{
    const QString& s = kOutputFile;
    output.saveData = GetFlag(store, s, QStringLiteral("Save data to file"));
    output.outputDirectory =
        GetText(store, s, QStringLiteral("Output Directory"), kDirectoryBytes, DefaultOutputDirectory());
    output.fileExtension =
        GetText(store, s, QStringLiteral("File Extension"), kExtensionBytes, QStringLiteral("dat"));
    output.filenameManually = GetFlag(store, s, QStringLiteral("Filename Manually"));
    output.filenameAutomatically = GetFlag(store, s, QStringLiteral("Filename Automatically"));
    // Parameter flags use keys 1 to 10 and channel flags keys 1 to 9, each stored at its index
    // minus one.
    for (int n = 1; n <= kParameters; ++n)
        output.enableProductParameter[n - 1] = GetFlag(store, s, Numbered("Enable Product Parameter ", n));
    for (int n = 1; n <= kChannels; ++n)
        output.saveDataChannel[n - 1] = GetFlag(store, s, Numbered("Save DATA", n, " to file"));
}

void WriteOutputFileConfToIniFile(IniStore& store, const OutputFileSettings& output)
{
    const QString& s = kOutputFile;
    store.Ini_PutInt(s, u"Save data to file", output.saveData);
    store.Ini_PutString(s, u"Output Directory", output.outputDirectory);
    store.Ini_PutString(s, u"File Extension", output.fileExtension);
    store.Ini_PutInt(s, u"Filename Manually", output.filenameManually);
    store.Ini_PutInt(s, u"Filename Automatically", output.filenameAutomatically);
    for (int n = 1; n <= kParameters; ++n)
        store.Ini_PutInt(s, Numbered("Enable Product Parameter ", n), output.enableProductParameter[n - 1]);
    for (int n = 1; n <= kChannels; ++n)
        store.Ini_PutInt(s, Numbered("Save DATA", n, " to file"), output.saveDataChannel[n - 1]);
}

void ReadRecModeConfFromIniFile(const IniStore& store, RecordModeSettings& record)
{
    const QString& s = kRecordMode;
    // The mode goes through 16 bits like the other short fields. A stored 65535 becomes -1.
    record.recordMode = int16_t(GetLow16(store, s, QStringLiteral("Select data recording mode"), 0));
    record.recordInterval = GetLow16(store, s, QStringLiteral("Select record time interval"), 1);
    record.recordValues = GetLow16(store, s, QStringLiteral("Select values to be recorded"), 1000);
}

void WriteRecModeConfToIniFile(IniStore& store, const RecordModeSettings& record)
{
    const QString& s = kRecordMode;
    store.Ini_PutInt(s, u"Select data recording mode", uint16_t(record.recordMode));
    store.Ini_PutInt(s, u"Select record time interval", record.recordInterval);
    store.Ini_PutInt(s, u"Select values to be recorded", record.recordValues);
}

void ReadConfiguration(const IniStore& store, ConfigModel& model)
{
    // Sensor sections are read in index order, "Sensor 1" into sensors[0].
    for (int i = 0; i < kSensors; ++i)
        ReadSensorConfFromIniFile(store, SensorSectionName(i), model.sensors[i]);
    ReadProdParaFromIniFile(store, model.parameters);
    ReadOutputFileConfFromIniFile(store, model.output);
    ReadRecModeConfFromIniFile(store, model.record);
}

void WriteConfiguration(const ConfigModel& model, IniStore& store)
{
    for (int i = 0; i < kSensors; ++i)
        WriteSensorConfToIniFile(store, SensorSectionName(i), model.sensors[i]);
    WriteProdParaToIniFile(store, model.parameters);
    WriteOutputFileConfToIniFile(store, model.output);
    WriteRecModeConfToIniFile(store, model.record);
}

void LoadConfigurationFile(const QString& path, ConfigModel& model)
{
    IniStore store;
    store.Ini_ReadFromFile(path); // a file that cannot be read is an empty one
    // Every reader assigns each field, present or not, so no value from before the load survives
    // it.
    ReadConfiguration(store, model);
}

int SaveConfigurationFile(const ConfigModel& model, const QString& path)
{
    IniStore store;
    WriteConfiguration(model, store);
    const int result = store.Ini_WriteToFile(path);
    // Any non-negative result from the store is reported as 0. Only negative codes pass through.
    return result < 0 ? result : 0;
}

} // namespace config
