/*
 * Gives the local time by adding a cached UTC offset to the UTC clock. now() calls LookUpOffset
 * only when there is no offset yet, when the UTC time is outside the span the offset is valid for,
 * or when the monotonic recheck time has passed.
 */
#include "core/LocalClock.h"

#include <QElapsedTimer>
#include <limits>

namespace core {

namespace {
qint64 MonotonicNowMs()
{
    // The timer starts on first use, so monotonic readings count from the first reading in the
    // process.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

LocalClock::LocalClock()
    : LocalClock(Sources{[] { return QDateTime::currentMSecsSinceEpoch(); }, MonotonicNowMs, QTimeZone()})
{
}

LocalClock::LocalClock(Sources sources) : m_sources(std::move(sources))
{
}

QDateTime LocalClock::now()
{
    const qint64 utc = m_sources.utcMs();
    const qint64 mono = m_sources.monotonicMs();
    // A UTC time before m_validFromUtcMs means the clock went backwards.
    if (!m_known || utc < m_validFromUtcMs || utc >= m_validUntilUtcMs || mono >= m_recheckAtMonotonicMs)
        LookUpOffset(utc, mono);
    return QDateTime::fromMSecsSinceEpoch(utc, Qt::OffsetFromUTC, m_offsetSeconds);
}

void LocalClock::LookUpOffset(qint64 utcMs, qint64 monotonicMs)
{
    ++m_lookups;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
    // An invalid system zone as well gives offset 0.
    const QTimeZone zone = m_sources.zone.isValid() ? m_sources.zone : QTimeZone::systemTimeZone();
    m_offsetSeconds = zone.isValid() ? zone.offsetFromUtc(at) : 0;
    m_validFromUtcMs = utcMs;
    m_validUntilUtcMs = std::numeric_limits<qint64>::max();
    // A zone without transitions keeps its offset until the once-a-minute recheck.
    if (zone.isValid() && zone.hasTransitions()) {
        const QTimeZone::OffsetData next = zone.nextTransition(at);
        if (next.atUtc.isValid())
            m_validUntilUtcMs = next.atUtc.toMSecsSinceEpoch();
    }
    m_recheckAtMonotonicMs = monotonicMs + kRecheckMs;
    m_known = true;
}

} // namespace core
