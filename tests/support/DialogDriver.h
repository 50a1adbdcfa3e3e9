// Drives the real Qt dialogs (file dialogs, message boxes, the print dialog) that a test makes the
// station open, the way an operator would: each modal dialog, as it comes up, is recorded and
// handed to the next step of the script. A dialog no step is left for, or one that stays up after
// its step, is recorded and rejected, so a test never hangs on an unexpected question.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

class DialogDriver : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    // Windows that exist already (the station's panels) are never taken for dialogs to drive.
    DialogDriver();

    void Then(Step step) { m_steps.append(std::move(step)); }

    // "class|title|text" of every dialog seen, in order; the text is a message box's text, or
    // "stayed open" for a dialog still up after its step.
    const QStringList& seen() const { return m_seen; }
    int pendingSteps() const { return int(m_steps.size()); }

private:
    void Poll();
    bool Known(const QWidget* w) const;

    QTimer m_timer;
    QList<QPointer<QWidget>> m_known;
    QList<QPointer<QWidget>> m_handled;
    QList<Step> m_steps;
    QStringList m_seen;
    QPointer<QWidget> m_last;
    QElapsedTimer m_lastSince;
};

// Types `name` into a file dialog's name field, key by key, and presses its accept button.
void TypeFileName(QWidget* fileDialog, const QString& name);
// Presses `button` of a message box (any other dialog is rejected).
void PressButton(QWidget* messageBox, QMessageBox::StandardButton button);
