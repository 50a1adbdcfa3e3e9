// The TCP runtime against a real listener on 127.0.0.1 that plays the sensor.
#include "platform/TcpRuntime.h"
#include "platform/Timer.h"
#include "support/Pump.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <vector>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace platform;

namespace {

// The sensor side: accepts one conversation at a time.
struct Peer {
    QTcpServer server;
    QPointer<QTcpSocket> socket;

    Peer()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection,
                         [this] { socket = server.nextPendingConnection(); });
    }
    int Port() const { return server.serverPort(); }
    bool Accepted()
    {
        return PumpUntil([this] { return !socket.isNull(); });
    }
    QByteArray Receive(int count)
    {
        QByteArray got;
        PumpUntil([&] {
            got += socket->readAll();
            return got.size() >= count;
        });
        return got;
    }
    void Send(const QByteArray& bytes)
    {
        socket->write(bytes);
        socket->flush();
    }
};

// What the handlers saw, and what they did.
struct Recorder {
    struct Event {
        unsigned handle;
        int event;
    };
    std::vector<Event> events;
    QByteArray received;
    int readCount = 36; // bytes a data-ready handler asks for; 0 leaves them buffered
    TcpRuntime* rt = nullptr;
    std::function<void(unsigned, int)> also;

    TcpCallback Handler()
    {
        return [this](unsigned handle, int event, int) {
            events.push_back({handle, event});
            if (event == TCP_DATAREADY && readCount > 0) {
                char buffer[256];
                const int n = rt->ClientTCPRead(handle, buffer, std::min(readCount, 256), 3000);
                if (n > 0)
                    received.append(buffer, n);
            }
            if (also)
                also(handle, event);
            return 0;
        };
    }
    int Count(int event) const
    {
        return int(std::count_if(events.begin(), events.end(),
                                 [event](const Event& e) { return e.event == event; }));
    }
};

QByteArray Pattern(int count, int seed)
{
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = char((i * 11 + seed) & 0xff);
    return bytes;
}

} // namespace

class TestTcpRuntime : public QObject {
    Q_OBJECT

    std::unique_ptr<TcpRuntime> m_runtime; // fresh per test: nothing queued leaks into the next
    Recorder m_rec;

    unsigned Connect(Peer& peer)
    {
        unsigned handle = 0;
        const int result = m_runtime->ConnectToTCPServer(&handle, peer.Port(), QStringLiteral("127.0.0.1"),
                                                         m_rec.Handler(), 3000);
        if (result != 0 || handle == 0 || !peer.Accepted())
            return 0;
        return handle;
    }

private slots:
    void init()
    {
        m_runtime = std::make_unique<TcpRuntime>();
        m_rec = Recorder();
        m_rec.rt = m_runtime.get();
    }
    void cleanup() { m_runtime.reset(); }

    void bytesBothWays()
    {
        Peer peer;
        const unsigned h = Connect(peer);
        QVERIFY(h != 0);
        QCOMPARE(m_runtime->SetTCPDisconnectMode(h, 0), 0);

        const QByteArray order = Pattern(36, 1);
        QCOMPARE(m_runtime->ClientTCPWrite(h, order.constData(), 36, 3000), 36);
        QCOMPARE(peer.Receive(36), order);

        // A reply in two pieces arrives over two data-ready events, each read in the handler.
        const QByteArray reply = Pattern(36, 2);
        peer.Send(reply.left(20));
        QVERIFY(PumpUntil([&] { return m_rec.received.size() == 20; }));
        peer.Send(reply.mid(20));
        QVERIFY(PumpUntil([&] { return m_rec.received.size() == 36; }));
        QCOMPARE(m_rec.received, reply);
        QCOMPARE(m_rec.Count(TCP_DATAREADY), 2);
        for (const auto& e : m_rec.events)
            QCOMPARE(e.handle, h);
        QCOMPARE(m_runtime->BytesBuffered(h), 0);
        QCOMPARE(m_runtime->DisconnectFromTCPServer(h), 0);
    }

    void readMovesAtMostCount()
    {
        Peer peer;
        const unsigned h = Connect(peer);
        QVERIFY(h != 0);
        m_rec.readCount = 0;
        const QByteArray reply = Pattern(36, 3);
        peer.Send(reply);
        QVERIFY(PumpUntil([&] { return m_runtime->BytesBuffered(h) == 36; }));
        QByteArray buffer(64, '#');
        QCOMPARE(m_runtime->ClientTCPRead(h, buffer.data(), 10, 3000), 10);
        QCOMPARE(buffer.left(10), reply.left(10));
        QCOMPARE(buffer.mid(10), QByteArray(54, '#'));
        QCOMPARE(m_runtime->BytesBuffered(h), 26);
        QCOMPARE(m_runtime->ClientTCPRead(h, buffer.data(), 0, 3000), 0);
        QCOMPARE(m_runtime->ClientTCPRead(h, buffer.data(), 64, 3000), 26);
        QCOMPARE(m_runtime->ClientTCPRead(h, buffer.data(), 64, 3000), 0);
        QVERIFY(m_runtime->ClientTCPRead(h + 1000, buffer.data(), 64, 3000) < 0);
        m_runtime->DisconnectFromTCPServer(h);
    }

