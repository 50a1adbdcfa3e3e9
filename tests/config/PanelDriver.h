// Drives panel controls the way an operator does: typing and Enter, clicks, keys on selectors,
// right clicks. Each commit reaches the control's handler through the control's own signals.
#pragma once

#include "app/Station.h"
#include "platform/Panels.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>
#include <QTest>

namespace drive {

template <class T> T* Ctrl(const QWidget* panel, const QString& name)
{
    return platform::Ctrl<T>(panel, name);
}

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

} // namespace drive
