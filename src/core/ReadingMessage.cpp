#include "core/ReadingMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <type_traits>

namespace core {

namespace {

QByteArray Topic(const QString& prefix, const char* rest)
{
    return prefix.toUtf8() + rest;
}

template <class T> std::optional<double> AsOptional(const T& value)
{
    if constexpr (std::is_arithmetic_v<T>)
        return double(value);
    else
        return value ? std::optional<double>(double(*value)) : std::nullopt;
}

// Members that do not exist yet are looked for in a template, where their absence is no error.
template <class E> ProcessCapability CapabilityFrom(const E& e)
{
    ProcessCapability c;
    if constexpr (requires { e.cp; })
        c.cp = AsOptional(e.cp);
    if constexpr (requires { e.cpk; })
        c.cpk = AsOptional(e.cpk);
    return c;
}

void PutFixed(char*& p, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    p += digits;
}

} // namespace

QByteArray ReadingTopic(const QString& prefix, int sensorNumber)
{
    return prefix.toUtf8() + "/sensor/" + QByteArray::number(sensorNumber) + "/reading";
}

QByteArray StatusTopic(const QString& prefix)
{
    return Topic(prefix, "/status");
}

QByteArray RecordingTopic(const QString& prefix)
{
    return Topic(prefix, "/recording");
}

ProcessCapability CapabilityOf(const recording::Evaluation& evaluation)
{
    return CapabilityFrom(evaluation);
}

QString IsoTimeWithOffset(const QDateTime& when)
{
    if (!when.isValid())
        return {};
    const QDate date = when.date();
    const QTime time = when.time();
    if (date.year() < 0 || date.year() > 9999)
        return when.toString(Qt::ISODateWithMs);
    char text[32];
    char* p = text;
    PutFixed(p, date.year(), 4);
    *p++ = '-';
    PutFixed(p, date.month(), 2);
    *p++ = '-';
    PutFixed(p, date.day(), 2);
    *p++ = 'T';
    PutFixed(p, time.hour(), 2);
    *p++ = ':';
    PutFixed(p, time.minute(), 2);
    *p++ = ':';
    PutFixed(p, time.second(), 2);
    *p++ = '.';
    PutFixed(p, time.msec(), 3);
    const int offset = when.offsetFromUtc();
    *p++ = offset < 0 ? '-' : '+';
    const int minutes = std::abs(offset) / 60;
    PutFixed(p, minutes / 60 % 100, 2);
    *p++ = ':';
    PutFixed(p, minutes % 60, 2);
    return QString::fromLatin1(text, p - text);
}

QJsonValue JsonNumber(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

QJsonObject ReadingObject(int sensorNumber, const QString& sensorName, const comm::SensorReading& r,
                          const recording::Evaluation& e, const QDateTime& when,
                          const ProcessCapability& capability)
{
    QJsonObject o;
    const QString time = IsoTimeWithOffset(when);
    o.insert(u"time", time.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(time));
    o.insert(u"sensor", sensorNumber);
    o.insert(u"name", sensorName);
    o.insert(u"CH_REF", r.dataChRef);
    o.insert(u"CH_DIR", r.dataChDir);
    o.insert(u"CH_DIF", r.dataChDif);
    o.insert(u"NORM", r.dataNorm);
    o.insert(u"INT", r.dataInt);
    o.insert(u"GF", JsonNumber(r.dataGfDouble));
    o.insert(u"PP", JsonNumber(r.dataPPDouble));
    o.insert(u"VECTOR", r.dataVec);
    o.insert(u"TEMP", r.dataTemp);
    o.insert(u"inTolerance", e.gfInTolerance);
    o.insert(u"upper", JsonNumber(e.upper));
    o.insert(u"lower", JsonNumber(e.lower));
    o.insert(u"n", e.n);
    o.insert(u"mean", JsonNumber(e.mean));
    o.insert(u"sd", JsonNumber(e.standardDeviation));
    o.insert(u"outOfTolerancePercent", JsonNumber(e.outOfTolPercent));
    if (capability.cp)
        o.insert(u"cp", JsonNumber(*capability.cp));
    if (capability.cpk)
        o.insert(u"cpk", JsonNumber(*capability.cpk));
    return o;
}

QByteArray ReadingPayload(int sensorNumber, const QString& sensorName, const comm::SensorReading& reading,
                          const recording::Evaluation& evaluation, const QDateTime& when)
{
    const QJsonObject o =
        ReadingObject(sensorNumber, sensorName, reading, evaluation, when, CapabilityOf(evaluation));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray StatusPayload(bool online)
{
    return online ? kStatusOnline : kStatusOffline;
}

QString StateName(RecordingStatus::State state)
{
    switch (state) {
    case RecordingStatus::State::Idle:
        return QStringLiteral("idle");
    case RecordingStatus::State::Connecting:
        return QStringLiteral("connecting");
    case RecordingStatus::State::Recording:
        return QStringLiteral("recording");
    case RecordingStatus::State::Paused:
        return QStringLiteral("paused");
    }
    return QStringLiteral("idle");
}

QString ModeName(RecordingStatus::Mode mode)
{
    switch (mode) {
    case RecordingStatus::Mode::Counted:
        return QStringLiteral("counted");
    case RecordingStatus::Mode::Endless:
        return QStringLiteral("endless");
    case RecordingStatus::Mode::Triggered:
        return QStringLiteral("triggered");
    }
    return QStringLiteral("counted");
}

QByteArray RecordingPayload(const RecordingStatus& status, const QDateTime& when)
{
    QJsonObject o;
    const QString time = IsoTimeWithOffset(when);
    o.insert(u"time", time.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(time));
    o.insert(u"state", StateName(status.state));
    if (status.state != RecordingStatus::State::Idle) {
        o.insert(u"mode", ModeName(status.mode));
        QJsonArray parameters;
        for (const RecordingStatus::Parameter& p : status.parameters) {
            QJsonObject entry;
            entry.insert(u"number", p.number);
            if (!p.name.isEmpty())
                entry.insert(u"name", p.name);
            entry.insert(u"value", p.value);
            parameters.append(entry);
        }
        o.insert(u"parameters", parameters);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace core
