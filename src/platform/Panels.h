// Panels from the three resource files beside the program, and lookup of their controls.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

namespace platform {

// The dialogs of the forms. The operator's close (close box or Esc) ends in reject(), and Qt hides
// a dialog before it reports the rejection: closeRequested comes first, while the dialog is still
// up, so what a close shows appears over the dialog and the dialog goes afterwards.
class PanelDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    void reject() override;

signals:
    void closeRequested();
};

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
