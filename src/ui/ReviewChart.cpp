/*
 * Paints one series of readings as a zoomable, pannable chart and turns mouse and key input into
 * view and selection changes. setValues copies the values, builds the min/max pyramid that minMax
 * answers range queries from, and shows everything. setView, setBand and setSelection only store
 * state and call ScheduleRepaint, whose single-shot timer coalesces repaints to at most one per
 * kMinRepaintIntervalMs. render works from stored state alone: Layout picks the Y range from
 * minMax over the visible readings and the band, then labels, selection, band lines and trace are
 * drawn in that order. IndexAt and XOf convert between widget x and continuous reading index
 * through the plot area.
 */
#include "ui/ReviewChart.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

namespace {

// Labels sit at evenly spaced fractions 0, 1/4, ... 1 of each axis, so both counts must be at
// least 2 for the divisions in render.
constexpr int kYLabelCount = 5;
constexpr int kXLabelCount = 5;
constexpr int kMargin = 4;
constexpr double kYMarginShare = 0.05; // room above and below the values
// Smallest view span setView allows, in readings, unless there are fewer readings than this.
constexpr double kMinVisibleReadings = 4.0;
constexpr double kWheelStep = 0.8;   // view span per wheel notch towards the pointer
constexpr double kKeyPanShare = 0.1; // of the view per arrow key
constexpr int kClickSlopPixels = 3;  // a Shift drag shorter than this is a click

// Far outside the plot area but well inside the painter's fixed-point range; the clip hides it.
constexpr double kFarPixels = 100000.0;

// Decimals follow the span of the axis, not the value, so all labels of one axis share a form: a
// span of 120 gives 0 decimals, 12 gives 1, 1.2 gives 2, anything under 0.5 gives 3.
QString AxisLabel(double v, double span)
{
    const int decimals = span >= 50.0 ? 0 : span >= 5.0 ? 1 : span >= 0.5 ? 2 : 3;
    return QString::number(v, 'f', decimals);
}

// Only the time of day is shown: seconds are reduced modulo 86400 and a negative remainder is
// moved into range, so -1 gives 23:59:59 and 3725 gives 01:02:05.
QString TimeLabel(int64_t seconds)
{
    int64_t s = seconds % 86400;
    if (s < 0)
        s += 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Comparisons written so that a NaN never becomes an extreme.
void Widen(double& lo, double& hi, double v)
{
    if (v < lo)
        lo = v;
    if (v > hi)
        hi = v;
}

} // namespace

ReviewChart::ReviewChart(QWidget* parent) : QWidget(parent)
{
    // The elapsed timer restarts before update(), so ScheduleRepaint measures the minimum interval
    // from this request.
    m_repaintTimer.setSingleShot(true);
    connect(&m_repaintTimer, &QTimer::timeout, this, [this] {
        m_sinceLastRepaint.start();
        update();
    });
    // render fills the whole widget with the window colour first, so Qt need not clear the
    // background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Key handling needs focus by click or Tab; without mouse tracking, move events arrive only
    // while a button is held, which is all the drag code expects.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
}

void ReviewChart::setValues(std::span<const double> values, std::span<const int64_t> times)
{
    // Times are kept only when they pair one to one with the values; otherwise the X axis shows
    // reading numbers alone and Layout reserves one label row instead of two.
    m_values.assign(values.begin(), values.end());
    if (times.size() == values.size())
        m_times.assign(times.begin(), times.end());
    else
        m_times.clear();
    // The pyramid must match m_values before showAll, since setView and the next Layout read it
    // through minMax; the old selection may point past the new values, so it is dropped.
    BuildPyramid();
    m_selection.reset();
    showAll();
}

// Each level halves the one below by pairing entries 2i and 2i+1, an odd last entry carried up
// alone: 5 values give levels of 3, 2 and 1 entries, and 0 or 1 values give no levels. std::fmin
// and std::fmax return the other operand when one is NaN, so NaN survives only where a whole block
// is NaN.
void ReviewChart::BuildPyramid()
{
    m_levelMin.clear();
    m_levelMax.clear();
    const std::vector<double>* belowMin = &m_values;
    const std::vector<double>* belowMax = &m_values;
    while (belowMin->size() > 1) {
        const std::size_t n = belowMin->size();
        std::vector<double> mins((n + 1) / 2);
        std::vector<double> maxs((n + 1) / 2);
        for (std::size_t i = 0; i < n / 2; ++i) {
            mins[i] = std::fmin((*belowMin)[2 * i], (*belowMin)[2 * i + 1]);
            maxs[i] = std::fmax((*belowMax)[2 * i], (*belowMax)[2 * i + 1]);
        }
        if (n % 2) {
            mins.back() = belowMin->back();
            maxs.back() = belowMax->back();
        }
        m_levelMin.push_back(std::move(mins));
        m_levelMax.push_back(std::move(maxs));
        belowMin = &m_levelMin.back();
        belowMax = &m_levelMax.back();
    }
}

std::pair<double, double> ReviewChart::minMax(std::size_t first, std::size_t count) const
{
    // An empty range, or one holding only NaN, returns +infinity and -infinity, which callers
    // detect with !(lo <= hi).
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    // first is clamped to the size and count to what remains, so out-of-range requests shrink
    // instead of reading past the end.
    std::size_t a = std::min(first, m_values.size());
    std::size_t b = std::min(m_values.size(), a + std::min(count, m_values.size() - a));
    // Bottom-up over the pyramid: the odd block at either end is taken at this level, the rest is
    // covered by whole blocks one level up.
    const auto take = [&](std::size_t level, std::size_t i) {
        if (level == 0) {
            Widen(lo, hi, m_values[i]);
        } else {
            Widen(lo, hi, m_levelMin[level - 1][i]);
            Widen(lo, hi, m_levelMax[level - 1][i]);
        }
    };
    // With 8 values and [1, 7): level 0 takes values 1 and 6, leaving [2, 6), which is blocks [1,
    // 3) at level 1; there blocks 1 and 2 (values 2 to 5) are taken and the range is empty. At
    // most two entries per level are read, so a query costs O(log n).
    for (std::size_t level = 0; a < b; ++level) {
        if (a & 1)
            take(level, a++);
        if (b & 1)
            take(level, --b);
        a >>= 1;
        b >>= 1;
    }
    return {lo, hi};
}

void ReviewChart::setBand(std::optional<double> lower, std::optional<double> upper)
{
    // Equal bands return early, so RefreshStatistics can call this on every change without extra
    // repaints.
    if (lower == m_bandLower && upper == m_bandUpper)
        return;
    m_bandLower = lower;
    m_bandUpper = upper;
    ScheduleRepaint();
}

void ReviewChart::setView(double start, double end)
{
    const double n = static_cast<double>(m_values.size());
    // The span is held between kMinVisibleReadings (or the reading count if smaller, at least 1)
    // and the reading count, then start so the view stays within [0, n]. With 100 readings,
    // setView(-10, 20) keeps span 30 and moves start to 0; with no readings the view becomes [0,
    // 1).
    double span = std::clamp(end - start, std::min(kMinVisibleReadings, std::max(n, 1.0)), std::max(n, 1.0));
    // std::clamp passes a NaN through, so a NaN or infinite span is caught here and falls back to
    // the whole series.
    if (!std::isfinite(span))
        span = std::max(n, 1.0);
    start = std::clamp(std::isfinite(start) ? start : 0.0, 0.0, std::max(0.0, n - span));
    // An unchanged view schedules no repaint.
    if (start == m_viewStart && start + span == m_viewEnd)
        return;
    m_viewStart = start;
    m_viewEnd = start + span;
    ScheduleRepaint();
}

void ReviewChart::showAll()
{
    setView(0.0, static_cast<double>(m_values.size()));
    ScheduleRepaint();
}

void ReviewChart::zoomAt(double x, double factor)
{
    const double span = m_viewEnd - m_viewStart;
    // The reading under x keeps its share of the view: with view [0, 100), anchor 25 and factor
    // 0.5, share is 0.25, the new span 50 and the view [12.5, 62.5), so reading 25 stays under the
    // pointer unless setView has to clamp.
    const double anchor = IndexAt(x);
    const double share = span > 0.0 ? (anchor - m_viewStart) / span : 0.5;
    const double newSpan = span * factor;
    const double start = anchor - share * newSpan;
    setView(start, start + newSpan);
}

void ReviewChart::PanBy(double readings)
{
    setView(m_viewStart + readings, m_viewEnd + readings);
}

void ReviewChart::setSelection(std::optional<Range> range)
{
    // An empty range or one starting past the last reading means no selection, and the count is
    // cut to the readings that exist, so m_selection always lies within m_values.
    if (range && (range->count == 0 || range->first >= m_values.size()))
        range.reset();
    if (range)
        range->count = std::min(range->count, m_values.size() - range->first);
    // Compared after normalising, so a request that clips to the current selection does not
    // repaint.
    if (range == m_selection)
        return;
    m_selection = range;
    ScheduleRepaint();
}

QRect ReviewChart::plotArea() const
{
    return Layout(size(), fontMetrics()).area;
}

double ReviewChart::Frame::YOf(double v) const
{
    // yMax maps to area.top() and yMin to top + height - 1, the bottom row; the clamp keeps values
    // far outside the Y range within the painter's coordinates, and the clip set in render hides
    // them.
    const double scale = (area.height() - 1) / (yMax - yMin);
    return std::clamp(area.top() + (yMax - v) * scale, area.top() - kFarPixels, area.bottom() + kFarPixels);
}

ReviewChart::Frame ReviewChart::Layout(const QSize& size, const QFontMetrics& fm) const
{
    Frame f;
    // Y range: the visible values and the band lines, with some room.
    const double n = static_cast<double>(m_values.size());
    // Visible readings run from floor(viewStart) to ceil(viewEnd), so a partly shown reading at
    // either edge counts towards the Y range.
    const std::size_t first = static_cast<std::size_t>(std::clamp(std::floor(m_viewStart), 0.0, n));
    const std::size_t last = static_cast<std::size_t>(std::clamp(std::ceil(m_viewEnd), 0.0, n));
    auto [lo, hi] = minMax(first, last > first ? last - first : 0);
    for (const std::optional<double>& line : {m_bandLower, m_bandUpper})
        if (line)
            Widen(lo, hi, *line);
    // No finite range (no readings or only NaN, and no band) falls back to 0 to 1.
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi)) {
        lo = 0.0;
        hi = 1.0;
    }
    // A flat range gets room of 1 or 1 % of the value, whichever is larger: all values 200 give
    // 198 to 202. Otherwise 5 % of the span goes on each side, so 10 to 30 becomes 9 to 31.
    if (hi - lo <= 0.0) {
        const double room = std::max(1.0, std::fabs(lo) * 0.01);
        lo -= room;
        hi += room;
    } else {
        const double room = (hi - lo) * kYMarginShare;
        lo -= room;
        hi += room;
    }
    f.yMin = lo;
    f.yMax = hi;

    const double span = hi - lo;
    // The left margin fits the wider of the two end labels, formatted with the padded span just as
    // render formats them.
    const int labelWidth =
        std::max(fm.horizontalAdvance(AxisLabel(lo, span)), fm.horizontalAdvance(AxisLabel(hi, span)));
    const int half = fm.height() / 2;
    const int xLabelRows = m_times.empty() ? 1 : 2;
    // Half a line above lets the top Y label sit centred on the top edge; the right side keeps
    // half the width of seven digits free, and one or two rows of X labels sit below.
    f.area = QRect(QPoint(kMargin + labelWidth + kMargin, kMargin + half),
                   QPoint(size.width() - 1 - kMargin - fm.horizontalAdvance(QStringLiteral("0000000")) / 2,
                          size.height() - 1 - kMargin - xLabelRows * fm.height()));
    return f;
}

