/*
 * Keeps each sensor's latest evaluation and writes its displays later, at a limited rate.
 * SetDataSensor evaluates a reading at once against the set value and tolerance fields, marks the
 * sensor pending and schedules a single-shot timer. On timeout Flush shows every pending sensor
 * and restarts the elapsed clock, so refreshes come at least kMinRefreshIntervalMs apart. The
 * widgets are found by object name when Attach is called. The station-level functions fall back to
 * updating the GfHistory alone when the station has no display.
 */
#include "recording/SensorDisplay.h"

#include "app/ControlNames.h"
#include "app/Station.h"
#include "platform/Panels.h"
#include "platform/StripChart.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMainWindow>
#include <algorithm>

namespace recording {

namespace {

// Skips setText when the text is already shown, and skips a null field.
void SetText(QLineEdit* edit, const QString& text)
{
    if (edit && edit->text() != text)
        edit->setText(text);
}

// Through the palette, not a style sheet: a style sheet is parsed again at every change.
void SetBackground(QLineEdit* edit, uint32_t rgb)
{
    if (!edit)
        return;
    const QColor colour = QColor::fromRgb(rgb);
    // Compared before the palette is copied, so an unchanged colour costs no palette update.
    if (edit->palette().color(QPalette::Base) == colour)
        return;
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, colour);
    edit->setPalette(palette);
}

// A missing field reads as 0.0, so the band is judged against zero.
double FieldValue(const QDoubleSpinBox* field)
{
    return field ? field->value() : 0.0;
}

} // namespace

// Examples: FormatGf(12.3456) gives "12.3", FormatMean "12.35", FormatSd "12.346".
QString FormatGf(double v)
{
    return QString::number(v, 'f', 1);
}
QString FormatMean(double v)
{
    return QString::number(v, 'f', 2);
}
QString FormatSd(double v)
{
    return QString::number(v, 'f', 3);
}
QString FormatPercent(double v)
{
    return QString::number(v, 'f', 1);
}

// Set value, tolerance, statistics and chart come from the sensor page; GF and VECTOR come from
// the main window.
SensorWidgets FindSensorWidgets(const QWidget* sensorPage, const QWidget* mainWindow, int n)
{
    using platform::Ctrl;
    SensorWidgets w;
    w.setValue = Ctrl<QDoubleSpinBox>(sensorPage, names::N(names::setValueSens, n));
    w.tolerance = Ctrl<QDoubleSpinBox>(sensorPage, names::N(names::tolSens, n));
    w.gf = Ctrl<QLineEdit>(sensorPage, names::N(names::gfSens, n));
    w.pp = Ctrl<QLineEdit>(sensorPage, names::N(names::ppSens, n));
    w.mean = Ctrl<QLineEdit>(sensorPage, names::N(names::meanSens, n));
    w.sd = Ctrl<QLineEdit>(sensorPage, names::N(names::sdSens, n));
    w.outTol = Ctrl<QLineEdit>(sensorPage, names::N(names::outTolSens, n));
    w.chart = Ctrl<platform::StripChart>(sensorPage, names::N(names::chartSens, n));
    w.mainGf = Ctrl<QLineEdit>(mainWindow, names::N(names::mainGfSens, n));
    w.mainVector = Ctrl<QLineEdit>(mainWindow, names::N(names::mainVectorSens, n));
    return w;
}

SensorDisplay::SensorDisplay(QObject* parent) : QObject(parent)
{
    // Single-shot, so each scheduled refresh leads to exactly one Flush.
    refreshTimer_.setSingleShot(true);
    connect(&refreshTimer_, &QTimer::timeout, this, &SensorDisplay::Flush);
}

void SensorDisplay::Attach(int n, const SensorWidgets& widgets, GfHistory* history)
{
    // at() throws for n above 8; index 0 exists but no display attaches to it.
    Sensor& s = sensors_.at(n);
    s.w = widgets;
    s.history = history;
    // A reading pending before this call is dropped rather than shown on the new widgets.
    s.pending = false;
    if (s.w.chart)
        s.w.chart->setPointsPerScreen(kChartPointsPerScreen);
}

const Evaluation& SensorDisplay::SetDataSensor(int n, double gf, double pp, uint16_t vector)
{
    Sensor& s = sensors_.at(n);
    // Dereferences the history, so Attach must have given this sensor a non-null one first.
    s.evaluation = EvaluateReading(*s.history, gf, FieldValue(s.w.setValue), FieldValue(s.w.tolerance));
    s.pp = pp;
    s.vector = vector;
    s.pending = true;
    ScheduleRefresh();
    return s.evaluation;
}

