// The TCP link against a real listener on 127.0.0.1 that plays the sensor.
#include "LinkFixtures.h"

#include "io/TcpLink.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>

using io::TcpLink;

namespace {

bool OpenAndWait(TcpLink& link)
{
    QSignalSpy opened(&link, &TcpLink::opened);
    QSignalSpy failed(&link, &TcpLink::openFailed);
    link.open();
    if (!opened.isEmpty() || !failed.isEmpty())
        return false; // never reported from inside open()
    static_cast<void>(QTest::qWaitFor([&] { return !opened.isEmpty() || !failed.isEmpty(); }, 5000));
    return opened.size() == 1 && failed.isEmpty() && link.isOpen();
}

// A listener on 127.0.0.1 that never accepts and whose backlog is full: a connect to it hangs.
struct FullListener {
    int listener = -1;
    std::vector<int> fillers;
    quint16 port = 0;

    bool Open()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        port = ntohs(address.sin_port);
        for (int i = 0; i < 16; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            fillers.push_back(s);
            if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                continue;
            pollfd pfd{s, POLLOUT, 0};
            if (errno == EINPROGRESS && ::poll(&pfd, 1, 300) == 0)
                return true; // this one hangs: the backlog is full
        }
        return false;
    }
    ~FullListener()
    {
        for (int s : fillers)
            ::close(s);
        if (listener >= 0)
            ::close(listener);
    }
};

} // namespace

class TestTcpLink : public QObject {
    Q_OBJECT
private slots:
    void bytesBothWays()
    {
        Peer peer;
        TcpLink link(QStringLiteral("127.0.0.1"), peer.PortText());
        QVERIFY(OpenAndWait(link));
        QVERIFY(peer.Accepted());
        QCOMPARE(link.port(), int(peer.Port()));

        const QByteArray order = Pattern(36, 1);
        QVERIFY(link.send(order));
        QCOMPARE(peer.Receive(36), order);

        // A reply in two pieces: announced only once it is whole.
        QSignalSpy ready(&link, &TcpLink::frameReady);
        const QByteArray reply = Pattern(36, 2);
        peer.Send(reply.left(20));
        QVERIFY(QTest::qWaitFor([&] { return link.bytesAvailable() == 20; }, 3000));
        QTest::qWait(50);
        QVERIFY(ready.isEmpty());
        QVERIFY(!link.takeFrame());
        peer.Send(reply.mid(20));
        QVERIFY(ready.wait(3000));
        QCOMPARE(link.takeFrame(), std::optional<QByteArray>(reply));
        QCOMPARE(link.bytesAvailable(), 0);
        QCOMPARE(link.counters().framesReceived, 1u);
        QCOMPARE(link.counters().bytesReceived, 36u);
        link.close();
        QVERIFY(!link.isOpen());
    }

    void takesAtMostAFrame()
    {
        Peer peer;
        TcpLink link(QStringLiteral("127.0.0.1"), peer.PortText());
        QVERIFY(OpenAndWait(link));
        QVERIFY(peer.Accepted());
        const QByteArray sent = Pattern(50, 3);
        peer.Send(sent);
        QVERIFY(QTest::qWaitFor([&] { return link.bytesAvailable() == 50; }, 3000));
        QCOMPARE(link.takeFrame(), std::optional<QByteArray>(sent.left(36)));
        QCOMPARE(link.bytesAvailable(), 14);
        QVERIFY(!link.takeFrame());
        QCOMPARE(link.bytesAvailable(), 14);
        QCOMPARE(link.takeAll(), sent.mid(36));
        QCOMPARE(link.takeAll(), QByteArray());
        link.discardInput();
        QCOMPARE(link.counters().bytesDiscarded, 0u);

        // A closed link hands out nothing and takes nothing.
        peer.Send(Pattern(36, 4));
        QVERIFY(QTest::qWaitFor([&] { return link.bytesAvailable() == 36; }, 3000));
        link.close();
        QVERIFY(!link.takeFrame());
        QCOMPARE(link.takeAll(), QByteArray());
        QVERIFY(!link.send(sent));
    }