double ReviewChart::IndexAt(double x) const
{
    const QRect area = plotArea();
    // Linear in x across the plot area; the width is kept at least 1 so a collapsed widget does
    // not divide by zero. x outside the area gives indices outside the view.
    const double w = std::max(1, area.width());
    return m_viewStart + (x - area.left()) * (m_viewEnd - m_viewStart) / w;
}

double ReviewChart::XOf(const QRect& area, double index) const
{
    const double span = m_viewEnd - m_viewStart;
    // The inverse of IndexAt for the given area; a zero span is treated as 1.
    return area.left() + (index - m_viewStart) * area.width() / (span > 0.0 ? span : 1.0);
}

void ReviewChart::ScheduleRepaint()
{
    // A request while the timer runs is absorbed by that pending repaint.
    if (m_repaintTimer.isActive())
        return;
    int wait = 0;
    // The wait is what remains of kMinRepaintIntervalMs since the last paint: 5 ms after a paint
    // it is 11 ms, and before the first paint it is 0.
    if (m_sinceLastRepaint.isValid())
        wait = std::max<qint64>(0, kMinRepaintIntervalMs - m_sinceLastRepaint.elapsed());
    m_repaintTimer.start(wait);
}

void ReviewChart::paintEvent(QPaintEvent*)
{
    // Restarting here too makes repaints from any cause, such as resizes, count towards the
    // interval.
    m_sinceLastRepaint.start();
    QPainter p(this);
    render(p, size());
}

