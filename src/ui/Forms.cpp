/*
 * Registers each binary resource file under a root named after the file, and loads a named form
 * from it through a loader that builds the program's own widget classes. Loading also ties
 * captions to their buddy fields. Other functions renumber per-sensor forms and look controls up
 * by name, stopping the program when a control is missing or has the wrong class.
 * RegisterResourceFiles must have run before LoadForm can open a form.
 */
#include "ui/Forms.h"

#include "ui/Accessibility.h"
#include "ui/Dialog.h"
#include "ui/ExactDoubleSpinBox.h"
#include "ui/StripChart.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QResource>
#include <QUiLoader>

namespace ui {

namespace {
// QUiLoader turns classes it does not know into plain QWidgets: our own widgets are made here, and
// the dialogs are ours so that their panels see the operator's close before the dialog goes.
class Loader : public QUiLoader {
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        // The class name is matched both with and without its namespace.
        if (className == QLatin1String("StripChart") || className == QLatin1String("ui::StripChart")) {
            auto* chart = new StripChart(parent);
            chart->setObjectName(name);
            return chart;
        }
        if (className == QLatin1String("ExactDoubleSpinBox") ||
            className == QLatin1String("ui::ExactDoubleSpinBox")) {
            auto* field = new ExactDoubleSpinBox(parent);
            field->setObjectName(name);
            return field;
        }
        // Every QDialog in a form becomes a Dialog, so its reject() emits closeRequested and
        // Find<Dialog> on it succeeds.
        if (className == QLatin1String("QDialog")) {
            auto* dialog = new Dialog(parent);
            dialog->setObjectName(name);
            return dialog;
        }
        return QUiLoader::createWidget(className, parent, name);
    }
};

// A caption shows and hides with the field it is tied to, so rules that hide a field need not
// know its caption.
class CaptionFollowsField : public QObject {
public:
    // The filter is a child of the caption, so it is deleted along with the caption.
    CaptionFollowsField(QLabel* caption, QWidget* field) : QObject(caption), m_caption(caption)
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // These events come only when the field itself is shown or hidden, not when an ancestor
        // is. Returning false lets the field still receive the event.
        if (event->type() == QEvent::ShowToParent)
            m_caption->setVisible(true);
        else if (event->type() == QEvent::HideToParent)
            m_caption->setVisible(false);
        return false;
    }

private:
    QLabel* m_caption;
};

void TieCaptions(QWidget* form)
{
    for (QLabel* label : form->findChildren<QLabel*>())
        if (QWidget* field = label->buddy())
            new CaptionFollowsField(label, field);
}

QString Root(const QString& resourceFile)
{
    // For example, "TenvikConfV47.uir" gives "/TenvikConfV47"; completeBaseName drops only the
    // last suffix.
    return QStringLiteral("/") + QFileInfo(resourceFile).completeBaseName();
}
} // namespace

bool RegisterResourceFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString root = Root(info.fileName());
    // Unregistering first lets registering the same file again replace the earlier registration
    // instead of adding a second one.
    QResource::unregisterResource(info.absoluteFilePath(), root);
    return QResource::registerResource(info.absoluteFilePath(), root);
}

bool RegisterResourceFiles(const QString& directory)
{
    // This stops at the first file that fails; files registered before it stay registered.
    for (const char* file : {kMainResources, kSettingsResources, kPasswordResources})
        if (!RegisterResourceFile(directory + QLatin1Char('/') + QLatin1String(file)))
            return false;
    return true;
}

QWidget* LoadForm(QWidget* parent, const QString& resourceFile, const QString& formName)
{
    // For example, kMainResources and "mainpanel" give ":/TenvikV47/mainpanel.ui".
    QFile file(QLatin1Char(':') + Root(resourceFile) + QLatin1Char('/') + formName + QStringLiteral(".ui"));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    InstallAccessibleInterfaces();
    Loader loader;
    QWidget* form = loader.load(&file, parent);
    // A form whose top-level object has a different name is discarded, so it counts as missing.
    if (form && form->objectName() != formName) {
        delete form;
        return nullptr;
    }
    if (form)
        TieCaptions(form);
    return form;
}

void NumberForSensor(QWidget* form, int number)
{
    const QString suffix = QString::number(number);
    auto numbered = [&](const QString& text) {
        // Text without "%1" is kept as it is.
        return text.contains(QLatin1String("%1")) ? text.arg(number) : text;
    };
    QList<QWidget*> widgets = form->findChildren<QWidget*>();
    widgets.prepend(form);
    QList<QObject*> objects = form->findChildren<QObject*>();
    objects.prepend(form);
    // The QObject list also reaches children that are not widgets. Each call appends the number
    // again, so a form must be numbered only once.
    for (QObject* o : objects)
        if (o->objectName().endsWith(QLatin1String("Sens")))
            o->setObjectName(o->objectName() + suffix);
    for (QWidget* w : widgets) {
        w->setAccessibleName(numbered(w->accessibleName()));
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(numbered(label->text()));
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(numbered(button->text()));
    }
}

QObject* FindOrDie(const QObject* form, const QString& name)
{
    if (!form)
        qFatal("Control %s looked up on a missing form", qPrintable(name));
    // The form itself counts as a match, so a form can be found by its own name.
    if (form->objectName() == name)
        return const_cast<QObject*>(form);
    QObject* found = form->findChild<QObject*>(name);
    if (!found)
        qFatal("Form %s has no control named %s", qPrintable(form->objectName()), qPrintable(name));
    return found;
}

} // namespace ui
