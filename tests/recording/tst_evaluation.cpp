// The evaluation of GF readings: band, window statistics, colours, Y range, chart buffer.
#include "core/Evaluation.h"

#include <optional>

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <limits>

using namespace recording;

namespace {

// One step of a table row: `repeat` readings of `gf` with the band (set, tol); repeat 0 clears.
struct Step {
    int repeat;
    double gf;
    double set;
    double tol;
};
using Steps = QList<Step>;
// kClear's repeat of 0 makes the loops call Clear instead of evaluating; its other fields are
// unused.
const Step kClear{0, 0.0, 0.0, 0.0};

// One-letter aliases keep the expected-colour columns of the table rows short.
constexpr uint32_t G = kColourInTolerance;
constexpr uint32_t R = kColourOutOfTolerance;
constexpr uint32_t L = kColourPlotAreaInTolerance;

// Passes when the difference is within rel of |expected| or within absFloor. For an expected 0 the
// relative bound is 0, so only the floor allows any rounding there.
bool Near(double actual, double expected, double rel = 1e-9, double absFloor = 0.0)
{
    return std::fabs(actual - expected) <= std::max(rel * std::fabs(expected), absFloor);
}

// What the evaluation must show, computed the plain way: two passes over the window, every
// reading judged against the current band, the Y range searched over the newest n triples.
struct Reference {
    double mean = 0.0, sd = 0.0, pct = 0.0, yMin = 0.0, yMax = 0.0;
};
// Index 0 of gfBuf is the newest reading, and readings exactly on a limit count as inside. The
// window must hold at least one reading, since sum / n divides by it, and the SD stays 0 for one
// reading.
Reference TwoPass(const GfHistory& h, double lower, double upper)
{
    Reference r;
    const int n = h.count();
    double sum = 0.0;
    int outside = 0;
    for (int i = 0; i < n; ++i) {
        sum += h.gfBuf(i);
        outside += h.gfBuf(i) < lower || h.gfBuf(i) > upper;
    }
    r.mean = sum / n;
    if (n > 1) {
        double m2 = 0.0;
        for (int i = 0; i < n; ++i)
            m2 += (h.gfBuf(i) - r.mean) * (h.gfBuf(i) - r.mean);
        r.sd = std::sqrt(m2 / (n - 1));
    }
    r.pct = 100.0 * outside / n;
    // gfTolBuf holds a (GF, upper, lower) triple per reading with the newest at the end, so the
    // last 3n entries are the window. min starts at 10000 and max at 0: a reading of 12000 with
    // band 11990..12010 leaves min at 10000, giving yMin 9998 and yMax 12012.
    const auto buf = h.gfTolBuf();
    double min = 10000.0, max = 0.0;
    for (int i = kChartBufferSize - 3 * n; i < kChartBufferSize; ++i) {
        if (buf[i] < min)
            min = buf[i];
        if (buf[i] > max)
            max = buf[i];
    }
    r.yMin = min - 2.0;
    r.yMax = max + 2.0;
    return r;
}

// Cp and Cpk computed the plain way: a two-pass mean and sample SD over the window, against the
// band formed from the set value and tolerance; absent for fewer than two readings, a window of
// equal readings or a band without width.
struct CapabilityReference {
    std::optional<double> cp, cpk;
    double mean = 0.0, sd = 0.0;
};
CapabilityReference TwoPassCapability(const GfHistory& h, double setValue, double tolerance)
{
    CapabilityReference r;
    const double upper = setValue + tolerance;
    // The lower limit is clamped at 0: set 2 with tolerance 5 gives the band 0..7, while set -10
    // gives upper -5 below lower 0, a band without width.
    const double lower = std::max(0.0, setValue - tolerance);
    const int n = h.count();
    double sum = 0.0, min = h.gfBuf(0), max = h.gfBuf(0);
    for (int i = 0; i < n; ++i) {
        sum += h.gfBuf(i);
        min = std::min(min, h.gfBuf(i));
        max = std::max(max, h.gfBuf(i));
    }
    r.mean = sum / n;
    double m2 = 0.0;
    for (int i = 0; i < n; ++i)
        m2 += (h.gfBuf(i) - r.mean) * (h.gfBuf(i) - r.mean);
    r.sd = n > 1 ? std::sqrt(m2 / (n - 1)) : 0.0;
    // Equal readings are detected from the readings' own min and max, so the decision does not
    // hang on rounding in the computed SD.
    if (n < 2 || min == max || upper - lower <= 0.0)
        return r;
    r.cp = (upper - lower) / (6.0 * r.sd);
    r.cpk = std::min(upper - r.mean, r.mean - lower) / (3.0 * r.sd);
    return r;
}

// Compares with the reference; Cpk's numerator may cancel (a mean on a limit), so it gets an
// absolute floor of the rounding of the mean.
QString CapabilityMismatch(const Evaluation& e, const CapabilityReference& ref)
{
    const auto show = [](const std::optional<double>& v) {
        return v ? QString::number(*v, 'g', 17) : QStringLiteral("absent");
    };
    const QString both = QStringLiteral("Cp %1 vs %2, Cpk %3 vs %4")
                             .arg(show(e.cp()), show(ref.cp), show(e.cpk()), show(ref.cpk));
    // Presence must agree first; when both are absent there are no values to compare.
    if (e.cp().has_value() != ref.cp.has_value() || e.cpk().has_value() != ref.cpk.has_value())
        return both;
    if (!ref.cp)
        return {};
    // Cpk's numerator is a difference of values about the size of the mean or the upper limit. It
    // is allowed 1e-12 of that size, scaled by 3 SD into Cpk units. With readings 104 and 106
    // against 100±5, the mean 105 sits on the upper limit and the numerator is 0.
    const double cpkFloor = 1e-12 * std::max(std::fabs(ref.mean), std::fabs(e.upper)) / (3.0 * ref.sd);
    if (!Near(*e.cp(), *ref.cp) || !Near(*e.cpk(), *ref.cpk, 1e-9, cpkFloor))
        return both;
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Steps)

class TstEvaluation : public QObject {
    Q_OBJECT
private slots:
    void readings_data();
    void readings();
    void chartBufferKeepsEachReadingsLimits();
    void chartShowsExactlyTheLast1000Readings();
    void clearZeroesEverything();
    void matchesTwoPassOverLongRun();
    void readingThatIsNotFiniteLeavesNoTrace();
    void capability_data();
    void capability();
    void capabilityOfAKnownWindow();
};

void TstEvaluation::readings_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("sd");
    QTest::addColumn<double>("pct");
    QTest::addColumn<uint>("gfColour");
    QTest::addColumn<uint>("meanColour");
    QTest::addColumn<uint>("plotColour");
    QTest::addColumn<double>("yMin");
    QTest::addColumn<double>("yMax");