void ReviewChart::render(QPainter& p, const QSize& size) const
{
    // State is saved and restored because the painter may belong to the caller, as in the report
    // export.
    p.save();
    p.fillRect(QRect(QPoint(0, 0), size), palette().window());
    const QFontMetrics fm = p.fontMetrics();
    const Frame f = Layout(size, fm);
    const QRect& area = f.area;
    // Too small to plot: only the background is left.
    if (area.width() < 2 || area.height() < 2) {
        p.restore();
        return;
    }
    p.fillRect(area, m_plotAreaColour);

    // Y labels at even steps, bottom to top.
    const double span = f.yMax - f.yMin;
    p.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < kYLabelCount; ++i) {
        // Label i stands for yMin + i/4 of the span at i/4 of the height from the bottom, so i = 0
        // marks the lower and i = 4 the upper edge of the Y range.
        const double v = f.yMin + span * i / (kYLabelCount - 1);
        const int y = area.bottom() - (area.height() - 1) * i / (kYLabelCount - 1);
        const QRect box(kMargin, y - fm.height() / 2, area.left() - 2 * kMargin, fm.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, AxisLabel(v, span));
    }
    // X labels: reading numbers (from 1) and, when known, their times.
    if (!m_values.empty()) {
        for (int i = 0; i < kXLabelCount; ++i) {
            const int x = area.left() + (area.width() - 1) * i / (kXLabelCount - 1);
            const double index = m_viewStart + (m_viewEnd - m_viewStart) * i / (kXLabelCount - 1);
            // Each label shows the reading nearest its position, clamped to the last one and
            // numbered from 1.
            const std::size_t reading =
                static_cast<std::size_t>(std::clamp(std::round(index), 0.0, double(m_values.size() - 1)));
            // The outer labels are aligned inwards so they stay under the plot area; the others
            // are centred on their position.
            const Qt::Alignment align = i == 0                  ? Qt::AlignLeft
                                        : i == kXLabelCount - 1 ? Qt::AlignRight
                                                                : Qt::AlignHCenter;
            const int boxWidth = fm.horizontalAdvance(QStringLiteral("00000000000"));
            const int boxLeft = i == 0 ? x : i == kXLabelCount - 1 ? x - boxWidth : x - boxWidth / 2;
            QRect box(boxLeft, area.bottom() + 2, boxWidth, fm.height());
            p.drawText(box, align | Qt::AlignTop, QString::number(reading + 1));
            if (!m_times.empty()) {
                box.translate(0, fm.height());
                p.drawText(box, align | Qt::AlignTop, TimeLabel(m_times[reading]));
            }
        }
    }
    p.drawRect(area.adjusted(-1, -1, 0, 0));

    // Everything after this is clipped to the plot area, which is what lets YOf and the selection
    // use far-off coordinates.
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The selection behind the trace.
    if (m_selection) {
        // The selection runs from the x of its first reading to that of its last and is at least
        // one pixel wide, so a single reading still shows.
        const double x1 = XOf(area, double(m_selection->first));
        const double x2 = XOf(area, double(m_selection->first + m_selection->count - 1));
        const double left = std::clamp(std::min(x1, x2), area.left() - kFarPixels, area.right() + kFarPixels);
        const double right =
            std::clamp(std::max(x1, x2), area.left() - kFarPixels, area.right() + kFarPixels);
        p.fillRect(QRectF(left, area.top(), std::max(1.0, right - left + 1.0), area.height()),
                   m_selectionColour);
    }

    // Band lines across the whole width.
    p.setPen(QPen(m_bandColour, 0));
    for (const std::optional<double>& line : {m_bandLower, m_bandUpper})
        if (line)
            p.drawLine(QLineF(area.left(), f.YOf(*line), area.right(), f.YOf(*line)));

    p.setPen(QPen(m_traceColour, 0)); // width 0: cosmetic 1 px
    PaintTrace(p, f);
    p.restore();
}

