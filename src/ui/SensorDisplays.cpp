#include "ui/SensorDisplays.h"

#include "core/Popups.h"
#include "ui/CapabilityDisplay.h"
#include "ui/ExactDoubleSpinBox.h"
#include "ui/MainPanel.h"
#include "ui/SensorPage.h"
#include "ui/StripChart.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <initializer_list>

namespace ui {

namespace {

void SetText(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

void SetTextQuietly(QLineEdit* edit, const QString& text)
{
    const QSignalBlocker block(edit);
    edit->setText(text);
}

// Through the palette, not a style sheet: a style sheet is parsed again at every change.
void SetBackground(QLineEdit* edit, uint32_t rgb)
{
    const QColor colour = QColor::fromRgb(rgb);
    if (edit->palette().color(QPalette::Base) == colour)
        return;
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, colour);
    edit->setPalette(palette);
}

void SetShown(QWidget* w, bool shown)
{
    if (w->isHidden() == shown)
        w->setVisible(shown);
}

} // namespace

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

SensorDisplays::SensorDisplays(SensorPage& first, SensorPage& second, MainPanel& main, core::Popups& popups,
                               QObject* parent)
    : QObject(parent), m_popups(popups)
{
    for (int i = 0; i < kSensors; ++i) {
        Sensor& s = m_sensors[size_t(i)];
        s.block = &(first.holds(i) ? first : second).block(i);
        s.overview = &main.overview(i);
        s.block->chart->setPointsPerScreen(recording::kChartPointsPerScreen);
        // Until a reading reports missing data there is nothing to indicate.
        s.block->noData->setVisible(false);
        s.overview->noData->setVisible(false);
        wire(i);
    }
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &SensorDisplays::flush);
}

void SensorDisplays::wire(int index)
{
    SensorBlock& b = *m_sensors[size_t(index)].block;
    connect(b.reset, &QPushButton::clicked, this, [this, index] { reset(index); });
    b.status->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(b.status, &QWidget::customContextMenuRequested, this,
            [this] { m_popups.MessagePopup(QStringLiteral("INFO!"), QLatin1String(kStatusHelp)); });
    connect(b.setValue, &ExactDoubleSpinBox::editingFinished, this,
            [this, index] { onSetValueEdited(index); });
    connect(b.tolerance, &ExactDoubleSpinBox::editingFinished, this,
            [this, index] { onToleranceEdited(index); });
}

// ---- Readings

void SensorDisplays::showReading(int index, const comm::SensorReading& reading,
                                 const recording::Evaluation& evaluation)
{
    Sensor& s = m_sensors.at(size_t(index));
    s.reading = reading;
    s.evaluation = evaluation;
    s.gf[size_t(s.head)] = evaluation.gf;
    s.upper[size_t(s.head)] = evaluation.upper;
    s.lower[size_t(s.head)] = evaluation.lower;
    s.head = (s.head + 1) % recording::kWindowSize;
    s.count = std::min(s.count + 1, recording::kWindowSize);
    s.pending = true;
    scheduleRefresh();
}

void SensorDisplays::scheduleRefresh()
{
    if (m_refreshTimer.isActive())
        return;
    int wait = 0;
    if (m_sinceLastRefresh.isValid())
        wait = static_cast<int>(std::max<qint64>(0, kMinRefreshIntervalMs - m_sinceLastRefresh.elapsed()));
    m_refreshTimer.start(wait);
}

void SensorDisplays::flush()
{
    m_sinceLastRefresh.start();
    for (Sensor& s : m_sensors)
        if (s.pending)
            show(s);
}

void SensorDisplays::show(Sensor& s)
{
    s.pending = false;
    const recording::Evaluation& e = s.evaluation;
    SensorBlock& b = *s.block;
    SetText(b.gf, FormatGf(e.gf));
    SetBackground(b.gf, e.gfColour);
    SetText(b.pp, FormatGf(s.reading.dataPPDouble));
    SetText(s.overview->gf, FormatGf(e.gf));
    SetBackground(s.overview->gf, e.gfColour);
    SetText(s.overview->vector, QString::number(s.reading.dataVec));
    SetText(b.mean, FormatMean(e.mean));
    SetBackground(b.mean, e.meanColour);
    SetText(b.standardDeviation, FormatSd(e.standardDeviation));
    SetText(b.outOfTolerance, FormatPercent(e.outOfTolPercent));
    const recording::Capability capability = e.capability();
    ShowCapability(b.cp, capability.cp);
    ShowCapability(b.cpk, capability.cpk);
    b.chart->setYRange(e.yMin, e.yMax);
    b.chart->setPlotAreaColor(QColor::fromRgb(e.plotAreaColour));
    plotChart(s);
}

void SensorDisplays::plotChart(Sensor& s)
{
    // Oldest point first; the part of the window not filled yet shows zeros.
    const int window = recording::kWindowSize;
    for (int k = 0; k < window; ++k) {
        const int age = window - 1 - k;
        const bool filled = age < s.count;
        const size_t slot = size_t((s.head + 2 * window - 1 - age) % window);
        m_traceGf[size_t(k)] = filled ? s.gf[slot] : 0.0;
        m_traceUpper[size_t(k)] = filled ? s.upper[slot] : 0.0;
        m_traceLower[size_t(k)] = filled ? s.lower[slot] : 0.0;
    }
    s.block->chart->setPointsPerScreen(recording::kChartPointsPerScreen);
    s.block->chart->setTraces(m_traceGf, m_traceUpper, m_traceLower);
}

