// The payloads published to the broker: exact JSON text of a reading and of the recording state,
// the time stamp form, valid JSON for numbers that are not finite, and the topics.
#include "core/ReadingMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Fixed reading whose values come back verbatim in readingPayloadText's expected text; GF and PP
// are the only doubles, the rest are whole numbers up to 65535.
comm::SensorReading Reading()
{
    comm::SensorReading r;
    r.dataChRef = 1201;
    r.dataChDir = 1187;
    r.dataChDif = 14;
    r.dataNorm = 1000;
    r.dataInt = 65535;
    r.dataVec = 512;
    r.dataTemp = 231;
    r.dataGfDouble = 101.5;
    r.dataPPDouble = 3.25;
    return r;
}

// Fixed evaluation; upper 105.0 and lower 95.0 are whole doubles, so the expected JSON shows them
// as 105 and 95 without a fraction.
recording::Evaluation Evaluation()
{
    recording::Evaluation e;
    e.n = 12;
    e.gf = 101.5;
    e.upper = 105.0;
    e.lower = 95.0;
    e.mean = 100.125;
    e.standardDeviation = 0.5;
    e.outOfTolPercent = 8.25;
    e.gfInTolerance = true;
    return e;
}

// The wall-clock time stays 14:03:07.045 for every offset, so only the suffix of the time stamp
// changes, e.g. 7200 s gives +02:00.
QDateTime When(int offsetSeconds)
{
    return QDateTime(QDate(2024, 5, 2), QTime(14, 3, 7, 45), Qt::OffsetFromUTC, offsetSeconds);
}

// On a parse error this only warns and returns an empty object, so a bad payload shows up as
// missing keys in the caller's checks.
QJsonObject Parsed(const QByteArray& payload)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qWarning("not a JSON object: %s (%s)", payload.constData(), qPrintable(error.errorString()));
    return doc.object();
}

} // namespace

// Each slot is a QtTest case; a slot ending in _data feeds its rows to the slot of the same name
// through QFETCH.
class TestReadingMessage : public QObject {
    Q_OBJECT

private slots:
    void topics()
    {
        // The non-ASCII prefix checks that topics come out as UTF-8 bytes, not Latin-1.
        const QString prefix = QStringLiteral("plant/h\u00e4lle2");
        QCOMPARE(core::ReadingTopic(prefix, 3), QByteArray("plant/h\xc3\xa4lle2/sensor/3/reading"));
        QCOMPARE(core::StatusTopic(prefix), QByteArray("plant/h\xc3\xa4lle2/status"));
        QCOMPARE(core::RecordingTopic(prefix), QByteArray("plant/h\xc3\xa4lle2/recording"));
    }

