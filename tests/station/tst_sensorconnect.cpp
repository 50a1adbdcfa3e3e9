// Connecting to every enabled sensor at the start of a recording, with simulated sensors: the
// recorder's start phase up to the recording (data saving off, so nothing else is asked).
#include "SimFixture.h"

#include "core/ConfigModel.h"
#include "core/Popups.h"
#include "station/Recorder.h"
#include "station/SensorChannel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using station::Recorder;
using station::RecorderState;

namespace {

// Builds the exact confirm text asked for a sensor that cannot be reached, e.g. Question("Left
// edge") puts "Left edge" on its own line between the two fixed parts; tests compare shown popups
// against it word for word.
QString Question(const QString& name)
{
    return QStringLiteral("Can not establish connection to Sensor:\n") + name +
           QStringLiteral("\nPlease check connection or disable sensor.\n\nDo you want to proceed anyway?");
}

// A recorder over simulated sensors; sensor n (1-8) is configured by the test.
struct Connecting {
    // Simulated sensors and the temporary folder; it must be started before the recorder is built,
    // since the recorder gets its ports and folder path.
    SimFixture f;
    config::ConfigModel settings;
    core::ScriptedPopups popups;
    std::unique_ptr<Recorder> recorder;
    QStringList shownInDialog; // identificationShown, in order
    QList<bool> busy;          // busyChanged, in order