void ReviewChart::PaintTrace(QPainter& p, const Frame& f) const
{
    const QRect& area = f.area;
    const std::size_t n = m_values.size();
    if (n == 0)
        return;
    const double span = m_viewEnd - m_viewStart;
    const int width = area.width();
    // Readings per pixel column decide the drawing mode below.
    const double perPixel = span / width;

    if (perPixel < 2.0) {
        // Few readings per pixel: a polyline through every visible reading and its neighbours.
        const std::size_t first = static_cast<std::size_t>(std::max(0.0, std::floor(m_viewStart) - 1.0));
        const std::size_t last = std::min(n, static_cast<std::size_t>(std::ceil(m_viewEnd)) + 1);
        std::vector<QPointF> points;
        points.reserve(last - first);
        for (std::size_t i = first; i < last; ++i)
            points.emplace_back(XOf(area, double(i)), f.YOf(m_values[i]));
        // A single point makes no polyline, so it is drawn as a point.
        if (points.size() == 1)
            p.drawPoint(points.front());
        else
            p.drawPolyline(points.data(), int(points.size()));
        return;
    }

    // Many readings per pixel: per pixel column a vertical line from the least to the greatest
    // reading it covers, joined to the last reading of the column before so the trace stays whole.
    std::vector<QLineF> lines;
    lines.reserve(std::size_t(width));
    std::optional<double> previousLast;
    for (int c = 0; c < width; ++c) {
        // Column c covers readings with index in [ceil(start + c*pp), ceil(start + (c+1)*pp)), so
        // each reading falls in exactly one column: with start 0 and 2.5 per pixel, columns get
        // readings 0-2, 3-4, 5-7. An empty column is skipped and leaves previousLast as it was.
        const double from = std::ceil(m_viewStart + c * perPixel);
        const double to = std::ceil(m_viewStart + (c + 1) * perPixel);
        const std::size_t a = static_cast<std::size_t>(std::clamp(from, 0.0, double(n)));
        const std::size_t b = static_cast<std::size_t>(std::clamp(to, 0.0, double(n)));
        if (a >= b)
            continue;
        auto [lo, hi] = minMax(a, b - a);
        if (previousLast)
            Widen(lo, hi, *previousLast);
        // The next column's line reaches this column's last reading; Widen ignores it when it is
        // NaN.
        previousLast = m_values[b - 1];
        if (!(lo <= hi))
            continue; // nothing drawable in this column
        const double x = area.left() + c;
        const double top = f.YOf(hi);
        // At least one pixel tall, so a flat column still shows.
        const double bottom = std::max(f.YOf(lo), top + 1.0);
        lines.emplace_back(x, top, x, bottom);
    }
    p.drawLines(lines.data(), int(lines.size()));
}

