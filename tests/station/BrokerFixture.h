// The real parts of the publishing tests: Debian's mosquitto broker on a free 127.0.0.1 port with
// its own configuration file, a subscriber of our own (libmosquitto on its own thread, as a plant
// consumer would run it), and a 127.0.0.1 listener that never accepts.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <mosquitto.h>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace publishtest {

// The kernel picks an unused loopback port for port 0; the probe closes on return, leaving the
// port free for the broker to bind. If listen fails, serverPort() gives 0.
inline quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Whether something accepts TCP connections on 127.0.0.1:port (a loopback connect answers at once).
inline bool Accepts(quint16 port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    // True only if the connect completed. The socket is closed either way, so each probe leaves no
    // connection open; a failed socket() also ends in false.
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Runs mosquitto as a child process, with its configuration file in a temporary directory owned by
// the object. The destructor stops the process.
class Broker {
public:
    ~Broker() { stop(); }

    // Starts mosquitto on `port` (0: a free one). `extra` is added to its configuration.
    bool start(quint16 port = 0, const QByteArray& extra = "allow_anonymous true\n")
    {
        // port 0 means one chosen by FreePort().
        m_port = port ? port : FreePort();
        const QString conf = m_dir.filePath(QStringLiteral("mosquitto.conf"));
        QFile file(conf);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write("listener " + QByteArray::number(m_port) + " 127.0.0.1\n" + extra +
                   "persistence false\n"
                   "max_queued_messages 0\n"
                   "log_dest none\n");
        file.close();
        // mosquitto's stderr goes straight to the test's stderr.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), conf});
        if (!m_process.waitForStarted(5000))
            return false;
        // Waits up to 10 s for the port to accept or for the process to exit. The final state
        // check turns an early exit into false even though qWaitFor returned true: if mosquitto
        // exits because the port is taken, the lambda yields true but the state is NotRunning.
        return QTest::qWaitFor([this] { return Accepts(m_port) || m_process.state() != QProcess::Running; },
                               10000) &&
               m_process.state() == QProcess::Running;
    }

    void stop()
    {
        // Does nothing once the process has ended, so the explicit call and the destructor's call
        // can both run.
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Asks the process to end first (SIGTERM on Unix), and kills it only if it has not
        // finished within 5 s.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    quint16 port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

struct Received {
    QByteArray topic;
    QByteArray payload;
    bool retained = false;
};

// A subscriber on its own thread; it reconnects and subscribes again by itself.
class Subscriber {
public:
    ~Subscriber() { stop(); }

    // Callbacks run on libmosquitto's loop thread with `this` as userdata. The object must stay in
    // place while the client lives.
    bool start(quint16 port, const QByteArray& filter = "#")
    {
        m_filter = filter;
        // A null id with a clean session lets libmosquitto generate a random client id.
        m_client = mosquitto_new(nullptr, true, this);
        // Subscribes with QoS 1 on every successful connect (rc 0). A reconnect after a broker
        // restart therefore subscribes again without help from the test.
        mosquitto_connect_callback_set(m_client, [](mosquitto* m, void* self, int rc) {
            auto* s = static_cast<Subscriber*>(self);
            if (rc == 0)
                mosquitto_subscribe(m, nullptr, s->m_filter.constData(), 1);
        });
        // Counts each SUBACK, so waitForSubscriptions(2) can tell when the subscription made after
        // a reconnect is in place.
        mosquitto_subscribe_callback_set(m_client, [](mosquitto*, void* self, int, int, const int*) {
            ++static_cast<Subscriber*>(self)->m_subscriptions;
        });
        // Appends under m_mutex, because the test thread reads m_received through received().
        mosquitto_message_callback_set(m_client, [](mosquitto*, void* self, const mosquitto_message* m) {
            auto* s = static_cast<Subscriber*>(self);
            const std::lock_guard lock(s->m_mutex);
            s->m_received.push_back({QByteArray(m->topic),
                                     QByteArray(static_cast<const char*>(m->payload), m->payloadlen),
                                     m->retain});
        });
        // Retries every 1 s, with no growing delay.
        mosquitto_reconnect_delay_set(m_client, 1, 1, false);
        // 10 s keepalive. On failure m_client stays set, and stop() destroys it later.
        if (mosquitto_connect(m_client, "127.0.0.1", port, 10) != MOSQ_ERR_SUCCESS)
            return false;
        // Starts the network thread that also performs the reconnects.
        if (mosquitto_loop_start(m_client) != MOSQ_ERR_SUCCESS)
            return false;
        return waitForSubscriptions(1);
    }

    // qWaitFor processes events while it polls. m_subscriptions is atomic because the loop thread
    // increments it.
    bool waitForSubscriptions(int n, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return m_subscriptions >= n; }, ms);
    }

    void stop()
    {
        if (!m_client)
            return;
        // Disconnects first so that loop_stop without force lets the thread end. The thread must
        // be stopped before mosquitto_destroy frees the client.
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, false);
        mosquitto_destroy(m_client);
        m_client = nullptr;
    }

    std::vector<Received> received() const
    {
        const std::lock_guard lock(m_mutex);
        // Returns a copy, so callers iterate without holding the lock while the callback appends.
        return m_received;
    }

    // Matches topics by exact equality, not by MQTT wildcards.
    std::vector<Received> on(const QByteArray& topic) const
    {
        std::vector<Received> out;
        for (const Received& r : received())
            if (r.topic == topic)
                out.push_back(r);
        return out;
    }

    int count(const QByteArray& topic) const { return int(on(topic).size()); }

    // The last message on `topic`, or an empty one.
    Received last(const QByteArray& topic) const
    {
        const std::vector<Received> all = on(topic);
        // The empty Received has an empty topic and payload and retained false.
        return all.empty() ? Received{} : all.back();
    }

private:
    mosquitto* m_client = nullptr;
    QByteArray m_filter;
    std::atomic<int> m_subscriptions{0};
    mutable std::mutex m_mutex;
    std::vector<Received> m_received;
};

// A 127.0.0.1 listener that never accepts, with its backlog full: a connect to it hangs in SYN_SENT.
class FullListener {
public:
    ~FullListener()
    {
        for (int s : m_fillers)
            ::close(s);
        if (m_listener >= 0)
            ::close(m_listener);
    }

    // Binds loopback port 0 and reads back the assigned port into `a`, which the filler connects
    // then use. The backlog is 0.
    bool open()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), length) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            return false;
        m_port = ntohs(a.sin_port);
        // Up to 16 non-blocking connects fill the accept queue. A socket that fails or connects at
        // once is kept for the destructor, and the loop goes on.
        for (int i = 0; i < 16; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            m_fillers.push_back(s);
            if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
                continue;
            pollfd pfd{s, POLLOUT, 0};
            // errno is read right after connect. poll returning 0 means the socket did not become
            // writable within 300 ms, so the handshake went unanswered.
            if (errno == EINPROGRESS && ::poll(&pfd, 1, 300) == 0)
                return true; // this one hangs: so will the next
        }
        return false;
    }

    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
    quint16 m_port = 0;
};

} // namespace publishtest
