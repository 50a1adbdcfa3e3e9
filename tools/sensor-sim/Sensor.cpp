#include "sensor-sim/Sensor.h"

#include "core/Frame.h"
#include "sensor-sim/Endpoints.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sim {

namespace {
constexpr int kShortBytes = 30;
constexpr int kDefaultOverlongExtra = 4;
constexpr int kDefaultSplitDelayMs = 30;
constexpr int kSplitAt = 13;              // first piece of a split reply
constexpr qint64 kMaxBacklog = 64 * 1024; // stop producing frames above this much unsent data
constexpr int kMaxBatch = 256;            // frames per streaming tick

quint16 Tenths(double v)
{
    return quint16(std::clamp(std::lround(v * 10.0), 0L, 65535L));
}

quint16 Word(double v)
{
    return quint16(std::clamp(std::lround(v), 0L, 65535L));
}

quint16 WordAt(const QByteArray& frame, int word)
{
    return quint16(quint8(frame[2 * word]) << 8 | quint8(frame[2 * word + 1]));
}

// Standard normal values drawn once: a streaming sensor needs about ten per frame, and drawing
// them afresh cost the simulator more than the station spends on the frame.
constexpr int kNoiseValues = 1 << 14;
const std::array<double, kNoiseValues>& NoiseTable()
{
    static const std::array<double, kNoiseValues> table = [] {
        std::array<double, kNoiseValues> t{};
        std::mt19937 rng(20240611u);
        std::normal_distribution<double> gauss(0.0, 1.0);
        for (double& v : t)
            v = gauss(rng);
        return t;
    }();
    return table;
}
} // namespace

double Sensor::gauss()
{
    // An odd stride visits every entry before repeating; each sensor starts elsewhere.
    noiseAt_ = (noiseAt_ + noiseStride_) & (kNoiseValues - 1);
    return NoiseTable()[noiseAt_];
}

Sensor::Sensor(int number, const SensorConfig& config, QObject* parent)
    : QObject(parent), number_(number), cfg_(config), rng_(std::mt19937::result_type(number * 7919 + 17)),
      noiseAt_(quint32(number) * 2647u), noiseStride_(2u * quint32(number) + 4099u)
{
    streamTimer_.setTimerType(Qt::PreciseTimer);
    connect(&streamTimer_, &QTimer::timeout, this, &Sensor::streamTick);
    pieceTimer_.setSingleShot(true);
    pieceTimer_.setInterval(cfg_.fault == Fault::Split && cfg_.faultArg > 0 ? cfg_.faultArg
                                                                            : kDefaultSplitDelayMs);
    connect(&pieceTimer_, &QTimer::timeout, this, &Sensor::sendNextPiece);
}

bool Sensor::start(QString* error)
{
    if (cfg_.link == Link::Tcp)
        link_ = new TcpEndpoint(cfg_.port, this);
    else
        link_ = new PtyEndpoint(this);
    connect(link_, &Endpoint::attachedChanged, this, &Sensor::onAttached);
    connect(link_, &Endpoint::received, this, &Sensor::onReceived);
    connect(link_, &Endpoint::drained, this, &Sensor::resumeIfDrained);
    return link_->open(cfg_.fault == Fault::Refuse, error);
}

QString Sensor::ptyPath() const
{
    auto* pty = qobject_cast<PtyEndpoint*>(link_);
    return pty ? pty->path() : QString();
}

quint16 Sensor::tcpPort() const
{
    auto* tcp = qobject_cast<TcpEndpoint*>(link_);
    return tcp ? tcp->port() : 0;
}

QString Sensor::describe() const
{
    QString s = QStringLiteral("sensor %1 %2").arg(number_).arg(link_->describe());
    if (cfg_.link == Link::Pty)
        s += QStringLiteral(" COM %1").arg(comNumber());
    if (cfg_.fault != Fault::None)
        s += QStringLiteral(" fault ") + FaultName(cfg_.fault, cfg_.faultArg);
    return s;
}

