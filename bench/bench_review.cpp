// Reviewing a recorded data file: loading it and repainting its chart.
//
//   review_load_lines_per_s          data lines read per second from a file of 1,000,000 lines with
//                                    all nine columns (the widest line), file read included
//   review_load_gf_only_lines_per_s  the same for a file with the GF column only
//   review_repaint_ms                one full repaint of the review chart showing 1,000,000 readings,
//                                    offscreen, at the chart's size in the review window
//   review_repaint_zoomed_ms         the same zoomed in to 2,000 readings
//   review_open_ms                   the review window opening the nine-column file (read, chart
//                                    pyramid, statistics)
// Each figure is the median of several runs.
#include "core/DataFile.h"
#include "core/DataFileReader.h"
#include "ui/ReviewChart.h"
#include "ui/ReviewWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 1'000'000;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A recording of kLines readings, one a second, GF around 100 as a sensor gives it.
bool WriteFile(const QString& path, const recording::ChannelFlags& channels)
{
    QRandomGenerator rng(1);
    QByteArray bytes = recording::HeaderText(QStringLiteral("SENSOR 1"), {}, {}, channels);
    bytes.reserve(qsizetype(kLines) * 100);
    const QDateTime start(QDate(2026, 12, 5), QTime(6, 0, 0));
    char line[recording::kLineCapacity];
    for (int i = 0; i < kLines; ++i) {
        comm::SensorReading r;
        r.dataChRef = uint16_t(i);
        r.dataChDir = uint16_t(rng.bounded(65536));
        r.dataChDif = uint16_t(rng.bounded(65536));
        r.dataNorm = uint16_t(rng.bounded(65536));
        r.dataInt = uint16_t(rng.bounded(65536));
        r.dataGf = uint16_t(950 + rng.bounded(101));
        r.dataGfDouble = r.dataGf / 10.0;
        r.dataPP = uint16_t(rng.bounded(65536));
        r.dataPPDouble = r.dataPP / 10.0;
        r.dataVec = uint16_t(rng.bounded(65536));
        r.dataTemp = uint16_t(290 + rng.bounded(30));
        const int n = recording::FormatDataLine(line, start.addSecs(i), r, channels);
        if (n < 0)
            return false;
        bytes.append(line, n);
    }
    return recording::WriteFileBytes(QFile::encodeName(path), bytes.constData(), bytes.size(), true) ==
           recording::FileWrite::Ok;
}

double LoadLinesPerSecond(const QString& path)
{
    recording::LoadDataFile(path); // warm the page cache
    std::vector<double> rates;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        const recording::DataFileReadResult r = recording::LoadDataFile(path);
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (!r.file || r.file->readingCount() != size_t(kLines)) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(r.error));
            return 0.0;
        }
        rates.push_back(kLines / seconds);
    }
    return Median(rates);
}

double RepaintMs(ui::ReviewChart& chart)
{
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&image);
        chart.render(p, chart.size()); // warm-up (fonts, caches)
    }
    std::vector<double> times;
    for (int i = 0; i < 51; ++i) {
        QElapsedTimer clock;
        clock.start();
        QPainter p(&image);
        chart.render(p, chart.size());
        p.end();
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
    QTemporaryDir dir;
    recording::ChannelFlags nine{};
    nine.fill(1);
    recording::ChannelFlags gfOnly{};
    gfOnly[recording::kColumnGf] = 1;
    const QString ninePath = dir.filePath(QStringLiteral("nine.dat"));
    const QString gfPath = dir.filePath(QStringLiteral("gf.dat"));
    if (!WriteFile(ninePath, nine) || !WriteFile(gfPath, gfOnly)) {
        std::fprintf(stderr, "cannot write the test files in %s\n", qPrintable(dir.path()));
        return 1;
    }

    std::printf("review_load_lines_per_s %.0f\n", LoadLinesPerSecond(ninePath));
    std::printf("review_load_gf_only_lines_per_s %.0f\n", LoadLinesPerSecond(gfPath));
    std::fflush(stdout);

    // The chart as the review window lays it out at its opening size.
    ui::ReviewWindow window([](const QString&) { return std::optional<recording::Band>({100.0, 5.0}); });
    std::vector<double> openTimes;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        if (!window.open(ninePath)) {
            std::fprintf(stderr, "%s\n", qPrintable(window.lastError()));
            return 1;
        }
        openTimes.push_back(clock.nsecsElapsed() / 1e6);
    }
    window.show();
    QCoreApplication::processEvents();
    ui::ReviewChart* chart = window.chart();
    std::printf("review_repaint_ms %.3f\n", RepaintMs(*chart));
    chart->setView(500'000.0, 502'000.0);
    std::printf("review_repaint_zoomed_ms %.3f\n", RepaintMs(*chart));
    std::printf("review_open_ms %.1f\n", Median(openTimes));
    std::printf("# chart %dx%d showing %zu readings; files of %d lines\n", chart->width(), chart->height(),
                chart->valueCount(), kLines);
    std::fflush(stdout);
    return 0;
}
