// Panels from the three resource files beside the program, and lookup of their controls.
#pragma once

#include <QString>
#include <QWidget>

namespace platform {

// Registers a binary resource file (absolute path); false when it is missing or unreadable.
bool RegisterResourceFile(const QString& path);

// Loads panel `panelName` ("mainpanel", ...) from the registered resource file `resourceFile`
// ("TenvikV47.uir"). Returns nullptr when the file or the panel is missing.
QWidget* LoadPanel(QWidget* parent, const QString& resourceFile, const QString& panelName);

// Finds a control by object name; a missing name is a defect of the forms and aborts loudly.
QObject* FindControlOrDie(const QObject* panel, const QString& name);

template <class T> T* Ctrl(const QObject* panel, const QString& name)
{
    QObject* object = FindControlOrDie(panel, name);
    T* typed = qobject_cast<T*>(object);
    if (!typed)
        qFatal("Control %s has the wrong type (%s)", qPrintable(name), object->metaObject()->className());
    return typed;
}

} // namespace platform
