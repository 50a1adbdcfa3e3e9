// The chart of the review window: one column of a recorded file over the reading number, painted by
// us in the style of the strip chart (cosmetic 1 px pens, repaint coalesced by a timer).
//
// A file may hold millions of readings, so a repaint never walks them: each pixel column shows the
// minimum and maximum of the readings it covers, taken from a min/max pyramid built once when the
// values are set (O(log n) per pixel column). A single outlier therefore stays visible at any zoom.
//
// Mouse: the wheel zooms around the pointer, a drag pans, a drag with Shift held selects a range of
// readings (a click with Shift clears it), a double click shows all readings again. Keys: + and -
// zoom, the arrow keys pan, Home shows all readings, Esc clears the selection.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace ui {

class ReviewChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinRepaintIntervalMs = 16;

    // A range of readings: indices [first, first + count).
    struct Range {
        std::size_t first = 0;
        std::size_t count = 0;
        bool operator==(const Range&) const = default;
    };

    explicit ReviewChart(QWidget* parent = nullptr);

    // Replaces the values (copied) and shows all of them; clears the selection. `times` (seconds as
    // the data file reader gives them) label the X axis when it has one entry per value.
    void setValues(std::span<const double> values, std::span<const int64_t> times = {});
    std::size_t valueCount() const { return m_values.size(); }

    // Band lines; none when absent.
    void setBand(std::optional<double> lower, std::optional<double> upper);

    // The readings shown, as a continuous range of reading indices [start, end).
    void setView(double start, double end);
    double viewStart() const { return m_viewStart; }
    double viewEnd() const { return m_viewEnd; }
    void showAll();

    // Zooms by `factor` (< 1 zooms in) around the reading at pixel column `x`.
    void zoomAt(double x, double factor);

    // The selected range, if any; setting it emits nothing.
    std::optional<Range> selection() const { return m_selection; }
    void setSelection(std::optional<Range> range);

    // Minimum and maximum of the values [first, first + count), from the pyramid.
    std::pair<double, double> minMax(std::size_t first, std::size_t count) const;

    // Where the values are drawn, in widget coordinates.
    QRect plotArea() const;

    // Paints the chart into any painter (the widget, an image, a PDF page) at `size`.
    void render(QPainter& painter, const QSize& size) const;

    QSize sizeHint() const override { return {800, 360}; }
    QSize minimumSizeHint() const override { return {200, 120}; }

signals:
    // The operator selected a range (count 0: cleared the selection).
    void selectionChanged(std::size_t first, std::size_t count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Where the plot area lies and which values its top and bottom edges stand for.
    struct Frame {
        QRect area;
        double yMin = 0.0;
        double yMax = 1.0;
        double YOf(double v) const; // widget y of a value, kept within the painter's range
    };
    Frame Layout(const QSize& size, const QFontMetrics& fm) const;
    void ScheduleRepaint();
    void BuildPyramid();
    double IndexAt(double x) const;                    // reading index (continuous) at a widget x
    double XOf(const QRect& area, double index) const; // widget x of a reading index
    void PanBy(double readings);
    std::optional<Range> RangeBetween(double x1, double x2) const;
    void PaintTrace(QPainter& p, const Frame& frame) const;

    std::vector<double> m_values;
    std::vector<int64_t> m_times;
    // Level k (k >= 1) holds the minima and maxima of blocks of 2^k values; level 0 is m_values.
    std::vector<std::vector<double>> m_levelMin;
    std::vector<std::vector<double>> m_levelMax;

    std::optional<double> m_bandLower;
    std::optional<double> m_bandUpper;
    double m_viewStart = 0.0;
    double m_viewEnd = 1.0;
    std::optional<Range> m_selection;

    enum class Drag { None, Pan, Select };
    Drag m_drag = Drag::None;
    double m_dragStartX = 0.0;
    double m_dragLastX = 0.0;

    QColor m_traceColour{0x00, 0x00, 0xFF};
    QColor m_bandColour{0x00, 0x80, 0x00};
    QColor m_selectionColour{0x30, 0x60, 0xFF, 0x40};
    QColor m_plotAreaColour{0xE0, 0xE0, 0xE0};

    QTimer m_repaintTimer;
    QElapsedTimer m_sinceLastRepaint;
};

} // namespace ui
