// Connecting to every enabled sensor before a recording, with simulated sensors.
#include "CommFixture.h"

#include "comm/Connecting.h"
#include "core/Frame.h"

#include <QMainWindow>
#include <QTest>
#include <QTimer>

using namespace comm;

namespace {
// Builds the exact question the confirm popup must show for a sensor whose page name is `name`.
// The tests compare it character for character, so a change to the wording of the connect question
// has to be made here too.
QString Question(const QString& name)
{
    return QStringLiteral("Can not establish connection to Sensor:\n") + name +
           QStringLiteral("\nPlease check connection or disable sensor.\n\nDo you want to proceed anyway?");
}

// Sensor 2 on the simulator's sensor 0 (silent or as asked), sensor 5 on sensor 1 over TCP.
bool StartTwoAndFive(CommFixture& f, bool twoOverTcp, sim::SensorConfig two)
{
    if (!twoOverTcp) {
        two.link = sim::Link::Pty;
        two.com = 7;
    }
    // The simulator's second sensor identifies as "SENSOR FIVE", which is why sensor 5's status
    // line reads that text once it is connected.
    if (!f.Start({two, TcpSensor(QStringLiteral("SENSOR FIVE"))}))
        return false;
    if (twoOverTcp)
        f.UseTcp(2, f.sim.tcpPort(0));
    else
        f.UseSerial(2, 7, 4);
    f.UseTcp(5, f.sim.tcpPort(1));
    // Names sensor 2's page "Left edge" so the question text can be checked against the name that
    // is really shown.
    f.PageField(names::nameSens, 2)->setText(QStringLiteral("Left edge"));
    // Sets the status lines to "idle" and hides both no-data indicators of sensors 2 and 5.
    // Afterwards the test can tell which fields the connect step touched: "idle" still standing
    // means that sensor was never reached.
    for (int n : {2, 5}) {
        f.PageField(names::statusSens, n)->setText(QStringLiteral("idle"));
        f.PageField(names::noDataSens, n)->setVisible(false);
        platform::Ctrl<QLineEdit>(f.st().panels.mainpanel, names::N(names::mainNoDataSens, n))
            ->setVisible(false);
    }
    // Connecting goes on only while `recordPoll` is set; `stopWhileConnectingEndsQuietly` clears
    // it to stop the step partway.
    f.st().rec.recordPoll = 1;
    return true;
}

// True only when both indicators show: the one on the sensor page and the one on the main panel.
bool NoDataShown(CommFixture& f, int n)
{
    return !f.PageField(names::noDataSens, n)->isHidden() &&
           !platform::Ctrl<QLineEdit>(f.st().panels.mainpanel, names::N(names::mainNoDataSens, n))
                ->isHidden();
}
} // namespace

class TestConnecting : public QObject {
    Q_OBJECT
private slots:
    void silentSensorOperatorDecides_data();
    void silentSensorOperatorDecides();
    void noSensorEnabled();
    void unreachableTcpSensor();
    void identificationUpToFirstZero_data();
    void identificationUpToFirstZero();
    void serialPortThatDoesNotOpen();
    void stopWhileConnectingEndsQuietly();
};

