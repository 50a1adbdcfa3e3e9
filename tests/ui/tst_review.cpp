// The review window and its chart, offscreen, over data files written by the station's writer.
#include "core/DataFile.h"
#include "ui/ReviewChart.h"
#include "ui/ReviewWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

using namespace recording;
using ui::ReviewChart;
using ui::ReviewWindow;

namespace {

// The chart's trace colour; TraceRows and the export check look for exactly this value.
const QColor kTrace(0x00, 0x00, 0xFF);

// GF of the test file: mean 100, SD sqrt(204 / 7); the first six have mean 100 and SD sqrt(0.8).
const double kGf[] = {99.0, 101.0, 99.0, 101.0, 100.0, 100.0, 110.0, 90.0};
constexpr int kReadings = 8;

// Reading i is i seconds after 23:59:58 on 5 December 2026, so the file crosses midnight: reading
// 7 is at 00:00:05 the next day, the end of the range text.
QDateTime TimeNo(int i)
{
    return QDateTime(QDate(2026, 12, 5), QTime(23, 59, 58)).addSecs(i);
}

// A recording of all nine channels with two product parameters, written as the station writes it.
void WriteNineChannelFile(const QString& path, const QString& sensorName)
{
    std::array<config::ProductParameter, 10> params;
    params[0] = {1, QStringLiteral("A12")};
    params[5] = {1, QStringLiteral("Batch")};
    // values is indexed from 1 while params is from 0: the expected header text shows values[6] as
    // the value of Parameter 6, held in params[5].
    std::array<QString, 11> values;
    values[1] = QStringLiteral("A12");
    values[6] = QStringLiteral("7");
    // All nine channel flags set, so the file has every column and the column chooser lists 9
    // entries.
    ChannelFlags all{};
    all.fill(1);
    const QByteArray encoded = QFile::encodeName(path);
    const QByteArray header = HeaderText(sensorName, params, values, all);
    QCOMPARE(WriteFileBytes(encoded, header.constData(), header.size(), true), FileWrite::Ok);
    for (int i = 0; i < kReadings; ++i) {
        comm::SensorReading r;
        // GF is stored in tenths: 99.0 becomes 990; lround keeps a product such as 98.9999 from
        // truncating to 989, and the double is rebuilt from the stored integer so both agree.
        r.dataGf = uint16_t(std::lround(kGf[i] * 10));
        r.dataGfDouble = r.dataGf / 10.0;
        // TEMP runs 300 to 307 and CH_REF 0 to 7, so readings 3 to 6 give TEMP 302 to 305 and a
        // CH_REF maximum of 5 in windowOtherColumns.
        r.dataTemp = uint16_t(300 + i);
        r.dataChRef = uint16_t(i);
        const QByteArray line = DataLine(TimeNo(i), r, all);
        QCOMPARE(WriteFileBytes(encoded, line.constData(), line.size(), false), FileWrite::Ok);
    }
}

// Searches all descendants and returns the first of type T with the given accessible name, or
// nullptr.
template <class T> T* Named(const QWidget* window, const QString& accessibleName)
{
    for (T* w : window->findChildren<T*>())
        if (w->accessibleName() == accessibleName)
            return w;
    return nullptr;
}

QString Text(const QWidget* window, const char* accessibleName)
{
    const QLineEdit* field = Named<QLineEdit>(window, QString::fromLatin1(accessibleName));
    // A missing field yields a text naming it, so the failing comparison says which field was not
    // found.
    return field ? field->text() : QStringLiteral("<no field %1>").arg(QLatin1String(accessibleName));
}

QColor Background(const QWidget* window, const char* accessibleName)
{
    return Named<QLineEdit>(window, QString::fromLatin1(accessibleName))->palette().color(QPalette::Base);
}

// Types into a band field and presses Enter, as the operator does.
void Type(QWidget* window, const char* accessibleName, const QString& text)
{
    QLineEdit* field = Named<QLineEdit>(window, QString::fromLatin1(accessibleName));
    QVERIFY(field);
    field->setFocus();
    // Select all and Backspace empty the field, so the typed text replaces the old value, and
    // typing nothing leaves it empty.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    // Return commits the text; the tests read the band right after.
    QTest::keyClick(field, Qt::Key_Return);
}

// Renders the chart into an image of its size without showing it, so chart tests can inspect
// pixels offscreen.
QImage Render(const ReviewChart& chart)
{
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    chart.render(p, chart.size());
    return image;
}

// The rows of `column` (a range around it) where the trace colour is painted.
QList<int> TraceRows(const QImage& image, int column, int halfWidth = 1)
{
    // Each row is added once, on the first matching column from column − halfWidth to column +
    // halfWidth, clipped to the image; rows come top first. Column 10 with halfWidth 2 tests
    // columns 8 to 12.
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(0, column - halfWidth); x <= std::min(image.width() - 1, column + halfWidth);
             ++x)
            if (image.pixelColor(x, y) == kTrace) {
                rows << y;
                break;
            }
    return rows;
}

