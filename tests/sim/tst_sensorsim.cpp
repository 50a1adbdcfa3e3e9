// The sensor simulator over real links: orders written by hand to a 127.0.0.1 socket or to the
// slave side of its pseudo-terminal, answers read back and checked byte for byte.
#include "core/Frame.h"
#include "sensor-sim/CommandLine.h"
#include "sensor-sim/SensorSimulator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

using sim::Fault;
using sim::Link;
using sim::SensorConfig;

namespace {

// A hand-written order: sync word 0x0055, order code, data word, 30 zero bytes.
QByteArray Order(quint16 order, quint16 data = 0)
{
    // Byte 0 stays zero and byte 1 is 0x55, making the sync word 0x0055; then come the order and
    // data words, high byte first. For example, Order(50, 1) gives 00 55 00 32 00 01 followed by
    // 30 zeros.
    QByteArray b(36, '\0');
    b[1] = 0x55;
    b[2] = char(order >> 8);
    b[3] = char(order & 0xFF);
    b[4] = char(data >> 8);
    b[5] = char(data & 0xFF);
    return b;
}

comm::SensorReading Decode(const QByteArray& frame)
{
    return comm::DecodeReading(frame);
}

// The form of an identification answer: the text followed by zero bytes up to 36. A longer text is
// left as it is, not cut.
QByteArray Padded(const char* text)
{
    return QByteArray(text).leftJustified(36, '\0');
}

// The station's end of one link, reading as the events come.
class Client {
public:
    // Virtual, because clients are owned and deleted through `std::unique_ptr<Client>`, as
    // `Connect` returns them.
    virtual ~Client() = default;
    virtual bool open() = 0;
    virtual void send(const QByteArray& bytes) = 0;
    virtual bool closedByPeer() const = 0;

    // Events run until `n` bytes are in, the peer has gone or `ms` pass.
    bool waitFor(qsizetype n, int ms = 3000)
    {
        // A plain event loop that arriving bytes end: unlike QTest::qWaitFor it never sleeps, so
        // a sensor streaming on this thread runs at full speed meanwhile.
        auto done = [&] { return in.size() >= n || closedByPeer(); };
        // When the condition already holds, no loop is run. Otherwise, with no further arrivals,
        // the loop would sit out the full `ms`.
        if (!done()) {
            QEventLoop loop;
            // The timer belongs to the loop, so it goes away with it if the loop ends early.
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            // Installed only while the loop runs. It captures the local loop by reference, so it
            // must be cleared (as the line after `exec` does) before the loop goes out of scope.
            wake_ = [&] {
                if (done())
                    loop.quit();
            };
            loop.exec();
            wake_ = nullptr;
        }
        // Success depends on the byte count alone: a peer that hangs up before `n` bytes makes
        // this false.
        return in.size() >= n;
    }
    // Lets `ms` pass and returns how many bytes came in meanwhile.
    qsizetype quiet(int ms)
    {
        // `qWait` processes events, so the read handlers keep appending to `in` during the wait.
        const qsizetype before = in.size();
        QTest::qWait(ms);
        return in.size() - before;
    }
    // Every byte received so far, in order. Tests index into it or clear it.
    QByteArray in;

protected:
    // Called by the subclasses on every read and on hang-up, so a running `waitFor` rechecks its
    // condition.
    void arrived()
    {
        if (wake_)
            wake_();
    }

private:
    std::function<void()> wake_;
};

class TcpClient : public Client {
public:
    explicit TcpClient(quint16 port) : port_(port)
    {
        // All available bytes go to `in` at once, so a frame may arrive spread over several reads.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            in += socket.readAll();
            arrived();
        });
        // A disconnect also wakes `waitFor`, so it ends as soon as the peer closes.
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { arrived(); });
    }
    bool open() override
    {
        // `qWaitFor` runs events until the socket is connected, or gives up after 3 s.
        socket.connectToHost(QStringLiteral("127.0.0.1"), port_);
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 3000);
    }
    void send(const QByteArray& bytes) override { socket.write(bytes); }
    bool closedByPeer() const override { return socket.state() == QAbstractSocket::UnconnectedState; }
    QTcpSocket socket;

