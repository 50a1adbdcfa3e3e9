/*
 * Keeps the sensor settings panel, each sensor's page and the main window in step with the
 * per-sensor settings in st.config.sensors, and starts the display of the whole configuration.
 * WireSettingsPanels connects each sensor's controls to a CBF_ handler; a handler writes one
 * control's value into that sensor's SensorSettings and reruns the matching rule, which reads the
 * model and sets visibility, dimming, read-only state and the values shown on the pages and the
 * main window. InitConfigurationPanel first shows the model in every settings control
 * (ShowSettings) and then runs every rule, sensor and output alike. Every programmatic write
 * blocks the control's signals, so no handler fires while the model is being shown.
 */
#include "config/SettingsPanels.h"

#include "app/ControlNames.h"
#include "core/ProductParameterRules.h"
#include "app/Station.h"
#include "comm/ConnectionDialog.h"
#include "comm/SensorLinks.h"
#include "config/PanelVisibility.h"
#include "platform/Panels.h"

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalBlocker>

namespace config {

namespace {

SensorSettings& Sensor(app::Station& st, int n)
{
    // n counts from 1, so sensor 1 is element 0; the no-data indicator arrays, by contrast, are
    // indexed by n itself.
    return st.config.sensors[size_t(n - 1)];
}

// Sensor n's control `base` on the settings panel, its sensor page and the main window.
template <class T = QWidget> T* Cfg(const app::Station& st, const char* base, int n)
{
    // Page and Main below build the same name from base and n, but search sensor n's page and the
    // main window instead of the settings panel.
    return platform::Ctrl<T>(st.panels.sensconfpanel, names::N(base, n));
}

template <class T = QWidget> T* Page(const app::Station& st, const char* base, int n)
{
    return platform::Ctrl<T>(st.SensorPage(n), names::N(base, n));
}

template <class T = QWidget> T* Main(const app::Station& st, const char* base, int n)
{
    return platform::Ctrl<T>(st.panels.mainpanel, names::N(base, n));
}

void SetValueQuietly(QDoubleSpinBox* box, double value)
{
    // QDoubleSpinBox::setValue clamps to the box's range and rounds to its decimals, so the box
    // may show a different value than the model holds.
    const QSignalBlocker block(box);
    box->setValue(value);
}

void SetTextQuietly(QLineEdit* field, const QString& text)
{
    const QSignalBlocker block(field);
    field->setText(text);
}

void SetCheckedQuietly(QCheckBox* box, int32_t flag)
{
    const QSignalBlocker block(box);
    box->setChecked(flag != 0);
}

QString ProtocolText(int code)
{
    // Example: code 0 gives "RS232", 1 gives "TCP/IP", 3 gives "TCP/IP (3)"; this matches
    // VisibleComProtSensors, which treats every non-zero code as TCP.
    if (code == 0)
        return QStringLiteral("RS232");
    // Every other code is TCP/IP; an unusual one is shown as it stands in the settings.
    return code == 1 ? QStringLiteral("TCP/IP") : QStringLiteral("TCP/IP (%1)").arg(code);
}

QString BaudRateText(int code)
{
    const QString rate = QString::number(comm::BaudRateOfCode(code));
    // Codes 0 to 4 show only the rate; any other code shows the rate followed by the code in
    // brackets, so an unexpected code stays visible.
    return code >= 0 && code <= 4 ? rate : QStringLiteral("%1 (%2)").arg(rate).arg(code);
}

// The elements of sensor n that its enable flag shows and hides.
constexpr const char* kSettingsElements[] = {
    names::cfgNameSens,   names::cfgSetValueSens, names::cfgTolSens,       names::cfgFixSetValueSens,
    names::cfgFixTolSens, names::cfgEnaResetSens, names::cfgConnectionSens};
// Includes the port and IP fields, which VisibleComProtSensors narrows again by protocol after
// EnableSensor has shown them all.
constexpr const char* kPageElements[] = {names::chartSens,   names::setValueSens,  names::tolSens,
                                         names::resetSens,   names::gfSens,        names::ppSens,
                                         names::meanSens,    names::sdSens,        names::outTolSens,
                                         names::comPortSens, names::ipAddressSens, names::statusSens};
// The enable box itself is in none of these lists, so a disabled sensor can still be switched back
// on.
constexpr const char* kMainElements[] = {names::mainGfSens, names::mainVectorSens};

// The check boxes commit on toggled: a click, the space bar and an assistive tool's "Toggle" (which
// emits no clicked) all change them; our own updates block their signals.
void WireSensor(app::Station& st, int n)
{
    auto* enable = Cfg<QCheckBox>(st, names::cfgEnableSens, n);
    // n is captured by value, so each connection keeps its own sensor number.
    QObject::connect(enable, &QCheckBox::toggled, enable, [&st, n] { CBF_CbEnableSensor(st, n); });
    auto* name = Cfg<QLineEdit>(st, names::cfgNameSens, n);
    QObject::connect(name, &QLineEdit::editingFinished, name, [&st, n] { CBF_StringInsNameSensors(st, n); });
    auto* fixSet = Cfg<QCheckBox>(st, names::cfgFixSetValueSens, n);
    QObject::connect(fixSet, &QCheckBox::toggled, fixSet, [&st, n] { CBF_CbFixSetvalueSensors(st, n); });
    auto* fixTol = Cfg<QCheckBox>(st, names::cfgFixTolSens, n);
    QObject::connect(fixTol, &QCheckBox::toggled, fixTol, [&st, n] { CBF_CbFixTolSensors(st, n); });
    auto* reset = Cfg<QCheckBox>(st, names::cfgEnaResetSens, n);
    QObject::connect(reset, &QCheckBox::toggled, reset, [&st, n] { CBF_CbEnaResetSensors(st, n); });
    auto* setValue = Cfg<QDoubleSpinBox>(st, names::cfgSetValueSens, n);
    QObject::connect(setValue, &QDoubleSpinBox::editingFinished, setValue,
                     [&st, n] { CBF_EditSetvalueSensors(st, n); });
    auto* tol = Cfg<QDoubleSpinBox>(st, names::cfgTolSens, n);
    QObject::connect(tol, &QDoubleSpinBox::editingFinished, tol, [&st, n] { CBF_EditTolSensors(st, n); });
    auto* connection = Cfg<QPushButton>(st, names::cfgConnectionSens, n);
    QObject::connect(connection, &QPushButton::clicked, connection,
                     [&st, n] { comm::CBF_ButtonSelComSens(st, n); });
}

} // namespace

// ---- Rules of the sensor settings panel

void EnableSensor(app::Station& st, int n)
{
    const bool shown = Sensor(st, n).enableSensor != 0;
    for (const char* base : kSettingsElements)
        SetShown(st.panels.sensconfpanel, Cfg(st, base, n), shown);
    for (const char* base : kPageElements)
        SetShown(st.SensorPage(n), Page(st, base, n), shown);
    for (const char* base : kMainElements)
        SetShown(st.panels.mainpanel, Main(st, base, n), shown);
    // A sensor that takes no part has no data to miss; only a reading shows the indicators.
    if (!shown)
        for (QWidget* indicator : {st.panels.noDataSens[size_t(n)], st.panels.mainNoDataSens[size_t(n)]})
            indicator->setVisible(false);
    // Must come after the loops above: they show both the port and the IP fields, and
    // VisibleComProtSensors hides whichever the protocol does not use.
    SetComProtSensors(st);
    VisibleComProtSensors(st);
}

void InsNameSensors(app::Station& st)
{
    for (int n = 1; n <= kSensors; ++n) {
        // Both the page field and the main window field take the name from the model, so both
        // agree after each run.
        SetTextQuietly(Page<QLineEdit>(st, names::nameSens, n), Sensor(st, n).sensorName);
        SetTextQuietly(Main<QLineEdit>(st, names::mainNameSens, n), Sensor(st, n).sensorName);
    }
}

// Example: a fixed set value enables the settings field and makes the page field read-only; an
// unfixed one dims the settings field and lets the page field be edited.
void FixSetvalueSensors(app::Station& st)
{
    for (int n = 1; n <= kSensors; ++n) {
        const bool fixed = Sensor(st, n).enableFixedSetValue != 0;
        Cfg(st, names::cfgSetValueSens, n)->setEnabled(fixed);
        Page<QDoubleSpinBox>(st, names::setValueSens, n)->setReadOnly(fixed);
    }
}

void FixTolSensors(app::Station& st)
{
    for (int n = 1; n <= kSensors; ++n) {
        const bool fixed = Sensor(st, n).enableFixedTol != 0;
        Cfg(st, names::cfgTolSens, n)->setEnabled(fixed);
        Page<QDoubleSpinBox>(st, names::tolSens, n)->setReadOnly(fixed);
    }
}

void EnaResetSensors(app::Station& st)
{
    for (int n = 1; n <= kSensors; ++n)
        Page(st, names::resetSens, n)->setEnabled(Sensor(st, n).enableReset != 0);
}

void SetvalueSensors(app::Station& st)
{
    // Overwrites the page fields with the configured values, so anything typed on a page is
    // replaced each time this rule runs.
    for (int n = 1; n <= kSensors; ++n)
        SetValueQuietly(Page<QDoubleSpinBox>(st, names::setValueSens, n), Sensor(st, n).sensSetValue);
}

void TolSensors(app::Station& st)
{
    for (int n = 1; n <= kSensors; ++n)
        SetValueQuietly(Page<QDoubleSpinBox>(st, names::tolSens, n), Sensor(st, n).sensTol);
}

void SetComProtSensors(app::Station& st)
{
    for (int n = 1; n <= kSensors; ++n) {
        const SensorSettings& s = Sensor(st, n);
        // The same port number appears as plain digits on the page and as "COM" plus digits on the
        // settings panel; port 3 shows "3" and "COM3".
        SetTextQuietly(Page<QLineEdit>(st, names::comPortSens, n), QString::number(s.comPort));
        SetTextQuietly(Page<QLineEdit>(st, names::ipAddressSens, n), s.ipAddress);
        SetTextQuietly(Cfg<QLineEdit>(st, names::cfgProtocolSens, n), ProtocolText(s.comProtocol));
        SetTextQuietly(Cfg<QLineEdit>(st, names::cfgComPortSens, n), QStringLiteral("COM%1").arg(s.comPort));
        SetTextQuietly(Cfg<QLineEdit>(st, names::cfgBaudRateSens, n), BaudRateText(s.baudRate));
        SetTextQuietly(Cfg<QLineEdit>(st, names::cfgIpAddressSens, n), s.ipAddress);
        SetTextQuietly(Cfg<QLineEdit>(st, names::cfgPortNumberSens, n), s.portNumber);
    }
}

void VisibleComProtSensors(app::Station& st)
{
    for (int n = 1; n <= kSensors; ++n) {
        const SensorSettings& s = Sensor(st, n);
        // A disabled sensor has both false, so all its serial and TCP fields are hidden whatever
        // its protocol.
        const bool serial = s.enableSensor != 0 && s.comProtocol == 0;
        const bool tcp = s.enableSensor != 0 && s.comProtocol != 0;
        SetShown(st.panels.sensconfpanel, Cfg(st, names::cfgComPortSens, n), serial);
        SetShown(st.panels.sensconfpanel, Cfg(st, names::cfgBaudRateSens, n), serial);
        SetShown(st.SensorPage(n), Page(st, names::comPortSens, n), serial);
        SetShown(st.panels.sensconfpanel, Cfg(st, names::cfgIpAddressSens, n), tcp);
        SetShown(st.panels.sensconfpanel, Cfg(st, names::cfgPortNumberSens, n), tcp);
        SetShown(st.SensorPage(n), Page(st, names::ipAddressSens, n), tcp);
    }
}

// ---- Commit handlers of the sensor settings panel

int CBF_CbEnableSensor(app::Station& st, int n)
{
    // Each handler stores one flag and reruns its rule, which acts on every sensor, not only on n.
    Sensor(st, n).enableSensor = Cfg<QCheckBox>(st, names::cfgEnableSens, n)->isChecked() ? 1 : 0;
    EnableSensor(st, n);
    return 0;
}

int CBF_StringInsNameSensors(app::Station& st, int n)
{
    QLineEdit* field = Cfg<QLineEdit>(st, names::cfgNameSens, n);
    // editingFinished comes again when the warning takes the focus, and on a later focus loss:
    // only a text changed since the last commit is taken.
    if (!field->isModified())
        return 0;
    // Clearing before the popup is what turns the repeated editingFinished into a no-op.
    field->setModified(false);

    const QString text = CutUtf8(field->text(), kNameBytes);
    if (text != field->text())
        SetTextQuietly(field, text);
    // The settings keep the text as typed; the displays keep their names until it is usable.
    Sensor(st, n).sensorName = text;
    // Returning here skips InsNameSensors, so the pages and the main window keep their previous
    // name.
    if (app::HasRefusedCharacter(text)) {
        st.popups.MessagePopup(QStringLiteral("ATTENTION!"), app::RefusedSignsMessage());
        return 0;
    }
    InsNameSensors(st);
    return 0;
}

int CBF_CbFixSetvalueSensors(app::Station& st, int n)
{
    Sensor(st, n).enableFixedSetValue = Cfg<QCheckBox>(st, names::cfgFixSetValueSens, n)->isChecked() ? 1 : 0;
    FixSetvalueSensors(st);
    return 0;
}

int CBF_CbFixTolSensors(app::Station& st, int n)
{
    Sensor(st, n).enableFixedTol = Cfg<QCheckBox>(st, names::cfgFixTolSens, n)->isChecked() ? 1 : 0;
    FixTolSensors(st);
    return 0;
}

int CBF_CbEnaResetSensors(app::Station& st, int n)
{
    Sensor(st, n).enableReset = Cfg<QCheckBox>(st, names::cfgEnaResetSens, n)->isChecked() ? 1 : 0;
    EnaResetSensors(st);
    return 0;
}

int CBF_EditSetvalueSensors(app::Station& st, int n)
{
    // Stores the spin box's value as shown, after its own clamping and rounding, then copies every
    // configured set value to the pages.
    Sensor(st, n).sensSetValue = Cfg<QDoubleSpinBox>(st, names::cfgSetValueSens, n)->value();
    SetvalueSensors(st);
    return 0;
}

int CBF_EditTolSensors(app::Station& st, int n)
{
    Sensor(st, n).sensTol = Cfg<QDoubleSpinBox>(st, names::cfgTolSens, n)->value();
    TolSensors(st);
    return 0;
}

// ---- The whole configuration

void ShowSettings(app::Station& st)
{
    // Fills only the settings panel's sensor controls and the link texts; page values, visibility
    // and dimming come from the rules that InitConfigurationPanel runs next.
    for (int n = 1; n <= kSensors; ++n) {
        const SensorSettings& s = Sensor(st, n);
        SetCheckedQuietly(Cfg<QCheckBox>(st, names::cfgEnableSens, n), s.enableSensor);
        SetTextQuietly(Cfg<QLineEdit>(st, names::cfgNameSens, n), s.sensorName);
        SetCheckedQuietly(Cfg<QCheckBox>(st, names::cfgFixSetValueSens, n), s.enableFixedSetValue);
        SetCheckedQuietly(Cfg<QCheckBox>(st, names::cfgFixTolSens, n), s.enableFixedTol);
        SetCheckedQuietly(Cfg<QCheckBox>(st, names::cfgEnaResetSens, n), s.enableReset);
        SetValueQuietly(Cfg<QDoubleSpinBox>(st, names::cfgSetValueSens, n), s.sensSetValue);
        SetValueQuietly(Cfg<QDoubleSpinBox>(st, names::cfgTolSens, n), s.sensTol);
    }
    SetComProtSensors(st);
    ShowOutputRecordSettings(st);
}

void InitConfigurationPanel(app::Station& st)
{
    ShowSettings(st);
    // The rules read only the model, but ShowSettings must run first so that the controls the
    // rules leave untouched already match it.
    for (int n = 1; n <= kSensors; ++n)
        EnableSensor(st, n);
    InsNameSensors(st);
    FixSetvalueSensors(st);
    FixTolSensors(st);
    EnaResetSensors(st);
    SetvalueSensors(st);
    TolSensors(st);
    // EnaSaveData must precede EnaOutPathAuto and EnaOutPathMan, which hide the parameter boxes
    // again in manual mode.
    EnaSaveData(st);
    EnaProParas(st);
    EnaOutPathAuto(st);
    EnaOutPathMan(st);
    EditSelectDataRec(st);
    comm::InitConfConnectPanel(st);
}

void WireSettingsPanels(app::Station& st)
{
    for (int n = 1; n <= kSensors; ++n) {
        // Meant to run once: Qt connects the same signal twice if asked, and each commit would
        // then run its handler twice.
        WireSensor(st, n);
        // Until a reading reports missing data there is nothing to indicate.
        st.panels.noDataSens[size_t(n)]->setVisible(false);
        st.panels.mainNoDataSens[size_t(n)]->setVisible(false);
    }
    WireOutputRecordPanels(st);
    comm::WireConnectionDialog(st);
}

} // namespace config