    void timeStamp_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("east") << When(7200) << QStringLiteral("2024-05-02T14:03:07.045+02:00");
        QTest::newRow("utc") << When(0) << QStringLiteral("2024-05-02T14:03:07.045+00:00");
        // -(3 * 3600 + 1800) = -12600 s, a negative offset with half an hour, printed as -03:30.
        QTest::newRow("west, half hour")
            << When(-(3 * 3600 + 1800)) << QStringLiteral("2024-05-02T14:03:07.045-03:30");
        // An invalid QDateTime must yield an empty string rather than a partial stamp.
        QTest::newRow("invalid") << QDateTime() << QString();
    }

    void timeStamp()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QCOMPARE(core::IsoTimeWithOffset(when), text);
    }

    // Local time carries the offset of that moment.
    void localTimeHasItsOffset()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QString text = core::IsoTimeWithOffset(now);
        // 10 date characters, the T, 12 for hh:mm:ss.zzz and 6 for the offset make 29.
        QCOMPARE(text.size(), 29);
        // QDateTime equality compares instants, so the round trip holds only if the printed offset
        // is the true one for that moment.
        QCOMPARE(QDateTime::fromString(text, Qt::ISODateWithMs), now);
    }

    void readingPayloadText()
    {
        // The name holds quotes so the expected text shows JSON escaping inside the payload.
        const QByteArray payload =
            core::ReadingPayload(3, QStringLiteral("Left \"A\""), Reading(), Evaluation(), When(3600));
        // Keys appear in byte order, upper-case ones before lower-case ones, and whole doubles
        // lose their fraction (95, 105).
        QCOMPARE(payload,
                 QByteArray("{\"CH_DIF\":14,\"CH_DIR\":1187,\"CH_REF\":1201,\"GF\":101.5,\"INT\":65535,"
                            "\"NORM\":1000,\"PP\":3.25,\"TEMP\":231,\"VECTOR\":512,"
                            "\"inTolerance\":true,\"lower\":95,\"mean\":100.125,\"n\":12,"
                            "\"name\":\"Left \\\"A\\\"\",\"outOfTolerancePercent\":8.25,"
                            "\"sd\":0.5,\"sensor\":3,\"time\":\"2024-05-02T14:03:07.045+01:00\","
                            "\"upper\":105}"));
    }

    void readingValues()
    {
        recording::Evaluation e = Evaluation();
        e.gfInTolerance = false;
        const QJsonObject o = Parsed(core::ReadingPayload(8, QStringLiteral("S8"), Reading(), e, When(0)));
        QCOMPARE(o.value(u"sensor").toInt(), 8);
        QCOMPARE(o.value(u"name").toString(), QStringLiteral("S8"));
        QCOMPARE(o.value(u"GF").toDouble(), 101.5);
        QCOMPARE(o.value(u"INT").toInt(), 65535);
        // The default of true makes a missing key fail the check as well as a wrong value.
        QCOMPARE(o.value(u"inTolerance").toBool(true), false);
        // Without a capability argument neither cp nor cpk is written.
        QVERIFY(!o.contains(u"cp") && !o.contains(u"cpk"));
    }

    // GF of a reading has six decimals in the data file; the payload keeps the full double.
    void gfKeepsItsDigits()
    {
        comm::SensorReading r = Reading();
        // 6553.5 is the top of a 16-bit count in tenths; 0.1 has no exact binary form, so both
        // test that the double survives the text round trip unchanged.
        r.dataGfDouble = 6553.5;
        r.dataPPDouble = 0.1;
        const QJsonObject o = Parsed(core::ReadingPayload(1, QString(), r, Evaluation(), When(0)));
        QCOMPARE(o.value(u"GF").toDouble(), 6553.5);
        QCOMPARE(o.value(u"PP").toDouble(), 0.1);
    }

    void notFiniteIsNull_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    }

    void notFiniteIsNull()
    {
        QFETCH(double, value);
        comm::SensorReading r = Reading();
        // GF and three evaluation fields get the same non-finite value; PP is left at 3.25 to show
        // that only the affected keys turn null.
        r.dataGfDouble = value;
        recording::Evaluation e = Evaluation();
        e.mean = value;
        e.standardDeviation = value;
        e.outOfTolPercent = value;
        const QByteArray payload = core::ReadingPayload(1, QStringLiteral("x"), r, e, When(0));
        const QJsonObject o = Parsed(payload);
        // An empty object means the payload did not parse at all; the payload text is printed as
        // the failure message.
        QVERIFY2(!o.isEmpty(), payload.constData());
        for (const char* key : {"GF", "mean", "sd", "outOfTolerancePercent"})
            QVERIFY2(o.value(QLatin1String(key)).isNull(), key);
        QCOMPARE(o.value(u"PP").toDouble(), 3.25);
    }

    void capability()
    {
        core::ProcessCapability c;
        c.cp = 1.67;
        // A NaN cpk must still be present as a null key, unlike an unset one.
        c.cpk = std::numeric_limits<double>::quiet_NaN();
        const QJsonObject o = core::ReadingObject(1, QString(), Reading(), Evaluation(), When(0), c);
        QCOMPARE(o.value(u"cp").toDouble(), 1.67);
        QVERIFY(o.contains(u"cpk") && o.value(u"cpk").isNull());
        // A default-constructed capability leaves both keys out.
        const QJsonObject none = core::ReadingObject(1, QString(), Reading(), Evaluation(), When(0), {});
        QVERIFY(!none.contains(u"cp") && !none.contains(u"cpk"));
    }

    // The payload is written directly for speed; it must be the very bytes QJsonDocument makes of
    // ReadingObject(), whatever the values: random readings, the edges of double, odd names.
    void sameBytesAsQJsonDocument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("when");
        QTest::newRow("plain") << QStringLiteral("Sensor 1") << When(3600);
        QTest::newRow("empty name") << QString() << When(0);
        QTest::newRow("unicode") << QStringLiteral("W\u00e4rme \u20ac \U0001F600") << When(-1800);
        QTest::newRow("quote and backslash") << QStringLiteral("a\"b\\c") << When(0);
        QTest::newRow("control characters") << QStringLiteral("tab\there\x01\n") << When(0);
        // An unpaired high surrogate followed by a letter tests how invalid UTF-16 is encoded.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u'x' << When(0);
        // A five-digit year goes beyond the usual four-digit ISO form.
        QTest::newRow("year 12345") << QStringLiteral("x")
                                    << QDateTime(QDate(12345, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("invalid time") << QStringLiteral("x") << QDateTime();
        QTest::newRow("local time") << QStringLiteral("x") << QDateTime::currentDateTime();
    }

    void sameBytesAsQJsonDocument()
    {
        QFETCH(QString, name);
        QFETCH(QDateTime, when);
        // Signed zeros, 2^53 + 1 (not representable, it rounds to 2^53), -2^63, the extremes and
        // the smallest subnormal, and the three non-finite values.
        const double edges[] = {0.0,
                                -0.0,
                                1.0,
                                -1.5,
                                0.1,
                                1.0 / 3.0,
                                1e-5,
                                1e-4,
                                123456789012345678.0,
                                1e16,
                                1e17,
                                1e21,
                                9007199254740993.0,
                                -9.2233720368547758e18,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
        // Fixed seed: every run draws the same 3000 cases, so a failure can be repeated.
        QRandomGenerator rng(20);
        // Each of four kinds is picked with equal chance, and every branch returns a double.
        auto anyDouble = [&] {
            switch (rng.bounded(4)) {
            case 0:
                // One value from the edge table.
                return edges[rng.bounded(int(std::size(edges)))];
            case 1:
                // Tenths from 0 to 6553.5, the range of a GF reading.
                return rng.bounded(65536) / 10.0;
            case 2:
                // A mantissa in [-0.5, 0.5) scaled by 2^-1100 to 2^1099, which reaches subnormals,
                // zero and overflow to infinity.
                return std::ldexp(rng.generateDouble() - 0.5, rng.bounded(-1100, 1100));
            default: {
                // Any 64-bit pattern reinterpreted as a double, which also yields NaNs with
                // arbitrary payloads and signs.
                const quint64 bits = rng.generate64();
                double d;
                std::memcpy(&d, &bits, sizeof d);
                return d;
            }
            }
        };
        for (int i = 0; i < 3000; ++i) {
            comm::SensorReading r;
            // generate() gives 32 bits; the cast keeps the low 16, like the sensor's 16-bit
            // fields.
            r.dataChRef = uint16_t(rng.generate());
            r.dataChDir = uint16_t(rng.generate());
            r.dataChDif = uint16_t(rng.generate());
            r.dataNorm = uint16_t(rng.generate());
            r.dataInt = uint16_t(rng.generate());
            r.dataVec = uint16_t(rng.generate());
            r.dataTemp = uint16_t(rng.generate());
            r.dataGfDouble = anyDouble();
            r.dataPPDouble = anyDouble();
            recording::Evaluation e;
            // bounded(1001) gives 0 to 1000.
            e.n = int(rng.bounded(1001));
            e.upper = anyDouble();
            e.lower = anyDouble();
            e.mean = anyDouble();
            e.standardDeviation = anyDouble();
            e.outOfTolPercent = anyDouble();
            e.gfInTolerance = rng.bounded(2) == 1;
            // The upper bound is exclusive: sensors 1 to 8.
            const int sensor = int(rng.bounded(1, 9));
            core::ProcessCapability c;
            // Each capability value is set in half the cases, so both the omitted and the present
            // forms are compared.
            if (rng.bounded(2))
                c.cp = anyDouble();
            if (rng.bounded(2))
                c.cpk = anyDouble();
            // Reference bytes: the same data built as a QJsonObject and serialised compactly by
            // Qt.
            const QByteArray expected = QJsonDocument(core::ReadingObject(sensor, name, r, e, when, c))
                                            .toJson(QJsonDocument::Compact);
            const QByteArray actual = core::ReadingPayload(sensor, name, r, e, when, c);
            // QCOMPARE is reached only on a mismatch; there it reports both byte strings and ends
            // the test.
            if (actual != expected)
                QCOMPARE(actual, expected);
            // Equal bytes alone would not show that the payload parses, so it is parsed as well.
            QVERIFY(!QJsonDocument::fromJson(actual).isNull());
        }
    }

    void statusPayloads()
    {
        // Status payloads are plain words, not JSON.
        QCOMPARE(core::StatusPayload(true), QByteArray("online"));
        QCOMPARE(core::StatusPayload(false), QByteArray("offline"));
    }

    void recordingPayload_data()
    {
        using S = core::RecordingStatus;
        // Enums go through int columns and are cast back in recordingPayload.
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("json");
        // Idle writes only state and time: mode and parameters are left out even though a mode is
        // given.
        QTest::newRow("idle") << int(S::State::Idle) << int(S::Mode::Triggered)
                              << QByteArray(
                                     "{\"state\":\"idle\",\"time\":\"2024-05-02T14:03:07.045+00:00\"}");
        QTest::newRow("connecting counted")
            << int(S::State::Connecting) << int(S::Mode::Counted)
            << QByteArray("{\"mode\":\"counted\",\"parameters\":[{\"number\":1,\"value\":\"A7\"},"
                          "{\"name\":\"Batch\",\"number\":6,\"value\":\"17\"}],\"state\":\"connecting\","
                          "\"time\":\"2024-05-02T14:03:07.045+00:00\"}");
        QTest::newRow("recording endless")
            << int(S::State::Recording) << int(S::Mode::Endless)
            << QByteArray("{\"mode\":\"endless\",\"parameters\":[{\"number\":1,\"value\":\"A7\"},"
                          "{\"name\":\"Batch\",\"number\":6,\"value\":\"17\"}],\"state\":\"recording\","
                          "\"time\":\"2024-05-02T14:03:07.045+00:00\"}");
        QTest::newRow("paused triggered")
            << int(S::State::Paused) << int(S::Mode::Triggered)
            << QByteArray("{\"mode\":\"triggered\",\"parameters\":[{\"number\":1,\"value\":\"A7\"},"
                          "{\"name\":\"Batch\",\"number\":6,\"value\":\"17\"}],\"state\":\"paused\","
                          "\"time\":\"2024-05-02T14:03:07.045+00:00\"}");
    }

    void recordingPayload()
    {
        QFETCH(int, state);
        QFETCH(int, mode);
        QFETCH(QByteArray, json);
        core::RecordingStatus s;
        s.state = core::RecordingStatus::State(state);
        s.mode = core::RecordingStatus::Mode(mode);
        // Parameter 1 has no name, parameter 6 is named, so both forms appear in every non-idle
        // row.
        s.parameters = {{1, QString(), QStringLiteral("A7")},
                        {6, QStringLiteral("Batch"), QStringLiteral("17")}};
        QCOMPARE(core::RecordingPayload(s, When(0)), json);
    }
};

// No GUI is needed, so the test runs under a core application.
QTEST_GUILESS_MAIN(TestReadingMessage)
#include "tst_readingmessage.moc"
