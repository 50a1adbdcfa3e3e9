// The dialogs of our forms. A dialog is shown modal without blocking; the operator's close (close
// box or Esc, both of which end in reject()) runs the panel's close handling while the dialog is
// still on the screen, then takes it down. Our own removal (Accept, a right password) is accept()
// and runs no close handling.
#pragma once

#include <QDialog>
#include <functional>

namespace ui {

class Dialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    void setCloseHandler(std::function<void()> handler) { m_onClose = std::move(handler); }
    void reject() override;

private:
    std::function<void()> m_onClose;
};

// Shows a panel as a modal dialog and returns at once.
void InstallPopup(QDialog* dialog);
// Takes a dialog down without running its close handling.
void RemovePopup(QDialog* dialog);

// The reminder shown when a settings dialog is closed.
inline constexpr const char* kSaveReminder =
    "Configuration datas have been recognised. \nDo not forget to save the configurations to file.";

} // namespace ui
