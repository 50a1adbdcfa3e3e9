// The stop order and the identification request over real links to simulated sensors.
#include "CommFixture.h"

#include "comm/CommandExchange.h"
#include "core/Frame.h"
#include "comm/SensorLinks.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <cstring>

using namespace comm;

class TestExchange : public QObject {
    Q_OBJECT
private slots:
    void identification_data();
    void identification();
    void shortAnswerTimesOut_data();
    void shortAnswerTimesOut();
    void disabledTcpSensorGetsNothing();
    void closedTrialLinkIsNotWritten();
    void bytesFromBeforeTheRequestAreNotTheAnswer();
};

void TestExchange::identification_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<int>("link"); // 0: the dialog's trial link
    QTest::addColumn<bool>("split");
    QTest::addColumn<QString>("dialogShows");
    const QString id = QStringLiteral("TENSOR 7 V2.31");
    for (bool split : {false, true}) {
        const QByteArray how = split ? " in two pieces" : " in one piece";
        QTest::newRow("tcp link 0" + how) << true << 0 << split << id;
        // The dialog judges link 0, whose counter a sensor's TCP link leaves at 36.
        QTest::newRow("tcp sensor 3" + how) << true << 3 << split << "TIMEOUT";
        QTest::newRow("serial link 0" + how) << false << 0 << split << id;
        QTest::newRow("serial sensor 6" + how) << false << 6 << split << id;
    }
}

void TestExchange::identification()
{
    QFETCH(bool, tcp);
    QFETCH(int, link);
    QFETCH(bool, split);
    QFETCH(QString, dialogShows);
    const QByteArray id = "TENSOR 7 V2.31";
    const sim::Fault fault = split ? sim::Fault::Split : sim::Fault::None;
    const int gapMs = 400;
    CommFixture f;
    QVERIFY(f.Start({tcp ? TcpSensor(QString::fromLatin1(id), fault, gapMs)
                         : PtySensor(5, QString::fromLatin1(id), fault, gapMs)}));
    if (link == 0) {
        if (tcp)
            f.AddressTrialTcp(f.sim.tcpPort(0));
        else
            f.AddressTrialSerial(5);
    } else {
        if (tcp)
            f.UseTcp(link, f.sim.tcpPort(0));
        else
            f.UseSerial(link, 5);
        f.Address(link);
    }
    if (tcp)
        InitTCP_IP(f.st());
    else
        InitRS232(f.st());

    QElapsedTimer clock;
    clock.start();
    CheckConfComLine(f.st());
    const qint64 ms = clock.elapsed();

    QCOMPARE(f.Link(link).bytesToRead, 0);
    const char* answer = tcp && link != 0 ? f.Link(link).szReadBufTCP : f.st().proto.szReadBuf;
    QCOMPARE(QByteArray(answer, kFrameBytes), IdBytes(id));
    QCOMPARE(f.ConfStatus(), dialogShows);
    QCOMPARE(f.st().proto.order, uint16_t(ORDER_IDENTIFY));
    QCOMPARE(f.sim.ordersReceived(0), quint64(2)); // the stop order, then the request
    if (split)                                     // the wait went on for the second piece
        QVERIFY2(ms >= gapMs, qPrintable(QString::number(ms)));
    QVERIFY2(ms < 3000, qPrintable(QString::number(ms))); // ended with the answer, not the time-out
}

void TestExchange::shortAnswerTimesOut_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::newRow("serial") << false;
    QTest::newRow("tcp") << true;
}

