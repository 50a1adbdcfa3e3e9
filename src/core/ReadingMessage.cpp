/*
 * Builds the MQTT topic names and the compact JSON payloads for readings, the station status and
 * the recording state. ReadingPayload has a fast path: when FormatIsoTime can write the time and
 * the sensor name needs no escaping, ReadingWriter appends each member directly, in the key order
 * QJsonObject sorts into. Otherwise it falls back to serializing ReadingObject through
 * QJsonDocument. RecordingPayload always goes through QJsonDocument, and both paths turn
 * non-finite numbers into null.
 */
#include "core/ReadingMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace core {

namespace {

// Appends the fixed suffix to the UTF-8 prefix with no separator, so `rest` must begin with '/':
// "station/pc1" and "/status" give "station/pc1/status".
QByteArray Topic(const QString& prefix, const char* rest)
{
    return prefix.toUtf8() + rest;
}

// A plain arithmetic member always yields a value. An optional-like member yields nothing when
// empty, and its contents are converted to double otherwise.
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
    // Inside `if constexpr` a failed requires-expression discards the branch, so this compiles
    // against an E without `cp` or `cpk`, and the result then stays empty.
    if constexpr (requires { e.cp; })
        c.cp = AsOptional(e.cp);
    if constexpr (requires { e.cpk; })
        c.cpk = AsOptional(e.cpk);
    return c;
}

// Writes the last `digits` decimal digits of `value` right to left, zero-padded, and moves `p`
// past them: 7 with 2 digits gives "07", and 12345 with 4 digits gives "2345".
void PutFixed(char*& p, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    p += digits;
}

// The formatted text is 29 bytes (10 for the date, 1 for 'T', 12 for the time, 6 for the offset).
// No NUL is written; the caller uses the returned length.
constexpr int kIsoTimeBytes = 32;

// "yyyy-MM-ddTHH:mm:ss.zzz+hh:mm" into `out`; its length, or 0 for an invalid time or a year
// outside 0..9999. Date and time of a local QDateTime are stored as they are; only the offset asks
// the time zone rules (each such call makes glibc look at /etc/localtime again).
int FormatIsoTime(const QDateTime& when, char (&out)[kIsoTimeBytes])
{
    if (!when.isValid())
        return 0;
    const QDate date = when.date();
    const QTime time = when.time();
    const int offset = when.offsetFromUtc();
    // Keeps the year within PutFixed's four non-negative digits. A zero return sends callers to
    // their fallback.
    if (date.year() < 0 || date.year() > 9999)
        return 0;
    char* p = out;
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
    *p++ = offset < 0 ? '-' : '+';
    // `offset` is in seconds. For 7200, minutes is 120 and the text is "+02:00"; for -12600 it is
    // "-03:30". UTC gives "+00:00", never "Z", and % 100 keeps the hours at two digits.
    const int minutes = std::abs(offset) / 60;
    PutFixed(p, minutes / 60 % 100, 2);
    *p++ = ':';
    PutFixed(p, minutes % 60, 2);
    return int(p - out);
}

// Text JSON carries as it is: nothing to escape, no lone surrogate.
bool IsPlain(QStringView text)
{
    // Any surrogate half, paired or not, makes this false, so such names take the QJsonDocument
    // path.
    for (QChar c : text)
        if (c.unicode() < 0x20 || c == u'"' || c == u'\\' || c.isSurrogate())
            return false;
    return true;
}

// The compact JSON text of a reading written directly, member by member in the order QJsonObject
// sorts its keys, with numbers formatted by the same call QJsonDocument uses: the same bytes as
// QJsonDocument(ReadingObject(...)).toJson(Compact), at a tenth of the cost (checked by the tests).
class ReadingWriter {
public:
    // Appends to the caller's buffer. The first key opens the object and later keys are preceded
    // by ','. The caller appends the closing '}'. Text values go in unescaped, so they must
    // already be plain.
    explicit ReadingWriter(QByteArray& out) : m_out(out) {}
    void integer(const char* key, qint64 value)
    {
        this->key(key);
        char digits[24];
        // 24 bytes hold the longest qint64 with its sign (20 characters). `ptr - digits` is the
        // written length.
        m_out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    }
    void number(const char* key, double value)
    {
        this->key(key);
        // Non-finite values become null, as JsonNumber does on the other path.
        // FloatingPointShortest gives the shortest text that reads back to the same double, e.g.
        // "0.1".
        if (std::isfinite(value))
            m_out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
        else
            m_out += "null";
    }
    void boolean(const char* key, bool value)
    {
        this->key(key);
        m_out += value ? "true" : "false";
    }
    void text(const char* key, QByteArrayView utf8)
    {
        this->key(key);
        m_out += '"';
        m_out += utf8;
        m_out += '"';
    }
    void null(const char* key)
    {
        this->key(key);
        m_out += "null";
    }

private:
    void key(const char* name)
    {
        m_out += m_first ? "{\"" : ",\"";
        m_first = false;
        m_out += name;
        m_out += "\":";
    }
    QByteArray& m_out;
    bool m_first = true;
};

} // namespace

