/*
 * Loads forms (.ui) from binary resource files, each mounted under a root named after the file's
 * base name, so RegisterResourceFile must run before LoadPanel can find a panel. The loader builds
 * the program's own widget classes, and a PanelDialog for every QDialog, where QUiLoader alone
 * would build plain widgets. After loading, each label with a buddy is tied to that field so the
 * label shows and hides with it. FindControlOrDie and Ctrl then fetch controls by object name and
 * abort on a missing or mistyped one.
 */
#include "platform/Panels.h"

#include "platform/Accessibility.h"
#include "platform/ExactDoubleSpinBox.h"
#include "platform/StripChart.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QResource>
#include <QUiLoader>

namespace platform {

namespace {
// QUiLoader turns classes it does not know into plain QWidgets: our own widgets are made here.
class Loader : public QUiLoader {
public:
    // Forms may name a class with or without its namespace, so both spellings are matched.
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        if (className == QLatin1String("StripChart") || className == QLatin1String("platform::StripChart")) {
            auto* chart = new StripChart(parent);
            chart->setObjectName(name);
            return chart;
        }
        if (className == QLatin1String("ExactDoubleSpinBox") ||
            className == QLatin1String("platform::ExactDoubleSpinBox")) {
            auto* field = new ExactDoubleSpinBox(parent);
            field->setObjectName(name);
            return field;
        }
        // Each dialog of a form becomes a PanelDialog, so it has closeRequested.
        if (className == QLatin1String("QDialog")) {
            auto* dialog = new PanelDialog(parent);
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
    CaptionFollowsField(QLabel* caption, QWidget* field) : QObject(caption), m_caption(caption)
    {
        field->installEventFilter(this);
    }

protected:
    // Returning false lets the field handle its own show and hide events as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ShowToParent)
            m_caption->setVisible(true);
        else if (event->type() == QEvent::HideToParent)
            m_caption->setVisible(false);
        return false;
    }

private:
    QLabel* m_caption;
};

void TieCaptions(QWidget* panel)
{
    // The filter object is a child of the label, so it is deleted together with the label.
    for (QLabel* label : panel->findChildren<QLabel*>())
        if (QWidget* field = label->buddy())
            new CaptionFollowsField(label, field);
}

QString Root(const QString& resourceFile)
{
    // For example, "TenvikV47.uir" gives "/TenvikV47", and "a.b.uir" gives "/a.b".
    return QStringLiteral("/") + QFileInfo(resourceFile).completeBaseName();
}
} // namespace

void PanelDialog::reject()
{
    // A reject on a hidden dialog emits nothing.
    if (isVisible())
        emit closeRequested();
    QDialog::reject();
}

bool RegisterResourceFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString root = Root(info.fileName());
    // Unregistering first keeps a second registration of the same file from stacking a second
    // copy.
    QResource::unregisterResource(info.absoluteFilePath(), root);
    return QResource::registerResource(info.absoluteFilePath(), root);
}

QWidget* LoadPanel(QWidget* parent, const QString& resourceFile, const QString& panelName)
{
    InstallAccessibleInterfaces();
    // For example, ":/TenvikV47/mainpanel.ui".
    QFile form(QLatin1Char(':') + Root(resourceFile) + QLatin1Char('/') + panelName + QStringLiteral(".ui"));
    if (!form.open(QIODevice::ReadOnly))
        return nullptr;
    Loader loader;
    QWidget* panel = loader.load(&form, parent);
    // The form's top widget must carry the panel's name; any other form found there is deleted and
    // nullptr returned.
    if (panel && panel->objectName() != panelName) {
        delete panel;
        return nullptr;
    }
    if (panel)
        TieCaptions(panel);
    return panel;
}

QObject* FindControlOrDie(const QObject* panel, const QString& name)
{
    if (!panel)
        qFatal("Control %s looked up on a missing panel", qPrintable(name));
    // The panel itself counts as a control of that name.
    if (panel->objectName() == name)
        return const_cast<QObject*>(panel);
    QObject* found = panel->findChild<QObject*>(name);
    if (!found)
        qFatal("Panel %s has no control named %s", qPrintable(panel->objectName()), qPrintable(name));
    return found;
}

} // namespace platform
