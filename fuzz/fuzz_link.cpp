// Fuzzing the receive path of the sensor links with the station's own code: a real station (its
// panels offscreen), one TCP sensor on a real 127.0.0.1 connection and one serial sensor on a
// pseudo-terminal. Each input is a series of steps: byte chunks of any size and content arriving
// on either link, orders written to the sensors, links armed, replies read in interval or
// triggered recording (decode, evaluation, data file line), counters set to any value, and the
// peer hanging up. A model of what the handlers must do runs beside the station; after every step
//   - the TCP counter is what the model says, and within 0..36 once the handler has run,
//   - the reply bytes are where the model puts them, and nothing was written past the 36 bytes of
//     either receive buffer,
//   - a read takes a frame exactly when one is complete (serial: 36 bytes queued), drops the TCP
//     sensor only in interval recording, and appends exactly the line of that frame to the data
//     file, whose fields an independent decoder checks,
//   - in triggered serial recording only whole frames are discarded behind the one taken,
//   - a peer hang-up shows "Sensor is Disconnected." and drops the sensor.
// Cheap pure checks ride along: any reading and date format into a line that fits its buffer,
// and the evaluation of any reading against any band.
#include "app/StartUp.h"
#include "app/Station.h"
#include "comm/Acquisition.h"
#include "comm/SensorLinks.h"
#include "core/Popups.h"
#include "core/DataFile.h"
#include "core/Evaluation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWidget>
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kTcpSensor = 3;
constexpr int kSerialSensor = 6;
constexpr int kSerialCom = 7;
constexpr int kFrame = comm::kFrameBytes;
constexpr char kCanary = char(0xA5);
constexpr int kSerialQueueLimit = 1000; // stay below the port's 1024-byte input queue
constexpr size_t kMaxChunk = 120;       // bytes arriving at once (up to three frames and a part)

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

struct World {
    QTemporaryDir dir{QDir(QStringLiteral("/dev/shm")).exists()
                          ? QStringLiteral("/dev/shm/fuzz-link-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/fuzz-link-XXXXXX")};
    core::ScriptedPopups popups;
    std::unique_ptr<app::Station> station;
    QTcpServer server;
    QTcpSocket* peer = nullptr;
    int master = -1;
    int slave = -1;
    QString tcpFile;
    QString serialFile;
};

World* g_world = nullptr;
bool g_trace = qEnvironmentVariableIntValue("FUZZ_LINK_TRACE") == 1;

// What the inputs made happen, printed at exit with FUZZ_LINK_STATS=1 (to see that the fuzzer
// reaches every path).
struct Stats {
    long tcpFrames = 0, tcpMissing = 0, serialFrames = 0, serialMissing = 0, wholeFramesDropped = 0,
         hangUps = 0;
} g_stats;

app::Station& St()
{
    return *g_world->station;
}
comm::SensorLink& TcpLink()
{
    return St().links.link[kTcpSensor];
}

// Pumps events until `done` holds; a condition that never comes is a finding (a stalled link).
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

void ConnectTcp()
{
    app::Station& st = St();
    comm::SensorRunCopy& s = st.links.sensor[kTcpSensor];
    s.enableSensor = 1;
    s.comProtocol = 1;
    s.ipBuf = QStringLiteral("127.0.0.1");
    s.portNum = g_world->server.serverPort();
    st.links.aktSensor = kTcpSensor;
    comm::InitTCP_IP(st);
    if (TcpLink().tcpcon != 1)
        Fail("cannot connect the TCP sensor");
    PumpUntil([] { return g_world->server.hasPendingConnections(); }, "no connection accepted");
    delete g_world->peer;
    g_world->peer = g_world->server.nextPendingConnection();
    g_world->peer->setParent(nullptr);
}

void OpenSerial()
{
    app::Station& st = St();
    comm::SensorRunCopy& s = st.links.sensor[kSerialSensor];
    s.enableSensor = 1;
    s.comProtocol = 0;
    s.compPort = kSerialCom;
    s.baudRate = 4;
    st.links.comport = kSerialCom;
    st.links.baudrate = 4;
    st.links.aktSensor = kSerialSensor;
    comm::InitRS232(st);
    if (st.serial.GetInQLen(kSerialCom) < 0)
        Fail("cannot open the serial sensor");
}