// Four rows: a TCP or serial sensor 2, each with the operator answering Yes or No.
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
    CommFixture f;
    QVERIFY(StartTwoAndFive(f, twoOverTcp, TcpSensor({}, sim::Fault::Silent)));
    // The confirm popup is answered in advance, so `EstablishConnectionToSensors` does not wait
    // for a person.
    f.popups.AnswerConfirm(yes);

    const int result = EstablishConnectionToSensors(f.st());

    // Whatever the answer, exactly one question is asked, and the silent sensor is marked
    // CONNECTION FAILURE with its no-data indicators shown.
    QCOMPARE(f.popups.shown().size(), 1);
    QCOMPARE(f.popups.shown()[0].kind, QStringLiteral("confirm"));
    QCOMPARE(f.popups.shown()[0].title, QStringLiteral("ATTENTION!"));
    QCOMPARE(f.popups.shown()[0].text, Question(QStringLiteral("Left edge")));
    QCOMPARE(f.SensorStatus(2), QStringLiteral("CONNECTION FAILURE"));
    QVERIFY(NoDataShown(f, 2));
    // Yes drops sensor 2 and carries on: sensor 5 connects, keeps its link and becomes
    // `aktSensor`. No returns 0 with sensor 2 still enabled. Sensor 5 then gets no connection and
    // no order, and `aktSensor` stays at 2, so the step stopped at the failing sensor.
    if (yes) {
        QCOMPARE(result, 1);
        QCOMPARE(f.st().links.sensor[2].enableSensor, 0);
        QCOMPARE(f.st().links.sensor[5].enableSensor, 1);
        QCOMPARE(f.SensorStatus(5), QStringLiteral("SENSOR FIVE"));
        QCOMPARE(f.Link(5).tcpcon, int16_t(1)); // stays open for the recording
        QCOMPARE(f.st().links.aktSensor, 5);
        QVERIFY(!NoDataShown(f, 5));
    } else {
        QCOMPARE(result, 0);
        QCOMPARE(f.st().links.sensor[2].enableSensor, 1);
        QCOMPARE(f.SensorStatus(5), QStringLiteral("idle"));
        QCOMPARE(f.sim.ordersReceived(1), quint64(0));
        QVERIFY(!f.sim.connected(1));
        QCOMPARE(f.st().links.aktSensor, 2);
    }
}

// With the only configured sensor disabled, the step succeeds without asking anything, writes no
// status and opens no link.
void TestConnecting::noSensorEnabled()
{
    CommFixture f;
    QVERIFY(f.Start({TcpSensor()}));
    f.UseTcp(3, f.sim.tcpPort(0));
    f.st().links.sensor[3].enableSensor = 0;
    f.st().rec.recordPoll = 1;
    QCOMPARE(EstablishConnectionToSensors(f.st()), 1);
    QVERIFY(f.popups.shown().isEmpty());
    QVERIFY(f.SensorStatus(3).isEmpty());
    // `kLinks` covers every link, including link 0.
    for (int n = 0; n < kLinks; ++n)
        QCOMPARE(f.Link(n).tcpcon, int16_t(0));
    // The wait gives any late connect time to reach the simulator before the check.
    QTest::qWait(100);
    QVERIFY(!f.sim.connected(0));
}

// The connect fails, so nothing is asked and nobody waits; the operator still decides.
void TestConnecting::unreachableTcpSensor()
{
    CommFixture f;
    // Sensor 3 is put on a simulated sensor that refuses connects, and sensor 4 on a normal one.
    QVERIFY(f.Start({TcpSensor({}, sim::Fault::Refuse), TcpSensor()}));
    f.UseTcp(3, f.sim.tcpPort(0));
    f.UseTcp(4, f.sim.tcpPort(1));
    f.PageField(names::nameSens, 3)->setText(QStringLiteral("Sensor 3"));
    f.st().rec.recordPoll = 1;
    f.popups.AnswerConfirm(true);

    QCOMPARE(EstablishConnectionToSensors(f.st()), 1);
    QCOMPARE(f.Link(3).tcpcon, int16_t(0));
    // The read counter stays at a whole frame, because no byte of an answer was ever counted.
    QCOMPARE(f.Link(3).bytesToRead, kFrameBytes);
    QCOMPARE(f.st().links.sensor[3].enableSensor, 0);
    QCOMPARE(f.SensorStatus(3), QStringLiteral("CONNECTION FAILURE"));
    QCOMPARE(f.popups.shown().size(), 1);
    QCOMPARE(f.popups.shown()[0].text, Question(QStringLiteral("Sensor 3")));
    // Sensor 4 still connects after sensor 3's refusal and shows the default identification of the
    // simulator's second sensor.
    QCOMPARE(f.SensorStatus(4), QStringLiteral("SIM SENSOR 2"));
}

