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
//
// The links' health counters follow the same runs: the faulty link counts what its fault must
// move and nothing else, every healthy link counts no miss, loss or error, and on every link each
// byte received was taken as a frame, discarded, or still waits.
#include "RecorderRig.h"

#include "io/SensorLink.h"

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

// A counter of the faulty link after the run: zero, above zero, or either where timing decides.
enum class N { Zero, Some, Either };

// What the faulty link must have counted. The defaults are a healthy link's; a row names only what
// its fault moves.
//   frames:    whole frames taken (the identification answer, then the readings);
//   discarded: bytes dropped unread: input flushed before an order, an answer that is not one,
//              whole frames queued behind the one taken (triggered serial), what waits when the
//              link is closed or lost;
//   timeouts:  an identification answer or an interval reply not complete in time;
//   losses:    the peer closed or reset the connection, the device went away (never our close);
//   error:     the last failure in words: a connect that failed or a loss.
struct Health {
    N frames = N::Some;
    N discarded = N::Zero;
    N timeouts = N::Zero;
    N losses = N::Zero;
    bool error = false;
};

} // namespace

Q_DECLARE_METATYPE(FaultCase)
Q_DECLARE_METATYPE(Health)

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

bool Counted(N expected, quint64 value)
{
    return expected == N::Either || (expected == N::Some) == (value > 0);
}

QString CountersText(const io::LinkCounters& c)
{
    return QStringLiteral("frames %1, received %2, discarded %3, timeouts %4, losses %5, error \"%6\"")
        .arg(c.framesReceived)
        .arg(c.bytesReceived)
        .arg(c.bytesDiscarded)
        .arg(c.timeouts)
        .arg(c.losses)
        .arg(c.lastError);
}

// Every byte the link received was taken as a frame, discarded, or still waits: none is counted
// twice or slips past the counters.
bool AllBytesCounted(const io::SensorLink& link)
{
    const io::LinkCounters& c = link.counters();
    return c.bytesReceived == quint64(io::SensorLink::kFrameBytes) * c.framesReceived + c.bytesDiscarded +
                                  quint64(link.bytesAvailable());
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
        row("tcp silent") << Case(Tcp(F::Silent), End::DroppedAtConnect)
                          << Health{.frames = N::Zero, .timeouts = N::Some};
        // Never connected: nothing to wait for, only the reason.
        row("tcp refuse") << Case(Tcp(F::Refuse), End::DroppedAtConnect)
                          << Health{.frames = N::Zero, .error = true};
        // The 30 bytes that came are no answer: missed, and dropped.
        row("tcp short") << Case(Tcp(F::Short), End::DroppedAtConnect)
                         << Health{.frames = N::Zero, .discarded = N::Some, .timeouts = N::Some};
        row("serial silent") << Case(Serial(F::Silent), End::DroppedAtConnect)
                             << Health{.frames = N::Zero, .timeouts = N::Some};
        // Pieces are joined into frames: nothing to count but the frames.
        row("tcp split") << InOrder(Case(Tcp(F::Split, 30), End::Kept, kPasses, kPasses), true) << Health{};
        // The extra bytes behind each reply are flushed before the next order.
        row("tcp overlong") << Case(Tcp(F::Overlong), End::Kept, kPasses, kPasses)
                            << Health{.discarded = N::Some};
        // 36 bytes of junk are a frame to the station (frames carry no check): no counter can tell.
        row("tcp garbage") << Case(Tcp(F::Garbage), End::Kept, kPasses, kPasses) << Health{};
        // The frame that arrives with the hang-up is lost with the sensor.
        row("tcp disconnect:2") << InOrder(Case(Tcp(F::Disconnect, 2), End::Disconnected, 1, 2))
                                << Health{.discarded = N::Some, .losses = N::Some, .error = true};
        // The identification comes in time, the first reply does not.
        row("tcp late:1500") << Case(Tcp(F::Late, 1500), End::DroppedNoReply, 0, 0)
                             << Health{.timeouts = N::Some};
        // The reply that came with the hang-up goes with the port; the passes after it miss theirs.
        row("serial disconnect:2") << Case(Serial(F::Disconnect, 2), End::SerialSilentEnd, 1, 2)
                                   << Health{.discarded = N::Some,
                                             .timeouts = N::Some,
                                             .losses = N::Some,
                                             .error = true};
        row("relay slices") << InOrder(Case(Proxied(M::Slice), End::Kept, kPasses, kPasses), true)
                            << Health{};
        // The 17 bytes of the frame cut off go with the connection.
        row("relay resets mid-frame") << InOrder(Case(Proxied(M::Reset, 1), End::Disconnected, 1, 1))
                                      << Health{.discarded = N::Some, .losses = N::Some, .error = true};
        row("relay closes mid-frame") << InOrder(Case(Proxied(M::Close, 1), End::Disconnected, 1, 1))
                                      << Health{.discarded = N::Some, .losses = N::Some, .error = true};
        row("relay stalls") << InOrder(Case(Proxied(M::Stall, 1), End::DroppedNoReply, 1, 1))
                            << Health{.timeouts = N::Some};
    } else {
        // A sensor streaming straight to the station (no relay to freeze) has bytes in passage when
        // Stop closes its link: they count as discarded, or not, as timing has it.
        row("tcp split") << InOrder(Case(Tcp(F::Split, 5), End::Kept, 1)) << Health{.discarded = N::Either};
        row("tcp overlong") << Case(Tcp(F::Overlong), End::Kept, 1) << Health{.discarded = N::Either};
        row("tcp garbage") << Case(Tcp(F::Garbage), End::Kept, 1) << Health{.discarded = N::Either};
        // Frames not yet taken when the hang-up is heard go with the connection.
        row("tcp disconnect:5") << InOrder(Case(Tcp(F::Disconnect, 5), End::Disconnected, 0, 5))
                                << Health{.discarded = N::Either, .losses = N::Some, .error = true};
        row("tcp late:800") << InOrder(Case(Tcp(F::Late, 800), End::Kept, 1))
                            << Health{.discarded = N::Either};
        // Like every serial sensor here: whole frames queued behind the one taken are dropped.
        row("serial garbage") << Case(Serial(F::Garbage), End::Kept, 1) << Health{.discarded = N::Either};
        row("relay slices") << InOrder(Case(Proxied(M::Slice), End::Kept, 1), true) << Health{};
        row("relay resets mid-frame") << InOrder(Case(Proxied(M::Reset, 3), End::Disconnected, 0, 3))
                                      << Health{.discarded = N::Some, .losses = N::Some, .error = true};
        row("relay closes mid-frame") << InOrder(Case(Proxied(M::Close, 3), End::Disconnected, 0, 3))
                                      << Health{.discarded = N::Some, .losses = N::Some, .error = true};
        // A pause is no miss in triggered recording: nothing is owed.
        row("relay stalls 800 ms") << InOrder(Case(Proxied(M::Stall, 3, 800), End::Kept, 4), true)
                                   << Health{};
    }
}

