/*
 * Ties the settings dialogs together. The constructor wires the rules that cross from one dialog
 * into another, once. EnaProParas runs the product-parameter rule on both dialogs that show it.
 * InitConfigurationPanel first makes every control show the model and then runs every rule, so
 * each rule works on a model whose values are already on screen.
 */
#include "ui/SettingsPanels.h"

#include "ui/ConnectionDialog.h"
#include "ui/OutputFileDialog.h"
#include "ui/ProductParametersDialog.h"
#include "ui/RecordModeDialog.h"
#include "ui/SensorSettingsDialog.h"

namespace ui {

SettingsPanels::SettingsPanels(SensorSettingsDialog& sensors, ProductParametersDialog& parameters,
                               OutputFileDialog& output, RecordModeDialog& record,
                               ConnectionDialog& connection, QObject* parent)
    : QObject(parent), m_sensors(sensors), m_parameters(parameters), m_output(output), m_record(record),
      m_connection(connection)
{
    connect(&sensors, &SensorSettingsDialog::connectionRequested, &connection, &ConnectionDialog::openFor);
    // After the connection dialog assigns a link, only the link fields and their serial or TCP
    // visibility are refreshed; the rest of the sensor row keeps what it shows.
    connect(&connection, &ConnectionDialog::assigned, &sensors, [&sensors] {
        sensors.SetComProtSensors();
        sensors.VisibleComProtSensors();
    });
    connect(&parameters, &ProductParametersDialog::parameterEnablesChanged, this,
            &SettingsPanels::EnaProParas);
}

// The same rule has to run in the output file dialog and in the product parameters dialog, so a
// switched-off parameter changes both at once.
void SettingsPanels::EnaProParas()
{
    m_output.EnaProParas();
    m_parameters.EnaProParas();
}

void SettingsPanels::InitConfigurationPanel()
{
    m_sensors.ShowSettings();
    m_parameters.ShowSettings();
    m_output.ShowSettings();
    m_record.ShowSettings();
    // EnableSensor takes a single index, so it runs once for each of the eight sensors before the
    // rules that act on all of them.
    for (int i = 0; i < SensorSettingsDialog::kSensors; ++i)
        m_sensors.EnableSensor(i);
    m_sensors.InsNameSensors();
    m_sensors.FixSetvalueSensors();
    m_sensors.FixTolSensors();
    m_sensors.EnaResetSensors();
    m_sensors.SetvalueSensors();
    m_sensors.TolSensors();
    m_output.EnaSaveData();
    EnaProParas();
    m_output.EnaOutPathAuto();
    m_output.EnaOutPathMan();
    m_record.EditSelectDataRec();
    // The connection panel comes last, after the sensor dialog has already put the link settings
    // on the pages.
    m_connection.InitConfConnectPanel();
}

} // namespace ui
