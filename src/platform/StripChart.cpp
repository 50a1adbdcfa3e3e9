/*
 * Draws the stored traces as 1 px lines over a filled plot area, with Y axis labels to its left.
 * Setters copy values into members and call ScheduleRepaint, which uses a single-shot timer and
 * the time since the last paint so repaints come at most about every kMinRepaintIntervalMs. Each
 * trace is right-aligned: its newest value sits at the right edge and only the last
 * pointsPerScreen_ values are shown.
 */
#include "platform/StripChart.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kLabelCount = 5; // Y axis labels, bottom to top
constexpr int kMargin = 4;

// Far outside the plot area but well inside the painter's fixed-point range; the clip hides it.
constexpr double kFarPixels = 100000.0;

QString AxisLabel(double v, double span)
{
    // Fewer decimals as the span grows: a span of 10 gives one decimal (2.5 becomes "2.5"), a span
    // of 0.2 gives three.
    const int decimals = span >= 50.0 ? 0 : span >= 5.0 ? 1 : span >= 0.5 ? 2 : 3;
    return QString::number(v, 'f', decimals);
}

} // namespace

StripChart::StripChart(QWidget* parent) : QWidget(parent)
{
    traceColours_ = {QColor(0x00, 0x00, 0xFF), QColor(0x00, 0x80, 0x00), QColor(0x00, 0x80, 0x00)};
    // Single-shot, so a burst of setter calls ends in a single update().
    repaintTimer_.setSingleShot(true);
    connect(&repaintTimer_, &QTimer::timeout, this, [this] {
        // The interval counts from the request: the paint itself follows a little later.
        sinceLastRepaint_.start();
        update();
    });
    // paintEvent fills the whole widget itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StripChart::setTraces(std::span<const double> gf, std::span<const double> upper,
                           std::span<const double> lower)
{
    traces_[0].assign(gf.begin(), gf.end());
    traces_[1].assign(upper.begin(), upper.end());
    traces_[2].assign(lower.begin(), lower.end());
    ScheduleRepaint();
}

void StripChart::setTrace(int trace, std::span<const double> points)
{
    traces_.at(trace).assign(points.begin(), points.end());
    ScheduleRepaint();
}

void StripChart::setYRange(double min, double max)
{
    if (min == yMin_ && max == yMax_)
        return;
    yMin_ = min;
    yMax_ = max;
    ScheduleRepaint();
}

void StripChart::setPlotAreaColor(const QColor& colour)
{
    if (colour == plotAreaColour_)
        return;
    plotAreaColour_ = colour;
    ScheduleRepaint();
}

void StripChart::setPointsPerScreen(int points)
{
    // At least two points, since xStep divides by pointsPerScreen_ - 1.
    points = std::max(points, 2);
    if (points == pointsPerScreen_)
        return;
    pointsPerScreen_ = points;
    ScheduleRepaint();
}

void StripChart::setTraceColor(int trace, const QColor& colour)
{
    traceColours_.at(trace) = colour;
    ScheduleRepaint();
}

void StripChart::ScheduleRepaint()
{
    // A pending timer already covers this change, because the paint reads the members as they are
    // then.
    if (repaintTimer_.isActive())
        return;
    // Right away when the last paint is long enough ago, else when it will be.
    int wait = 0;
    // Before the first paint the elapsed timer is invalid and the repaint is requested at once.
    if (sinceLastRepaint_.isValid())
        wait = std::max<qint64>(0, kMinRepaintIntervalMs - sinceLastRepaint_.elapsed());
    repaintTimer_.start(wait);
}

int StripChart::LabelWidth() const
{
    const QFontMetrics fm = fontMetrics();
    const double span = yMax_ - yMin_;
    // The wider of the two extreme labels sets the label column, so a minus sign on either end
    // fits.
    return std::max(fm.horizontalAdvance(AxisLabel(yMin_, span)),
                    fm.horizontalAdvance(AxisLabel(yMax_, span)));
}

QRect StripChart::plotArea() const
{
    // Half a font height above and below leaves room for the top and bottom labels, which are
    // centred on the area's edges.
    const int half = fontMetrics().height() / 2;
    return QRect(QPoint(kMargin + LabelWidth() + kMargin, kMargin + half),
                 QPoint(width() - 1 - kMargin, height() - 1 - kMargin - half));
}

void StripChart::paintEvent(QPaintEvent*)
{
    // Restarted on every paint, including those Qt starts itself for a resize or expose.
    sinceLastRepaint_.start();
    QPainter p(this);
    p.fillRect(rect(), palette().window());

    const QRect area = plotArea();
    // Too small to plot: the window background is already cleared.
    if (area.width() < 2 || area.height() < 2)
        return;
    p.fillRect(area, plotAreaColour_);

    // Y axis labels at even steps, bottom to top.
    const double span = yMax_ - yMin_;
    const int labelWidth = area.left() - 2 * kMargin;
    p.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < kLabelCount; ++i) {
        const double v = yMin_ + span * i / (kLabelCount - 1);
        // Integer steps from the bottom: with bottom 200 and height 101 the labels sit at 200,
        // 175, 150, 125 and 100.
        const int y = area.bottom() - (area.height() - 1) * i / (kLabelCount - 1);
        const QRect box(kMargin, y - fontMetrics().height() / 2, labelWidth, fontMetrics().height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, AxisLabel(v, span));
    }
    // Grown by one pixel up and left so the frame lies just outside the plot area's pixels.
    p.drawRect(area.adjusted(-1, -1, 0, 0));

    // The traces: one cosmetic 1 px polyline each, no antialiasing, clipped to the plot area.
    const double left = area.left();
    const double top = area.top();
    const double w = area.width() - 1;
    const double h = area.height() - 1;
    // A flat or inverted range puts every finite value on the top line.
    const double yScale = span > 0.0 ? h / span : 0.0;
    // With a width of 301 (w = 300) and 101 points per screen, each slot is 3 px.
    const double xStep = w / (pointsPerScreen_ - 1);
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int t = 0; t < kTraceCount; ++t) {
        const std::vector<double>& values = traces_[t];
        const int count = static_cast<int>(std::min<size_t>(values.size(), pointsPerScreen_));
        const size_t first = values.size() - count;
        // With 50 values and 100 slots the trace starts at slot 50, mid-width; with 150 values
        // first is 50 and the oldest 50 are skipped.
        const int firstSlot = pointsPerScreen_ - count;
        QPen pen(traceColours_[t], 0); // width 0: cosmetic 1 px
        p.setPen(pen);
        points_.clear();
        const auto flush = [&] {
            if (points_.size() > 1)
                p.drawPolyline(points_.data(), static_cast<int>(points_.size()));
            else if (points_.size() == 1)
                p.drawPoint(points_.front());
            points_.clear();
        };
        for (int k = 0; k < count; ++k) {
            double y = top + (yMax_ - values[first + k]) * yScale;
            if (!std::isfinite(y)) { // a value (or range) that cannot be drawn: a gap in the trace
                flush();
                continue;
            }
            y = std::clamp(y, top - kFarPixels, top + h + kFarPixels);
            points_.emplace_back(left + (firstSlot + k) * xStep, y);
        }
        flush();
    }
}

} // namespace platform
