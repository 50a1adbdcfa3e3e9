/*
 * Gives every combo box an accessible interface that keeps the name the form gives it, reports the
 * shown text as its value, exposes the list and an editable box's field as children, and toggles
 * the list as its action. A factory, registered with QAccessible once, builds this interface for
 * objects whose class name is QComboBox.
 */
#include "ui/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace ui {

namespace {

// A combo box: its accessible name, the shown text as value, the list (and an editable box's
// field) as children, and opening the list as its action.
class AccessibleComboBox : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        // The shown text stands in as the name only when the form gives none.
        case QAccessible::Name: {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? Shown() : name;
        }
        case QAccessible::Value:
            return Shown();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    int childCount() const override { return Field() ? 2 : 1; }

    // Child 0 is always the list view; child 1 exists only while the box is editable. indexOfChild
    // and childCount must stay in step with this numbering.
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(Box()->view());
        if (index == 1 && Field())
            return QAccessible::queryAccessibleInterface(Field());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == Box()->view())
            return 0;
        if (Field() && child->object() == Field())
            return 1;
        return -1;
    }

    // The coordinates are on screen, hence mapToGlobal. Only the field is hit-tested; any other
    // point gives no child.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QLineEdit* field = Field();
        if (field && QRect(field->mapToGlobal(QPoint(0, 0)), field->size()).contains(x, y))
            return child(1);
        return nullptr;
    }

    // An editable box is its field's focus proxy: the field is where typing goes.
    QAccessibleInterface* focusChild() const override { return Field() ? child(1) : nullptr; }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    // Both action names toggle the list: a visible list is hidden, a hidden one shown. Other names
    // do nothing.
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (Box()->view()->isVisible())
            Box()->hidePopup();
        else
            Box()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
    QLineEdit* Field() const { return Box()->isEditable() ? Box()->lineEdit() : nullptr; }
    QString Shown() const { return Field() ? Field()->text() : Box()->currentText(); }
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    // The factory is offered every QObject, so it checks for a widget before the static_cast.
    if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
        return new AccessibleComboBox(static_cast<QComboBox*>(object));
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces()
{
    // The static's initializer runs once, so later calls skip installFactory.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

} // namespace ui