    // Data-ready fires once per arrival; a reader that left bytes behind asks for them again.
    void leftoverBytesReportedOnceOnRequest()
    {
        Peer peer;
        const unsigned h = Connect(peer);
        QVERIFY(h != 0);
        m_rec.readCount = 0; // the link is not armed: the bytes stay buffered
        peer.Send(Pattern(36, 4));
        QVERIFY(PumpUntil([&] { return m_rec.Count(TCP_DATAREADY) == 1; }));
        PumpFor(0.2);
        QCOMPARE(m_rec.Count(TCP_DATAREADY), 1); // no second report by itself
        QCOMPARE(m_runtime->BytesBuffered(h), 36);

        // Several requests before the loop runs give one report, and it is queued (not reported
        // from inside the request).
        m_runtime->RequestDataReadyIfBuffered(h);
        m_runtime->RequestDataReadyIfBuffered(h);
        m_runtime->RequestDataReadyIfBuffered(h);
        QCOMPARE(m_rec.Count(TCP_DATAREADY), 1);
        PumpFor(0.2);
        QCOMPARE(m_rec.Count(TCP_DATAREADY), 2);
        QCOMPARE(m_runtime->BytesBuffered(h), 36);

        // Re-armed: the reader takes the bytes on the report.
        m_rec.readCount = 36;
        m_runtime->RequestDataReadyIfBuffered(h);
        PumpFor(0.2);
        QCOMPARE(m_rec.Count(TCP_DATAREADY), 3);
        QCOMPARE(m_rec.received, Pattern(36, 4));

        // Nothing buffered: nothing reported.
        m_runtime->RequestDataReadyIfBuffered(h);
        PumpFor(0.2);
        QCOMPARE(m_rec.Count(TCP_DATAREADY), 3);
        m_runtime->DisconnectFromTCPServer(h);
    }

    // A sensor that talks as soon as it is connected: its bytes are reported after the connect has
    // returned, under the handle it returned.
    void bytesSentAtConnectAreReported()
    {
        Peer peer;
        QObject::connect(&peer.server, &QTcpServer::newConnection, [&] { peer.Send(Pattern(36, 5)); });
        const unsigned h = Connect(peer);
        QVERIFY(h != 0);
        QVERIFY(PumpUntil([&] { return m_rec.received.size() == 36; }));
        QCOMPARE(m_rec.events.front().handle, h);
        QCOMPARE(m_rec.events.front().event, int(TCP_DATAREADY));
        m_runtime->DisconnectFromTCPServer(h);
    }

