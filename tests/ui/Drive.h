// Drives controls the way an operator does: typing and Enter, keys on selectors, picking from a
// list, right clicks, and the accessible "Toggle" of assistive technology. Each commit reaches the
// panel's handler through the control's own signals.
#pragma once

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace drive {

// Replaces the text as a paste would (the field counts as changed), then Enter.
inline void Type(QLineEdit* field, const QString& text)
{
    field->selectAll();
    field->insert(text);
    QTest::keyClick(field, Qt::Key_Return);
}

// A spin box given a value, then Enter.
template <class Spin> void Enter(Spin* box, double value)
{
    box->setValue(typename std::conditional_t<std::is_same_v<Spin, QSpinBox>, int, double>(value));
    QTest::keyClick(box, Qt::Key_Return);
}

// Picks item `index` of a selector with the keyboard (Home, then Down).
inline void Choose(QComboBox* box, int index)
{
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

// Picks item `index` from a selector's drop-down list with the keyboard (the list opened, the
// item made current, Enter).
inline void PickFromList(QComboBox* box, int index)
{
    box->showPopup();
    QAbstractItemView* view = box->view();
    view->setCurrentIndex(view->model()->index(index, box->modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
}

inline void RightClick(QWidget* widget)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(widget, &event);
}

// The accessible "Toggle" action, as a screen reader or UI automation runs it.
inline bool AccessibleToggle(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible || !accessible->actionInterface())
        return false;
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    return true;
}

} // namespace drive
