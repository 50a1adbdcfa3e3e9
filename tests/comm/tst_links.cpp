// Opening and closing links, and the TCP handlers, against simulated sensors.
#include "CommFixture.h"

#include "core/Frame.h"
#include "comm/SensorLinks.h"
#include "core/ConfigModel.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

using namespace comm;

namespace {
// Thirty-six distinct characters, as many as `kFrameBytes`. An identification with this ID fills
// the whole reply, and each byte's position can be told from its value.
const QByteArray kId36 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Sends an order straight over sensor n's open link, as the exchanges do.
void SendOrder(CommFixture& f, int n, uint16_t order)
{
    // Builds the order frame with `FillTxBuf` and writes all of it on sensor n's current
    // conversation. On failure, `QCOMPARE` returns from this helper only, not from the calling
    // test.
    Protocol p;
    FillTxBuf(p, order, 0);
    QCOMPARE(f.st().tcp.ClientTCPWrite(f.Link(n).tcp_hconversation, p.szWriteBuf, kFrameBytes, 3000),
             kFrameBytes);
}

// Configures sensor n as TCP on `port`, addresses it and opens the links, then requires that
// sensor n is connected.
void ConnectSensor(CommFixture& f, int n, quint16 port)
{
    f.UseTcp(n, port);
    f.Address(n);
    InitTCP_IP(f.st());
    QCOMPARE(f.Link(n).tcpcon, int16_t(1));
}
} // namespace

class TestLinks : public QObject {
    Q_OBJECT
private slots:
    void baudRateCodes_data();
    void baudRateCodes();
    void serialOpenFailureShowsReason();
    void refusedConnectClearsOnlyThatSensor();
    void connectTimesOutWithBusyCursor();
    void peerClosingDropsTheSensor();
    void ownClosesDoNotDropSensors_data();
    void ownClosesDoNotDropSensors();
    void linkZeroIgnoresEventsOfAnEarlierTrial();
    void dataReadyKeepsCounterInRange_data();
    void dataReadyKeepsCounterInRange();
    void leftOverBytesDeliveredWhenArmed();
    void readErrorLeavesCounterAndBuffer();
    void portTexts_data();
    void portTexts();
};

// Codes 0 to 4 select 9600 up to 115200 baud. Any other code, negative or large, falls back to
// 19200.
void TestLinks::baudRateCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("speed");
    QTest::newRow("0") << 0 << int(B9600);
    QTest::newRow("1") << 1 << int(B19200);
    QTest::newRow("2") << 2 << int(B38400);
    QTest::newRow("3") << 3 << int(B57600);
    QTest::newRow("4") << 4 << int(B115200);
    QTest::newRow("5 unknown") << 5 << int(B19200);
    QTest::newRow("-1 unknown") << -1 << int(B19200);
    QTest::newRow("99 unknown") << 99 << int(B19200);
}