    void peerCloseReportsEvent2_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("runtime ends the conversation") << 0;
        QTest::newRow("conversation kept") << 1;
    }
    void peerCloseReportsEvent2()
    {
        QFETCH(int, mode);
        Peer peer;
        const unsigned h = Connect(peer);
        QVERIFY(h != 0);
        QCOMPARE(m_runtime->SetTCPDisconnectMode(h, mode), 0);
        peer.socket->disconnectFromHost();
        QVERIFY(PumpUntil([&] { return m_rec.Count(TCP_DISCONNECT) == 1; }));
        QCOMPARE(m_rec.events.back().handle, h);
        PumpFor(0.1);
        QCOMPARE(m_rec.Count(TCP_DISCONNECT), 1);
        if (mode == 0) {
            QCOMPARE(m_runtime->ClientTCPWrite(h, "x", 1, 3000), kTcpInvalidHandle);
            QCOMPARE(m_runtime->DisconnectFromTCPServer(h), kTcpInvalidHandle);
        } else {
            QCOMPARE(m_runtime->ClientTCPWrite(h, "x", 1, 3000), kTcpNotConnected);
            QCOMPARE(m_runtime->DisconnectFromTCPServer(h), 0);
        }
    }

    void localCloseIsNotEvent2()
    {
        Peer peer;
        const unsigned h = Connect(peer);
        QVERIFY(h != 0);
        QCOMPARE(m_runtime->SetTCPDisconnectMode(h, 0), 0);
        QCOMPARE(m_runtime->DisconnectFromTCPServer(h), 0);
        QVERIFY(PumpUntil([&] { return peer.socket->state() == QAbstractSocket::UnconnectedState; }));
        PumpFor(0.1);
        QCOMPARE(m_rec.Count(TCP_DISCONNECT), 0);
        QVERIFY(m_runtime->ClientTCPWrite(h, "x", 1, 3000) < 0);

        // The next conversation gets a handle of its own.
        Peer again;
        const unsigned h2 = Connect(again);
        QVERIFY(h2 != 0);
        QVERIFY(h2 != h);
        m_runtime->DisconnectFromTCPServer(h2);
    }

    // A handler that ends its own conversation, even while the peer is closing it, runs inside
    // the socket's own signal: the socket must outlive the handler (Qt goes on using it), and
    // must be gone once events run again, even inside a nested wait.
    void handlerEndsItsOwnConversation()
    {
        Peer peer;
        const unsigned h = Connect(peer);
        QVERIFY(h != 0);
        QPointer<QTcpSocket> socket =
            m_runtime->findChild<QTcpSocket*>(QStringLiteral("TCP conversation %1").arg(h));
        QVERIFY(socket);
        bool aliveAfterDisconnect = false;
        m_rec.also = [&](unsigned handle, int event) {
            if (event != TCP_DATAREADY)
                return;
            m_runtime->DisconnectFromTCPServer(handle);
            PumpFor(0.1); // a handler that waits, as the recording loop does
            aliveAfterDisconnect = !socket.isNull();
        };
        peer.Send(Pattern(36, 6));
        peer.socket->disconnectFromHost();
        QVERIFY(PumpUntil([&] { return m_rec.Count(TCP_DATAREADY) == 1; }));
        QVERIFY(aliveAfterDisconnect);
        QVERIFY(PumpUntil([&] { return socket.isNull(); }));
        PumpFor(0.1);
        QCOMPARE(m_rec.Count(TCP_DISCONNECT), 0);
        QCOMPARE(m_runtime->BytesBuffered(h), 0);
    }

    // A write that finds the conversation reset by the peer closes the socket inside the write;
    // the handler still hears of it only from event processing, and once.
    void peerResetFoundByWriteIsReportedFromTheEventLoop()
    {
        Peer peer;
        const unsigned h = Connect(peer);
        QVERIFY(h != 0);
        QCOMPARE(m_runtime->SetTCPDisconnectMode(h, 0), 0);
        // Unread bytes make the peer's close a reset.
        QCOMPARE(m_runtime->ClientTCPWrite(h, "order", 5, 3000), 5);
        ::usleep(20000);
        peer.socket->abort();
        ::usleep(20000);
        m_runtime->ClientTCPWrite(h, "again", 5, 3000);
        QVERIFY(m_rec.events.empty());
        QVERIFY(PumpUntil([&] { return m_rec.Count(TCP_DISCONNECT) == 1; }));
        PumpFor(0.1);
        QCOMPARE(m_rec.Count(TCP_DISCONNECT), 1);
        QCOMPARE(m_runtime->DisconnectFromTCPServer(h), kTcpInvalidHandle);
    }

    void connectToClosedPortFails()
    {
        quint16 port;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        unsigned handle = 77;
        QVERIFY(m_runtime->ConnectToTCPServer(&handle, port, QStringLiteral("127.0.0.1"), m_rec.Handler(),
                                              3000) < 0);
        QCOMPARE(handle, 77u);
        PumpFor(0.1);
        QVERIFY(m_rec.events.empty());
    }

    void portOutOfRangeFailsAtOnce_data()
    {
        QTest::addColumn<int>("port");
        QTest::newRow("0") << 0;
        QTest::newRow("70000") << 70000;
        QTest::newRow("-1") << -1;
    }
    void portOutOfRangeFailsAtOnce()
    {
        QFETCH(int, port);
        unsigned handle = 77;
        QCOMPARE(
            m_runtime->ConnectToTCPServer(&handle, port, QStringLiteral("127.0.0.1"), m_rec.Handler(), 3000),
            kTcpInvalidPort);
        QCOMPARE(handle, 77u);
    }

    // A listener whose backlog is full drops our SYN: only our own deadline ends the connect.
    void connectTimesOutAgainstFullBacklog()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0);
        QVERIFY(::listen(listener, 1) == 0);
        QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);

        std::vector<int> fillers;
        bool full = false;
        for (int i = 0; i < 16 && !full; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            fillers.push_back(s);
            if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                continue;
            pollfd pfd{s, POLLOUT, 0};
            full = errno == EINPROGRESS && ::poll(&pfd, 1, 300) == 0;
        }
        QVERIFY2(full, "the listener's backlog did not fill");

        unsigned handle = 77;
        const double start = Timer();
        const int result = m_runtime->ConnectToTCPServer(&handle, ntohs(address.sin_port),
                                                         QStringLiteral("127.0.0.1"), m_rec.Handler(), 3000);
        const double took = Timer() - start;
        for (int s : fillers)
            ::close(s);
        ::close(listener);
        QCOMPARE(result, kTcpTimeOut);
        QCOMPARE(handle, 77u);
        QVERIFY2(took >= 2.5 && took < 10.0, qPrintable(QString::number(took)));
    }
};

QTEST_GUILESS_MAIN(TestTcpRuntime)
#include "tst_tcpruntime.moc"
