// Process capability against a tolerance band, and the statistics of a run of readings.
//
// The band is the one readings are judged by: upper = set value + tolerance, lower = set value -
// tolerance but never below 0.0. Cp = (upper - lower) / (6 SD) tells whether the spread fits the
// band; Cpk = min(upper - mean, mean - lower) / (3 SD) also whether it sits in the middle. Neither
// exists for fewer than two readings, for readings that do not spread (SD 0) or for a band without
// width.
#pragma once

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace recording {

struct Band {
    double setValue = 0.0;
    double tolerance = 0.0;
};

struct BandLimits {
    double lower = 0.0;
    double upper = 0.0;
};

// The limits readings are judged by; only the lower one is clamped (at 0.0).
BandLimits LimitsOf(const Band& band);

struct Capability {
    std::optional<double> cp;
    std::optional<double> cpk;
};

// Cp and Cpk of `n` readings with this mean and sample standard deviation. Inline: the evaluation
// calls it for every reading.
inline Capability CapabilityOf(std::size_t n, double mean, double standardDeviation, const BandLimits& limits)
{
    const double width = limits.upper - limits.lower;
    // Written so that NaN fails every test.
    if (n < 2 || !(standardDeviation > 0.0) || !(width > 0.0) || !std::isfinite(mean) ||
        !std::isfinite(width))
        return {};
    const double perThreeSd = 1.0 / (3.0 * standardDeviation);
    const double cp = 0.5 * width * perThreeSd;
    const double cpk = std::min(limits.upper - mean, mean - limits.lower) * perThreeSd;
    Capability c;
    if (std::isfinite(cp))
        c.cp = cp;
    if (std::isfinite(cpk))
        c.cpk = cpk;
    return c;
}

// Everything the review shows for a run of readings. With no band, out-of-tolerance, Cp and Cpk
// are absent. With no readings only the count (0) is meaningful.
struct RunStatistics {
    std::size_t count = 0;
    double mean = 0.0;
    double standardDeviation = 0.0; // sample SD; 0.0 for one reading or equal readings
    double minimum = 0.0;
    double maximum = 0.0;
    std::optional<double> outOfTolPercent;
    Capability capability;
};

// Two passes over `values`: exact enough for any length a data file can have.
RunStatistics StatisticsOf(std::span<const double> values, const std::optional<Band>& band);

// How a capability index is judged on the displays.
enum class CapabilityRating { Absent, Capable, Marginal, NotCapable };

// Two decimals with a '.', whatever the locale; empty when absent.
QString FormatCapability(const std::optional<double>& index);

// Capable from 1.33, marginal from 1.00, not capable below. Judged on the value as displayed, so
// "1.33" is never shown in the marginal colour.
CapabilityRating RateCapability(const std::optional<double>& index);

// The display's background as 0xRRGGBB: green, yellow or red; absent for an absent index (the
// display keeps its normal background).
std::optional<uint32_t> CapabilityColour(CapabilityRating rating);

inline constexpr uint32_t kColourCapable = 0x00FF00;
inline constexpr uint32_t kColourMarginal = 0xFFFF00;
inline constexpr uint32_t kColourNotCapable = 0xFF0000;

} // namespace recording