// The port really runs at the rate of the code: the pseudo-terminal's settings say so.
void TestLinks::baudRateCodes()
{
    QFETCH(int, code);
    QFETCH(int, speed);
    CommFixture f;
    QVERIFY(f.Start({PtySensor(4)}));
    f.AddressTrialSerial(4, code);
    InitRS232(f.st());
    QVERIFY(f.st().serial.GetInQLen(4) >= 0); // open

    // Opens the pseudo-terminal's path without making it the controlling terminal and without
    // blocking, only to read its line settings.
    const int fd = ::open(QFile::encodeName(f.sim.ptyPath(0)).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    termios t{};
    const int got = ::tcgetattr(fd, &t);
    ::close(fd);
    QCOMPARE(got, 0);
    QCOMPARE(int(cfgetospeed(&t)), speed);
    QCOMPARE(int(cfgetispeed(&t)), speed);
}

void TestLinks::serialOpenFailureShowsReason()
{
    CommFixture f;
    QVERIFY(f.Start({PtySensor(2)}));
    {
        QFile ports(f.dir.filePath(QStringLiteral("SerialPorts.ini")));
        QVERIFY(ports.open(QIODevice::WriteOnly));
        // COM2 is the simulator's pseudo-terminal, and COM9 is a path that does not exist.
        ports.write(QStringLiteral("[Serial Ports]\r\nCOM2 = %1\r\nCOM9 = %2\r\n")
                        .arg(f.sim.ptyPath(0), f.dir.filePath(QStringLiteral("no-such-tty")))
                        .toUtf8());
    }
    QLineEdit* status3 = f.PageField(names::statusSens, 3);
    QLineEdit* conf = platform::Ctrl<QLineEdit>(f.st().panels.comconfpanel, names::confStatus);

    // Sensor 3's failed open puts the reason on sensor 3's status tool tip only. The dialog's
    // status field stays without one.
    f.UseSerial(3, 9);
    f.Address(3);
    InitRS232(f.st());
    QVERIFY(f.st().serial.GetInQLen(9) < 0);
    QVERIFY(!f.st().serial.LastOpenError(9).isEmpty());
    QCOMPARE(status3->toolTip(), f.st().serial.LastOpenError(9));
    QVERIFY(conf->toolTip().isEmpty());

    // The same failure on the trial link puts the reason on the dialog's status field instead.
    f.AddressTrialSerial(9);
    InitRS232(f.st());
    QCOMPARE(conf->toolTip(), f.st().serial.LastOpenError(9));

    // A port that opens clears the reason shown before.
    f.UseSerial(3, 2);
    f.Address(3);
    InitRS232(f.st());
    QVERIFY(f.st().serial.GetInQLen(2) >= 0);
    QVERIFY(status3->toolTip().isEmpty());
}

void TestLinks::refusedConnectClearsOnlyThatSensor()
{
    CommFixture f;
    QVERIFY(f.Start({TcpSensor(), TcpSensor({}, sim::Fault::Refuse)}));
    // Sensor 4 is enabled but not addressed, so the later `InitTCP_IP` calls leave it unconnected.
    // It shows whether a refusal spreads to other sensors.
    f.UseTcp(4, f.sim.tcpPort(0)); // enabled, not connected yet
    ConnectSensor(f, 2, f.sim.tcpPort(0));

    // Sensor 3 goes to the simulated sensor that refuses. Only its flag and link may change, while
    // sensor 2's open link and sensor 4's flag stay as they were.
    f.UseTcp(3, f.sim.tcpPort(1));
    f.Address(3);
    InitTCP_IP(f.st());
    QCOMPARE(f.Link(3).tcpcon, int16_t(0));
    QCOMPARE(f.st().links.sensor[3].enableSensor, 0);

    QCOMPARE(f.Link(2).tcpcon, int16_t(1));
    QCOMPARE(f.st().links.sensor[2].enableSensor, 1);
    QCOMPARE(f.st().links.sensor[4].enableSensor, 1);
    QCOMPARE(f.Link(4).tcpcon, int16_t(0));
    QCOMPARE(f.Link(0).tcpcon, int16_t(0));
}

// A listener on 127.0.0.1 that never accepts and whose backlog is full: a connect to it hangs.
struct FullListener {
    int listener = -1;
    std::vector<int> clients;
    quint16 port = 0;
    bool Open()
    {
        // Binds to port 0 so the system picks a free port, which `getsockname` then reads back.
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listener, 0) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return false;
        port = ntohs(a.sin_port);
        // Four non-blocking connects that are never accepted fill the queue of a listener whose
        // backlog is 0. A further connect then gets no answer until it times out.
        for (int i = 0; i < 4; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            clients.push_back(c);
        }
        return true;
    }
    // Closes the clients before the listener. The fixture also frees sensor 5's attempt when it
    // ends.
    ~FullListener()
    {
        for (int c : clients)
            ::close(c);
        if (listener >= 0)
            ::close(listener);
    }
};

// The connect gives up after its 3000 ms, the window stays live meanwhile under the busy cursor.
void TestLinks::connectTimesOutWithBusyCursor()
{
    CommFixture f;
    QVERIFY(f.Start());
    FullListener full;
    QVERIFY(full.Open());
    f.UseTcp(5, full.port);
    f.Address(5);
    // Starts at -1 for "timer did not run", and becomes -2 for "no override cursor" or else the
    // cursor shape.
    int cursorSeen = -1;
    // Fires 1 s into the 3 s connect attempt. It only runs if `InitTCP_IP` processes events while
    // it waits.
    QTimer::singleShot(1000, [&] {
        const QCursor* c = QGuiApplication::overrideCursor();
        cursorSeen = c ? int(c->shape()) : -2;
    });
    QElapsedTimer clock;
    clock.start();
    InitTCP_IP(f.st());
    const qint64 ms = clock.elapsed();
    QCOMPARE(f.Link(5).tcpcon, int16_t(0));
    QCOMPARE(f.st().links.sensor[5].enableSensor, 0);
    QCOMPARE(cursorSeen, int(Qt::WaitCursor));
    // The busy cursor is removed again once the attempt has given up.
    QVERIFY(!QGuiApplication::overrideCursor());
    // The lower bound of 2900 ms leaves slack for timer granularity around the 3000 ms limit.
    QVERIFY2(ms >= 2900 && ms < 5000, qPrintable(QString::number(ms)));
}