    QTest::newRow("first reading inside")
        << Steps{{1, 100, 100, 5}} << 1 << 100.0 << 0.0 << 0.0 << G << G << L << 93.0 << 107.0;
    // 110 against 95..105 is outside for the reading, the mean and the plot; the triple 110, 105,
    // 95 gives the Y range 93..112.
    QTest::newRow("first reading outside")
        << Steps{{1, 110, 100, 5}} << 1 << 110.0 << 0.0 << 100.0 << R << R << R << 93.0 << 112.0;
    // Set 2 with tolerance 5 gives the band 0..7, so GF 0 is inside; the triple 0, 7, 0 gives the
    // Y range -2..9.
    QTest::newRow("tolerance above set value: lower limit 0, GF 0 inside")
        << Steps{{1, 0.0, 2, 5}} << 1 << 0.0 << 0.0 << 0.0 << G << G << L << -2.0 << 9.0;
    QTest::newRow("values on the limits are inside")
        << Steps{{1, 105, 100, 5}, {1, 95, 100, 5}} << 2 << 100.0 << 7.0710678118654755 << 0.0 << G << G << L
        << 93.0 << 107.0;
    QTest::newRow("values just past the limits are outside")
        << Steps{{1, 105.1, 100, 5}, {1, 94.9, 100, 5}} << 2 << 100.0 << 7.212489168102785 << 100.0 << R << G
        << L << 92.9 << 107.1;
    // Readings 2, 4, 4, 4, 5, 5, 7, 9 have mean 5 and squared deviations summing to 32; 32/7 gives
    // SD 2.138. Against 3..7 the 2 and the 9 are outside, 25%. The last reading 9 is red while the
    // mean, and with it the plot, is green.
    QTest::newRow("sample standard deviation")
        << Steps{{1, 2, 5, 2}, {3, 4, 5, 2}, {2, 5, 5, 2}, {1, 7, 5, 2}, {1, 9, 5, 2}} << 8 << 5.0
        << 2.138089935299395 << 25.0 << R << G << L << 0.0 << 11.0;
    // The band 105..115 set by the last reading judges all four readings, all below it, so 100%.
    // The older triples keep 95 and 115 in the Y range, 93..117.
    QTest::newRow("band change recolours the whole window, old limits stay in the Y range")
        << Steps{{1, 100, 100, 5}, {1, 101, 100, 5}, {1, 102, 100, 5}, {1, 103, 110, 5}} << 4 << 101.5
        << 1.2909944487358056 << 100.0 << R << R << R << 93.0 << 117.0;
    QTest::newRow("narrower band recounts the whole window")
        << Steps{{1, 98, 100, 5}, {1, 100, 100, 5}, {1, 102, 100, 5}, {1, 100, 100, 1}} << 4 << 100.0
        << 1.632993161855452 << 50.0 << G << G << L << 93.0 << 107.0;
    // (500 + 999 * 100) / 1000 = 100.4, and one outside reading of 1000 is 0.1%.
    QTest::newRow("1000 readings keep the first")
        << Steps{{1, 500, 100, 5}, {999, 100, 100, 5}} << 1000 << 100.4 << 12.649110640673518 << 0.1 << G << G
        << L << 93.0 << 502.0;
    QTest::newRow("the 1001st reading drops the oldest")
        << Steps{{1, 500, 100, 5}, {1000, 100, 100, 5}} << 1000 << 100.0 << 0.0 << 0.0 << G << G << L << 93.0
        << 107.0;
    // The window keeps 499 readings of 99 and 501 of 101, mean 100.002. Against 99.5..100.5 every
    // reading is outside though the mean is inside, and the older triples keep the Y range at
    // 93..107.
    QTest::newRow("band change with a full window")
        << Steps{{500, 99, 100, 5}, {500, 101, 100, 5}, {1, 101, 100, 0.5}} << 1000 << 100.002
        << 1.0004983743100144 << 100.0 << R << G << L << 93.0 << 107.0;
    QTest::newRow("clear forgets the window")
        << Steps{{1, 500, 100, 5}, {10, 100, 100, 5}, kClear, {1, 100, 100, 5}} << 1 << 100.0 << 0.0 << 0.0
        << G << G << L << 93.0 << 107.0;
    QTest::newRow("Y search starts at 10000")
        << Steps{{1, 12000, 12000, 10}} << 1 << 12000.0 << 0.0 << 0.0 << G << G << L << 9998.0 << 12012.0;
}

