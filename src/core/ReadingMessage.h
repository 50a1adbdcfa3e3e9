// The payloads the station publishes to an MQTT broker, as pure functions of the values: one JSON
// object per reading, the station's status and the state of the recording. JSON is compact UTF-8;
// a number that is not finite becomes null, so every payload stays valid JSON.
//
// Topics (under the configured prefix):
//   <prefix>/sensor/<n>/reading   one reading of sensor n (1 to 8)
//   <prefix>/status               "online" (retained), "offline" as the last will
//   <prefix>/recording            the recording's state (retained)
#pragma once

#include "core/Evaluation.h"
#include "core/Frame.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace core {

QByteArray ReadingTopic(const QString& prefix, int sensorNumber);
QByteArray StatusTopic(const QString& prefix);
QByteArray RecordingTopic(const QString& prefix);

// Plain text, as availability topics usually carry it.
inline constexpr const char* kStatusOnline = "online";
inline constexpr const char* kStatusOffline = "offline";

// Process capability of the window, where the evaluation has it.
struct ProcessCapability {
    std::optional<double> cp;
    std::optional<double> cpk;
};

// The capability an evaluation carries: none today; picked up from members `cp` and `cpk` (plain or
// optional doubles) as soon as recording::Evaluation has them.
ProcessCapability CapabilityOf(const recording::Evaluation& evaluation);

// "2024-05-02T14:03:07.125+02:00": local time with milliseconds and the UTC offset.
QString IsoTimeWithOffset(const QDateTime& when);

// A number as JSON takes it: null unless finite.
QJsonValue JsonNumber(double value);

// One reading:
// {"time":"...","sensor":3,"name":"Line 3 left","CH_REF":..,"CH_DIR":..,"CH_DIF":..,"NORM":..,
//  "INT":..,"GF":..,"PP":..,"VECTOR":..,"TEMP":..,"inTolerance":true,"upper":..,"lower":..,
//  "n":..,"mean":..,"sd":..,"outOfTolerancePercent":..[,"cp":..,"cpk":..]}
QJsonObject ReadingObject(int sensorNumber, const QString& sensorName, const comm::SensorReading& reading,
                          const recording::Evaluation& evaluation, const QDateTime& when,
                          const ProcessCapability& capability);
// The compact JSON text of ReadingObject(), with the capability the evaluation carries. Written
// directly for speed: the same bytes as QJsonDocument(ReadingObject(...)).toJson(Compact).
QByteArray ReadingPayload(int sensorNumber, const QString& sensorName, const comm::SensorReading& reading,
                          const recording::Evaluation& evaluation, const QDateTime& when);
QByteArray ReadingPayload(int sensorNumber, const QString& sensorName, const comm::SensorReading& reading,
                          const recording::Evaluation& evaluation, const QDateTime& when,
                          const ProcessCapability& capability);

QByteArray StatusPayload(bool online);

// The recording as a subscriber sees it.
struct RecordingStatus {
    enum class State { Idle, Connecting, Recording, Paused };
    enum class Mode { Counted, Endless, Triggered }; // record modes 0, 1 and 2
    struct Parameter {
        int number = 0; // 1 to 10
        QString name;   // the question of parameters 6 to 10; empty for 1 to 5
        QString value;
    };
    State state = State::Idle;
    Mode mode = Mode::Counted;
    std::vector<Parameter> parameters; // the enabled ones of the running recording
};

QString StateName(RecordingStatus::State state);
QString ModeName(RecordingStatus::Mode mode);

// {"time":"...","state":"recording","mode":"triggered","parameters":[{"number":1,"value":"A7"},
//  {"number":6,"name":"Batch","value":"17"}]}; mode and parameters only while not idle.
QByteArray RecordingPayload(const RecordingStatus& status, const QDateTime& when);

} // namespace core
