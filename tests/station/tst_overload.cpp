// Overload: a peer that sends junk as fast as its link takes it (a wrong device on the port, a
// sensor left streaming) as sensor 4, beside healthy simulated sensors (1 and 2 over TCP through
// plain relays, so the frames handed to the station can be counted; 3 on a pseudo-terminal), in
// interval and in triggered recording, over TCP and over a serial port.
//
// For every case: each healthy sensor has every line written; Stop ends the recording and closes
// the TCP links; the flooding sensor is either dropped at connecting (its identification answer is
// not exactly 36 bytes) or kept, and then every line it has is what its junk bytes decode to; the
// flooding link never holds more than its bound; and the station's resident memory stays bounded
// while the flood goes on. The flood runs on a thread of its own, so it is as fast as the link
// takes it whatever the station does.
#include "RecorderRig.h"
#include "core/DataFile.h"
#include "io/SensorLink.h"

#include <QFile>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using stationrig::FaultProxy;
using Rig = stationrig::RecorderRig;
using SensorSpec = stationrig::SimulatedSensor;

namespace {

constexpr int kFlooding = 4;
constexpr int kFloodComPort = 9;
constexpr char kJunk = '\x5A';
constexpr int kFloodMs = 3000;
// Stop in the middle of an interval, so the pass under way has its replies when it reads.
constexpr int kIntervalStopMs = 3500;
constexpr double kHealthyRateHz = 100.0;

// Growth of the resident memory allowed while the flood goes on. The flood offers hundreds of MB
// per second, so a receive path without a bound goes far beyond this within the run. The address
// sanitizer keeps freed memory in quarantine (256 MB by default): that much more there.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kRssGrowthBoundMb = 96 + 256;
#else
constexpr double kRssGrowthBoundMb = 96;
#endif

double RssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0.0;
}

// Sends kJunk bytes as fast as the far end takes them, on its own thread: to whoever connects to
// its 127.0.0.1 port (one connection at a time; a closed one makes room for the next), or into the
// master side of a pseudo-terminal whose slave the station opens.
class Flooder {
public:
    ~Flooder() { Stop(); }

    bool ListenTcp()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), length) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            return false;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { RunTcp(); });
        return true;
    }

    bool OpenPty()
    {
        int slave = -1;
        char name[128] = {};
        if (::openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
            return false;
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        m_slave = slave; // held open so the terminal lives while the station closes and opens it
        m_device = QString::fromLocal8Bit(name);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_thread = std::thread([this] { RunPty(); });
        return true;
    }

    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int* fd : {&m_listener, &m_master, &m_slave})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }

    quint16 port() const { return m_port; }
    QString device() const { return m_device; }
    qint64 bytesSent() const { return m_sent; }

private:
    // Writes junk to `fd` until it fails (the far end went) or the flood is stopped; reads and
    // drops what comes back (the station's orders) so nothing stalls on our side.
    void Flood(int fd)
    {
        const QByteArray junk(64 * 1024, kJunk);
        char sink[4096];
        while (!m_stop) {
            pollfd p{fd, POLLOUT | POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            if (p.revents & POLLIN)
                while (::read(fd, sink, sizeof sink) > 0) {
                }
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
                return;
            if (!(p.revents & POLLOUT))
                continue;
            const ssize_t n = m_listener >= 0
                                  ? ::send(fd, junk.constData(), size_t(junk.size()), MSG_NOSIGNAL)
                                  : ::write(fd, junk.constData(), size_t(junk.size()));
            if (n > 0)
                m_sent += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
    }

    void RunTcp()
    {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            Flood(connection);
            ::close(connection);
        }
    }

    void RunPty() { Flood(m_master); }

    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_sent{0};
    int m_listener = -1;
    int m_master = -1;
    int m_slave = -1;
    quint16 m_port = 0;
    QString m_device;
    std::thread m_thread;
};

SensorSpec HealthyTcp()
{
    SensorSpec s;
    s.rateHz = kHealthyRateHz;
    s.proxied = true;
    s.plan.mode = FaultProxy::Mode::Pass;
    return s;
}

SensorSpec HealthySerial()
{
    SensorSpec s;
    s.link = sim::Link::Pty;
    s.rateHz = kHealthyRateHz;
    return s;
}

