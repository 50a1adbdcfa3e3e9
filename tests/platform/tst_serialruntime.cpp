// The serial runtime over a real pseudo-terminal: the test holds the far end (the master) and the
// runtime opens the other end through a "SerialPorts.ini" mapping, as an operator would map a USB
// adapter.
#include "platform/SerialRuntime.h"
#include "platform/Timer.h"
#include "support/Pump.h"

#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace platform;

namespace {

// A raw pseudo-terminal. The test keeps the slave end open too, so the master never reads EIO
// while the runtime has the port closed.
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
    // Whatever the port has sent until `count` bytes came or `seconds` passed (events pumped, so
    // output the runtime left queued in Qt would also get out).
    QByteArray Read(int count, double seconds = 3.0) const
    {
        QByteArray got;
        PumpUntil(
            [&] {
                char chunk[4096];
                ssize_t n;
                while ((n = ::read(master, chunk, sizeof chunk)) > 0)
                    got.append(chunk, n);
                return got.size() >= count;
            },
            seconds);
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

QByteArray Pattern(int count, int seed = 0)
{
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = char((i * 7 + seed) & 0xff);
    return bytes;
}

} // namespace

class TestSerialRuntime : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    void WriteMapping(const QByteArray& text)
    {
        QFile file(m_dir.filePath(QStringLiteral("SerialPorts.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    void MapToPty(const Pty& pty, int port = 3)
    {
        WriteMapping("[Serial Ports]\r\nCOM" + QByteArray::number(port) + " = " + pty.path.toLocal8Bit() +
                     "\r\n");
    }
    // Opens COM `port` as the sensor links do.
    static int Open(SerialRuntime& rt, int port)
    {
        rt.CloseCom(port);
        return rt.OpenComConfig(port, QString(), 19200, 0, 8, 1, 1024, 1024);
    }

private slots:
    void init() { QFile::remove(m_dir.filePath(QStringLiteral("SerialPorts.ini"))); }

    void devicePath_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("device");
        QTest::newRow("no file: default") << QByteArray() << 3 << QStringLiteral("/dev/ttyS2");
        QTest::newRow("mapped") << QByteArray("[Serial Ports]\nCOM3 = /dev/ttyUSB0\n") << 3
                                << QStringLiteral("/dev/ttyUSB0");
        QTest::newRow("letter case and blanks")
            << QByteArray("; adapters\r\n[ serial ports ]\r\n  com12=/dev/ttyACM1  \r\n") << 12
            << QStringLiteral("/dev/ttyACM1");
        QTest::newRow("other port mapped: default")
            << QByteArray("[Serial Ports]\nCOM3 = /dev/ttyUSB0\n") << 1 << QStringLiteral("/dev/ttyS0");
        QTest::newRow("item in another section: default")
            << QByteArray("[Ports]\nCOM3 = /dev/ttyUSB0\n") << 3 << QStringLiteral("/dev/ttyS2");
        QTest::newRow("empty item: default")
            << QByteArray("[Serial Ports]\nCOM3 = \"\"\n") << 3 << QStringLiteral("/dev/ttyS2");
    }
    void devicePath()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, port);
        QFETCH(QString, device);
        if (!ini.isEmpty())
            WriteMapping(ini);
        SerialRuntime rt(m_dir.path());
        QCOMPARE(rt.DevicePath(port), device);
    }

    void bytesBothWays()
    {
        Pty pty;
        QVERIFY(!pty.path.isEmpty());
        MapToPty(pty);
        SerialRuntime rt(m_dir.path());
        QCOMPARE(Open(rt, 3), 0);
        QVERIFY(rt.LastOpenError(3).isEmpty());
        QCOMPARE(rt.SetComTime(3, 2.0), 0);
        QCOMPARE(rt.SetCTSMode(3, 0), 0);

        // An order reaches the device at once, even when nobody processes events.
        const QByteArray order = Pattern(36, 1);
        QCOMPARE(rt.ComWrt(3, order.constData(), 36), 36);
        QCOMPARE(pty.ReadWithoutEvents(36), order);

        // The reply is counted and moved whole.
        const QByteArray reply = Pattern(36, 2);
        pty.Write(reply);
        QVERIFY(PumpUntil([&] { return rt.GetInQLen(3) == 36; }));
        char buffer[36] = {};
        QCOMPARE(rt.ComRd(3, buffer, 36), 36);
        QCOMPARE(QByteArray(buffer, 36), reply);
        QCOMPARE(rt.GetInQLen(3), 0);

        QCOMPARE(rt.CloseCom(3), 0);
        QVERIFY(rt.GetInQLen(3) < 0);
        QVERIFY(rt.ComWrt(3, order.constData(), 36) < 0);
        QVERIFY(rt.ComRd(3, buffer, 36) < 0);
    }