void SetUp()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_NO_GLIB", "1");
    static int argc = 1;
    static char name[] = "fuzz_link";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);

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

    w.station = std::make_unique<app::Station>(w.dir.path(), QStringLiteral(STATION_RESOURCE_DIR), w.popups);
    if (!w.station->LoadPanels())
        Fail("cannot load the panels from " STATION_RESOURCE_DIR);
    app::InitAll(*w.station);

    if (!w.server.listen(QHostAddress::LocalHost))
        Fail("cannot listen");
    ConnectTcp();
    OpenSerial();

    app::Station& st = St();
    w.tcpFile = w.dir.filePath(QStringLiteral("tcp.dat"));
    w.serialFile = w.dir.filePath(QStringLiteral("serial.dat"));
    st.rec.recordFileNameSens[kTcpSensor] = w.tcpFile;
    st.rec.recordFileNameSens[kSerialSensor] = w.serialFile;
    st.rec.saveData = 1;
    std::memset(TcpLink().szReadBufTCP + kFrame, kCanary, comm::kBufferBytes - kFrame);
    std::memset(st.proto.szReadBuf + kFrame, kCanary, comm::kBufferBytes - kFrame);
}

bool CanaryIntact(const char* buffer)
{
    for (int i = kFrame; i < comm::kBufferBytes; ++i)
        if (buffer[i] != kCanary)
            return false;
    return true;
}

// ---- the model --------------------------------------------------------------------------------

struct TcpModel {
    int32_t counter = comm::kFrameBytes; // as the station holds it (any value until a handler runs)
    QByteArray queued;                   // arrived, not yet taken into the receive buffer
    char reply[kFrame] = {};
};

// One or more handler runs: the reply takes what it lacks from what has arrived.
void HandlerRuns(TcpModel& m)
{
    const int missing = std::clamp<int32_t>(m.counter, 0, kFrame);
    const int take = std::min<int>(missing, int(m.queued.size()));
    std::memcpy(m.reply + (kFrame - missing), m.queued.constData(), size_t(take));
    m.queued.remove(0, take);
    m.counter = missing - take;
}

// Waits until the station holds what the model says. `handlerRan`: the handler has run since the
// counter was last set from outside, so the counter must be within 0..36.
void SettleTcp(const TcpModel& m, bool handlerRan)
{
    auto settled = [&m] {
        return TcpLink().bytesToRead == m.counter &&
               St().tcp.BytesBuffered(TcpLink().tcp_hconversation) == m.queued.size();
    };
    QElapsedTimer t;
    t.start();
    while (!settled()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (t.elapsed() > 3000) {
            const unsigned h = TcpLink().tcp_hconversation;
            const auto* socket =
                St().tcp.findChild<QTcpSocket*>(QStringLiteral("TCP conversation %1").arg(h));
            std::fprintf(stderr,
                         "counter %d (model %d), buffered %lld (model %lld), socket %u: %s, state %d, %s\n",
                         int(TcpLink().bytesToRead), int(m.counter), qlonglong(St().tcp.BytesBuffered(h)),
                         qlonglong(m.queued.size()), h, socket ? "found" : "gone",
                         socket ? int(socket->state()) : -1, socket ? qPrintable(socket->errorString()) : "");
            Fail("TCP link did not take the bytes as its handler must");
        }
    }
    if (std::memcmp(TcpLink().szReadBufTCP, m.reply, kFrame) != 0)
        Fail("TCP reply bytes not where they belong");
    if (handlerRan && (TcpLink().bytesToRead < 0 || TcpLink().bytesToRead > kFrame))
        Fail("TCP counter outside 0..36 after the handler ran");
}

// The data line of a frame, decoded and formatted independently of the station's code.
QByteArray ExpectedLine(const char* frame, const recording::ChannelFlags& flags, const QDateTime& when)
{
    auto word = [frame](int i) { return quint16(quint8(frame[2 * i]) << 8 | quint8(frame[2 * i + 1])); };
    static const int kWordOfColumn[9] = {2, 3, 4, 5, 6, 7, 11, 8, 9}; // CH_REF .. TEMP
    QByteArray line = QLocale::c().toString(when, QStringLiteral("MM-dd-yyyy\tHH:mm:ss\t")).toLatin1();
    for (int c = 0; c < 9; ++c) {
        if (flags[size_t(c)] == 0)
            continue;
        const quint16 w = word(kWordOfColumn[c]);
        line += (c == 5 || c == 6) ? QByteArray::number(w / 10.0, 'f', 6) : QByteArray::number(w);
        if (c != 8)
            line += '\t';
    }
    return line + "\r\n";
}