    // The simulator starts first, then the recorder. UseTcp and UseSerial change settings after
    // this call and before Connect.
    bool Start(const QList<sim::SensorConfig>& sensors = {})
    {
        if (!f.Start(sensors))
            return false;
        // Data saving is off, so the start phase ends at the recording and nothing about output
        // files is checked or asked.
        settings.output.saveData = 0;
        settings.record.recordMode = 1; // endless: the test stops it once it records
        settings.record.recordInterval = 1;
        recorder = std::make_unique<Recorder>(settings, popups, *f.ports, f.dir.path());
        // The recorder is the context object, so both lambdas are disconnected when the recorder
        // is destroyed and never touch a dead fixture.
        QObject::connect(recorder.get(), &Recorder::identificationShown, recorder.get(),
                         [this](const QString& text) { shownInDialog << text; });
        QObject::connect(recorder.get(), &Recorder::busyChanged, recorder.get(),
                         [this](bool b) { busy << b; });
        return true;
    }
    // Tests count sensors from 1 as the operator does; the recorder counts from 0, so Channel(1)
    // is channel(0).
    station::SensorChannel& Channel(int n) { return recorder->channel(n - 1); }
    void UseTcp(int n, quint16 port, const QString& name = {})
    {
        // Sensor n sits at index n - 1. In this fixture comProtocol 1 means TCP and 0 means
        // serial. An empty name gives "Sensor n", e.g. UseTcp(5, port) names it "Sensor 5".
        config::SensorSettings& s = settings.sensors[size_t(n - 1)];
        s.enableSensor = 1;
        s.comProtocol = 1;
        s.ipAddress = QStringLiteral("127.0.0.1");
        s.portNumber = QString::number(port);
        s.sensorName = name.isEmpty() ? QStringLiteral("Sensor %1").arg(n) : name;
    }
    void UseSerial(int n, int com, int baudCode = 4, const QString& name = {})
    {
        config::SensorSettings& s = settings.sensors[size_t(n - 1)];
        s.enableSensor = 1;
        s.comProtocol = 0;
        s.comPort = uint16_t(com);
        s.baudRate = int16_t(baudCode);
        s.sensorName = name.isEmpty() ? QStringLiteral("Sensor %1").arg(n) : name;
    }
    // start(), then waits until the start phase is over: true when the recording began (it is
    // then stopped), false when the start ended without one.
    bool Connect(int ms = 20000)
    {
        recorder->start();
        // qWaitFor keeps the event loop running, so signals, single-shot timers and the recorder's
        // own steps go on while waiting; either Idle or Recording ends the wait.
        const bool done = QTest::qWaitFor(
            [&] {
                return recorder->state() == RecorderState::Idle ||
                       recorder->state() == RecorderState::Recording;
            },
            ms);
        // On timeout done is false, so the result is false even if the state is Recording at that
        // moment.
        const bool recording = done && recorder->state() == RecorderState::Recording;
        return recording;
    }
    void StopAndWait()
    {
        recorder->stop();
        // The wait's result is dropped; tests that need Idle afterwards check it themselves.
        static_cast<void>(QTest::qWaitFor([&] { return recorder->state() == RecorderState::Idle; }, 5000));
    }
};

// Sensor 2 on the simulator's sensor 0 (silent or as asked), sensor 5 on sensor 1 over TCP.
bool StartTwoAndFive(Connecting& c, bool twoOverTcp, sim::SensorConfig two)
{
    // For the serial case the simulator's first sensor becomes a pty on COM 7, the same number
    // UseSerial gives recorder sensor 2 below.
    if (!twoOverTcp) {
        two.link = sim::Link::Pty;
        two.com = 7;
    }
    if (!c.Start({two, TcpSensor(QStringLiteral("SENSOR FIVE"))}))
        return false;
    if (twoOverTcp)
        c.UseTcp(2, c.f.sim.tcpPort(0), QStringLiteral("Left edge"));
    else
        c.UseSerial(2, 7, 4, QStringLiteral("Left edge"));
    c.UseTcp(5, c.f.sim.tcpPort(1));
    // Seeding "idle" and noData false lets tests see which channels start() touched: a sensor
    // never tried keeps "idle".
    for (int n : {2, 5}) {
        c.Channel(n).setStatus(QStringLiteral("idle"));
        c.Channel(n).setNoData(false);
    }
    return true;
}

// A listener on 127.0.0.1 that never accepts and whose backlog is full: a connect to it hangs.
struct FullListener {
    // The listener socket, the filler sockets kept open until destruction so the backlog stays
    // full, and the port read back from the kernel.
    int listener = -1;
    std::vector<int> fillers;
    quint16 port = 0;
    bool Open()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Port 0 in the zeroed address lets the kernel pick a free port; getsockname below reads
        // it into a.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return false;
        port = ntohs(a.sin_port);
        // Up to 16 non-blocking connects. Each one that completes at once takes a place in the
        // backlog of 1; the first one still in progress and not writable after 300 ms shows the
        // queue is full, so a later connect will hang.
        for (int i = 0; i < 16; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            fillers.push_back(s);
            if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
                continue;
            pollfd pfd{s, POLLOUT, 0};
            // errno is read right after the failed connect. poll returns 0 only on timeout, i.e.
            // no POLLOUT within 300 ms. If all 16 complete, Open reports false.
            if (errno == EINPROGRESS && ::poll(&pfd, 1, 300) == 0)
                return true;
        }
        return false;
    }
    ~FullListener()
    {
        // Closing the fillers and then the listener frees the port for later tests.
        for (int c : fillers)
            ::close(c);
        if (listener >= 0)
            ::close(listener);
    }
};

} // namespace

class TestConnecting : public QObject {
    Q_OBJECT
private slots:
    void silentSensorOperatorDecides_data();
    void silentSensorOperatorDecides();
    void noSensorEnabled();
    void unreachableTcpSensor();
    void connectTimesOutUnderTheBusySignal();
    void identificationUpToFirstZero_data();
    void identificationUpToFirstZero();
    void serialPortThatDoesNotOpen();
    void portThatOpensClearsTheReasonShownBefore();
    void stopWhileConnectingEndsQuietly();
};

// Each link kind for sensor 2 with each answer to the question.
void TestConnecting::silentSensorOperatorDecides_data()
{
    QTest::addColumn<bool>("twoOverTcp");
    QTest::addColumn<bool>("yes");
    QTest::newRow("tcp, Yes") << true << true;
    QTest::newRow("tcp, No") << true << false;
    QTest::newRow("serial, Yes") << false << true;
    QTest::newRow("serial, No") << false << false;
}