    // A wait loop reads the queue length after each event pass; bytes that came in since must be
    // counted without another pass.
    void queueLengthWithoutEventProcessing()
    {
        Pty pty;
        MapToPty(pty);
        SerialRuntime rt(m_dir.path());
        QCOMPARE(Open(rt, 3), 0);
        pty.Write(Pattern(20));
        int length = 0;
        for (int tries = 0; tries < 300 && length < 20; ++tries) {
            length = rt.GetInQLen(3);
            if (length < 20)
                ::usleep(10000);
        }
        QCOMPARE(length, 20);
    }

    void readMovesAtMostCount()
    {
        Pty pty;
        MapToPty(pty);
        SerialRuntime rt(m_dir.path());
        QCOMPARE(Open(rt, 3), 0);
        const QByteArray sent = Pattern(50, 3);
        pty.Write(sent);
        QVERIFY(PumpUntil([&] { return rt.GetInQLen(3) == 50; }));

        QByteArray buffer(64, '#');
        QCOMPARE(rt.ComRd(3, buffer.data(), 20), 20);
        QCOMPARE(buffer.left(20), sent.left(20));
        QCOMPARE(buffer.mid(20), QByteArray(44, '#')); // nothing past what was asked
        QCOMPARE(rt.GetInQLen(3), 30);

        // A count below 1 moves nothing (a negative queue length read back as a count).
        QCOMPARE(rt.ComRd(3, buffer.data(), 0), 0);
        QCOMPARE(rt.ComRd(3, buffer.data(), -6), 0);
        QCOMPARE(rt.GetInQLen(3), 30);

        // Asking for more than arrived moves what arrived.
        buffer.fill('#');
        QCOMPARE(rt.ComRd(3, buffer.data(), 64), 30);
        QCOMPARE(buffer.left(30), sent.mid(20));
        QCOMPARE(buffer.mid(30), QByteArray(34, '#'));
    }

    void inputQueueHoldsAtMost1024()
    {
        Pty pty;
        MapToPty(pty);
        SerialRuntime rt(m_dir.path());
        QCOMPARE(Open(rt, 3), 0);
        const QByteArray sent = Pattern(1500, 4);
        pty.Write(sent);
        QVERIFY(PumpUntil([&] { return rt.GetInQLen(3) == 1024; }));
        PumpFor(0.2);
        QCOMPARE(rt.GetInQLen(3), 1024);

        // The rest waited in the driver and follows in order once there is room.
        QByteArray got(1500, '\0');
        QCOMPARE(rt.ComRd(3, got.data(), 1024), 1024);
        QVERIFY(PumpUntil([&] { return rt.GetInQLen(3) == 476; }));
        QCOMPARE(rt.ComRd(3, got.data() + 1024, 476), 476);
        QCOMPARE(got, sent);
    }

    void flushInDiscardsEverythingReceived()
    {
        Pty pty;
        MapToPty(pty);
        SerialRuntime rt(m_dir.path());
        QCOMPARE(Open(rt, 3), 0);
        pty.Write(Pattern(30));
        QVERIFY(PumpUntil([&] { return rt.GetInQLen(3) == 30; })); // taken in by the port
        pty.Write(Pattern(40));
        ::usleep(50000); // these still sit in the driver
        QCOMPARE(rt.FlushInQ(3), 0);
        QCOMPARE(rt.GetInQLen(3), 0);
        PumpFor(0.2);
        QCOMPARE(rt.GetInQLen(3), 0);

        // The port goes on working.
        pty.Write("next");
        QVERIFY(PumpUntil([&] { return rt.GetInQLen(3) == 4; }));
    }

    void flushOutDiscardsWhatHasNotLeft()
    {
        Pty pty;
        MapToPty(pty);
        SerialRuntime rt(m_dir.path());
        QCOMPARE(Open(rt, 3), 0);
        // Far more than the driver takes while nobody reads the far end: the rest waits with us.
        const QByteArray block = Pattern(4096, 5);
        int queued = 0;
        for (int i = 0; i < 64; ++i)
            queued += rt.ComWrt(3, block.constData(), block.size());
        QCOMPARE(queued, 64 * 4096);
        QCOMPARE(rt.FlushOutQ(3), 0);
        QCOMPARE(rt.ComWrt(3, "END!", 4), 4);
        const QByteArray got = pty.Read(64 * 4096 + 4, 1.0);
        QVERIFY2(got.size() < 64 * 4096, qPrintable(QString::number(got.size())));
        QVERIFY(got.endsWith("END!"));
    }

    // Bytes the far end sent while the port was closed are stale by the next open.
    void reopenDiscardsStaleInput()
    {
        Pty pty;
        MapToPty(pty);
        SerialRuntime rt(m_dir.path());
        QCOMPARE(Open(rt, 3), 0);
        QCOMPARE(rt.CloseCom(3), 0);
        pty.Write(Pattern(10));
        ::usleep(50000);
        QCOMPARE(Open(rt, 3), 0);
        PumpFor(0.2);
        QCOMPARE(rt.GetInQLen(3), 0);
    }