void ReviewChart::wheelEvent(QWheelEvent* event)
{
    // One notch is 120 units of angle delta; a purely horizontal wheel gives 0 and is passed on to
    // the parent.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0.0) {
        event->ignore();
        return;
    }
    // 0.8 to the power of the notches: one notch forward makes the span 80 % as wide, one back 125
    // %.
    zoomAt(event->position().x(), std::pow(kWheelStep, notches));
    event->accept();
}

void ReviewChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Shift at press time decides the kind of the whole drag.
    m_drag = event->modifiers().testFlag(Qt::ShiftModifier) ? Drag::Select : Drag::Pan;
    m_dragStartX = m_dragLastX = event->position().x();
    event->accept();
}

void ReviewChart::mouseMoveEvent(QMouseEvent* event)
{
    const double x = event->position().x();
    if (m_drag == Drag::Pan) {
        const double w = std::max(1, plotArea().width());
        // Pointer movement in pixels becomes readings at the current scale, sign reversed so the
        // trace follows the pointer: 10 px right with 1000 readings over 500 px moves the view 20
        // readings earlier.
        PanBy(-(x - m_dragLastX) * (m_viewEnd - m_viewStart) / w);
    } else if (m_drag == Drag::Select && std::fabs(x - m_dragStartX) >= kClickSlopPixels) {
        // The selection follows the pointer once past the click slop, without signals;
        // selectionChanged goes out only on release.
        setSelection(RangeBetween(m_dragStartX, x));
    }
    m_dragLastX = x;
    event->accept();
}

void ReviewChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_drag == Drag::None) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const double x = event->position().x();
    if (m_drag == Drag::Select) {
        const std::optional<Range> range =
            std::fabs(x - m_dragStartX) >= kClickSlopPixels ? RangeBetween(m_dragStartX, x) : std::nullopt;
        setSelection(range);
        emit selectionChanged(range ? range->first : 0, range ? range->count : 0);
    }
    m_drag = Drag::None;
    event->accept();
}

void ReviewChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The view is reset; the selection stays.
    if (event->button() == Qt::LeftButton)
        showAll();
    event->accept();
}

void ReviewChart::keyPressEvent(QKeyEvent* event)
{
    const double span = m_viewEnd - m_viewStart;
    const double centre = plotArea().center().x();
    switch (event->key()) {
    case Qt::Key_Plus:
    // Key_Equal lets the unshifted key that carries + on many keyboards zoom in too.
    case Qt::Key_Equal:
        // Keyboard zoom halves or doubles the span around the middle of the plot area.
        zoomAt(centre, 0.5);
        break;
    case Qt::Key_Minus:
        zoomAt(centre, 2.0);
        break;
    case Qt::Key_Left:
        PanBy(-span * kKeyPanShare);
        break;
    case Qt::Key_Right:
        PanBy(span * kKeyPanShare);
        break;
    case Qt::Key_Home:
        showAll();
        break;
    case Qt::Key_Escape:
        // Without a selection, Esc goes on to the parent.
        if (!m_selection) {
            QWidget::keyPressEvent(event);
            return;
        }
        setSelection(std::nullopt);
        emit selectionChanged(0, 0);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

std::optional<ReviewChart::Range> ReviewChart::RangeBetween(double x1, double x2) const
{
    if (m_values.empty())
        return std::nullopt;
    const double last = double(m_values.size() - 1);
    // Only readings whose index lies between the two positions are taken, rounding inwards: with
    // view [0, 100) over a 500 px area starting at 0, x 52 and 103 give 10.4 and 20.6, so readings
    // 11 to 20, Range{11, 10}.
    double from = std::ceil(IndexAt(std::min(x1, x2)));
    double to = std::floor(IndexAt(std::max(x1, x2)));
    from = std::clamp(from, 0.0, last);
    to = std::clamp(to, 0.0, last);
    if (to < from) // zoomed in so far that no reading lies between: the nearest one
        to = from = std::clamp(std::round(IndexAt((x1 + x2) / 2.0)), 0.0, last);
    return Range{std::size_t(from), std::size_t(to - from) + 1};
}

} // namespace ui
