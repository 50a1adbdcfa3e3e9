// Every setting of the station: eight sensors, ten product parameters, output files, record mode.
// Default member values are the values taken for keys missing from a configuration file; the
// first start uses them too.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace config {

inline constexpr int kSensors = 8;
inline constexpr int kParameters = 10;
inline constexpr int kChannels = 9;

// Capacities, in UTF-8 bytes.
inline constexpr int kNameBytes = 99;
inline constexpr int kAddressBytes = 255;
inline constexpr int kPortNumberBytes = 31;
inline constexpr int kDirectoryBytes = 255;
inline constexpr int kExtensionBytes = 3;
inline constexpr int kPathBytes = 259;

// The output directory of a first start or of a file without one: the user's home on Linux
// (a drive letter means nothing there), "D:" on Windows.
QString DefaultOutputDirectory();

struct SensorSettings {
    QString sensorName; // the section name "Sensor n" when missing
    int32_t enableSensor = 0;
    int32_t enableFixedSetValue = 0;
    int32_t enableFixedTol = 0;
    int32_t enableReset = 0;
    double sensSetValue = 0.0;
    double sensTol = 0.0;
    int16_t comProtocol = 0; // 0 RS232; any other value TCP/IP
    uint16_t comPort = 1;
    int16_t baudRate = 1; // code 0..4, anything else opens at 19200
    QString ipAddress;
    QString portNumber = QStringLiteral("10001");
};

struct ProductParameter {
    int32_t enableParameter = 0;
    QString parameter; // 1-5: the value; 6-10: the question put at every start
};

struct OutputFileSettings {
    int32_t saveData = 0;
    QString outputDirectory = DefaultOutputDirectory();
    QString fileExtension = QStringLiteral("dat");
    int32_t filenameManually = 0;
    int32_t filenameAutomatically = 0;
    std::array<int32_t, kParameters> enableProductParameter{}; // [0] is parameter 1
    std::array<int32_t, kChannels> saveDataChannel{};          // [0] is DATA1 (CH_REF)
};

struct RecordModeSettings {
    int16_t recordMode = 0; // 0 count, 1 endless, 2 triggered
    uint16_t recordInterval = 1;
    uint16_t recordValues = 1000;
};

struct ConfigModel {
    ConfigModel();
    std::array<SensorSettings, kSensors> sensors; // [0] is sensor 1
    std::array<ProductParameter, kParameters> parameters;
    OutputFileSettings output;
    RecordModeSettings record;
};

// Decimal value of a port number text: leading whitespace and one sign are skipped, then the
// digits up to the first other character are taken; no digits give 0. Saturates on overflow
// and reports it through `overflow`.
long PortNumberValue(const QString& text, bool* overflow = nullptr);

// `text` cut to at most `maxBytes` UTF-8 bytes, never inside a character.
QString CutUtf8(const QString& text, int maxBytes);

// Text of a file written by us (UTF-8) or by an older station (Latin-1, when not valid UTF-8).
QString DecodeText(const QByteArray& bytes);

} // namespace config