void TestLinks::peerClosingDropsTheSensor()
{
    CommFixture f;
    // The first simulated sensor hangs up when it gets an order, and the second behaves normally.
    QVERIFY(f.Start({TcpSensor({}, sim::Fault::Disconnect, 0), TcpSensor()}));
    ConnectSensor(f, 6, f.sim.tcpPort(0));
    ConnectSensor(f, 7, f.sim.tcpPort(1));
    // Sensor 7's status is set by hand so the test can show that the other sensor's hang-up does
    // not overwrite it.
    f.PageField(names::statusSens, 7)->setText(QStringLiteral("SIM SENSOR 2"));

    SendOrder(f, 6, ORDER_DATA); // the sensor hangs up on it
    // The disconnect arrives as an asynchronous event, so the test polls until the link is marked
    // closed.
    QTRY_COMPARE(f.Link(6).tcpcon, int16_t(0));
    QCOMPARE(f.SensorStatus(6), QStringLiteral("Sensor is Disconnected."));
    QCOMPARE(f.st().links.sensor[6].enableSensor, 0);

    QCOMPARE(f.Link(7).tcpcon, int16_t(1));
    QCOMPARE(f.st().links.sensor[7].enableSensor, 1);
    QCOMPARE(f.SensorStatus(7), QStringLiteral("SIM SENSOR 2"));
}

void TestLinks::ownClosesDoNotDropSensors_data()
{
    // Three ways this program closes conversations itself: closing all of them, reconnecting one
    // sensor, or opening a trial on link 0.
    QTest::addColumn<QString>("close");
    QTest::newRow("DisconnectTcpIp") << "all";
    QTest::newRow("reconnect of sensor 1") << "reconnect";
    QTest::newRow("trial on link 0") << "trial";
}

// Only the sensor hanging up disables it; closes made here leave flags and status lines alone.
void TestLinks::ownClosesDoNotDropSensors()
{
    QFETCH(QString, close);
    CommFixture f;
    QVERIFY(f.Start({TcpSensor(), TcpSensor(), TcpSensor()}));
    ConnectSensor(f, 1, f.sim.tcpPort(0));
    ConnectSensor(f, 5, f.sim.tcpPort(1));
    QTRY_VERIFY(f.sim.connected(0) && f.sim.connected(1));
    f.PageField(names::statusSens, 1)->setText(QStringLiteral("one"));
    f.PageField(names::statusSens, 5)->setText(QStringLiteral("five"));
    // Kept to show that the reconnect gets a new conversation, not the old one.
    const unsigned firstHandle = f.Link(1).tcp_hconversation;

    if (close == QLatin1String("all")) {
        DisconnectTcpIp(f.st());
        QCOMPARE(f.Link(1).tcpcon, int16_t(0));
        QCOMPARE(f.Link(5).tcpcon, int16_t(0));
        QTRY_VERIFY(!f.sim.connected(0) && !f.sim.connected(1));
    } else if (close == QLatin1String("reconnect")) {
        // Addressing sensor 1 again and opening the links replaces only its conversation. Sensor 5
        // stays connected.
        f.Address(1);
        InitTCP_IP(f.st());
        QCOMPARE(f.Link(1).tcpcon, int16_t(1));
        QVERIFY(f.Link(1).tcp_hconversation != firstHandle);
        QCOMPARE(f.Link(5).tcpcon, int16_t(1));
    } else {
        // A trial on link 0 closes the sensors' conversations, as the zero `tcpcon` values show,
        // and connects only to the simulator's third sensor.
        f.AddressTrialTcp(f.sim.tcpPort(2));
        InitTCP_IP(f.st());
        QCOMPARE(f.Link(0).tcpcon, int16_t(1));
        QCOMPARE(f.Link(1).tcpcon, int16_t(0));
        QCOMPARE(f.Link(5).tcpcon, int16_t(0));
        QTRY_VERIFY(!f.sim.connected(0) && !f.sim.connected(1));
        QVERIFY(f.sim.connected(2));
    }
    QTest::qWait(200); // any late event of the closed conversations would arrive now
    QCOMPARE(f.SensorStatus(1), QStringLiteral("one"));
    QCOMPARE(f.SensorStatus(5), QStringLiteral("five"));
    QCOMPARE(f.st().links.sensor[1].enableSensor, 1);
    QCOMPARE(f.st().links.sensor[5].enableSensor, 1);
}