qint64 FileSize(const QString& path)
{
    return QFileInfo(path).size();
}

void CheckAppended(const QString& path, qint64 before, const QByteArray& expected)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(before))
        Fail("data file missing after a reading");
    if (file.readAll() != expected)
        Fail("data line is not the line of the frame taken");
}

bool NoDataShown(int n)
{
    const app::Panels& p = St().panels;
    return !p.noDataSens[size_t(n)]->isHidden() && !p.mainNoDataSens[size_t(n)]->isHidden();
}
bool NoDataHidden(int n)
{
    const app::Panels& p = St().panels;
    return p.noDataSens[size_t(n)]->isHidden() && p.mainNoDataSens[size_t(n)]->isHidden();
}

void DrainMaster()
{
    char scratch[4096];
    while (::read(g_world->master, scratch, sizeof scratch) > 0) {
    }
}

// ---- steps ------------------------------------------------------------------------------------

struct Run {
    TcpModel tcp;
    QByteArray serial; // the serial input queue
    bool triggered = false;
    QDateTime when;
};

void TcpChunk(Run& r, const std::string& bytes)
{
    if (bytes.empty())
        return;
    g_world->peer->write(bytes.data(), qint64(bytes.size()));
    g_world->peer->flush();
    r.tcp.queued.append(bytes.data(), qsizetype(bytes.size()));
    HandlerRuns(r.tcp);
    SettleTcp(r.tcp, true);
}