// 30 of the 36 bytes: the whole 3.0 s pass, the window stays live, and 6 bytes stay missing.
void TestExchange::shortAnswerTimesOut()
{
    QFETCH(bool, tcp);
    CommFixture f;
    QVERIFY(f.Start({tcp ? TcpSensor({}, sim::Fault::Short) : PtySensor(3, {}, sim::Fault::Short)}));
    if (tcp)
        f.UseTcp(2, f.sim.tcpPort(0));
    else
        f.UseSerial(2, 3);
    f.Address(2);
    if (tcp)
        InitTCP_IP(f.st());
    else
        InitRS232(f.st());

    bool timerRan = false;
    QTimer::singleShot(500, [&] { timerRan = true; });
    QElapsedTimer clock;
    clock.start();
    CheckConfComLine(f.st());
    const qint64 ms = clock.elapsed();

    QCOMPARE(f.Link(2).bytesToRead, 6);
    if (!tcp) {
        QCOMPARE(f.st().links.dataSize, 30);
        QCOMPARE(f.Link(0).bytesToRead, 6);
    }
    QCOMPARE(f.ConfStatus(), QStringLiteral("TIMEOUT"));
    QVERIFY(timerRan);
    QVERIFY2(ms >= 3000 && ms < 5000, qPrintable(QString::number(ms)));
}

// A sensor dropped earlier gets neither the stop order nor the request, and nobody waits for it.
void TestExchange::disabledTcpSensorGetsNothing()
{
    CommFixture f;
    QVERIFY(f.Start({TcpSensor()}));
    f.UseTcp(4, f.sim.tcpPort(0));
    f.Address(4);
    InitTCP_IP(f.st());
    QCOMPARE(f.Link(4).tcpcon, int16_t(1));
    f.st().links.sensor[4].enableSensor = 0;

    QElapsedTimer clock;
    clock.start();
    CheckConfComLine(f.st());
    const qint64 ms = clock.elapsed();
    QTest::qWait(200);
    QCOMPARE(f.sim.ordersReceived(0), quint64(0));
    QCOMPARE(f.Link(4).bytesToRead, kFrameBytes);
    QCOMPARE(f.ConfStatus(), QStringLiteral("TIMEOUT"));
    QVERIFY2(ms >= 100 && ms < 2000, qPrintable(QString::number(ms))); // the pause, no wait
}

// A closed trial link is neither written nor waited for.
void TestExchange::closedTrialLinkIsNotWritten()
{
    CommFixture f;
    QVERIFY(f.Start({TcpSensor()}));
    f.AddressTrialTcp(f.sim.tcpPort(0));
    InitTCP_IP(f.st());
    const unsigned handle = f.Link(0).tcp_hconversation;
    DisconnectTcpIp(f.st());
    QTRY_VERIFY(!f.sim.connected(0));
    // Link 0 still carries the handle of the closed conversation; nothing may go there.
    QCOMPARE(f.Link(0).tcp_hconversation, handle);
    QElapsedTimer clock;
    clock.start();
    CheckConfComLine(f.st());
    const qint64 ms = clock.elapsed();
    QVERIFY2(ms < 2000, qPrintable(QString::number(ms))); // nothing asked, nothing awaited
    QTest::qWait(100);
    QCOMPARE(f.sim.ordersReceived(0), quint64(0));
    QCOMPARE(f.Link(0).bytesToRead, kFrameBytes);
    QCOMPARE(f.ConfStatus(), QStringLiteral("TIMEOUT"));
}

// A data frame left in the link from before is not taken for the identification.
void TestExchange::bytesFromBeforeTheRequestAreNotTheAnswer()
{
    CommFixture f;
    QVERIFY(f.Start({TcpSensor(QStringLiteral("IDENT"))}));
    f.UseTcp(2, f.sim.tcpPort(0));
    f.Address(2);
    InitTCP_IP(f.st());
    SensorLink& link = f.Link(2);
    link.bytesToRead = 0;
    Protocol p;
    FillTxBuf(p, ORDER_DATA, 0);
    f.st().tcp.ClientTCPWrite(link.tcp_hconversation, p.szWriteBuf, kFrameBytes, 3000);
    QTRY_COMPARE(f.st().tcp.BytesBuffered(link.tcp_hconversation), qint64(kFrameBytes));

    CheckConfComLine(f.st());
    QCOMPARE(link.bytesToRead, 0);
    QCOMPARE(QByteArray(link.szReadBufTCP, kFrameBytes), IdBytes("IDENT"));
}

QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
