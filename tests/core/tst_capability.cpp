// Statistics of a run of readings against a band, and how Cp and Cpk are shown.
#include "core/Capability.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <vector>

using namespace recording;

namespace {

// Relative tolerance scaled by the larger of 1 and |expected|, so near zero it acts as an absolute
// bound: expected 0 with rel 1e-12 accepts up to 1e-12, while expected 6000 accepts a difference
// up to 6e-9.
bool Near(double actual, double expected, double rel = 1e-12)
{
    return std::fabs(actual - expected) <= rel * std::max(1.0, std::fabs(expected));
}

// Seventeen significant digits show every bit of a double in a failure message.
QString Show(const std::optional<double>& v)
{
    return v ? QString::number(*v, 'g', 17) : QStringLiteral("absent");
}

} // namespace

// Lets QTest::addColumn and QFETCH carry these types as table columns.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<uint32_t>)
Q_DECLARE_METATYPE(CapabilityRating)

class TstCapability : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void statistics_data();
    void statistics();
    void longRunMatchesExtendedPrecision();
    void display_data();
    void display();
};

// Runs once before the tests; the German locale uses ',' as its decimal separator.
void TstCapability::initTestCase()
{
    // The displays must show '.' whatever the operator's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// The band is set±tol; Cp is its width over 6·SD, and Cpk is the distance from the mean to the
// nearer limit over 3·SD. Off centre, 101, 102, 103 around 100±3 give SD 1, Cp 6/6 and Cpk
// (103−102)/3 = 1/3. An empty optional means that result must be absent.
void TstCapability::statistics_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<std::optional<double>>("set");
    QTest::addColumn<double>("tol");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("sd");
    QTest::addColumn<std::optional<double>>("pct");
    QTest::addColumn<std::optional<double>>("cp");
    QTest::addColumn<std::optional<double>>("cpk");
    using O = std::optional<double>;
    const O none;
    const double r2 = std::sqrt(2.0);

    // One reading gives SD 0 instead of a division by n−1 = 0, and no index.
    QTest::newRow("one reading") << QList<double>{100} << O(100) << 5.0 << 100.0 << 0.0 << O(0) << none
                                 << none;
    QTest::newRow("spread inside the band")
        << QList<double>{99, 100, 101} << O(100) << 3.0 << 100.0 << 1.0 << O(0) << O(1.0) << O(1.0);
    QTest::newRow("off centre") << QList<double>{101, 102, 103} << O(100) << 3.0 << 102.0 << 1.0 << O(0)
                                << O(1.0) << O(1.0 / 3.0);
    QTest::newRow("equal readings: SD 0")
        << QList<double>(7, 100.1) << O(100) << 5.0 << 100.1 << 0.0 << O(0) << none << none;
    // 2±5 would reach −3, but the lower limit is held at 0, so the band is 0 to 7: Cp 7/(6√2) and
    // Cpk (2−0)/(3√2).
    QTest::newRow("band clamped at 0.0")
        << QList<double>{1, 3} << O(2) << 5.0 << 2.0 << r2 << O(0) << O(7.0 / (6 * r2)) << O(2.0 / (3 * r2));
    QTest::newRow("all readings outside") << QList<double>{120, 121} << O(100) << 5.0 << 120.5 << 1 / r2
                                          << O(100) << O(10.0 / (6 / r2)) << O(-15.5 / (3 / r2));
    // Readings exactly on 95 and 105 count as inside; only 105.0001 is out, one of three, giving
    // 100/3 percent.
    QTest::newRow("limits are inside")
        << QList<double>{95, 105, 105.0001} << O(100) << 5.0 << (95 + 105 + 105.0001) / 3 << 5.773531559626224
        << O(100.0 / 3) << O(10 / (6 * 5.773531559626224))
        << O((105 - (95 + 105 + 105.0001) / 3) / (3 * 5.773531559626224));
    // A band of width 0 puts both readings outside, yet leaves Cp and Cpk absent.
    QTest::newRow("zero tolerance") << QList<double>{99, 101} << O(100) << 0.0 << 100.0 << r2 << O(100)
                                    << none << none;
    QTest::newRow("no band") << QList<double>{99, 101} << none << 0.0 << 100.0 << r2 << none << none << none;
}