void Wheel(QWidget* w, QPoint at, int delta)
{
    // Only the angle delta is set; 120 is one wheel notch. sendEvent delivers the event at once,
    // so the view has changed when Wheel returns.
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TstReview : public QObject {
    Q_OBJECT
private slots:
    void chartKeepsAnOutlierVisibleAtAnyZoom();
    void chartGestures();
    void windowShowsTheStatisticsOfAFile();
    void windowStatisticsOfASelectedRange();
    void windowBandTypedByTheOperator();
    void windowOtherColumns();
    void windowExportsPngAndPdf();
    void windowRefusesFilesItCannotReview();
    void everyControlHasAnAccessibleName();
};

// A million readings with one spike: per-pixel min/max shows it where picking every n-th reading
// would miss it.
void TstReview::chartKeepsAnOutlierVisibleAtAnyZoom()
{
    std::vector<double> values(1'000'000, 100.0);
    const size_t spike = 654'321;
    values[spike] = 200.0;
    ReviewChart chart;
    chart.resize(800, 300);
    chart.setValues(values);
    // minMax takes a start index and a count: the whole range gives 100 to 200.
    QCOMPARE(chart.minMax(0, values.size()), std::make_pair(100.0, 200.0));
    // 654,322 plus 345,678 is 1,000,000, so this is every reading after the spike, all 100.
    QCOMPARE(chart.minMax(spike + 1, 345'678), std::make_pair(100.0, 100.0));
    QCOMPARE(chart.minMax(spike, 1), std::make_pair(200.0, 200.0));

    // Each pass zooms further in around the spike's column in the current view; the spike must
    // stay drawn at full height however many readings share a pixel.
    for (const double factor : {1.0, 0.01, 0.0001}) {
        // The spike's column in the current view: left + (index − start) × width / span, the
        // inverse of indexAt in chartGestures.
        chart.zoomAt(chart.plotArea().left() + (spike - chart.viewStart()) * chart.plotArea().width() /
                                                   (chart.viewEnd() - chart.viewStart()),
                     factor);
        const QRect area = chart.plotArea();
        const double span = chart.viewEnd() - chart.viewStart();
        const int x = area.left() + int((spike - chart.viewStart()) * area.width() / span);
        const QImage image = Render(chart);
        // A search two pixels either side allows for rounding of the column.
        const QList<int> rows = TraceRows(image, x, 2);
        const QString where = QStringLiteral("zoom %1, column %2").arg(factor).arg(x);
        QVERIFY2(!rows.isEmpty(), qPrintable(where));
        // 200 is the maximum, so the spike's trace reaches the top tenth of the plot.
        QVERIFY2(rows.first() <= area.top() + area.height() / 10, qPrintable(where)); // the spike's top
        // Away from the spike the trace stays at 100, near the bottom.
        const QList<int> quiet =
            TraceRows(image, area.left() + (x - area.left() > area.width() / 2 ? 10 : area.width() - 10), 0);
        QVERIFY2(!quiet.isEmpty() && quiet.first() > area.top() + area.height() * 8 / 10, qPrintable(where));
    }
}

void TstReview::chartGestures()
{
    std::vector<double> values(1000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = double(i % 17);
    ReviewChart chart;
    chart.resize(700, 300);
    chart.setValues(values);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QSignalSpy selected(&chart, &ReviewChart::selectionChanged);
    const QRect area = chart.plotArea();
    // The fractional reading index under column x in the current view; with the view 0 to 1000, a
    // column a quarter across gives about 250.
    const auto indexAt = [&](int x) {
        return chart.viewStart() + (x - area.left()) * (chart.viewEnd() - chart.viewStart()) / area.width();
    };

    // Wheel towards the viewer zooms in around the pointer: the reading under it stays under it.
    const int x0 = area.left() + area.width() / 4;
    const double under = indexAt(x0);
    // One notch shrinks the span from 1000 to 800 and keeps the reading under the pointer: with
    // 250 a quarter across, the view becomes about 50 to 850.
    Wheel(&chart, QPoint(x0, area.center().y()), 120);
    QVERIFY(std::fabs((chart.viewEnd() - chart.viewStart()) - 800.0) < 1e-9);
    QVERIFY2(std::fabs(indexAt(x0) - under) < 1e-9, qPrintable(QString::number(indexAt(x0))));
    // Two notches out would make the view wider than the file; it is held to 0 to 1000.
    Wheel(&chart, QPoint(x0, area.center().y()), -240);
    QCOMPARE(chart.viewEnd() - chart.viewStart(), 1000.0); // never wider than the file
    QCOMPARE(chart.viewStart(), 0.0);

    // Drag pans: zoomed in, dragging right shows earlier readings.
    chart.setView(400.0, 500.0);
    const double start = chart.viewStart();
    QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(300, 150));
    QTest::mouseMove(&chart, QPoint(370, 150));
    QTest::mouseRelease(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(370, 150));
    // Dragging 70 pixels right over a span of 100 readings moves the start back by 70 × 100 /
    // width readings; with a width of 500 that is 14.
    QVERIFY2(std::fabs(chart.viewStart() - (start - 70.0 * 100.0 / area.width())) < 1e-9,
             qPrintable(QString::number(chart.viewStart())));
    QCOMPARE(selected.count(), 0);

    // Shift-drag selects the readings between the two points.
    chart.showAll();
    const int x1 = area.left() + 100;
    const int x2 = area.left() + 420;
    QTest::mousePress(&chart, Qt::LeftButton, Qt::ShiftModifier, QPoint(x1, 100));
    QTest::mouseMove(&chart, QPoint(x2, 120));
    QTest::mouseRelease(&chart, Qt::LeftButton, Qt::ShiftModifier, QPoint(x2, 120));
    QCOMPARE(selected.count(), 1);
    // The selection covers the readings between the two points: the first index rounded up, the
    // last rounded down; the signal carries the first index and the count, last − first + 1.
    const size_t first = size_t(std::ceil(indexAt(x1)));
    const size_t last = size_t(std::floor(indexAt(x2)));
    QCOMPARE(selected.at(0).at(0).value<size_t>(), first);
    QCOMPARE(selected.at(0).at(1).value<size_t>(), last - first + 1);
    QVERIFY(chart.selection());
    QCOMPARE(chart.selection()->first, first);

    // A Shift click clears it; a double click shows all readings again.
    QTest::mouseClick(&chart, Qt::LeftButton, Qt::ShiftModifier, QPoint(x1, 100));
    QCOMPARE(selected.count(), 2);
    // Clearing is reported as a selection of count 0.
    QCOMPARE(selected.at(1).at(1).value<size_t>(), size_t(0));
    QVERIFY(!chart.selection());
    chart.setView(10.0, 20.0);
    QTest::mouseDClick(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(300, 150));
    QCOMPARE(chart.viewStart(), 0.0);
    QCOMPARE(chart.viewEnd(), 1000.0);
}

void TstReview::windowShowsTheStatisticsOfAFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Line 3 gauge.dat"));
    WriteNineChannelFile(path, QStringLiteral("Line 3 gauge"));
    QStringList asked;
    ReviewWindow window([&](const QString& name) -> std::optional<Band> {
        asked << name;
        return name == QLatin1String("Line 3 gauge") ? std::optional<Band>(Band{100.0, 5.0}) : std::nullopt;
    });
    QVERIFY2(window.open(path), qPrintable(window.lastError()));

    QCOMPARE(asked, QStringList{QStringLiteral("Line 3 gauge")});
    QCOMPARE(window.windowTitle(), QStringLiteral("Review data file"));
    QCOMPARE(Text(&window, "Review sensor"), QStringLiteral("Line 3 gauge"));
    QCOMPARE(Text(&window, "Review parameters"), QStringLiteral("Parameter 1: A12; Parameter 6: Batch = 7"));
    QCOMPARE(Text(&window, "Review notes"), QString());
    QCOMPARE(Named<QComboBox>(&window, "Review column")->currentText(), QStringLiteral("GF"));
    QCOMPARE(Named<QComboBox>(&window, "Review column")->count(), 9);
    QCOMPARE(Text(&window, "Review set value"), QStringLiteral("100"));
    QCOMPARE(Text(&window, "Review tolerance"), QStringLiteral("5"));

    QCOMPARE(Text(&window, "Review count"), QStringLiteral("8"));
    // The eight readings sum to 800, so the mean is 100; squared deviations 1+1+1+1+0+0+100+100 =
    // 204 over n − 1 = 7 give the standard deviation.
    QCOMPARE(Text(&window, "Review mean"), QStringLiteral("100.000"));
    QCOMPARE(Text(&window, "Review standard deviation"), QStringLiteral("5.398")); // sqrt(204 / 7)
    QCOMPARE(Text(&window, "Review minimum"), QStringLiteral("90"));
    QCOMPARE(Text(&window, "Review maximum"), QStringLiteral("110"));
    // Only 110 and 90 lie outside 95 to 105: 2 of 8 readings, 25.0 %.
    QCOMPARE(Text(&window, "Review out of tolerance"), QStringLiteral("25.0"));
    QCOMPARE(Text(&window, "Review Cp"), QStringLiteral("0.31")); // 10 / (6 * 5.398)
    // The mean sits mid-band, so Cpk = 5 / (3 × 5.398) equals Cp.
    QCOMPARE(Text(&window, "Review Cpk"), QStringLiteral("0.31"));
    QCOMPARE(Background(&window, "Review Cp"), QColor(0xFF0000));
    // Reading numbers are 1-based; the times are those of the first and last reading, dates as
    // month-day-year.
    QCOMPARE(Text(&window, "Review range"), QStringLiteral("All readings: 1 to 8 (12-05-2026 23:59:58 to "
                                                           "12-06-2026 00:00:05)"));
    QCOMPARE(window.chart()->valueCount(), size_t(kReadings));
}

void TstReview::windowStatisticsOfASelectedRange()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("g.dat"));
    WriteNineChannelFile(path, QStringLiteral("G"));
    ReviewWindow window([](const QString&) { return std::optional<Band>(Band{100.0, 5.0}); });
    QVERIFY(window.open(path));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The base colour of a field that is never judged, for comparison once the band loses its
    // width.
    const QColor normalBase = Background(&window, "Review count");

    // Shift-drag in the chart from the first reading to the sixth: 99 101 99 101 100 100.
    ReviewChart* chart = window.chart();
    const QRect area = chart->plotArea();
    // 5/8 of the width rounded up maps to an index of at least 5.0, so the drag ends on the sixth
    // reading, not the fifth. With a width of 640 it is 400 pixels in, exactly index 5.
    const int xSixth = area.left() + int(std::ceil(5.0 * area.width() / kReadings));
    QTest::mousePress(chart, Qt::LeftButton, Qt::ShiftModifier, QPoint(area.left(), area.center().y()));
    QTest::mouseMove(chart, QPoint(xSixth, area.center().y()));
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::ShiftModifier, QPoint(xSixth, area.center().y()));

    QCOMPARE(Text(&window, "Review count"), QStringLiteral("6"));
    QCOMPARE(Text(&window, "Review mean"), QStringLiteral("100.000"));
    // Squared deviations 1+1+1+1+0+0 = 4 over n − 1 = 5 give 0.8.
    QCOMPARE(Text(&window, "Review standard deviation"), QStringLiteral("0.894")); // sqrt(0.8)
    QCOMPARE(Text(&window, "Review minimum"), QStringLiteral("99"));
    QCOMPARE(Text(&window, "Review maximum"), QStringLiteral("101"));
    QCOMPARE(Text(&window, "Review out of tolerance"), QStringLiteral("0.0"));
    QCOMPARE(Text(&window, "Review Cp"), QStringLiteral("1.86")); // 10 / (6 * 0.894)
    QCOMPARE(Text(&window, "Review Cpk"), QStringLiteral("1.86"));
    QCOMPARE(Background(&window, "Review Cpk"), QColor(0x00FF00));
    QCOMPARE(Text(&window, "Review range"),
             QStringLiteral("Selected readings: 1 to 6 of 8 (12-05-2026 23:59:58 "
                            "to 12-06-2026 00:00:03)"));

    // Readings 7 and 8 alone (110 and 90): both outside, a spread far wider than the band.
    window.selectReadings(6, 2);
    QCOMPARE(Text(&window, "Review count"), QStringLiteral("2"));
    QCOMPARE(Text(&window, "Review out of tolerance"), QStringLiteral("100.0"));
    QCOMPARE(Text(&window, "Review Cp"), QStringLiteral("0.12")); // 10 / (6 * 14.142)
    QCOMPARE(Background(&window, "Review Cp"), QColor(0xFF0000));

    // "Whole file" goes back to all readings.
    QTest::mouseClick(Named<QPushButton>(&window, "Review whole file"), Qt::LeftButton);
    QCOMPARE(Text(&window, "Review count"), QStringLiteral("8"));
    // The button clears the chart's selection as well.
    QVERIFY(!chart->selection());

    // A band without width: no Cp, and the display's colour is the normal one again.
    window.setBand(Band{100.0, 0.0});
    QCOMPARE(Text(&window, "Review Cp"), QString());
    QCOMPARE(Background(&window, "Review Cp"), normalBase);
}

