// Strip chart of the sensor pages: three traces (GF, upper and lower limit), painted by us.
//
// Values may change thousands of times per second while a recording runs; the chart only keeps
// the newest values and repaints from a single-shot timer, at most once per kMinRepaintIntervalMs,
// so painting never paces the recording. The last values set are always painted.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <span>
#include <vector>

namespace ui {

class StripChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTraceCount = 3; // 0: GF, 1: upper limit, 2: lower limit
    static constexpr int kMinRepaintIntervalMs = 25;

    explicit StripChart(QWidget* parent = nullptr);

    // Replaces the traces, oldest point first. The newest point is drawn at the right edge; a trace
    // longer than the points per screen shows only its newest points.
    void setTraces(std::span<const double> gf, std::span<const double> upper, std::span<const double> lower);
    void setTrace(int trace, std::span<const double> points);
    std::span<const double> trace(int trace) const { return m_traces.at(trace); }

    // Manual scaling of the Y axis: exactly this range is shown.
    void setYRange(double min, double max);
    double yMin() const { return m_yMin; }
    double yMax() const { return m_yMax; }

    void setPlotAreaColor(const QColor& colour);
    QColor plotAreaColor() const { return m_plotAreaColour; }

    // Points across the plot area (the newest at the right edge, the one before it a step left...).
    void setPointsPerScreen(int points);
    int pointsPerScreen() const { return m_pointsPerScreen; }

    void setTraceColor(int trace, const QColor& colour);
    QColor traceColor(int trace) const { return m_traceColours.at(trace); }

    // Where the traces are drawn, in widget coordinates.
    QRect plotArea() const;

    QSize sizeHint() const override { return {480, 200}; }
    QSize minimumSizeHint() const override { return {120, 60}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRepaint();
    int labelWidth() const;

    std::array<std::vector<double>, kTraceCount> m_traces;
    std::array<QColor, kTraceCount> m_traceColours;
    double m_yMin = 0.0;
    double m_yMax = 100.0;
    QColor m_plotAreaColour{0xE0, 0xE0, 0xE0};
    int m_pointsPerScreen = 1001;

    QTimer m_repaintTimer;
    QElapsedTimer m_sinceLastRepaint;
    std::vector<QPointF> m_points; // scratch for painting
};

} // namespace ui
