// Object names of every panel, menu item and control the code looks up in the Designer forms.
// The forms must carry exactly these names; tests load every form and check each of them.
#pragma once

#include <QString>
#include <QStringList>

namespace names {

// Panels, as the resource files hold them (object name = form file name without ".ui").
inline constexpr const char* mainpanel = "mainpanel";
inline constexpr const char* sens1234panel = "sens1234panel";
inline constexpr const char* sens5678panel = "sens5678panel";
inline constexpr const char* sensconfpanel = "sensconfpanel";
inline constexpr const char* prodparaconfpanel = "prodparaconfpanel";
inline constexpr const char* outputpathconfpanel = "outputpathconfpanel";
inline constexpr const char* recordconfpanel = "recordconfpanel";
inline constexpr const char* comconfpanel = "comconfpanel";
inline constexpr const char* passwordpanel = "passwordpanel";
inline constexpr const char* changepwpanel = "changepwpanel";

inline constexpr const char* uirMain = "TenvikV47.uir";
inline constexpr const char* uirConf = "TenvikConfV47.uir";
inline constexpr const char* uirPassword = "TenvikPWCtrlV47.uir";

// Main window: menus and their items (QMenu / QAction object names).
inline constexpr const char* menuFile = "menuFile";
inline constexpr const char* menuConfiguration = "menuConfiguration";
inline constexpr const char* menuPassword = "menuPassword";
inline constexpr const char* menuRecording = "menuRecording";
inline constexpr const char* menuPrint = "menuPrint";
inline constexpr const char* menuView = "menuView";

inline constexpr const char* actionLoadConfiguration = "actionLoadConfiguration";
inline constexpr const char* actionSaveConfiguration = "actionSaveConfiguration";
inline constexpr const char* actionSaveAsStartupFile = "actionSaveAsStartupFile";
inline constexpr const char* actionSensorSettings = "actionSensorSettings";
inline constexpr const char* actionProductParameters = "actionProductParameters";
inline constexpr const char* actionOutputFile = "actionOutputFile";
inline constexpr const char* actionRecordMode = "actionRecordMode";
inline constexpr const char* actionLock = "actionLock";
inline constexpr const char* actionUnlock = "actionUnlock";
inline constexpr const char* actionChangePassword = "actionChangePassword";
inline constexpr const char* actionStart = "actionStart";
inline constexpr const char* actionPause = "actionPause";
inline constexpr const char* actionContinue = "actionContinue";
inline constexpr const char* actionStop = "actionStop";
inline constexpr const char* actionPrintConfigurationFile = "actionPrintConfigurationFile";
inline constexpr const char* actionPrintMonitoringData = "actionPrintMonitoringData";
inline constexpr const char* actionViewSensors1to4 = "actionViewSensors1to4";
inline constexpr const char* actionViewSensors5to8 = "actionViewSensors5to8";
inline constexpr const char* actionViewNoSensorPage = "actionViewNoSensorPage";

// Main window, per sensor: base name + sensor number ("mainGfSens3").
inline constexpr const char* mainNameSens = "mainNameSens";     // QLineEdit, read-only
inline constexpr const char* mainGfSens = "mainGfSens";         // QLineEdit, read-only
inline constexpr const char* mainVectorSens = "mainVectorSens"; // QLineEdit, read-only
inline constexpr const char* mainNoDataSens = "mainNoDataSens"; // QLineEdit, read-only, "NO DATA"

// Sensor pages (sensors 1-4 on sens1234panel, 5-8 on sens5678panel), per sensor.
inline constexpr const char* nameSens = "nameSens";           // QLineEdit, read-only
inline constexpr const char* setValueSens = "setValueSens";   // QDoubleSpinBox
inline constexpr const char* tolSens = "tolSens";             // QDoubleSpinBox
inline constexpr const char* gfSens = "gfSens";               // QLineEdit, read-only
inline constexpr const char* ppSens = "ppSens";               // QLineEdit, read-only
inline constexpr const char* meanSens = "meanSens";           // QLineEdit, read-only
inline constexpr const char* sdSens = "sdSens";               // QLineEdit, read-only
inline constexpr const char* outTolSens = "outTolSens";       // QLineEdit, read-only
inline constexpr const char* chartSens = "chartSens";         // StripChart
inline constexpr const char* resetSens = "resetSens";         // QPushButton
inline constexpr const char* comPortSens = "comPortSens";     // QLineEdit, read-only
inline constexpr const char* ipAddressSens = "ipAddressSens"; // QLineEdit, read-only
inline constexpr const char* statusSens = "statusSens";       // QLineEdit, read-only
inline constexpr const char* noDataSens = "noDataSens";       // QLineEdit, read-only, "NO DATA"

// Sensor settings dialog, per sensor.
inline constexpr const char* cfgEnableSens = "cfgEnableSens";           // QCheckBox
inline constexpr const char* cfgNameSens = "cfgNameSens";               // QLineEdit
inline constexpr const char* cfgFixSetValueSens = "cfgFixSetValueSens"; // QCheckBox
inline constexpr const char* cfgFixTolSens = "cfgFixTolSens";           // QCheckBox
inline constexpr const char* cfgEnaResetSens = "cfgEnaResetSens";       // QCheckBox
inline constexpr const char* cfgSetValueSens = "cfgSetValueSens";       // QDoubleSpinBox
inline constexpr const char* cfgTolSens = "cfgTolSens";                 // QDoubleSpinBox
inline constexpr const char* cfgProtocolSens = "cfgProtocolSens";       // QLineEdit, read-only
inline constexpr const char* cfgComPortSens = "cfgComPortSens";         // QLineEdit, read-only
inline constexpr const char* cfgBaudRateSens = "cfgBaudRateSens";       // QLineEdit, read-only
inline constexpr const char* cfgIpAddressSens = "cfgIpAddressSens";     // QLineEdit, read-only
inline constexpr const char* cfgPortNumberSens = "cfgPortNumberSens";   // QLineEdit, read-only
inline constexpr const char* cfgConnectionSens = "cfgConnectionSens";   // QPushButton

// Product parameters dialog, per parameter 1-10.
inline constexpr const char* ppEnableParam = "ppEnableParam"; // QCheckBox
inline constexpr const char* ppTextParam = "ppTextParam";     // QLineEdit

// Output file dialog.
inline constexpr const char* outSaveData = "outSaveData";                           // QCheckBox
inline constexpr const char* outSelectDir = "outSelectDir";                         // QPushButton
inline constexpr const char* outDirectory = "outDirectory";                         // QLineEdit
inline constexpr const char* outExtension = "outExtension";                         // QLineEdit
inline constexpr const char* outFilenameManually = "outFilenameManually";           // QCheckBox
inline constexpr const char* outFilenameAutomatically = "outFilenameAutomatically"; // QCheckBox
inline constexpr const char* outProductParam = "outProductParam";     // QCheckBox, per parameter 1-10
inline constexpr const char* outChannelCaption = "outChannelCaption"; // QLabel
inline constexpr const char* outData = "outData"; // QCheckBox, per channel 1-9 ("DATA1".."DATA9")

// Record mode dialog.
inline constexpr const char* recMode = "recMode";         // QComboBox, items for codes 0, 1, 2
inline constexpr const char* recInterval = "recInterval"; // QSpinBox, seconds
inline constexpr const char* recValues = "recValues";     // QSpinBox

// Connection dialog (its title is the window title, "SENSOR 1" .. "SENSOR 8").
inline constexpr const char* confProtocol = "confProtocol";     // QComboBox: RS232, TCP/IP
inline constexpr const char* confComPort = "confComPort";       // QComboBox
inline constexpr const char* confBaudRate = "confBaudRate";     // QComboBox, index = code 0-4
inline constexpr const char* confIpAddress = "confIpAddress";   // QComboBox, editable
inline constexpr const char* confPortNumber = "confPortNumber"; // QLineEdit
inline constexpr const char* confTry = "confTry";               // QPushButton
inline constexpr const char* confStatus = "confStatus";         // QLineEdit, read-only
inline constexpr const char* confAccept = "confAccept";         // QPushButton

// Password dialogs.
inline constexpr const char* pwEnter = "pwEnter";             // QLineEdit, password echo
inline constexpr const char* chgCurrent = "chgCurrent";       // QLineEdit, password echo
inline constexpr const char* chgNew = "chgNew";               // QLineEdit, password echo
inline constexpr const char* chgConfirm = "chgConfirm";       // QLineEdit, password echo
inline constexpr const char* chgProtection = "chgProtection"; // QCheckBox
inline constexpr const char* chgSave = "chgSave";             // QPushButton

// "gfSens" + 3 -> "gfSens3"
inline QString N(const char* base, int n)
{
    return QString::fromLatin1(base) + QString::number(n);
}

} // namespace names