private:
    quint16 port_;
};

class PtyClient : public Client {
public:
    explicit PtyClient(const QString& path) : path_(path) {}
    ~PtyClient() override { close(); }
    bool open() override
    {
        // O_NONBLOCK makes the read loop in `pull` end with EAGAIN instead of blocking. O_NOCTTY
        // keeps the terminal from becoming the process's controlling terminal. O_CLOEXEC keeps the
        // descriptor out of started processes.
        fd_ = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0)
            return false;
        // The notifier fires whenever the descriptor has something to read, which includes a
        // hang-up.
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { pull(); });
        return true;
    }
    void close()
    {
        // The notifier is dropped before the descriptor is closed. Setting `fd_` to -1 makes a
        // second `close` do nothing.
        notifier_.reset();
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    void send(const QByteArray& bytes) override
    {
        // The whole order must go out in one write call.
        QVERIFY(::write(fd_, bytes.constData(), size_t(bytes.size())) == bytes.size());
    }
    bool closedByPeer() const override { return hungUp_; }

private:
    void pull()
    {
        // Drains everything that is readable now, appending it to `in`.
        char buf[8192];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                in.append(buf, n);
                continue;
            }
            // End of file, or any error other than EAGAIN, counts as the far end hanging up; the
            // notifier is disabled so it stops firing for this descriptor.
            if (n == 0 || errno != EAGAIN) { // the far end hung up
                hungUp_ = true;
                notifier_->setEnabled(false);
            }
            // Runs after the drain and after a hang-up alike.
            arrived();
            return;
        }
    }
    QString path_;
    int fd_ = -1;
    bool hungUp_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Picks the client type from the sensor's configured link. It returns null when the link cannot be
// opened, which is how tests check for a sensor they cannot reach.
std::unique_ptr<Client> Connect(const sim::SensorSimulator& s, int i)
{
    std::unique_ptr<Client> c;
    if (s.config(i).link == Link::Tcp)
        c = std::make_unique<TcpClient>(s.tcpPort(i));
    else
        c = std::make_unique<PtyClient>(s.ptyPath(i));
    if (!c->open())
        return nullptr;
    return c;
}

// Sensors get the id "SIM TEST" unless a test changes it. A fault text that `ParseFault` rejects
// ends the whole run through `qFatal`.
SensorConfig Config(Link link, const QString& fault = QString())
{
    SensorConfig c;
    c.link = link;
    c.id = QStringLiteral("SIM TEST");
    if (!fault.isEmpty() && !sim::ParseFault(fault, &c.fault, &c.faultArg))
        qFatal("bad fault %s", qPrintable(fault));
    return c;
}

// Every whole frame in `bytes` carries the next sequence number after `first`.
bool GapFree(const QByteArray& bytes, quint16 first, QString* why)
{
    // Only whole 36-byte frames are accepted. Each frame must carry the next CH_REF and a trigger
    // of 1; answered frames carry 0 (see `ptyDataFrames`). The counter is a quint16, so after
    // 65535 it wraps to 0, just as the sensor's 16-bit counter does.
    if (bytes.size() % 36 != 0) {
        *why = QStringLiteral("%1 bytes is not a whole number of frames").arg(bytes.size());
        return false;
    }
    quint16 expect = first;
    for (qsizetype at = 0; at < bytes.size(); at += 36, ++expect) {
        const comm::SensorReading r = Decode(bytes.mid(at, 36));
        if (r.dataChRef != expect || r.dataTrigger != 1) {
            *why =
                QStringLiteral("frame %1: CH_REF %2, expected %3").arg(at / 36).arg(r.dataChRef).arg(expect);
            return false;
        }
    }
    return true;
}

} // namespace

// Needed so `Link` can be a QTest data column.
Q_DECLARE_METATYPE(sim::Link)

