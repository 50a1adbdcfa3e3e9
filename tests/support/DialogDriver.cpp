#include "support/DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
constexpr int kPollMs = 10;
constexpr int kStayedOpenMs = 3000;

QString Describe(const QWidget* w)
{
    QString text;
    if (const auto* box = qobject_cast<const QMessageBox*>(w))
        text = box->text();
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('|') + w->windowTitle() +
           QLatin1Char('|') + text;
}

void Reject(QWidget* w)
{
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
    else
        w->close();
}
} // namespace

DialogDriver::DialogDriver()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        m_known.append(w);
    connect(&m_timer, &QTimer::timeout, this, &DialogDriver::Poll);
    m_timer.start(kPollMs);
}

bool DialogDriver::Known(const QWidget* w) const
{
    for (const QPointer<QWidget>& k : m_known)
        if (k == w)
            return true;
    return false;
}

void DialogDriver::Poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || Known(modal))
        return;
    if (m_handled.contains(modal)) {
        // Its step has run; a dialog that does not go away (a refused name) would block the test.
        if (modal != m_last) {
            m_last = modal;
            m_lastSince.start();
        } else if (m_lastSince.elapsed() > kStayedOpenMs) {
            m_seen.append(Describe(modal).section(QLatin1Char('|'), 0, 1) + QStringLiteral("|stayed open"));
            m_last = nullptr;
            Reject(modal);
        }
        return;
    }
    m_handled.append(modal);
    m_seen.append(Describe(modal));
    if (m_steps.isEmpty()) {
        Reject(modal);
        return;
    }
    // Run from the event loop, not from here: a step may bring up another dialog (its own nested
    // loop), and this poll must keep running meanwhile.
    QTimer::singleShot(0, this, [step = m_steps.takeFirst(), dialog = QPointer<QWidget>(modal)] {
        if (dialog)
            step(dialog);
    });
}

void TypeFileName(QWidget* fileDialog, const QString& name)
{
    auto* dialog = qobject_cast<QFileDialog*>(fileDialog);
    QLineEdit* field = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
    if (!field || !buttons) {
        Reject(fileDialog);
        return;
    }
    // As on a screen: the dialog is the active window and its name field has the focus (the dialog
    // matches what is typed against its files only then).
    QApplication::setActiveWindow(dialog);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, name);
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            button->click();
            return;
        }
    Reject(fileDialog);
}

void PressButton(QWidget* messageBox, QMessageBox::StandardButton button)
{
    auto* box = qobject_cast<QMessageBox*>(messageBox);
    QAbstractButton* pressed = box ? box->button(button) : nullptr;
    if (pressed)
        pressed->click();
    else
        Reject(messageBox);
}