// The columns after date and time of the line that 36 junk bytes make, as the rig saves them.
QByteArray JunkLine(const recording::ChannelFlags& channels)
{
    const comm::SensorReading reading = comm::DecodeReading(QByteArray(comm::kFrameBytes, kJunk));
    const QByteArray line = recording::DataLine(QDateTime(QDate(2026, 1, 1), QTime(0, 0)), reading, channels);
    return line.mid(line.indexOf('\t', line.indexOf('\t') + 1) + 1);
}

// Calls `f` with every data line of the file at `path` (CR LF included), one at a time.
template <class F> void ForEachDataLine(const QString& path, F f)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    char line[1024];
    bool data = false;
    qint64 n;
    while ((n = file.readLine(line, sizeof line)) > 0) {
        if (data)
            f(QByteArrayView(line, n));
        else
            data = qstrncmp(line, "Date\t", 5) == 0;
    }
}

bool PlausibleFrame(const QByteArrayList& fields)
{
    const int chDir = fields.value(3).toInt();
    const int norm = fields.value(4).toInt();
    const int temp = fields.value(6).toInt();
    return chDir > 19000 && chDir < 21000 && norm > 900 && norm < 1100 && temp >= 295 && temp <= 305;
}

} // namespace

class TestOverload : public QObject {
    Q_OBJECT
private slots:
    void floodBesideHealthySensors_data();
    void floodBesideHealthySensors();
};

void TestOverload::floodBesideHealthySensors_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("serialFlood");
    QTest::newRow("interval, flood over TCP") << 1 << false;
    QTest::newRow("triggered, flood over TCP") << 2 << false;
    QTest::newRow("interval, flood over a serial port") << 1 << true;
    QTest::newRow("triggered, flood over a serial port") << 2 << true;
}