void TestConnecting::silentSensorOperatorDecides()
{
    QFETCH(bool, twoOverTcp);
    QFETCH(bool, yes);
    Connecting c;
    QVERIFY(StartTwoAndFive(c, twoOverTcp, TcpSensor({}, sim::Fault::Silent)));
    c.popups.AnswerConfirm(yes);

    const bool recording = c.Connect();

    // With Yes only the question is shown; with No the question is followed by the "Recording
    // aborted." message, so two popups.
    QCOMPARE(c.popups.shown().size(), yes ? 1 : 2);
    QCOMPARE(c.popups.shown()[0].kind, QStringLiteral("confirm"));
    QCOMPARE(c.popups.shown()[0].title, QStringLiteral("ATTENTION!"));
    QCOMPARE(c.popups.shown()[0].text, Question(QStringLiteral("Left edge")));
    QCOMPARE(c.Channel(2).status(), QStringLiteral("CONNECTION FAILURE"));
    QVERIFY(c.Channel(2).noData());
    if (yes) {
        QVERIFY(recording);
        QVERIFY(!c.Channel(2).enabled());
        QVERIFY(c.Channel(5).enabled());
        QCOMPARE(c.Channel(5).status(), QStringLiteral("SENSOR FIVE"));
        QVERIFY(c.Channel(5).link()->isOpen()); // stays open for the recording
        QVERIFY(!c.Channel(5).noData());
        // One "TIMEOUT" per connection attempt: the silent sensor 2, then sensor 5.
        QCOMPARE(c.shownInDialog, (QStringList{QStringLiteral("TIMEOUT"), QStringLiteral("TIMEOUT")}));
        c.StopAndWait();
    } else {
        QVERIFY(!recording);
        QCOMPARE(c.popups.messages(), QStringList{QStringLiteral("INFO!|Recording aborted.")});
        QVERIFY(c.Channel(2).enabled()); // the operator cancelled; nobody dropped it
        QCOMPARE(c.Channel(5).status(), QStringLiteral("idle"));
        // Sensor 5 comes after sensor 2, so after No it is never contacted: no orders, no
        // connection, no link made.
        QCOMPARE(c.f.sim.ordersReceived(1), quint64(0));
        QVERIFY(!c.f.sim.connected(1));
        QCOMPARE(c.Channel(5).link(), nullptr); // never tried
        QCOMPARE(c.recorder->state(), RecorderState::Idle);
    }
}

void TestConnecting::noSensorEnabled()
{
    Connecting c;
    QVERIFY(c.Start({TcpSensor()}));
    // Sensor 3 is fully configured and then disabled, so with no sensor enabled the recording
    // still begins without any connect or question.
    c.UseTcp(3, c.f.sim.tcpPort(0));
    c.settings.sensors[2].enableSensor = 0;
    QVERIFY(c.Connect());
    QVERIFY(c.popups.shown().isEmpty());
    QVERIFY(c.Channel(3).status().isEmpty());
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(c.Channel(n).link(), nullptr);
    // Gives a stray connect time to reach the simulator before checking that none came.
    QTest::qWait(100);
    QVERIFY(!c.f.sim.connected(0));
    c.StopAndWait();
}