void TstReview::windowBandTypedByTheOperator()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u.dat"));
    WriteNineChannelFile(path, QStringLiteral("Unknown sensor"));
    // No band for any sensor, so only the operator's typing sets one.
    ReviewWindow window([](const QString&) { return std::optional<Band>(); });
    QVERIFY(window.open(path));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // No band in the settings: nothing judged.
    QCOMPARE(Text(&window, "Review set value"), QString());
    QCOMPARE(Text(&window, "Review out of tolerance"), QString());
    QCOMPARE(Text(&window, "Review Cp"), QString());
    // Statistics that need no band are shown anyway.
    QCOMPARE(Text(&window, "Review mean"), QStringLiteral("100.000"));

    Type(&window, "Review set value", QStringLiteral("100"));
    QCOMPARE(Text(&window, "Review Cp"), QString()); // a set value alone is no band
    // With 100 ± 0.5 only the two readings of 100 are inside: 6 of 8, 75.0 %, are outside.
    Type(&window, "Review tolerance", QStringLiteral("0.5"));
    QVERIFY(window.band());
    QCOMPARE(window.band()->tolerance, 0.5);
    QCOMPARE(Text(&window, "Review out of tolerance"), QStringLiteral("75.0"));
    QCOMPARE(Text(&window, "Review Cp"), QStringLiteral("0.03")); // 1 / (6 * 5.398)

    // Text that is no number is taken back; the band stays.
    Type(&window, "Review tolerance", QStringLiteral("0,7"));
    QCOMPARE(Text(&window, "Review tolerance"), QStringLiteral("0.5"));
    QCOMPARE(window.band()->tolerance, 0.5);

    // Exact values are kept: no rounding to a spin box's decimals.
    Type(&window, "Review set value", QStringLiteral("100.123456789"));
    QCOMPARE(window.band()->setValue, 100.123456789);

    // Emptying a field removes the band.
    Type(&window, "Review tolerance", QString());
    QVERIFY(!window.band());
    QCOMPARE(Text(&window, "Review out of tolerance"), QString());
}

