// Evaluation of the GF readings of one sensor: the tolerance band, the window of the last 1000
// readings with its statistics, and the chart buffer of (GF, upper, lower) triples.
//
// Readings can arrive thousands of times per second per sensor, so one evaluation costs O(1)
// amortised: the window lives in ring buffers, the sums are kept as double-double running sums
// (exact enough that the figures equal a fresh two-pass computation over the window), the
// out-of-tolerance count is kept incrementally and recounted only when the band changes, and the
// chart's Y range comes from monotonic deques over the newest n triples. Cp and Cpk follow from the
// mean and SD when asked.
#pragma once

#include "core/Capability.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace recording {

inline constexpr int kWindowSize = 1000;                 // readings in the statistics window
inline constexpr int kChartBufferSize = 3 * kWindowSize; // (GF, upper, lower) triples
inline constexpr int kChartPointsPerScreen = 1001;
inline constexpr double kYMargin = 2.0;
inline constexpr double kYSearchStartMin = 10000.0;
inline constexpr double kYSearchStartMax = 0.0;
inline constexpr double kLowestLowerLimit = 0.0;

// Colours as 0xRRGGBB.
inline constexpr uint32_t kColourInTolerance = 0x00FF00;
inline constexpr uint32_t kColourOutOfTolerance = 0xFF0000;
inline constexpr uint32_t kColourPlotAreaInTolerance = 0xE0E0E0;

// Everything the displays of a sensor show after one reading.
struct Evaluation {
    int n = 0;                      // readings in the window, 1 to 1000
    double gf = 0.0;                // the reading's GF
    double upper = 0.0;             // band of this reading: set value + tolerance
    double lower = 0.0;             // set value - tolerance, never below 0.0
    double mean = 0.0;              // of the window
    double standardDeviation = 0.0; // sample standard deviation of the window, 0.0 for n = 1
    double outOfTolPercent = 0.0;   // window readings outside the current band, in %
    bool gfInTolerance = true;
    bool meanInTolerance = true;
    uint32_t gfColour = kColourInTolerance;   // GF displays (sensor page and main window)
    uint32_t meanColour = kColourInTolerance; // mean display
    uint32_t plotAreaColour = kColourPlotAreaInTolerance;
    double yMin = 0.0; // chart's Y axis, margin included
    double yMax = 0.0;

    // Process capability of the window against this reading's band (see core/Capability.h);
    // absent for fewer than two readings, equal readings (SD 0) or a band without width. Worked
    // out when asked: displays refresh far less often than readings arrive.
    Capability capability() const
    {
        return CapabilityOf(std::size_t(n), mean, standardDeviation, {lower, upper});
    }
    std::optional<double> cp() const { return capability().cp; }
    std::optional<double> cpk() const { return capability().cpk; }
};

// The evaluation state of one sensor.
class GfHistory {
public:
    GfHistory() { Clear(); }

    // Back to the state of program start: no readings, every buffer zero.
    void Clear();

    // Readings in the window: 0 to 1000 (a double holding a whole number, like the display count).
    double anzData() const { return anzData_; }
    int count() const { return static_cast<int>(anzData_); }

    // GF history: index 0 is the newest reading, 999 the oldest; 0.0 where no reading is yet.
    double gfBuf(int i) const { return gf_[Slot(i)]; }

    // The chart buffer: 1000 triples (GF, upper, lower), oldest triple first, zeros for the part
    // not yet filled; the newest triple is at 2997..2999.
    std::array<double, kChartBufferSize> gfTolBuf() const;

    // The chart's traces, oldest point first, kWindowSize points each.
    void CopyTraces(std::span<double, kWindowSize> gf, std::span<double, kWindowSize> upper,
                    std::span<double, kWindowSize> lower) const;

    // Readings taken since the last clearing (not capped).
    uint64_t readingsSinceClear() const { return seq_; }

private:
    friend Evaluation EvaluateReading(GfHistory& h, double gf, double setValue, double tolerance);

    struct DoubleDouble {
        double hi = 0.0;
        double lo = 0.0;
    };
    struct DequeEntry {
        double value;
        uint64_t seq;
    };
    // A monotonic deque of at most kWindowSize entries, in a power-of-two ring.
    static constexpr int kDequeCapacity = 1024;
    struct Deque {
        std::array<DequeEntry, kDequeCapacity> e;
        int front = 0;
        int size = 0;
    };

    int Slot(int age) const { return (head_ + 2 * kWindowSize - 1 - age) % kWindowSize; }
    int WindowLength() const { return count(); }
    void Recount();
    void RebuildSums();

    std::array<double, kWindowSize> gf_; // rings of the last readings; head_ is the next slot
    std::array<double, kWindowSize> upper_;
    std::array<double, kWindowSize> lower_;
    int head_ = 0;
    double anzData_ = 0.0;
    uint64_t seq_ = 0;
    // How many of the newest readings equal the newest one (at most kWindowSize): a window of equal
    // readings has no spread at all, whatever rounding the running sums carry.
    int equalRun_ = 0;
    double lastGf_ = 0.0;

    // Sums over the tame values of the window (finite, |v| <= kTameLimit); the others are counted.
    DoubleDouble sum_;
    DoubleDouble sumSq_;
    int wild_ = 0;

    // The band the out-of-tolerance count belongs to.
    double countedLower_ = 0.0;
    double countedUpper_ = 0.0;
    bool countValid_ = false;
    int outside_ = 0;

    Deque maxDeque_; // decreasing triple maxima
    Deque minDeque_; // increasing triple minima
};

// Evaluates one reading: `gf` with the set value and tolerance as they stand now. Updates the
// history (count, GF history, chart buffer) and returns what the displays show.
Evaluation EvaluateReading(GfHistory& h, double gf, double setValue, double tolerance);

} // namespace recording
