// The monitoring displays of the eight sensors: GF, PP, mean, standard deviation, out-of-tolerance
// percentage and chart on the sensor pages, GF and VECTOR on the main window.
//
// Each reading updates the sensor's evaluation state at once; the displays are written from that
// state at most once per kMinRefreshIntervalMs (a single-shot timer), so thousands of readings per
// second cost the recording no painting, and the displays always end on the last reading.
#pragma once

#include "core/Evaluation.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>

class QDoubleSpinBox;
class QLineEdit;
class QWidget;

namespace platform {
class StripChart;
}
namespace app {
class Station;
}

namespace recording {

// One sensor's display elements, and the fields its evaluation reads the band from. A missing
// element (nullptr) is skipped; a missing field reads as 0.0.
struct SensorWidgets {
    // Sensor page.
    QDoubleSpinBox* setValue = nullptr;
    QDoubleSpinBox* tolerance = nullptr;
    QLineEdit* gf = nullptr;
    QLineEdit* pp = nullptr;
    QLineEdit* mean = nullptr;
    QLineEdit* sd = nullptr;
    QLineEdit* outTol = nullptr;
    platform::StripChart* chart = nullptr;
    // Main window.
    QLineEdit* mainGf = nullptr;
    QLineEdit* mainVector = nullptr;
};

// Sensor n's elements on its sensor page and on the main window, by object name ("gfSens3").
SensorWidgets FindSensorWidgets(const QWidget* sensorPage, const QWidget* mainWindow, int n);

// How the displays write their numbers.
QString FormatGf(double v); // GF and PP: tenths
QString FormatMean(double v);
QString FormatSd(double v);
QString FormatPercent(double v);

class SensorDisplay : public QObject {
    Q_OBJECT
public:
    static constexpr int kSensors = 8;
    static constexpr int kMinRefreshIntervalMs = 25;

    explicit SensorDisplay(QObject* parent = nullptr);

    // Sensor n's (1-8) elements and evaluation state; both outlive this object.
    void Attach(int n, const SensorWidgets& widgets, GfHistory* history);

    // One reading of sensor n: GF is judged against the set value and tolerance as they stand in the
    // sensor's fields now; the reading and its evaluation are shown at the next refresh.
    const Evaluation& SetDataSensor(int n, double gf, double pp, uint16_t vector);

    // Clears sensor n's evaluation state and plots its chart empty (start of a recording);
    // displayed values and colours stay as they are.
    void ClearDataSensor(int n);

    // The reset button: clears as above; GF, PP, mean, standard deviation and percentage show 0.0,
    // the GF, mean and main window GF backgrounds turn green and the plot area light grey. The main
    // window's GF and VECTOR values and the chart's Y range stay.
    void ResetSensor(int n);

    // Writes every pending display now.
    void Flush();
    bool Pending(int n) const { return sensors_.at(n).pending; }
    // Last evaluation of sensor n (as the displays show it once the refresh has run).
    const Evaluation& LastEvaluation(int n) const { return sensors_.at(n).evaluation; }

private:
    struct Sensor {
        SensorWidgets w;
        GfHistory* history = nullptr;
        bool pending = false;
        Evaluation evaluation;
        double pp = 0.0;
        uint16_t vector = 0;
    };

    void Show(Sensor& s);
    void PlotChart(Sensor& s);
    void ScheduleRefresh();

    std::array<Sensor, kSensors + 1> sensors_; // [1..8]; [0] unused
    QTimer refreshTimer_;
    QElapsedTimer sinceLastRefresh_;
    std::array<double, kWindowSize> traceGf_{};
    std::array<double, kWindowSize> traceUpper_{};
    std::array<double, kWindowSize> traceLower_{};
};

// Station level: the entry points of the acquisition cycle, the recording start and the reset
// buttons.

// Creates the station's display (if there is none) and attaches the eight sensors' elements and
// evaluation states. Needs the loaded panels.
void AttachSensorDisplays(app::Station& st);

// Evaluates the current reading (st.proto.reading) for sensor n and updates its displays. Without
// a display (no panels) only the evaluation state is updated, with the configured band.
void SetDataSensor(app::Station& st, int n);

// Clears the evaluation state of all eight sensors and plots their charts empty.
void ClearDataSensors(app::Station& st);

// The reset button of sensor n.
int CBF_ButtonResetSens(app::Station& st, int n);

} // namespace recording