void TstReview::windowOtherColumns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.dat"));
    WriteNineChannelFile(path, QStringLiteral("C"));
    ReviewWindow window;
    QVERIFY(window.open(path));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // First index 2 and a count of 4: readings 3 to 6.
    window.selectReadings(2, 4);

    // The operator picks TEMP (the last column) with the keyboard: 302 to 305 in the selection.
    QComboBox* chooser = Named<QComboBox>(&window, "Review column");
    chooser->setFocus();
    // End moves a focused combo box to its last entry.
    QTest::keyClick(chooser, Qt::Key_End);
    QCOMPARE(chooser->currentText(), QStringLiteral("TEMP"));
    QCOMPARE(window.column(), kColumnTemp);
    QCOMPARE(Text(&window, "Review count"), QStringLiteral("4"));
    QCOMPARE(Text(&window, "Review minimum"), QStringLiteral("302"));
    QCOMPARE(Text(&window, "Review maximum"), QStringLiteral("305"));
    QCOMPARE(Text(&window, "Review mean"), QStringLiteral("303.500"));
    QVERIFY(window.chart()->selection()); // the selection stays with the readings

    // Column 0 is CH_REF; its values 0 to 7 give a maximum of 5 over readings 3 to 6, so the
    // selection still holds.
    QVERIFY(window.showColumn(0));
    QCOMPARE(Text(&window, "Review maximum"), QStringLiteral("5"));
    QCOMPARE(chooser->currentText(), QStringLiteral("CH_REF"));
}