class TstSensorSim : public QObject {
    Q_OBJECT
private slots:
    void tcpIdentificationInPieces();
    void tcpNewClientReplacesOld();
    void ptyDataFrames();
    void ptyReopenedAfterClose();
    void channelValues();
    void streaming_data();
    void streaming();
    void backsOffWhenNotRead();
    void replyFaults_data();
    void replyFaults();
    void disconnectFault_data();
    void disconnectFault();
    void refuseFault_data();
    void refuseFault();
    void portsFile();
    void commandLine_data();
    void commandLine();
    void program();
};

void TstSensorSim::tcpIdentificationInPieces()
{
    sim::SensorSimulator s;
    SensorConfig c = Config(Link::Tcp);
    c.id = QStringLiteral("LINE 3 GAUGE V4.7");
    QVERIFY2(s.start({c}), qPrintable(s.errorString()));
    // A real port was chosen, so a client can connect to it.
    QVERIFY(s.tcpPort(0) != 0);
    auto client = Connect(s, 0);
    QVERIFY(client);

    // The order arrives in two chunks; the sensor answers only once it is whole.
    const QByteArray order = Order(7);
    client->send(order.left(20));
    // The first 20 bytes alone must draw no answer within 150 ms.
    QCOMPARE(client->quiet(150), 0);
    client->send(order.mid(20));
    QVERIFY(client->waitFor(36));
    QCOMPARE(client->in, Padded("LINE 3 GAUGE V4.7"));
    QCOMPARE(comm::IdentificationText(client->in.constData()), QStringLiteral("LINE 3 GAUGE V4.7"));
    // The two chunks count as a single order.
    QCOMPARE(s.ordersReceived(0), quint64(1));
}

void TstSensorSim::tcpNewClientReplacesOld()
{
    sim::SensorSimulator s;
    QVERIFY(s.start({Config(Link::Tcp)}));
    auto first = Connect(s, 0);
    QVERIFY(first);
    auto second = Connect(s, 0);
    QVERIFY(second);
    // Opening a second connection must make the sensor drop the first; the answer then goes to the
    // second.
    QVERIFY(QTest::qWaitFor([&] { return first->closedByPeer(); }, 3000));
    second->send(Order(7));
    QVERIFY(second->waitFor(36));
    QCOMPARE(second->in, Padded("SIM TEST"));
}

void TstSensorSim::ptyDataFrames()
{
    sim::SensorSimulator s;
    SensorConfig c = Config(Link::Pty);
    c.gfSet = 50.0;
    // With no spread, GF is exactly 50.0, i.e. a raw 500 in tenths.
    c.gfSpread = 0.0; // GF exactly at the set value
    QVERIFY2(s.start({c}), qPrintable(s.errorString()));
    QVERIFY(s.ptyPath(0).startsWith(QLatin1String("/dev/pts/")));
    auto client = Connect(s, 0);
    QVERIFY(client);

    // Two orders in one write draw two answers, with CH_REF 0 and then 1, and no more within 100
    // ms.
    client->send(Order(5) + Order(5));
    QVERIFY(client->waitFor(72));
    QCOMPARE(client->quiet(100), 0);
    const comm::SensorReading a = Decode(client->in.left(36));
    const comm::SensorReading b = Decode(client->in.mid(36));
    QCOMPARE(a.dataChRef, quint16(0));
    QCOMPARE(b.dataChRef, quint16(1));
    QCOMPARE(a.dataGf, quint16(500));
    QCOMPARE(b.dataGfDouble, 50.0);
    for (const auto& r : {a, b}) {
        QVERIFY(r.dataTemp >= 295 && r.dataTemp <= 305);
        QCOMPARE(r.dataTrigger, quint16(0)); // answered, not sent on its own
    }
    QCOMPARE(s.framesSent(0), quint64(2));
}