// The connect fails, so nothing is asked and nobody waits; the operator still decides. No other
// sensor is touched.
void TestConnecting::unreachableTcpSensor()
{
    Connecting c;
    // The simulator's first sensor refuses connections; the second behaves normally.
    QVERIFY(c.Start({TcpSensor({}, sim::Fault::Refuse), TcpSensor()}));
    c.UseTcp(3, c.f.sim.tcpPort(0), QStringLiteral("Sensor 3"));
    c.UseTcp(4, c.f.sim.tcpPort(1));
    c.popups.AnswerConfirm(true);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(c.Connect());
    QVERIFY(!c.Channel(3).link()->isOpen());
    QVERIFY(!c.Channel(3).enabled());
    QCOMPARE(c.Channel(3).status(), QStringLiteral("CONNECTION FAILURE"));
    QCOMPARE(c.popups.shown().size(), 1);
    QCOMPARE(c.popups.shown()[0].text, Question(QStringLiteral("Sensor 3")));
    QCOMPARE(c.Channel(4).status(), QStringLiteral("SIM SENSOR 2"));
    QVERIFY(c.Channel(4).enabled());
    QVERIFY(c.Channel(4).link()->isOpen());
    // Busy while each connect ran; a refused one is not waited for.
    QCOMPARE(c.busy, (QList<bool>{true, false, true, false}));
    // Well under the 3000 ms connect timeout, so the refused connect was not waited out.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    c.StopAndWait();
}

// The connect gives up after its 3000 ms; the event loop stays live meanwhile, busy all along.
void TestConnecting::connectTimesOutUnderTheBusySignal()
{
    Connecting c;
    QVERIFY(c.Start());
    FullListener full;
    // Without a full backlog the connect would complete and the timeout would not be tested.
    QVERIFY(full.Open());
    c.UseTcp(5, full.port);
    // No ends the start without a recording, so Connect returns false.
    c.popups.AnswerConfirm(false);
    QList<bool> busyAt1s;
    // A snapshot taken 1 s into the connect proves the event loop ran meanwhile and that busy was
    // raised and not yet lowered.
    QTimer::singleShot(1000, [&] { busyAt1s = c.busy; });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!c.Connect());
    QCOMPARE(busyAt1s, QList<bool>{true});
    QCOMPARE(c.busy, (QList<bool>{true, false}));
    QVERIFY(!c.Channel(5).enabled());
    QCOMPARE(c.Channel(5).status(), QStringLiteral("CONNECTION FAILURE"));
    // Allows for timer slack around the 3000 ms timeout.
    QVERIFY2(clock.elapsed() >= 2900 && clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

void TestConnecting::identificationUpToFirstZero_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QString>("id");
    // A short and a 36-letter identification over each link.
    QTest::newRow("tcp, three letters") << true << "ABC";
    QTest::newRow("serial, three letters") << false << "ABC";
    QTest::newRow("tcp, 36 letters") << true << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QTest::newRow("serial, 36 letters") << false << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
}

// The status line shows the identification text; the connection dialog's status field shows it
// after a serial sensor and "TIMEOUT" after a TCP sensor (it judges the dialog's own link).
void TestConnecting::identificationUpToFirstZero()
{
    QFETCH(bool, tcp);
    QFETCH(QString, id);
    Connecting c;
    // UseSerial(1, 1) below uses the same number given to PtySensor here.
    QVERIFY(c.Start({tcp ? TcpSensor(id) : PtySensor(1, id)}));
    if (tcp)
        c.UseTcp(1, c.f.sim.tcpPort(0));
    else
        c.UseSerial(1, 1);
    QStringList statuses;
    connect(&c.Channel(1), &station::SensorChannel::statusChanged, this,
            [&](const QString& text) { statuses << text; });
    QVERIFY(c.Connect());
    QCOMPARE(c.Channel(1).status(), id);
    // The status goes exactly through "TRY" and then the identification, with nothing between
    // them.
    QCOMPARE(statuses, (QStringList{QStringLiteral("TRY"), id}));
    QCOMPARE(c.shownInDialog, QStringList{tcp ? QStringLiteral("TIMEOUT") : id});
    QVERIFY(c.popups.shown().isEmpty());
    c.StopAndWait();
}

