// Local date and time for data lines, cheap enough to take once per line at full rate.
//
// Asking for the local time afresh looks up the time-zone rules every time (a stat of the zone
// file per call on Linux). This clock reads the UTC time, which costs no system call, and adds an
// offset from UTC that it looks up only when the zone's next transition (a daylight-saving change)
// is reached, when the UTC clock goes backwards, and once a minute in case the zone itself was
// changed. Midnight needs nothing special: the date follows from the local milliseconds.
#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <functional>

namespace core {

class LocalClock {
public:
    struct Sources {
        std::function<qint64()> utcMs;       // milliseconds since the epoch
        std::function<qint64()> monotonicMs; // a clock that never jumps
        QTimeZone zone;                      // invalid: the system's zone, read afresh at every look-up
    };

    LocalClock(); // the system's clocks and time zone
    explicit LocalClock(Sources sources);

    // The local time now, to the millisecond, as an offset from UTC.
    QDateTime now();

    // How often the offset has been looked up in the zone's rules.
    int offsetLookups() const { return m_lookups; }

    // How long an offset is trusted without a look at the zone's rules.
    static constexpr qint64 kRecheckMs = 60'000;

private:
    void LookUpOffset(qint64 utcMs, qint64 monotonicMs);

    Sources m_sources;
    int m_offsetSeconds = 0;
    qint64 m_validFromUtcMs = 0;
    qint64 m_validUntilUtcMs = 0; // the zone's next transition
    qint64 m_recheckAtMonotonicMs = 0;
    bool m_known = false;
    int m_lookups = 0;
};

} // namespace core
