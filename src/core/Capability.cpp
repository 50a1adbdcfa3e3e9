/*
 * Computes the statistics of a run of readings and, when a band is given, the share of readings
 * outside its limits together with Cp and Cpk. It then turns an index into a display rating and a
 * background colour. StatisticsOf uses LimitsOf and the inline CapabilityOf for the band part.
 * RateCapability judges the index through FormatCapability's two-decimal text, so the colour
 * always agrees with the number shown. CapabilityColour then maps that rating.
 */
#include "core/Capability.h"

#include <algorithm>
#include <cmath>

namespace recording {

namespace {

constexpr double kLowestLowerLimit = 0.0;
constexpr double kCapableFrom = 1.33;
constexpr double kMarginalFrom = 1.00;

} // namespace

BandLimits LimitsOf(const Band& band)
{
    BandLimits l;
    l.upper = band.setValue + band.tolerance;
    l.lower = band.setValue - band.tolerance;
    // Example: set value 0.5 and tolerance 1.0 give lower -0.5, clamped to 0.0, and upper 1.5, so
    // the band is 1.5 wide, not 2.0.
    if (l.lower < kLowestLowerLimit)
        l.lower = kLowestLowerLimit;
    return l;
}

RunStatistics StatisticsOf(std::span<const double> values, const std::optional<Band>& band)
{
    RunStatistics s;
    s.count = values.size();
    if (values.empty())
        return s;

    // First pass: compensated sum (a million readings lose nothing visible), minimum, maximum.
    double sum = 0.0;
    double compensation = 0.0;
    double min = values.front();
    double max = values.front();
    for (const double v : values) {
        const double t = sum + v;
        // Compensated summation: the low-order part lost in sum + v is recovered exactly, taking
        // the branch by which operand is larger in magnitude, and collected separately until the
        // mean is formed.
        compensation += std::fabs(sum) >= std::fabs(v) ? (sum - t) + v : (v - t) + sum;
        sum = t;
        min = std::min(min, v);
        max = std::max(max, v);
    }
    s.minimum = min;
    s.maximum = max;
    const double n = static_cast<double>(values.size());

    // Without this, a rounded mean could leave a tiny nonzero spread. Here the deviation stays
    // 0.0, so CapabilityOf reports no Cp or Cpk.
    if (min == max) {
        // Equal readings: exactly this mean and no spread, whatever the rounding of the sums.
        s.mean = min;
    } else {
        s.mean = (sum + compensation) / n;
        if (values.size() > 1) {
            // Second pass around the mean rather than a sum of squares, so large readings with a
            // small spread do not cancel. The divisor n - 1 gives the sample deviation.
            double m2 = 0.0;
            for (const double v : values)
                m2 += (v - s.mean) * (v - s.mean);
            s.standardDeviation = std::sqrt(m2 / (n - 1.0));
        }
    }

    if (band) {
        const BandLimits limits = LimitsOf(*band);
        std::size_t outside = 0;
        for (const double v : values)
            outside += (v < limits.lower || v > limits.upper) ? 1 : 0;
        // Example: 3 of 200 readings outside the limits give 1.5.
        s.outOfTolPercent = 100.0 * static_cast<double>(outside) / n;
        s.capability = CapabilityOf(values.size(), s.mean, s.standardDeviation, limits);
    }
    return s;
}

QString FormatCapability(const std::optional<double>& index)
{
    return index ? QString::number(*index, 'f', 2) : QString();
}

CapabilityRating RateCapability(const std::optional<double>& index)
{
    // A NaN index counts as absent, like a missing one.
    if (!index || std::isnan(*index))
        return CapabilityRating::Absent;
    // Example: 1.326 is shown as "1.33", reads back as 1.33 and is rated Capable, not Marginal.
    const double shown = FormatCapability(index).toDouble();
    if (shown >= kCapableFrom)
        return CapabilityRating::Capable;
    if (shown >= kMarginalFrom)
        return CapabilityRating::Marginal;
    return CapabilityRating::NotCapable;
}

std::optional<uint32_t> CapabilityColour(CapabilityRating rating)
{
    switch (rating) {
    case CapabilityRating::Capable:
        return kColourCapable;
    case CapabilityRating::Marginal:
        return kColourMarginal;
    case CapabilityRating::NotCapable:
        return kColourNotCapable;
    case CapabilityRating::Absent:
        break;
    }
    // Absent ends here, and the display keeps its normal background.
    return std::nullopt;
}

} // namespace recording