void TstEvaluation::readings()
{
    QFETCH(Steps, steps);
    GfHistory h;
    Evaluation e;
    for (const Step& s : steps) {
        // A repeat of 0 clears the history between steps; e keeps the result of the last evaluated
        // reading.
        if (s.repeat == 0)
            h.Clear();
        for (int i = 0; i < s.repeat; ++i)
            e = EvaluateReading(h, s.gf, s.set, s.tol);
    }
    QTEST(e.n, "n");
    QCOMPARE(h.anzData(), double(e.n));
    QFETCH(double, mean);
    QFETCH(double, sd);
    QFETCH(double, pct);
    QFETCH(double, yMin);
    QFETCH(double, yMax);
    QVERIFY2(Near(e.mean, mean), qPrintable(QString::number(e.mean, 'g', 17)));
    // The absolute floor lets an expected SD of 0 pass despite rounding.
    QVERIFY2(Near(e.standardDeviation, sd, 1e-9, 1e-12),
             qPrintable(QString::number(e.standardDeviation, 'g', 17)));
    QVERIFY2(Near(e.outOfTolPercent, pct), qPrintable(QString::number(e.outOfTolPercent, 'g', 17)));
    QTEST(uint(e.gfColour), "gfColour");
    QTEST(uint(e.meanColour), "meanColour");
    QTEST(uint(e.plotAreaColour), "plotColour");
    QVERIFY2(Near(e.yMin, yMin), qPrintable(QString::number(e.yMin, 'g', 17)));
    QVERIFY2(Near(e.yMax, yMax), qPrintable(QString::number(e.yMax, 'g', 17)));
}