void TstSensorSim::ptyReopenedAfterClose()
{
    sim::SensorSimulator s;
    QVERIFY(s.start({Config(Link::Pty)}));
    auto client = std::make_unique<PtyClient>(s.ptyPath(0));
    QVERIFY(client->open());
    // The sensor notices the client opening the terminal, and later its closing, so both are
    // awaited before going on.
    QVERIFY(QTest::qWaitFor([&] { return s.connected(0); }, 2000));
    client->send(Order(5));
    QVERIFY(client->waitFor(36));

    client->close();
    QVERIFY(QTest::qWaitFor([&] { return !s.connected(0); }, 2000));
    QVERIFY(client->open());
    client->send(Order(5));
    QVERIFY(client->waitFor(72));
    // After the reopen, the counter goes on from where it stopped (1) rather than starting again
    // at 0.
    QCOMPARE(Decode(client->in.mid(36)).dataChRef, quint16(1));
}

// GF wanders around the set value, mostly inside the spread and now and then outside it; the
// other channels stay plausible.
void TstSensorSim::channelValues()
{
    sim::SensorSimulator s;
    SensorConfig c = Config(Link::Tcp);
    // A rate of 0 is unlimited, so 5000 frames come quickly.
    c.rateHz = 0;
    c.gfSet = 120.0;
    c.gfSpread = 1.5;
    QVERIFY(s.start({c}));
    auto client = Connect(s, 0);
    QVERIFY(client);
    client->send(Order(50, 1));
    // Frames sent after the stop order may still arrive, but only the first 5000 are checked.
    QVERIFY(client->waitFor(5000 * 36, 10000));
    client->send(Order(50, 0));

    int outside = 0;
    double sum = 0;
    double lowest = 1e9, highest = -1e9;
    for (int i = 0; i < 5000; ++i) {
        const comm::SensorReading r = Decode(client->in.mid(i * 36, 36));
        const double gf = r.dataGfDouble;
        sum += gf;
        lowest = std::min(lowest, gf);
        highest = std::max(highest, gf);
        if (std::abs(gf - 120.0) > 1.5)
            ++outside;
        // The raw GF word, read in tenths, stays within 1.0 of GF.
        QVERIFY(std::abs(r.dataGfRaw / 10.0 - gf) < 1.0);
        QVERIFY2(r.dataTemp >= 295 && r.dataTemp <= 305, qPrintable(QString::number(r.dataTemp)));
        QVERIFY(r.dataPP > 0 && r.dataPPDouble < 10.0);
        QVERIFY(r.dataChDir > 0 && r.dataChDif > 0 && r.dataNorm > 0 && r.dataInt > 0 && r.dataVec > 0);
    }
    QVERIFY2(std::abs(sum / 5000 - 120.0) < 0.5, qPrintable(QString::number(sum / 5000)));
    // Between 25 and 1000 of the 5000 values lie outside the spread, which is 0.5 % to 20 %.
    QVERIFY2(outside > 25 && outside < 1000, qPrintable(QString::number(outside))); // 0.5 % .. 20 %
    QVERIFY(highest - lowest > 2.0);                                                // it moves
}

void TstSensorSim::streaming_data()
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("frames"); // wanted before the stop order
    QTest::newRow("tcp 200 Hz") << Link::Tcp << 200.0 << 40;
    QTest::newRow("pty 500 Hz") << Link::Pty << 500.0 << 50;
    // 66000 frames is more than 65536, so the 16-bit counter wraps during the run.
    QTest::newRow("tcp unlimited, counter wraps") << Link::Tcp << 0.0 << 66000;
    QTest::newRow("pty unlimited, counter wraps") << Link::Pty << 0.0 << 66000;
}

