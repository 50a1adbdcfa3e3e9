// Fault injection over real links: a recorder with eight sensors, seven healthy and one faulty
// (sensor 4), in interval and in triggered recording. The faulty one misbehaves through the simulator's fault
// modes or through a FaultProxy between it and the station (pieces with delays, reset or close in
// the middle of a frame, stall).
//
// For every case: each healthy TCP sensor (1, 2, 3, 5, 6, each behind a plain relay so the frames
// handed to the station can be counted) has every frame written, in order, counted by the
// simulator's frame counter in CH_REF; each healthy serial sensor (7, 8) writes only whole,
// aligned frames with a strictly increasing counter; the faulty sensor ends as the rules make it
// end (dropped or kept, its status line, its no-data indicators, the lines it has); no data line
// is torn; and the recorder neither crashes nor hangs (a watchdog ends a hanging test).
#include "RecorderRig.h"

#include <QFile>
#include <QtTest>

using stationrig::FaultProxy;
using Rig = stationrig::RecorderRig;
using SensorSpec = stationrig::SimulatedSensor;

namespace {

constexpr int kFaulty = 4;
constexpr int kPasses = 3;         // interval recording: count of passes, 1 s each
constexpr int kTriggeredMs = 2000; // triggered recording: time until the relays freeze
constexpr double kHealthyRateHz = 50.0;

// How the faulty sensor must end.
enum class End {
    DroppedAtConnect, // no answer to the identification: "CONNECTION FAILURE", the operator drops it
    DroppedNoReply,   // interval: a reply not complete at the read drops it, indicators shown
    Disconnected,     // the peer went: "Sensor is Disconnected.", dropped
    Kept,             // stays enabled to the end
    SerialSilentEnd,  // serial: never dropped; the last pass found nothing, indicators shown
};

struct FaultCase {
    SensorSpec faulty;
    End end = End::Kept;
    int minLines = 0; // data lines of the faulty sensor
    int maxLines = 1 << 30;
    bool inOrder = false;   // its lines are the simulator's frames 0, 1, 2, ... without a gap
    bool allFrames = false; // and every frame handed to the station was written
};

} // namespace

Q_DECLARE_METATYPE(FaultCase)

namespace {

SensorSpec Tcp(sim::Fault fault = sim::Fault::None, int arg = 0)
{
    SensorSpec s;
    s.fault = fault;
    s.faultArg = arg;
    s.rateHz = kHealthyRateHz;
    return s;
}

SensorSpec Serial(sim::Fault fault = sim::Fault::None, int arg = 0)
{
    SensorSpec s = Tcp(fault, arg);
    s.link = sim::Link::Pty;
    return s;
}

SensorSpec Proxied(FaultProxy::Mode mode, int afterFrames = 0, int stallMs = 0)
{
    SensorSpec s = Tcp();
    s.proxied = true;
    s.plan.mode = mode;
    s.plan.afterFrames = afterFrames;
    s.plan.stallMs = stallMs;
    s.plan.seed = 4711;
    return s;
}

FaultCase Case(SensorSpec faulty, End end, int minLines = 0, int maxLines = 1 << 30)
{
    FaultCase c;
    c.faulty = faulty;
    c.end = end;
    c.minLines = minLines;
    c.maxLines = maxLines;
    return c;
}

FaultCase InOrder(FaultCase c, bool allFrames = false)
{
    c.inOrder = true;
    c.allFrames = allFrames;
    return c;
}

bool PlausibleFrame(const QByteArrayList& fields)
{
    const int chDir = fields.value(3).toInt();
    const int norm = fields.value(4).toInt();
    const int temp = fields.value(6).toInt();
    return chDir > 19000 && chDir < 21000 && norm > 900 && norm < 1100 && temp >= 295 && temp <= 305;
}

QString Numbers(const QList<int>& seq)
{
    QStringList parts;
    for (int v : seq.mid(0, 12))
        parts << QString::number(v);
    return parts.join(u',') + (seq.size() > 12 ? QStringLiteral(",...") : QString());
}

} // namespace

class TestLinkFaults : public QObject {
    Q_OBJECT
private slots:
    void oneFaultySensor_data();
    void oneFaultySensor();

private:
    void AddRows(int mode);
};

