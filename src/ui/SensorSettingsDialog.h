// The sensor settings dialog: one row per sensor from the one settings-row form, editing the eight
// sensors' settings in the model and keeping the monitoring displays in step with them.
//
// A control commits on the operator's action only (a check box switched by mouse, keyboard or
// assistive technology, a field left or entered): its value goes into the model at once and its
// rule runs. The rules read the model and change only what is shown; programmatic updates never
// run a commit handler. The link fields only show the model; the connection dialog sets them.
#pragma once

#include "ui/Dialog.h"

#include <QObject>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace config {
struct ConfigModel;
struct SensorSettings;
} // namespace config
namespace core {
class Popups;
}

namespace ui {

class ExactDoubleSpinBox;
class SensorDisplays;

struct SensorSettingsRow {
    QCheckBox* enable = nullptr;
    QLineEdit* name = nullptr;
    QCheckBox* fixedSetValue = nullptr;
    ExactDoubleSpinBox* setValue = nullptr;
    QCheckBox* fixedTolerance = nullptr;
    ExactDoubleSpinBox* tolerance = nullptr;
    QCheckBox* resetEnable = nullptr;
    QLineEdit* protocol = nullptr;
    QLineEdit* comPort = nullptr;
    QLineEdit* baudRate = nullptr;
    QLineEdit* ipAddress = nullptr;
    QLineEdit* portNumber = nullptr;
    QPushButton* connection = nullptr;
};

class SensorSettingsDialog : public QObject {
    Q_OBJECT
public:
    static constexpr int kSensors = 8;

    // The dialog from the settings resource file, a child of `parent`; nullptr when a form is
    // missing. The model, the popups and the displays outlive it.
    static SensorSettingsDialog* load(QWidget* parent, config::ConfigModel& model, core::Popups& popups,
                                      SensorDisplays& displays);

    Dialog* dialog() const { return m_dialog; }
    const SensorSettingsRow& row(int index) const { return m_rows.at(size_t(index)); }

    // Every control shows the model.
    void ShowSettings();

    // The rules (index 0..7; the others act on all eight sensors).
    // Sensor `index`'s elements here, on its sensor page and on the main window are shown exactly
    // when it is enabled; a disabled sensor's no-data indicators are hidden (never shown here).
    // Ends with SetComProtSensors and VisibleComProtSensors.
    void EnableSensor(int index);
    void InsNameSensors();        // names onto the sensor pages and the main window
    void FixSetvalueSensors();    // fixed: page field read-only; else this dialog's field dimmed
    void FixTolSensors();         // the same for the tolerance
    void EnaResetSensors();       // reset buttons usable or dimmed
    void SetvalueSensors();       // configured set values into the page fields
    void TolSensors();            // configured tolerances into the page fields
    void SetComProtSensors();     // link settings onto this dialog and the pages
    void VisibleComProtSensors(); // serial or TCP fields, by protocol

signals:
    // The operator asks for the connection dialog of sensor `index`.
    void connectionRequested(int index);

private:
    SensorSettingsDialog(Dialog* dialog, config::ConfigModel& model, core::Popups& popups,
                         SensorDisplays& displays);
    bool loadRows();
    void wire(int index);
    config::SensorSettings& sensor(int index);

    void onEnableToggled(int index);
    void onNameEdited(int index);
    void onFixedSetValueToggled(int index);
    void onFixedToleranceToggled(int index);
    void onResetEnableToggled(int index);
    void onSetValueEdited(int index);
    void onToleranceEdited(int index);

    void onCloseRequested();

    Dialog* m_dialog;
    config::ConfigModel& m_model;
    core::Popups& m_popups;
    SensorDisplays& m_displays;
    std::array<SensorSettingsRow, kSensors> m_rows;
    // What the number fields held when they last showed the model: leaving a field the operator
    // did not change leaves the model as it is, so a value the field rounds stays exact there.
    std::array<double, kSensors> m_shownSetValue{};
    std::array<double, kSensors> m_shownTolerance{};
};

} // namespace ui