    void openFailures_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing device") << 5 << QByteArray("[Serial Ports]\nCOM5 = /dev/no-such-adapter\n")
                                        << QStringLiteral("no such device");
        QTest::newRow("device in a missing folder")
            << 5 << QByteArray("[Serial Ports]\nCOM5 = /no/such/dir/ttyUSB0\n")
            << QStringLiteral("no such device");
        QTest::newRow("port 0") << 0 << QByteArray() << QStringLiteral("not a valid port number");
    }
    void openFailures()
    {
        QFETCH(int, port);
        QFETCH(QByteArray, ini);
        QFETCH(QString, reason);
        if (!ini.isEmpty())
            WriteMapping(ini);
        SerialRuntime rt(m_dir.path());
        QVERIFY(Open(rt, port) < 0);
        QVERIFY2(rt.LastOpenError(port).contains(reason), qPrintable(rt.LastOpenError(port)));
        QVERIFY(rt.GetInQLen(port) < 0);
        char buffer[8];
        QVERIFY(rt.ComRd(port, buffer, 8) < 0);
        QVERIFY(rt.FlushInQ(port) < 0);
    }

    // A port held elsewhere is reported as busy, not as the "permission denied" QSerialPort gives
    // for a lock file (we run as root, so the device itself is never refused).
    void secondOpenOfOneDeviceIsBusy()
    {
        Pty pty;
        WriteMapping("[Serial Ports]\nCOM1 = " + pty.path.toLocal8Bit() +
                     "\nCOM2 = " + pty.path.toLocal8Bit() + "\n");
        SerialRuntime rt(m_dir.path());
        QCOMPARE(Open(rt, 1), 0);
        QVERIFY(Open(rt, 2) < 0);
        QVERIFY2(rt.LastOpenError(2).contains(QStringLiteral("busy")), qPrintable(rt.LastOpenError(2)));
        QVERIFY(!rt.LastOpenError(2).contains(QStringLiteral("permission")));
        // After the holder lets go, the second port opens, and success clears the reason.
        QCOMPARE(rt.CloseCom(1), 0);
        QCOMPARE(Open(rt, 2), 0);
        QVERIFY(rt.LastOpenError(2).isEmpty());
    }

    // A device the user may not open names the fix. Run as an unprivileged user in a child
    // process, since root opens everything.
    void permissionDeniedNamesTheDialoutGroup()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to switch to an unprivileged user");
        Pty pty;
        QVERIFY(::fchmod(pty.slave, 0600) == 0);
        int pipeFds[2];
        QVERIFY(::pipe(pipeFds) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            int status = 1;
            if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
                // The device is named directly: that user cannot read our temporary folder.
                SerialRuntime rt(m_dir.path());
                const int opened = rt.OpenComConfig(3, pty.path, 19200, 0, 8, 1, 1024, 1024);
                const QByteArray text =
                    (opened < 0 ? rt.LastOpenError(3) : QStringLiteral("opened")).toUtf8();
                status = ::write(pipeFds[1], text.constData(), size_t(text.size())) == text.size() ? 0 : 1;
            }
            ::_exit(status);
        }
        ::close(pipeFds[1]);
        QByteArray text;
        char chunk[512];
        ssize_t n;
        while ((n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0)
            text.append(chunk, n);
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY2(text.contains("permission denied") && text.contains("dialout"), text.constData());
    }

    // The far end goes away (an unplugged adapter): the port closes on the first error instead of
    // QSerialPort reporting read errors on every event pass.
    void hangUpClosesThePort()
    {
        Pty pty;
        MapToPty(pty);
        SerialRuntime rt(m_dir.path());
        QCOMPARE(Open(rt, 3), 0);
        auto* serial = rt.findChild<QSerialPort*>(QStringLiteral("COM3"));
        QVERIFY(serial);
        int errors = 0;
        connect(serial, &QSerialPort::errorOccurred, this, [&](QSerialPort::SerialPortError e) {
            if (e != QSerialPort::NoError)
                ++errors;
        });

        pty.CloseMaster();
        QVERIFY(PumpUntil([&] { return !serial->isOpen(); }));
        // Were the port still reporting errors, every pass would return at once.
        int passes = 0;
        const double end = Timer() + 0.5;
        while (Timer() < end) {
            WaitForEventsUntil(end);
            ++passes;
        }
        QVERIFY2(passes < 50, qPrintable(QString::number(passes)));
        QVERIFY2(errors <= 3, qPrintable(QString::number(errors)));
        QVERIFY(rt.GetInQLen(3) < 0);
        QVERIFY2(rt.LastOpenError(3).contains(QStringLiteral("unplugged")), qPrintable(rt.LastOpenError(3)));
    }
};

QTEST_GUILESS_MAIN(TestSerialRuntime)
#include "tst_serialruntime.moc"
