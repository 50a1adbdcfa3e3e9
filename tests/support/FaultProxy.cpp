/*
 * Relays one station connection at a time to a fresh connection to the sensor at upstreamPort_,
 * passing orders through unchanged and metering the sensor's bytes through pump(). New sensor
 * bytes, a piece timer, the end of a stall and a freeze all end in pump(). It sends no more than
 * limit() allows and starts the planned reset, close or stall once sent_ reaches its mark.
 */
#include "support/FaultProxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <limits>
#include <sys/socket.h>

namespace testrig {

namespace {
constexpr qint64 kFrame = 36;
constexpr qint64 kIntoFrame = 17; // where in a frame a reset or close strikes
constexpr int kFaultDelayMs = 20; // lets the piece before the fault reach the station first
} // namespace

// rng_ is seeded from the plan, so a given seed yields the same slice sizes and delays on every
// run.
FaultProxy::FaultProxy(quint16 upstreamPort, const Plan& plan, QObject* parent)
    : QObject(parent), upstreamPort_(upstreamPort), plan_(plan), rng_(plan.seed)
{
    pieceTimer_.setSingleShot(true);
    pieceTimer_.setTimerType(Qt::PreciseTimer);
    connect(&pieceTimer_, &QTimer::timeout, this, &FaultProxy::pump);
    stallTimer_.setSingleShot(true);
    // Ending a stall lifts the stall cap in limit() and pumps at once what was held back.
    connect(&stallTimer_, &QTimer::timeout, this, [this] {
        stalling_ = false;
        stallOver_ = true;
        pump();
    });
}

FaultProxy::~FaultProxy()
{
    dropConversation();
}

bool FaultProxy::listen()
{
    server_ = new QTcpServer(this);
    connect(server_, &QTcpServer::newConnection, this, &FaultProxy::accept);
    return server_->listen(QHostAddress::LocalHost, 0);
}

quint16 FaultProxy::port() const
{
    return server_ ? server_->serverPort() : 0;
}

void FaultProxy::freeze()
{
    // Rounds sent_ up to the next frame end, but never below the identification answer: sent_ 50
    // gives (50 + 35) / 36 * 36 = 72, sent_ 0 gives 36, and sent_ 72 stays 72.
    frozenAt_ = std::max(kFrame, (sent_ + kFrame - 1) / kFrame * kFrame);
    pump();
}

qint64 FaultProxy::framesToStation() const
{
    // Only whole frames after the identification answer count: sent_ 125 gives (125 - 36) / 36 =
    // 2.
    return std::max<qint64>(0, sent_ - kFrame) / kFrame;
}

void FaultProxy::accept()
{
    // Each new station connection ends the previous conversation and counts from zero again.
    while (server_->hasPendingConnections()) {
        QTcpSocket* station = server_->nextPendingConnection();
        dropConversation();
        station_ = station;
        sent_ = 0;
        toStation_.clear();
        toSensor_.clear();
        stalling_ = stallOver_ = faultDone_ = false;
        stallTimer_.stop();
        pieceTimer_.stop();

        connect(station, &QTcpSocket::readyRead, this, &FaultProxy::fromStation);
        connect(station, &QTcpSocket::disconnected, this, &FaultProxy::dropConversation);

        auto* sensor = new QTcpSocket(this);
        sensor_ = sensor;
        connect(sensor, &QTcpSocket::connected, this, [this] {
            if (sensor_ && !toSensor_.isEmpty()) {
                sensor_->write(toSensor_);
                toSensor_.clear();
            }
        });
        connect(sensor, &QTcpSocket::readyRead, this, &FaultProxy::fromSensor);
        // The sensor hung up: the station hears of it once it has what came before.
        connect(sensor, &QTcpSocket::disconnected, this, [this] {
            if (station_ && toStation_.isEmpty())
                station_->disconnectFromHost();
        });
        sensor->connectToHost(QHostAddress::LocalHost, upstreamPort_);
    }
}

void FaultProxy::fromStation()
{
    if (!station_)
        return;
    const QByteArray bytes = station_->readAll();
    if (sensor_ && sensor_->state() == QAbstractSocket::ConnectedState)
        sensor_->write(bytes);
    else
        toSensor_ += bytes;
}

void FaultProxy::fromSensor()
{
    if (!sensor_)
        return;
    toStation_ += sensor_->readAll();
    pump();
}

qint64 FaultProxy::limit() const
{
    qint64 limit = std::numeric_limits<qint64>::max();
    // Bytes before the fault frame are the identification answer plus afterFrames frames:
    // afterFrames 2 gives 36 * 3 = 108, and a reset or close cap of 125.
    const qint64 beforeFault = kFrame * (1 + plan_.afterFrames);
    switch (plan_.mode) {
    case Mode::Reset:
    case Mode::Close:
        limit = beforeFault + kIntoFrame;
        break;
    case Mode::Stall:
        if (!stallOver_)
            limit = beforeFault;
        break;
    default:
        break;
    }
    return frozenAt_ >= 0 ? std::min(limit, frozenAt_) : limit;
}

void FaultProxy::pump()
{
    if (!station_ || station_->state() != QAbstractSocket::ConnectedState)
        return;
    const qint64 room = std::min<qint64>(toStation_.size(), limit() - sent_);
    if (plan_.mode == Mode::Slice) {
        // At most one piece goes out per timer run. Calls from fromSensor() while the timer runs
        // only queue bytes, and the timer's own timeout sends the next piece.
        if (room > 0 && !pieceTimer_.isActive()) {
            send(std::min<qint64>(room, std::uniform_int_distribution<int>(1, 35)(rng_)));
            pieceTimer_.start(std::uniform_int_distribution<int>(0, plan_.maxDelayMs)(rng_));
        }
    } else if (room > 0) {
        send(room);
    }

    const qint64 beforeFault = kFrame * (1 + plan_.afterFrames);
    // The fault fires only when sent_ lands exactly on the cap, and faultDone_ keeps it to once
    // per conversation.
    if ((plan_.mode == Mode::Reset || plan_.mode == Mode::Close) && !faultDone_ &&
        sent_ == beforeFault + kIntoFrame) {
        faultDone_ = true;
        QTimer::singleShot(kFaultDelayMs, this, &FaultProxy::fault);
    }
    // A stall starts when the station has exactly the frames before the fault. With stallMs 0 no
    // timer starts, so stallOver_ stays false and the cap holds until the conversation ends.
    if (plan_.mode == Mode::Stall && !stalling_ && !stallOver_ && sent_ == beforeFault) {
        stalling_ = true;
        faultDone_ = true;
        if (plan_.stallMs > 0)
            stallTimer_.start(plan_.stallMs);
    }
    // The sensor is gone and everything queued has been passed on, so the station now hears the
    // hang-up too; this covers what the sensor's disconnected handler left while bytes were
    // queued.
    if (sensor_ && sensor_->state() == QAbstractSocket::UnconnectedState && toStation_.isEmpty() &&
        station_->state() == QAbstractSocket::ConnectedState)
        station_->disconnectFromHost();
}

void FaultProxy::send(qint64 count)
{
    station_->write(toStation_.constData(), count);
    station_->flush();
    toStation_.remove(0, count);
    sent_ += count;
}

void FaultProxy::fault()
{
    if (!station_)
        return;
    QTcpSocket* station = station_;
    // The station is cut from this object first, so the close below does not run
    // dropConversation() or fromStation() again.
    disconnect(station, nullptr, this, nullptr);
    if (plan_.mode == Mode::Reset) {
        // Closing with a zero linger time sends RST instead of FIN.
        const linger now{1, 0};
        ::setsockopt(int(station->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
        station->abort();
    } else {
        station->disconnectFromHost();
    }
    // With station_ null, pump() and fromStation() return early from here on.
    station->deleteLater();
    station_ = nullptr;
    if (sensor_) {
        sensor_->abort();
        sensor_->deleteLater();
        sensor_ = nullptr;
    }
}

void FaultProxy::dropConversation()
{
    for (QPointer<QTcpSocket>* side : {&station_, &sensor_}) {
        if (QTcpSocket* s = *side) {
            disconnect(s, nullptr, this, nullptr);
            s->abort();
            s->deleteLater();
        }
        *side = nullptr;
    }
    pieceTimer_.stop();
    stallTimer_.stop();
}

} // namespace testrig
