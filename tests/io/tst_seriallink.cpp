// The serial link over a real pseudo-terminal: the test holds the far end (the master) and the
// link opens the other end through a "SerialPorts.ini" mapping, as an operator would map a USB
// adapter.
#include "LinkFixtures.h"

#include "io/SerialLink.h"
#include "io/SerialPortMap.h"

#include <QSerialPort>
#include <sys/stat.h>
#include <sys/wait.h>

using io::SerialLink;
using io::SerialPortMap;

namespace {

// Opens the link and waits for the outcome; true when opened.
bool OpenAndWait(SerialLink& link)
{
    QSignalSpy opened(&link, &SerialLink::opened);
    QSignalSpy failed(&link, &SerialLink::openFailed);
    link.open();
    if (!opened.isEmpty() || !failed.isEmpty())
        return false; // never reported from inside open()
    static_cast<void>(QTest::qWaitFor([&] { return !opened.isEmpty() || !failed.isEmpty(); }, 3000));
    return opened.size() == 1 && failed.isEmpty() && link.isOpen();
}

} // namespace

class TestSerialLink : public QObject {
    Q_OBJECT

    PortsFile m_ports;

private slots:
    void init() { m_ports.Remove(); }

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
            QVERIFY(m_ports.Write(ini));
        SerialPortMap map(m_ports.dir.path());
        QCOMPARE(map.DevicePath(port), device);
        SerialLink link(map, port, 1);
        QCOMPARE(link.devicePath(), device);
    }

    void bytesBothWays()
    {
        Pty pty;
        QVERIFY(!pty.path.isEmpty());
        QVERIFY(m_ports.Map(3, pty.path));
        SerialPortMap map(m_ports.dir.path());
        SerialLink link(map, 3, 1);
        QVERIFY(OpenAndWait(link));
        QVERIFY(link.counters().lastError.isEmpty());
        auto* serial = link.findChild<QSerialPort*>(QStringLiteral("COM3"));
        QVERIFY(serial);
        QCOMPARE(serial->flowControl(), QSerialPort::NoFlowControl);
        QCOMPARE(serial->dataBits(), QSerialPort::Data8);
        QCOMPARE(serial->parity(), QSerialPort::NoParity);
        QCOMPARE(serial->stopBits(), QSerialPort::OneStop);
        QCOMPARE(map.Holder(3), &link);

        // An order reaches the device at once, even when nobody processes events.
        const QByteArray order = Pattern(36, 1);
        QVERIFY(link.send(order));
        QCOMPARE(pty.ReadWithoutEvents(36), order);

        // The reply is announced and taken whole.
        QSignalSpy ready(&link, &SerialLink::frameReady);
        const QByteArray reply = Pattern(36, 2);
        pty.Write(reply);
        QVERIFY(QTest::qWaitFor([&] { return !ready.isEmpty(); }, 3000));
        QCOMPARE(link.bytesAvailable(), 36);
        QCOMPARE(link.takeFrame(), std::optional<QByteArray>(reply));
        QCOMPARE(link.bytesAvailable(), 0);
        QCOMPARE(link.counters().framesReceived, 1u);
        QCOMPARE(link.counters().bytesReceived, 36u);

        QSignalSpy lost(&link, &SerialLink::lost);
        link.close();
        QVERIFY(!link.isOpen());
        QCOMPARE(map.Holder(3), nullptr);
        QVERIFY(!link.send(order));
        QCOMPARE(link.bytesAvailable(), 0);
        QVERIFY(!link.takeFrame());
        QTest::qWait(100);
        QVERIFY(lost.isEmpty()); // our own close
    }

    // A reply that arrived counts at the read, even before events have run since it came.
    void replyCountsWithoutEventProcessing()
    {
        Pty pty;
        QVERIFY(m_ports.Map(3, pty.path));
        SerialPortMap map(m_ports.dir.path());
        SerialLink link(map, 3, 1);
        QVERIFY(OpenAndWait(link));
        pty.Write(Pattern(36, 9));
        std::optional<QByteArray> frame;
        for (int tries = 0; tries < 300 && !frame; ++tries) {
            frame = link.takeFrame();
            if (!frame)
                ::usleep(10000);
        }
        QCOMPARE(frame, std::optional<QByteArray>(Pattern(36, 9)));
    }

    void takesAtMostAFrame()
    {
        Pty pty;
        QVERIFY(m_ports.Map(3, pty.path));
        SerialPortMap map(m_ports.dir.path());
        SerialLink link(map, 3, 1);
        QVERIFY(OpenAndWait(link));
        const QByteArray sent = Pattern(50, 3);
        pty.Write(sent);
        QVERIFY(QTest::qWaitFor([&] { return link.bytesAvailable() == 50; }, 3000));

        QCOMPARE(link.takeFrame(), std::optional<QByteArray>(sent.left(36)));
        QCOMPARE(link.bytesAvailable(), 14);
        // Fewer than 36 waiting: nothing is taken, nothing moves.
        QVERIFY(!link.takeFrame());
        QCOMPARE(link.bytesAvailable(), 14);
        // What waits is taken whole, and nothing more.
        QCOMPARE(link.takeAll(), sent.mid(36));
        QCOMPARE(link.takeAll(), QByteArray());
    }

    void inputQueueHoldsAtMost1024()
    {
        Pty pty;
        QVERIFY(m_ports.Map(3, pty.path));
        SerialPortMap map(m_ports.dir.path());
        SerialLink link(map, 3, 1);
        QVERIFY(OpenAndWait(link));
        const QByteArray sent = Pattern(1500, 4);
        pty.Write(sent);
        QVERIFY(QTest::qWaitFor([&] { return link.bytesAvailable() == 1024; }, 3000));
        QTest::qWait(200);
        QCOMPARE(link.bytesAvailable(), 1024);

        // The rest waited in the driver and follows in order once there is room.
        QByteArray got = link.takeAll();
        QCOMPARE(got.size(), 1024);
        QVERIFY(QTest::qWaitFor([&] { return link.bytesAvailable() == 476; }, 3000));
        got += link.takeAll();
        QCOMPARE(got, sent);
    }

    void discardInputDropsEverythingReceived()
    {
        Pty pty;
        QVERIFY(m_ports.Map(3, pty.path));
        SerialPortMap map(m_ports.dir.path());
        SerialLink link(map, 3, 1);
        QVERIFY(OpenAndWait(link));
        pty.Write(Pattern(30, 0));
        QVERIFY(QTest::qWaitFor([&] { return link.bytesAvailable() == 30; }, 3000)); // taken in
        pty.Write(Pattern(40, 0));
        ::usleep(50000); // these still sit in the driver
        link.discardInput();
        QCOMPARE(link.bytesAvailable(), 0);
        QTest::qWait(200);
        QCOMPARE(link.bytesAvailable(), 0);
        QVERIFY(link.counters().bytesDiscarded >= 30u);

        // The port goes on working.
        pty.Write("next");
        QVERIFY(QTest::qWaitFor([&] { return link.bytesAvailable() == 4; }, 3000));
    }

    // Whole frames go, a partial frame after them stays where it is.
    void discardWholeFramesKeepsThePartialFrame()
    {
        Pty pty;
        QVERIFY(m_ports.Map(3, pty.path));
        SerialPortMap map(m_ports.dir.path());
        SerialLink link(map, 3, 1);
        QVERIFY(OpenAndWait(link));
        const QByteArray sent = Pattern(36 * 2 + 14, 5);
        pty.Write(sent);
        QVERIFY(QTest::qWaitFor([&] { return link.bytesAvailable() == sent.size(); }, 3000));
        link.discardWholeFrames();
        QCOMPARE(link.bytesAvailable(), 14);
        QCOMPARE(link.counters().bytesDiscarded, 72u);
        pty.Write(Pattern(22, 6));
        QVERIFY(QTest::qWaitFor([&] { return link.bytesAvailable() == 36; }, 3000));
        QCOMPARE(link.takeFrame(), std::optional<QByteArray>(sent.right(14) + Pattern(22, 6)));
    }

    void discardOutputDropsWhatHasNotLeft()
    {
        Pty pty;
        QVERIFY(m_ports.Map(3, pty.path));
        SerialPortMap map(m_ports.dir.path());
        SerialLink link(map, 3, 1);
        QVERIFY(OpenAndWait(link));
        // Far more than the driver takes while nobody reads the far end: the rest waits with us.
        const QByteArray block = Pattern(4096, 5);
        for (int i = 0; i < 64; ++i)
            QVERIFY(link.send(block));
        link.discardOutput();
        QVERIFY(link.send("END!"));
        const QByteArray got = pty.Read(64 * 4096 + 4, 1000);
        QVERIFY2(got.size() < 64 * 4096, qPrintable(QString::number(got.size())));
        QVERIFY(got.endsWith("END!"));
    }

    // Bytes the far end sent while the port was closed are stale by the next open.
    void reopenDiscardsStaleInput()
    {
        Pty pty;
        QVERIFY(m_ports.Map(3, pty.path));
        SerialPortMap map(m_ports.dir.path());
        SerialLink link(map, 3, 1);
        QVERIFY(OpenAndWait(link));
        link.close();
        pty.Write(Pattern(10, 0));
        ::usleep(50000);
        QVERIFY(OpenAndWait(link));
        QTest::qWait(200);
        QCOMPARE(link.bytesAvailable(), 0);
    }

    void baudRateCodes_data()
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
    void baudRateCodes()
    {
        QFETCH(int, code);
        QFETCH(int, speed);
        Pty pty;
        QVERIFY(m_ports.Map(4, pty.path));
        SerialPortMap map(m_ports.dir.path());
        SerialLink link(map, 4, code);
        QVERIFY(OpenAndWait(link));
        termios t{};
        QCOMPARE(::tcgetattr(pty.slave, &t), 0);
        QCOMPARE(int(cfgetospeed(&t)), speed);
        QCOMPARE(int(cfgetispeed(&t)), speed);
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
            QVERIFY(m_ports.Write(ini));
        SerialPortMap map(m_ports.dir.path());
        SerialLink link(map, port, 1);
        QSignalSpy failed(&link, &SerialLink::openFailed);
        QSignalSpy opened(&link, &SerialLink::opened);
        link.open();
        QVERIFY(failed.isEmpty()); // never from inside open()
        QVERIFY(failed.wait(3000));
        QCOMPARE(failed.size(), 1);
        const QString text = failed.at(0).at(0).toString();
        QVERIFY2(text.contains(reason), qPrintable(text));
        QCOMPARE(link.counters().lastError, text);
        QVERIFY(opened.isEmpty());
        QVERIFY(!link.isOpen());
        QCOMPARE(link.bytesAvailable(), 0);
        QVERIFY(!link.takeFrame());
        QVERIFY(!link.send(Pattern(36, 0)));
        link.discardInput(); // harmless on a closed port
    }

    // A port held elsewhere is reported as busy, not as the "permission denied" QSerialPort gives
    // for a lock file (we run as root, so the device itself is never refused).
    void secondOpenOfOneDeviceIsBusy()
    {
        Pty pty;
        QVERIFY(m_ports.Write("[Serial Ports]\nCOM1 = " + pty.path.toLocal8Bit() +
                              "\nCOM2 = " + pty.path.toLocal8Bit() + "\n"));
        SerialPortMap map(m_ports.dir.path());
        SerialLink first(map, 1, 1);
        SerialLink second(map, 2, 1);
        QVERIFY(OpenAndWait(first));
        QVERIFY(!OpenAndWait(second));
        QVERIFY2(second.counters().lastError.contains(QStringLiteral("busy")),
                 qPrintable(second.counters().lastError));
        QVERIFY(!second.counters().lastError.contains(QStringLiteral("permission")));
        // After the holder lets go, the second port opens, and success clears the reason.
        first.close();
        QVERIFY(OpenAndWait(second));
        QVERIFY(second.counters().lastError.isEmpty());
    }

    // One COM port, two links (a sensor's and the connection dialog's trial): the one that opens
    // it takes it over, and the other is closed as by its own close.
    void openingAPortTakesItFromItsHolder()
    {
        Pty pty;
        QVERIFY(m_ports.Map(3, pty.path));
        SerialPortMap map(m_ports.dir.path());
        SerialLink sensor(map, 3, 4);
        SerialLink trial(map, 3, 1);
        QSignalSpy lost(&sensor, &SerialLink::lost);
        QVERIFY(OpenAndWait(sensor));
        QVERIFY(OpenAndWait(trial));
        QVERIFY(!sensor.isOpen());
        QCOMPARE(map.Holder(3), &trial);
        QVERIFY(trial.send("abc"));
        QCOMPARE(pty.Read(3), QByteArray("abc"));
        QVERIFY(OpenAndWait(sensor));
        QVERIFY(!trial.isOpen());
        QTest::qWait(100);
        QVERIFY(lost.isEmpty());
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
                SerialPortMap map(m_ports.dir.path());
                SerialLink link(map, 3, 1);
                link.setDeviceName(pty.path);
                link.open();
                const QByteArray text =
                    (link.isOpen() ? QStringLiteral("opened") : link.counters().lastError).toUtf8();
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
    // QSerialPort reporting read errors on every event pass, and the loss is reported once.
    void hangUpClosesThePort()
    {
        Pty pty;
        QVERIFY(m_ports.Map(3, pty.path));
        SerialPortMap map(m_ports.dir.path());
        SerialLink link(map, 3, 1);
        QVERIFY(OpenAndWait(link));
        auto* serial = link.findChild<QSerialPort*>(QStringLiteral("COM3"));
        QVERIFY(serial);
        int errors = 0;
        connect(serial, &QSerialPort::errorOccurred, this, [&](QSerialPort::SerialPortError e) {
            if (e != QSerialPort::NoError)
                ++errors;
        });
        QSignalSpy lost(&link, &SerialLink::lost);
        // Part of a frame waits untaken: it goes with the port and counts as discarded.
        pty.Write(Pattern(20, 9));
        QVERIFY(QTest::qWaitFor([&] { return link.bytesAvailable() == 20; }, 3000));

        pty.CloseMaster();
        QVERIFY(QTest::qWaitFor([&] { return !link.isOpen(); }, 3000));
        // Were the port still reporting errors, every pass would wake the loop at once.
        const int wakeUps = WakeUpsDuring(500);
        QVERIFY2(wakeUps < 50, qPrintable(QString::number(wakeUps)));
        QVERIFY2(errors <= 3, qPrintable(QString::number(errors)));
        QCOMPARE(lost.size(), 1);
        const QString reason = lost.at(0).at(0).toString();
        QVERIFY2(reason.contains(QStringLiteral("unplugged")), qPrintable(reason));
        QCOMPARE(link.counters().lastError, reason);
        QCOMPARE(link.counters().losses, 1u);
        QCOMPARE(link.counters().bytesDiscarded, 20u);
        QCOMPARE(map.Holder(3), nullptr);
        QVERIFY(!link.takeFrame());
    }
};

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
