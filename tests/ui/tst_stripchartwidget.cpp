// The strip chart: what it paints, and that repaints are coalesced.
#include "ui/StripChart.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <vector>

using ui::StripChart;

namespace {

class CountingChart : public StripChart {
public:
    int paints = 0;
    double paintedYMax = 0.0; // the Y range the last paint showed

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        paintedYMax = yMax();
        StripChart::paintEvent(e);
    }
};

// Row of value v in the plot area for the chart's Y range.
int Row(const StripChart& c, double v)
{
    const QRect a = c.plotArea();
    return a.top() + qRound((c.yMax() - v) * (a.height() - 1) / (c.yMax() - c.yMin()));
}

// The colour is at (x, y) or one pixel above or below (rounding of the painter).
bool ColourAt(const QImage& img, int x, int y, QColor colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        if (img.pixelColor(x, y + dy).rgb() == colour.rgb())
            return true;
    return false;
}

} // namespace

class TestStripChartWidget : public QObject {
    Q_OBJECT
private slots:
    void paintsTracesInManualRange();
    void repaintsAreCoalesced();
};

void TestStripChartWidget::paintsTracesInManualRange()
{
    StripChart chart;
    chart.resize(400, 200);
    chart.setPointsPerScreen(1001);
    chart.setYRange(0.0, 10.0);
    chart.setPlotAreaColor(QColor(0xE0E0E0));
    // GF: the older half at 2, the newer at 8; limits at 9 and 1.
    std::vector<double> gf(1000, 2.0), upper(1000, 9.0), lower(1000, 1.0);
    std::fill(gf.begin() + 500, gf.end(), 8.0);
    chart.setTraces(gf, upper, lower);

    QImage img = chart.grab().toImage();
    const QRect a = chart.plotArea();
    const QColor gfColour = chart.traceColor(0);
    const QColor limitColour = chart.traceColor(1);
    const int quarter = a.left() + a.width() / 4;
    QCOMPARE(img.pixelColor(quarter, Row(chart, 5.0)), QColor(0xE0E0E0));
    QVERIFY(ColourAt(img, quarter, Row(chart, 2.0), gfColour));
    QVERIFY(!ColourAt(img, quarter, Row(chart, 8.0), gfColour));
    QVERIFY(ColourAt(img, a.right() - 2, Row(chart, 8.0), gfColour));
    QVERIFY(ColourAt(img, quarter, Row(chart, 9.0), limitColour));
    QVERIFY(ColourAt(img, quarter, Row(chart, 1.0), limitColour));
    // The window is shown whole: the oldest point at the left edge, the newest at the right.
    QVERIFY(ColourAt(img, a.left() + 2, Row(chart, 2.0), gfColour));
    QVERIFY(ColourAt(img, a.right(), Row(chart, 8.0), gfColour));

    // Out of tolerance, and another manual range: 8 moves down to the lower part of 0..20.
    chart.setPlotAreaColor(QColor(0xFF0000));
    chart.setYRange(0.0, 20.0);
    img = chart.grab().toImage();
    QCOMPARE(img.pixelColor(quarter, Row(chart, 5.0)), QColor(0xFF0000));
    QVERIFY(ColourAt(img, a.right() - 2, Row(chart, 8.0), gfColour));
    QVERIFY(!ColourAt(img, a.right() - 2, Row(chart, 16.0), gfColour));
}

// Many changes, each followed by event processing, give a few paints, and the last one shows the
// final state.
void TestStripChartWidget::repaintsAreCoalesced()
{
    CountingChart chart;
    chart.resize(400, 200);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QTRY_VERIFY(chart.paints > 0);
    QTest::qWait(3 * StripChart::kMinRepaintIntervalMs);
    chart.paints = 0;

    const int changes = 300;
    std::vector<double> gf(1000), upper(1000, 12.0), lower(1000, 8.0);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < changes; ++i) {
        gf[i] = 10.0 + i % 3;
        chart.setTraces(gf, upper, lower);
        chart.setYRange(0.0, 20.0 + i);
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(chart.paintedYMax, 20.0 + changes - 1);
    const qint64 elapsed = clock.elapsed();
    const qint64 allowed = elapsed / StripChart::kMinRepaintIntervalMs + 2;
    QVERIFY2(chart.paints >= 1 && chart.paints <= allowed,
             qPrintable(QStringLiteral("%1 paints in %2 ms").arg(chart.paints).arg(elapsed)));
}

QTEST_MAIN(TestStripChartWidget)
#include "tst_stripchartwidget.moc"