void SensorDisplays::emptyChart(Sensor& s)
{
    // A reading not shown yet is shown first, as if it had been shown when it came.
    if (s.pending)
        show(s);
    s.head = 0;
    s.count = 0;
    plotChart(s);
}

void SensorDisplays::clearChart(int index)
{
    emptyChart(m_sensors.at(size_t(index)));
}

void SensorDisplays::clearCharts()
{
    for (Sensor& s : m_sensors)
        emptyChart(s);
}

void SensorDisplays::reset(int index)
{
    Sensor& s = m_sensors.at(size_t(index));
    emptyChart(s);
    SensorBlock& b = *s.block;
    SetText(b.gf, FormatGf(0.0));
    SetText(b.pp, FormatGf(0.0));
    SetText(b.mean, FormatMean(0.0));
    SetText(b.standardDeviation, FormatSd(0.0));
    SetText(b.outOfTolerance, FormatPercent(0.0));
    // No readings, no capability: empty on the normal background.
    ShowCapability(b.cp, std::nullopt);
    ShowCapability(b.cpk, std::nullopt);
    SetBackground(b.gf, recording::kColourInTolerance);
    SetBackground(b.mean, recording::kColourInTolerance);
    SetBackground(s.overview->gf, recording::kColourInTolerance);
    b.chart->setPlotAreaColor(QColor::fromRgb(recording::kColourPlotAreaInTolerance));
    emit resetRequested(index);
}

// ---- Link state

void SensorDisplays::setStatus(int index, const QString& text)
{
    m_sensors.at(size_t(index)).block->status->setText(text);
}

void SensorDisplays::setStatusToolTip(int index, const QString& text)
{
    m_sensors.at(size_t(index)).block->status->setToolTip(text);
}

QString SensorDisplays::status(int index) const
{
    return m_sensors.at(size_t(index)).block->status->text();
}

void SensorDisplays::setNoData(int index, bool shown)
{
    const Sensor& s = m_sensors.at(size_t(index));
    SetShown(s.block->noData, shown);
    SetShown(s.overview->noData, shown);
}

// ---- Settings

void SensorDisplays::showSensorEnabled(int index, bool shown)
{
    const Sensor& s = m_sensors.at(size_t(index));
    const SensorBlock& b = *s.block;
    for (QWidget* w :
         std::initializer_list<QWidget*>{b.chart, b.setValue, b.tolerance, b.reset, b.gf, b.pp, b.mean,
                                         b.standardDeviation, b.outOfTolerance, b.cp, b.cpk, b.comPort,
                                         b.ipAddress, b.status, s.overview->gf, s.overview->vector})
        w->setVisible(shown);
    // A sensor that takes no part has no data to miss; only a reading shows the indicators.
    if (!shown)
        setNoData(index, false);
}

void SensorDisplays::showName(int index, const QString& name)
{
    const Sensor& s = m_sensors.at(size_t(index));
    SetTextQuietly(s.block->name, name);
    SetTextQuietly(s.overview->name, name);
}

void SensorDisplays::setSetValueFixed(int index, bool fixed)
{
    m_sensors.at(size_t(index)).block->setValue->setReadOnly(fixed);
}

void SensorDisplays::setToleranceFixed(int index, bool fixed)
{
    m_sensors.at(size_t(index)).block->tolerance->setReadOnly(fixed);
}

void SensorDisplays::setResetUsable(int index, bool usable)
{
    m_sensors.at(size_t(index)).block->reset->setEnabled(usable);
}

void SensorDisplays::showSetValue(int index, double value)
{
    Sensor& s = m_sensors.at(size_t(index));
    {
        const QSignalBlocker block(s.block->setValue);
        s.block->setValue->setValue(value);
    }
    s.fieldSetValue = s.block->setValue->value();
    s.band.setValue = value;
    emit bandChanged(index, s.band.setValue, s.band.tolerance);
}

void SensorDisplays::showTolerance(int index, double value)
{
    Sensor& s = m_sensors.at(size_t(index));
    {
        const QSignalBlocker block(s.block->tolerance);
        s.block->tolerance->setValue(value);
    }
    s.fieldTolerance = s.block->tolerance->value();
    s.band.tolerance = value;
    emit bandChanged(index, s.band.setValue, s.band.tolerance);
}

void SensorDisplays::onSetValueEdited(int index)
{
    Sensor& s = m_sensors.at(size_t(index));
    const double typed = s.block->setValue->value();
    if (typed == s.fieldSetValue)
        return;
    s.fieldSetValue = typed;
    s.band.setValue = typed;
    emit bandChanged(index, s.band.setValue, s.band.tolerance);
}

void SensorDisplays::onToleranceEdited(int index)
{
    Sensor& s = m_sensors.at(size_t(index));
    const double typed = s.block->tolerance->value();
    if (typed == s.fieldTolerance)
        return;
    s.fieldTolerance = typed;
    s.band.tolerance = typed;
    emit bandChanged(index, s.band.setValue, s.band.tolerance);
}

void SensorDisplays::showLink(int index, const QString& comPort, const QString& address, bool serialShown,
                              bool tcpShown)
{
    const SensorBlock& b = *m_sensors.at(size_t(index)).block;
    SetTextQuietly(b.comPort, comPort);
    SetTextQuietly(b.ipAddress, address);
    b.comPort->setVisible(serialShown);
    b.ipAddress->setVisible(tcpShown);
}

} // namespace ui
