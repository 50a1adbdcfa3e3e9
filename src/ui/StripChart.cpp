/*
 * Paints the strip chart itself. Every setter stores the new value and calls scheduleRepaint,
 * which throttles update() through a single-shot timer and an elapsed-time clock that paintEvent
 * restarts. paintEvent works out the plot area from the font and the wider end label, then draws
 * five evenly spaced labels and a frame. It then draws each trace right-aligned, so the newest
 * point lands on the right edge, and breaks the line wherever a value cannot be turned into a
 * pixel.
 */
#include "ui/StripChart.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr int kLabelCount = 5; // Y axis labels, bottom to top
constexpr int kMargin = 4;

// Far outside the plot area but well inside the painter's fixed-point range; the clip hides it.
constexpr double kFarPixels = 100000.0;

QString AxisLabel(double v, double span)
{
    // The number of decimals shrinks as the range grows: a span of 100 gives 0 decimals, 10 gives
    // 1, 1 gives 2, and 0.2 gives 3. A zero or negative span also gives 3.
    const int decimals = span >= 50.0 ? 0 : span >= 5.0 ? 1 : span >= 0.5 ? 2 : 3;
    return QString::number(v, 'f', decimals);
}

} // namespace

StripChart::StripChart(QWidget* parent) : QWidget(parent)
{
    m_traceColours = {QColor(0x00, 0x00, 0xFF), QColor(0x00, 0x80, 0x00), QColor(0x00, 0x80, 0x00)};
    m_repaintTimer.setSingleShot(true);
    connect(&m_repaintTimer, &QTimer::timeout, this, [this] {
        // The interval counts from the request: the paint itself follows a little later.
        m_sinceLastRepaint.start();
        update();
    });
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StripChart::setTraces(std::span<const double> gf, std::span<const double> upper,
                           std::span<const double> lower)
{
    m_traces[0].assign(gf.begin(), gf.end());
    m_traces[1].assign(upper.begin(), upper.end());
    m_traces[2].assign(lower.begin(), lower.end());
    scheduleRepaint();
}

void StripChart::setTrace(int trace, std::span<const double> points)
{
    // at() throws std::out_of_range for a trace index outside 0..2, rather than writing past the
    // array.
    m_traces.at(trace).assign(points.begin(), points.end());
    scheduleRepaint();
}

void StripChart::setYRange(double min, double max)
{
    // Only a real change schedules a paint, so repeating the same range costs nothing.
    if (min == m_yMin && max == m_yMax)
        return;
    m_yMin = min;
    m_yMax = max;
    scheduleRepaint();
}

void StripChart::setPlotAreaColor(const QColor& colour)
{
    if (colour == m_plotAreaColour)
        return;
    m_plotAreaColour = colour;
    scheduleRepaint();
}

void StripChart::setPointsPerScreen(int points)
{
    // At least 2, because the step between slots divides by pointsPerScreen - 1; 0 or 1 becomes 2.
    points = std::max(points, 2);
    if (points == m_pointsPerScreen)
        return;
    m_pointsPerScreen = points;
    scheduleRepaint();
}

void StripChart::setTraceColor(int trace, const QColor& colour)
{
    m_traceColours.at(trace) = colour;
    scheduleRepaint();
}

void StripChart::scheduleRepaint()
{
    // A paint already pending will pick up whatever has been set since, so a burst of setter calls
    // costs a single paint.
    if (m_repaintTimer.isActive())
        return;
    // Right away when the last paint is long enough ago, else when it will be.
    int wait = 0;
    if (m_sinceLastRepaint.isValid())
        wait = std::max<qint64>(0, kMinRepaintIntervalMs - m_sinceLastRepaint.elapsed());
    m_repaintTimer.start(wait);
}

int StripChart::labelWidth() const
{
    const QFontMetrics fm = fontMetrics();
    const double span = m_yMax - m_yMin;
    // This is the width of the wider end label, at the decimals AxisLabel picks for the current
    // span.
    return std::max(fm.horizontalAdvance(AxisLabel(m_yMin, span)),
                    fm.horizontalAdvance(AxisLabel(m_yMax, span)));
}

QRect StripChart::plotArea() const
{
    const int half = fontMetrics().height() / 2;
    // The left edge leaves room for a margin, that label width and another margin. Half a text
    // line at the top and bottom lets the end labels, centred on the area's edges, stay inside the
    // widget.
    return QRect(QPoint(kMargin + labelWidth() + kMargin, kMargin + half),
                 QPoint(width() - 1 - kMargin, height() - 1 - kMargin - half));
}

void StripChart::paintEvent(QPaintEvent*)
{
    // Restarting the clock here as well keeps the interval measured from the latest paint,
    // including paints Qt asks for by itself, such as on resize or expose.
    m_sinceLastRepaint.start();
    QPainter p(this);
    // With WA_OpaquePaintEvent set, Qt does not clear the background, so the whole widget is
    // filled first.
    p.fillRect(rect(), palette().window());

    const QRect area = plotArea();
    // A widget too small for a plot keeps only its background.
    if (area.width() < 2 || area.height() < 2)
        return;
    p.fillRect(area, m_plotAreaColour);

    // Y axis labels at even steps, bottom to top.
    const double span = m_yMax - m_yMin;
    const int labelWidth = area.left() - 2 * kMargin;
    p.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < kLabelCount; ++i) {
        const double v = m_yMin + span * i / (kLabelCount - 1);
        // Integer steps from the bottom: with a plot height of 101, i = 0..4 gives bottom, bottom
        // - 25, - 50, - 75 and - 100, which is area.top().
        const int y = area.bottom() - (area.height() - 1) * i / (kLabelCount - 1);
        const QRect box(kMargin, y - fontMetrics().height() / 2, labelWidth, fontMetrics().height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, AxisLabel(v, span));
    }
    // The rectangle is widened by one pixel at the left and top, so the frame lies just outside
    // the filled area.
    p.drawRect(area.adjusted(-1, -1, 0, 0));

    // The traces: one cosmetic 1 px polyline each, no antialiasing, clipped to the plot area.
    const double left = area.left();
    const double top = area.top();
    const double w = area.width() - 1;
    const double h = area.height() - 1;
    // With a span of 0 or less, yScale is 0 and every finite value is drawn on the top line.
    const double yScale = span > 0.0 ? h / span : 0.0;
    // Example: a plot area 1001 px wide with 1001 points gives w = 1000 and a step of 1.0 px.
    const double xStep = w / (m_pointsPerScreen - 1);
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int t = 0; t < kTraceCount; ++t) {
        const std::vector<double>& values = m_traces[t];
        // Only the newest pointsPerScreen values are drawn, and a shorter trace starts firstSlot
        // slots in. Example: with 1001 slots and 300 values, first = 0 and firstSlot = 701, so the
        // last value lands on slot 1000, the right edge.
        const int count = static_cast<int>(std::min<size_t>(values.size(), m_pointsPerScreen));
        const size_t first = values.size() - count;
        const int firstSlot = m_pointsPerScreen - count;
        QPen pen(m_traceColours[t], 0); // width 0: cosmetic 1 px
        p.setPen(pen);
        // m_points is a member, so its capacity is reused from trace to trace and from paint to
        // paint.
        m_points.clear();
        // flush draws the pending run of points. A lone point between two gaps is drawn as a dot,
        // so it still shows.
        const auto flush = [&] {
            if (m_points.size() > 1)
                p.drawPolyline(m_points.data(), static_cast<int>(m_points.size()));
            else if (m_points.size() == 1)
                p.drawPoint(m_points.front());
            m_points.clear();
        };
        for (int k = 0; k < count; ++k) {
            double y = top + (m_yMax - values[first + k]) * yScale;
            if (!std::isfinite(y)) { // a value (or range) that cannot be drawn: a gap in the trace
                flush();
                continue;
            }
            // Clamping keeps a huge but finite value inside the painter's coordinate range, and
            // the line still heads off the plot towards it before the clip cuts it.
            y = std::clamp(y, top - kFarPixels, top + h + kFarPixels);
            m_points.emplace_back(left + (firstSlot + k) * xStep, y);
        }
        flush();
    }
}

} // namespace ui
