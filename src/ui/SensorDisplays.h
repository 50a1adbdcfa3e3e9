// The monitoring displays of the eight sensors: each sensor's block on its sensor page and its
// overview on the main window.
//
// Readings: each reading taken is kept at once; the displays are written from the newest state at
// most once per kMinRefreshIntervalMs (a single-shot timer), so thousands of readings per second
// cost the recording no painting, and the displays always end on the last reading. Cp and Cpk are
// worked out at that refresh from the same window and band as the mean and SD. The chart shows
// the (GF, upper, lower) triples of the last 1000 readings since the last clearing.
//
// Settings: the sensor settings decide which elements are shown, the names, whether the operator
// may type a set value and tolerance on the page, and the link fields. The set value and tolerance
// a sensor is judged against are the ones its page fields show: the configured values, or what the
// operator typed there since; bandChanged() reports every change of them.
#pragma once

#include "core/Evaluation.h"
#include "core/Frame.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>

namespace core {
class Popups;
}

namespace ui {

class MainPanel;
class SensorPage;
struct SensorBlock;
struct SensorOverview;

// How the displays write their numbers.
QString FormatGf(double v); // GF and PP: tenths
QString FormatMean(double v);
QString FormatSd(double v);
QString FormatPercent(double v);

// The help shown on a right click on a status line.
inline constexpr const char* kStatusHelp = " Displays serial interface status messages.";

struct Band {
    double setValue = 0.0;
    double tolerance = 0.0;
};

class SensorDisplays : public QObject {
    Q_OBJECT
public:
    static constexpr int kSensors = 8;
    static constexpr int kMinRefreshIntervalMs = 25;

    // `first` holds sensors 1 to 4, `second` sensors 5 to 8; all of them outlive this object.
    SensorDisplays(SensorPage& first, SensorPage& second, MainPanel& main, core::Popups& popups,
                   QObject* parent = nullptr);

    // ---- Readings (index 0..7)

    // A reading and its evaluation, written at the next refresh.
    void showReading(int index, const comm::SensorReading& reading, const recording::Evaluation& evaluation);
    // A sensor's evaluation history was cleared (start of a recording): its chart is plotted
    // empty; values and colours (statistics, Cp and Cpk included) stay as they are. A reading not
    // shown yet is shown first.
    void clearChart(int index);
    void clearCharts();
    // The reset button: the chart is plotted empty; GF, PP, mean, standard deviation and percentage
    // show 0.0, Cp and Cpk are empty on their normal background, the GF, mean and main window GF
    // backgrounds turn green and the plot area light grey.
    // The main window's GF and VECTOR and the chart's Y range stay. Emits resetRequested().
    void reset(int index);
    // Writes every pending display now.
    void flush();
    bool pending(int index) const { return m_sensors.at(size_t(index)).pending; }

    // ---- Link state

    void setStatus(int index, const QString& text);
    void setStatusToolTip(int index, const QString& text);
    QString status(int index) const;
    // Both no-data indicators of the sensor (sensor page and main window).
    void setNoData(int index, bool shown);

    // ---- Settings

    // Shows or hides the sensor's elements (name and no-data indicators excepted); a sensor that is
    // not shown has its no-data indicators hidden as well.
    void showSensorEnabled(int index, bool shown);
    void showName(int index, const QString& name);
    // Fixed: the page field only displays; not fixed: the operator may type there.
    void setSetValueFixed(int index, bool fixed);
    void setToleranceFixed(int index, bool fixed);
    void setResetUsable(int index, bool usable);
    // The configured values into the page fields (the band follows).
    void showSetValue(int index, double value);
    void showTolerance(int index, double value);
    // The COM port and address displays, each shown or hidden.
    void showLink(int index, const QString& comPort, const QString& address, bool serialShown, bool tcpShown);

    Band band(int index) const { return m_sensors.at(size_t(index)).band; }

signals:
    void resetRequested(int index);
    void bandChanged(int index, double setValue, double tolerance);

private:
    struct Sensor {
        SensorBlock* block = nullptr;
        SensorOverview* overview = nullptr;
        bool pending = false;
        comm::SensorReading reading;
        recording::Evaluation evaluation;
        // The chart's (GF, upper, lower) of the last readings, in rings; `head` is the next slot.
        std::array<double, recording::kWindowSize> gf{};
        std::array<double, recording::kWindowSize> upper{};
        std::array<double, recording::kWindowSize> lower{};
        int head = 0;
        int count = 0;
        Band band;
        // What the page fields held when the band was last set, so that leaving a field the
        // operator did not change keeps the exact configured value.
        double fieldSetValue = 0.0;
        double fieldTolerance = 0.0;
    };

    void wire(int index);
    void onSetValueEdited(int index);
    void onToleranceEdited(int index);
    void scheduleRefresh();
    void show(Sensor& s);
    void plotChart(Sensor& s);
    void emptyChart(Sensor& s);

    core::Popups& m_popups;
    std::array<Sensor, kSensors> m_sensors;
    std::array<double, recording::kWindowSize> m_traceGf{}; // a chart's traces, oldest point first
    std::array<double, recording::kWindowSize> m_traceUpper{};
    std::array<double, recording::kWindowSize> m_traceLower{};
    QTimer m_refreshTimer;
    QElapsedTimer m_sinceLastRefresh;
};

} // namespace ui
