/*
 * Shared base of the sensor links. A subclass hands over its QIODevice with setDevice and calls
 * noteArrival on each arrival. The base counts received bytes by comparing bytesAvailable with
 * m_accounted, hands out 36-byte frames and emits frameReady. While an Inside guard is alive,
 * signals are deferred through later() or the zero-interval m_announce timer. After each read,
 * resumeReading lets a bounded device start reading again.
 */
#include "io/SensorLink.h"

#include <QIODevice>
#include <algorithm>

namespace io {

namespace {
// Drops up to `bytes` unread bytes and says how many went. A socket whose peer has gone answers
// a skip with nothing left to skip by -1 (its end of data), not 0.
quint64 Skip(QIODevice& device, qint64 bytes)
{
    if (bytes <= 0 || !device.isOpen())
        return 0;
    // A negative skip result is clamped to 0 so it cannot reduce the unsigned counter.
    return quint64(std::max<qint64>(device.skip(bytes), 0));
}
} // namespace

SensorLink::SensorLink(QObject* parent) : QObject(parent)
{
    m_announce.setSingleShot(true);
    m_announce.setInterval(0);
    connect(&m_announce, &QTimer::timeout, this, [this] {
        // Checked again when the timer fires, because frames may have been taken since it was
        // started.
        if (m_device && bytesAvailable() >= kFrameBytes)
            emit frameReady();
    });
}

SensorLink::~SensorLink() = default;

void SensorLink::setDevice(QIODevice* device)
{
    m_device = device;
    // Bytes already waiting when the device is set count as accounted, so they never add to
    // bytesReceived.
    m_accounted = device ? device->bytesAvailable() : 0;
}

std::optional<QByteArray> SensorLink::takeFrame()
{
    QByteArray frame(kFrameBytes, Qt::Uninitialized);
    if (!takeFrame(frame.data()))
        return std::nullopt;
    return frame;
}

bool SensorLink::takeFrame(char* frame)
{
    {
        // The guard ends before accountArrivals: arrivals signalled during the pull are deferred,
        // then counted right after.
        Inside inside(*this);
        pullPending();
    }
    accountArrivals();
    if (!m_device || bytesAvailable() < kFrameBytes)
        return false;
    const qint64 read = m_device->read(frame, kFrameBytes);
    // Resets the baseline to what remains, so the bytes just read are not counted again and later
    // arrivals are measured from here.
    m_accounted = m_device->bytesAvailable();
    resumeReading();
    if (read != kFrameBytes)
        return false;
    ++m_counters.framesReceived;
    // Arrivals are announced once; what is left behind must be announced again.
    if (bytesAvailable() >= kFrameBytes)
        announceLater();
    return true;
}

QByteArray SensorLink::takeAll()
{
    {
        Inside inside(*this);
        pullPending();
    }
    accountArrivals();
    if (!m_device)
        return {};
    // Never returns more than kReceiveBound bytes.
    QByteArray all = m_device->read(std::min(bytesAvailable(), kReceiveBound));
    m_accounted = m_device->bytesAvailable();
    resumeReading();
    return all;
}

void SensorLink::discardInput()
{
    {
        Inside inside(*this);
        pullPending();
    }
    if (!m_device)
        return;
    discardWaiting();
    resumeReading();
}

void SensorLink::discardWholeFrames()
{
    accountArrivals();
    if (!m_device)
        return;
    // With 100 bytes waiting, 72 are skipped and the 28-byte partial frame stays.
    const qsizetype whole = (bytesAvailable() / kFrameBytes) * kFrameBytes;
    if (whole > 0)
        m_counters.bytesDiscarded += Skip(*m_device, whole);
    m_accounted = m_device->bytesAvailable();
    resumeReading();
}

void SensorLink::noteArrival()
{
    accountArrivals();
    if (bytesAvailable() < kFrameBytes)
        return;
    // Inside a guarded call the announcement waits for the event loop, and several arrivals
    // collapse into one.
    if (m_inside > 0)
        announceLater();
    else
        emit frameReady();
}

void SensorLink::reportOpened()
{
    m_counters.lastError.clear();
    if (m_inside > 0)
        later([this] { emit opened(); });
    else
        emit opened();
}

void SensorLink::reportOpenFailed(const QString& reason)
{
    m_counters.lastError = reason;
    if (m_inside > 0)
        later([this, reason] { emit openFailed(reason); });
    else
        emit openFailed(reason);
}

void SensorLink::reportLost(const QString& reason)
{
    ++m_counters.losses;
    m_counters.lastError = reason;
    if (m_inside > 0)
        later([this, reason] { emit lost(reason); });
    else
        emit lost(reason);
}

void SensorLink::discardWaiting()
{
    accountArrivals();
    if (!m_device)
        return;
    m_counters.bytesDiscarded += Skip(*m_device, m_device->bytesAvailable());
    m_accounted = m_device->bytesAvailable();
}

void SensorLink::later(std::function<void()> what)
{
    // With `this` as context, the queued call is dropped if the link is destroyed first.
    QMetaObject::invokeMethod(this, std::move(what), Qt::QueuedConnection);
}

void SensorLink::accountArrivals()
{
    if (!m_device)
        return;
    const qsizetype now = m_device->bytesAvailable();
    // Only growth is counted. A drop (a read or skip done elsewhere) just moves the baseline.
    if (now > m_accounted)
        m_counters.bytesReceived += quint64(now - m_accounted);
    m_accounted = now;
}

void SensorLink::announceLater()
{
    // A running timer is left alone, so one announcement covers all requests made until it fires.
    if (!m_announce.isActive())
        m_announce.start();
}

} // namespace io
