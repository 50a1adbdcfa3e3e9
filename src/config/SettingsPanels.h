// The settings panels: sensor settings (sensconfpanel), output file (outputpathconfpanel), record
// mode (recordconfpanel) and the enable boxes of the product parameters (prodparaconfpanel).
//
// The controls show the settings model, the one live copy of the settings. A control commits on
// the operator's action only (clicked, editingFinished, activated): its value goes into the model
// at once and its rule runs. The rules read the model and change only what is shown (which
// elements are visible, dimmed or read-only, and the values the sensor pages take from the
// settings); programmatic updates never run a commit handler. A control that cannot show a value
// of the model leaves the model as it is until the operator commits that control.
#pragma once

namespace app {
class Station;
}

namespace config {

// Connects the settings panels' and the connection dialog's controls (once, at start-up).
void WireSettingsPanels(app::Station& st);

// Shows every setting of the model in its control, then applies every panel rule, in order: the
// eight sensors' EnableSensor, InsNameSensors, FixSetvalueSensors, FixTolSensors,
// EnaResetSensors, SetvalueSensors, TolSensors, EnaSaveData, EnaProParas, EnaOutPathAuto,
// EnaOutPathMan, EditSelectDataRec, InitConfConnectPanel. Runs at start-up and after every load.
void InitConfigurationPanel(app::Station& st);
// The first step of InitConfigurationPanel: every control shows the model.
void ShowSettings(app::Station& st);

// Sensor settings rules (n = 1-8; the others act on all eight sensors).
// Sensor n's elements on the settings panel, its sensor page and the main window are shown
// exactly when it is enabled; a disabled sensor's no-data indicators are hidden (never shown
// here). Ends with SetComProtSensors and VisibleComProtSensors.
void EnableSensor(app::Station& st, int n);
void InsNameSensors(app::Station& st);        // names onto the sensor pages and the main window
void FixSetvalueSensors(app::Station& st);    // fixed: page field read-only; else settings field dimmed
void FixTolSensors(app::Station& st);         // the same for the tolerance
void EnaResetSensors(app::Station& st);       // reset buttons usable or dimmed
void SetvalueSensors(app::Station& st);       // configured set values into the page fields
void TolSensors(app::Station& st);            // configured tolerances into the page fields
void SetComProtSensors(app::Station& st);     // link settings onto the settings panel and the pages
void VisibleComProtSensors(app::Station& st); // serial or TCP fields, by protocol

// Commit handlers of the sensor settings panel (n = 1-8).
int CBF_CbEnableSensor(app::Station& st, int n);
int CBF_StringInsNameSensors(app::Station& st, int n);
int CBF_CbFixSetvalueSensors(app::Station& st, int n);
int CBF_CbFixTolSensors(app::Station& st, int n);
int CBF_CbEnaResetSensors(app::Station& st, int n);
int CBF_EditSetvalueSensors(app::Station& st, int n);
int CBF_EditTolSensors(app::Station& st, int n);

// Output file and record mode rules.
void EnaSaveData(app::Station& st);       // without data saving only the save data box is shown
void EnaOutPathAuto(app::Station& st);    // manual := not automatic; parameter boxes by automatic
void EnaOutPathMan(app::Station& st);     // automatic := not manual; parameter boxes by automatic
void EnaProParas(app::Station& st);       // a disabled product parameter: its boxes cleared and dimmed
void EditSelectDataRec(app::Station& st); // fields of the record mode

// Commit handlers of the output file, record mode and product parameters panels.
int CBF_CbEnaSaveData(app::Station& st);
int CBF_ButtonSelOutDir(app::Station& st);
int CBF_CbEnaOutPathMan(app::Station& st);
int CBF_CbEnaOutPathAuto(app::Station& st);
int CBF_CbEnaProParas(app::Station& st, int n); // n = 1-10
int CBF_EditSelectDataRec(app::Station& st);

// Wiring of the output file, record mode and product parameter enable controls.
void WireOutputRecordPanels(app::Station& st);
// The output, record and product parameter controls show the model.
void ShowOutputRecordSettings(app::Station& st);

} // namespace config
