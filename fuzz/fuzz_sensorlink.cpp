// Fuzzing the receive path of the sensor links: a TcpLink on a real 127.0.0.1 connection and a
// SerialLink on a pseudo-terminal, fed byte chunks of any size and content, with frames taken,
// everything taken, input discarded, whole frames discarded, and the TCP peer hanging up. A model
// of the bytes each link holds runs beside them; after every step
//   - each link holds exactly the bytes the model says, in order, never more than its bound,
//   - a frame is taken exactly when 36 bytes are there, and it is the first 36 bytes,
//   - discarding whole frames keeps the partial frame behind them,
//   - the counters add up: received = taken + discarded + still held,
//   - 36 bytes or more waiting are announced by frameReady once the event loop has run,
//   - a peer hang-up is reported once by lost() and leaves the link closed.
#include "core/Frame.h"
#include "io/SerialLink.h"
#include "io/SerialPortMap.h"
#include "io/TcpLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kFrame = comm::kFrameBytes;
constexpr int kSerialCom = 4;
constexpr size_t kMaxChunk = 160;
constexpr qsizetype kSerialLimit = io::SerialLink::kQueueBytes - kMaxChunk; // stay below the queue

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

template <typename F> void PumpUntil(F done, const char* what)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (t.elapsed() > 3000)
            Fail(what);
    }
}

// One link under test and what it must hold.
struct Side {
    io::SensorLink* link = nullptr;
    QByteArray held;   // the model: bytes received and not yet taken or discarded
    quint64 taken = 0; // bytes handed out by takes
    int announced = 0; // frameReady since the last check
    int lost = 0;
};

struct World {
    QTemporaryDir dir{QDir(QStringLiteral("/dev/shm")).exists()
                          ? QStringLiteral("/dev/shm/fuzz-sensorlink-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/fuzz-sensorlink-XXXXXX")};
    std::unique_ptr<io::SerialPortMap> ports;
    QTcpServer server;
    QTcpSocket* peer = nullptr;
    std::unique_ptr<io::TcpLink> tcp;
    std::unique_ptr<io::SerialLink> serial;
    int master = -1;
    int slave = -1;
    Side tcpSide;
    Side serialSide;
};

World* g_world = nullptr;

void Watch(Side& side)
{
    QObject::connect(side.link, &io::SensorLink::frameReady, side.link, [&side] { ++side.announced; });
    QObject::connect(side.link, &io::SensorLink::lost, side.link, [&side] { ++side.lost; });
}

void ConnectTcp()
{
    World& w = *g_world;
    w.tcp =
        std::make_unique<io::TcpLink>(QStringLiteral("127.0.0.1"), QString::number(w.server.serverPort()));
    w.tcpSide = {};
    w.tcpSide.link = w.tcp.get();
    Watch(w.tcpSide);
    bool opened = false;
    QObject::connect(w.tcp.get(), &io::SensorLink::opened, w.tcp.get(), [&opened] { opened = true; });
    w.tcp->open();
    PumpUntil([&] { return opened && w.server.hasPendingConnections(); }, "TCP link does not open");
    delete w.peer;
    w.peer = w.server.nextPendingConnection();
    w.peer->setParent(nullptr);
}