void TstEvaluation::chartBufferKeepsEachReadingsLimits()
{
    GfHistory h;
    EvaluateReading(h, 100, 100, 5);
    EvaluateReading(h, 101, 100, 5);
    EvaluateReading(h, 103, 110, 5); // new band: the limit traces keep the old limits

    // One (GF, upper, lower) triple per reading, oldest to newest, at the end of the buffer.
    const auto buf = h.gfTolBuf();
    for (int i = 0; i < kChartBufferSize - 9; ++i)
        QCOMPARE(buf[i], 0.0); // the unfilled, older part of the window
    const double expected[9] = {100, 105, 95, 101, 105, 95, 103, 115, 105};
    for (int i = 0; i < 9; ++i)
        QCOMPARE(buf[kChartBufferSize - 9 + i], expected[i]);

    std::array<double, kWindowSize> gf, up, lo;
    // CopyTraces splits the triples into three arrays, oldest first, with the newest at the last
    // index.
    h.CopyTraces(gf, up, lo);
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(gf[kWindowSize - 3 + k], expected[3 * k]);
        QCOMPARE(up[kWindowSize - 3 + k], expected[3 * k + 1]);
        QCOMPARE(lo[kWindowSize - 3 + k], expected[3 * k + 2]);
    }
    QCOMPARE(gf[kWindowSize - 4], 0.0);
    // gfBuf counts back from the newest: index 0 is 103, index 2 is the first reading and index 3
    // is still empty.
    QCOMPARE(h.gfBuf(0), 103.0);
    QCOMPARE(h.gfBuf(2), 100.0);
    QCOMPARE(h.gfBuf(3), 0.0);
}

void TstEvaluation::chartShowsExactlyTheLast1000Readings()
{
    GfHistory h;
    // 2234 readings fill the window more than twice; the last 1000 are readings 1234 to 2233.
    const int total = 2 * kWindowSize + 234;
    for (int i = 0; i < total; ++i)
        EvaluateReading(h, i, i + 10, 1);
    std::array<double, kWindowSize> gf, up, lo;
    h.CopyTraces(gf, up, lo);
    for (int k = 0; k < kWindowSize; ++k) {
        const double reading = total - kWindowSize + k; // oldest first
        QCOMPARE(gf[k], reading);
        QCOMPARE(up[k], reading + 11);
        QCOMPARE(lo[k], reading + 9);
        QCOMPARE(h.gfBuf(kWindowSize - 1 - k), reading);
    }
    const auto buf = h.gfTolBuf();
    QCOMPARE(buf[0], double(total - kWindowSize));
    // The newest triple sits at indices 2997 to 2999 of the 3000-entry buffer.
    QCOMPARE(buf[2997], double(total - 1));
    QCOMPARE(buf[2998], double(total - 1 + 11));
    QCOMPARE(buf[2999], double(total - 1 + 9));
}

void TstEvaluation::clearZeroesEverything()
{
    GfHistory h;
    // 1500 readings run past a full window before clearing.
    for (int i = 0; i < 1500; ++i)
        EvaluateReading(h, 50 + i % 7, 50, 2);
    h.Clear();
    QCOMPARE(h.anzData(), 0.0);
    for (const double v : h.gfTolBuf())
        QCOMPARE(v, 0.0);
    for (int i = 0; i < kWindowSize; ++i)
        QCOMPARE(h.gfBuf(i), 0.0);

    // The first reading after clearing starts a new window, out-of-tolerance count included.
    const Evaluation e = EvaluateReading(h, 50, 50, 2);
    QCOMPARE(e.n, 1);
    QCOMPARE(e.outOfTolPercent, 0.0);
    QCOMPARE(e.mean, 50.0);
    // yMax 54 is the new upper limit 52 plus 2, so no triple from before the clear remains in the
    // Y search.
    QCOMPARE(e.yMax, 54.0);
}

