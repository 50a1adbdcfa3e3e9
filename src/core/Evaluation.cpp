#include "core/Evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace recording {

namespace {

// Values up to this size are summed in the running sums (their squares cannot overflow). GF is a
// 16-bit word divided by 10, so every real reading is tame; anything else takes the slow path.
constexpr double kTameLimit = 1e150;

// Periodic rebuild of the running sums from the window, so no rounding can build up over a
// recording of any length. Cheap: one pass over 1000 values every 65536 readings.
constexpr uint64_t kRebuildMask = 0xFFFF;

bool IsTame(double v)
{
    return std::fabs(v) <= kTameLimit;
}

bool IsOutside(double v, double lower, double upper)
{
    return v < lower || v > upper;
}

// s + e == a + b exactly.
inline void TwoSum(double a, double b, double& s, double& e)
{
    s = a + b;
    const double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// p + e == a * b exactly (Dekker's product, no fused multiply-add needed).
inline void Split(double a, double& hi, double& lo)
{
    const double c = 134217729.0 * a; // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}
inline void TwoProduct(double a, double b, double& p, double& e)
{
    p = a * b;
    double ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

} // namespace

// The running sums are double-double accumulators: what is added when a value enters the window is
// subtracted again bit for bit when it leaves, and the accumulator keeps about 106 bits, so the
// sums do not drift and the variance formed from them loses nothing to cancellation.
struct SumOps {
    template <class DD> static void Add(DD& acc, double x, double xe)
    {
        double s, e;
        TwoSum(acc.hi, x, s, e);
        e += acc.lo + xe;
        acc.hi = s + e;
        acc.lo = e - (acc.hi - s);
    }

    // sign +1 adds v to the sums, -1 removes it.
    template <class DD> static void Enter(DD& sum, DD& sumSq, int& wild, double v, double sign)
    {
        if (!IsTame(v)) {
            wild += static_cast<int>(sign);
            return;
        }
        Add(sum, sign * v, 0.0);
        double p, e;
        TwoProduct(v, v, p, e);
        Add(sumSq, sign * p, sign * e);
    }
};

void GfHistory::Clear()
{
    gf_.fill(0.0);
    upper_.fill(0.0);
    lower_.fill(0.0);
    head_ = 0;
    anzData_ = 0.0;
    seq_ = 0;
    equalRun_ = 0;
    lastGf_ = std::numeric_limits<double>::quiet_NaN(); // equals no reading
    sum_ = {};
    sumSq_ = {};
    wild_ = 0;
    countedLower_ = 0.0;
    countedUpper_ = 0.0;
    countValid_ = false;
    outside_ = 0;
    maxDeque_.front = maxDeque_.size = 0;
    minDeque_.front = minDeque_.size = 0;
}

std::array<double, kChartBufferSize> GfHistory::gfTolBuf() const
{
    std::array<double, kChartBufferSize> out;
    for (int k = 0; k < kWindowSize; ++k) {
        const int slot = (head_ + k) % kWindowSize;
        out[3 * k] = gf_[slot];
        out[3 * k + 1] = upper_[slot];
        out[3 * k + 2] = lower_[slot];
    }
    return out;
}

void GfHistory::CopyTraces(std::span<double, kWindowSize> gf, std::span<double, kWindowSize> upper,
                           std::span<double, kWindowSize> lower) const
{
    // Oldest first: the slots from head_ to the end, then those before head_. Before the ring has
    // wrapped, the slots from head_ on are still zero: the unfilled older part of the window.
    const size_t tail = kWindowSize - head_;
    const auto copy = [&](const std::array<double, kWindowSize>& ring, std::span<double, kWindowSize> out) {
        std::memcpy(out.data(), ring.data() + head_, tail * sizeof(double));
        std::memcpy(out.data() + tail, ring.data(), head_ * sizeof(double));
    };
    copy(gf_, gf);
    copy(upper_, upper);
    copy(lower_, lower);
}

void GfHistory::Recount()
{
    // The window is the n newest slots; until the ring wraps (n < 1000) those are slots 0..n-1.
    const int n = WindowLength();
    const double lo = countedLower_;
    const double up = countedUpper_;
    int out = 0;
    for (int i = 0; i < n; ++i)
        out += int(gf_[i] < lo || gf_[i] > up);
    outside_ = out;
}

void GfHistory::RebuildSums()
{
    sum_ = {};
    sumSq_ = {};
    wild_ = 0;
    const int n = WindowLength();
    for (int i = 0; i < n; ++i)
        SumOps::Enter(sum_, sumSq_, wild_, gf_[i], 1.0);
}

Evaluation EvaluateReading(GfHistory& h, double gf, double setValue, double tolerance)
{
    Evaluation r;

    // Count; once the window is full, the oldest reading leaves it.
    const bool full = h.anzData_ >= kWindowSize;
    h.anzData_ += 1.0;
    if (h.anzData_ > kWindowSize)
        h.anzData_ = kWindowSize;
    const int n = static_cast<int>(h.anzData_);
    r.n = n;
    r.gf = gf;

    // Tolerance band; only the lower limit is clamped.
    const double upper = setValue + tolerance;
    double lower = setValue - tolerance;
    if (lower < kLowestLowerLimit)
        lower = kLowestLowerLimit;
    r.upper = upper;
    r.lower = lower;

    // GF history and chart buffer: the new reading takes the oldest slot.
    const int slot = h.head_;
    const double leaving = h.gf_[slot];
    h.equalRun_ = gf == h.lastGf_ ? h.equalRun_ + int(h.equalRun_ < kWindowSize) : 1;
    h.lastGf_ = gf;
    h.gf_[slot] = gf;
    h.upper_[slot] = upper;
    h.lower_[slot] = lower;
    h.head_ = slot + 1 == kWindowSize ? 0 : slot + 1;
    const uint64_t seq = h.seq_++;

    // Running sums.
    if (full)
        SumOps::Enter(h.sum_, h.sumSq_, h.wild_, leaving, -1.0);
    SumOps::Enter(h.sum_, h.sumSq_, h.wild_, gf, 1.0);
    if ((seq & kRebuildMask) == kRebuildMask)
        h.RebuildSums();

    // Out-of-tolerance count. The whole window is judged against the current band: while the band
    // stays the same the count follows the readings entering and leaving; a new band recounts.
    if (h.countValid_ && lower == h.countedLower_ && upper == h.countedUpper_) {
        h.outside_ += IsOutside(gf, lower, upper);
        if (full)
            h.outside_ -= IsOutside(leaving, lower, upper);
    } else {
        h.countedLower_ = lower;
        h.countedUpper_ = upper;
        h.countValid_ = true;
        h.Recount();
    }

    // Y range over the newest n triples, limits included. Each deque keeps, for the readings of the
    // window, the triple extremes that can still become the window's extreme.
    double tripleMax = -std::numeric_limits<double>::infinity();
    double tripleMin = std::numeric_limits<double>::infinity();
    for (const double v : {gf, upper, lower}) {
        if (v > tripleMax)
            tripleMax = v;
        if (v < tripleMin)
            tripleMin = v;
    }
    const uint64_t windowStart = seq + 1 - static_cast<uint64_t>(n);
    const auto push = [&](GfHistory::Deque& d, double v, auto dominates) {
        constexpr int mask = GfHistory::kDequeCapacity - 1;
        while (d.size > 0 && d.e[d.front].seq < windowStart) {
            d.front = (d.front + 1) & mask;
            --d.size;
        }
        while (d.size > 0 && dominates(v, d.e[(d.front + d.size - 1) & mask].value))
            --d.size;
        d.e[(d.front + d.size) & mask] = {v, seq};
        ++d.size;
        return d.e[d.front].value;
    };
    const double windowMax = push(h.maxDeque_, tripleMax, [](double a, double b) { return a >= b; });
    const double windowMin = push(h.minDeque_, tripleMin, [](double a, double b) { return a <= b; });
    double yMax = kYSearchStartMax;
    double yMin = kYSearchStartMin;
    if (windowMax > yMax)
        yMax = windowMax;
    if (windowMin < yMin)
        yMin = windowMin;
    r.yMin = yMin - kYMargin;
    r.yMax = yMax + kYMargin;

    // Mean and sample standard deviation of the window.
    if (h.wild_ == 0) {
        const double sumHi = h.sum_.hi;
        const double sumLo = h.sum_.lo;
        r.mean = (sumHi + sumLo) / n;
        if (n > 1) {
            // sum of squares - sum^2 / n, in double-double.
            double p, pe;
            TwoProduct(sumHi, sumHi, p, pe);
            pe += 2.0 * sumHi * sumLo;
            const double q = p / n;
            double qp, qe;
            TwoProduct(q, static_cast<double>(n), qp, qe);
            const double qLo = (((p - qp) - qe) + pe) / n;
            double s, e;
            TwoSum(h.sumSq_.hi, -q, s, e);
            e += h.sumSq_.lo - qLo;
            const double m2 = s + e;
            r.standardDeviation = m2 > 0.0 ? std::sqrt(m2 / (n - 1)) : 0.0;
        }
        if (h.equalRun_ >= n) { // equal readings: no spread, not even a rounding residue of the sums
            r.mean = gf;
            r.standardDeviation = 0.0;
        }
    } else {
        // A value the running sums do not hold: a plain two-pass over the window.
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += h.gf_[h.Slot(i)];
        r.mean = sum / n;
        if (n > 1) {
            double m2 = 0.0;
            for (int i = 0; i < n; ++i) {
                const double d = h.gf_[h.Slot(i)] - r.mean;
                m2 += d * d;
            }
            r.standardDeviation = std::sqrt(m2 / (n - 1));
        }
    }
    r.outOfTolPercent = 100.0 * h.outside_ / n;

    // Colours.
    r.gfInTolerance = lower <= gf && gf <= upper;
    r.meanInTolerance = lower <= r.mean && r.mean <= upper;
    r.gfColour = r.gfInTolerance ? kColourInTolerance : kColourOutOfTolerance;
    r.meanColour = r.meanInTolerance ? kColourInTolerance : kColourOutOfTolerance;
    r.plotAreaColour = r.meanInTolerance ? kColourPlotAreaInTolerance : kColourOutOfTolerance;
    return r;
}

} // namespace recording