void TestLinkFaults::AddRows(int mode)
{
    using M = FaultProxy::Mode;
    using F = sim::Fault;
    const bool interval = mode != 2;
    auto row = [mode](const char* name) -> QTestData& {
        return QTest::newRow(
                   qPrintable(QStringLiteral("%1 %2").arg(mode == 2 ? "triggered" : "interval", name)))
               << mode;
    };
    if (interval) {
        // Identification faults end the same way in both modes: tried once, here.
        row("tcp silent") << Case(Tcp(F::Silent), End::DroppedAtConnect);
        row("tcp refuse") << Case(Tcp(F::Refuse), End::DroppedAtConnect);
        row("tcp short") << Case(Tcp(F::Short), End::DroppedAtConnect);
        row("serial silent") << Case(Serial(F::Silent), End::DroppedAtConnect);
        row("tcp split") << InOrder(Case(Tcp(F::Split, 30), End::Kept, kPasses, kPasses), true);
        row("tcp overlong") << Case(Tcp(F::Overlong), End::Kept, kPasses, kPasses);
        row("tcp garbage") << Case(Tcp(F::Garbage), End::Kept, kPasses, kPasses);
        // The frame that arrives with the hang-up is lost with the sensor.
        row("tcp disconnect:2") << InOrder(Case(Tcp(F::Disconnect, 2), End::Disconnected, 1, 2));
        row("tcp late:1500") << Case(Tcp(F::Late, 1500), End::DroppedNoReply, 0, 0);
        row("serial disconnect:2") << Case(Serial(F::Disconnect, 2), End::SerialSilentEnd, 1, 2);
        row("relay slices") << InOrder(Case(Proxied(M::Slice), End::Kept, kPasses, kPasses), true);
        row("relay resets mid-frame") << InOrder(Case(Proxied(M::Reset, 1), End::Disconnected, 1, 1));
        row("relay closes mid-frame") << InOrder(Case(Proxied(M::Close, 1), End::Disconnected, 1, 1));
        row("relay stalls") << InOrder(Case(Proxied(M::Stall, 1), End::DroppedNoReply, 1, 1));
    } else {
        row("tcp split") << InOrder(Case(Tcp(F::Split, 5), End::Kept, 1));
        row("tcp overlong") << Case(Tcp(F::Overlong), End::Kept, 1);
        row("tcp garbage") << Case(Tcp(F::Garbage), End::Kept, 1);
        row("tcp disconnect:5") << InOrder(Case(Tcp(F::Disconnect, 5), End::Disconnected, 0, 5));
        row("tcp late:800") << InOrder(Case(Tcp(F::Late, 800), End::Kept, 1));
        row("serial garbage") << Case(Serial(F::Garbage), End::Kept, 1);
        row("relay slices") << InOrder(Case(Proxied(M::Slice), End::Kept, 1), true);
        row("relay resets mid-frame") << InOrder(Case(Proxied(M::Reset, 3), End::Disconnected, 0, 3));
        row("relay closes mid-frame") << InOrder(Case(Proxied(M::Close, 3), End::Disconnected, 0, 3));
        row("relay stalls 800 ms") << InOrder(Case(Proxied(M::Stall, 3, 800), End::Kept, 4), true);
    }
}

void TestLinkFaults::oneFaultySensor_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<FaultCase>("fault");
    AddRows(0);
    AddRows(2);
}