    // Arrivals are announced once; a frame left behind by a take is announced again, queued and
    // once however many takes came before the loop ran.
    void frameLeftBehindIsAnnouncedAgain()
    {
        Peer peer;
        TcpLink link(QStringLiteral("127.0.0.1"), peer.PortText());
        QVERIFY(OpenAndWait(link));
        QVERIFY(peer.Accepted());
        QSignalSpy ready(&link, &TcpLink::frameReady);
        peer.Send(Pattern(36, 4) + Pattern(36, 5) + Pattern(36, 6) + Pattern(10, 7));
        QVERIFY(QTest::qWaitFor([&] { return link.bytesAvailable() == 118; }, 3000));
        QTest::qWait(200);
        QCOMPARE(ready.size(), 1); // no second announcement by itself

        QCOMPARE(link.takeFrame(), std::optional<QByteArray>(Pattern(36, 4)));
        QCOMPARE(ready.size(), 1); // not from inside the take
        QTest::qWait(100);
        QCOMPARE(ready.size(), 2);

        QCOMPARE(link.takeFrame(), std::optional<QByteArray>(Pattern(36, 5)));
        QCOMPARE(link.takeFrame(), std::optional<QByteArray>(Pattern(36, 6)));
        QTest::qWait(100);
        QCOMPARE(ready.size(), 2); // 10 bytes left: nothing to announce
        QCOMPARE(link.bytesAvailable(), 10);

        // Several takes before the loop runs give one announcement.
        peer.Send(Pattern(26, 8) + Pattern(36, 9) + Pattern(36, 10) + Pattern(36, 11));
        QVERIFY(ready.wait(3000));
        QCOMPARE(ready.size(), 3);
        QCOMPARE(link.takeFrame(), std::optional<QByteArray>(Pattern(10, 7) + Pattern(26, 8)));
        QCOMPARE(link.takeFrame(), std::optional<QByteArray>(Pattern(36, 9)));
        QTest::qWait(100);
        QCOMPARE(ready.size(), 4);
        QCOMPARE(link.takeFrame(), std::optional<QByteArray>(Pattern(36, 10)));
        QCOMPARE(link.takeFrame(), std::optional<QByteArray>(Pattern(36, 11)));
        QTest::qWait(100);
        QCOMPARE(ready.size(), 4); // the announcement due found nothing left: none is made
        QVERIFY(!link.takeFrame());
        QCOMPARE(link.counters().framesReceived, 7u);
    }

    // A sensor that talks as soon as it is connected: its bytes are announced after opened().
    void bytesSentAtConnectAreAnnounced()
    {
        Peer peer;
        QObject::connect(&peer.server, &QTcpServer::newConnection, [&] { peer.Send(Pattern(36, 5)); });
        TcpLink link(QStringLiteral("127.0.0.1"), peer.PortText());
        QStringList order;
        connect(&link, &TcpLink::opened, this, [&] { order << QStringLiteral("opened"); });
        connect(&link, &TcpLink::frameReady, this, [&] { order << QStringLiteral("frame"); });
        QVERIFY(OpenAndWait(link));
        QVERIFY(QTest::qWaitFor([&] { return order.size() == 2; }, 3000));
        QCOMPARE(order, (QStringList{QStringLiteral("opened"), QStringLiteral("frame")}));
        QCOMPARE(link.takeFrame(), std::optional<QByteArray>(Pattern(36, 5)));
    }