void TestLinkFaults::oneFaultySensor_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<FaultCase>("fault");
    QTest::addColumn<Health>("health");
    AddRows(0);
    AddRows(2);
}

void TestLinkFaults::oneFaultySensor()
{
    QFETCH(int, mode);
    QFETCH(FaultCase, fault);
    QFETCH(Health, health);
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
        // A healthy link misses nothing and loses nothing; every frame taken after the
        // identification answer is a data line.
        const io::SensorLink& link = *rig.channel(n).link();
        const io::LinkCounters& c = link.counters();
        QVERIFY2(c.timeouts == 0 && c.losses == 0 && c.lastError.isEmpty() &&
                     c.framesReceived == quint64(lines.size()) + 1,
                 qPrintable(QStringLiteral("sensor %1: %2").arg(n).arg(CountersText(c))));
        QVERIFY2(AllBytesCounted(link),
                 qPrintable(QStringLiteral("sensor %1: %2").arg(n).arg(CountersText(c))));
        if (link.transport() == core::Transport::Serial && triggered)
            QVERIFY2(c.bytesDiscarded % 36 == 0, qPrintable(CountersText(c))); // whole frames skipped
        else
            QCOMPARE(c.bytesDiscarded, 0u);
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

    // The faulty link's counters: what its fault moves, and nothing else.
    const io::SensorLink& link = *rig.channel(n).link();
    const io::LinkCounters& c = link.counters();
    const QByteArray counted = CountersText(c).toUtf8();
    QVERIFY2(Counted(health.frames, c.framesReceived), counted.constData());
    QVERIFY2(Counted(health.discarded, c.bytesDiscarded), counted.constData());
    QVERIFY2(Counted(health.timeouts, c.timeouts), counted.constData());
    QVERIFY2(Counted(health.losses, c.losses), counted.constData());
    QVERIFY2(health.error != c.lastError.isEmpty(), counted.constData());
    // The frames taken are the identification answer, if there was one, and the data lines.
    QCOMPARE(c.framesReceived, quint64(seq.size()) + (fault.end == End::DroppedAtConnect ? 0 : 1));
    QVERIFY2(AllBytesCounted(link), counted.constData());
    if (link.transport() == core::Transport::Serial && triggered)
        QVERIFY2(c.bytesDiscarded % 36 == 0, counted.constData());

    qInfo("FAULT %s: healthy expected/written %s; faulty: %lld lines, enabled %d, status \"%s\", %s; %lld ms",
          QTest::currentDataTag(), qPrintable(healthy.join(QStringLiteral(", "))), qlonglong(seq.size()),
          enabled, qPrintable(rig.Status(n)), counted.constData(), qlonglong(ms));
}

QTEST_MAIN(TestLinkFaults)
#include "tst_linkfaults.moc"