// Prefix "station/pc1" and sensor 3 give "station/pc1/sensor/3/reading".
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
    char text[kIsoTimeBytes];
    // The fast formatter is tried first. A valid time it declines (year outside 0..9999) falls
    // back to Qt's ISO text. An invalid time gives an empty string, which callers turn into null.
    const int n = FormatIsoTime(when, text);
    if (n > 0)
        return QString::fromLatin1(text, n);
    return when.isValid() ? when.toString(Qt::ISODateWithMs) : QString();
}

QJsonValue JsonNumber(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

QJsonObject ReadingObject(int sensorNumber, const QString& sensorName, const comm::SensorReading& r,
                          const recording::Evaluation& e, const QDateTime& when,
                          const ProcessCapability& capability)
{
    // Insertion order does not matter here: QJsonObject keeps its keys sorted, which is the order
    // ReadingPayload's fast path has to reproduce.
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
    // "cp" and "cpk" appear only when present; a present but non-finite value is still written as
    // null.
    if (capability.cp)
        o.insert(u"cp", JsonNumber(*capability.cp));
    if (capability.cpk)
        o.insert(u"cpk", JsonNumber(*capability.cpk));
    return o;
}

QByteArray ReadingPayload(int sensorNumber, const QString& sensorName, const comm::SensorReading& reading,
                          const recording::Evaluation& evaluation, const QDateTime& when)
{
    return ReadingPayload(sensorNumber, sensorName, reading, evaluation, when, CapabilityOf(evaluation));
}

QByteArray ReadingPayload(int sensorNumber, const QString& sensorName, const comm::SensorReading& r,
                          const recording::Evaluation& e, const QDateTime& when,
                          const ProcessCapability& capability)
{
    char time[kIsoTimeBytes];
    const int timeBytes = FormatIsoTime(when, time);
    // A zero length means an invalid time or a year out of range. A non-plain name would need
    // escaping that ReadingWriter does not do.
    if (timeBytes == 0 || !IsPlain(sensorName)) // the rare cases: let QJsonDocument escape them
        return QJsonDocument(ReadingObject(sensorNumber, sensorName, r, e, when, capability))
            .toJson(QJsonDocument::Compact);
    QByteArray out;
    // Reserves room up front to cut reallocations while appending.
    out.reserve(512);
    ReadingWriter w(out);
    // Calls must stay in sorted key order, comparing code units: every uppercase key comes before
    // every lowercase one, and "n" before "name". A key added or renamed out of this order makes
    // the bytes differ from the QJsonDocument path.
    w.integer("CH_DIF", r.dataChDif);
    w.integer("CH_DIR", r.dataChDir);
    w.integer("CH_REF", r.dataChRef);
    w.number("GF", r.dataGfDouble);
    w.integer("INT", r.dataInt);
    w.integer("NORM", r.dataNorm);
    w.number("PP", r.dataPPDouble);
    w.integer("TEMP", r.dataTemp);
    w.integer("VECTOR", r.dataVec);
    if (capability.cp)
        w.number("cp", *capability.cp);
    if (capability.cpk)
        w.number("cpk", *capability.cpk);
    w.boolean("inTolerance", e.gfInTolerance);
    w.number("lower", e.lower);
    w.number("mean", e.mean);
    w.integer("n", e.n);
    // IsPlain has already accepted the name, so its UTF-8 needs no escaping.
    w.text("name", sensorName.toUtf8());
    w.number("outOfTolerancePercent", e.outOfTolPercent);
    w.number("sd", e.standardDeviation);
    w.integer("sensor", sensorNumber);
    w.text("time", QByteArrayView(time, timeBytes));
    w.number("upper", e.upper);
    // At least one key has been written, so the object was opened with '{'.
    out += '}';
    return out;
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
    // Reached only for a value outside the enumerators, for instance one cast from an integer. It
    // reports "idle".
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
    // Same fallback for an out-of-range mode: "counted".
    return QStringLiteral("counted");
}

// Keys come out sorted. Recording/Triggered with parameter {1, "", "A7"} gives
// {"mode":"triggered","parameters":[{"number":1,"value":"A7"}],"state":"recording","time":...}.
// Idle gives only "state" and "time". Parameters keep the vector's order.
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
