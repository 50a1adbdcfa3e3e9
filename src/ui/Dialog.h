// The dialogs of our forms. A dialog is shown modal without blocking. The operator's close (close
// box or Esc) ends in reject(), and Qt hides a dialog before it reports the rejection: here
// closeRequested comes first, while the dialog is still up, so what a close shows appears over the
// dialog and the dialog goes afterwards. Our own removal (Accept, a right password) is accept() and
// requests no close.
#pragma once

#include <QDialog>

namespace ui {

class Dialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    void reject() override;

signals:
    void closeRequested();
};

// Shows a panel as a modal dialog and returns at once.
void InstallPopup(QDialog* dialog);
// Takes a dialog down without running its close handling.
void RemovePopup(QDialog* dialog);

// The reminder shown when a settings dialog is closed.
inline constexpr const char* kSaveReminder =
    "Configuration datas have been recognised. \nDo not forget to save the configurations to file.";

} // namespace ui
