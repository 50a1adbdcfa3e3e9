// The Designer forms: the three binary resource files beside the program, loading a form from
// them, and finding a form's controls once, when its panel class is built.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace ui {

// The resource files and what they hold: the main window and the sensor pages; the settings
// dialogs; the password dialogs.
inline constexpr const char* kMainResources = "TenvikV47.uir";
inline constexpr const char* kSettingsResources = "TenvikConfV47.uir";
inline constexpr const char* kPasswordResources = "TenvikPWCtrlV47.uir";

// Registers a binary resource file (absolute path); false when it is missing or unreadable.
bool RegisterResourceFile(const QString& path);
// Registers the three resource files of `directory`; false when one of them is missing.
bool RegisterResourceFiles(const QString& directory);

// Loads form `formName` ("mainpanel", "sensorblock", ...) from the registered resource file
// `resourceFile`. nullptr when the file or the form is missing. Our own widget classes (the strip
// chart) are created as themselves; captions show and hide with the fields they name.
QWidget* LoadForm(QWidget* parent, const QString& resourceFile, const QString& formName);

// Makes a per-sensor form (the sensor block, a settings row) sensor `number`'s (1..8): object names
// ending in "Sens" get the number ("gfSens" -> "gfSens3"), and "%1" in accessible names, captions
// and button texts becomes the number ("Sensor %1 GF" -> "Sensor 3 GF").
void NumberForSensor(QWidget* form, int number);

// A control of a form, by object name. A missing control or one of another class is a defect of
// the forms: the program stops loudly, at load.
QObject* FindOrDie(const QObject* form, const QString& name);
template <class T> T* Find(const QObject* form, const QString& name)
{
    QObject* object = FindOrDie(form, name);
    T* typed = qobject_cast<T*>(object);
    if (!typed)
        qFatal("Control %s has the wrong type (%s)", qPrintable(name), object->metaObject()->className());
    return typed;
}

} // namespace ui
