// A sensor channel's link over real connections to simulated sensors: who drops the sensor and
// what its status line says when a link ends, ours or the peer's.
#include "SimFixture.h"

#include "core/ConfigModel.h"
#include "core/Popups.h"
#include "station/Recorder.h"
#include "station/SensorChannel.h"

#include <QPointer>

using station::SensorChannel;

namespace {

struct Channels {
    SimFixture f;
    config::ConfigModel settings;
    core::ScriptedPopups popups;
    std::unique_ptr<station::Recorder> recorder;

    bool Start(const QList<sim::SensorConfig>& sensors)
    {
        if (!f.Start(sensors))
            return false;
        recorder = std::make_unique<station::Recorder>(settings, popups, *f.ports, f.dir.path());
        return true;
    }
    SensorChannel& Channel(int n) { return recorder->channel(n - 1); }
    // Sensor n to simulated sensor i over TCP, connected as the start does it.
    bool ConnectTcp(int n, int i)
    {
        config::SensorSettings& s = settings.sensors[size_t(n - 1)];
        s.enableSensor = 1;
        s.comProtocol = 1;
        s.ipAddress = QStringLiteral("127.0.0.1");
        s.portNumber = QString::number(f.sim.tcpPort(i));
        Channel(n).TakeRunSettings();
        io::SensorLink& link = Channel(n).OpenLink();
        QSignalSpy opened(&link, &io::SensorLink::opened);
        return opened.wait(3000) && QTest::qWaitFor([&] { return f.sim.connected(i); }, 3000);
    }
};

} // namespace

class TestChannel : public QObject {
    Q_OBJECT
private slots:
    void peerClosingDropsTheSensor();
    void ownClosesDoNotDropSensors_data();
    void ownClosesDoNotDropSensors();
    void runSettingsAreTakenAtStart();
};

void TestChannel::peerClosingDropsTheSensor()
{
    Channels c;
    QVERIFY(c.Start({TcpSensor({}, sim::Fault::Disconnect, 0), TcpSensor()}));
    QVERIFY(c.ConnectTcp(6, 0));
    QVERIFY(c.ConnectTcp(7, 1));
    c.Channel(7).setStatus(QStringLiteral("SIM SENSOR 2"));
    QSignalSpy status6(&c.Channel(6), &SensorChannel::statusChanged);

    c.Channel(6).link()->send(comm::OrderFrame(comm::ORDER_DATA)); // the sensor hangs up on it
    QTRY_VERIFY(!c.Channel(6).link()->isOpen());
    QCOMPARE(c.Channel(6).status(), QStringLiteral("Sensor is Disconnected."));
    QCOMPARE(status6.size(), 1);
    QCOMPARE(status6.at(0).at(0).toString(), QStringLiteral("Sensor is Disconnected."));
    QVERIFY(!c.Channel(6).enabled());

    QVERIFY(c.Channel(7).link()->isOpen());
    QVERIFY(c.Channel(7).enabled());
    QCOMPARE(c.Channel(7).status(), QStringLiteral("SIM SENSOR 2"));
}

void TestChannel::ownClosesDoNotDropSensors_data()
{
    QTest::addColumn<QString>("close");
    QTest::newRow("DisconnectTcpIp") << "all";
    QTest::newRow("reconnect of sensor 1") << "reconnect";
    QTest::newRow("trial in the connection dialog") << "trial";
}

// Only the sensor hanging up disables it; closes made here leave flags and status lines alone.
void TestChannel::ownClosesDoNotDropSensors()
{
    QFETCH(QString, close);
    Channels c;
    QVERIFY(c.Start({TcpSensor(), TcpSensor(), TcpSensor()}));
    QVERIFY(c.ConnectTcp(1, 0));
    QVERIFY(c.ConnectTcp(5, 1));
    c.Channel(1).setStatus(QStringLiteral("one"));
    c.Channel(5).setStatus(QStringLiteral("five"));
    QPointer<io::SensorLink> firstLink = c.Channel(1).link();
    std::unique_ptr<io::SensorLink> trial;

    if (close == QLatin1String("all")) {
        c.recorder->DisconnectTcpIp();
        QVERIFY(!c.Channel(1).link()->isOpen());
        QVERIFY(!c.Channel(5).link()->isOpen());
        QTRY_VERIFY(!c.f.sim.connected(0) && !c.f.sim.connected(1));
    } else if (close == QLatin1String("reconnect")) {
        // Connecting a sensor whose link is open closes that link first, then connects anew.
        QVERIFY(c.ConnectTcp(1, 0));
        QVERIFY(c.Channel(1).link()->isOpen());
        QVERIFY(firstLink.isNull()); // a new link, not the old one reopened
        QVERIFY(c.Channel(5).link()->isOpen());
    } else {
        // A trial from the connection dialog drops every sensor's TCP link, then connects its own.
        c.recorder->DisconnectTcpIp();
        trial = c.f.Open(2);
        QVERIFY(trial);
        QVERIFY(!c.Channel(1).link()->isOpen());
        QVERIFY(!c.Channel(5).link()->isOpen());
        QTRY_VERIFY(!c.f.sim.connected(0) && !c.f.sim.connected(1));
        QVERIFY(c.f.sim.connected(2));
    }
    QTest::qWait(200); // any late event of the closed connections would arrive now
    QCOMPARE(c.Channel(1).status(), QStringLiteral("one"));
    QCOMPARE(c.Channel(5).status(), QStringLiteral("five"));
    QVERIFY(c.Channel(1).enabled());
    QVERIFY(c.Channel(5).enabled());
}

// The run settings are a copy taken at Start: a later change of the settings does not reach the
// recording, and the endpoint follows the codes' rules.
void TestChannel::runSettingsAreTakenAtStart()
{
    Channels c;
    QVERIFY(c.Start({}));
    config::SensorSettings& s = c.settings.sensors[3];
    s.enableSensor = 7; // any value but 0 takes part
    s.comProtocol = 2;  // any code but 0 is TCP
    s.ipAddress = QStringLiteral("127.0.0.1");
    s.portNumber = QStringLiteral(" +10001x");
    s.sensorName = QString(120, QLatin1Char('n'));
    SensorChannel& channel = c.Channel(4);
    channel.TakeRunSettings();
    s.enableSensor = 0;
    s.comProtocol = 0;
    QVERIFY(channel.enabled());
    QCOMPARE(channel.transport(), core::Transport::Tcp);
    QCOMPARE(channel.endpoint().host, QStringLiteral("127.0.0.1"));
    QCOMPARE(channel.endpoint().portText, QStringLiteral(" +10001x"));
    QCOMPARE(channel.name(), QString(99, QLatin1Char('n'))); // the name's capacity
    QCOMPARE(channel.index(), 3);
    QCOMPARE(channel.number(), 4);
    channel.TakeRunSettings();
    QVERIFY(!channel.enabled());
    QCOMPARE(channel.transport(), core::Transport::Serial);
}

QTEST_MAIN(TestChannel)
#include "tst_channel.moc"
