/*
 * Builds the sensor settings dialog from its form and eight row forms, and keeps the settings
 * model and the sensor displays in step with it. Each control edit runs a handler that writes the
 * control's value into that sensor's config::SensorSettings. The handler then calls the matching
 * rule method, which applies that setting from the model to the dialog rows and to SensorDisplays
 * for every sensor. ShowSettings fills the controls from the model with their signals blocked, so
 * filling commits nothing. load builds the rows before wire connects them, and returns nullptr
 * when a form is missing.
 */
#include "ui/SensorSettingsDialog.h"

#include "core/ConfigModel.h"
#include "core/Popups.h"
#include "core/ProductParameterRules.h"
#include "ui/Dialog.h"
#include "ui/ExactDoubleSpinBox.h"
#include "ui/Forms.h"
#include "ui/SensorDisplays.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace ui {

namespace {

// The three quiet setters block the control's signals, so a value put in by code emits none of
// them and starts no commit.
void SetValueQuietly(ExactDoubleSpinBox* box, double value)
{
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

// A check box as the 0/1 flag that the settings store.
int32_t Flag(const QCheckBox* box)
{
    return box->isChecked() ? 1 : 0;
}

// Code 0 gives "RS232", 1 gives "TCP/IP", and 3 gives "TCP/IP (3)".
QString ProtocolText(int code)
{
    if (code == 0)
        return QStringLiteral("RS232");
    // Every other code is TCP/IP; an unusual one is shown as it stands in the settings.
    return code == 1 ? QStringLiteral("TCP/IP") : QStringLiteral("TCP/IP (%1)").arg(code);
}

// The rate a baud-rate code opens a serial port at; a code outside 0..4 opens at 19200 and is
// shown with the code.
QString BaudRateText(int code)
{
    static constexpr long kRates[] = {9600, 19200, 38400, 57600, 115200};
    const bool known = code >= 0 && code <= 4;
    // Code 2 gives "38400"; code 7 gives "19200 (7)", and a negative code likewise shows 19200
    // with its own number.
    const QString rate = QString::number(known ? kRates[code] : kRates[1]);
    return known ? rate : QStringLiteral("%1 (%2)").arg(rate).arg(code);
}

// Finds the row's controls by their unnumbered names, before loadRows numbers the row for its
// sensor.
SensorSettingsRow FindRow(const QWidget* row)
{
    SensorSettingsRow r;
    r.enable = Find<QCheckBox>(row, QStringLiteral("cfgEnableSens"));
    r.name = Find<QLineEdit>(row, QStringLiteral("cfgNameSens"));
    r.fixedSetValue = Find<QCheckBox>(row, QStringLiteral("cfgFixSetValueSens"));
    r.setValue = Find<ExactDoubleSpinBox>(row, QStringLiteral("cfgSetValueSens"));
    r.fixedTolerance = Find<QCheckBox>(row, QStringLiteral("cfgFixTolSens"));
    r.tolerance = Find<ExactDoubleSpinBox>(row, QStringLiteral("cfgTolSens"));
    r.resetEnable = Find<QCheckBox>(row, QStringLiteral("cfgEnaResetSens"));
    r.protocol = Find<QLineEdit>(row, QStringLiteral("cfgProtocolSens"));
    r.comPort = Find<QLineEdit>(row, QStringLiteral("cfgComPortSens"));
    r.baudRate = Find<QLineEdit>(row, QStringLiteral("cfgBaudRateSens"));
    r.ipAddress = Find<QLineEdit>(row, QStringLiteral("cfgIpAddressSens"));
    r.portNumber = Find<QLineEdit>(row, QStringLiteral("cfgPortNumberSens"));
    r.connection = Find<QPushButton>(row, QStringLiteral("cfgConnectionSens"));
    return r;
}

} // namespace

SensorSettingsDialog* SensorSettingsDialog::load(QWidget* parent, config::ConfigModel& model,
                                                 core::Popups& popups, SensorDisplays& displays)
{
    auto* dialog = qobject_cast<Dialog*>(
        LoadForm(parent, QLatin1String(kSettingsResources), QStringLiteral("sensorsettings")));
    if (!dialog)
        return nullptr;
    auto* self = new SensorSettingsDialog(dialog, model, popups, displays);
    if (!self->loadRows()) {
        delete dialog;
        return nullptr;
    }
    for (int i = 0; i < kSensors; ++i)
        self->wire(i);
    return self;
}

SensorSettingsDialog::SensorSettingsDialog(Dialog* dialog, config::ConfigModel& model, core::Popups& popups,
                                           SensorDisplays& displays)
    : QObject(dialog), m_dialog(dialog), m_model(model), m_popups(popups), m_displays(displays)
{
    connect(dialog, &Dialog::closeRequested, this, &SensorSettingsDialog::onCloseRequested);
}

// Each row form's controls go into the dialog's table, one grid row per sensor, in the order the
// row form lays them out, so that they line up under the column headings.
bool SensorSettingsDialog::loadRows()
{
    auto* table = Find<QGridLayout>(m_dialog, QStringLiteral("sensorTable"));
    for (int i = 0; i < kSensors; ++i) {
        QWidget* row =
            LoadForm(m_dialog, QLatin1String(kSettingsResources), QStringLiteral("sensorsettingsrow"));
        if (!row)
            return false;
        // The controls are found and numbered while they are still inside their row form.
        m_rows[size_t(i)] = FindRow(row);
        NumberForSensor(row, i + 1);
        QList<QWidget*> controls;
        // Widget items are taken in layout order; spacers and other items without a widget are
        // skipped and take no column.
        for (int k = 0; k < row->layout()->count(); ++k)
            if (QWidget* w = row->layout()->itemAt(k)->widget())
                controls.append(w);
        for (int column = 0; column < controls.size(); ++column)
            table->addWidget(controls[column], i + 1, column);
        delete row;
    }
    return true;
}

void SensorSettingsDialog::wire(int index)
{
    const SensorSettingsRow& r = m_rows[size_t(index)];
    // toggled, not clicked: assistive technology switches a box with toggle(), which clicks nothing.
    connect(r.enable, &QCheckBox::toggled, this, [this, index] { onEnableToggled(index); });
    // editingFinished commits the name and the spin box values when the operator presses Return or
    // leaves the field.
    connect(r.name, &QLineEdit::editingFinished, this, [this, index] { onNameEdited(index); });
    connect(r.fixedSetValue, &QCheckBox::toggled, this, [this, index] { onFixedSetValueToggled(index); });
    connect(r.fixedTolerance, &QCheckBox::toggled, this, [this, index] { onFixedToleranceToggled(index); });
    connect(r.resetEnable, &QCheckBox::toggled, this, [this, index] { onResetEnableToggled(index); });
    connect(r.setValue, &ExactDoubleSpinBox::editingFinished, this,
            [this, index] { onSetValueEdited(index); });
    connect(r.tolerance, &ExactDoubleSpinBox::editingFinished, this,
            [this, index] { onToleranceEdited(index); });
    // The connection button only reports which sensor it belongs to.
    connect(r.connection, &QPushButton::clicked, this, [this, index] { emit connectionRequested(index); });
}

config::SensorSettings& SensorSettingsDialog::sensor(int index)
{
    // at() throws std::out_of_range for an index outside the model's sensor list.
    return m_model.sensors.at(size_t(index));
}

// ---- Rules

void SensorSettingsDialog::EnableSensor(int index)
{
    const bool shown = sensor(index).enableSensor != 0;
    const SensorSettingsRow& r = m_rows.at(size_t(index));
    // The protocol field and the link fields are not in this list; VisibleComProtSensors below
    // decides the link fields from the same enable flag.
    for (QWidget* w : {static_cast<QWidget*>(r.name), static_cast<QWidget*>(r.setValue),
                       static_cast<QWidget*>(r.tolerance), static_cast<QWidget*>(r.fixedSetValue),
                       static_cast<QWidget*>(r.fixedTolerance), static_cast<QWidget*>(r.resetEnable),
                       static_cast<QWidget*>(r.connection)})
        w->setVisible(shown);
    m_displays.showSensorEnabled(index, shown);
    // Link texts are rewritten and then their visibility is set for every sensor, since a disabled
    // sensor shows neither serial nor TCP fields.
    SetComProtSensors();
    VisibleComProtSensors();
}

void SensorSettingsDialog::InsNameSensors()
{
    for (int i = 0; i < kSensors; ++i)
        m_displays.showName(i, sensor(i).sensorName);
}

void SensorSettingsDialog::FixSetvalueSensors()
{
    for (int i = 0; i < kSensors; ++i) {
        // The dialog's set value field takes input only while the fixed flag is set, and the same
        // flag tells the page field to only display.
        const bool fixed = sensor(i).enableFixedSetValue != 0;
        m_rows[size_t(i)].setValue->setEnabled(fixed);
        m_displays.setSetValueFixed(i, fixed);
    }
}

void SensorSettingsDialog::FixTolSensors()
{
    for (int i = 0; i < kSensors; ++i) {
        const bool fixed = sensor(i).enableFixedTol != 0;
        m_rows[size_t(i)].tolerance->setEnabled(fixed);
        m_displays.setToleranceFixed(i, fixed);
    }
}

void SensorSettingsDialog::EnaResetSensors()
{
    for (int i = 0; i < kSensors; ++i)
        m_displays.setResetUsable(i, sensor(i).enableReset != 0);
}

void SensorSettingsDialog::SetvalueSensors()
{
    for (int i = 0; i < kSensors; ++i)
        m_displays.showSetValue(i, sensor(i).sensSetValue);
}

void SensorSettingsDialog::TolSensors()
{
    for (int i = 0; i < kSensors; ++i)
        m_displays.showTolerance(i, sensor(i).sensTol);
}

void SensorSettingsDialog::SetComProtSensors()
{
    for (int i = 0; i < kSensors; ++i) {
        const config::SensorSettings& s = sensor(i);
        const SensorSettingsRow& r = m_rows[size_t(i)];
        SetTextQuietly(r.protocol, ProtocolText(s.comProtocol));
        // The port number is shown with its prefix, so 3 reads "COM3"; the displays get the bare
        // number.
        SetTextQuietly(r.comPort, QStringLiteral("COM%1").arg(s.comPort));
        SetTextQuietly(r.baudRate, BaudRateText(s.baudRate));
        SetTextQuietly(r.ipAddress, s.ipAddress);
        SetTextQuietly(r.portNumber, s.portNumber);
    }
}

void SensorSettingsDialog::VisibleComProtSensors()
{
    for (int i = 0; i < kSensors; ++i) {
        const config::SensorSettings& s = sensor(i);
        // Serial for protocol code 0, TCP for any other code, and neither when the sensor is
        // disabled.
        const bool serial = s.enableSensor != 0 && s.comProtocol == 0;
        const bool tcp = s.enableSensor != 0 && s.comProtocol != 0;
        const SensorSettingsRow& r = m_rows[size_t(i)];
        r.comPort->setVisible(serial);
        r.baudRate->setVisible(serial);
        r.ipAddress->setVisible(tcp);
        r.portNumber->setVisible(tcp);
        m_displays.showLink(i, QString::number(s.comPort), s.ipAddress, serial, tcp);
    }
}

void SensorSettingsDialog::ShowSettings()
{
    for (int i = 0; i < kSensors; ++i) {
        const config::SensorSettings& s = sensor(i);
        const SensorSettingsRow& r = m_rows[size_t(i)];
        SetCheckedQuietly(r.enable, s.enableSensor);
        SetTextQuietly(r.name, s.sensorName);
        SetCheckedQuietly(r.fixedSetValue, s.enableFixedSetValue);
        SetCheckedQuietly(r.fixedTolerance, s.enableFixedTol);
        SetCheckedQuietly(r.resetEnable, s.enableReset);
        SetValueQuietly(r.setValue, s.sensSetValue);
        SetValueQuietly(r.tolerance, s.sensTol);
        // Records what each box holds after filling, so that the commit handlers can tell an edit
        // from a field left unchanged.
        m_shownSetValue[size_t(i)] = r.setValue->value();
        m_shownTolerance[size_t(i)] = r.tolerance->value();
    }
    // Link texts are refilled here; their visibility is set by EnableSensor through
    // VisibleComProtSensors.
    SetComProtSensors();
}

// ---- Commit handlers

void SensorSettingsDialog::onEnableToggled(int index)
{
    sensor(index).enableSensor = Flag(m_rows[size_t(index)].enable);
    EnableSensor(index);
}

void SensorSettingsDialog::onNameEdited(int index)
{
    QLineEdit* field = m_rows[size_t(index)].name;
    // editingFinished comes again when the warning takes the focus, and on a later focus loss:
    // only a text changed since the last commit is taken.
    if (!field->isModified())
        return;
    field->setModified(false);

    // The name is cut to kNameBytes of UTF-8, and the field is set to the cut text so that it
    // shows what is stored.
    const QString text = config::CutUtf8(field->text(), config::kNameBytes);
    if (text != field->text())
        SetTextQuietly(field, text);
    // The settings keep the text as typed; the displays keep their names until it is usable.
    sensor(index).sensorName = text;
    if (app::HasRefusedCharacter(text)) {
        m_popups.MessagePopup(QStringLiteral("ATTENTION!"), app::RefusedSignsMessage());
        return;
    }
    InsNameSensors();
}

void SensorSettingsDialog::onFixedSetValueToggled(int index)
{
    sensor(index).enableFixedSetValue = Flag(m_rows[size_t(index)].fixedSetValue);
    FixSetvalueSensors();
}

void SensorSettingsDialog::onFixedToleranceToggled(int index)
{
    sensor(index).enableFixedTol = Flag(m_rows[size_t(index)].fixedTolerance);
    FixTolSensors();
}

void SensorSettingsDialog::onResetEnableToggled(int index)
{
    sensor(index).enableReset = Flag(m_rows[size_t(index)].resetEnable);
    EnaResetSensors();
}

void SensorSettingsDialog::onSetValueEdited(int index)
{
    const double value = m_rows[size_t(index)].setValue->value();
    // Only a value that differs from what the box last held reaches the model, so leaving the
    // field untouched keeps the model's own value even where the box holds it differently.
    if (value != m_shownSetValue[size_t(index)]) {
        m_shownSetValue[size_t(index)] = value;
        sensor(index).sensSetValue = value;
    }
    // The displays are rewritten from the model whether or not the value changed.
    SetvalueSensors();
}

void SensorSettingsDialog::onToleranceEdited(int index)
{
    const double value = m_rows[size_t(index)].tolerance->value();
    if (value != m_shownTolerance[size_t(index)]) {
        m_shownTolerance[size_t(index)] = value;
        sensor(index).sensTol = value;
    }
    // As for the set value, the displays follow the model either way.
    TolSensors();
}

// The operator closes the dialog: the settings stay; a reminder to save them.
void SensorSettingsDialog::onCloseRequested()
{
    m_popups.MessagePopup(QStringLiteral("INFO!"), QLatin1String(kSaveReminder));
}

} // namespace ui