// The figures kept with running sums equal a plain two-pass over the window within 1e-9 (relative),
// over a long run with a band that changes every 100 readings, data far from zero with a small
// spread, jumps, constant stretches and clearings.
void TstEvaluation::matchesTwoPassOverLongRun()
{
    // A fixed seed makes every run draw the same band changes and readings.
    QRandomGenerator rng(20240611);
    GfHistory h;
    const int total = 200000; // past the periodic rebuild of the sums (every 65536 readings)
    double set = 100.0, tol = 5.0;
    int checked = 0;
    for (int i = 0; i < total; ++i) {
        if (i % 100 == 0) {
            const int kind = rng.bounded(3);
            // Kind 0 puts the band near 100, kind 1 at 6000 with a tolerance under 1, and kind 2
            // anywhere below 6600.
            set = kind == 0 ? 100.0 + rng.bounded(10.0) - 5.0 : kind == 1 ? 6000.0 : rng.bounded(6600.0);
            tol = rng.bounded(kind == 1 ? 1.0 : 50.0);
        }
        if (i == 150000)
            h.Clear();
        // Phases of 20000 readings: around 100, around 6000 with a spread of tenths, anywhere,
        // constant, then the pattern again.
        int word;
        switch ((i / 20000) % 4) {
        case 0:
            word = 950 + rng.bounded(101);
            break;
        case 1:
            word = 59997 + rng.bounded(7);
            break;
        case 2:
            word = rng.bounded(65536);
            break;
        default:
            word = 1001;
            break;
        }
        // Dividing a 16-bit word by 10 gives GF from 0.0 to 6553.5 in tenths.
        const double gf = word / 10.0;
        const Evaluation e = EvaluateReading(h, gf, set, tol);
        // Every reading in the first 1100 of each phase is checked, where the window still mixes
        // phases; otherwise every 37th reading is checked.
        if (i % 37 != 0 && (i % 20000) > 1100)
            continue;
        ++checked;
        const Reference ref = TwoPass(h, e.lower, e.upper);
        const QString where = QStringLiteral("reading %1").arg(i);
        QVERIFY2(Near(e.mean, ref.mean), qPrintable(where));
        // A window of equal values has deviation 0; there the floor allows the two-pass rounding.
        QVERIFY2(
            Near(e.standardDeviation, ref.sd, 1e-9, 1e-12 * std::fabs(ref.mean)),
            qPrintable(
                where +
                QStringLiteral(": %1 vs %2").arg(e.standardDeviation, 0, 'g', 17).arg(ref.sd, 0, 'g', 17)));
        QCOMPARE(e.outOfTolPercent, ref.pct);
        QCOMPARE(e.yMin, ref.yMin);
        QCOMPARE(e.yMax, ref.yMax);
        const bool meanInside = e.lower <= ref.mean && ref.mean <= e.upper;
        QCOMPARE(e.meanColour, meanInside ? kColourInTolerance : kColourOutOfTolerance);
        // The capability reference uses the current band, the one the last evaluation judged
        // against.
        const QString capability = CapabilityMismatch(e, TwoPassCapability(h, set, tol));
        QVERIFY2(capability.isEmpty(), qPrintable(where + QStringLiteral(": ") + capability));
    }
    // Ensures the skip condition still leaves enough readings checked.
    QVERIFY(checked > 10000);
}

void TstEvaluation::readingThatIsNotFiniteLeavesNoTrace()
{
    GfHistory h;
    EvaluateReading(h, 100, 100, 5);
    Evaluation e = EvaluateReading(h, std::numeric_limits<double>::quiet_NaN(), 100, 5);
    QVERIFY(std::isnan(e.mean)); // as a plain computation over the window gives
    e = EvaluateReading(h, std::numeric_limits<double>::infinity(), 100, 5);
    QRandomGenerator rng(7);
    // A full window of finite readings pushes both the NaN and the infinity out. The figures must
    // then match a two-pass over the window, so neither may linger in kept sums.
    for (int i = 0; i < kWindowSize; ++i)
        e = EvaluateReading(h, 95 + rng.bounded(10.0), 100, 5);
    const Reference ref = TwoPass(h, e.lower, e.upper);
    QVERIFY(std::isfinite(e.mean));
    QVERIFY(Near(e.mean, ref.mean));
    QVERIFY(Near(e.standardDeviation, ref.sd));
}