void TstSensorSim::streaming()
{
    QFETCH(Link, link);
    QFETCH(double, rate);
    QFETCH(int, frames);
    sim::SensorSimulator s;
    SensorConfig c = Config(link);
    c.rateHz = rate;
    QVERIFY(s.start({c}));
    auto client = Connect(s, 0);
    QVERIFY(client);

    // The answered frame takes CH_REF 0, so the stream must start at 1, the first value passed to
    // `GapFree`. Clearing `in` keeps only streamed frames.
    client->send(Order(5)); // one answered frame first: streaming continues its count
    QVERIFY(client->waitFor(36));
    client->in.clear();
    client->send(Order(50, 1));
    QVERIFY(client->waitFor(qsizetype(frames) * 36, 30000));
    client->send(Order(50, 0));
    // Whatever was under way arrives, then nothing more.
    while (client->quiet(200) > 0) {
    }
    QCOMPARE(client->quiet(300), 0);

    QString why;
    QVERIFY2(GapFree(client->in, 1, &why), qPrintable(why));
    // The +1 is the answered frame that was cleared from `in`; `framesSent` counts it too.
    QCOMPARE(quint64(client->in.size() / 36) + 1, s.framesSent(0));
}

// A client that stops reading: the sensor stops producing once its link holds too much, and
// when the client reads again every frame arrives, none torn, none missing.
void TstSensorSim::backsOffWhenNotRead()
{
    sim::SensorSimulator s;
    SensorConfig c = Config(Link::Tcp);
    c.rateHz = 0;
    QVERIFY(s.start({c}));
    // A read buffer of 3600 bytes (100 frames) makes Qt stop taking data from the system once it
    // is full, so the system buffers fill and the sensor can no longer write.
    QTcpSocket socket; // read by hand below, not as bytes come
    socket.setReadBufferSize(3600);
    socket.connectToHost(QStringLiteral("127.0.0.1"), s.tcpPort(0));
    QVERIFY(socket.waitForConnected(3000));
    socket.write(Order(50, 1));

    // The system's socket buffers take a few megabytes first; then production must stop.
    quint64 stalled = 0;
    // Polls every 200 ms, for at most 10 s, until the count stays the same across one poll.
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(200);
        if (s.framesSent(0) == stalled)
            break;
        stalled = s.framesSent(0);
    }
    QVERIFY(stalled > 0);
    // The stall must come before 32 MiB have been sent.
    QVERIFY2(stalled * 36 < 32 * 1024 * 1024, qPrintable(QString::number(stalled)));
    QTest::qWait(300);
    // Still no progress 300 ms later, and the connection is kept open.
    QCOMPARE(s.framesSent(0), stalled);
    QVERIFY(s.connected(0));

    // Reading again lets production go on.
    QByteArray in;
    // 0 lifts the limit. The bytes already buffered are taken at once, and new ones as they
    // arrive.
    socket.setReadBufferSize(0);
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { in += socket.readAll(); });
    in += socket.readAll();
    // More than 5000 further frames show that production has resumed.
    QVERIFY(QTest::qWaitFor([&] { return s.framesSent(0) > stalled + 5000; }, 10000));
    socket.write(Order(50, 0));
    // Collects until a 200 ms wait brings nothing more.
    for (qsizetype before = -1; before != in.size();) {
        before = in.size();
        QTest::qWait(200);
    }
    QString why;
    // No answered frame came first here, so the stream starts at CH_REF 0 and every frame sent
    // must have arrived.
    QVERIFY2(GapFree(in, 0, &why), qPrintable(why));
    QCOMPARE(quint64(in.size() / 36), s.framesSent(0));
}

// Each misbehaviour shows in the answer to order 7, over both kinds of link.
void TstSensorSim::replyFaults_data()
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<QString>("fault");
    // `total` is the number of bytes expected in all, `firstPiece` the number present at the first
    // arrival, and `lateMs` the delay before any answer.
    QTest::addColumn<QByteArray>("expected"); // empty for "any 36 bytes but the text"
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("firstPiece");
    QTest::addColumn<int>("lateMs");

    const QByteArray id = Padded("SIM TEST");
    for (Link link : {Link::Tcp, Link::Pty}) {
        const char* l = link == Link::Tcp ? "tcp" : "pty";
        // Builds the row name from the link and the case name, and returns a pointer so each row
        // below can stream its values.
        auto row = [&](const char* name) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(l, name)));
        };
        *row("none") << link << QString() << id << 36 << 36 << 0;
        *row("silent") << link << "silent" << QByteArray() << 0 << 0 << 0;
        *row("short") << link << "short" << id.left(30) << 30 << 30 << 0;
        *row("overlong") << link << "overlong" << id + QByteArray(4, '\xEE') << 40 << 40 << 0;
        *row("overlong:7") << link << "overlong:7" << id + QByteArray(7, '\xEE') << 43 << 43 << 0;
        *row("garbage") << link << "garbage" << QByteArray() << 36 << 36 << 0;
        *row("split:150") << link << "split:150" << id << 36 << 13 << 0;
        *row("late:400") << link << "late:400" << id << 36 << 36 << 400;
    }
}

