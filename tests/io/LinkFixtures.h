// The far ends of the links under test: a pseudo-terminal the test holds, and a TCP peer on
// 127.0.0.1 that plays the sensor.
#pragma once

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// A raw pseudo-terminal. The test keeps the slave end open too, so the master never reads EIO
// while the link has the port closed.
struct Pty {
    int master = -1;
    int slave = -1;
    QString path;

    Pty()
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[256] = {};
        if (::openpty(&master, &slave, name, &raw, nullptr) != 0)
            return;
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        path = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        CloseMaster();
        if (slave >= 0)
            ::close(slave);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    void CloseMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    void Write(const QByteArray& bytes) const
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
    }
    // Whatever the port has sent until `count` bytes came or `ms` passed (events keep running).
    QByteArray Read(int count, int ms = 3000) const
    {
        QByteArray got;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                char chunk[4096];
                ssize_t n;
                while ((n = ::read(master, chunk, sizeof chunk)) > 0)
                    got.append(chunk, n);
                return got.size() >= count;
            },
            ms));
        return got;
    }
    // Bytes that reached the master without any event processing on our side.
    QByteArray ReadWithoutEvents(int count) const
    {
        QByteArray got;
        for (int tries = 0; tries < 200 && got.size() < count; ++tries) {
            pollfd pfd{master, POLLIN, 0};
            if (::poll(&pfd, 1, 10) > 0) {
                char chunk[4096];
                const ssize_t n = ::read(master, chunk, sizeof chunk);
                if (n > 0)
                    got.append(chunk, n);
            }
        }
        return got;
    }
};

// "SerialPorts.ini" in a temporary program directory.
struct PortsFile {
    QTemporaryDir dir;
    QString Path() const { return dir.filePath(QStringLiteral("SerialPorts.ini")); }
    bool Write(const QByteArray& text) const
    {
        QFile file(Path());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
    }
    bool Map(int port, const QString& device) const
    {
        return Write("[Serial Ports]\r\nCOM" + QByteArray::number(port) + " = " + device.toLocal8Bit() +
                     "\r\n");
    }
    void Remove() const { QFile::remove(Path()); }
};

// The sensor side of a TCP link: accepts connections, keeps the newest.
struct Peer {
    QTcpServer server;
    QPointer<QTcpSocket> socket;
    int accepted = 0;

    Peer()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            socket = server.nextPendingConnection();
            ++accepted;
        });
    }
    quint16 Port() const { return server.serverPort(); }
    QString PortText() const { return QString::number(Port()); }
    bool Accepted(int count = 1)
    {
        return QTest::qWaitFor([&] { return accepted >= count && !socket.isNull(); }, 3000);
    }
    QByteArray Receive(int count)
    {
        QByteArray got;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                got += socket->readAll();
                return got.size() >= count;
            },
            3000));
        return got;
    }
    void Send(const QByteArray& bytes)
    {
        socket->write(bytes);
        socket->flush();
    }
};

inline QByteArray Pattern(int count, int seed)
{
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = char((i * 11 + seed) & 0xff);
    return bytes;
}

// Times the event loop woke up while it ran for `ms`: a port reporting errors on every pass would
// wake it hundreds of thousands of times.
inline int WakeUpsDuring(int ms)
{
    int wakeUps = 0;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    const auto counting = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counting);
    return wakeUps;
}
