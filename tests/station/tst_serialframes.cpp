// Taking serial frames during a recording: what stays in the queue decides whether the next frame
// read starts on a frame boundary. The sensor is the test itself, on the far end of a
// pseudo-terminal: it answers the identification and writes the frames it is told to.
#include "core/ConfigModel.h"
#include "core/Frame.h"
#include "core/Popups.h"
#include "io/SensorLink.h"
#include "io/SerialPortMap.h"
#include "station/Recorder.h"
#include "station/SensorChannel.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using station::Recorder;
using station::RecorderState;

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

// The sensor: reads the orders, answers order 7, and does what the test says for order 5.
struct PtySensor {
    int master = -1;
    int slave = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    QByteArray pending;
    QList<QByteArray> orders;
    std::function<void()> onDataOrder;

    bool Open()
    {
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            return false;
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        notifier = std::make_unique<QSocketNotifier>(master, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [this] { ReadOrders(); });
        return true;
    }
    ~PtySensor()
    {
        notifier.reset();
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
    void HangUp()
    {
        notifier.reset();
        ::close(master);
        master = -1;
    }
    void ReadOrders()
    {
        char chunk[256];
        ssize_t n;
        while ((n = ::read(master, chunk, sizeof chunk)) > 0)
            pending.append(chunk, n);
        if (n < 0 && errno == EIO)
            notifier->setEnabled(false);
        while (pending.size() >= comm::kFrameBytes) {
            const QByteArray order = pending.left(comm::kFrameBytes);
            pending.remove(0, comm::kFrameBytes);
            orders << order;
            if (order == comm::OrderFrame(comm::ORDER_IDENTIFY))
                Write(QByteArray("PTY SENSOR").append(26, '\0'));
            else if (order == comm::OrderFrame(comm::ORDER_DATA) && onDataOrder)
                onDataOrder();
        }
    }
    bool Write(const QByteArray& bytes) const
    {
        return ::write(master, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
};

struct SerialRecording {
    QTemporaryDir dir;
    PtySensor sensor;
    config::ConfigModel settings;
    core::ScriptedPopups popups;
    std::unique_ptr<io::SerialPortMap> ports;
    std::unique_ptr<Recorder> recorder;
    QList<int> taken;            // CH_REF of every reading taken
    QList<qsizetype> leftBehind; // bytes the link still held when the reading was handed on
    quint64 discardedAtTake = 0;

    bool Start(int mode, int interval, int count)
    {
        if (!dir.isValid() || !sensor.Open())
            return false;
        QFile file(dir.filePath(QStringLiteral("SerialPorts.ini")));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("[Serial Ports]\r\nCOM1 = " + QByteArray(::ttyname(sensor.slave)) + "\r\n");
        file.close();
        config::SensorSettings& s = settings.sensors[0];
        s.enableSensor = 1;
        s.comProtocol = 0;
        s.comPort = 1;
        s.baudRate = 4;
        settings.output.saveData = 0;
        settings.record.recordMode = int16_t(mode);
        settings.record.recordInterval = uint16_t(interval);
        settings.record.recordValues = uint16_t(count);
        ports = std::make_unique<io::SerialPortMap>(dir.path());
        recorder = std::make_unique<Recorder>(settings, popups, *ports, dir.path());
        QObject::connect(recorder.get(), &Recorder::readingTaken, recorder.get(),
                         [this](int, const comm::SensorReading& r, const recording::Evaluation&) {
                             taken << r.dataChRef;
                             leftBehind << Link().bytesAvailable();
                             discardedAtTake = Link().counters().bytesDiscarded;
                         });
        recorder->start();
        return QTest::qWaitFor([&] { return recorder->state() == RecorderState::Recording; }, 5000);
    }
    station::SensorChannel& Channel() { return recorder->channel(0); }
    io::SensorLink& Link() { return *Channel().link(); }
    // Writes bytes as the sensor and waits until the link holds `queued` bytes.
    bool Send(const QByteArray& bytes, int queued)
    {
        return sensor.Write(bytes) &&
               QTest::qWaitFor([&] { return Link().bytesAvailable() == queued; }, 5000);
    }
    // One triggered pass over what waits now.
    void Pass()
    {
        recorder->resume();
        QTest::qWait(50);
        recorder->pause();
    }
};

} // namespace

class TestSerialFrames : public QObject {
    Q_OBJECT
private slots:
    void triggeredKeepsThePartialFrameThatFollows();
    void intervalLeavesTheRestToTheNextOrder();
    void unpluggedPortIsExplainedInTheStatusTip();
};

// Triggered serial recording: after one frame only whole frames are discarded; the
// partial frame behind them stays, so the next frame read starts on its boundary. Passes are run
// one at a time by holding the recording paused while the bytes come.
void TestSerialFrames::triggeredKeepsThePartialFrameThatFollows()
{
    SerialRecording r;
    QVERIFY(r.Start(2, 1, 1));
    r.recorder->pause();
    QVERIFY(QTest::qWaitFor([&] { return r.sensor.orders.size() == 3; }, 3000)); // stop, identify, send on
    QCOMPARE(r.sensor.orders.constLast(), comm::OrderFrame(comm::ORDER_AUTOSEND, 1));

    const QByteArray b = Frame(101);
    // 50 bytes queued: frame 100 and the first 14 bytes of frame 101.
    QVERIFY(r.Send(Frame(100) + b.left(14), 50));
    r.Pass();
    QCOMPARE(r.taken, QList<int>{100});
    QCOMPARE(r.Link().bytesAvailable(), 14);
    QCOMPARE(r.leftBehind, QList<qsizetype>{14});
    // The rest of 101 and two whole frames behind it: 101 is read, the two whole frames go.
    QVERIFY(r.Send(b.mid(14) + Frame(102) + Frame(103), 108));
    r.Pass();
    QCOMPARE(r.taken, (QList<int>{100, 101}));
    QCOMPARE(r.Link().bytesAvailable(), 0);
    // Nothing queued: no frame, the indicators stay as they were, the sensor stays in.
    r.Pass();
    QCOMPARE(r.taken.size(), 2);
    QVERIFY(r.Channel().enabled());
    QVERIFY(!r.Channel().noData());
    QVERIFY(r.Send(Frame(104), 36));
    r.Pass();
    QCOMPARE(r.taken, (QList<int>{100, 101, 104}));

    r.recorder->stop();
    QTRY_COMPARE(r.recorder->state(), RecorderState::Idle);
    QTRY_COMPARE(r.sensor.orders.constLast(), comm::OrderFrame(comm::ORDER_AUTOSEND, 0));
}

// An interval pass takes the first 36 bytes; what follows them is discarded before the next order.
void TestSerialFrames::intervalLeavesTheRestToTheNextOrder()
{
    SerialRecording r;
    int dataOrders = 0;
    r.sensor.onDataOrder = [&] {
        if (++dataOrders == 1)
            r.sensor.Write(Frame(7) + Frame(8).left(14)); // the second order gets no answer
    };
    QVERIFY(r.Start(0, 1, 2));
    QTRY_COMPARE_WITH_TIMEOUT(r.taken.size(), 1, 3000);
    QCOMPARE(r.taken, QList<int>{7});
    QCOMPARE(r.leftBehind, QList<qsizetype>{14});
    QTRY_COMPARE_WITH_TIMEOUT(r.recorder->state(), RecorderState::Idle, 3000);
    QCOMPARE(dataOrders, 2);
    QCOMPARE(r.Link().counters().bytesDiscarded, r.discardedAtTake + 14); // by the second order
    // Nothing in the queue at the second read: the indicators show, the serial sensor stays.
    QCOMPARE(r.taken.size(), 1);
    QVERIFY(r.Channel().noData());
    QVERIFY(r.Channel().enabled());
    QCOMPARE(r.Link().counters().timeouts, 1u);
}

void TestSerialFrames::unpluggedPortIsExplainedInTheStatusTip()
{
    SerialRecording r;
    QVERIFY(r.Start(2, 1, 1));
    QVERIFY(QTest::qWaitFor([&] { return r.sensor.orders.size() == 3; }, 3000));
    QVERIFY(r.sensor.Write(Frame(1)));
    QTRY_COMPARE(r.taken, QList<int>{1});
    QVERIFY(r.Channel().statusToolTip().isEmpty());
    QSignalSpy tip(&r.Channel(), &station::SensorChannel::statusToolTipChanged);
    // The far end goes away, as an unplugged adapter does.
    r.sensor.HangUp();
    QVERIFY(tip.wait(5000));
    QVERIFY2(r.Channel().statusToolTip().contains(QStringLiteral("unplugged")),
             qPrintable(r.Channel().statusToolTip()));
    QCOMPARE(r.Channel().status(), QStringLiteral("PTY SENSOR")); // the status line keeps its text
    QVERIFY(r.Channel().enabled());
    QTest::qWait(200);
    QCOMPARE(tip.size(), 1); // explained once
    r.recorder->stop();
    QTRY_COMPARE(r.recorder->state(), RecorderState::Idle);
}

QTEST_MAIN(TestSerialFrames)
#include "tst_serialframes.moc"
