// Acting on controls the way a screen reader or UI automation does, through their accessible
// interfaces.
#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QWidget>

// Runs the control's accessible "Toggle" action (a check box: toggle(), which emits toggled but not
// clicked). False when the control offers no such action.
inline bool AccessibleToggle(QWidget* control)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr;
    const QString toggle = QAccessibleActionInterface::toggleAction();
    if (!actions || !actions->actionNames().contains(toggle))
        return false;
    actions->doAction(toggle);
    return true;
}