// A 3-letter ID and a 36-letter one, over each link kind. Thirty-six equals `kFrameBytes`, so the
// long ID fills the whole frame and leaves no terminating zero.
void TestConnecting::identificationUpToFirstZero_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QString>("id");
    QTest::newRow("tcp, three letters") << true << "ABC";
    QTest::newRow("serial, three letters") << false << "ABC";
    QTest::newRow("tcp, 36 letters") << true << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QTest::newRow("serial, 36 letters") << false << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
}

void TestConnecting::identificationUpToFirstZero()
{
    QFETCH(bool, tcp);
    QFETCH(QString, id);
    CommFixture f;
    QVERIFY(f.Start({tcp ? TcpSensor(id) : PtySensor(1, id)}));
    if (tcp)
        f.UseTcp(1, f.sim.tcpPort(0));
    else
        f.UseSerial(1, 1);
    f.st().rec.recordPoll = 1;
    QCOMPARE(EstablishConnectionToSensors(f.st()), 1);
    // The status line shows the ID, and `proto.version` holds all 36 frame bytes just as `IdBytes`
    // lays them out.
    QCOMPARE(f.SensorStatus(1), id);
    QCOMPARE(QByteArray(f.st().proto.version, kFrameBytes), IdBytes(id.toLatin1()));
    QVERIFY(f.popups.shown().isEmpty());
}

// A port that cannot be opened looks like a sensor that does not answer; why it did not open
// is in the status line's tool tip.
void TestConnecting::serialPortThatDoesNotOpen()
{
    CommFixture f;
    QVERIFY(f.Start());
    {
        // Rewrites the port table so COM9 points at a path named "gone" in the test directory,
        // which does not exist.
        QFile ports(f.dir.filePath(QStringLiteral("SerialPorts.ini")));
        QVERIFY(ports.open(QIODevice::WriteOnly));
        ports.write("[Serial Ports]\r\nCOM9 = " + QFile::encodeName(f.dir.filePath(QStringLiteral("gone"))) +
                    "\r\n");
    }
    f.UseSerial(4, 9);
    f.st().rec.recordPoll = 1;
    f.popups.AnswerConfirm(true);
    QCOMPARE(EstablishConnectionToSensors(f.st()), 1);
    QCOMPARE(f.SensorStatus(4), QStringLiteral("CONNECTION FAILURE"));
    QVERIFY(f.Link(4).bytesToRead > kFrameBytes); // the queue length of a closed port is negative
    // The reason the open failed is kept per port, and it must be exactly the tool tip of sensor
    // 4's status line.
    const QString reason = f.st().serial.LastOpenError(9);
    QVERIFY(!reason.isEmpty());
    QCOMPARE(f.PageField(names::statusSens, 4)->toolTip(), reason);
    QCOMPARE(f.st().links.sensor[4].enableSensor, 0);
}

// Stop during connecting: no question, no further sensor, result 0 (the caller then stays quiet).
void TestConnecting::stopWhileConnectingEndsQuietly()
{
    CommFixture f;
    QVERIFY(StartTwoAndFive(f, true, TcpSensor({}, sim::Fault::Silent)));
    f.popups.AnswerConfirm(true);
    // After 500 ms, while the step is still waiting on the silent sensor 2, the stop flag is
    // cleared. The timer can only run if that wait processes events.
    QTimer::singleShot(500, [&] { f.st().rec.recordPoll = 0; });

    QCOMPARE(EstablishConnectionToSensors(f.st()), 0);
    QVERIFY(f.popups.shown().isEmpty());
    // Stopping disables nothing and never reaches sensor 5: no status text, no order.
    QCOMPARE(f.st().links.sensor[2].enableSensor, 1);
    QCOMPARE(f.SensorStatus(5), QStringLiteral("idle"));
    QCOMPARE(f.sim.ordersReceived(1), quint64(0));
}

// `QTEST_MAIN` makes the application object the widgets need. The moc include is required because
// the test class is declared in this .cpp.
QTEST_MAIN(TestConnecting)
#include "tst_connecting.moc"