bool Sensor::attached() const
{
    return link_ && link_->attached();
}

QByteArray Sensor::identification() const
{
    const QString text = cfg_.id.isEmpty() ? QStringLiteral("SIM SENSOR %1").arg(number_) : cfg_.id;
    QByteArray id = text.toLatin1().left(comm::kFrameBytes);
    id.append(comm::kFrameBytes - id.size(), '\0');
    return id;
}

// Every far end starts a fresh conversation: nothing half-read, not streaming.
void Sensor::onAttached(bool)
{
    ++conversation_;
    in_.clear();
    stopStreaming();
    pieces_.clear();
    pieceBytes_ = 0;
    pieceTimer_.stop();
    framesThisConversation_ = 0;
}

void Sensor::onReceived(const QByteArray& bytes)
{
    in_ += bytes;
    const quint32 conversation = conversation_;
    while (conversation == conversation_ && in_.size() >= comm::kFrameBytes) {
        const quint16 order = WordAt(in_, 1);
        const quint16 data = WordAt(in_, 2);
        in_.remove(0, comm::kFrameBytes);
        ++ordersReceived_;
        if (cfg_.fault == Fault::Silent)
            continue;
        if (cfg_.fault == Fault::Late) {
            QTimer::singleShot(cfg_.faultArg, this, [this, conversation, order, data] {
                if (conversation == conversation_)
                    act(order, data);
            });
            continue;
        }
        act(order, data);
    }
}

void Sensor::act(quint16 order, quint16 data)
{
    if (cfg_.fault == Fault::Disconnect && framesThisConversation_ >= cfg_.faultArg) {
        link_->hangUp(); // disconnect:0 hangs up on the first order
        return;
    }
    switch (order) {
    case comm::ORDER_IDENTIFY:
        send(shape(identification()));
        break;
    case comm::ORDER_DATA:
        sendDataFrames(1, false);
        break;
    case comm::ORDER_AUTOSEND:
        if (data == 1)
            startStreaming();
        else if (data == 0)
            stopStreaming();
        break;
    default:
        break; // a sensor ignores orders it does not know
    }
}

void Sensor::sendDataFrames(int wanted, bool onOwn)
{
    const bool limited = cfg_.fault == Fault::Disconnect;
    const int n = limited ? std::clamp(cfg_.faultArg - framesThisConversation_, 0, wanted) : wanted;
    if (cfg_.fault == Fault::Split) {
        for (int i = 0; i < n; ++i)
            send(shape(nextDataFrame(onOwn)));
    } else if (cfg_.fault == Fault::None) {
        // The common case builds the frames in place, without a buffer per frame.
        batch_.resize(qsizetype(n) * comm::kFrameBytes);
        for (int i = 0; i < n; ++i)
            fillDataFrame(batch_.data() + qsizetype(i) * comm::kFrameBytes, onOwn);
        send(batch_);
    } else {
        QByteArray batch;
        batch.reserve(n * comm::kFrameBytes);
        for (int i = 0; i < n; ++i)
            batch += shape(nextDataFrame(onOwn));
        send(batch);
    }
    if (onOwn)
        streamedSinceBase_ += quint64(n);
    if (limited && framesThisConversation_ >= cfg_.faultArg)
        link_->hangUp();
}

// GF wanders around the set value (mostly within the spread, now and then beyond it), CH_REF
// counts the frames, the other channels hold steady plausible values with a little noise.
QByteArray Sensor::nextDataFrame(bool onOwn)
{
    QByteArray frame(comm::kFrameBytes, '\0');
    fillDataFrame(frame.data(), onOwn);
    return frame;
}