// A port that cannot be opened looks like a sensor that does not answer; why it did not open is
// in the status line's tool tip.
void TestConnecting::serialPortThatDoesNotOpen()
{
    Connecting c;
    QVERIFY(c.Start());
    {
        // The scope closes the file before Connect reads it. COM9 is mapped to a path that does
        // not exist.
        QFile ports(c.f.dir.filePath(QStringLiteral("SerialPorts.ini")));
        QVERIFY(ports.open(QIODevice::WriteOnly));
        ports.write("[Serial Ports]\r\nCOM9 = " +
                    QFile::encodeName(c.f.dir.filePath(QStringLiteral("gone"))) + "\r\n");
    }
    c.UseSerial(4, 9);
    c.popups.AnswerConfirm(true);
    QVERIFY(c.Connect());
    QCOMPARE(c.Channel(4).status(), QStringLiteral("CONNECTION FAILURE"));
    QVERIFY(!c.Channel(4).link()->isOpen());
    const QString reason = c.Channel(4).link()->counters().lastError;
    QVERIFY(reason.contains(QStringLiteral("no such device")));
    // The tool tip is exactly the link's last error text.
    QCOMPARE(c.Channel(4).statusToolTip(), reason);
    QVERIFY(!c.Channel(4).enabled());
    QCOMPARE(c.shownInDialog, QStringList{QStringLiteral("TIMEOUT")});
    c.StopAndWait();
}

void TestConnecting::portThatOpensClearsTheReasonShownBefore()
{
    Connecting c;
    QVERIFY(c.Start({PtySensor(2)}));
    {
        QFile ports(c.f.dir.filePath(QStringLiteral("SerialPorts.ini")));
        QVERIFY(ports.open(QIODevice::WriteOnly));
        // WriteOnly truncates the file, so both mappings are written: COM2 to the simulator's pty
        // and COM9 to a missing device.
        ports.write(QStringLiteral("[Serial Ports]\r\nCOM2 = %1\r\nCOM9 = %2\r\n")
                        .arg(c.f.sim.ptyPath(0), c.f.dir.filePath(QStringLiteral("no-such-tty")))
                        .toUtf8());
    }
    c.UseSerial(3, 9);
    c.popups.AnswerConfirm(true);
    QVERIFY(c.Connect());
    QVERIFY(!c.Channel(3).statusToolTip().isEmpty());
    c.StopAndWait();

    // The same channel 3 is switched to the working port; a successful open must clear the reason
    // left by the first run.
    c.UseSerial(3, 2);
    QVERIFY(c.Connect());
    QVERIFY(c.Channel(3).link()->isOpen());
    QVERIFY(c.Channel(3).statusToolTip().isEmpty());
    QCOMPARE(c.Channel(3).status(), QStringLiteral("SIM SENSOR 1"));
    c.StopAndWait();
}

// Stop during connecting: the identification under way ends, then no question, no further sensor,
// no message.
void TestConnecting::stopWhileConnectingEndsQuietly()
{
    Connecting c;
    QVERIFY(StartTwoAndFive(c, true, TcpSensor({}, sim::Fault::Silent)));
    c.popups.AnswerConfirm(true);
    QList<RecorderState> states;
    connect(c.recorder.get(), &Recorder::stateChanged, this, [&](RecorderState s) { states << s; });
    // At 500 ms the silent sensor 2 is still being identified.
    QTimer::singleShot(500, [&] { c.recorder->stop(); });

    QVERIFY(!c.Connect());
    QVERIFY(c.popups.shown().isEmpty());
    // The queued Yes was never used, so no question was asked after the stop.
    QCOMPARE(c.popups.pendingAnswers(), 1);
    QVERIFY(c.Channel(2).enabled());
    QCOMPARE(c.Channel(5).status(), QStringLiteral("idle"));
    QCOMPARE(c.f.sim.ordersReceived(1), quint64(0));
    // The start goes from Connecting through Stopping to Idle and never reaches Recording.
    QCOMPARE(states,
             (QList<RecorderState>{RecorderState::Connecting, RecorderState::Stopping, RecorderState::Idle}));
}

QTEST_MAIN(TestConnecting)
#include "tst_sensorconnect.moc"
