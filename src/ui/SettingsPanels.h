// The settings dialogs together: the rules that reach from one dialog into another, and
// InitConfigurationPanel, which shows the whole model and applies every rule.
#pragma once

#include <QObject>

namespace ui {

class ConnectionDialog;
class OutputFileDialog;
class ProductParametersDialog;
class RecordModeDialog;
class SensorSettingsDialog;

class SettingsPanels : public QObject {
    Q_OBJECT
public:
    // Connects the dialogs' cross rules: the settings dialog's connection buttons open the
    // connection dialog, an accepted connection shows on the settings dialog and the pages, and a
    // product parameter switched off leaves the automatic file name.
    SettingsPanels(SensorSettingsDialog& sensors, ProductParametersDialog& parameters,
                   OutputFileDialog& output, RecordModeDialog& record, ConnectionDialog& connection,
                   QObject* parent = nullptr);

    // Every control shows the model, then every rule runs, in order: the eight sensors'
    // EnableSensor, InsNameSensors, FixSetvalueSensors, FixTolSensors, EnaResetSensors,
    // SetvalueSensors, TolSensors, EnaSaveData, EnaProParas, EnaOutPathAuto, EnaOutPathMan,
    // EditSelectDataRec, InitConfConnectPanel. At start-up and after every load.
    void InitConfigurationPanel();

    // A disabled product parameter: its text field dimmed, its file name box cleared and dimmed.
    void EnaProParas();

private:
    SensorSettingsDialog& m_sensors;
    ProductParametersDialog& m_parameters;
    OutputFileDialog& m_output;
    RecordModeDialog& m_record;
    ConnectionDialog& m_connection;
};

} // namespace ui