void TestLinkFaults::oneFaultySensor()
{
    QFETCH(int, mode);
    QFETCH(FaultCase, fault);
    const bool triggered = mode == 2;
    stationrig::Watchdog dog(90, QString::fromLatin1(QTest::currentDataTag()));

    QList<SensorSpec> sensors;
    for (int n = 1; n <= 8; ++n) {
        if (n == kFaulty)
            sensors << fault.faulty;
        else if (n <= 6)
            sensors << Proxied(FaultProxy::Mode::Pass);
        else
            sensors << Serial();
    }
    Rig rig;
    QVERIFY(rig.Start(sensors, mode, 1, kPasses));
    if (fault.end == End::DroppedAtConnect)
        rig.popups.AnswerConfirm(true); // drop the sensor and go on
    const qint64 ms = rig.Record(kTriggeredMs);
    QVERIFY(rig.Idle());

    // Only the question about the faulty sensor, nothing else.
    const auto& shown = rig.popups.shown();
    if (fault.end == End::DroppedAtConnect) {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, QStringLiteral("confirm"));
        QVERIFY(shown[0].text.contains(QStringLiteral("SENSOR %1").arg(kFaulty)));
    } else {
        QVERIFY2(shown.isEmpty(), qPrintable(rig.popups.messages().join(u'\n')));
    }

    QStringList healthy;
    for (int n = 1; n <= 8; ++n) {
        if (n == kFaulty)
            continue;
        int torn = 0;
        const auto lines = rig.DataLines(n, &torn);
        const QList<int> seq = Rig::Sequence(lines);
        QCOMPARE(torn, 0);
        QVERIFY(rig.channel(n).enabled());
        QCOMPARE(rig.Status(n), QStringLiteral("SIM %1").arg(n));
        QVERIFY(rig.NoDataHidden(n));
        if (n <= 6) {
            // TCP: every frame the station was handed is written, in order, none lost.
            const qint64 expected = triggered ? rig.proxies[size_t(n - 1)]->framesToStation() : kPasses;
            if (!triggered)
                QCOMPARE(rig.simulator.framesSent(n - 1), quint64(kPasses));
            QVERIFY(expected > 0);
            QVERIFY2(seq.size() == expected, qPrintable(QStringLiteral("sensor %1: %2 of %3 frames: %4")
                                                            .arg(n)
                                                            .arg(seq.size())
                                                            .arg(expected)
                                                            .arg(Numbers(seq))));
            for (int i = 0; i < seq.size(); ++i)
                QCOMPARE(seq[i], i);
            healthy << QStringLiteral("S%1 %2/%3").arg(n).arg(expected).arg(seq.size());
        } else {
            // Serial: whole, aligned frames; triggered recording may skip frames queued behind.
            QVERIFY(!seq.isEmpty());
            if (!triggered)
                QVERIFY(seq.size() >= kPasses - 1);
            for (int i = 0; i < lines.size(); ++i) {
                QVERIFY2(PlausibleFrame(lines[i]), lines[i].join('\t').constData());
                if (i > 0)
                    QVERIFY(seq[i] > seq[i - 1]);
            }
            healthy << QStringLiteral("S%1 serial %2 aligned").arg(n).arg(seq.size());
        }
    }

    // The faulty sensor.
    const int n = kFaulty;
    int torn = 0;
    const auto lines = rig.DataLines(n, &torn);
    const QList<int> seq = Rig::Sequence(lines);
    QCOMPARE(torn, 0);
    const int enabled = rig.channel(n).enabled() ? 1 : 0;
    switch (fault.end) {
    case End::DroppedAtConnect:
        QCOMPARE(enabled, 0);
        QCOMPARE(rig.Status(n), QStringLiteral("CONNECTION FAILURE"));
        QVERIFY(rig.NoDataShown(n));
        QVERIFY(!QFile::exists(rig.DataFile(n)));
        break;
    case End::DroppedNoReply:
        QCOMPARE(enabled, 0);
        QCOMPARE(rig.Status(n), QStringLiteral("SIM %1").arg(n));
        QVERIFY(rig.NoDataShown(n));
        break;
    case End::Disconnected:
        QCOMPARE(enabled, 0);
        QCOMPARE(rig.Status(n), QStringLiteral("Sensor is Disconnected."));
        QVERIFY(!rig.channel(n).link()->isOpen());
        break;
    case End::Kept:
        QCOMPARE(enabled, 1);
        QVERIFY(rig.NoDataHidden(n));
        break;
    case End::SerialSilentEnd:
        QCOMPARE(enabled, 1);
        QVERIFY(rig.NoDataShown(n));
        break;
    }
    QVERIFY2(seq.size() >= fault.minLines && seq.size() <= fault.maxLines,
             qPrintable(QStringLiteral("%1 lines: %2").arg(seq.size()).arg(Numbers(seq))));
    if (fault.inOrder)
        for (int i = 0; i < seq.size(); ++i)
            QCOMPARE(seq[i], i);
    if (fault.allFrames) {
        const qint64 handed = fault.faulty.proxied ? rig.proxies[size_t(n - 1)]->framesToStation()
                                                   : qint64(rig.simulator.framesSent(n - 1));
        if (fault.faulty.proxied || !triggered)
            QCOMPARE(qint64(seq.size()), handed);
    }
    if (fault.faulty.link == sim::Link::Pty)
        for (const QByteArrayList& fields : lines)
            QVERIFY(fault.faulty.fault == sim::Fault::Garbage || PlausibleFrame(fields));

    qInfo("FAULT %s: healthy expected/written %s; faulty: %lld lines, enabled %d, status \"%s\"; %lld ms",
          QTest::currentDataTag(), qPrintable(healthy.join(QStringLiteral(", "))), qlonglong(seq.size()),
          enabled, qPrintable(rig.Status(n)), qlonglong(ms));
}

QTEST_MAIN(TestLinkFaults)
#include "tst_linkfaults.moc"
