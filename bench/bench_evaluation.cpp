// Evaluation throughput and strip chart repaint time.
//
//   evaluate_readings_per_s  one sensor, full 1000-reading window, band changing every 100 readings
//   chart_repaint_ms         one full repaint of a 1000-reading chart, offscreen, at the size the
//                            chart has on the sensor page
// Each figure is the median of several runs.
#include "ui/Forms.h"
#include "ui/SensorPage.h"
#include "ui/StripChart.h"
#include "core/Evaluation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double EvaluateReadingsPerSecond()
{
    // GF values as the frames give them (a 16-bit word / 10), around the set value; 64 bands.
    QRandomGenerator rng(42);
    std::vector<double> gf(1 << 16);
    for (double& v : gf)
        v = (950 + rng.bounded(101)) / 10.0;
    std::vector<std::pair<double, double>> bands(64);
    for (auto& band : bands)
        band = {100.0 + rng.bounded(4.0) - 2.0, 1.0 + rng.bounded(6.0)};

    recording::GfHistory h;
    for (int i = 0; i < recording::kWindowSize; ++i) // full window from the start
        recording::EvaluateReading(h, gf[i], 100.0, 5.0);

    const int readings = 4'000'000;
    std::vector<double> rates;
    double sink = 0.0;
    size_t k = 0;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < readings; ++i, ++k) {
            const auto& band = bands[(k / 100) & 63];
            const recording::Evaluation e =
                recording::EvaluateReading(h, gf[k & 0xFFFF], band.first, band.second);
            sink += e.standardDeviation + e.outOfTolPercent + e.yMax;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        rates.push_back(readings / seconds);
    }
    if (sink == 0.125) // keeps the work observable
        std::printf("#\n");
    return Median(rates);
}

// The chart's size on the sensor page of sensors 1 to 4 (the page as the main window holds it).
QSize ChartSizeOnSensorPage()
{
    const QString uir = QStringLiteral(STATION_BIN_DIR "/TenvikV47.uir");
    if (!ui::RegisterResourceFile(uir))
        return {};
    ui::SensorPage* page = ui::SensorPage::load(nullptr, 0);
    if (!page)
        return {};
    QWidget* widget = page->widget();
    widget->resize(1280, 640);
    widget->show();
    QCoreApplication::processEvents();
    const QSize size = page->block(0).chart->size();
    delete widget;
    return size;
}

double ChartRepaintMs(QSize size)
{
    ui::StripChart chart;
    chart.resize(size);
    QRandomGenerator rng(7);
    std::vector<double> gf(1000), upper(1000), lower(1000);
    for (int i = 0; i < 1000; ++i) {
        gf[i] = (950 + rng.bounded(101)) / 10.0;
        upper[i] = i < 500 ? 105.0 : 104.0;
        lower[i] = i < 500 ? 95.0 : 96.0;
    }
    chart.setTraces(gf, upper, lower);
    chart.setYRange(93.0, 107.0);
    chart.setPointsPerScreen(1001);
    chart.setPlotAreaColor(QColor(0xE0E0E0));

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    chart.render(&image); // warm-up (fonts, caches)
    std::vector<double> times;
    for (int i = 0; i < 301; ++i) {
        QElapsedTimer clock;
        clock.start();
        chart.render(&image);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return Median(times);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const double rate = EvaluateReadingsPerSecond();
    std::printf("evaluate_readings_per_s %.0f\n", rate);

    QSize size = ChartSizeOnSensorPage();
    const bool fromPage = size.isValid() && !size.isEmpty();
    if (!fromPage)
        size = QSize(600, 250);
    const double ms = ChartRepaintMs(size);
    std::printf("chart_repaint_ms %.3f\n", ms);
    std::printf("# chart size %dx%d (%s)\n", size.width(), size.height(),
                fromPage ? "chartSens1 on the sensor page" : "sensor page not found, fallback size");
    std::fflush(stdout);
    return 0;
}