void Sensor::fillDataFrame(char* out, bool onOwn)
{
    const double spread = cfg_.gfSpread;
    walk_ = 0.95 * walk_ + 0.156 * spread * gauss();
    const double gf = cfg_.gfSet + walk_;
    temp_ = std::clamp(temp_ + 0.05 * gauss(), 295.0, 305.0);

    comm::SensorReading r;
    r.dataChRef = quint16(framesSent_);
    r.dataChDir = Word(20000 + 50 * gauss());
    r.dataChDif = Word(1200 + 20 * gauss());
    r.dataNorm = Word(1000 + 5 * gauss());
    r.dataInt = Word(30000 + 100 * gauss());
    r.dataGf = Tenths(gf);
    r.dataVec = Word(500 + 10 * gauss());
    r.dataTemp = Word(temp_);
    r.dataGfRaw = Tenths(gf + 0.05 * spread * gauss());
    r.dataPP = Tenths(0.2 * spread + 0.5 * spread * std::abs(gauss()));
    r.dataTrigger = onOwn ? 1 : 0;
    ++framesSent_;
    ++framesThisConversation_;
    comm::EncodeReading(r, out);
}

QByteArray Sensor::shape(const QByteArray& frame)
{
    switch (cfg_.fault) {
    case Fault::Short:
        return frame.left(kShortBytes);
    case Fault::Overlong:
        return frame + QByteArray(cfg_.faultArg > 0 ? cfg_.faultArg : kDefaultOverlongExtra, '\xEE');
    case Fault::Garbage: {
        QByteArray junk(comm::kFrameBytes, '\0');
        std::uniform_int_distribution<int> byte(0, 255);
        for (char& c : junk)
            c = char(byte(rng_));
        return junk;
    }
    default:
        return frame;
    }
}

void Sensor::send(const QByteArray& reply)
{
    if (reply.isEmpty())
        return;
    if (cfg_.fault != Fault::Split) {
        link_->write(reply);
        return;
    }
    pieces_ << reply.left(kSplitAt) << reply.mid(kSplitAt);
    pieceBytes_ += reply.size();
    if (!pieceTimer_.isActive())
        sendNextPiece();
}

void Sensor::sendNextPiece()
{
    if (pieces_.isEmpty())
        return;
    const QByteArray piece = pieces_.takeFirst();
    pieceBytes_ -= piece.size();
    link_->write(piece);
    if (!pieces_.isEmpty())
        pieceTimer_.start();
    resumeIfDrained();
}

qint64 Sensor::backlog() const
{
    return link_->backlog() + pieceBytes_;
}

void Sensor::startStreaming()
{
    if (streaming_)
        return;
    streaming_ = true;
    backedOff_ = false;
    streamClock_.start();
    streamedSinceBase_ = 0;
    const int interval = cfg_.rateHz > 0 ? int(std::clamp(1000.0 / cfg_.rateHz, 1.0, 1000.0)) : 0;
    streamTimer_.start(interval);
}

void Sensor::stopStreaming()
{
    streaming_ = false;
    backedOff_ = false;
    streamTimer_.stop();
}

// Frames go out in batches per tick, as many as the rate asks for since streaming (re)started,
// or a full batch when there is no rate. Above kMaxBacklog unsent bytes the sensor stops
// producing until the link drains, so memory stays bounded and no frame is torn or dropped.
void Sensor::streamTick()
{
    if (!link_->attached())
        return;
    if (backlog() > kMaxBacklog) {
        backedOff_ = true;
        streamTimer_.stop();
        return;
    }
    double due = kMaxBatch;
    if (cfg_.rateHz > 0) {
        const double elapsed = double(streamClock_.nsecsElapsed()) / 1e9;
        due = std::floor(elapsed * cfg_.rateHz) + 1 - double(streamedSinceBase_);
    }
    if (due >= 1)
        sendDataFrames(int(std::min<double>(due, kMaxBatch)), true);
}

void Sensor::resumeIfDrained()
{
    if (!streaming_ || !backedOff_ || backlog() > kMaxBacklog / 2)
        return;
    // Start the schedule afresh instead of catching up on the frames not produced meanwhile.
    backedOff_ = false;
    streamClock_.restart();
    streamedSinceBase_ = 0;
    streamTimer_.start();
}

} // namespace sim