void SetUp()
{
    static int argc = 1;
    static char name[] = "fuzz_sensorlink";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    g_world = new World;
    World& w = *g_world;
    if (!w.dir.isValid())
        Fail("no temporary directory");
    if (::openpty(&w.master, &w.slave, nullptr, nullptr, nullptr) != 0)
        Fail("no pseudo-terminal");
    termios raw{};
    ::tcgetattr(w.slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(w.slave, TCSANOW, &raw);
    ::fcntl(w.master, F_SETFL, ::fcntl(w.master, F_GETFL) | O_NONBLOCK);
    QFile ports(w.dir.filePath(QStringLiteral("SerialPorts.ini")));
    if (!ports.open(QIODevice::WriteOnly))
        Fail("cannot write SerialPorts.ini");
    ports.write("[Serial Ports]\r\nCOM" + QByteArray::number(kSerialCom) + " = " + ::ptsname(w.master) +
                "\r\n");
    ports.close();
    w.ports = std::make_unique<io::SerialPortMap>(w.dir.path());

    if (!w.server.listen(QHostAddress::LocalHost))
        Fail("cannot listen");
    ConnectTcp();

    w.serial = std::make_unique<io::SerialLink>(*w.ports, kSerialCom, 4);
    w.serialSide.link = w.serial.get();
    Watch(w.serialSide);
    w.serial->open();
    PumpUntil([&] { return w.serial->isOpen(); }, "serial link does not open");
}

// The link holds what the model says, the counters add up, and 36 bytes waiting have been
// announced once the event loop has run.
void Check(Side& side)
{
    io::SensorLink& link = *side.link;
    if (link.bytesAvailable() != side.held.size())
        Fail("the link holds another number of bytes than arrived");
    if (link.bytesAvailable() > io::SensorLink::kReceiveBound)
        Fail("the link holds more than its bound");
    const io::LinkCounters& c = link.counters();
    if (c.bytesReceived != side.taken + c.bytesDiscarded + quint64(side.held.size()))
        Fail("received bytes are not taken + discarded + held");
    if (side.held.size() >= kFrame) {
        PumpUntil([&side] { return side.announced > 0; }, "36 bytes wait and were not announced");
    }
    side.announced = 0;
}

void Arrive(Side& side, const std::string& bytes, bool tcp)
{
    if (bytes.empty())
        return;
    World& w = *g_world;
    if (tcp) {
        w.peer->write(bytes.data(), qint64(bytes.size()));
        w.peer->flush();
    } else {
        if (side.held.size() + qsizetype(bytes.size()) > kSerialLimit)
            return;
        if (::write(w.master, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            Fail("pty write");
    }
    side.held.append(bytes.data(), qsizetype(bytes.size()));
    PumpUntil([&side] { return side.link->bytesAvailable() == side.held.size(); },
              "arrived bytes are not held");
    Check(side);
}

void TakeFrame(Side& side)
{
    const std::optional<QByteArray> frame = side.link->takeFrame();
    if (frame.has_value() != (side.held.size() >= kFrame))
        Fail("a frame was taken without 36 bytes, or 36 bytes were left");
    if (frame) {
        if (*frame != side.held.left(kFrame))
            Fail("the frame taken is not the first 36 bytes");
        side.held.remove(0, kFrame);
        side.taken += kFrame;
    }
    Check(side);
}

void TakeAll(Side& side)
{
    const QByteArray all = side.link->takeAll();
    if (all != side.held)
        Fail("takeAll did not hand out what was held");
    side.taken += quint64(all.size());
    side.held.clear();
    Check(side);
}

void DiscardWholeFrames(Side& side)
{
    side.link->discardWholeFrames();
    side.held.remove(0, (side.held.size() / kFrame) * kFrame);
    Check(side);
}

void DiscardInput(Side& side)
{
    side.link->discardInput();
    side.held.clear();
    Check(side);
}

void HangUp()
{
    World& w = *g_world;
    w.peer->disconnectFromHost();
    PumpUntil([&w] { return w.tcpSide.lost > 0; }, "peer hang-up not reported");
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (w.tcpSide.lost != 1 || w.tcp->isOpen() || w.tcp->bytesAvailable() != 0 || w.tcp->takeFrame())
        Fail("a hang-up did not leave the link closed, reported once");
    ConnectTcp();
}

void Settle()
{
    World& w = *g_world;
    char scratch[4096];
    while (::read(w.master, scratch, sizeof scratch) > 0) {
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    for (Side* side : {&w.tcpSide, &w.serialSide}) {
        side->link->discardInput();
        side->held.clear();
        side->announced = 0;
    }
    // The links' counters go on; the model starts from what they say now.
    w.tcpSide.taken = w.tcp->counters().bytesReceived - w.tcp->counters().bytesDiscarded;
    w.serialSide.taken = w.serial->counters().bytesReceived - w.serial->counters().bytesDiscarded;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    Settle();
    World& w = *g_world;
    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        const bool tcp = in.ConsumeBool();
        Side& side = tcp ? w.tcpSide : w.serialSide;
        switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0:
        case 1:
        case 2:
            Arrive(side, in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(1, kMaxChunk)), tcp);
            break;
        case 3:
        case 4:
            TakeFrame(side);
            break;
        case 5:
            DiscardWholeFrames(side);
            break;
        case 6:
            in.ConsumeBool() ? TakeAll(side) : DiscardInput(side);
            break;
        default:
            if (tcp && in.ConsumeIntegralInRange(0, 7) == 0)
                HangUp();
            break;
        }
    }
    return 0;
}