void TstSensorSim::replyFaults()
{
    QFETCH(Link, link);
    QFETCH(QString, fault);
    QFETCH(QByteArray, expected);
    QFETCH(int, total);
    QFETCH(int, firstPiece);
    QFETCH(int, lateMs);

    sim::SensorSimulator s;
    QVERIFY(s.start({Config(link, fault)}));
    auto client = Connect(s, 0);
    QVERIFY(client);
    QElapsedTimer clock;
    clock.start();
    client->send(Order(7));
    // Silent case: the order is counted as received, but nothing comes back within 400 ms.
    if (total == 0) {
        QCOMPARE(client->quiet(400), 0);
        QCOMPARE(s.ordersReceived(0), quint64(1)); // read, but not answered
        return;
    }
    // Nothing may arrive in the first half of the delay, and the first byte no earlier than
    // `lateMs` minus 10 ms.
    if (lateMs > 0) {
        QCOMPARE(client->quiet(lateMs / 2), 0);
        QVERIFY(client->waitFor(1));
        QVERIFY(clock.elapsed() >= lateMs - 10);
    }
    QVERIFY(client->waitFor(1));
    // Right after the first arrival, `in` must hold exactly the first piece: 13 bytes for the
    // split rows, the whole reply otherwise.
    QCOMPARE(client->in.size(), firstPiece);
    QVERIFY(client->waitFor(total));
    QCOMPARE(client->quiet(200), 0);
    QCOMPARE(client->in.size(), total);
    // An empty expectation is the garbage case: 36 bytes that are not the identification text.
    if (expected.isEmpty())
        QVERIFY(client->in != Padded("SIM TEST"));
    else
        QCOMPARE(client->in.toHex(' '), expected.toHex(' '));
}

void TstSensorSim::disconnectFault_data()
{
    QTest::addColumn<Link>("link");
    // `after` is the number of frames sent before the sensor hangs up; 0 means it hangs up on the
    // first order.
    QTest::addColumn<int>("after");
    QTest::newRow("tcp after 3 frames") << Link::Tcp << 3;
    QTest::newRow("tcp on the first order") << Link::Tcp << 0;
    QTest::newRow("pty after 3 frames") << Link::Pty << 3;
}

void TstSensorSim::disconnectFault()
{
    QFETCH(Link, link);
    QFETCH(int, after);
    sim::SensorSimulator s;
    SensorConfig c = Config(link, QStringLiteral("disconnect:%1").arg(after));
    // At 100 Hz, the frames come 10 ms apart.
    c.rateHz = 100;
    QVERIFY(s.start({c}));
    auto client = Connect(s, 0);
    QVERIFY(client);
    client->send(Order(50, 1));
    QVERIFY(QTest::qWaitFor([&] { return client->closedByPeer(); }, 3000));
    // Exactly `after` whole frames arrive before the hang-up.
    QCOMPARE(client->in.size(), 36 * after);
    if (after > 0) {
        QString why;
        QVERIFY2(GapFree(client->in, 0, &why), qPrintable(why));
    }

    if (link == Link::Tcp) { // still listening: the next client gets the same treatment
        auto again = Connect(s, 0);
        QVERIFY(again);
        again->send(Order(7) + Order(5));
        if (after > 0) {
            QVERIFY(again->waitFor(72));
            QCOMPARE(again->in.left(36), Padded("SIM TEST"));
            // With `after` of 3, the first client got CH_REF 0 to 2, so the frame answered here
            // must carry 3: the counter carries over from one client to the next.
            QCOMPARE(Decode(again->in.mid(36)).dataChRef, quint16(after));
        } else {
            QVERIFY(QTest::qWaitFor([&] { return again->closedByPeer(); }, 3000));
            QCOMPARE(again->in.size(), 0);
        }
    } else { // the pseudo-terminal is gone for good
        // Once the pseudo-terminal has hung up, it cannot be opened again.
        QVERIFY(!Connect(s, 0));
    }
}