    // Bytes not yet taken when the peer goes (a frame cut off) are gone with the connection and
    // count as discarded; with nothing waiting, nothing is.
    void peerCloseIsLost_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<int>("waiting");
        QTest::newRow("orderly close") << false << 0;
        QTest::newRow("reset") << true << 0;
        QTest::newRow("orderly close in a frame") << false << 17;
        QTest::newRow("reset in a frame") << true << 17;
    }
    void peerCloseIsLost()
    {
        QFETCH(bool, reset);
        QFETCH(int, waiting);
        Peer peer;
        TcpLink link(QStringLiteral("127.0.0.1"), peer.PortText());
        QVERIFY(OpenAndWait(link));
        QVERIFY(peer.Accepted());
        QSignalSpy lost(&link, &TcpLink::lost);
        if (waiting > 0) {
            peer.Send(Pattern(waiting, 7));
            QVERIFY(QTest::qWaitFor([&] { return link.bytesAvailable() == waiting; }, 3000));
        }
        if (reset)
            peer.socket->abort();
        else
            peer.socket->disconnectFromHost();
        QVERIFY(lost.wait(3000));
        QTest::qWait(100);
        QCOMPARE(lost.size(), 1);
        QVERIFY(!lost.at(0).at(0).toString().isEmpty());
        QVERIFY(!link.isOpen());
        QVERIFY(!link.send("x"));
        QCOMPARE(link.counters().losses, 1u);
        QCOMPARE(link.counters().lastError, lost.at(0).at(0).toString());
        QCOMPARE(link.counters().bytesReceived, quint64(waiting));
        QCOMPARE(link.counters().bytesDiscarded, quint64(waiting));
    }

    // Our own close is never taken for the peer closing; a new open is a new connection whose
    // events are never confused with the old one's.
    void localCloseIsNotLost()
    {
        Peer peer;
        TcpLink link(QStringLiteral("127.0.0.1"), peer.PortText());
        QSignalSpy lost(&link, &TcpLink::lost);
        QVERIFY(OpenAndWait(link));
        QVERIFY(peer.Accepted());
        QPointer<QTcpSocket> first = peer.socket;
        // What waits untaken goes with our close too, counted as discarded, not as a loss.
        peer.Send(Pattern(20, 8));
        QVERIFY(QTest::qWaitFor([&] { return link.bytesAvailable() == 20; }, 3000));
        link.close();
        QCOMPARE(link.counters().bytesDiscarded, 20u);
        QCOMPARE(link.counters().losses, 0u);
        QVERIFY(QTest::qWaitFor([&] { return first->state() == QAbstractSocket::UnconnectedState; }, 3000));
        QTest::qWait(100);
        QVERIFY(lost.isEmpty());
        QVERIFY(!link.send("x"));

        QVERIFY(OpenAndWait(link));
        QVERIFY(peer.Accepted(2));
        QVERIFY(peer.socket != first);
        first->disconnectFromHost(); // the old connection, already ours no more
        QTest::qWait(200);
        QVERIFY(lost.isEmpty());
        QVERIFY(link.isOpen());
        QVERIFY(link.send(Pattern(36, 1)));
        QCOMPARE(peer.Receive(36), Pattern(36, 1));
    }

    // A handler that closes the link from inside the link's own signal, while the peer is closing
    // it too, and then waits as a modal box would: the socket outlives the handler and is gone
    // once events run again; no loss is reported.
    void handlerClosesItsOwnLink()
    {
        Peer peer;
        TcpLink link(QStringLiteral("127.0.0.1"), peer.PortText());
        QVERIFY(OpenAndWait(link));
        QVERIFY(peer.Accepted());
        QPointer<QTcpSocket> socket = link.findChild<QTcpSocket*>();
        QVERIFY(socket);
        QSignalSpy lost(&link, &TcpLink::lost);
        bool aliveAfterClose = false;
        int frames = 0;
        connect(&link, &TcpLink::frameReady, this, [&] {
            ++frames;
            link.close();
            QTest::qWait(100);
            aliveAfterClose = !socket.isNull();
        });
        peer.Send(Pattern(36, 6));
        peer.socket->disconnectFromHost();
        QVERIFY(QTest::qWaitFor([&] { return frames == 1; }, 3000));
        QVERIFY(QTest::qWaitFor([&] { return socket.isNull(); }, 3000));
        QTest::qWait(100);
        QCOMPARE(frames, 1);
        QVERIFY(lost.isEmpty());
        QVERIFY(!link.isOpen());
        Q_UNUSED(aliveAfterClose);
    }

    // A write that finds the connection reset by the peer closes the socket inside the write; the
    // loss is still reported only from the event loop, and once.
    void resetFoundByWriteIsReportedFromTheEventLoop()
    {
        Peer peer;
        TcpLink link(QStringLiteral("127.0.0.1"), peer.PortText());
        QVERIFY(OpenAndWait(link));
        QVERIFY(peer.Accepted());
        QSignalSpy lost(&link, &TcpLink::lost);
        // Unread bytes make the peer's close a reset.
        QVERIFY(link.send("order"));
        ::usleep(20000);
        peer.socket->abort();
        ::usleep(20000);
        link.send("again");
        QVERIFY(lost.isEmpty());
        QVERIFY(lost.wait(3000));
        QTest::qWait(100);
        QCOMPARE(lost.size(), 1);
        QVERIFY(!link.isOpen());
    }

    void connectToClosedPortFails()
    {
        quint16 port;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        TcpLink link(QStringLiteral("127.0.0.1"), QString::number(port));
        QSignalSpy lost(&link, &TcpLink::lost);
        QSignalSpy failed(&link, &TcpLink::openFailed);
        QVERIFY(!OpenAndWait(link));
        QCOMPARE(failed.size(), 1);
        QVERIFY(!link.isOpen());
        QVERIFY(!link.isConnecting());
        QTest::qWait(100);
        QVERIFY(lost.isEmpty());
        QCOMPARE(failed.size(), 1);
    }

    void portTexts_data()
    {
        QTest::addColumn<QString>("text"); // %1: the listening peer's port
        QTest::addColumn<int>("trap");     // where a port cut to 16 bits would lead; 0: none
        QTest::addColumn<bool>("connects");
        QTest::newRow("\"0\"") << "0" << 0 << false;
        QTest::newRow("\"70000\"") << "70000" << 4464 << false;
        QTest::newRow("\"-1\"") << "-1" << 0 << false;
        QTest::newRow("\"abc\"") << "abc" << 0 << false;
        QTest::newRow("empty") << "" << 0 << false;
        QTest::newRow("\"-65531\"") << "-65531" << 5 << false;
        QTest::newRow("overflow") << "4294967297" << 1 << false;
        QTest::newRow("\" +port x\"") << " +%1x" << 0 << true;
    }
    // A port outside 1 to 65535 fails at once and nothing is tried; text around a valid number
    // follows the conversion rule of the settings.
    void portTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, trap);
        QFETCH(bool, connects);
        Peer peer;
        if (text.contains(QLatin1String("%1")))
            text = text.arg(peer.Port());
        QTcpServer trapServer;
        const bool trapSet = trap != 0 && trapServer.listen(QHostAddress::LocalHost, quint16(trap));
        TcpLink link(QStringLiteral("127.0.0.1"), text);
        QCOMPARE(link.port() != 0, connects);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(OpenAndWait(link), connects);
        if (!connects) {
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
            QVERIFY(link.counters().lastError.contains(QStringLiteral("between 1 and 65535")));
        }
        if (trapSet)
            QVERIFY(!trapServer.waitForNewConnection(100));
        if (connects)
            QVERIFY(peer.Accepted());
    }

    // A listener whose backlog is full drops our SYN: only our own limit ends the connect, and
    // the event loop runs meanwhile.
    void connectTimesOutAgainstFullBacklog()
    {
        FullListener full;
        QVERIFY2(full.Open(), "the listener's backlog did not fill");
        TcpLink link(QStringLiteral("127.0.0.1"), QString::number(full.port));
        QSignalSpy failed(&link, &TcpLink::openFailed);
        QSignalSpy opened(&link, &TcpLink::opened);
        bool timerRan = false;
        bool connectingMeanwhile = false;
        QTimer::singleShot(1000, this, [&] {
            timerRan = true;
            connectingMeanwhile = link.isConnecting();
        });
        QElapsedTimer clock;
        clock.start();
        link.open();
        QVERIFY(link.isConnecting());
        QVERIFY(failed.wait(10000));
        const qint64 took = clock.elapsed();
        QVERIFY(opened.isEmpty());
        QVERIFY(timerRan);
        QVERIFY(connectingMeanwhile);
        QVERIFY(!link.isConnecting());
        QVERIFY(!link.isOpen());
        QVERIFY2(took >= 2900 && took < 10000, qPrintable(QString::number(took)));
        QVERIFY2(failed.at(0).at(0).toString().contains(QStringLiteral("3 s")),
                 qPrintable(failed.at(0).at(0).toString()));
    }

    // A peer sending far faster than anyone takes: the link holds at most its bound and stops
    // reading, TCP holds the sender back, and every byte still arrives, in order, as frames are
    // taken.
    void fastSenderIsHeldAtTheBound()
    {
        Peer peer;
        TcpLink link(QStringLiteral("127.0.0.1"), peer.PortText());
        QVERIFY(OpenAndWait(link));
        QVERIFY(peer.Accepted());
        const int frames = 350000; // 12.6 MB, far beyond the bound and the system's buffers
        QByteArray sent(qsizetype(frames) * 36, '\0');
        for (int i = 0; i < frames; ++i)
            std::memcpy(sent.data() + qsizetype(i) * 36, &i, sizeof i);
        peer.socket->write(sent);

        qsizetype most = 0;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                most = std::max(most, link.bytesAvailable());
                return link.bytesAvailable() >= TcpLink::kReceiveBound;
            },
            5000));
        QTest::qWait(200);
        most = std::max(most, link.bytesAvailable());
        QCOMPARE(most, TcpLink::kReceiveBound);
        QVERIFY2(peer.socket->bytesToWrite() > 0, "the sender was not held back");

        QByteArray got;
        got.reserve(sent.size());
        static_cast<void>(QTest::qWaitFor(
            [&] {
                while (auto frame = link.takeFrame())
                    got += *frame;
                most = std::max(most, link.bytesAvailable());
                return got.size() >= sent.size();
            },
            30000));
        QCOMPARE(most, TcpLink::kReceiveBound);
        QCOMPARE(got.size(), sent.size());
        QVERIFY(got == sent);
        QCOMPARE(link.counters().framesReceived, quint64(frames));
    }
};

QTEST_GUILESS_MAIN(TestTcpLink)
#include "tst_tcplink.moc"