void TestLinks::linkZeroIgnoresEventsOfAnEarlierTrial()
{
    CommFixture f;
    QVERIFY(f.Start({TcpSensor({}, sim::Fault::Disconnect, 0)}));
    f.AddressTrialTcp(f.sim.tcpPort(0));
    InitTCP_IP(f.st());
    // The first trial's handle is kept. The second `InitTCP_IP` replaces link 0's conversation
    // with a new handle.
    const unsigned earlier = f.Link(0).tcp_hconversation;
    InitTCP_IP(f.st());
    QCOMPARE(f.Link(0).tcpcon, int16_t(1));
    QVERIFY(f.Link(0).tcp_hconversation != earlier);

    // A disconnect event carrying the earlier handle does not match link 0's current conversation
    // and leaves the link open.
    ClientTCPCB(f.st(), earlier, platform::TCP_DISCONNECT, 0);
    QCOMPARE(f.Link(0).tcpcon, int16_t(1));

    // The current conversation's hang-up does count.
    SendOrder(f, 0, ORDER_DATA);
    QTRY_COMPARE(f.Link(0).tcpcon, int16_t(0));
}

// Counter 36 stores a full reply from offset 0. Counter 10 stores 10 bytes at offset 26 (36 - 10).
// Counter 0 stores nothing. -5 is treated like 0, and 50 is capped at 36 from offset 0.
void TestLinks::dataReadyKeepsCounterInRange_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("offset"); // where the arriving bytes are to land
    QTest::addColumn<int>("stored");
    QTest::newRow("armed") << 36 << 0 << 36;
    QTest::newRow("10 missing") << 10 << 26 << 10;
    QTest::newRow("complete") << 0 << 0 << 0;
    QTest::newRow("below 0") << -5 << 0 << 0;
    QTest::newRow("above 36") << 50 << 0 << 36;
}

// Whatever the counter was set to, the bytes land inside the reply's 36 bytes and the counter
// ends between 0 and 36.
void TestLinks::dataReadyKeepsCounterInRange()
{
    QFETCH(int, counter);
    QFETCH(int, offset);
    QFETCH(int, stored);
    CommFixture f;
    QVERIFY(f.Start({TcpSensor(QString::fromLatin1(kId36))}));
    ConnectSensor(f, 2, f.sim.tcpPort(0));
    SensorLink& link = f.Link(2);
    // Marks the buffer with 0x5A so any byte the handler did not write stays visible.
    std::memset(link.szReadBufTCP, 0x5A, sizeof link.szReadBufTCP);
    link.bytesToRead = counter;

    SendOrder(f, 2, ORDER_IDENTIFY);
    // Waits until the stored bytes plus those still buffered in the runtime make up the whole
    // 36-byte reply.
    QTRY_COMPARE(f.st().tcp.BytesBuffered(link.tcp_hconversation) + stored, qint64(kFrameBytes));
    QTRY_COMPARE(link.bytesToRead, 0);
    QTest::qWait(100);
    QCOMPARE(link.bytesToRead, 0);
    // Bytes the counter did not allow stay buffered in the runtime, for example 26 of them in the
    // "10 missing" row.
    QCOMPARE(f.st().tcp.BytesBuffered(link.tcp_hconversation), qint64(kFrameBytes - stored));

    // The expected buffer is 0x5A everywhere except `stored` reply bytes at `offset`. In the "10
    // missing" row, "ABCDEFGHIJ" fills bytes 26 to 35.
    QByteArray expected(sizeof link.szReadBufTCP, char(0x5A));
    expected.replace(offset, stored, kId36.left(stored));
    QCOMPARE(QByteArray(link.szReadBufTCP, sizeof link.szReadBufTCP), expected);
}

// A reply that came while the link was not armed is taken as soon as the link is armed, though
// nothing new arrives.
void TestLinks::leftOverBytesDeliveredWhenArmed()
{
    CommFixture f;
    QVERIFY(f.Start({TcpSensor(QString::fromLatin1(kId36))}));
    ConnectSensor(f, 8, f.sim.tcpPort(0));
    SensorLink& link = f.Link(8);
    // A counter of 0 means the link is not armed, so the reply that follows stays buffered in the
    // runtime.
    link.bytesToRead = 0;
    SendOrder(f, 8, ORDER_IDENTIFY);
    QTRY_COMPARE(f.st().tcp.BytesBuffered(link.tcp_hconversation), qint64(kFrameBytes));
    QTest::qWait(100);
    QCOMPARE(link.bytesToRead, 0);
    // The order count is kept to show that arming sends no new order.
    const quint64 orders = f.sim.ordersReceived(0);

    // Arming sets the counter to a whole frame and then takes the buffered reply without waiting
    // for new data.
    ArmLink(f.st(), 8);
    QCOMPARE(link.bytesToRead, kFrameBytes);
    QTRY_COMPARE(link.bytesToRead, 0);
    QCOMPARE(QByteArray(link.szReadBufTCP, kFrameBytes), kId36);
    QCOMPARE(f.st().tcp.BytesBuffered(link.tcp_hconversation), qint64(0));
    QCOMPARE(f.sim.ordersReceived(0), orders);

    // Armed with nothing waiting: the counter stays until bytes come.
    ArmLink(f.st(), 8);
    QTest::qWait(100);
    QCOMPARE(link.bytesToRead, kFrameBytes);
}