void TstEvaluation::capability_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<bool>("present");

    QTest::newRow("one reading") << Steps{{1, 100, 100, 5}} << false;
    QTest::newRow("two readings") << Steps{{1, 99, 100, 3}, {1, 101, 100, 3}} << true;
    QTest::newRow("SD 0: a full window of equal readings") << Steps{{1000, 100.1, 100, 5}} << false;
    // 700 + 300 + 1000 readings leave only the 1000 equal ones in the window.
    QTest::newRow("SD 0: equal readings after others left the window")
        << Steps{{700, 99.7, 100, 5}, {300, 6553.5, 100, 5}, {1000, 100.1, 100, 5}} << false;
    QTest::newRow("one reading apart from equal ones")
        << Steps{{999, 100.1, 100, 5}, {1, 100.2, 100, 5}} << true;
    QTest::newRow("zero tolerance") << Steps{{5, 99, 100, 0}, {5, 101, 100, 0}} << false;
    // Band 2±5 clamps to 0..7, width 7, while set -10 gives upper -5, below the lower limit 0.
    QTest::newRow("band clamped at 0.0") << Steps{{5, 1, 2, 5}, {5, 3, 2, 5}} << true;
    QTest::newRow("band below 0.0 has no width") << Steps{{5, 1, -10, 5}, {5, 3, -10, 5}} << false;
    QTest::newRow("all readings outside, above") << Steps{{10, 120, 100, 5}, {10, 121, 100, 5}} << true;
    QTest::newRow("all readings outside, below") << Steps{{10, 80, 100, 5}, {10, 82, 100, 5}} << true;
    QTest::newRow("mean on the upper limit") << Steps{{10, 104, 100, 5}, {10, 106, 100, 5}} << true;
    QTest::newRow("full window with band changes") << Steps{{600, 99.5, 100, 5},
                                                            {300, 100.5, 101, 2},
                                                            {400, 100.2, 100, 1},
                                                            {250, 6000.3, 6000, 0.5},
                                                            {1, 103, 100, 4}}
                                                   << true;
    // The last reading sets tolerance 0, and the whole full window is judged against that band.
    QTest::newRow("band change to no width in a full window")
        << Steps{{600, 99.5, 100, 5}, {500, 100.5, 100, 5}, {1, 100, 100, 0}} << false;
    QTest::newRow("clear forgets the window")
        << Steps{{10, 99, 100, 5}, {10, 101, 100, 5}, kClear, {1, 100, 100, 5}} << false;
}

void TstEvaluation::capability()
{
    QFETCH(Steps, steps);
    QFETCH(bool, present);
    GfHistory h;
    Evaluation e;
    // The reference is taken against the last step's band, the band the final evaluation used.
    Step last = steps.back();
    for (const Step& s : steps) {
        if (s.repeat == 0)
            h.Clear();
        for (int i = 0; i < s.repeat; ++i)
            e = EvaluateReading(h, s.gf, s.set, s.tol);
    }
    QCOMPARE(e.cp().has_value(), present);
    QCOMPARE(e.cpk().has_value(), present);
    const QString mismatch = CapabilityMismatch(e, TwoPassCapability(h, last.set, last.tol));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// Figures worked out by hand, so the reference above is checked too.
void TstEvaluation::capabilityOfAKnownWindow()
{
    GfHistory h;
    EvaluateReading(h, 99, 100, 3);
    Evaluation e = EvaluateReading(h, 101, 100, 3); // mean 100, SD sqrt(2), band 97..103
    QVERIFY(e.cp() && e.cpk());
    // Cp is the width 6 over 6 SD, and Cpk is the distance 3 to the nearest limit over 3 SD; both
    // equal 1/sqrt(2).
    QVERIFY2(Near(*e.cp(), 6.0 / (6.0 * std::sqrt(2.0))), qPrintable(QString::number(*e.cp(), 'g', 17)));
    QVERIFY2(Near(*e.cpk(), 3.0 / (3.0 * std::sqrt(2.0))), qPrintable(QString::number(*e.cpk(), 'g', 17)));

    e = EvaluateReading(h, 102, 2, 5); // mean 100.666..., band clamped to 0..7: far above it
    // With the mean above the upper limit 7, the numerator 7 - mean is negative, and so is Cpk.
    QVERIFY(e.cpk() && *e.cpk() < 0.0);
    const double mean = 302.0 / 3.0;
    const double sd = std::sqrt(
        ((99 - mean) * (99 - mean) + (101 - mean) * (101 - mean) + (102 - mean) * (102 - mean)) / 2.0);
    QVERIFY(Near(*e.cp(), 7.0 / (6.0 * sd)));
    QVERIFY(Near(*e.cpk(), (7.0 - mean) / (3.0 * sd)));
}

QTEST_GUILESS_MAIN(TstEvaluation)
#include "tst_evaluation.moc"