void TstSensorSim::refuseFault_data()
{
    QTest::addColumn<Link>("link");
    QTest::newRow("tcp") << Link::Tcp;
    QTest::newRow("pty") << Link::Pty;
}

void TstSensorSim::refuseFault()
{
    QFETCH(Link, link);
    sim::SensorSimulator s;
    // Sensor 0 refuses connections; sensor 1 is configured normally.
    QVERIFY(s.start({Config(link, QStringLiteral("refuse")), Config(link)}));
    if (link == Link::Tcp) {
        // The TCP sensor still has a port, but connecting to it is refused.
        QVERIFY(s.tcpPort(0) != 0);
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), s.tcpPort(0));
        QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 3000));
        QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
    } else {
        QVERIFY(QFile::exists(s.ptyPath(0))); // the device is there but cannot be opened
        QVERIFY(!Connect(s, 0));
    }
    QVERIFY(Connect(s, 1)); // the other sensor is reachable
}

void TstSensorSim::portsFile()
{
    QTemporaryDir dir;
    sim::SensorSimulator s;
    SensorConfig com5 = Config(Link::Pty);
    com5.com = 5;
    QVERIFY(s.start({Config(Link::Tcp), com5, Config(Link::Pty)}));
    // Each line of the ports file ends in CRLF. The TCP sensor gets no line; sensor 2 is written
    // as COM5 and sensor 3 as COM3.
    const QString path = dir.filePath(QStringLiteral("SerialPorts.ini"));
    QVERIFY(s.writePortsFile(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The third sensor has no COM number of its own: it takes its sensor number.
    const QByteArray expected =
        "[Serial Ports]\r\nCOM5 = " + s.ptyPath(1).toUtf8() + "\r\nCOM3 = " + s.ptyPath(2).toUtf8() + "\r\n";
    QCOMPARE(f.readAll(), expected);
    QCOMPARE(s.describe(1), QStringLiteral("sensor 2 pty %1 COM 5").arg(s.ptyPath(1)));

    // Writing fails when the folder is missing and when the path is itself a folder.
    QVERIFY(!s.writePortsFile(dir.filePath(QStringLiteral("missing/SerialPorts.ini"))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder.ini"))));
    QVERIFY(!s.writePortsFile(dir.filePath(QStringLiteral("folder.ini"))));
}

void TstSensorSim::commandLine_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<bool>("ok");
    // An empty id leaves two spaces in a row. The pty rows show the defaults for sensors: rate 20,
    // fault none, GF 50 with spread 2.
    QTest::addColumn<QString>("summary"); // per sensor: link port com id rate fault gfSet gfSpread

    QTest::newRow("two sensors with options")
        << "--tcp 40001 --id A1 --rate 0 --fault late:200 --pty --com 3 --gf 12.5:0.5 --write-ports p.ini"
        << true << "tcp 40001 0 A1 0 late:200 50 2|pty 0 3  20 none 12.5 0.5|ports p.ini";
    QTest::newRow("defaults") << "--pty" << true << "pty 0 0  20 none 50 2|ports ";
    QTest::newRow("help") << "--help" << true << "ports ";
    QTest::newRow("split without delay")
        << "--tcp 0 --fault split" << true << "tcp 0 0  20 split 50 2|ports ";
    QTest::newRow("no sensor") << "" << false << "";
    QTest::newRow("option before a link") << "--id X --tcp 1" << false << "";
    QTest::newRow("com on a tcp sensor") << "--tcp 1 --com 3" << false << "";
    QTest::newRow("late without delay") << "--tcp 1 --fault late" << false << "";
    QTest::newRow("disconnect without count") << "--tcp 1 --fault disconnect" << false << "";
    QTest::newRow("unknown fault") << "--tcp 1 --fault wobble" << false << "";
    QTest::newRow("silent takes no value") << "--tcp 1 --fault silent:3" << false << "";
    QTest::newRow("port too large") << "--tcp 70000" << false << "";
    QTest::newRow("negative rate") << "--tcp 1 --rate -1" << false << "";
    QTest::newRow("gf without spread") << "--tcp 1 --gf 5" << false << "";
    QTest::newRow("id over 36") << "--tcp 1 --id " + QString(37, QLatin1Char('x')) << false << "";
    QTest::newRow("missing value") << "--tcp" << false << "";
    QTest::newRow("unknown option") << "--tcp 1 --speed 3" << false << "";
    // Nine sensors is one more than the parser accepts.
    QTest::newRow("nine sensors") << QStringLiteral("--pty ").repeated(9) << false << "";
}

void TstSensorSim::commandLine()
{
    QFETCH(QString, args);
    QFETCH(bool, ok);
    QFETCH(QString, summary);
    sim::Options o;
    QString error;
    // Empty parts are skipped, so the "no sensor" row passes an empty argument list.
    QCOMPARE(sim::ParseCommandLine(args.split(QLatin1Char(' '), Qt::SkipEmptyParts), &o, &error), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QStringList parts;
    for (const SensorConfig& c : o.sensors)
        parts << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                     .arg(c.link == Link::Tcp ? "tcp" : "pty")
                     .arg(c.port)
                     .arg(c.com)
                     .arg(c.id)
                     .arg(c.rateHz)
                     .arg(sim::FaultName(c.fault, c.faultArg))
                     .arg(c.gfSet)
                     .arg(c.gfSpread);
    parts << QStringLiteral("ports ") + o.portsFile;
    QCOMPARE(parts.join(QLatin1Char('|')), summary);
}

// The program itself: --help, then a sensor on a port it picks, answering a hand-written order 7,
// and a clean end on SIGTERM.
void TstSensorSim::program()
{
    // The path comes from the build, through STATION_BIN_DIR.
    const QString exe = QStringLiteral(STATION_BIN_DIR "/sensor-sim");
    QProcess help;
    help.start(exe, {QStringLiteral("--help")});
    QVERIFY(help.waitForFinished(10000));
    QCOMPARE(help.exitCode(), 0);
    QVERIFY(help.readAllStandardOutput().contains("--fault MODE"));

    QProcess p;
    p.start(exe, {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--id"),
                  QStringLiteral("PROGRAM SENSOR")});
    QVERIFY(p.waitForStarted(5000));
    QByteArray out;
    // Standard output is collected until the "ready" line. The first line ends in the chosen port,
    // taken after its last colon.
    QVERIFY(QTest::qWaitFor(
        [&] {
            out += p.readAllStandardOutput();
            return out.contains("ready\n");
        },
        10000));
    const QList<QByteArray> lines = out.split('\n');
    QVERIFY2(lines[0].startsWith("sensor 1 tcp 127.0.0.1:"), out.constData());
    const quint16 port = quint16(lines[0].mid(lines[0].lastIndexOf(':') + 1).toUInt());
    TcpClient client(port);
    QVERIFY(client.open());
    client.send(Order(7));
    QVERIFY(client.waitFor(36));
    QCOMPARE(client.in, Padded("PROGRAM SENSOR"));

    // `terminate` sends SIGTERM, and the program must then exit normally with code 0.
    p.terminate();
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TstSensorSim)
#include "tst_sensorsim.moc"