// The mean is held to 1e-12 but SD, Cp and Cpk only to 1e-9; minimum and maximum must match
// exactly.
void TstCapability::statistics()
{
    QFETCH(QList<double>, values);
    QFETCH(std::optional<double>, set);
    QFETCH(double, tol);
    QFETCH(double, mean);
    QFETCH(double, sd);
    QFETCH(std::optional<double>, pct);
    QFETCH(std::optional<double>, cp);
    QFETCH(std::optional<double>, cpk);
    const std::vector<double> v(values.begin(), values.end());
    const RunStatistics s = StatisticsOf(v, set ? std::optional<Band>(Band{*set, tol}) : std::nullopt);

    QCOMPARE(s.count, v.size());
    QVERIFY2(Near(s.mean, mean), qPrintable(Show(s.mean)));
    QVERIFY2(Near(s.standardDeviation, sd, 1e-9), qPrintable(Show(s.standardDeviation)));
    QCOMPARE(s.minimum, *std::min_element(v.begin(), v.end()));
    QCOMPARE(s.maximum, *std::max_element(v.begin(), v.end()));
    QCOMPARE(s.outOfTolPercent.has_value(), pct.has_value());
    if (pct)
        QVERIFY2(Near(*s.outOfTolPercent, *pct), qPrintable(Show(s.outOfTolPercent)));
    QCOMPARE(s.capability.cp.has_value(), cp.has_value());
    QCOMPARE(s.capability.cpk.has_value(), cpk.has_value());
    // Rows give Cp and Cpk together, so the presence of Cp gates both checks.
    if (cp) {
        QVERIFY2(Near(*s.capability.cp, *cp, 1e-9), qPrintable(Show(s.capability.cp)));
        QVERIFY2(Near(*s.capability.cpk, *cpk, 1e-9), qPrintable(Show(s.capability.cpk)));
    }
}

// A million readings far from zero with a small spread (GF words of one sensor): the figures equal
// an extended-precision two-pass computation, which a one-pass variance would not.
void TstCapability::longRunMatchesExtendedPrecision()
{
    // The fixed seed makes the run repeat. bounded(21) yields 0 to 20, giving readings 5999.0 to
    // 6001.0 in 0.1 steps, all inside 6000±2. That means 0 percent out and Cp 4/(6·SD).
    QRandomGenerator rng(99);
    std::vector<double> v(1'000'000);
    for (double& x : v)
        x = (59990 + rng.bounded(21)) / 10.0;
    long double sum = 0;
    for (const double x : v)
        sum += x;
    const long double mean = sum / v.size();
    long double m2 = 0;
    for (const double x : v)
        m2 += (x - mean) * (x - mean);
    const double sd = double(std::sqrt(m2 / (v.size() - 1)));

    const RunStatistics s = StatisticsOf(v, Band{6000.0, 2.0});
    QVERIFY2(Near(s.mean, double(mean), 1e-14), qPrintable(Show(s.mean)));
    QVERIFY2(Near(s.standardDeviation, sd, 1e-9), qPrintable(Show(s.standardDeviation) + " vs " + Show(sd)));
    QVERIFY(s.capability.cp);
    QVERIFY(Near(*s.capability.cp, 4.0 / (6 * sd), 1e-9));
    QCOMPARE(*s.outOfTolPercent, 0.0);
    QCOMPARE(s.minimum, 5999.0);
    QCOMPARE(s.maximum, 6001.0);
}

// The rating follows the two-decimal text. 1.3251 shows 1.33 and is Capable, 1.3249 shows 1.32 and
// is Marginal. 0.996 shows 1.00 and stays Marginal, 0.994 shows 0.99 and is NotCapable.
void TstCapability::display_data()
{
    QTest::addColumn<std::optional<double>>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<CapabilityRating>("rating");
    QTest::addColumn<std::optional<uint32_t>>("colour");
    using O = std::optional<double>;
    using C = std::optional<uint32_t>;

    QTest::newRow("absent") << O() << QString() << CapabilityRating::Absent << C();
    QTest::newRow("1.33 is capable") << O(1.33) << "1.33" << CapabilityRating::Capable << C(0x00FF00);
    QTest::newRow("shown as 1.33 is capable")
        << O(1.3251) << "1.33" << CapabilityRating::Capable << C(0x00FF00);
    QTest::newRow("just below 1.33") << O(1.3249) << "1.32" << CapabilityRating::Marginal << C(0xFFFF00);
    QTest::newRow("1.00 is marginal") << O(1.0) << "1.00" << CapabilityRating::Marginal << C(0xFFFF00);
    QTest::newRow("shown as 1.00 is marginal")
        << O(0.996) << "1.00" << CapabilityRating::Marginal << C(0xFFFF00);
    QTest::newRow("below 1.00") << O(0.994) << "0.99" << CapabilityRating::NotCapable << C(0xFF0000);
    QTest::newRow("negative") << O(-0.5) << "-0.50" << CapabilityRating::NotCapable << C(0xFF0000);
    QTest::newRow("large") << O(12345.678) << "12345.68" << CapabilityRating::Capable << C(0x00FF00);
}

// The colour is derived from the rating, not from the index, so it follows the same rounding.
void TstCapability::display()
{
    QFETCH(std::optional<double>, index);
    QTEST(FormatCapability(index), "text");
    QTEST(RateCapability(index), "rating");
    QTEST(CapabilityColour(RateCapability(index)), "colour");
}

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstCapability)
#include "tst_capability.moc"