void TestOverload::floodBesideHealthySensors()
{
    QFETCH(int, mode);
    QFETCH(bool, serialFlood);
    const bool triggered = mode == 2;
    stationrig::Watchdog dog(120, QString::fromLatin1(QTest::currentDataTag()));

    Flooder flood;
    QVERIFY(serialFlood ? flood.OpenPty() : flood.ListenTcp());
    Rig rig;
    // Endless interval recording (1 s): it runs until Stop, like the triggered one.
    QVERIFY(rig.Start({HealthyTcp(), HealthyTcp(), HealthySerial()}, mode, 1, 0));
    config::SensorSettings& s = rig.settings.sensors[kFlooding - 1];
    s.enableSensor = 1;
    s.sensorName = QStringLiteral("SENSOR %1").arg(kFlooding);
    s.sensSetValue = 50.0;
    s.sensTol = 2.0;
    if (serialFlood) {
        QFile ports(rig.Path(QStringLiteral("SerialPorts.ini")));
        QVERIFY(ports.open(QIODevice::Append));
        ports.write(QStringLiteral("COM%1 = %2\r\n").arg(kFloodComPort).arg(flood.device()).toUtf8());
        ports.close();
        s.comProtocol = 0;
        s.comPort = kFloodComPort;
        s.baudRate = 4;
    } else {
        s.comProtocol = 1;
        s.ipAddress = QStringLiteral("127.0.0.1");
        s.portNumber = QString::number(flood.port());
    }
    // A serial flood answers the identification with more than 36 bytes: the operator drops it.
    rig.popups.AnswerConfirm(true);

    // While the flood goes on: the flooding link's bytes and the station's memory, sampled.
    double rssAtBegin = 0, rssPeak = 0;
    qsizetype linkPeak = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &sampler, [&] {
        rssPeak = std::max(rssPeak, RssMb());
        if (const io::SensorLink* link = rig.channel(kFlooding).link(); link && !serialFlood)
            linkPeak = std::max(linkPeak, link->bytesAvailable());
    });
    rig.OnceRecording(1, [&] {
        rssAtBegin = RssMb();
        rssPeak = rssAtBegin;
        sampler.start(20);
        if (!triggered) // Record() stops a triggered recording itself
            rig.After(kIntervalStopMs, [&] { rig.rec().stop(); });
    });
    rig.Record(kFloodMs);
    sampler.stop();
    QVERIFY2(rig.Idle(), "Stop did not end the recording");
    QVERIFY2(rssAtBegin > 0, "the recording did not begin");

    // Stop ended it for good: the TCP links are closed and no line follows.
    for (int n : {1, 2, kFlooding})
        if (!rig.channel(n).isSerial())
            QVERIFY(!rig.channel(n).link()->isOpen());
    const qint64 bytesAtEnd = QFileInfo(rig.DataFile(kFlooding)).size();
    QTest::qWait(300);
    QCOMPARE(QFileInfo(rig.DataFile(kFlooding)).size(), bytesAtEnd);

    // Healthy TCP sensors: every frame handed to the station, in order.
    const int passes = rig.rec().passes();
    for (int n : {1, 2}) {
        int torn = 0;
        const QList<int> seq = Rig::Sequence(rig.DataLines(n, &torn));
        QCOMPARE(torn, 0);
        QVERIFY(rig.channel(n).enabled());
        const qint64 expected = triggered ? rig.proxies[size_t(n - 1)]->framesToStation() : passes;
        QVERIFY2(expected >= (triggered ? 50 : 3), qPrintable(QString::number(expected)));
        QCOMPARE(qint64(seq.size()), expected);
        for (int i = 0; i < seq.size(); ++i)
            QCOMPARE(seq[i], i);
    }
    // The healthy serial sensor: whole, aligned frames, one per pass in interval recording.
    {
        int torn = 0;
        const auto lines = rig.DataLines(3, &torn);
        QCOMPARE(torn, 0);
        QVERIFY(rig.channel(3).enabled());
        QVERIFY(triggered ? lines.size() >= 30 : lines.size() >= passes - 1);
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(PlausibleFrame(lines[i]), lines[i].join('\t').constData());
            if (i > 0)
                QVERIFY(lines[i][2].toInt() > lines[i - 1][2].toInt());
        }
    }

    // The flooding sensor: dropped at connecting as the rules say, or kept with the junk's lines
    // (read line by line: a triggered flood writes hundreds of thousands).
    qint64 lines = 0, unlike = 0;
    QByteArray firstUnlike;
    const QByteArray junk = JunkLine(rig.rec().outputFiles().channelFlags());
    ForEachDataLine(rig.DataFile(kFlooding), [&](QByteArrayView line) {
        ++lines;
        const qsizetype time = line.indexOf('\t');
        const QByteArrayView columns = line.sliced(line.indexOf('\t', time + 1) + 1);
        if (time < 0 || columns != junk) {
            if (unlike++ == 0)
                firstUnlike = line.toByteArray();
        }
    });
    if (!rig.channel(kFlooding).enabled()) {
        QVERIFY2(serialFlood, "a TCP flood answers the identification with 36 junk bytes and is kept");
        QCOMPARE(rig.Status(kFlooding), QStringLiteral("CONNECTION FAILURE"));
        QCOMPARE(rig.popups.shown().size(), 1);
        QVERIFY(rig.popups.shown()[0].text.contains(QStringLiteral("SENSOR %1").arg(kFlooding)));
        QVERIFY(!QFile::exists(rig.DataFile(kFlooding)));
    } else {
        QVERIFY2(rig.popups.shown().isEmpty(), qPrintable(rig.popups.messages().join(u'\n')));
        QCOMPARE(rig.Status(kFlooding), QString(comm::kFrameBytes, QLatin1Char(kJunk)));
        QVERIFY(triggered ? lines > passes : lines == passes);
        QVERIFY2(unlike == 0, qPrintable(QStringLiteral("%1 of %2 lines are not the junk's, the first: %3")
                                             .arg(unlike)
                                             .arg(lines)
                                             .arg(QString::fromLatin1(firstUnlike.toPercentEncoding()))));
    }

    // Bounded: the flooding link and the station's memory.
    QVERIFY2(linkPeak <= io::SensorLink::kReceiveBound, qPrintable(QString::number(linkPeak)));
    QVERIFY2(rssPeak - rssAtBegin < kRssGrowthBoundMb,
             qPrintable(QStringLiteral("%1 MB -> %2 MB").arg(rssAtBegin).arg(rssPeak)));
    QVERIFY2(flood.bytesSent() > 0, "the flood never reached the station");
    qInfo("OVERLOAD %s: %d passes, flooding sensor %s with %lld lines, %lld KB offered, link peak %lld "
          "bytes, RSS %.1f -> %.1f MB",
          QTest::currentDataTag(), passes, rig.channel(kFlooding).enabled() ? "kept" : "dropped",
          qlonglong(lines), qlonglong(flood.bytesSent() / 1024), qlonglong(linkPeak), rssAtBegin, rssPeak);
}

QTEST_MAIN(TestOverload)
#include "tst_overload.moc"