void TstReview::windowExportsPngAndPdf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Line 3 gauge.dat"));
    WriteNineChannelFile(path, QStringLiteral("Line 3 gauge"));
    ReviewWindow window([](const QString&) { return std::optional<Band>(Band{100.0, 5.0}); });
    QVERIFY(window.open(path));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStringList suggested;
    QString answer;
    // The window asks this provider for the export path, passing the suggested path first; an
    // empty answer cancels the export.
    window.setExportPathProvider([&](const QString& s, const QString&) {
        suggested << s;
        return answer;
    });
    QSignalSpy failed(&window, &ReviewWindow::exportFailed);

    answer = dir.filePath(QStringLiteral("view.png"));
    QTest::mouseClick(Named<QPushButton>(&window, "Review export PNG"), Qt::LeftButton);
    // The suggestion lies beside the data file: its base name, a dash, the column name and the
    // suffix.
    QCOMPARE(suggested.value(0), dir.filePath(QStringLiteral("Line 3 gauge-GF.png")));
    QImage png(answer);
    QVERIFY(!png.isNull());
    // The image is at least as wide as the chart and taller, so it holds more than the chart
    // alone.
    QVERIFY(png.width() >= window.chart()->width() && png.height() > window.chart()->height());
    // The chart is in the image: the trace colour is painted.
    bool traced = false;
    for (int y = 0; y < png.height() && !traced; ++y)
        for (int x = 0; x < png.width() && !traced; ++x)
            traced = png.pixelColor(x, y) == kTrace;
    QVERIFY(traced);

    answer = dir.filePath(QStringLiteral("view")); // the suffix is added
    QTest::mouseClick(Named<QPushButton>(&window, "Review export PDF"), Qt::LeftButton);
    QFile pdf(answer + QStringLiteral(".pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    // pdftotext is optional here: without it only the file's signature is checked.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!pdftotext.isEmpty()) {
        QProcess p;
        p.start(pdftotext, {pdf.fileName(), QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // The PDF carries the sensor name and the whole-file statistics the window shows.
        for (const char* expected :
             {"Line 3 gauge", "Cpk: 0.31", "Mean: 100.000", "Out of tolerance (%): 25.0"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));
    }
    QCOMPARE(failed.count(), 0);

    // Cancelled: nothing written, nothing reported.
    answer.clear();
    QTest::mouseClick(Named<QPushButton>(&window, "Review export PNG"), Qt::LeftButton);
    QCOMPARE(failed.count(), 0);

    // A folder that does not exist: reported, not silently lost.
    for (const char* name : {"missing/view.png", "missing/view.pdf"}) {
        // Each failed export returns false, sets lastError and emits exportFailed, counted below
        // as 2.
        QVERIFY(!window.exportView(dir.filePath(QLatin1String(name))));
        QVERIFY2(window.lastError().contains(QLatin1String("could not be saved")),
                 qPrintable(window.lastError()));
    }
    QCOMPARE(failed.count(), 2);
    // A suffix other than png or pdf is refused.
    QVERIFY(!window.exportView(dir.filePath(QStringLiteral("view.txt"))));
}

void TstReview::windowRefusesFilesItCannotReview()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.dat"));
    WriteNineChannelFile(good, QStringLiteral("Good"));
    const QString config = dir.filePath(QStringLiteral("settings.cfg"));
    QFile f(config);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A settings file the station writes: readable, but no data file.
    f.write("[Sensor 1]\r\nName = S1\r\n");
    f.close();

    ReviewWindow window;
    QSignalSpy failed(&window, &ReviewWindow::openFailed);
    QVERIFY(window.open(good));
    // Three paths the window must refuse: a settings file, a missing file and a folder.
    for (const QString& path : {config, dir.filePath(QStringLiteral("missing.dat")), dir.path()}) {
        QVERIFY(!window.open(path));
        QCOMPARE(failed.count(), 1);
        // takeFirst empties the spy, so each path must emit exactly one failure of its own.
        const QString message = failed.takeFirst().at(0).toString();
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QCOMPARE(message, window.lastError());
        // What was shown stays.
        QCOMPARE(Text(&window, "Review sensor"), QStringLiteral("Good"));
        QCOMPARE(Text(&window, "Review count"), QStringLiteral("8"));
    }
    QVERIFY(failed.isEmpty());

    // A file still being written opens with what is whole, and says so.
    QFile torn(good);
    QVERIFY(torn.open(QIODevice::Append));
    // A line without its end, as a writer stopped mid-line leaves it.
    torn.write("12-06-2026\t00:00:06\t1\t0\t0");
    torn.close();
    QVERIFY(window.open(good));
    // The incomplete line is not counted: still 8 readings.
    QCOMPARE(Text(&window, "Review count"), QStringLiteral("8"));
    QVERIFY2(Text(&window, "Review notes").contains(QLatin1String("ends inside a line")),
             qPrintable(Text(&window, "Review notes")));
}

void TstReview::everyControlHasAnAccessibleName()
{
    ReviewWindow window;
    const QStringList expected = {"Review file",       "Review sensor",     "Review parameters",
                                  "Review notes",      "Review column",     "Review set value",
                                  "Review tolerance",  "Review whole file", "Review export PNG",
                                  "Review export PDF", "Review chart",      "Review range",
                                  "Review count",      "Review mean",       "Review standard deviation",
                                  "Review minimum",    "Review maximum",    "Review out of tolerance",
                                  "Review Cp",         "Review Cpk"};
    QStringList found;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        // Labels and widgets that take no focus are skipped; every other child must have an
        // accessible name.
        if (qobject_cast<const QLabel*>(w) || w->focusPolicy() == Qt::NoFocus)
            continue; // captions, layouts' helpers
        QVERIFY2(!w->accessibleName().isEmpty(), w->metaObject()->className());
        found << w->accessibleName();
    }
    // Each expected name must be among those found; extra names are allowed.
    for (const QString& name : expected)
        QVERIFY2(found.contains(name), qPrintable(name));
}

QTEST_MAIN(TstReview)
#include "tst_review.moc"