void SensorDisplay::ScheduleRefresh()
{
    // While a refresh is already scheduled, new readings only update the state, and that refresh
    // shows the latest one.
    if (refreshTimer_.isActive())
        return;
    int wait = 0;
    // Example: last refresh 10 ms ago, so it waits 15 ms. After 40 ms the max gives 0. Before the
    // first refresh the clock is invalid and the wait is 0.
    if (sinceLastRefresh_.isValid())
        wait = static_cast<int>(std::max<qint64>(0, kMinRefreshIntervalMs - sinceLastRefresh_.elapsed()));
    refreshTimer_.start(wait);
}

void SensorDisplay::Flush()
{
    // The clock starts before showing, so the interval is measured from the start of each flush.
    sinceLastRefresh_.start();
    for (int n = 1; n <= kSensors; ++n)
        if (sensors_[n].pending)
            Show(sensors_[n]);
}

void SensorDisplay::Show(Sensor& s)
{
    s.pending = false;
    const Evaluation& e = s.evaluation;
    SetText(s.w.gf, FormatGf(e.gf));
    SetBackground(s.w.gf, e.gfColour);
    SetText(s.w.pp, FormatGf(s.pp));
    SetText(s.w.mainGf, FormatGf(e.gf));
    SetBackground(s.w.mainGf, e.gfColour);
    SetText(s.w.mainVector, QString::number(s.vector));
    SetText(s.w.mean, FormatMean(e.mean));
    SetBackground(s.w.mean, e.meanColour);
    SetText(s.w.sd, FormatSd(e.standardDeviation));
    SetText(s.w.outTol, FormatPercent(e.outOfTolPercent));
    if (s.w.chart) {
        s.w.chart->setYRange(e.yMin, e.yMax);
        s.w.chart->setPlotAreaColor(QColor::fromRgb(e.plotAreaColour));
    }
    PlotChart(s);
}

void SensorDisplay::PlotChart(Sensor& s)
{
    if (!s.w.chart || !s.history)
        return;
    // The traces are copied into buffers shared by all sensors, then handed to the chart. This
    // works only because the charts are plotted one at a time.
    s.history->CopyTraces(traceGf_, traceUpper_, traceLower_);
    s.w.chart->setPointsPerScreen(kChartPointsPerScreen);
    s.w.chart->setTraces(traceGf_, traceUpper_, traceLower_);
}

void SensorDisplay::ClearDataSensor(int n)
{
    Sensor& s = sensors_.at(n);
    // A reading not shown yet is shown first, as if it had been shown when it came.
    if (s.pending)
        Show(s);
    if (s.history)
        s.history->Clear();
    PlotChart(s);
}

void SensorDisplay::ResetSensor(int n)
{
    // Clearing first shows any pending reading, which the zeros below then overwrite.
    ClearDataSensor(n);
    Sensor& s = sensors_.at(n);
    SetText(s.w.gf, FormatGf(0.0));
    SetText(s.w.pp, FormatGf(0.0));
    SetText(s.w.mean, FormatMean(0.0));
    SetText(s.w.sd, FormatSd(0.0));
    SetText(s.w.outTol, FormatPercent(0.0));
    SetBackground(s.w.gf, kColourInTolerance);
    SetBackground(s.w.mean, kColourInTolerance);
    SetBackground(s.w.mainGf, kColourInTolerance);
    if (s.w.chart)
        s.w.chart->setPlotAreaColor(QColor::fromRgb(kColourPlotAreaInTolerance));
}

void AttachSensorDisplays(app::Station& st)
{
    // Created only once, so calling this again re-attaches the widgets to the existing display.
    if (!st.display)
        st.display = std::make_unique<SensorDisplay>();
    for (int n = 1; n <= SensorDisplay::kSensors; ++n)
        st.display->Attach(n,
                           FindSensorWidgets(n <= 4 ? st.panels.sens1234panel : st.panels.sens5678panel,
                                             st.panels.mainpanel, n),
                           &st.hist.at(n));
}

void SetDataSensor(app::Station& st, int n)
{
    const comm::SensorReading& r = st.proto.reading;
    if (st.display) {
        st.display->SetDataSensor(n, r.dataGfDouble, r.dataPPDouble, r.dataVec);
        return;
    }
    // The configured band is used because there are no fields. The sensor settings count from 0.
    const config::SensorSettings& settings = st.config.sensors.at(n - 1);
    EvaluateReading(st.hist.at(n), r.dataGfDouble, settings.sensSetValue, settings.sensTol);
}

void ClearDataSensors(app::Station& st)
{
    for (int n = 1; n <= SensorDisplay::kSensors; ++n) {
        if (st.display)
            st.display->ClearDataSensor(n);
        else
            st.hist.at(n).Clear();
    }
}

int CBF_ButtonResetSens(app::Station& st, int n)
{
    if (st.display)
        st.display->ResetSensor(n);
    else
        st.hist.at(n).Clear();
    // Always returns 0.
    return 0;
}

} // namespace recording