void SerialChunk(Run& r, const std::string& bytes)
{
    if (bytes.empty() || r.serial.size() + qsizetype(bytes.size()) > kSerialQueueLimit)
        return;
    if (::write(g_world->master, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        Fail("pty write");
    r.serial.append(bytes.data(), qsizetype(bytes.size()));
    PumpUntil([&r] { return St().serial.GetInQLen(kSerialCom) == r.serial.size(); },
              "serial queue does not hold what arrived");
}

void Order(Run& r)
{
    comm::WriteOrderToSensors(St());
    r.tcp.counter = kFrame; // armed without asking for buffered bytes: they wait for the next arrival
    if (!r.triggered)
        r.tcp.queued.clear(); // an interval order first drops what waits from the last pass
    r.serial.clear();         // the input queue is emptied before every order
    SettleTcp(r.tcp, true);
    PumpUntil([] { return St().serial.GetInQLen(kSerialCom) == 0; }, "serial queue not emptied by the order");
    g_world->peer->readAll();
    DrainMaster();
}

// The link armed again (in the model): bytes already there are delivered without new ones.
void ModelArmed(Run& r)
{
    r.tcp.counter = kFrame;
    if (!r.tcp.queued.isEmpty())
        HandlerRuns(r.tcp);
    SettleTcp(r.tcp, true);
}

void Arm(Run& r)
{
    comm::ArmLink(St(), kTcpSensor);
    ModelArmed(r);
}

void ReadTcp(Run& r)
{
    app::Station& st = St();
    const bool complete = r.tcp.counter == 0;
    const qint64 before = FileSize(g_world->tcpFile);
    const bool took = comm::ReadDataFromSensor(st, kTcpSensor);
    if (took != complete)
        Fail("TCP read took a frame that was not complete, or left a complete one");
    ++(took ? g_stats.tcpFrames : g_stats.tcpMissing);
    if (took) {
        CheckAppended(g_world->tcpFile, before, ExpectedLine(r.tcp.reply, st.rec.saveDataChannel, r.when));
        if (!NoDataHidden(kTcpSensor) || st.links.sensor[kTcpSensor].enableSensor != 1)
            Fail("TCP frame taken but indicators shown or sensor dropped");
        if (r.triggered)
            ModelArmed(r); // the read armed the link for the next frame
        else
            SettleTcp(r.tcp, false);
        return;
    }
    if (FileSize(g_world->tcpFile) != before)
        Fail("TCP line written without a frame");
    if (r.triggered) {
        if (st.links.sensor[kTcpSensor].enableSensor != 1)
            Fail("triggered recording dropped a TCP sensor whose frame was incomplete");
    } else {
        if (st.links.sensor[kTcpSensor].enableSensor != 0 || !NoDataShown(kTcpSensor))
            Fail("interval recording kept a TCP sensor without a reply");
        st.links.sensor[kTcpSensor].enableSensor = 1; // as the next recording start would
    }
    SettleTcp(r.tcp, false);
}

void ReadSerial(Run& r)
{
    app::Station& st = St();
    const bool complete = r.serial.size() >= kFrame;
    const qint64 before = FileSize(g_world->serialFile);
    const bool took = comm::ReadDataFromSensor(st, kSerialSensor);
    ++(took ? g_stats.serialFrames : g_stats.serialMissing);
    if (took != complete)
        Fail("serial read disagrees with the queue");
    if (took) {
        CheckAppended(g_world->serialFile, before,
                      ExpectedLine(r.serial.constData(), st.rec.saveDataChannel, r.when));
        r.serial.remove(0, kFrame);
        if (r.triggered && r.serial.size() >= kFrame) { // only whole frames go; a partial one stays
            ++g_stats.wholeFramesDropped;
            r.serial.remove(0, (r.serial.size() / kFrame) * kFrame);
        }
        if (!NoDataHidden(kSerialSensor))
            Fail("serial frame taken but indicators shown");
    } else {
        if (FileSize(g_world->serialFile) != before)
            Fail("serial line written without a frame");
        if (!r.triggered && !NoDataShown(kSerialSensor))
            Fail("interval recording shows no indicators for a serial sensor without a reply");
    }
    if (st.links.sensor[kSerialSensor].enableSensor != 1)
        Fail("a serial sensor was dropped");
    if (st.serial.GetInQLen(kSerialCom) != r.serial.size())
        Fail("serial queue after the read is not what it should be");
}

void SetCounter(Run& r, int32_t value)
{
    TcpLink().bytesToRead = value;
    r.tcp.counter = value;
}

void HangUp(Run& r)
{
    app::Station& st = St();
    g_world->peer->disconnectFromHost();
    PumpUntil([] { return TcpLink().tcpcon == 0; }, "peer hang-up not noticed");
    const QLineEdit* status = comm::StatusField(st, kTcpSensor);
    if (status->text() != QLatin1String("Sensor is Disconnected.") ||
        st.links.sensor[kTcpSensor].enableSensor != 0)
        Fail("hang-up did not drop the sensor with its status");
    ++g_stats.hangUps;
    ConnectTcp();
    TcpLink().bytesToRead = r.tcp.counter;
    r.tcp.queued.clear();
}

// ---- pure pieces ------------------------------------------------------------------------------

// Year, month, day, hour, minute, second, taken in this order (fuzz/make_link_seeds.py relies on it).
QDateTime TakeDateTime(FuzzedDataProvider& in, int firstYear, int lastYear)
{
    const int year = in.ConsumeIntegralInRange(firstYear, lastYear);
    const int month = in.ConsumeIntegralInRange(1, 12);
    const int day = in.ConsumeIntegralInRange(1, 28);
    const int hour = in.ConsumeIntegralInRange(0, 23);
    const int minute = in.ConsumeIntegralInRange(0, 59);
    const int second = in.ConsumeIntegralInRange(0, 59);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

void FormatAnything(FuzzedDataProvider& in, const recording::ChannelFlags& flags)
{
    comm::SensorReading reading;
    reading.dataChRef = in.ConsumeIntegral<uint16_t>();
    reading.dataChDir = in.ConsumeIntegral<uint16_t>();
    reading.dataTemp = in.ConsumeIntegral<uint16_t>();
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        reading.dataGfDouble = in.ConsumeFloatingPoint<double>();
        break; // any finite double
    case 1:
        reading.dataGfDouble = std::numeric_limits<double>::infinity();
        break;
    case 2:
        reading.dataGfDouble = std::numeric_limits<double>::quiet_NaN();
        break;
    default:
        reading.dataGfDouble = in.ConsumeIntegral<uint16_t>() / 10.0;
        break;
    }
    reading.dataPPDouble = in.ConsumeIntegral<uint16_t>() / 10.0;
    const QDateTime when = TakeDateTime(in, -999999, 999999);
    char line[recording::kLineCapacity];
    std::memset(line, 0x7E, sizeof line);
    const int n = recording::FormatDataLine(line, when, reading, flags);
    if (n < -1 || n > recording::kLineCapacity)
        Fail("data line length");
    if (n >= 0) {
        const std::string text(line, size_t(n));
        const long columns = std::count_if(flags.begin(), flags.end(), [](int32_t f) { return f != 0; });
        if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0 ||
            std::count(text.begin(), text.end(), '\t') != 2 + columns - (flags[8] != 0 ? 1 : 0))
            Fail("data line shape");
    }
}

void EvaluateAnything(FuzzedDataProvider& in)
{
    // A fresh history per input, so a finding reproduces from its input alone.
    auto history = std::make_unique<recording::GfHistory>();
    const double setValue = in.ConsumeFloatingPoint<double>();
    const double tolerance = in.ConsumeFloatingPoint<double>();
    const int readings = in.ConsumeIntegralInRange(1, 8);
    for (int i = 0; i < readings; ++i) {
        const recording::Evaluation e =
            recording::EvaluateReading(*history, in.ConsumeIntegral<uint16_t>() / 10.0, setValue, tolerance);
        if (e.n < 1 || e.n > recording::kWindowSize ||
            !(e.outOfTolPercent >= 0.0 && e.outOfTolPercent <= 100.0))
            Fail("evaluation out of range");
    }
}

// ---- one input --------------------------------------------------------------------------------

void Begin(Run& r, FuzzedDataProvider& in)
{
    app::Station& st = St();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (TcpLink().tcpcon != 1)
        ConnectTcp();
    const unsigned h = TcpLink().tcp_hconversation;
    char scratch[4096];
    while (st.tcp.BytesBuffered(h) > 0)
        st.tcp.ClientTCPRead(h, scratch, sizeof scratch, 0);
    g_world->peer->readAll();
    st.serial.FlushInQ(kSerialCom);
    DrainMaster();
    QFile::remove(g_world->tcpFile);
    QFile::remove(g_world->serialFile);

    st.rec.recordMode = in.ConsumeIntegralInRange<uint16_t>(0, 3);
    r.triggered = st.rec.recordMode == 2;
    const uint16_t columns = in.ConsumeIntegral<uint16_t>();
    for (int c = 0; c < 9; ++c)
        st.rec.saveDataChannel[size_t(c)] = columns >> c & 1;
    r.when = TakeDateTime(in, 1, 9999);
    st.now = [when = r.when] { return when; };
    st.links.sensor[kTcpSensor].enableSensor = 1;
    st.links.sensor[kSerialSensor].enableSensor = 1;

    r.tcp.counter = in.ConsumeBool() ? kFrame : in.ConsumeIntegral<int32_t>();
    TcpLink().bytesToRead = r.tcp.counter;
    std::memcpy(r.tcp.reply, TcpLink().szReadBufTCP, kFrame);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUp();
    if (qEnvironmentVariableIntValue("FUZZ_LINK_STATS") == 1)
        std::atexit([] {
            std::fprintf(
                stderr,
                "fuzz_link: TCP frames taken %ld, missing %ld; serial frames taken %ld, missing %ld; "
                "triggered serial reads that dropped whole frames %ld; hang-ups %ld\n",
                g_stats.tcpFrames, g_stats.tcpMissing, g_stats.serialFrames, g_stats.serialMissing,
                g_stats.wholeFramesDropped, g_stats.hangUps);
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    Run r;
    Begin(r, in);
    FormatAnything(in, St().rec.saveDataChannel);
    EvaluateAnything(in);

    QElapsedTimer stepTime;
    for (int step = 0; step < 48 && in.remaining_bytes() > 0; ++step) {
        const int op = in.ConsumeIntegralInRange(0, 11);
        if (g_trace)
            std::fprintf(stderr, "%lld us; step %d op %d: counter %d buffered %lld | model %d %lld\n",
                         step > 0 ? qlonglong(stepTime.nsecsElapsed() / 1000) : 0LL, step, op,
                         int(TcpLink().bytesToRead),
                         qlonglong(St().tcp.BytesBuffered(TcpLink().tcp_hconversation)), int(r.tcp.counter),
                         qlonglong(r.tcp.queued.size()));
        stepTime.start();
        switch (op) {
        case 0:
        case 1:
            TcpChunk(r, in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(1, kMaxChunk)));
            break;
        case 2:
            Order(r);
            break;
        case 3:
            Arm(r);
            break;
        case 4:
        case 5:
            ReadTcp(r);
            break;
        case 6:
        case 7:
            SerialChunk(r, in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(1, kMaxChunk)));
            break;
        case 8:
        case 9:
            ReadSerial(r);
            break;
        case 10:
            SetCounter(r, in.ConsumeIntegral<int32_t>());
            break;
        default:
            if (in.ConsumeIntegralInRange(0, 7) == 0)
                HangUp(r);
            break;
        }
        if (!CanaryIntact(TcpLink().szReadBufTCP) || !CanaryIntact(St().proto.szReadBuf))
            Fail("written past the 36 bytes of a receive buffer");
    }
    return 0;
}
