// The data lines' clock: local time from a cached UTC offset must equal the zone's own answer
// at every instant, across daylight-saving changes and midnight, while the zone's rules are
// consulted only at transitions, when the clock steps back, and once a minute.
#include "core/LocalClock.h"

#include <QTest>

class TestLocalClock : public QObject {
    Q_OBJECT

    struct Manual {
        qint64 utc = 0;
        qint64 mono = 0;
    };

    static core::LocalClock ClockOn(Manual& m, const QByteArray& zone)
    {
        return core::LocalClock({[&m] { return m.utc; }, [&m] { return m.mono; }, QTimeZone(zone)});
    }

    static qint64 Utc(const char* iso)
    {
        QDateTime t = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
        t.setTimeZone(QTimeZone::utc());
        return t.toMSecsSinceEpoch();
    }

private slots:
    void matchesTheZoneAcrossChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("fromUtc");
        QTest::addColumn<qint64>("stepMs");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("firstLocal");
        QTest::addColumn<QString>("lastLocal");
        // Spring: 01:59:59 is followed by 03:00:00.
        QTest::newRow("berlin spring") << QByteArray("Europe/Berlin") << Utc("2026-03-29T00:59:58.000")
                                       << qint64(500) << 8 << "03-29-2026 01:59:58"
                                       << "03-29-2026 03:00:01";
        // Autumn: 02:59:59 summer time is followed by 02:00:00 winter time.
        QTest::newRow("berlin autumn") << QByteArray("Europe/Berlin") << Utc("2026-10-25T00:59:58.000")
                                       << qint64(500) << 8 << "10-25-2026 02:59:58"
                                       << "10-25-2026 02:00:01";
        QTest::newRow("berlin new year") << QByteArray("Europe/Berlin") << Utc("2026-12-31T22:59:59.000")
                                         << qint64(250) << 8 << "12-31-2026 23:59:59"
                                         << "01-01-2027 00:00:00";
        QTest::newRow("new york spring") << QByteArray("America/New_York") << Utc("2026-03-08T06:59:59.000")
                                         << qint64(1000) << 3 << "03-08-2026 01:59:59"
                                         << "03-08-2026 03:00:01";
        QTest::newRow("utc midnight")
            << QByteArray("UTC") << Utc("2026-02-28T23:59:59.900") << qint64(50) << 4 << "02-28-2026 23:59:59"
            << "03-01-2026 00:00:00";
    }

    void matchesTheZoneAcrossChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, fromUtc);
        QFETCH(qint64, stepMs);
        QFETCH(int, steps);
        QFETCH(QString, firstLocal);
        QFETCH(QString, lastLocal);
        const QTimeZone tz(zone);
        QVERIFY2(tz.isValid(), zone.constData());

        Manual m{fromUtc, 5};
        core::LocalClock clock = ClockOn(m, zone);
        QStringList seen;
        for (int i = 0; i < steps; ++i) {
            const QDateTime got = clock.now();
            const QDateTime want = QDateTime::fromMSecsSinceEpoch(m.utc, tz);
            QCOMPARE(got.date(), want.date());
            QCOMPARE(got.time(), want.time());
            QCOMPARE(got.offsetFromUtc(), want.offsetFromUtc());
            QCOMPARE(got.toMSecsSinceEpoch(), m.utc);
            seen << got.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss"));
            m.utc += stepMs;
            m.mono += stepMs;
        }
        QCOMPARE(seen.first(), firstLocal);
        QCOMPARE(seen.last(), lastLocal);
    }

    // A day of readings at 1 kHz looks the rules up at the start, at the one transition, and once
    // a minute; never per reading.
    void looksUpTheRulesRarely()
    {
        Manual m{Utc("2026-10-24T12:00:00.000"), 0};
        core::LocalClock clock = ClockOn(m, "Europe/Berlin");
        const qint64 day = 24 * 3600 * 1000;
        const QTimeZone tz("Europe/Berlin");
        for (qint64 t = 0; t < day; t += 97) { // about 890,000 readings
            const QDateTime got = clock.now();
            if (t % (97 * 10007) == 0)
                QCOMPARE(got.time(), QDateTime::fromMSecsSinceEpoch(m.utc, tz).time());
            m.utc += 97;
            m.mono += 97;
        }
        const int minutes = int(day / core::LocalClock::kRecheckMs);
        QVERIFY2(clock.offsetLookups() <= minutes + 3, qPrintable(QString::number(clock.offsetLookups())));
        QVERIFY(clock.offsetLookups() >= minutes);
    }

    // The wall clock set back across a transition (or by a time service) is followed at once.
    void followsAClockSetBack()
    {
        Manual m{Utc("2026-03-29T01:30:00.000"), 0};
        core::LocalClock clock = ClockOn(m, "Europe/Berlin");
        QCOMPARE(clock.now().offsetFromUtc(), 7200);
        m.utc = Utc("2026-03-29T00:30:00.000");
        m.mono += 10;
        QCOMPARE(clock.now().offsetFromUtc(), 3600);
        QCOMPARE(clock.now().time(), QTime(1, 30));
    }
};

QTEST_GUILESS_MAIN(TestLocalClock)
#include "tst_localclock.moc"