void TestLinks::readErrorLeavesCounterAndBuffer()
{
    CommFixture f;
    QVERIFY(f.Start());
    SensorLink& link = f.Link(4);
    // Fakes an open link with a handle that names no conversation, so the runtime's read fails
    // inside the data-ready handler.
    link.tcpcon = 1;
    link.tcp_hconversation = 0xFFFFFFF0u; // no such conversation: the runtime's read fails
    link.bytesToRead = 20;
    std::memset(link.szReadBufTCP, 0x5A, sizeof link.szReadBufTCP);
    ClientTCPCB_Sensor(f.st(), 4, link.tcp_hconversation, platform::TCP_DATAREADY, 0);
    // A failed read leaves a negative `bytesRead` and touches neither the counter nor the buffer.
    QVERIFY(f.st().links.bytesRead < 0);
    QCOMPARE(link.bytesToRead, 20);
    QCOMPARE(QByteArray(link.szReadBufTCP, sizeof link.szReadBufTCP),
             QByteArray(sizeof link.szReadBufTCP, char(0x5A)));
}

// The trap ports are where a cut to 16 bits would lead. 70000 - 65536 = 4464; -65531 + 65536 = 5;
// 4294967297 = 2^32 + 1 gives 1. Leading blank, plus sign and trailing letter around the real port
// still connect.
void TestLinks::portTexts_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<QString>("text"); // %1: the simulated sensor's port
    QTest::addColumn<int>("trap");     // where a port cut to 16 bits would lead; 0: none
    QTest::addColumn<bool>("connects");
    for (int link : {0, 7}) {
        const QByteArray l = link == 0 ? "link 0: " : "sensor 7: ";
        QTest::newRow(l + "\"0\"") << link << "0" << 0 << false;
        QTest::newRow(l + "\"70000\"") << link << "70000" << 4464 << false;
        QTest::newRow(l + "\"abc\"") << link << "abc" << 0 << false;
        QTest::newRow(l + "empty") << link << "" << 0 << false;
        QTest::newRow(l + "\"-65531\"") << link << "-65531" << 5 << false;
        QTest::newRow(l + "overflow") << link << "4294967297" << 1 << false;
        QTest::newRow(l + "\" +port x\"") << link << " +%1x" << 0 << true;
    }
}

// A port outside 1 to 65535 is a failed connect and nothing is tried; text around a valid
// number follows the conversion rule of the settings.
void TestLinks::portTexts()
{
    QFETCH(int, link);
    QFETCH(QString, text);
    QFETCH(int, trap);
    QFETCH(bool, connects);
    CommFixture f;
    QVERIFY(f.Start({TcpSensor()}));
    // Puts the simulator's actual port into texts that carry the placeholder.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(f.sim.tcpPort(0));
    QTcpServer trapServer;
    // A trap server is set up only when the row names one and its port is free. Otherwise the
    // no-connection check is skipped.
    const bool trapSet = trap != 0 && trapServer.listen(QHostAddress::LocalHost, quint16(trap));

    // Link 0 gets the text as it stands. Sensor 7 gets it converted by `config::PortNumberValue`,
    // after `UseTcp` with port 0.
    if (link == 0) {
        f.AddressTrialTcp(text);
        InitTCP_IP(f.st());
    } else {
        f.UseTcp(link, 0);
        f.st().links.sensor[size_t(link)].portNum = config::PortNumberValue(text);
        f.Address(link);
        InitTCP_IP(f.st());
        QCOMPARE(f.st().links.sensor[size_t(link)].enableSensor, connects ? 1 : 0);
    }
    QCOMPARE(f.Link(link).tcpcon, int16_t(connects ? 1 : 0));
    // Nothing may reach the trap port within 100 ms, so the text was not cut to 16 bits and then
    // used.
    if (trapSet)
        QVERIFY(!trapServer.waitForNewConnection(100));
    if (connects)
        QTRY_VERIFY(f.sim.connected(0));
}

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(TestLinks)
#include "tst_links.moc"
