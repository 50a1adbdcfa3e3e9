// Taking serial frames in a pass: what stays in the queue decides whether the next frame read
// starts on a frame boundary. The far end is a pseudo-terminal the test writes frames into.
#include "app/Station.h"
#include "comm/Acquisition.h"
#include "core/Frame.h"
#include "comm/SensorLinks.h"
#include "platform/Timer.h"
#include "support/StationFixture.h"

#include <QFile>
#include <QtTest>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

QByteArray Frame(uint16_t sequence)
{
    comm::SensorReading r;
    r.dataChRef = sequence;
    r.dataGf = 500;
    r.dataTemp = 300;
    QByteArray frame(comm::kFrameBytes, '\0');
    comm::EncodeReading(r, frame.data());
    return frame;
}

struct SerialSensor {
    int master = -1;
    int slave = -1;
    StationFixture f;

    bool Start(int mode)
    {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            return false;
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        QFile ports(f.Path(QStringLiteral("SerialPorts.ini")));
        if (!f.dir.isValid() || !ports.open(QIODevice::WriteOnly))
            return false;
        ports.write("[Serial Ports]\r\nCOM1 = " + QByteArray(ttyname(slave)) + "\r\n");
        ports.close();
        if (!f.Start())
            return false;
        app::Station& st = f.st();
        st.rec.recordMode = uint16_t(mode);
        st.rec.saveData = 0;
        comm::SensorRunCopy& s = st.links.sensor[1];
        s = {};
        s.enableSensor = 1;
        s.comProtocol = 0;
        s.compPort = 1;
        st.links.comport = 1;
        st.links.baudrate = 4;
        comm::InitRS232(st);
        return st.serial.GetInQLen(1) >= 0;
    }
    ~SerialSensor()
    {
        f.station.reset();
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }

    // Sends bytes as the sensor and waits until the station's queue holds `queued` bytes.
    bool Send(const QByteArray& bytes, int queued)
    {
        if (::write(master, bytes.constData(), size_t(bytes.size())) != bytes.size())
            return false;
        const double deadline = platform::Timer() + 5.0;
        while (f.st().serial.GetInQLen(1) < queued && platform::Timer() < deadline)
            platform::WaitForEventsUntil(platform::Timer() + 0.05);
        return f.st().serial.GetInQLen(1) == queued;
    }

    int Read() { return comm::ReadDataFromSensor(f.st(), 1) ? f.st().proto.reading.dataChRef : -1; }
};

} // namespace

class TestAcquisition : public QObject {
    Q_OBJECT
private slots:
    void triggeredKeepsThePartialFrameThatFollows();
    void intervalLeavesTheRestToTheNextFlush();
    void unpluggedPortIsExplainedInTheStatusTip();
};

void TestAcquisition::triggeredKeepsThePartialFrameThatFollows()
{
    SerialSensor sensor;
    QVERIFY(sensor.Start(2));
    const QByteArray b = Frame(101);
    // 50 bytes queued: frame 100 and the first 14 bytes of frame 101.
    QVERIFY(sensor.Send(Frame(100) + b.left(14), 50));
    QCOMPARE(sensor.Read(), 100);
    QCOMPARE(sensor.f.st().serial.GetInQLen(1), 14);
    // The rest of 101 and two whole frames behind it: 101 is read, the two whole frames go.
    QVERIFY(sensor.Send(b.mid(14) + Frame(102) + Frame(103), 108));
    QCOMPARE(sensor.Read(), 101);
    QCOMPARE(sensor.f.st().serial.GetInQLen(1), 0);
    // Nothing queued: no frame, the sensor stays in the recording.
    QCOMPARE(sensor.Read(), -1);
    QCOMPARE(sensor.f.st().links.sensor[1].enableSensor, 1);
    QVERIFY(sensor.f.st().panels.noDataSens[1]->isHidden());
    QVERIFY(sensor.Send(Frame(104), 36));
    QCOMPARE(sensor.Read(), 104);
}

void TestAcquisition::intervalLeavesTheRestToTheNextFlush()
{
    SerialSensor sensor;
    QVERIFY(sensor.Start(0));
    QVERIFY(sensor.Send(Frame(7) + Frame(8).left(14), 50));
    QCOMPARE(sensor.Read(), 7);
    QCOMPARE(sensor.f.st().serial.GetInQLen(1), 14);
    comm::FillTxBuf(sensor.f.st().proto, comm::ORDER_DATA, 0);
    comm::WriteOrderToSensors(sensor.f.st());
    QCOMPARE(sensor.f.st().serial.GetInQLen(1), 0);
    // Nothing in the queue at the read: the indicators show, the serial sensor stays.
    QCOMPARE(sensor.Read(), -1);
    QVERIFY(!sensor.f.st().panels.noDataSens[1]->isHidden());
    QCOMPARE(sensor.f.st().links.sensor[1].enableSensor, 1);
}

void TestAcquisition::unpluggedPortIsExplainedInTheStatusTip()
{
    SerialSensor sensor;
    QVERIFY(sensor.Start(2));
    QVERIFY(sensor.Send(Frame(1), 36));
    QCOMPARE(sensor.Read(), 1);
    auto* status = sensor.f.st().SensorPage(1)->findChild<QWidget*>(QStringLiteral("statusSens1"));
    QVERIFY(status->toolTip().isEmpty());
    // The far end goes away, as an unplugged adapter does.
    ::close(sensor.master);
    sensor.master = -1;
    const double deadline = platform::Timer() + 5.0;
    while (sensor.f.st().serial.GetInQLen(1) >= 0 && platform::Timer() < deadline)
        platform::WaitForEventsUntil(platform::Timer() + 0.05);
    QCOMPARE(sensor.Read(), -1);
    QVERIFY2(status->toolTip().contains(QStringLiteral("unplugged")), qPrintable(status->toolTip()));
    QCOMPARE(sensor.f.st().links.sensor[1].enableSensor, 1);
}

QTEST_MAIN(TestAcquisition)
#include "tst_acquisition.moc"
